// What passes between HttpTransfer and the HTTP module (httpclient.so beside the program), which holds
// the network code and the libraries it needs, so that a start that makes no transfer never loads them.
// Both sides are built from this one header in the same build; the version guards against a module
// left from another build.
#pragma once

#include "Http.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace platform {

// A transfer's results, owned by the HttpTransfer and written by the module as the transfer runs.
struct HttpTransferState {
    QUrl current;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString reason;
    QString errorString;
    HttpTransfer::Error error = HttpTransfer::NoError;
    int status = 0;
    int redirects = 0;
    qint64 received = 0;
    QByteArray body;
    bool running = false;
};

namespace httpmodule {

constexpr int kVersion = 2;
constexpr const char* kFileName = "httpclient.so";
constexpr const char* kFactorySymbol = "quorinCreateHttpEngine";

// The module's side of one transfer. start() gets options already checked (an http or https address,
// a writable sink, complete proxy settings) and the state reset.
class Engine {
public:
    virtual ~Engine() = default;
    virtual void start(const HttpRequestOptions& options, QIODevice* sink) = 0;
    virtual void abort() = 0;
};

using Factory = Engine* (*)(int version, HttpTransferState* state, Events* events);

// The only addresses a transfer goes to, asked for or redirected to.
inline bool IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// "name=value; Path=/": the name and the attributes stay, the value goes.
inline QString MaskedCookie(const QByteArray& cookie) {
    const QList<QByteArray> parts = cookie.split(';');
    if (parts.isEmpty())
        return QString();
    const QByteArray first = parts.first().trimmed();
    const qsizetype eq = first.indexOf('=');
    QByteArray out = (eq < 0 ? first : first.left(eq + 1) + "****");
    for (qsizetype i = 1; i < parts.size(); ++i)
        out += ';' + parts[i];
    return QString::fromLatin1(out);
}

inline QString MaskedHeaderLine(const QByteArray& name, const QByteArray& value) {
    const QByteArray lower = name.toLower();
    QByteArray shown = value;
    if (lower == "authorization" || lower == "proxy-authorization") {
        const qsizetype blank = value.indexOf(' ');
        shown = (blank < 0 ? QByteArray() : value.left(blank + 1)) + "****";
    } else if (lower == "cookie" || lower == "set-cookie") {
        return QString::fromLatin1(name) + QStringLiteral(": ") + MaskedCookie(value);
    }
    return QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(shown);
}

} // namespace httpmodule

} // namespace platform
