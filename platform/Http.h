// The one HTTP client of both programs and their checks: one GET per transfer on QNetworkAccessManager,
// asynchronous on the user-interface thread. The network code lives in a module beside the program that
// the first transfer loads (a start that makes none never loads the network libraries); without the
// module a transfer ends as one to a server that cannot be reached. It owns what every request must get right: the proxy (none
// means a direct connection, never the system's), the user agent and Accept-Language headers (never the system's languages), redirects
// followed one by one with a limit (only to http or https, never from https down to http), an inactivity
// time-out, a size cap, certificate checks as Qt makes them, no cookies kept, and credentials offered only
// in answer to a challenge from the origin the caller asked for. What it reports (header lines, the
// request it sent, redirects, cookies) never carries a password.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class QIODevice;

namespace platform {

struct HttpTransferState;
namespace httpmodule {
class Engine;
}

struct HttpProxy {
    bool use = false;  // false: a direct connection
    QString host;
    uint16_t port = 0;
    QString user;
    QString password;
};

// What to do with a body longer than the cap.
enum class HttpOverflow {
    Fail,      // the transfer ends with HttpTransfer::TooLarge
    KeepHead,  // the first bytes are kept, the rest is read and dropped
};

struct HttpRequestOptions {
    QUrl url;
    QString userAgent;       // empty: Qt sends its own default agent
    QString acceptLanguage;  // empty: no language asked for ("*", as the network library always sends one)
    HttpProxy proxy;
    // Offered once, in answer to a 401 challenge from the scheme, host and port of `url`; never to a host
    // reached by a redirect to another origin, never sent unasked.
    QString username;
    QString password;
    int inactivityTimeoutMs = 60000;  // no byte for this long ends the transfer (TimedOut)
    int maxRedirects = 10;
    qint64 sizeCap = -1;  // -1: no cap
    HttpOverflow overflow = HttpOverflow::Fail;
};

namespace httpmodule {
// The HttpTransfer's side of the HTTP module (HttpModule.h): what the module reports, each passed on as
// the signal of that name. A receiver may abort the transfer from any of them; the module checks after
// each whether it still runs.
class Events {
public:
    virtual void OnHeaderLine(const QString& line) = 0;
    virtual void OnRequestLine(const QString& line) = 0;
    virtual void OnRedirected(const QUrl& to) = 0;
    virtual void OnCookie(const QString& cookie) = 0;
    virtual void OnProgress(qint64 received, qint64 total) = 0;
    virtual void OnFinished() = 0;

protected:
    ~Events() = default;
};

} // namespace httpmodule

class HttpTransfer : public QObject, private httpmodule::Events {
    Q_OBJECT
public:
    // Errors of the transfer itself (beside the HTTP status, which is not an error here).
    enum Error {
        NoError = 0,
        Aborted = 1,          // abort() was called
        TimedOut = 2,         // the server went silent
        TooLarge = 3,         // the body passed the cap
        BadRedirect = 4,      // to another scheme, a downgrade, or past the limit
        NetworkFailure = 5,   // connection refused, host unknown, broken reply ...
        CannotStart = 6,      // bad address or proxy, or a sink that cannot be written
        SinkFailure = 7,      // writing the body failed
        CutShort = 8,         // the connection closed before the body its head announced was complete
    };
    Q_ENUM(Error)

    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Starts the GET. The body goes to `sink` (opened for writing, not owned, emptied at every redirect)
    // or, without one, into memory. False when nothing was sent; error() then says why.
    bool start(const HttpRequestOptions& options, QIODevice* sink = nullptr);
    // Ends a running transfer; finished() follows (at once) with error Aborted.
    void abort();
    bool isRunning() const;

    Error error() const;
    QString errorString() const;
    int statusCode() const;
    QString reasonPhrase() const;
    // The last response's header value (empty when absent) and its headers in order.
    QByteArray header(const QByteArray& name) const;
    const QList<QPair<QByteArray, QByteArray>>& headers() const;
    // The address that answered last, and the one the caller asked for.
    QUrl finalUrl() const;
    QUrl requestedUrl() const { return options_.url; }
    int redirectCount() const;
    qint64 bytesReceived() const;
    // The body kept in memory (no sink); the transfer keeps no copy afterwards.
    QByteArray takeBody();

    // An address as it may be shown: without a password in its user part.
    static QString displayAddress(const QUrl& url);
    // A request or response header line for a log, with credentials and cookie values masked.
    static QString maskedHeaderLine(const QByteArray& name, const QByteArray& value);

signals:
    // Each line of a response head as it arrives: the status line first, then "Name: value".
    void headerLine(const QString& line);
    // The request line and the headers the program set, for a log (masked).
    void requestLine(const QString& line);
    // A redirect about to be followed.
    void redirected(const QUrl& to);
    // A Set-Cookie value (masked): reported, never kept.
    void cookieReceived(const QString& cookie);
    void progress(qint64 received, qint64 total);
    // Once per start(), in every case.
    void finished();

private:
    // What the module reports.
    void OnHeaderLine(const QString& line) override { emit headerLine(line); }
    void OnRequestLine(const QString& line) override { emit requestLine(line); }
    void OnRedirected(const QUrl& to) override { emit redirected(to); }
    void OnCookie(const QString& cookie) override { emit cookieReceived(cookie); }
    void OnProgress(qint64 received, qint64 total) override { emit progress(received, total); }
    void OnFinished() override { emit finished(); }
    // Ends a transfer that never reached the module.
    void FailHere(Error error, const QString& text);

    std::unique_ptr<HttpTransferState> state_;
    std::unique_ptr<httpmodule::Engine> engine_;
    HttpRequestOptions options_;
};

// Frees a transfer that may be reporting right now: it reports nothing more, stops, and goes once control
// is back in the event loop.
struct HttpTransferDeleter {
    void operator()(HttpTransfer* transfer) const;
};
using HttpTransferPtr = std::unique_ptr<HttpTransfer, HttpTransferDeleter>;

} // namespace platform
