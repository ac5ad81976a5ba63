// A small HTTP server on 127.0.0.1 for the network tests: each path answers with a scripted reply (or a
// handler that builds one from the request), every request is recorded, and a reply may also be a
// silence, a stream of many bytes fed as the socket drains, or raw bytes that are no HTTP at all.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace testsupport {

class LocalHttpServer : public QObject {
public:
    struct Reply {
        QByteArray bytes;          // the whole answer, head and body
        bool silent = false;       // keep the connection open without a word
        qint64 streamBytes = 0;    // after `bytes` (a head), this many body bytes fed as the socket drains
        bool headThenSilence = false;  // send `bytes`, then nothing more, connection kept open
        int delayMs = 0;           // answer only after this long (a slow server)
        qsizetype splitAt = -1;    // send `bytes` up to here, the rest once the first part has gone out
        QByteArray heldBy;         // the answer waits until release() is called with this key
    };
    using Handler = std::function<Reply(const QByteArray& request)>;

    LocalHttpServer() {
        listening = server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
            }
        });
    }
    bool isListening() const { return listening; }
    quint16 port() const { return server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const { return base() + path; }

    void on(const QByteArray& path, const Reply& reply) {
        routes[path] = [reply](const QByteArray&) { return reply; };
    }
    void on(const QByteArray& path, Handler handler) { routes[path] = std::move(handler); }

    static QByteArray Answer(int status, const QByteArray& reason, const QByteArray& body,
                             const QByteArray& extraHeaders = QByteArray()) {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extraHeaders +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    static Reply Ok(const QByteArray& body, const QByteArray& contentType = "text/html") {
        return {Answer(200, "OK", body, "Content-Type: " + contentType + "\r\n")};
    }
    static Reply Redirect(int status, const QByteArray& to) {
        return {Answer(status, status == 301 ? "Moved Permanently" : "Found", "moved",
                       to.isEmpty() ? QByteArray() : "Location: " + to + "\r\n")};
    }
    static Reply Status(int status, const QByteArray& reason) {
        return {Answer(status, reason, "<html>" + reason + "</html>", "Content-Type: text/html\r\n")};
    }

    // Answers the requests held by `key` (and any that come later) now: the test decides which reply ends
    // first, not the timing of the machine.
    void release(const QByteArray& key) {
        released.insert(key);
        for (qsizetype i = 0; i < held.size();) {
            if (held[i].key != key) {
                ++i;
                continue;
            }
            const Held h = held.takeAt(i);
            if (h.socket) Send(h.socket, h.reply);
        }
    }
    // How many requests wait for release() with this key.
    int heldCount(const QByteArray& key) const {
        int n = 0;
        for (const Held& h : held) n += h.key == key ? 1 : 0;
        return n;
    }

    // The requests seen, each its head as sent.
    QList<QByteArray> requests;
    // Paths in request order.
    QList<QByteArray> paths;

    static QByteArray Header(const QByteArray& request, const QByteArray& name) {
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ":")) return line.mid(name.size() + 1).trimmed();
        return QByteArray();
    }

private:
    void Read(QTcpSocket* s) {
        QByteArray& buffer = pending[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray request = buffer.left(end + 4);
        buffer.remove(0, end + 4);
        requests << request;
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        QByteArray path = first.size() > 1 ? first[1] : QByteArray();
        // A proxy request names the whole address: keep its path.
        if (path.startsWith("http://")) path = path.mid(path.indexOf('/', 7));
        paths << path;
        const QByteArray route = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        Reply reply = routes.contains(route) ? routes[route](request)
                                             : Reply{Answer(404, "Not Found", "no such page")};
        if (reply.silent) return;
        if (!reply.heldBy.isEmpty() && !released.contains(reply.heldBy)) {
            Reply later = reply;
            later.heldBy.clear();
            held.append({reply.heldBy, QPointer<QTcpSocket>(s), later});
            return;
        }
        if (reply.delayMs > 0) {
            QPointer<QTcpSocket> later = s;
            Reply now = reply;
            now.delayMs = 0;
            QTimer::singleShot(reply.delayMs, this, [this, later, now] {
                if (later) Send(later, now);
            });
            return;
        }
        Send(s, reply);
    }

    void Send(QTcpSocket* s, const Reply& reply) {
        if (reply.splitAt >= 0 && reply.splitAt < reply.bytes.size()) {
            // The rest once the first part is on its way and the client has had time to read it: the
            // second part (and the close after it) then reaches a reader that is in the body.
            s->write(reply.bytes.left(reply.splitAt));
            s->flush();
            Reply rest = reply;
            rest.bytes = reply.bytes.mid(reply.splitAt);
            rest.splitAt = -1;
            QPointer<QTcpSocket> later = s;
            QTimer::singleShot(50, this, [this, later, rest] {
                if (later) Send(later, rest);
            });
            return;
        }
        s->write(reply.bytes);
        if (reply.headThenSilence) return;
        if (reply.streamBytes > 0) {
            auto left = std::make_shared<qint64>(reply.streamBytes);
            auto feed = [s, left] {
                // Keep a little ahead of the reader, never the whole body in memory.
                while (*left > 0 && s->bytesToWrite() < 256 * 1024) {
                    const qint64 n = qMin<qint64>(*left, 64 * 1024);
                    s->write(QByteArray(int(n), 'x'));
                    *left -= n;
                }
                if (*left == 0) s->disconnectFromHost();
            };
            connect(s, &QTcpSocket::bytesWritten, s, feed);
            feed();
            return;
        }
        s->disconnectFromHost();
    }

    QTcpServer server;
    bool listening = false;
    QHash<QByteArray, Handler> routes;
    QHash<QTcpSocket*, QByteArray> pending;
    struct Held {
        QByteArray key;
        QPointer<QTcpSocket> socket;
        Reply reply;
    };
    QList<Held> held;
    QSet<QByteArray> released;
};

} // namespace testsupport
