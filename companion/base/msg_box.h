// The companion's one message-box helper: every box and question of mirex2 goes through it, with Polish
// buttons and plain text, on the platform's message box. Under test the dialog seam answers instead, so
// nothing blocks.
#pragma once
#include <QString>

#include "RegularFile.h"

class QWidget;

namespace mirex {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Shows a modal box and returns the button pressed, as platform::IDOK, IDYES, IDNO or IDCANCEL.
// `defaultButton` is one of those ids (-1: the first button).
int MessageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
               MsgButtons buttons = MsgButtons::Ok, int defaultButton = -1);

// Why a file could not be written, in Polish, from the error number the write left; the system's own
// text (`systemText`, may be empty) follows on its own line.
QString WriteFailureText(int error, const QString& systemText);

// Why a file the program reads for itself was not read (see platform::readWholeFile), in Polish.
QString ReadFailureText(const platform::WholeFile& read);

// Tells that one of the program's own files (configuration, notes, layout, lists...) was not read: a
// box naming the file, what was wrong and what the program does without it (`consequence`), and the
// same line on standard error. Nothing is shown for a file that is simply missing.
void ReportUnreadFile(QWidget* parent, const QString& path, const platform::WholeFile& read,
                      const QString& consequence);

} // namespace mirex
