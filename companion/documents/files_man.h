// The file side of the companion: documents opened from files, project files and templates, read and
// written in their code pages, the recent list, the changed-on-disk question and the close question.
// The pure parts (bytes to text and back, project lists, atomic writes) work without a window.
#pragma once
#include "code_pages.h"
#include "docs.h"
#include "settings.h"

#include "RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace mirex {

class TDocumentHost;

// --- Working with the main window ---

// Opens `path` (a file, a project file, a template resource name, or empty for a new document) into a
// tab: -1 chooses one (the single empty document, the tab already holding that file, or a new one).
void OpenDocument(TDocumentHost& form, const QString& path, bool asNew, const QString& defaultExt, int tab);
// Whether something stands at the name (a file, or a folder, pipe or device that opening refuses with
// its box), links followed; empty and missing names are false.
bool NamesSomethingOnDisk(const QString& path);
// Opens every existing document listed in a project file.
void OpenProjectFile(TDocumentHost& form, const QString& path);
// The largest document file the companion opens. The editor holds a file's text about four times over
// while it takes it in, and keeps two bytes (text and colouring) for each of its bytes afterwards, so a
// file past this would cost gigabytes before the window showed it.
inline constexpr qint64 kMaxDocumentFileBytes = 256LL * 1024 * 1024;
// Opens a document file (or one to insert) for reading. A folder, device or pipe, a file that cannot be
// read and one over kMaxDocumentFileBytes are refused with a box that says why, before anything is read.
bool OpenDocumentFileForReading(QWidget* owner, QFile& file, const QString& path);
// Loads a file into the active tab's editor; returns the code page (or -1 when it could not be read).
// Stopped by the user (its notice's Cancel) or a close of the window: nothing said, nothing loaded.
inline constexpr int kLoadStopped = -2;
// `mayEmpty`: the document holds nothing worth keeping, so a stop while the text goes in may leave it
// empty.
int LoadDocumentFile(TDocumentHost& form, const QString& path, bool mayEmpty = true);
// Loads a built-in template into the active tab's editor; returns the code page.
uint8_t LoadTemplateResource(TDocumentHost& form, const QString& name);
// Writes the document of `tab` to `path` in its code page. False when nothing was written.
bool SaveDocument(TDocumentHost& form, const QString& path, int tab);
// Writes the list of documents that have files, relative to the project file's folder.
bool SaveProjectFile(TDocumentHost& form, const QString& path);
// Puts `path` at the top of the recent list (a path already in it moves up).
void AddToRecentFiles(TDocumentHost* form, const QString& path);
// The changed-on-disk check for one tab (with the question) or for every tab (-1, no question).
void CheckDocumentChanged(TDocumentHost& form, int tab);
// Asks before a modified document is closed; true when it may be closed.
bool QueryCloseDocument(TDocumentHost& form, int tab);
// Gives the single empty untitled document the default code page and a fresh caption.
void ResetEmptyDocument(TDocumentHost& form);

// --- Pure parts ---

// What a file's bytes hold as a document.
struct TLoadedText {
    QString Text;
    uint8_t CodePage = cpUnknown;
    Signature FileSignature = Signature::None;
    bool InvalidUtf8 = false; // declared or guessed UTF-8 that does not decode: kept as Windows-1250 bytes
    int InvalidUtf8Line = 0;  // the line (from 1) of the first byte that is not UTF-8, 0 when none
    // Bytes of a Unicode file that its form cannot read (a cut last byte, 8-bit text behind a UTF-32
    // signature): each became U+FFFD, so a save would not give them back. The line of the first.
    int64_t Unreadable = 0;
    int UnreadableLine = 0;
    // With keepUtf8: a valid UTF-8 file's text as its bytes (without the signature) in Utf8, Text empty.
    bool AsUtf8 = false;
    QByteArray Utf8;
};
// Decodes a document file's bytes; `path` gives the extension for the declaration rule. With `keepUtf8`
// a valid UTF-8 file is not decoded at all: its bytes are what the editor takes.
TLoadedText DecodeDocumentBytes(const QByteArray& bytes, const QString& path, const TSettings& settings,
                                bool keepUtf8 = false);
// The bytes of a document's text in its code page; characters the code page cannot hold become "?" and
// are counted in `lost`.
QByteArray EncodeDocumentText(const QString& text, uint8_t codePage, Signature signature, bool useBom,
                              int* lost = nullptr);
// The two halves of it, for a text written a piece at a time: the signature that begins the file, and
// the bytes of a piece of whole characters.
QByteArray DocumentSignatureBytes(uint8_t codePage, Signature signature, bool useBom);
QByteArray EncodeDocumentPiece(QStringView text, uint8_t codePage, Signature signature, int* lost = nullptr);

// The entries of a project file as absolute paths (relative to its folder; "\" accepted), in order.
QStringList ReadProjectFile(const QString& projectPath, platform::WholeFile* read = nullptr);
// The text of a project file listing `paths`, each relative to the project file's folder when it can be.
QByteArray ProjectFileText(const QStringList& paths, const QString& projectPath);

// True when the file is read-only for this user (or has no write bit at all, like a Windows read-only
// file, which counts even for the administrator).
bool IsReadOnlyFile(const QString& path);

// Small helpers of the other units.
QDateTime GetFileDateTime(const QString& path); // last write, the present time when there is no file
FileStamp GetFileStamp(const QString& path);    // of the name itself: a link is a link, not its target
qint64 GetFileSize64(const QString& path);      // 0 when there is no file
QString ColorToHtmlHex(uint32_t bgr);           // "#rrggbb" from a Windows colour number
QString BackslashesToSlashes(const QString& text);

} // namespace mirex
