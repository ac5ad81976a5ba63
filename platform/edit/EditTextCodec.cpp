// Document bytes <-> editor text over the shared code-page table.
#include "EditTextCodec.h"

#include "CodePages.h"

#include <cstdint>
#include <cstring>

namespace platform {

int systemAnsiCodePage() { return ansiCodePage(); }

// The signature flag comes either from detection (when codePage <= 0) or from the resolved page's
// own byte-order mark at the start of the bytes. A mark is stripped even when the caller named the
// page, so it never reaches the text.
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
    // Only the body is decoded, so report.firstIndex counts from after the mark, and lineOfByte
    // gets that same body.
    const QByteArray body = skip ? bytes.mid(skip) : bytes;
    ConversionReport report;
    out.text = decodeToQString(cp, body, &report);
    out.codePage = cp;
    out.signature = signature;
    out.unreadable = report.substituted;
    out.unreadableLine = 0;
    // The line is looked up only when a substitution happened; otherwise unreadableLine stays 0,
    // which means there is none.
    if (report.substituted > 0)
        out.unreadableLine = lineOfByte(cp, body, report.firstIndex);
    return true;
}

namespace {

// Whether any of eight bytes is a CR or an LF (a byte equal to c leaves a zero byte in w ^ c, and
// (x - 0x01..) & ~x & 0x80.. is not zero exactly when x holds a zero byte).
inline bool holdsLineBreak(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const uint64_t cr = w ^ (ones * '\r');
    const uint64_t lf = w ^ (ones * '\n');
    return (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
}

}  // namespace

QByteArray crlfLineBreaks(const QByteArray &utf8)
{
    const char *d = utf8.constData();
    const qsizetype n = utf8.size();
    qsizetype extra = 0;
    // First pass: each lone CR or lone LF needs one extra byte, and CR LF needs none. For example
    // "a\nb\r\nc\r" gives extra = 2.
    for (qsizetype i = 0; i < n; ++i) {
        // Runs without a line break are passed over eight bytes at a time: a file that holds CR LF
        // already is only read, and most of a line is such a run.
        while (n - i >= 8) {
            uint64_t w;
            std::memcpy(&w, d + i, 8);
            if (holdsLineBreak(w))
                break;
            i += 8;
        }
        // When the fast loop stops on a block holding a break, i is still the block's first byte,
        // which is checked next; the loop's ++i then moves on one byte at a time until the break.
        if (i >= n)
            break;
        if (d[i] == '\r') {
            if (i + 1 < n && d[i + 1] == '\n')
                ++i;
            else
                ++extra;
        } else if (d[i] == '\n') {
            ++extra;
        }
    }
    // Nothing to add, so the input is returned as it is and no second buffer is made.
    if (extra == 0)
        return utf8;
    QByteArray out;
    // The output is exactly n + extra bytes, because every lone break writes two bytes in place of
    // one.
    out.resize(n + extra);
    char *o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = d[i];
        if (c == '\r' || c == '\n') {
            *o++ = '\r';
            *o++ = '\n';
            // A CR LF pair is written once: the LF after the CR is skipped.
            if (c == '\r' && i + 1 < n && d[i + 1] == '\n')
                ++i;
        } else {
            *o++ = c;
        }
    }
    return out;
}

namespace {

// The first line break of a text: 0 CR LF, 1 LF, 2 CR, -1 none.
template <class Char> int firstLineBreak(const Char *d, qsizetype n)
{
    // Only the first break counts. "a\r\nb\n" gives 0, "a\nb" gives 1, and a CR at the very end
    // gives 2.
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == Char('\n'))
            return 1;
        if (d[i] == Char('\r'))
            return i + 1 < n && d[i + 1] == Char('\n') ? 0 : 2;
    }
    return -1;
}

// The lines whose break differs from the first break (0 CR LF, 1 LF, 2 CR).
template <class Char> std::vector<std::pair<int, int>> otherLineBreaks(const Char *d, qsizetype n, int first)
{
    std::vector<std::pair<int, int>> out;
    if (first < 0)
        return out;
    // A CR LF pair counts as one line: the comma expression moves i past the LF. For
    // "a\r\nb\nc\r\n" with first 0, the result is {(1, 1)}.
    int line = 0;
    for (qsizetype i = 0; i < n; ++i) {
        int kind;
        if (d[i] == Char('\n'))
            kind = 1;
        else if (d[i] == Char('\r'))
            kind = i + 1 < n && d[i + 1] == Char('\n') ? (++i, 0) : 2;
        else
            continue;
        if (kind != first)
            out.emplace_back(line, kind);
        ++line;
    }
    return out;
}

}  // namespace

bool decodeFileBytesForEditor(const QByteArray &bytes, int codePage, DecodedText &out, QByteArray &utf8,
                              QString *error)
{
    bool knownValid = false;  // detection found the bytes (without signature) valid UTF-8
    int cp = codePage;
    if (cp <= 0) {
        const DetectedCodePage found = detectFileCodePage(bytes);
        cp = found.codePage;
        knownValid = found.validUtf8;
    }
    cp = resolveCodePage(cp);
    if (cp == codepage::Utf8) {
        const ByteOrderMark mark = detectByteOrderMark(bytes.constData(), size_t(bytes.size()));
        const bool hasMark = mark.codePage == codepage::Utf8;
        const QByteArray body = hasMark ? bytes.mid(mark.length) : bytes;
        // Detection's verdict is trusted only when there is no mark. A marked file, or a page the
        // caller gave, has its body checked. Breaks are read from the body before the CR LF
        // conversion, so they are the file's own.
        if ((knownValid && !hasMark) || isValidUtf8(body.constData(), size_t(body.size()))) {
            out.lineBreak = firstLineBreak(body.constData(), body.size());
            out.otherLineBreaks = otherLineBreaks(body.constData(), body.size(), out.lineBreak);
            utf8 = crlfLineBreaks(body);
            out.text.clear();
            out.codePage = cp;
            out.signature = hasMark;
            out.unreadable = 0;
            out.unreadableLine = 0;
            return true;
        }
    }
    // This is reached for any other page, and for UTF-8 that fails the check. decodeFileBytes then
    // puts U+FFFD in place of the bad bytes and counts them.
    if (!decodeFileBytes(bytes, cp, out, error))
        return false;
    // Breaks are taken from the decoded UTF-16 text, before crlfLineBreaks makes them all CR LF.
    out.lineBreak = firstLineBreak(out.text.constData(), out.text.size());
    out.otherLineBreaks = otherLineBreaks(out.text.constData(), out.text.size(), out.lineBreak);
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
            // Lines count from 1. An LF or a lone CR ends a line, and the CR of a CR LF pair does
            // not. For "a\r\nb\rc" with firstIndex 5, the line is 3.
            int line = 1;
            for (qsizetype i = 0; i < at; ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                    ++line;
            // toUcs4 joins a surrogate pair into one code point. An index at or past the end gives
            // 0. The code point is then shown as upper-case hex padded to four digits, so 0xE9
            // becomes "00E9".
            const char32_t ch = at < text.size() ? QStringView(text).mid(at).toUcs4().value(0) : 0;
            *error = QStringLiteral("%1 character(s) cannot be written in code page %2; the first is U+%3 on line %4")
                         .arg(report.substituted)
                         .arg(cp)
                         .arg(QString::number(static_cast<uint>(ch), 16).toUpper().rightJustified(4, u'0'))
                         .arg(line);
        }
        return false;
    }
    // out is changed only on success; a refused encoding leaves it as it was.
    out.clear();
    if (signature) {
        const std::string_view mark = byteOrderMark(cp);
        out.append(mark.data(), static_cast<qsizetype>(mark.size()));
    }
    out.append(body);
    return true;
}

}  // namespace platform
