// An flock() held across a file's read-change-write (see FileUpdateLock.h).
#include "FileUpdateLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

std::function<void()>& FileUpdateLock::onBusy() {
    static std::function<void()> hook;
    return hook;
}

FileUpdateLock::FileUpdateLock(const QString& target, int waitMs) {
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    do {
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        return; // no folder: the write that follows fails and says so
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
    }
    if (const std::function<void()> busy = onBusy())
        busy();
    // Another update holds it: it ends within its write. Polled, so that a holder that never lets go
    // (a stopped process) costs a bounded wait.
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        QThread::msleep(10);
    }
}

FileUpdateLock::~FileUpdateLock() {
    if (fd_ >= 0) {
        if (locked_)
            ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace platform
