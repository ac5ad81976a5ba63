// The quick update check: due test, request, reply.
#include "QuickUpdateCheck.h"

#include "DateTimeHelpers.h"
#include "Htmlquick.h"
#include "WindowServices.h"
#include "NetworkConfigClassW.h"
#include "Options.h"

#include <CodePages.h>

#include <Http.h>

#include <QStringDecoder>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

namespace {

QString ToQString(const StrStoreW& s) {
    return s.toQString();
}

// "localhost", an IPv4 address in 127.0.0.0/8, "::1", or an IPv4 loopback address mapped into IPv6.
// A URL's host arrives in its canonical form (dotted quad, IPv6 without brackets).
bool IsLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1) return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, loopback, 16) == 0) return true;
    return std::memcmp(v6.s6_addr, mapped, 12) == 0 && v6.s6_addr[12] == 127;
}

} // namespace

// Due only when the option bit is on and the start was not quiet. The distance is taken on 64 bits
// so the subtraction cannot overflow. For example, with today 100, last date 110 and 7 days, the
// distance is 10, so the check is due. With 0 days it is due on every start that has the option
// on.
bool QuickUpdateCheckDue(uint32_t flags4, int32_t today, int32_t lastdate, int32_t days,
                         uint32_t stateflags) {
    if (!(flags4 & kQuickUpdateCheckOn) || (stateflags & stateflag::QuietStart)) return false;
    return std::llabs(int64_t(today) - int64_t(lastdate)) >= int64_t(days);
}

bool QuickUpdateCheckDue(const prgclass& program) {
    const interfaceclass& ui = *program.interfaceinfo;
    return QuickUpdateCheckDue(ui.flags4, GetDayNumber(), ui.quickupdatechecklastdate,
                               ui.quickupdatecheckdays, program.volatileinfo->stateflags);
}

QUrl UpdateServerAddress(const QString& server, const QString& path, const QString& query) {
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base, QUrl::StrictMode);
    // StrictMode rejects malformed text. An empty host also rejects a server given without a
    // scheme, which parses as a bare path.
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && IsLoopbackHost(url.host())))
        return QUrl();
    // Any path already in the server address is kept as a prefix of the appended path.
    url.setPath(url.path() + path);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QString ConfiguredUpdateServer(const prgclass& program) {
    QString server = program.interfaceinfo->updateserveraddress.toQString();
    // A setting that holds only whitespace counts as empty and falls back to the default server.
    if (server.trimmed().isEmpty()) server = QString::fromUtf16(kDefaultUpdateServer);
    return server;
}

bool MayAskUpdateServer(const QUrl& address) {
    if (!address.isValid()) return false;
    // Outside the test runner every valid address may be asked; once the test-runner environment
    // variable is set, only loopback hosts may be.
    return !qEnvironmentVariableIsSet("QUORIN_TEST_ROOT") || IsLoopbackHost(address.host());
}

QUrl QuickUpdateCheckAddress(const QString& server) {
    // " LITE" trimmed and lower-cased is the edition the server expects.
    const QString edition = QStringLiteral(" LITE").trimmed().toLower();
    return UpdateServerAddress(server, QStringLiteral("/php/quickupdatecheck.php"),
                               QStringLiteral("majorv=V90&minorv=%1&e=%2&r=1").arg(kProgramEngineVersion).arg(edition));
}

QString DecodeQuickUpdateReply(const QByteArray& body) {
    const QByteArray bytes = body.left(kQuickUpdateReplyLimit);
    // A valid UTF-8 text, possibly cut inside its last sequence by the limit, is read as UTF-8; anything
    // else in the legacy code page, as the server's older replies were written.
    for (int cut = 0; cut < 4 && cut <= bytes.size(); ++cut) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArray head = bytes.left(bytes.size() - cut);
        QString text = utf8.decode(head);
        if (!utf8.hasError()) return text;
        if (bytes.size() < kQuickUpdateReplyLimit) break; // only a cut at the limit may split a sequence
    }
    return platform::decodeToQString(platform::ansiCodePage(), bytes);
}

std::optional<QuickUpdateNotice> ParseQuickUpdateReply(const QByteArray& body) {
    const QString text = DecodeQuickUpdateReply(body);
    const qsizetype marker = text.indexOf(QLatin1String("::"));
    if (text.isEmpty() || marker < 0) return std::nullopt;
    // The flag part runs up to and including the first colon of the first "::".
    const QString flagpart = text.left(marker + 1);
    QuickUpdateNotice notice;
    // For example, "x:BEEP::Hello" has its marker at 6, so the flag part is "x:BEEP:", which sets
    // 0x10, and the text is "Hello".
    if (flagpart.contains(QLatin1String(":BEEP:"))) notice.flags |= 0x10;
    if (flagpart.contains(QLatin1String(":MSGBOX:"))) notice.flags |= 0x80;
    notice.text = text.mid(marker + 2);
    return notice;
}

bool ApplyToHttpClient(const NetworkConfigClassW& config, platform::HttpRequestOptions& request) {
    request.userAgent = ToQString(config.useragent);
    // The proxy is reset first so that a request never keeps proxy settings it had before this
    // call.
    request.proxy = platform::HttpProxy();
    if (!(config.flags & NetworkConfigClassW::UseProxy)) return true;
    bool ok = false;
    const quint16 port = ToQString(config.proxyport).trimmed().toUShort(&ok);
    const QString host = ToQString(config.proxyhost).trimmed();
    // A port of "0", a non-numeric port or an empty host refuses the request. The user name and
    // password are taken untrimmed.
    if (!ok || port == 0 || host.isEmpty()) return false;
    request.proxy.use = true;
    request.proxy.host = host;
    request.proxy.port = port;
    request.proxy.user = ToQString(config.proxyuser);
    request.proxy.password = ToQString(config.proxypassword);
    return true;
}

QuickUpdateCheckClient::QuickUpdateCheckClient(QObject* parent)
    : QObject(parent), transfer_(new platform::HttpTransfer(this)) {
    connect(transfer_, &platform::HttpTransfer::finished, this, &QuickUpdateCheckClient::Finished);
}

QuickUpdateCheckClient::~QuickUpdateCheckClient() {
    // Cutting the connection keeps a finished signal sent while the child transfer is torn down
    // from reaching Finished on a half-destroyed client.
    transfer_->disconnect(this);
}

bool QuickUpdateCheckClient::Start(const QUrl& address, const NetworkConfigClassW& config) {
    // A running transfer is never restarted, so its received body and status are not cleared under
    // it.
    if (transfer_->isRunning() || !address.isValid()) return false;
    platform::HttpRequestOptions request;
    request.url = address;
    if (!ApplyToHttpClient(config, request)) return false;
    request.maxRedirects = 5;
    request.inactivityTimeoutMs = timeoutms_;
    // Only the head of the body matters; the rest is read and dropped so it is never held.
    request.sizeCap = kQuickUpdateReplyLimit;
    request.overflow = platform::HttpOverflow::KeepHead;
    received_.clear();
    status_ = 0;
    return transfer_->start(request);
}

bool QuickUpdateCheckClient::IsBusy() const {
    return transfer_->isRunning();
}

QByteArray QuickUpdateCheckClient::TakeReceived() {
    QByteArray out;
    // The swap leaves the client empty, so a second call returns an empty array.
    out.swap(received_);
    return out;
}

void QuickUpdateCheckClient::Finished() {
    // Any transfer error gives status 0, which UpdateCheckRequestDone treats as no answer.
    status_ = transfer_->error() == platform::HttpTransfer::NoError ? transfer_->statusCode() : 0;
    received_ = transfer_->takeBody();
    emit requestDone(this);
}

QuickUpdateCheckClient* StartQuickUpdateCheck(prgclass& program, QObject* parent, int timeoutms) {
    try {
        NetworkConfigClassW config;
        // Without an engine handle or its loaded entry point, the configuration keeps its
        // defaults, which leave the proxy off.
        if (program.volatileinfo->enginehandle >= 0 && engine::QuorinGetIntegerEZ)
            LoadNetworkConfig(&config, netconfigflag::BrowserAgent);
        config.useragent = StrStoreW(u"Tagsmith Update Check");
        const QUrl address = QuickUpdateCheckAddress(ConfiguredUpdateServer(program));
        // Under the test runner nothing leaves the machine: only a server the test itself runs is asked.
        if (!MayAskUpdateServer(address)) return nullptr;
        auto* client = new QuickUpdateCheckClient(parent);
        client->SetTransferTimeout(timeoutms);
        QObject::connect(client, &QuickUpdateCheckClient::requestDone, client,
                         [&program](QuickUpdateCheckClient* c) {
                             if (theprogram == &program) UpdateCheckRequestDone(c, program);
                         });
        if (!client->Start(address, config)) {
            delete client;
            return nullptr;
        }
        return client;
    } catch (...) {
        // A check that cannot start is not worth telling anyone about.
        return nullptr;
    }
}

bool UpdateCheckRequestDone(QuickUpdateCheckClient* client, prgclass& program) {
    if (!client) return false;
    const int status = client->StatusCode();
    // The body is taken before the status test so the client drops it whatever the outcome.
    const QByteArray body = client->TakeReceived();
    if (status < 200 || status > 299) return false;
    const std::optional<QuickUpdateNotice> notice = ParseQuickUpdateReply(body);
    if (!notice) return false;
    // The last date is recorded only here, so every failure above leaves the check due.
    program.interfaceinfo->quickupdatechecklastdate = GetDayNumber();
    windowServices().ShowStatusMessage(notice->text, notice->flags);
    return true;
}

bool FreeQuickUpdateCheckClient(QPointer<QuickUpdateCheckClient>& client) {
    if (!client || client->IsBusy()) return false;
    // deleteLater is used because this may run while the client is still inside its own signal. A
    // busy client is kept for a later call.
    client->deleteLater();
    client = nullptr;
    return true;
}
