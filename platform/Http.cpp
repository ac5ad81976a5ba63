// One GET per transfer: redirects followed by hand, so that each can be checked and reported and the
// body of a redirect never reaches the sink; credentials through the challenge only.
#include "Http.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform {

namespace {

// The most reserved ahead for a body held in memory on the word of its Content-Length: a server may
// announce any length, the bytes that really come decide beyond this.
constexpr qint64 kMostReserved = 64LL * 1024 * 1024;

constexpr qint64 kReadAheadBytes = 4LL * 1024 * 1024;

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int DefaultPort(const QString& scheme) {
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(DefaultPort(scheme)) == b.port(DefaultPort(scheme));
}

bool IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString MaskedCookie(const QByteArray& cookie) {
    // "name=value; Path=/": the name and the attributes stay, the value goes.
    const QList<QByteArray> parts = cookie.split(';');
    if (parts.isEmpty()) return QString();
    QByteArray first = parts.first().trimmed();
    const qsizetype eq = first.indexOf('=');
    QByteArray out = (eq < 0 ? first : first.left(eq + 1) + "****");
    for (qsizetype i = 1; i < parts.size(); ++i) out += ';' + parts[i];
    return QString::fromLatin1(out);
}

} // namespace

HttpTransfer::HttpTransfer(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    connect(manager_, &QNetworkAccessManager::authenticationRequired, this, &HttpTransfer::Authenticate);
}

HttpTransfer::~HttpTransfer() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

QString HttpTransfer::displayAddress(const QUrl& url) {
    return url.toDisplayString(QUrl::RemovePassword);
}

QString HttpTransfer::maskedHeaderLine(const QByteArray& name, const QByteArray& value) {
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

bool HttpTransfer::start(const HttpRequestOptions& options, QIODevice* sink) {
    if (running_) return false;
    options_ = options;
    sink_ = sink;
    body_.clear();
    headers_.clear();
    reason_.clear();
    errorString_.clear();
    error_ = NoError;
    status_ = 0;
    redirects_ = 0;
    received_ = 0;
    credentialsoffered_ = false;
    current_ = options.url.adjusted(QUrl::RemoveFragment);
    if (!current_.isValid() || current_.host().isEmpty() || !IsWebScheme(current_)) {
        error_ = CannotStart;
        errorString_ = QStringLiteral("The address is not an http or https address.");
        return false;
    }
    if (sink && !sink->isWritable()) {
        error_ = CannotStart;
        errorString_ = QStringLiteral("The file for the download cannot be written.");
        return false;
    }
    if (options.proxy.use) {
        if (options.proxy.host.trimmed().isEmpty() || options.proxy.port == 0) {
            error_ = CannotStart;
            errorString_ = QStringLiteral("The proxy settings are incomplete.");
            return false;
        }
        manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.proxy.host.trimmed(), options.proxy.port,
                                         options.proxy.user, options.proxy.password));
    } else {
        manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    running_ = true;
    Send(current_);
    return true;
}

void HttpTransfer::Send(const QUrl& url) {
    current_ = url;
    headsent_ = false;
    status_ = 0;
    reason_.clear();
    headers_.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Nothing of a transfer is kept: no cookie jar is consulted or filled, no cache.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (options_.inactivityTimeoutMs > 0) request.setTransferTimeout(options_.inactivityTimeoutMs);
    if (!options_.userAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
    if (!options_.acceptLanguage.isEmpty()) request.setRawHeader("Accept-Language", options_.acceptLanguage.toUtf8());

    QString target = QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    if (target.isEmpty()) target = QStringLiteral("/");
    emit requestLine(QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1"));
    emit requestLine(QStringLiteral("Host: ") + url.host() + (url.port() > 0 ? u':' + QString::number(url.port()) : QString()));
    for (const QByteArray& name : request.rawHeaderList())
        emit requestLine(maskedHeaderLine(name, request.rawHeader(name)));

    reply_ = manager_->get(request);
    // The network thread reads ahead only this far: a body that comes faster than it is taken waits in
    // the socket, not in a second copy of itself in memory.
    reply_->setReadBufferSize(kReadAheadBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpTransfer::MetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpTransfer::ReadBody);
    connect(reply_, &QNetworkReply::finished, this, &HttpTransfer::ReplyFinished);
}

void HttpTransfer::Authenticate(QNetworkReply* reply, QAuthenticator* authenticator) {
    // One answer, to the origin the caller asked for; any other challenge goes unanswered and ends as 401.
    if (reply != reply_ || credentialsoffered_ || options_.username.isEmpty()) return;
    if (!SameOrigin(reply->url(), options_.url)) return;
    credentialsoffered_ = true;
    authenticator->setUser(options_.username);
    authenticator->setPassword(options_.password);
}

bool HttpTransfer::IsFollowedRedirect() const {
    return IsRedirectStatus(status_) && !header("Location").isEmpty();
}

QByteArray HttpTransfer::header(const QByteArray& name) const {
    for (const auto& pair : headers_)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) return pair.second;
    return QByteArray();
}

void HttpTransfer::MetaData() {
    if (!reply_ || headsent_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    headsent_ = true;
    status_ = status.toInt();
    reason_ = QString::fromLatin1(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    headers_ = reply_->rawHeaderPairs();
    emit headerLine(QStringLiteral("HTTP/1.1 %1 %2").arg(status_).arg(reason_).trimmed());
    for (const auto& pair : headers_) {
        emit headerLine(maskedHeaderLine(pair.first, pair.second));
        if (pair.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            for (const QByteArray& cookie : pair.second.split('\n'))
                if (!cookie.trimmed().isEmpty()) emit cookieReceived(MaskedCookie(cookie.trimmed()));
    }
    if (IsFollowedRedirect() || options_.sizeCap < 0 || options_.overflow != HttpOverflow::Fail) return;
    bool ok = false;
    const qint64 length = header("Content-Length").trimmed().toLongLong(&ok);
    if (ok && length > options_.sizeCap)
        Fail(TooLarge, QStringLiteral("The reply is larger than %1 bytes.").arg(options_.sizeCap));
}

void HttpTransfer::ReadBody() {
    if (!reply_ || !running_) return;
    if (!headsent_) MetaData();
    if (!reply_) return;
    // Asking for exactly what is buffered lets the reply hand over its block without a copy when it
    // holds a single one; readAll always copies into a new array.
    const QByteArray chunk = reply_->read(reply_->bytesAvailable());
    if (chunk.isEmpty() || IsFollowedRedirect()) return;
    QByteArray keep = chunk;
    bool overflow = false;
    if (options_.sizeCap >= 0 && received_ + chunk.size() > options_.sizeCap) {
        keep = chunk.left(qMax<qint64>(0, options_.sizeCap - received_));
        overflow = true;
    }
    if (!keep.isEmpty()) {
        if (sink_) {
            if (sink_->write(keep) != keep.size()) {
                Fail(SinkFailure, QStringLiteral("Writing the download failed: ") + sink_->errorString());
                return;
            }
        } else {
            // One buffer for the whole body when its length is announced, not one copy per growth step.
            if (body_.isEmpty()) {
                bool known = false;
                const qint64 length = header("Content-Length").trimmed().toLongLong(&known);
                if (known && length > keep.size())
                    body_.reserve(qsizetype(qMin(length, options_.sizeCap >= 0 ? options_.sizeCap : kMostReserved)));
            }
            body_.append(keep);
        }
        received_ += keep.size();
    }
    if (overflow && options_.overflow == HttpOverflow::Fail) {
        Fail(TooLarge, QStringLiteral("The reply is larger than %1 bytes.").arg(options_.sizeCap));
        return;
    }
    bool ok = false;
    const qint64 total = header("Content-Length").trimmed().toLongLong(&ok);
    emit progress(received_, ok ? total : -1);
}

bool HttpTransfer::ResetSink() {
    received_ = 0;
    body_.clear();
    if (!sink_) return true;
    if (auto* buffer = qobject_cast<QBuffer*>(sink_)) {
        buffer->buffer().clear();
        return buffer->seek(0);
    }
    if (auto* file = qobject_cast<QFileDevice*>(sink_)) return file->resize(0) && file->seek(0);
    return !sink_->isSequential() && sink_->seek(0);
}

void HttpTransfer::ReplyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply || !running_) return;
    if (!headsent_) MetaData();
    if (!running_) return;
    if (reply->bytesAvailable() > 0) ReadBody();
    if (!running_) return;
    const QNetworkReply::NetworkError error = reply->error();
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    if (status_ == 0 || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        if (error == QNetworkReply::NoError) {
            Fail(NetworkFailure, QStringLiteral("The server sent no HTTP reply."));
        } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            // Our own aborts end through Fail() before this; a cancel here is the inactivity time-out.
            Fail(TimedOut, QStringLiteral("The server did not answer in time."));
        } else {
            Fail(NetworkFailure, reply->errorString());
        }
        return;
    }
    if (IsFollowedRedirect()) {
        const QUrl to = current_.resolved(QUrl::fromEncoded(header("Location").trimmed()));
        if (!to.isValid() || !IsWebScheme(to) || to.host().isEmpty()) {
            Fail(BadRedirect, QStringLiteral("Redirected to an address that is not http or https: ") +
                                  displayAddress(to));
            return;
        }
        if (current_.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
            Fail(BadRedirect, QStringLiteral("Redirected from a secure address to an insecure one."));
            return;
        }
        if (redirects_ >= options_.maxRedirects) {
            Fail(BadRedirect, QStringLiteral("Too many redirects."));
            return;
        }
        ++redirects_;
        emit redirected(to);
        if (!running_) return;  // a listener may abort
        if (!ResetSink()) {
            Fail(SinkFailure, QStringLiteral("The download file could not be emptied."));
            return;
        }
        Send(to.adjusted(QUrl::RemoveFragment));
        return;
    }
    // A connection that closes before the announced length is a page cut short, not a page. (A body
    // the client unpacked has another length than the one announced, and a capped head is short on
    // purpose.)
    bool known = false;
    const qint64 length = header("Content-Length").trimmed().toLongLong(&known);
    const QByteArray coding = header("Content-Encoding").trimmed().toLower();
    const bool capped = options_.sizeCap >= 0 && length > options_.sizeCap;
    if (known && !capped && (coding.isEmpty() || coding == "identity") && received_ < length) {
        Fail(NetworkFailure, QStringLiteral("The connection closed after %1 of %2 bytes.").arg(received_).arg(length));
        return;
    }
    End();
}

void HttpTransfer::Fail(Error error, const QString& text) {
    if (!running_) return;
    error_ = error;
    errorString_ = text;
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    End();
}

void HttpTransfer::End() {
    if (!running_) return;
    running_ = false;
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
    }
    emit finished();
}

void HttpTransfer::abort() {
    Fail(Aborted, QStringLiteral("Cancelled."));
}

QByteArray HttpTransfer::takeBody() {
    QByteArray out;
    out.swap(body_);
    return out;
}

void HttpTransferDeleter::operator()(HttpTransfer* transfer) const {
    if (!transfer) return;
    transfer->disconnect();
    if (transfer->isRunning()) transfer->abort();
    transfer->deleteLater();
}

} // namespace platform
