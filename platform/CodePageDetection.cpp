// Detection of a file's code page: byte order marks, UTF-8 and unmarked UTF-16, declared charsets and
// the prober's guess.
#include "CodePages.h"
#include "CharsetProber.h"
#include "TextUnicodeTest.h"
#include "CodePagesPrivate.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

// --- Detection of a file's code page ---

int64_t firstInvalidUtf8(const char* bytes, size_t count, bool* multiByte) {
    if (multiByte) *multiByte = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    bool multi = false;
    const auto fail = [&](size_t at) {
        if (multiByte) *multiByte = multi;
        return int64_t(at);
    };
    for (size_t i = 0; i < count;) {
        // Runs of ASCII, most of a markup file, are passed over eight bytes at a time.
        if (count - i >= 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            const uint64_t high = word & 0x8080808080808080ull;
            if (!high) {
                i += 8;
                continue;
            }
            // The ASCII bytes before the first that is not go at once (text with a letter every few
            // bytes otherwise went a byte at a time, each time loading the same eight again).
            if constexpr (std::endian::native == std::endian::little) i += size_t(std::countr_zero(high)) / 8;
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Shortest forms only, no surrogates, nothing above U+10FFFF.
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return fail(i);
        }
        if (i + len > count) return fail(i);
        if (p[i + 1] < lo || p[i + 1] > hi) return fail(i);
        for (size_t k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return fail(i);
        multi = true;
        i += len;
    }
    if (multiByte) *multiByte = multi;
    return -1;
}

bool isValidUtf8(const char* bytes, size_t count, bool* multiByte) {
    return firstInvalidUtf8(bytes, count, multiByte) < 0;
}

QByteArray xmlDeclaredCharset(const QByteArray& bytes) {
    static const QRegularExpression xmlDeclaration(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = xmlDeclaration.match(QString::fromLatin1(bytes.left(kDeclarationWindow)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QByteArray declaredCharset(const QByteArray& bytes) {
    const QByteArray xml = xmlDeclaredCharset(bytes);
    if (!xml.isEmpty()) return xml;
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*\\bcharset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(kDeclarationWindow)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

namespace {
bool isUnicodeWidePage(int32_t cp) {
    return cp == codepage::Utf16LE || cp == codepage::Utf16BE || cp == codepage::Utf32LE || cp == codepage::Utf32BE;
}
} // namespace

int32_t detectUnmarkedUtf16(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (size < 2 || size % 2 != 0) return 0;
    const int found = textunicode::TestTextUnicode(data, size, textunicode::kAscii16 | textunicode::kNullBytes);
    if (found & textunicode::kAscii16) return codepage::Utf16LE;
    const size_t n = std::min(size, textunicode::kWindowBytes) & ~size_t(1);
    // The same zero-extended ASCII with the zero byte first.
    bool asciiBigEndian = n >= 2;
    for (size_t i = 0; i < n && asciiBigEndian; i += 2)
        asciiBigEndian = data[i] == 0 && data[i + 1] < 0x80;
    if (asciiBigEndian) return codepage::Utf16BE;
    if (!(found & textunicode::kNullBytes)) return 0;
    size_t even = 0, odd = 0;
    for (size_t i = 0; i < n; i += 2) {
        even += data[i] == 0;
        odd += data[i + 1] == 0;
    }
    // A UTF-16 text that holds ASCII shows zero bytes often and nearly all on one side of its units; the
    // odd zero byte of an 8-bit text is rare and falls anywhere.
    const size_t zeros = even + odd, side = std::max(even, odd);
    if (zeros < 4 || zeros * 16 < n / 2 || side * 4 < zeros * 3) return 0;
    const int32_t cp = odd >= even ? codepage::Utf16LE : codepage::Utf16BE;
    ConversionReport report;
    std::u16string text;
    if (!decodeToUtf16(cp, bytes.constData(), size, text, &report) || report.substituted != 0) return 0;
    return cp;
}

bool isRefusedDeclaredCodePage(int32_t codePage) {
    return codePage == codepage::Utf7 || codePage == 52936 || codePage == codepage::Iso2022Kr;
}

DetectedCodePage detectFileCodePage(const QByteArray& bytes) {
    DetectedCodePage found;
    const ByteOrderMark bom = detectByteOrderMark(bytes.constData(), size_t(bytes.size()));
    if (bom.codePage != 0) {
        found.codePage = bom.codePage;
        found.signature = true;
        found.signatureLength = bom.length;
        return found;
    }
    if (const int32_t utf16 = detectUnmarkedUtf16(bytes)) {
        found.codePage = utf16;
        return found;
    }
    bool multiByte = false;
    const int64_t invalidAt = firstInvalidUtf8(bytes.constData(), size_t(bytes.size()), &multiByte);
    found.validUtf8 = invalidAt < 0;
    bool declaredUtf8 = false;
    const QByteArray declared = declaredCharset(bytes);
    if (!declared.isEmpty()) {
        const int32_t cp = codePageForCharset(std::string_view(declared.constData(), size_t(declared.size())));
        declaredUtf8 = cp == codepage::Utf8;
        // A declaration is believed only where the bytes agree: UTF-8 must be valid, a single-byte page
        // always fits, other pages must decode without replacement. A declaration readable as ASCII cannot
        // stand in a UTF-16/32 file without a signature.
        if (cp == codepage::Utf8) {
            if (found.validUtf8) {
                found.codePage = cp;
                return found;
            }
        } else if (cp > 0 && !isUnicodeWidePage(cp) && !isRefusedDeclaredCodePage(cp)) {
            bool agrees = isSingleByteCodePage(cp);
            if (!agrees) {
                ConversionReport report;
                std::u16string text;
                agrees = decodeToUtf16(cp, bytes.constData(), size_t(bytes.size()), text, &report) &&
                         report.substituted == 0;
            }
            if (agrees) {
                found.codePage = cp;
                return found;
            }
        }
    }
    // Undeclared bytes that are not UTF-8: a page of another script the prober recognises, rather than
    // the ANSI page that would show its letters as Latin ones. Seven-bit bytes with an escape among them
    // are asked about too: the ISO-2022 pages write their letters as ASCII bytes behind escape sequences.
    const bool escaped = found.validUtf8 && !multiByte && bytes.contains('\x1b');
    if ((!found.validUtf8 || escaped) && declared.isEmpty()) {
        if (const int32_t probed = probeCodePage(bytes)) {
            found.codePage = probed;
            found.probed = true;
            return found;
        }
    }
    found.codePage = found.validUtf8 && multiByte ? codepage::Utf8 : ansiCodePage();
    if (!found.validUtf8 && (declaredUtf8 || multiByte)) found.invalidUtf8At = invalidAt;
    return found;
}

int32_t detectCodePage(const QByteArray& bytes, bool* signature) {
    const DetectedCodePage found = detectFileCodePage(bytes);
    if (signature) *signature = found.signature;
    return found.codePage;
}

} // namespace platform
