// The main window's file-open and file-save dialogs: what the commands set before showing one (title,
// filters, filter index, folder, file name, several files or one) and what they read afterwards. They
// are the platform's standard file dialog, so a test answers with the chosen names through the dialog
// seam and nothing blocks; a test that did not expect a file dialog fails at once. Also the small path
// rules of the file commands.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class TFileDialog {
public:
    enum class Mode { Open, Save };
    explicit TFileDialog(Mode mode) : mode(mode) {}

    // Shows the dialog; true when the user chose at least one file (then in `files`, the first also in
    // `filename`, and `filterindex` is the filter that was selected). Under test the seam's answer gives
    // the names in its input text, one per line; any button but OK cancels.
    bool Execute(QWidget* owner);

    Mode mode;
    QString title;
    QString filter;      // in the form of Qt's file dialogs ("Text (*.txt);;All (*)")
    int filterindex = 1; // 1-based, as stored in the settings
    QString initialdir;
    QString filename;   // preselected name (may hold a folder), then the chosen one
    QStringList files;  // the chosen files (absolute)
    QString defaultext; // kept for the callers that set it; extensions are added by the commands
    bool multiselect = false;
    bool allownewnames = false; // an open dialog hands on names that do not exist yet (to be created)
};

// Whether two names mean the same file: the canonical paths when both exist (links, "." and ".." resolved),
// else the cleaned absolute paths, compared exactly (file names here are case-sensitive).
bool SameFileName(const QString& a, const QString& b);

// Creates an empty file for "Do you want to create this file?": made only when nothing is there (an
// existing file, or one that appeared meanwhile, is never emptied and a dangling link is not followed).
// 0 created, 1 already there, -1 it could not be made (reason in `error`).
int CreateEmptyFileIfMissing(const QString& path, QString* error = nullptr);

// Whether the running command was given with Shift held: a click with Shift down. A command given by its
// key never is (Save All's Ctrl+Shift+S holds Shift as part of its key, not as a choice).
bool ShiftKeyHeld();
// Whether the command running now was given by its key rather than by a click or from the code (the window's
// commands mark it as they are delivered).
bool CommandGivenByKey();
