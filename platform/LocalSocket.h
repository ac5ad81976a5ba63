// Local stream sockets of this user's processes (a path in a private folder): the single instance of
// both programs and the engine's "options window open" socket. Listening and reading run on the thread
// that owns the objects, through socket notifiers; the side that connects may also wait for its bytes.
// Only what these few hand-overs need: no general I/O device.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace platform {

// One end of a connected local socket; owns its descriptor.
class LocalConnection : public QObject {
    Q_OBJECT
public:
    // Takes over a connected descriptor (made non-blocking here).
    explicit LocalConnection(int descriptor, QObject* parent = nullptr);
    ~LocalConnection() override;

    // Connects to the socket at `path`, waiting at most `timeoutMs` for a listener whose queue is full.
    // Null when nobody listens there (no file, or a file left by a process that died) or in time; `error`
    // then says why.
    static std::unique_ptr<LocalConnection> connectTo(const QString& path, int timeoutMs, QString* error = nullptr);

    int descriptor() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // The user id of the process at the other end, or -1 when unknown.
    long peerUserId() const;

    // Waiting forms for the side that connected: all of `data` written, or false after `timeoutMs`.
    bool writeAll(const QByteArray& data, int timeoutMs);
    // At least `count` bytes into buffer(), or false when the peer closed first or `timeoutMs` passed.
    bool waitForBytes(qsizetype count, int timeoutMs);

    // Event-driven reading: from now on, bytes that arrive are appended to buffer() and readyRead()
    // follows; when the other end closes, closed() follows once.
    void watch();
    QByteArray& buffer() { return buffer_; }
    // Writes what the socket takes at once without waiting (a short answer); false when it took less.
    bool writeNow(const QByteArray& data);
    // Closes the descriptor; closed() is not emitted for a close of our own.
    void close();

signals:
    void readyRead();
    void closed();

private:
    // Reads what is there without waiting; false when the peer has closed (or the socket failed).
    bool ReadAvailable();
    void OnReadable();

    int fd_ = -1;
    QByteArray buffer_;
    QSocketNotifier* notifier_ = nullptr;
};

// Listens on a local socket at a path, for this user only (the file's mode is 0600).
class LocalListener : public QObject {
    Q_OBJECT
public:
    explicit LocalListener(QObject* parent = nullptr);
    ~LocalListener() override;

    // Binds and listens at `path`; whatever stands there must have been removed first (see
    // removeSocketFile). False with a reason when it cannot.
    bool listen(const QString& path, QString* error = nullptr);
    bool isListening() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // Stops listening and removes the socket file.
    void close();

signals:
    // A new connection, owned by the listener until the receiver takes it (setParent) or deletes it.
    void newConnection(platform::LocalConnection* connection);

private:
    void Accept();

    int fd_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
};

// Removes the socket file at `path` (one that nobody answers on); never follows or removes a folder.
void removeSocketFile(const QString& path);

// The user id of the process at the other end of a connected local socket, or -1 when unknown.
long peerUserId(qintptr socketDescriptor);

// The framing of a one-message hand-over: four bytes of length (big-endian), then the bytes.
namespace framing {
constexpr int HeaderBytes = 4;
QByteArray frame(const QByteArray& message);
enum class Parse { Incomplete, Complete, TooLarge };
// Looks at the bytes received so far; Complete puts the message into `message`.
Parse parse(const QByteArray& received, qint64 maxBytes, QByteArray* message);
} // namespace framing

} // namespace platform
