// The per-user single instance over a local socket. The socket and its lock file live in a folder only
// this user can enter; each side also checks the other's user id, so no other account can hand us a file.
#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char ReceiptByte = 0x06;
// A connection that does not finish its message in this time is dropped (a hung or hostile peer).
constexpr int ConnectionLifetimeMs = 10000;
constexpr int ConnectWaitMs = 1000;

// True when `path` is a real folder (not a link) owned by us with no access for group or others.
bool isPrivateFolder(const QByteArray& path, QString* why) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = QStringLiteral("not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = QStringLiteral("owned by another user");
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        *why = QStringLiteral("open to other users");
        return false;
    }
    return true;
}

// The lock that orders starts at the same moment: an flock() on a file in the private folder, held while
// the role is decided. The system drops it when its holder ends in any way, so a crash leaves nothing
// to guess about, and taking it writes nothing to the disk.
class DecidingLock {
public:
    explicit DecidingLock(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    ~DecidingLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    bool take(int waitMs) {
        if (fd_ < 0)
            return false;
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (deadline.hasExpired())
                return false;
            ::poll(nullptr, 0, 5); // the other start holds it for a moment only
        }
    }

private:
    int fd_ = -1;
};

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() { stop(); }

QString SingleInstance::runtimeFolder(QString* error) {
    QString why;
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isPrivateFolder(xdg, &why))
        return QDir::cleanPath(QString::fromLocal8Bit(xdg));

    // No usable runtime folder (a su session, a bare container): a private folder of our own in /tmp.
    const QString fallback = QDir::tempPath() + QStringLiteral("/singleinstance-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(fallback);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("cannot create %1: %2").arg(fallback, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!isPrivateFolder(native, &why)) {
        if (error)
            *error = QStringLiteral("%1 is unsafe: %2").arg(fallback, why);
        return {};
    }
    return fallback;
}

SingleInstance::Role SingleInstance::start() {
    if (m_started)
        return m_role;
    m_started = true;
    m_role = Role::Failed;

    m_folder = runtimeFolder(&m_error);
    if (m_folder.isEmpty())
        return m_role;
    m_socketPath = m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
    if (QFile::encodeName(m_socketPath).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        m_error = QStringLiteral("socket path too long: %1").arg(m_socketPath);
        return m_role;
    }

    // Held only while deciding: two starts at the same moment would otherwise both find no server,
    // both remove the socket and both listen.
    // (A name of its own: an older build's lock file of the same folder is one it writes and removes,
    // and it would take a file of ours for the lock of a process it cannot name, and wait.)
    DecidingLock lock(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".instance-lock"));
    if (!lock.take(LockWaitMs)) {
        m_error = QStringLiteral("cannot take the instance lock in %1").arg(m_folder);
        return m_role;
    }

    if (auto connection = LocalConnection::connectTo(m_socketPath, ConnectWaitMs)) {
        if (connection->peerUserId() != long(::geteuid())) {
            m_error = QStringLiteral("the instance socket %1 belongs to another user").arg(m_socketPath);
            return m_role;
        }
        m_client = std::move(connection);
        m_clientAge.start();
        m_role = Role::Secondary;
        return m_role;
    }

    // Nobody answers: a socket left by a crashed instance, or none at all.
    removeSocketFile(m_socketPath);
    m_server = std::make_unique<LocalListener>();
    if (!m_server->listen(m_socketPath, &m_error)) {
        m_server.reset();
        return m_role;
    }
    connect(m_server.get(), &LocalListener::newConnection, this, &SingleInstance::onNewConnection);
    m_role = Role::Primary;
    return m_role;
}

void SingleInstance::stop() {
    if (m_server) {
        m_server->close(); // removes the socket file
        m_server.reset();
    }
    m_client.reset();
}

void SingleInstance::onNewConnection(LocalConnection* socket) {
    socket->setParent(this);
    if (socket->peerUserId() != long(::geteuid())) {
        socket->close();
        socket->deleteLater();
        return;
    }
    connect(socket, &LocalConnection::closed, socket, &QObject::deleteLater);
    QTimer::singleShot(ConnectionLifetimeMs, socket, [socket] {
        socket->close();
        socket->deleteLater();
    });
    connect(socket, &LocalConnection::readyRead, this, [this, socket] { readFrom(socket); });
    socket->watch();
}

void SingleInstance::readFrom(LocalConnection* socket) {
    if (!socket->isOpen())
        return;
    QByteArray message;
    switch (framing::parse(socket->buffer(), MaxMessageBytes, &message)) {
    case framing::Parse::Incomplete:
        return;
    case framing::Parse::TooLarge:
        socket->close();
        socket->deleteLater();
        return;
    case framing::Parse::Complete:
        break;
    }
    socket->writeNow(QByteArray(1, ReceiptByte));
    socket->close();
    socket->deleteLater();
    emit messageReceived(message);
}

bool SingleInstance::sendMessage(const QByteArray& message, int timeoutMs) {
    if (m_role != Role::Secondary || !m_client) {
        m_error = QStringLiteral("no running instance to send to");
        return false;
    }
    if (message.size() > MaxMessageBytes) {
        m_error = QStringLiteral("message too large");
        return false;
    }
    // A connection older than the running instance keeps an idle one is made again first: the running
    // instance may have closed it already, and the message would go nowhere.
    if (m_clientAge.isValid() && m_clientAge.elapsed() > ConnectionLifetimeMs - 2 * ConnectWaitMs) {
        auto connection = LocalConnection::connectTo(m_socketPath, ConnectWaitMs, &m_error);
        if (!connection)
            return false;
        if (connection->peerUserId() != long(::geteuid())) {
            m_error = QStringLiteral("the instance socket %1 belongs to another user").arg(m_socketPath);
            return false;
        }
        m_client = std::move(connection);
        m_clientAge.start();
    }
    QDeadlineTimer deadline(timeoutMs);
    if (!m_client->writeAll(framing::frame(message), int(deadline.remainingTime()))) {
        m_error = QStringLiteral("the running instance does not take the message");
        return false;
    }
    if (!m_client->waitForBytes(1, int(deadline.remainingTime()))) {
        m_error = QStringLiteral("the running instance did not confirm the message");
        return false;
    }
    const char receipt = m_client->buffer().at(0);
    m_client.reset();
    if (receipt != ReceiptByte) {
        m_error = QStringLiteral("unexpected answer from the running instance");
        return false;
    }
    return true;
}

} // namespace platform
