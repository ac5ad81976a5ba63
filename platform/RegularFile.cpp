// Opening only regular files for reading (see RegularFile.h).
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    return FileKind::Other;
}

} // namespace

FileKind fileKind(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return FileKind::Missing;
    return kindOfMode(st.st_mode);
}

int openRegularFileDescriptor(const QString& path, RegularFileOpen& result) {
    result = RegularFileOpen();
    if (path.isEmpty()) return -1;
    // Non-blocking, so that a pipe nobody writes to answers at once; no controlling terminal from a tty.
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        result.kind = error == ENOENT ? FileKind::Missing : fileKind(path);
        if (result.kind == FileKind::Regular || result.kind == FileKind::Missing)
            result.why = QString::fromLocal8Bit(std::strerror(error));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.kind = FileKind::Missing;
        result.why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    result.kind = kindOfMode(st.st_mode);
    if (result.kind != FileKind::Regular) {
        ::close(fd);
        return -1;
    }
    // A regular file: reads block as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    result.ok = true;
    return fd;
}

RegularFileOpen openRegularFile(QFile& file, const QString& path) {
    RegularFileOpen result;
    const int fd = openRegularFileDescriptor(path, result);
    if (fd < 0) return result;
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.ok = false;
        result.why = file.errorString();
    }
    return result;
}

} // namespace platform
