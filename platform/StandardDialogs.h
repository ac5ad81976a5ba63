// The standard boxes of both programs and the engine: file, colour, font and text-input dialogs, the
// plain message box and the programs' own modal dialogs. Each builds the real dialog, offers it to the
// dialog seam first (a test answers there and nothing is shown) and else runs it modally. Nothing else
// in the code base shows a Qt standard dialog.
#pragma once

#include "DialogSeam.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

// A file dialog as the caller sets it up. The seam sees it with `source` (default "OpenDialog" or
// "SaveDialog"), the caption, the preselected name (or the folder when no name is given) as its text,
// the filters as its items, and the real QFileDialog; a test answers IDOK with the names chosen, one a
// line, in the answer's input text, and may select a filter on the real dialog before it answers.
struct FileDialogSetup {
    enum class Mode { Open, OpenMany, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString folder;   // where the dialog starts
    QString fileName; // preselected name (may be a whole path, which then gives the folder too)
    QString filter;   // in Qt's form: "Text (*.txt);;All (*)"
    int filterIndex = 1; // the filter preselected, from 1
    // The dialog asks before a name that exists is replaced; callers that ask themselves switch it off.
    bool confirmOverwrite = true;
    QString source;
};

struct FileDialogChoice {
    QStringList files;   // absolute (a relative answer is taken inside the start folder)
    int filterIndex = 1; // the filter chosen, from 1
};

// The names chosen, or no value on Cancel.
std::optional<FileDialogChoice> runFileDialog(QWidget* parent, const FileDialogSetup& setup);

// The common cases: one name or none (empty on Cancel). The selected filter (from 1) comes back through
// filterIndex when it is given; it also gives the one preselected.
QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       int* filterIndex = nullptr);
QStringList chooseOpenFiles(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                            int* filterIndex = nullptr);
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       int* filterIndex = nullptr, bool confirmOverwrite = true);

// Points a file dialog that is showing at a path: its folder and its file name (after the last "/").
// An empty path empties the name field. Anything that is not a file dialog is left alone.
void setFileDialogPath(QWidget* dialog, const QString& path);

// The colour chosen, or no value on Cancel. The seam sees source "ColorDialog" with the colour's
// #rrggbb name as the input text; a test answers IDOK with a colour name in the input text (or none,
// for the initial colour).
std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& caption);

// The font chosen, or no value on Cancel. The seam sees source "FontDialog" with QFont::toString() of
// the initial font as the input text; a test answers IDOK with such a string (or none, for the initial).
std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const QString& caption);

// One line of text: a caption, a prompt and a preset. No value on Cancel. The seam sees source
// "InputBox" (or the one given), the prompt as text and the preset as input text.
struct TextQuestion {
    QString caption;
    QString prompt;
    QString preset;
    QString okCaption = QStringLiteral("OK");
    QString cancelCaption = QStringLiteral("Cancel");
    QString source = QStringLiteral("InputBox");
};
std::optional<QString> askText(QWidget* parent, const TextQuestion& question);

// A message box with the buttons given (id and caption, in the order shown). The answer is the id of
// the button chosen; Escape and the close button give escapeResult where escapeAllowed.
struct MessageBoxSetup {
    QString caption;
    QString text;
    int icon = 0; // 0 none, 0x10 error, 0x20 question, 0x30 warning, 0x40 information
    std::vector<std::pair<int, QString>> buttons{{IDOK, QStringLiteral("OK")}};
    int defaultButton = -1; // -1: the first
    bool escapeAllowed = true;
    int escapeResult = IDCANCEL;
    QString source = QStringLiteral("MessageBox");
};
int messageBox(QWidget* parent, const MessageBoxSetup& setup);

// Runs a modal dialog of a program through the seam (source names it for the test script; the test may
// drive the real dialog through the request): the seam's answer decides without showing it (IDOK
// accepts), else the dialog runs modally. True on accept.
bool runModalDialog(QDialog* dialog, const QString& source);

// Widens a dialog (its minimum width, and its maximum where that is smaller) so that the window manager
// can show its whole title beside the title bar's buttons. runModalDialog and askText do it themselves;
// dialogs shown without them call it after their title is set.
void fitWidthToTitle(QWidget* dialog);
// The width a window needs for its title: the title in the title bar's (bold) font and the room of
// the title bar's icon and buttons.
int titleWidthNeeded(const QWidget* window);

} // namespace platform
