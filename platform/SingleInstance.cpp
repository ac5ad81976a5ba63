// The per-user single instance over a local socket. The socket and its lock file live in a folder only
// this user can enter; each side also checks the other's user id, so no other account can hand us a file.
#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char ReceiptByte = 0x06;
constexpr int HeaderBytes = 4;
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

} // namespace

long peerUserId(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return -1;
#ifdef SO_PEERCRED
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
    QLockFile lock(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        m_error = QStringLiteral("cannot take the instance lock in %1").arg(m_folder);
        return m_role;
    }

    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(m_socketPath);
    if (socket->waitForConnected(ConnectWaitMs)) {
        if (peerUserId(socket->socketDescriptor()) != long(::geteuid())) {
            m_error = QStringLiteral("the instance socket %1 belongs to another user").arg(m_socketPath);
            return m_role;
        }
        m_client = std::move(socket);
        m_role = Role::Secondary;
        return m_role;
    }

    // Nobody answers: a socket left by a crashed instance, or none at all.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        m_server.reset();
        return m_role;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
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

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUserId(socket->socketDescriptor()) != long(::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(ConnectionLifetimeMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    if (socket->property("mi_done").toBool())
        return;
    if (socket->bytesAvailable() < HeaderBytes)
        return;
    uchar header[HeaderBytes];
    socket->peek(reinterpret_cast<char*>(header), HeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > MaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < HeaderBytes + qint64(length))
        return;
    socket->skip(HeaderBytes);
    const QByteArray message = socket->read(length);
    socket->setProperty("mi_done", true);
    socket->write(&ReceiptByte, 1);
    socket->flush();
    socket->disconnectFromServer();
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
    QDeadlineTimer deadline(timeoutMs);
    uchar header[HeaderBytes];
    qToBigEndian<quint32>(quint32(message.size()), header);
    m_client->write(reinterpret_cast<const char*>(header), HeaderBytes);
    m_client->write(message);
    while (m_client->bytesToWrite() > 0) {
        if (deadline.hasExpired() || !m_client->waitForBytesWritten(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("the running instance does not take the message: %1").arg(m_client->errorString());
            return false;
        }
    }
    while (m_client->bytesAvailable() < 1) {
        if (deadline.hasExpired() || !m_client->waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("the running instance did not confirm the message");
            return false;
        }
    }
    char receipt = 0;
    m_client->read(&receipt, 1);
    m_client.reset();
    if (receipt != ReceiptByte) {
        m_error = QStringLiteral("unexpected answer from the running instance");
        return false;
    }
    return true;
}

} // namespace platform
