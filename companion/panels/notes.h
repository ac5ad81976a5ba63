// The notes kept between runs: one note a line of the notes file, each line break of a note stored as
// the two bytes 01 02, the first line a date-and-time stamp. Pure functions on the stored form and the
// file; the notes page (side_panel) shows and edits them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "RegularFile.h"

namespace mirex {

// The stored form of a note's text: every line break (CR LF, a lone CR or a lone LF) becomes 01 02, so
// no break can reach the file and split the note.
QString EncodeNote(const QString& text);
// The note's text with its breaks restored as "\n".
QString DecodeNote(const QString& stored);

// The stamp written for a moment: the short date and the long time of the program's locale (without a
// time zone, which could not be read back).
QString NoteStamp(const QDateTime& when);
// A line is a stamp when it reads as a date and time that gives back exactly the same text, in the
// program's format or in the fixed forms of notes files brought from elsewhere.
bool IsNoteStamp(const QString& line);

// The note as saved from the note dialog: a fresh stamp on top of the text.
QString MakeNote(const QString& text, const QDateTime& when);
// The text of a note without its stamp line (when its first line is one), breaks restored.
QString NoteBody(const QString& stored);

// Reads the notes file: one note a line, empty lines skipped, UTF-8 or else Windows-1250; a missing
// file gives no notes. Control bytes other than 01 02 and the tab are dropped, so a damaged file shows
// what it still holds.
// The file goes through the bounded reader: a folder, device, pipe or oversized file gives no notes and
// `read` (when given) says what was wrong.
QStringList ReadNotesFile(const QString& path, platform::WholeFile* read = nullptr);
// Writes the notes safely (a new file put in place of the old one); false and a reason on failure.
bool WriteNotesFile(const QString& path, const QStringList& notes, QString* error = nullptr);
// The notes to write when `base` was read (or last written) by this run, the file now holds `theirs`
// (another instance wrote it meanwhile) and this run has `mine`: this run's list, less the notes the
// other deleted, then the notes the other added, in its order.
QStringList MergeNotes(const QStringList& base, const QStringList& theirs, const QStringList& mine);

} // namespace mirex
