// One running instance per user: a local socket in the user's runtime folder that a later start connects
// to and hands a message of bytes over. Both programs use it; what the bytes mean is each program's affair.
// Not a general IPC channel: one message per connection, one way, with a one-byte receipt.
#pragma once
#include "LocalSocket.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process listens; later starts reach it
        Secondary, // another instance of this user runs; sendMessage() reaches it
        Failed     // neither: errorString() says why
    };

    // Messages larger than this are refused by both sides (a path or a command line is far smaller).
    static constexpr qint64 MaxMessageBytes = 1 << 20;
    // How long a start waits for another start that holds the lock at the same moment.
    static constexpr int LockWaitMs = 5000;

    // `name` is the program's instance name, e.g. "mirex2_xhtml_app"; it becomes part of file names.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides the role once: connects to a running instance of the same user, or, when none answers,
    // removes a stale socket left by a crashed one and listens. Two starts at once are ordered by a
    // lock on a lock file (released by the system if its holder dies), so exactly one becomes Primary.
    Role start();
    Role role() const { return m_role; }

    // Secondary only: hands `message` to the running instance and waits (at most `timeoutMs`) for its
    // receipt. False when it could not be delivered.
    bool sendMessage(const QByteArray& message, int timeoutMs = 3000);

    // Primary only: stops listening and removes the socket (also done by the destructor).
    void stop();

    QString errorString() const { return m_error; }
    // The folder that holds the socket and the lock file (owner-only), and the socket's path.
    QString folder() const { return m_folder; }
    QString socketPath() const { return m_socketPath; }

    // The private per-user folder for `name`'s socket: $XDG_RUNTIME_DIR when it is ours and owner-only,
    // else a folder "<name>-<uid>" (mode 0700) in the temp folder. Empty when neither can be had safely.
    static QString runtimeFolder(QString* error = nullptr);

signals:
    // A later start's message, delivered on the thread that owns this object.
    void messageReceived(const QByteArray& message);

private:
    void onNewConnection(LocalConnection* connection);
    void readFrom(LocalConnection* connection);

    QString m_name;
    QString m_folder;
    QString m_socketPath;
    QString m_error;
    Role m_role = Role::Failed;
    bool m_started = false;
    std::unique_ptr<LocalListener> m_server;
    std::unique_ptr<LocalConnection> m_client;
    // Since when m_client is connected: the running instance drops a connection that carried nothing
    // for a while, and a message sent on it later (after a question the user took time over) is lost.
    QElapsedTimer m_clientAge;
};

} // namespace platform
