// The web request record: copying, the texts by selector, the charset's code page and the parsing of the
// response headers it keeps. No network here.
#include "fileinfoextraclass.h"

#include "Htmlquick.h"
#include "NetworkConfigClassW.h"
#include "TextConversions.h"
#include "fileinfoclass.h"
#include "updatecheckform.h"

#include <CodePages.h>
#include <Http.h>

#include <QFile>

fileinfoextraclass::fileinfoextraclass()
    : useragent(NetworkConfigClassW::GetUserAgent(NetworkConfigClassW::AgentName)) {}

fileinfoextraclass::~fileinfoextraclass()
{
    // A finished download that no window opened goes with its record.
    if (!reservedfile.isEmpty()) DiscardLocalFile();
    if (TUpdateCheckForm* form = ProgressForm())
        if (form->request == this) form->request = nullptr;
}

void fileinfoextraclass::Assign(const fileinfoextraclass& other)
{
    url = other.url;
    useragent = other.useragent;
    acceptlanguage = other.acceptlanguage;
    contenttype = other.contenttype;
    localfile = other.localfile;
    flags = other.flags;
    requestflags = other.requestflags;
    result = other.result;
    mimetype = other.mimetype;
    username = other.username;
    password = other.password;
    location = other.location;
    requesturl = other.requesturl;
    downloadlimit = other.downloadlimit;
    httpclient.reset();
    // The window shows this record's own transfer, not the copied one: let it go on both sides.
    if (TUpdateCheckForm* form = ProgressForm())
        if (form->request == this) form->request = nullptr;
    progresswindow.clear();
}

const char16_t* fileinfoextraclass::GetText(int32_t selector) const
{
    if (selector & webtext::UserName)
        return username.getString();
    if (selector & webtext::Password)
        return password.getString();
    if (selector & webtext::Url)
        return url.getString();
    if (selector & webtext::UserAgent)
        return useragent.getString();
    if (selector & webtext::FinalAddress)
        return ((flags & webflag::Redirected) && !location.isEmpty() ? location : url).getString();
    if (selector & webtext::MimeType)
        return mimetype.getString();
    if (selector & webtext::AcceptLanguage)
        return acceptlanguage.getString();
    return nullptr;
}

int32_t fileinfoextraclass::GetCharsetCodePage(int32_t fallback) const
{
    if (charset.isEmpty())
        return fallback;
    const int32_t cp = CharsetToCodePage(charset.getString());
    // A server's word is no reason to read a page in an encoding that browsers refuse.
    return cp < 0 || platform::isRefusedDeclaredCodePage(cp) ? fallback : cp;
}

void fileinfoextraclass::ClearResponse()
{
    flags &= ~webflag::Redirected;
    location = StrStoreW();
    requesturl = StrStoreW();
    contenttype = StrStoreW();
    mimetype = StrStoreW();
    charset = StrStoreW();
}

int fileinfoextraclass::ParseHeaderValue(int kind, const StrStoreW& value)
{
    const QString text = value.toQString();
    if (kind == 1) {
        contenttype = value;
        const int semicolon = text.indexOf(QLatin1Char(';'));
        mimetype = StrStoreW((semicolon < 0 ? text : text.left(semicolon)).trimmed());
    } else if (kind == 2) {
        const int at = text.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            // A quoted value (charset="utf-8") is as legal as a bare one.
            const int begin = at + 8 < text.size() && text[at + 8] == QLatin1Char('"') ? at + 9 : at + 8;
            // Registered charset names also hold "_", ".", ":" and "+" ("Shift_JIS", "ISO_8859-1:1987");
            // stopping at them would turn a legal name into another, unknown one.
            int end = begin;
            while (end < text.size() && text[end].unicode() < 0x80 &&
                   (text[end].isLetterOrNumber() || QStringLiteral("-_.:+").contains(text[end])))
                ++end;
            charset = StrStoreW(text.mid(begin, end - begin));
        }
    }
    return 0;
}

int fileinfoextraclass::PassHeadersToEngine(int32_t job) const
{
    if (!charset.isEmpty()) {
        if (engine::QuorinSetString8W)
            engine::QuorinSetString8W(job, quorinid::kJobNamedText, u"httpheadercharset", charset.getString());
        if (engine::QuorinSetStringW)
            engine::QuorinSetStringW(job, quorinid::kJobCharset, charset.getString());
    }
    if (!contenttype.isEmpty() && engine::QuorinSetStringW)
        engine::QuorinSetStringW(job, quorinid::kJobContentType, contenttype.getString());
    return 0;
}

bool DeleteFileInfoExtraItem(void* item)
{
    delete static_cast<fileinfoextraclass*>(item);
    return true;
}

int32_t GetFileTypeOfUrl(const char16_t* address)
{
    return GetFileTypeOfName(address, nullptr, typeofname::Address);
}
