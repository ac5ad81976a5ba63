// Document bytes <-> editor text over the shared code-page table.
#include "EditTextCodec.h"

#include "CodePages.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Valid UTF-8 throughout, and whether any multi-byte sequence occurs.
bool isValidUtf8(const QByteArray &bytes, bool &multiByte)
{
    multiByte = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else
            return false;
        if (i + len > n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        multiByte = true;
        i += len;
    }
    return true;
}

// The charset an XML declaration or a <meta> element names in the head of the file, else empty.
QByteArray declaredCharset(const QByteArray &bytes)
{
    const QString head = QString::fromLatin1(bytes.left(4096));
    static const QRegularExpression xmlDecl(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*\\bcharset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = xmlDecl.match(head);
    if (!m.hasMatch())
        m = meta.match(head);
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

}  // namespace

int systemAnsiCodePage() { return ansiCodePage(); }

namespace {
int detect(const QByteArray &bytes, bool *signature, bool *validUtf8)
{
    if (signature)
        *signature = false;
    if (validUtf8)
        *validUtf8 = false;
    const ByteOrderMark bom = detectByteOrderMark(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (bom.codePage != 0) {
        if (signature)
            *signature = true;
        return bom.codePage;
    }
    bool multiByte = false;
    const bool utf8 = isValidUtf8(bytes, multiByte);
    if (validUtf8)
        *validUtf8 = utf8;
    const QByteArray declared = declaredCharset(bytes);
    if (!declared.isEmpty()) {
        const int cp = codePageForIcuName(std::string_view(declared.constData(), static_cast<size_t>(declared.size())));
        if (cp > 0) {
            // A declaration is believed only where the bytes agree: UTF-8 must be valid, a single-byte
            // page always fits, other pages must decode without replacement.
            if (cp == codepage::Utf8) {
                if (utf8)
                    return cp;
            } else if (cp == codepage::Utf16LE || cp == codepage::Utf16BE || cp == codepage::Utf32LE ||
                       cp == codepage::Utf32BE) {
                // A declaration readable as ASCII cannot sit in a UTF-16/32 file without a signature.
            } else if (isSingleByteCodePage(cp)) {
                return cp;
            } else {
                ConversionReport report;
                decodeToQString(cp, bytes, &report);
                if (report.substituted == 0)
                    return cp;
            }
        }
    }
    if (utf8 && multiByte)
        return codepage::Utf8;
    return ansiCodePage();
}
}  // namespace

int detectCodePage(const QByteArray &bytes, bool *signature)
{
    return detect(bytes, signature, nullptr);
}

bool decodeFileBytes(const QByteArray &bytes, int codePage, DecodedText &out, QString *error)
{
    bool signature = false;
    int cp = codePage;
    if (cp <= 0)
        cp = detectCodePage(bytes, &signature);
    cp = resolveCodePage(cp);
    if (!isCodePageSupported(cp)) {
        if (error)
            *error = QStringLiteral("code page %1 is not supported").arg(cp);
        return false;
    }
    qsizetype skip = 0;
    const std::string_view mark = byteOrderMark(cp);
    if (!mark.empty() && bytes.startsWith(QByteArray(mark.data(), static_cast<qsizetype>(mark.size())))) {
        signature = true;
        skip = static_cast<qsizetype>(mark.size());
    }
    out.text = decodeToQString(cp, skip ? bytes.mid(skip) : bytes);
    out.codePage = cp;
    out.signature = signature;
    return true;
}

QByteArray crlfLineBreaks(const QByteArray &utf8)
{
    const char *d = utf8.constData();
    const qsizetype n = utf8.size();
    qsizetype extra = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == '\r') {
            if (i + 1 < n && d[i + 1] == '\n')
                ++i;
            else
                ++extra;
        } else if (d[i] == '\n') {
            ++extra;
        }
    }
    if (extra == 0)
        return utf8;
    QByteArray out;
    out.resize(n + extra);
    char *o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = d[i];
        if (c == '\r' || c == '\n') {
            *o++ = '\r';
            *o++ = '\n';
            if (c == '\r' && i + 1 < n && d[i + 1] == '\n')
                ++i;
        } else {
            *o++ = c;
        }
    }
    return out;
}

bool decodeFileBytesForEditor(const QByteArray &bytes, int codePage, DecodedText &out, QByteArray &utf8,
                              QString *error)
{
    bool signature = false;
    bool knownValid = false;  // detection found the bytes (without signature) valid UTF-8
    int cp = codePage;
    if (cp <= 0)
        cp = detect(bytes, &signature, &knownValid);
    cp = resolveCodePage(cp);
    if (cp == codepage::Utf8) {
        bool multiByte = false;
        const bool hasMark = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray body = hasMark ? bytes.mid(3) : bytes;
        if ((knownValid && !hasMark) || isValidUtf8(body, multiByte)) {
            utf8 = crlfLineBreaks(body);
            out.text.clear();
            out.codePage = cp;
            out.signature = hasMark;
            return true;
        }
    }
    if (!decodeFileBytes(bytes, cp, out, error))
        return false;
    utf8 = crlfLineBreaks(out.text.toUtf8());
    out.text.clear();
    return true;
}

bool encodeText(const QString &text, int codePage, bool signature, QByteArray &out, QString *error)
{
    const int cp = resolveCodePage(codePage);
    if (!isCodePageSupported(cp)) {
        if (error)
            *error = QStringLiteral("code page %1 is not supported").arg(cp);
        return false;
    }
    ConversionReport report;
    QByteArray body = encodeFromQString(cp, text, &report);
    if (report.substituted > 0) {
        if (error) {
            const qsizetype at = report.firstIndex >= 0 ? static_cast<qsizetype>(report.firstIndex) : 0;
            int line = 1;
            for (qsizetype i = 0; i < at; ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                    ++line;
            const char32_t ch = at < text.size() ? QStringView(text).mid(at).toUcs4().value(0) : 0;
            *error = QStringLiteral("%1 character(s) cannot be written in code page %2; the first is U+%3 on line %4")
                         .arg(report.substituted)
                         .arg(cp)
                         .arg(QString::number(static_cast<uint>(ch), 16).toUpper().rightJustified(4, u'0'))
                         .arg(line);
        }
        return false;
    }
    out.clear();
    if (signature) {
        const std::string_view mark = byteOrderMark(cp);
        out.append(mark.data(), static_cast<qsizetype>(mark.size()));
    }
    out.append(body);
    return true;
}

}  // namespace platform
