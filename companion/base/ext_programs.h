// The eight user-defined external programs and the console runner that they and HTML Tidy share.
// Every program starts through platform::ProcessLauncher: an argument list made from the user's
// parameter template, never a command line for a shell. This file knows nothing of the main window;
// the window decides what to do with a capture (preview, results panel, new document).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

class QWidget;

namespace mirex {

// One user-defined external program. A free slot has an empty path.
struct TExtBrowser {
    QString Path;                          // full path of the program file
    QString Name;                          // caption of its menu items and tool buttons
    QString Params = QStringLiteral("$FILENAME$"); // parameter template
    int ShowMode = 2;                      // one of the smXxx values below
    bool Reload = false;                   // reopen the document after the run
};

constexpr int kExternalProgramCount = 8;

// The caption of a program's menu items and tool buttons: its name, else its file's name, with "&"
// doubled so that it shows rather than marking an Alt key.
QString ProgramCaption(const TExtBrowser &program);

// Show modes of an external program.
constexpr int smPreview = 0;     // run hidden, show the capture in the preview page
constexpr int smResults = 1;     // run hidden, show the capture in the results panel
constexpr int smOwnWindow = 2;   // start in its own window, capture nothing
constexpr int smNewDocument = 3; // run hidden, open the capture as a new document

// The texts of the show-mode lists, in mode order.
const QStringList &ShowModeNames();

// Exit code reported for a program still running when the first time limit passed.
constexpr int kStillActive = 259;
// Exit code reported for a program that could not be started or was ended by us.
constexpr int kNotStarted = -1;

// The placeholder of parameter templates, matched in any letter case.
inline const QString kFileNamePlaceholder = QStringLiteral("$FILENAME$");
// Capture of a program's output, written beside the file it ran on so relative links still resolve.
inline const QString kCaptureFileName = QStringLiteral("$mirex_test_file$.html");
// The results panel's lines, handed to a program by the "send results" actions.
inline const QString kResultsFileName = QStringLiteral("$mirex_res_file$.tmp");

// The arguments for one run: the template split first, then the placeholder replaced inside each
// argument by the file name as it stands, so a file name is always exactly one argument.
QStringList ExternalProgramArguments(const QString &params, const QString &fileName);

// How long a console run may take. After scriptDelayMs the run reports kStillActive but goes on
// reading until the program ends; a window with a cancel button appears then when an owner is given.
// Only that cancel or lastLimitMs ends the program and everything it started.
struct TConsoleLimits {
    int scriptDelayMs = 2000;
    int lastLimitMs = 10 * 60 * 1000;
    QWidget *owner = nullptr;
    // The window goes on painting and answering while the program works (its input waits), and the
    // busy window with its cancel button shows after noticeDelayMs instead of the script delay.
    bool keepAnswering = false;
    int noticeDelayMs = 500;
};

// Runs one program hidden in WorkFolder, appends what it wrote to standard output and standard error
// to Output (NUL bytes dropped) and returns its exit code, kStillActive when it outlived the script
// delay, or kNotStarted when it could not start or had to be ended (a line saying so is appended).
int RunConsoleProgram(const QString &Program, const QStringList &Arguments, const QString &WorkFolder,
                      QByteArray &Output, const TConsoleLimits &limits);
// The same with the output decoded for display (UTF-8 when valid, else Windows-1250).
int RunConsoleProgram(const QString &Program, const QStringList &Arguments, const QString &WorkFolder,
                      QString &Output, const TConsoleLimits &limits);

// A program's bytes as text: UTF-8 when they are valid UTF-8, else Windows-1250.
QString DecodeProgramOutput(const QByteArray &bytes);

// The output as text lines, every line ended with CR LF (the form the capture file is written in).
QByteArray OutputAsTextLines(const QByteArray &output);

// The path of the capture file for a run on the given file.
QString CaptureFileFor(const QString &fileRunOn);

// Writes a capture or results file: the old one removed first, the new one created exclusively.
bool WriteCaptureFile(const QString &path, const QByteArray &bytes, QString *errorText = nullptr);

} // namespace mirex
