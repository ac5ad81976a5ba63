// The file dialogs of the main window on the platform's standard file dialog, and the path rules of the
// file commands.
#include "FileDialogs.h"

#include "OpenOrNewFileDialog.h"
#include "StandardDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool TFileDialog::Execute(QWidget* owner) {
    platform::FileDialogSetup setup;
    setup.mode = mode == Mode::Save ? platform::FileDialogSetup::Mode::Save
                 : multiselect      ? platform::FileDialogSetup::Mode::OpenMany
                                    : platform::FileDialogSetup::Mode::Open;
    setup.caption = title;
    setup.folder = initialdir;
    setup.fileName = filename;
    setup.filter = filter;
    setup.filterIndex = filterindex;
    // The commands ask their own questions about existing files.
    setup.confirmOverwrite = false;
    const std::optional<platform::FileDialogChoice> choice =
        allownewnames && mode == Mode::Open ? platform::runOpenOrNewFileDialog(owner, setup)
                                            : platform::runFileDialog(owner, setup);
    if (!choice) return false;
    files = choice->files;
    filename = files.first();
    filterindex = choice->filterIndex;
    return true;
}

bool SameFileName(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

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
    if (CommandGivenByKey()) return false;
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}
