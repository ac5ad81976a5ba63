// The network side of HttpTransfer, on QNetworkAccessManager: one GET per transfer, redirects followed by
// hand, so that each can be checked and reported and the body of a redirect never reaches the sink;
// credentials through the challenge only. Built as a module of its own and loaded on the first transfer.
#include "HttpModule.h"
#include "HttpCodings.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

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

QString DisplayAddress(const QUrl& url) { return url.toDisplayString(QUrl::RemovePassword); }

class NetworkEngine final : public QObject, public httpmodule::Engine {
public:
    NetworkEngine(HttpTransferState* state, httpmodule::Events* events)
        : manager_(new QNetworkAccessManager(this)), state_(*state), events_(*events) {
        connect(manager_, &QNetworkAccessManager::authenticationRequired, this, &NetworkEngine::Authenticate);
    }

    ~NetworkEngine() override {
        if (reply_) {
            reply_->disconnect(this);
            reply_->abort();
            delete reply_;
        }
    }

    void start(const HttpRequestOptions& options, QIODevice* sink) override {
        options_ = options;
        sink_ = sink;
        credentialsoffered_ = false;
        if (options.proxy.use) {
            manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.proxy.host.trimmed(),
                                             options.proxy.port, options.proxy.user, options.proxy.password));
        } else {
            manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        }
        state_.running = true;
        Send(state_.current);
    }

    void abort() override { Fail(HttpTransfer::Aborted, QStringLiteral("Cancelled.")); }

private:
    QByteArray Header(const QByteArray& name) const {
        for (const auto& pair : state_.headers)
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0) return pair.second;
        return QByteArray();
    }

    void Send(const QUrl& url) {
        state_.current = url;
        headsent_ = false;
        state_.status = 0;
        state_.reason.clear();
        state_.headers.clear();
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Nothing of a transfer is kept: no cookie jar is consulted or filled, no cache.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (options_.inactivityTimeoutMs > 0) request.setTransferTimeout(options_.inactivityTimeoutMs);
        // A packed body is measured unpacked, against the caller's cap (ReadBody counts what the reply
        // hands over): the library's own guess at a packing bomb would end it halfway with a page cut
        // short. Without a cap the library's guard stays.
        if (options_.sizeCap >= 0) request.setDecompressedSafetyCheckThreshold(-1);
        if (!options_.userAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
        // The network library names the system's languages in a request that names none ("en,*"); no
        // language asked for is sent as "*", any language, which is what no header means.
        request.setRawHeader("Accept-Language",
                             options_.acceptLanguage.isEmpty() ? QByteArray("*") : options_.acceptLanguage.toUtf8());

        QString target = QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        if (target.isEmpty()) target = QStringLiteral("/");
        events_.OnRequestLine(QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1"));
        events_.OnRequestLine(QStringLiteral("Host: ") + url.host() +
                            (url.port() > 0 ? u':' + QString::number(url.port()) : QString()));
        for (const QByteArray& name : request.rawHeaderList())
            events_.OnRequestLine(httpmodule::MaskedHeaderLine(name, request.rawHeader(name)));
        if (!state_.running) return;  // a listener may abort

        reply_ = manager_->get(request);
        // The network thread reads ahead only this far: a body that comes faster than it is taken waits
        // in the socket, not in a second copy of itself in memory.
        reply_->setReadBufferSize(kReadAheadBytes);
        connect(reply_, &QNetworkReply::metaDataChanged, this, &NetworkEngine::MetaData);
        connect(reply_, &QNetworkReply::readyRead, this, &NetworkEngine::ReadBody);
        connect(reply_, &QNetworkReply::finished, this, &NetworkEngine::ReplyFinished);
    }

    void Authenticate(QNetworkReply* reply, QAuthenticator* authenticator) {
        // One answer, to the origin the caller asked for; any other challenge goes unanswered and ends
        // as 401.
        if (reply != reply_ || credentialsoffered_ || options_.username.isEmpty()) return;
        if (!SameOrigin(reply->url(), options_.url)) return;
        credentialsoffered_ = true;
        authenticator->setUser(options_.username);
        authenticator->setPassword(options_.password);
    }

    bool IsFollowedRedirect() const { return IsRedirectStatus(state_.status) && !Header("Location").isEmpty(); }

    void MetaData() {
        if (!reply_ || headsent_) return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        headsent_ = true;
        state_.status = status.toInt();
        state_.reason =
            QString::fromLatin1(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        state_.headers = reply_->rawHeaderPairs();
        events_.OnHeaderLine(QStringLiteral("HTTP/1.1 %1 %2").arg(state_.status).arg(state_.reason).trimmed());
        const QList<QPair<QByteArray, QByteArray>> headers = state_.headers;
        for (const auto& pair : headers) {
            events_.OnHeaderLine(httpmodule::MaskedHeaderLine(pair.first, pair.second));
            if (pair.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                for (const QByteArray& cookie : pair.second.split('\n'))
                    if (!cookie.trimmed().isEmpty()) events_.OnCookie(httpmodule::MaskedCookie(cookie.trimmed()));
        }
        if (!state_.running) return;
        if (IsFollowedRedirect()) return;
        const QByteArray coding = Header("Content-Encoding");
        if (!IsDecodedCoding(coding)) {
            Fail(HttpTransfer::NetworkFailure,
                 QStringLiteral("The server sent the page packed as \"%1\", which cannot be unpacked here.")
                     .arg(QString::fromLatin1(coding.trimmed())));
            return;
        }
        if (options_.sizeCap < 0 || options_.overflow != HttpOverflow::Fail) return;
        bool ok = false;
        const qint64 length = Header("Content-Length").trimmed().toLongLong(&ok);
        if (ok && length > options_.sizeCap)
            Fail(HttpTransfer::TooLarge, QStringLiteral("The server announced %1 bytes, more than the %2 bytes allowed.")
                                             .arg(length)
                                             .arg(options_.sizeCap));
    }

    void ReadBody() {
        if (!reply_ || !state_.running) return;
        if (!headsent_) MetaData();
        if (!reply_ || !state_.running) return;
        // Asking for exactly what is buffered lets the reply hand over its block without a copy when it
        // holds a single one; readAll always copies into a new array.
        const QByteArray chunk = reply_->read(reply_->bytesAvailable());
        if (chunk.isEmpty() || IsFollowedRedirect()) return;
        QByteArray keep = chunk;
        bool overflow = false;
        if (options_.sizeCap >= 0 && state_.received + chunk.size() > options_.sizeCap) {
            keep = chunk.left(qMax<qint64>(0, options_.sizeCap - state_.received));
            overflow = true;
        }
        if (!keep.isEmpty()) {
            if (sink_) {
                if (sink_->write(keep) != keep.size()) {
                    Fail(HttpTransfer::SinkFailure, QStringLiteral("Writing the download failed: ") + sink_->errorString());
                    return;
                }
            } else {
                // One buffer for the whole body when its length is announced, not one copy per growth step.
                if (state_.body.isEmpty()) {
                    bool known = false;
                    const qint64 length = Header("Content-Length").trimmed().toLongLong(&known);
                    if (known && length > keep.size())
                        state_.body.reserve(
                            qsizetype(qMin(length, options_.sizeCap >= 0 ? options_.sizeCap : kMostReserved)));
                }
                state_.body.append(keep);
            }
            state_.received += keep.size();
        }
        if (overflow && options_.overflow == HttpOverflow::Fail) {
            Fail(HttpTransfer::TooLarge, QStringLiteral("The reply is larger than %1 bytes.").arg(options_.sizeCap));
            return;
        }
        bool ok = false;
        const qint64 total = Header("Content-Length").trimmed().toLongLong(&ok);
        events_.OnProgress(state_.received, ok ? total : -1);
    }

    bool ResetSink() {
        state_.received = 0;
        state_.body.clear();
        if (!sink_) return true;
        if (auto* buffer = qobject_cast<QBuffer*>(sink_)) {
            buffer->buffer().clear();
            return buffer->seek(0);
        }
        if (auto* file = qobject_cast<QFileDevice*>(sink_)) return file->resize(0) && file->seek(0);
        return !sink_->isSequential() && sink_->seek(0);
    }

    void ReplyFinished() {
        QNetworkReply* reply = reply_;
        if (!reply || !state_.running) return;
        if (!headsent_) MetaData();
        if (!state_.running) return;
        if (reply->bytesAvailable() > 0) ReadBody();
        if (!state_.running) return;
        const QNetworkReply::NetworkError error = reply->error();
        reply_ = nullptr;
        reply->disconnect(this);
        reply->deleteLater();

        if (state_.status == 0 || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            if (error == QNetworkReply::NoError) {
                Fail(HttpTransfer::NetworkFailure, QStringLiteral("The server sent no HTTP reply."));
            } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
                // Our own aborts end through Fail() before this; a cancel here is the inactivity time-out.
                Fail(HttpTransfer::TimedOut, QStringLiteral("The server did not answer in time."));
            } else {
                Fail(HttpTransfer::NetworkFailure, reply->errorString());
            }
            return;
        }
        // A reply whose status says success but whose body broke off or could not be unpacked is no page.
        // The connection closing in the middle of the body (a chunk or a Content-Length not reached) is
        // the page coming incomplete.
        if (error == QNetworkReply::RemoteHostClosedError && state_.status >= 200 && state_.status < 300) {
            bool sized = false;
            const qint64 announced = Header("Content-Length").trimmed().toLongLong(&sized);
            Fail(HttpTransfer::CutShort,
                 sized ? QStringLiteral("The connection closed after %1 of %2 bytes.").arg(state_.received).arg(announced)
                       : QStringLiteral("The connection closed after %1 bytes, before the end of the body the "
                                        "server announced.")
                             .arg(state_.received));
            return;
        }
        if (error != QNetworkReply::NoError && state_.status >= 200 && state_.status < 300) {
            Fail(HttpTransfer::NetworkFailure, QStringLiteral("The page arrived broken: ") + reply->errorString());
            return;
        }
        if (IsFollowedRedirect()) {
            const QUrl to = state_.current.resolved(QUrl::fromEncoded(Header("Location").trimmed()));
            if (!to.isValid() || !httpmodule::IsWebScheme(to) || to.host().isEmpty()) {
                Fail(HttpTransfer::BadRedirect,
                     QStringLiteral("Redirected to an address that is not http or https: ") + DisplayAddress(to) +
                         u'.');
                return;
            }
            if (state_.current.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
                Fail(HttpTransfer::BadRedirect, QStringLiteral("Redirected from a secure address to an insecure one."));
                return;
            }
            if (state_.redirects >= options_.maxRedirects) {
                Fail(HttpTransfer::BadRedirect,
                     QStringLiteral("Too many redirects: the server sent the request on more than %1 times (a "
                                    "redirect loop?), last to %2.")
                         .arg(options_.maxRedirects)
                         .arg(DisplayAddress(to)));
                return;
            }
            ++state_.redirects;
            events_.OnRedirected(to);
            if (!state_.running) return;  // a listener may abort
            if (!ResetSink()) {
                Fail(HttpTransfer::SinkFailure, QStringLiteral("The download file could not be emptied."));
                return;
            }
            Send(to.adjusted(QUrl::RemoveFragment));
            return;
        }
        // A connection that closes before the announced length is a page cut short, not a page. (A body
        // the client unpacked has another length than the one announced, and a capped head is short on
        // purpose.)
        bool known = false;
        const qint64 length = Header("Content-Length").trimmed().toLongLong(&known);
        const QByteArray coding = Header("Content-Encoding").trimmed().toLower();
        const bool capped = options_.sizeCap >= 0 && length > options_.sizeCap;
        if (known && !capped && (coding.isEmpty() || coding == "identity") && state_.received < length) {
            Fail(HttpTransfer::CutShort, QStringLiteral("The connection closed after %1 of %2 bytes.")
                                             .arg(state_.received)
                                             .arg(length));
            return;
        }
        End();
    }

    void Fail(HttpTransfer::Error error, const QString& text) {
        if (!state_.running) return;
        state_.error = error;
        state_.errorString = text;
        if (QNetworkReply* reply = reply_) {
            reply_ = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        End();
    }

    void End() {
        if (!state_.running) return;
        state_.running = false;
        if (QNetworkReply* reply = reply_) {
            reply_ = nullptr;
            reply->disconnect(this);
            reply->deleteLater();
        }
        events_.OnFinished();
    }

    QNetworkAccessManager* manager_ = nullptr;
    QPointer<QNetworkReply> reply_;
    HttpTransferState& state_;
    httpmodule::Events& events_;
    HttpRequestOptions options_;
    QIODevice* sink_ = nullptr;
    bool headsent_ = false;
    bool credentialsoffered_ = false;
};

} // namespace

} // namespace platform

extern "C" __attribute__((visibility("default"))) platform::httpmodule::Engine*
quorinCreateHttpEngine(int version, platform::HttpTransferState* state, platform::httpmodule::Events* events) {
    if (version != platform::httpmodule::kVersion || !state || !events) return nullptr;
    return new platform::NetworkEngine(state, events);
}
