// The file dialogs of the main window on QFileDialog, shown through the dialog seam, and the path rules
// of the file commands.
#include "FileDialogs.h"

#include "DialogSeam.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// When the dialog seam answers the request, the dialog is never shown and only an IDOK answer
// counts as accepted; otherwise the dialog runs modally.
bool RunProgramDialog(QDialog* dialog, const QString& source) {
    platform::DialogRequest request;
    request.source = source;
    request.caption = dialog->windowTitle();
    request.buttons = {{platform::IDOK, QStringLiteral("OK")},
                       {platform::IDCANCEL, QStringLiteral("Cancel")}};
    request.escapeAllowed = true;
    request.dialog = dialog;
    if (auto answer = platform::DialogSeam::intercept(request)) return answer->button == platform::IDOK;
    return dialog->exec() == QDialog::Accepted;
}

bool TFileDialog::Execute(QWidget* owner) {
    // filterindex is 1-based over the ";;"-separated filters; for example, "HTML (*.htm);;All (*)"
    // with filterindex 2 preselects "All (*)", and an index outside 1..count leaves the dialog's
    // default.
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    QFileDialog dialog(owner, title, initialdir, filter);
    dialog.setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows any name; opening requires existing files, several only when multiselect is
    // set.
    dialog.setFileMode(mode == Mode::Save ? QFileDialog::AnyFile
                       : multiselect      ? QFileDialog::ExistingFiles
                                          : QFileDialog::ExistingFile);
    // The commands ask their own questions about existing files.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (filterindex >= 1 && filterindex <= filters.size()) dialog.selectNameFilter(filters[filterindex - 1]);
    if (!filename.isEmpty()) dialog.selectFile(filename);

    platform::DialogRequest request;
    request.source = mode == Mode::Save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog");
    request.caption = title;
    request.text = filename;
    request.buttons = {{platform::IDOK, QStringLiteral("OK")},
                       {platform::IDCANCEL, QStringLiteral("Cancel")}};
    request.escapeAllowed = true;
    request.dialog = &dialog;
    QStringList chosen;
    int chosenFilter = filterindex;
    // An answer from the seam carries the chosen files in its input text, one per line with blank
    // lines dropped, and filterindex stays as it was.
    if (auto answer = platform::DialogSeam::intercept(request)) {
        if (answer->button != platform::IDOK) return false;
        for (const QString& line : answer->inputText.value_or(QString()).split(u'\n', Qt::SkipEmptyParts))
            chosen << line;
    } else {
        if (dialog.exec() != QDialog::Accepted) return false;
        chosen = dialog.selectedFiles();
        // The filter chosen in the dialog is turned back into a 1-based index; a filter not found
        // in the list keeps the old index.
        const qsizetype at = filters.indexOf(dialog.selectedNameFilter());
        if (at >= 0) chosenFilter = int(at) + 1;
    }
    // An empty choice returns false and leaves files and filename untouched.
    if (chosen.isEmpty()) return false;
    files.clear();
    // Relative names are resolved against initialdir, for example "a.htm" with "/home/x" becomes
    // "/home/x/a.htm"; absolute names, and any name when initialdir is empty, are kept as given.
    for (const QString& f : chosen)
        files << (QFileInfo(f).isRelative() && !initialdir.isEmpty() ? QDir(initialdir).absoluteFilePath(f)
                                                                     : f);
    filename = files.first();
    filterindex = chosenFilter;
    return true;
}

// An empty name never matches. When both files exist their canonical paths are compared, which
// resolves links; otherwise the cleaned absolute paths are compared as strings, case-sensitive.
bool SameFileName(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Returns 0 when it created the empty file, 1 when the name already existed, and -1 for any other
// failure, with the system's error text in error when one is given.
int CreateEmptyFileIfMissing(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL with O_CREAT also refuses a name that is a link, dangling or not.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno == EEXIST) return 1;
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return -1;
}

bool ShiftKeyHeld() {
    // Reads the modifier keys as they are at this moment, not as recorded with the last input
    // event.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}
