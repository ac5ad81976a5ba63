// The quick update check of the first idle time: whether it is due, the small GET to the update server,
// and the reply, whose text after "::" becomes a status notice. It reports nothing on any failure: a
// request that cannot start, a status outside 200-299, a reply without "::" or no answer in time all leave
// the check due, so it runs again at the next start. The full update check with its dialog is elsewhere.
#pragma once

#include "WindowFlags.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

class NetworkConfigClassW;
class prgclass;
namespace platform {
class HttpTransfer;
struct HttpRequestOptions;
}

// flags4 bit: the quick update check is on.
inline constexpr uint32_t kQuickUpdateCheckOn = 0x80000;
// The update server when the setting "UpdateServerAddress" holds none.
inline constexpr const char16_t* kDefaultUpdateServer = u"https://www.orvane.com";
// The reply read is cut here.
inline constexpr int kQuickUpdateReplyLimit = 512;
// Notice flags every quick-check notice takes: navy, pop-up note, remember as the update notice.
inline constexpr int kQuickUpdateNoticeFlags = noticeflag::Navy | noticeflag::Popup | noticeflag::UpdateNotice;

// Due when the option is on, today is at least `days` away from the last successful check (either way,
// so a last date in the future counts too), and the start was neither quiet nor a batch.
bool QuickUpdateCheckDue(uint32_t flags4, int32_t today, int32_t lastdate, int32_t days, uint32_t stateflags);
// The same from the program object's settings and today's day number.
bool QuickUpdateCheckDue(const prgclass& program);

// The request address on a server given as scheme, host and optional port (a trailing "/" is ignored).
// Invalid when the address is not https, or http to a loopback host: the reply shows up as a notice with
// links, so it is never taken from a connection anyone on the way could rewrite.
QUrl QuickUpdateCheckAddress(const QString& server);

// What a reply asks for: the notice text and its flags (0x10 beep, 0x80 message box, plus 0x68).
struct QuickUpdateNotice {
    QString text;
    int flags = kQuickUpdateNoticeFlags;
};
// The reply's body (at most kQuickUpdateReplyLimit bytes are looked at): nothing without "::".
std::optional<QuickUpdateNotice> ParseQuickUpdateReply(const QByteArray& body);
// The body as text: UTF-8 when it is UTF-8 (a sequence cut by the limit is dropped), else the ANSI code
// page.
QString DecodeQuickUpdateReply(const QByteArray& body);

// Puts a network configuration on a request of the HTTP layer: the user agent always; the proxy (host,
// port, user, password) when its flag is set, else a direct connection, never the system's proxy. False
// when the proxy port is not a number, so nothing is sent to the wrong place.
bool ApplyToHttpClient(const NetworkConfigClassW& config, platform::HttpRequestOptions& request);
// An address on the update server (given as scheme, host and optional port; a trailing "/" is ignored)
// with a path and query. Invalid when the server is not https, or http to a loopback host: what the
// server says is shown to the user, so it is never taken from a connection anyone on the way could rewrite.
QUrl UpdateServerAddress(const QString& server, const QString& path, const QString& query);
// The configured update server (the default when the setting is empty).
QString ConfiguredUpdateServer(const prgclass& program);
// Under the test runner only loopback servers are asked, so no test reaches the real one.
bool MayAskUpdateServer(const QUrl& address);

// One quick-check request. It owns its manager and reply; `requestDone` fires once when the transfer ends
// in any way (answer, error or time-out).
class QuickUpdateCheckClient : public QObject {
    Q_OBJECT
public:
    explicit QuickUpdateCheckClient(QObject* parent = nullptr);
    ~QuickUpdateCheckClient() override;

    // Starts the GET; false (nothing sent) when the address or the proxy settings are unusable.
    bool Start(const QUrl& address, const NetworkConfigClassW& config);
    // While the transfer runs.
    bool IsBusy() const;
    // The HTTP status of the answer, 0 when there was none.
    int StatusCode() const { return status_; }
    // The first kQuickUpdateReplyLimit bytes of the body; the client keeps no copy afterwards.
    QByteArray TakeReceived();
    // A transfer that has not ended after this long is given up (default 30 s).
    void SetTransferTimeout(int ms) { timeoutms_ = ms; }

signals:
    void requestDone(QuickUpdateCheckClient* client);

private:
    void Finished();

    platform::HttpTransfer* transfer_ = nullptr;
    QByteArray received_;
    int status_ = 0;
    int timeoutms_ = 30000;
};

// Starts the check on the program object's settings: the engine's network settings with the user agent
// "Tagsmith Update Check", the address on the configured server. The reply is handled by
// UpdateCheckRequestDone. The client belongs to `parent`; null when nothing could be started. Under the
// test runner (QUORIN_TEST_ROOT set) only a loopback server is asked, so no test reaches the real one.
QuickUpdateCheckClient* StartQuickUpdateCheck(prgclass& program, QObject* parent, int timeoutms = 30000);

// The request-done handling: for an answer with status 200-299 holding "::", records today as the last
// check and shows the notice on the main window (when there is one). True when a notice was shown.
bool UpdateCheckRequestDone(QuickUpdateCheckClient* client, prgclass& program);

// The idle time's clean-up: frees a client that is no longer busy and clears the pointer. True when freed.
bool FreeQuickUpdateCheckClient(QPointer<QuickUpdateCheckClient>& client);
