// Local stream sockets over AF_UNIX, driven by socket notifiers on the owning thread.
#include "LocalSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The socket address of `path`, or false when the path does not fit into one.
bool MakeAddress(const QString& path, sockaddr_un* address, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    // sun_path must also hold the terminating NUL, so a path of exactly sizeof(sun_path) bytes is
    // refused, as is an empty one.
    if (native.isEmpty() || native.size() >= qsizetype(sizeof(address->sun_path))) {
        if (error)
            *error = QStringLiteral("socket path too long: %1").arg(path);
        return false;
    }
    // Zeroing first leaves a NUL after the copied bytes.
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

void SetNonBlocking(int fd) {
    // If F_GETFL fails, the descriptor is left as it was.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int Remaining(const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime();
    // A deadline that never expires gives -1, which makes poll wait without end. An expired one
    // gives 0, a single check. The cap of 2^30 ms keeps the value inside an int.
    return left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30));
}

// Waits for `events` on `fd` until the deadline; false on time-out.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // Each retry after EINTR recomputes the wait from the deadline, so interruptions never
        // lengthen the total.
        const int n = ::poll(&p, 1, Remaining(deadline));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        // Any other poll error is reported the same way as a time-out.
        if (errno != EINTR)
            return false;
    }
}

// Stops watching `fd` and closes it; true when there was one to close.
bool CloseWatched(QSocketNotifier*& notifier, int& fd) {
    // The notifier is removed before the descriptor closes, so it never watches a closed or reused
    // number.
    if (notifier) {
        notifier->setEnabled(false);
        delete notifier;
        notifier = nullptr;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    fd = -1;
    return true;
}

} // namespace

long peerUserId(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return -1;
#ifdef SO_PEERCRED
    // With SO_PEERCRED, the peer's credentials are those recorded when the connection was made.
    // Otherwise getpeereid is used.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return long(cred.uid);
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return -1;
    return long(uid);
#endif
}

void removeSocketFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow links: a symbolic link at the path is itself unlinked, never its
    // target. Folders are left.
    if (::lstat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(native.constData());
}

// ---- LocalConnection

LocalConnection::LocalConnection(int descriptor, QObject* parent) : QObject(parent), fd_(descriptor) {
    // accept4 already hands over non-blocking descriptors. The blocking one from connectTo becomes
    // non-blocking here.
    if (fd_ >= 0)
        SetNonBlocking(fd_);
}

LocalConnection::~LocalConnection() { close(); }

std::unique_ptr<LocalConnection> LocalConnection::connectTo(const QString& path, int timeoutMs, QString* error) {
    sockaddr_un address;
    if (!MakeAddress(path, &address, error))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = ErrnoText(errno);
        return nullptr;
    }
    // A blocking connect waits (up to the send time-out) only while the listener's queue is full; a
    // path with no listener fails at once.
    timeval limit{};
    // For example, 2500 ms becomes 2 s plus 500000 µs. A negative time-out counts as 0.
    limit.tv_sec = qMax(0, timeoutMs) / 1000;
    limit.tv_usec = (qMax(0, timeoutMs) % 1000) * 1000;
    // A zero timeval means no limit for SO_SNDTIMEO, so a time-out of 0 becomes 1 ms.
    if (limit.tv_sec == 0 && limit.tv_usec == 0)
        limit.tv_usec = 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int why = errno;
        ::close(fd);
        if (error) {
            // EAGAIN here means the send time-out ran out while the listener's queue stayed full.
            if (why == EAGAIN || why == EINPROGRESS)
                *error = QStringLiteral("no answer from %1 in time").arg(path);
            else
                *error = QStringLiteral("%1: %2").arg(path, ErrnoText(why));
        }
        return nullptr;
    }
    // The limit is cleared before the connection is handed on.
    timeval none{};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return std::make_unique<LocalConnection>(fd);
}

long LocalConnection::peerUserId() const { return platform::peerUserId(fd_); }

bool LocalConnection::writeAll(const QByteArray& data, int timeoutMs) {
    // A negative timeoutMs gives a deadline that never expires.
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (done < data.size()) {
        if (fd_ < 0)
            return false;
        // MSG_NOSIGNAL makes a vanished peer an EPIPE error rather than a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (deadline.hasExpired() || !WaitFor(fd_, POLLOUT, deadline))
                return false;
            continue;
        }
        // A zero return or any other error gives up. Part of `data` may already have been sent.
        return false;
    }
    return true;
}

bool LocalConnection::ReadAvailable() {
    // The loop reads in 16 KiB chunks until the socket would block, so one call takes everything
    // queued.
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, qsizetype(n));
            continue;
        }
        // recv returns 0 only when the peer has shut down.
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        // EAGAIN means drained and still open. Any other error is treated like a close.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool LocalConnection::waitForBytes(qsizetype count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (buffer_.size() < count) {
        if (fd_ < 0)
            return false;
        const qsizetype before = buffer_.size();
        const bool open = ReadAvailable();
        // Bytes that arrived just before a close still satisfy the count, so this is tested before
        // `open`.
        if (buffer_.size() >= count)
            return true;
        if (!open)
            return false;
        // The loop waits only when this round read nothing. A round that brought bytes tries again
        // at once.
        if (buffer_.size() == before && (deadline.hasExpired() || !WaitFor(fd_, POLLIN, deadline)))
            return false;
    }
    return true;
}

void LocalConnection::watch() {
    if (notifier_ || fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalConnection::OnReadable);
}

void LocalConnection::OnReadable() {
    if (fd_ < 0)
        return;
    const qsizetype before = buffer_.size();
    const bool open = ReadAvailable();
    if (buffer_.size() > before)
        emit readyRead();
    // fd_ is tested again because a slot connected to readyRead may already have closed the
    // connection. That keeps closed() from being emitted for our own close.
    if (!open && fd_ >= 0) {
        close();
        emit closed();
    }
}

bool LocalConnection::writeNow(const QByteArray& data) {
    if (fd_ < 0)
        return false;
    ssize_t n;
    do
        n = ::send(fd_, data.constData(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    // A partial send counts as failure, and the rest is not sent.
    return n == data.size();
}

void LocalConnection::close() { CloseWatched(notifier_, fd_); }

// ---- LocalListener

LocalListener::LocalListener(QObject* parent) : QObject(parent) {}

LocalListener::~LocalListener() { close(); }

bool LocalListener::listen(const QString& path, QString* error) {
    // Listening again first closes the previous socket and removes its file.
    close();
    sockaddr_un address;
    if (!MakeAddress(path, &address, error))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = ErrnoText(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        ::close(fd);
        return false;
    }
    // Owner only, before anyone can connect: listen() comes after.
    const QByteArray native = QFile::encodeName(path);
    // On failure, the file just bound is unlinked, so no dead socket file is left at the path.
    if (::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 50) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    fd_ = fd;
    path_ = path;
    notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LocalListener::Accept);
    return true;
}

void LocalListener::Accept() {
    while (fd_ >= 0) {
        // accept4 makes each new descriptor close-on-exec and non-blocking in one call.
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: nothing more waits (or a passing failure: the notifier calls again)
        }
        emit newConnection(new LocalConnection(client, this));
    }
}

void LocalListener::close() {
    // The file is removed only when a descriptor was open, so closing an idle listener never
    // deletes whatever stands at path_.
    if (CloseWatched(notifier_, fd_))
        removeSocketFile(path_);
    path_.clear();
}

// ---- framing

namespace framing {

QByteArray frame(const QByteArray& message) {
    // For example, "hello" becomes 00 00 00 05 followed by its five bytes.
    QByteArray out(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(message.size()), out.data());
    return out + message;
}

Parse parse(const QByteArray& received, qint64 maxBytes, QByteArray* message) {
    if (received.size() < HeaderBytes)
        return Parse::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    // The size is judged from the header alone, so an oversized claim is refused before its bytes
    // arrive.
    if (qint64(length) > maxBytes)
        return Parse::TooLarge;
    if (received.size() < HeaderBytes + qsizetype(length))
        return Parse::Incomplete;
    *message = received.mid(HeaderBytes, qsizetype(length));
    return Parse::Complete;
}

} // namespace framing

} // namespace platform
