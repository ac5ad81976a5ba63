// The update-check state and its stored values.
#include "AccessControlW.h"
#include "tipform.h"

#include "DateTimeHelpers.h"
#include "Htmlquick.h"
#include "KvexRegistryExW.h"
#include "KvexTDInfo.h"
#include "NetworkConfigClassW.h"
#include "Options.h"
#include "QuickUpdateCheck.h"
#include "TextConversions.h"
#include "WideText.h"
#include "WindowFlags.h"
#include "WindowServices.h"

#include <QStringDecoder>

#include <memory>
#include <stdexcept>

namespace {

// Built once on first use and kept in a static for all later calls.
const QString& ControlKey() {
    static const QString key = u'\\' + QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Control");
    return key;
}

const QString& RootKey() {
    static const QString key = u'\\' + QString::fromUtf16(kSettingsKey);
    return key;
}

// The text goes through UrlEncodeText as UTF-16 and comes back as a QString.
QString Encoded(const QString& text) {
    const std::u16string wide = text.toStdU16String();
    return UrlEncodeText(wide.c_str()).toQString();
}

// The text after a key, in a reply line of the "KVEXTDINFO" kind: "\n" in either case is a line break.
QString WithLineBreaks(QString value) {
    value.replace(QLatin1String("\\n"), QLatin1String("\n"), Qt::CaseInsensitive);
    return value;
}

// Reads only leading ASCII digits, so "12abc" gives 12. No digits, or a value too large for int,
// gives 0.
int LeadingNumber(const QString& value) {
    qsizetype end = 0;
    while (end < value.size() && value[end].isDigit() && value[end].unicode() < 0x80) ++end;
    bool ok = false;
    const int number = value.left(end).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

QUrl UpdateCheckAddress(const QString& server, const StrStoreW& configversion, int flags) {
    // The query carries the program version, the configuration version and the flags in decimal,
    // in that order.
    const QString query = QStringLiteral("version=") + Encoded(QString::fromUtf16(kProgramVersionText)) +
                          QStringLiteral("&configversion=") + Encoded(configversion.toQString()) +
                          QStringLiteral("&flags=") + QString::number(flags);
    return UpdateServerAddress(server, QStringLiteral("/php/updatechecklite.php3"), query);
}

// configversion starts as "NA" and lastupdatecheck as the day passed in. The default page opener
// does nothing when the engine's help function is absent.
AccessControlW::AccessControlW(int32_t today) : configversion(u"NA"), lastupdatecheck(today) {
    openaddress = [](QWidget* owner, const QString& address) {
        if (!engine::QuorinDisplayHelpW) return;
        const std::u16string wide = address.toStdU16String();
        engine::QuorinDisplayHelpW(EngineOwner(owner), quorinid::kHelpOpenAddress, wide.c_str(), 0);
    };
}

bool AccessControlW::BuildUpdateCheckRequest(UpdateCheckClientHolder& holder, int flags) {
    // Any earlier client is freed first, so a holder never keeps two.
    FreeUpdateCheckClient(holder);
    holder.client.reset(new platform::HttpTransfer);
    holder.request = platform::HttpRequestOptions();
    // Without a program record the built-in default server is used.
    const QString server = theprogram ? ConfiguredUpdateServer(*theprogram) : QString::fromUtf16(kDefaultUpdateServer);
    holder.request.url = UpdateCheckAddress(server, configversion, flags);
    // The request fails if the network settings cannot be applied to it.
    if (networkconfig && !ApplyToHttpClient(*networkconfig, holder.request)) return false;
    holder.request.userAgent = QStringLiteral("Tagsmith Update Check");
    holder.request.maxRedirects = 5;
    holder.request.sizeCap = kUpdateReplyLimit;
    // A reply over the size cap fails the transfer rather than being cut short.
    holder.request.overflow = platform::HttpOverflow::Fail;
    // The command's own 20-second time-out reports silence; the layer's is only a backstop.
    holder.request.inactivityTimeoutMs = 60000;
    // Returns false for an invalid address, or one that MayAskUpdateServer refuses.
    return holder.request.url.isValid() && MayAskUpdateServer(holder.request.url);
}

bool AccessControlW::StartUpdateCheck(QWidget* owner, UpdateCheckClientHolder& holder, int flags) {
    // Calling this without a client built first throws.
    if (!holder.client) throw std::runtime_error("Error 2009022600");
    if (!(flags & updaterequestflag::NoConnectionNotice)) {
        // The tip flags start with the low 31 bits set, and they keep that value when the root key
        // cannot be opened. Bit 0x1 selects this tip.
        uint32_t tips = 0x7fffffff;
        ReadACTipFlags(tips);
        ShowTipOnce(QStringLiteral("This feature requires a connection to Orvane's server in order to receive any "
                                     "update information about the version of Tagsmith Lite that you are using.\n\n"
                                     "You must be connected to the Internet and your proxy settings (if any) must be "
                                     "correct in order for this feature to work."),
                    tips, 0x1, 0);
        WriteACTipFlags(tips);
    }
    // The address is checked again before starting, and start() runs only when both checks pass.
    if (holder.request.url.isValid() && MayAskUpdateServer(holder.request.url) &&
        holder.client->start(holder.request))
        return true;
    KvexTDInfo info;
    info.ownerwindow = owner;
    info.useownerwindow = 1;
    // The reason shown falls back from the reply's reason phrase to the client's error text, then
    // to a fixed sentence.
    QString reason = holder.client->reasonPhrase();
    if (reason.isEmpty()) reason = holder.client->errorString();
    if (reason.isEmpty()) reason = QStringLiteral("the update server's address is not usable");
    const QString text = QStringLiteral("Failed: ") + QString::number(holder.client->statusCode()) + u' ' + reason +
                         QStringLiteral("\n\nYou may want to try again later and/or check your network connection "
                                        "and proxy settings.");
    const std::u16string wide = text.toStdU16String();
    TaskMessageBox(nullptr, wide.c_str(), u"Tagsmith: Update Check Failed", platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                   u"A problem occurred performing the update check.", &info);
    return false;
}

void AccessControlW::ReadUpdateCheckReply(QWidget* owner, platform::HttpTransfer* client, int flags) {
    if (!client) return;
    const QByteArray body = client->takeBody();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    // CRLF is replaced first so that it becomes one line break, not two; lone CRs are replaced
    // after that.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line break ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    ProcessUpdateCheckReply(owner, lines, flags);
}

void AccessControlW::ProcessUpdateCheckReply(QWidget* owner, const QStringList& lines, int) {
    // 1.
    if (!lines.isEmpty()) SaveLastUpdateCheck(StoreToday, GetDayNumber());
    // 2.
    auto info = std::make_unique<KvexTDInfo>();
    info->ownerwindow = owner;
    info->useownerwindow = 1;
    // The box reads info when it is called, so KVEXTDINFO lines above a message shape that
    // message, and a reset affects later boxes.
    auto box = [&](const QString& text, const char16_t* caption, const char16_t* instruction, uint32_t type) {
        const std::u16string wide = text.toStdU16String();
        return TaskMessageBox(nullptr, wide.c_str(), caption, type, instruction, info.get());
    };
    // One reply may ask only so much of the user: a few boxes of each kind and one page. A server (or
    // whoever answers in its name) could otherwise hold the program in one modal box after another.
    int shown[3] = {0, 0, 0};  // information, error, question
    int pagesopened = 0;
    int ignored = 0;
    // Returns false and counts the request as ignored once its kind has reached the cap; each
    // counter is per reply.
    auto mayshow = [&](int kind) {
        if (shown[kind] >= kUpdateReplyBoxesPerKind) {
            ++ignored;
            return false;
        }
        ++shown[kind];
        return true;
    };
    // 3.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Keys match in any case, and value() keeps the text after the key as it is.
        auto starts = [&](const char* key) { return line.startsWith(QLatin1String(key), Qt::CaseInsensitive); };
        auto value = [&](const char* key) { return line.mid(qsizetype(qstrlen(key))); };
        if (starts("DISPLAYINFOMESSAGE=")) {
            if (mayshow(0))
                box(value("DISPLAYINFOMESSAGE="), u"Tagsmith: Update Check Information Message", u"Information...",
                    platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION);
        } else if (starts("DISPLAYERRORMESSAGE=")) {
            if (mayshow(1))
                box(value("DISPLAYERRORMESSAGE="), u"Tagsmith: Update Check Error Message", u"Error!",
                    platform::MB_SETFOREGROUND | platform::MB_ICONERROR);
        } else if (starts("DISPLAYQUESTIONMESSAGE=")) {
            // A question not asked has no Yes: what depends on it is skipped, as after No.
            const int answer = mayshow(2) ? box(value("DISPLAYQUESTIONMESSAGE="), u"Tagsmith: Update Check Question",
                                                u"Question...",
                                                platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION |
                                                    platform::MB_YESNO)
                                          : platform::IDNO;
            // After No, or a question that was not asked, the next line is skipped; that line is
            // what Yes would act on. For example, a GOTOURL line after a declined question is not
            // opened.
            if (answer == platform::IDNO) ++i;
        } else if (starts("GOTOURL=")) {
            // A page to open comes from the network: only a real web address is opened, never a local file,
            // a script or another program's scheme.
            const QUrl address(value("GOTOURL=").trimmed(), QUrl::StrictMode);
            const QString scheme = address.scheme().toLower();
            if (address.isValid() && !address.host().isEmpty() &&
                (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && openaddress) {
                // Only kUpdateReplyPages pages open per reply; further valid addresses count as
                // ignored.
                if (pagesopened < kUpdateReplyPages) {
                    ++pagesopened;
                    openaddress(owner, address.toString(QUrl::FullyEncoded));
                } else {
                    ++ignored;
                }
            }
        } else if (starts("KVEXTDINFORESET=TRUE")) {
            // A fresh info object replaces the old one, dropping every setting made before.
            info = std::make_unique<KvexTDInfo>();
        } else if (starts("KVEXTDINFOSETDISPFLAGS=")) {
            // The flags are replaced, not combined, so an earlier instruction-once bit is lost.
            info->dispflags = LeadingNumber(value("KVEXTDINFOSETDISPFLAGS="));
        } else if (starts("KVEXTDINFOSETFOOTERINFOONCE=")) {
            info->SetFooterInfo(platform::wideData(WithLineBreaks(value("KVEXTDINFOSETFOOTERINFOONCE="))), 1);
        } else if (starts("KVEXTDINFOSETFOOTERINFO=")) {
            info->SetFooterInfo(platform::wideData(WithLineBreaks(value("KVEXTDINFOSETFOOTERINFO="))), 0);
        } else if (starts("KVEXTDINFOSETFOOTERWARNINGONCE=")) {
            info->SetFooterWarning(platform::wideData(WithLineBreaks(value("KVEXTDINFOSETFOOTERWARNINGONCE="))), 1);
        } else if (starts("KVEXTDINFOSETFOOTERWARNING=")) {
            info->SetFooterWarning(platform::wideData(WithLineBreaks(value("KVEXTDINFOSETFOOTERWARNING="))), 0);
        } else if (starts("KVEXTDINFOSETINSTRUCTIONONCE=")) {
            info->instruction = StrStoreW(WithLineBreaks(value("KVEXTDINFOSETINSTRUCTIONONCE=")));
            // Besides the text, the once variant also sets the instruction-once display bit.
            info->dispflags |= KvexTDInfo::DispInstructionOnce;
        } else if (starts("KVEXTDINFOSETINSTRUCTION=")) {
            info->instruction = StrStoreW(WithLineBreaks(value("KVEXTDINFOSETINSTRUCTION=")));
        } else if (starts("KVEXTDINFOSETEXPANDEDTEXTONCE=")) {
            info->SetExpandedText(platform::wideData(WithLineBreaks(value("KVEXTDINFOSETEXPANDEDTEXTONCE="))), 1);
        }
    }
    // For example, one ignored item gives "1 more message or page ... it was ignored", and three
    // give "messages or pages ... they were ignored".
    if (ignored > 0)
        windowServices().ShowStatusMessage(
            QStringLiteral("The update server's reply asked for %1 more message%2 or page%2 than one check shows; "
                           "%3 ignored.")
                .arg(ignored)
                .arg(ignored == 1 ? QString() : QStringLiteral("s"))
                .arg(ignored == 1 ? QStringLiteral("it was") : QStringLiteral("they were")),
            noticeflag::Red);
}

void AccessControlW::FreeUpdateCheckClient(UpdateCheckClientHolder& holder) {
    holder.client.reset();
}

int32_t AccessControlW::LoadLastUpdateCheck(int flags) {
    // Without ReadStored the value held in memory is returned. Failing to open the key or read the
    // value returns -1.
    if (!(flags & ReadStored)) return lastupdatecheck;
    KvexRegistryExW reg(1);
    if (!reg.OpenKeyEx(platform::wideData(ControlKey()), true)) return -1;
    if (!reg.ReadIntegerEx(u"LastUpdateCheck", lastupdatecheck, KvexRegistryExW::WriteBackMissing)) return -1;
    return lastupdatecheck;
}

int AccessControlW::SaveLastUpdateCheck(int flags, int32_t today) {
    // Without StoreToday nothing changes and 1 is returned.
    if (!(flags & StoreToday)) return 1;
    // Memory is updated before the store, so a 0 result after a failed open still leaves today in
    // memory.
    lastupdatecheck = today;
    KvexRegistryExW reg(0);
    if (!reg.OpenKeyEx(platform::wideData(ControlKey()), true)) return 0;
    reg.WriteIntegerEx(u"LastUpdateCheck", lastupdatecheck);
    return 1;
}

int ReadACTipFlags(uint32_t& flags) {
    KvexRegistryExW reg(1);
    if (reg.OpenKeyEx(platform::wideData(RootKey()), true))
        reg.ReadIntegerEx(u"ACTipFlags", flags, KvexRegistryExW::WriteBackMissing);
    // Always returns 0. When the key cannot be opened, flags stay as the caller set them.
    return 0;
}

int WriteACTipFlags(uint32_t flags) {
    KvexRegistryExW reg(0);
    // Stored as a signed 32-bit value; the bits pass through unchanged.
    if (reg.OpenKeyEx(platform::wideData(RootKey()), true)) reg.WriteIntegerEx(u"ACTipFlags", int32_t(flags));
    return 0;
}
