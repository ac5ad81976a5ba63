// Exclusive creation of throw-away files at fixed names; see the header.
#include "ExclusiveFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Removes any non-folder entry at the path, then creates with O_EXCL and O_NOFOLLOW, so a file or
// link placed there in between makes open fail instead of being written through.
bool WriteNewFileExclusively(const QString &path, const QByteArray &data, QString *errorText)
{
    auto fail = [&](int err) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if (::unlink(native.constData()) != 0)
            return fail(errno);
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        // EINTR repeats the write; any other error closes and unlinks the file so no partial copy
        // remains.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            ::unlink(native.constData());
            return fail(err);
        }
        // Short writes loop: with 10 bytes and 6 written, the next write sends the last 4.
        done += n;
    }
    // A failing close also counts as failure.
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

} // namespace platform
