// Byte tables and recognition of the companion's code pages.
#include "code_pages.h"

#include "CodePages.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cstring>

namespace mirex {

namespace {

// Characters of bytes 80-FF.
constexpr std::array<char16_t, 128> Win1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Indexed like Win1250High, with entry i holding the character of byte 0x80 + i. decodeWith,
// iso88592Char and iso88592Reverse all read it, so an edit here changes decoding, encoding and
// single-byte lookups together.
constexpr std::array<char16_t, 128> Iso88592High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x008A, 0x2039, 0x008C, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F,
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Reverse lookup: one 64K-entry table per code page would be wasteful; the high halves are small, so a
// hash built once serves both directions exactly.
struct Reverse {
    // Maps each character of the high half back to its byte. QHash::insert replaces, so if a
    // character occurred twice, the higher byte would be the one kept.
    QHash<char16_t, uint8_t> map;
    explicit Reverse(const std::array<char16_t, 128>& high) {
        for (int i = 0; i < 128; ++i)
            map.insert(high[size_t(i)], uint8_t(0x80 + i));
    }
};

// Function-local static: the hash is built on first use and shared by every later call, and C++
// guarantees that first construction happens once even when calls race.
const Reverse& win1250Reverse() {
    static const Reverse r(Win1250High);
    return r;
}
const Reverse& iso88592Reverse() {
    static const Reverse r(Iso88592High);
    return r;
}

QString decodeWith(const std::array<char16_t, 128>& high, const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        // Bytes below 80 stand for themselves. Byte 0xC8 reads entry 0x48 of the table, and one
        // QChar is written per byte, so the result is exactly bytes.size() long.
        d[i] = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return out;
}

QByteArray encodeWith(const Reverse& rev, QStringView text, int* lost) {
    QByteArray out;
    // No character takes more than one byte, so the reserve covers the output; a surrogate pair
    // even shrinks to one "?".
    out.reserve(text.size());
    int missing = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        const auto it = rev.map.constFind(c);
        if (it != rev.map.constEnd()) {
            out.append(char(*it));
        } else {
            // A pair of surrogates is one character, and one "?".
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            out.append('?');
            ++missing;
        }
    }
    if (lost)
        *lost = missing;
    return out;
}

// Each pair holds the ISO-8859-2 byte first and the Windows-1250 byte second, as mapPairs reads
// them. GuessCodePageByLetters tests the same two byte sets.
constexpr std::array<std::pair<uint8_t, uint8_t>, 6> IsoWinPairs = {{
    {0xA1, 0xA5}, {0xA6, 0x8C}, {0xAC, 0x8F}, {0xB1, 0xB9}, {0xB6, 0x9C}, {0xBC, 0x9F},
}};

QByteArray mapPairs(const QByteArray& bytes, bool isoToWin) {
    // The map starts as the identity, so bytes outside the pairs pass unchanged. The map is
    // one-way: ISO to Windows turns 0xA1 into 0xA5 but leaves an existing 0xA5 as it is.
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i)
        map[size_t(i)] = uint8_t(i);
    for (const auto& [iso, win] : IsoWinPairs) {
        if (isoToWin)
            map[iso] = win;
        else
            map[win] = iso;
    }
    QByteArray out = bytes;
    for (char& c : out)
        c = char(map[uint8_t(c)]);
    return out;
}

} // namespace

// Each index equals its code page number (cpWin1250 to cpUtf16), and DetectCodePage returns the
// index of the name it found as the code page.
const QStringList& CodePageNames() {
    static const QStringList names = {QStringLiteral("win-1250"), QStringLiteral("iso-8859-2"),
                                      QStringLiteral("utf-8"), QStringLiteral("utf-16")};
    return names;
}

// Same rule as decodeWith for a single byte; a uint8_t of 80 or more always indexes 0 to 127, so
// no range check is needed.
char16_t win1250Char(uint8_t byte) { return byte < 0x80 ? char16_t(byte) : Win1250High[byte - 0x80]; }
char16_t iso88592Char(uint8_t byte) { return byte < 0x80 ? char16_t(byte) : Iso88592High[byte - 0x80]; }

QString decodeWin1250(const QByteArray& bytes) { return decodeWith(Win1250High, bytes); }
QString decodeIso88592(const QByteArray& bytes) { return decodeWith(Iso88592High, bytes); }
QByteArray encodeWin1250(QStringView text, int* lost) { return encodeWith(win1250Reverse(), text, lost); }
QByteArray encodeIso88592(QStringView text, int* lost) { return encodeWith(iso88592Reverse(), text, lost); }

QByteArray IsoToWin1250(const QByteArray& bytes) { return mapPairs(bytes, true); }
QByteArray Win1250ToIso(const QByteArray& bytes) { return mapPairs(bytes, false); }

bool isValidUtf8(const QByteArray& bytes) {
    return platform::isValidUtf8(bytes.constData(), size_t(bytes.size()));
}

namespace {
// The companion's signatures are the shared table's byte-order marks, named by their code pages.
constexpr std::pair<Signature, int32_t> SignaturePages[] = {
    {Signature::Utf8, platform::codepage::Utf8},       {Signature::Utf16LE, platform::codepage::Utf16LE},
    {Signature::Utf16BE, platform::codepage::Utf16BE}, {Signature::Utf32LE, platform::codepage::Utf32LE},
    {Signature::Utf32BE, platform::codepage::Utf32BE},
};
} // namespace

// Only the five code pages of SignaturePages become a Signature; any other page, or no mark at
// all, gives None and a length of 0.
Signature detectSignature(const QByteArray& b, int* length) {
    const platform::ByteOrderMark mark = platform::detectByteOrderMark(b.constData(), size_t(b.size()));
    Signature s = Signature::None;
    for (const auto& [signature, page] : SignaturePages)
        if (page == mark.codePage)
            s = signature;
    if (length)
        *length = s == Signature::None ? 0 : mark.length;
    return s;
}

// The two NoMark forms and None are not in SignaturePages, so they return an empty array, and
// writing it before the text adds nothing.
QByteArray signatureBytes(Signature s) {
    for (const auto& [signature, page] : SignaturePages)
        if (signature == s) {
            const std::string_view mark = platform::byteOrderMark(page);
            return QByteArray(mark.data(), qsizetype(mark.size()));
        }
    return {};
}

namespace {
// Where `needle` (lower case, its first byte not a letter) first stands in `text`, ASCII case ignored;
// -1 when nowhere. No lower-case copy of the text: a big file is only scanned, and only as far as needed.
qsizetype indexOfNoCase(QByteArrayView text, QByteArrayView needle) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const qsizetype n = needle.size();
    for (const char* p = begin; end - p >= n;) {
        // memchr looks for the exact first byte, which needs no case folding since it is not a
        // letter. It scans only the end - p - n + 1 start positions where the whole needle still
        // fits: with 10 bytes left and a 7-byte needle, that is 4 positions.
        p = static_cast<const char*>(std::memchr(p, needle[0], size_t(end - p - n + 1)));
        if (!p)
            return -1;
        qsizetype k = 1;
        while (k < n) {
            char c = p[k];
            // Only the text's byte is folded, because the needle is already lower case; "</HEAD>"
            // matches "</head>".
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (c != needle[k])
                break;
            ++k;
        }
        if (k == n)
            return p - begin;
        // A failed match restarts one byte after the candidate, so overlapping occurrences are
        // still found.
        ++p;
    }
    return -1;
}
} // namespace

uint8_t DetectCodePage(const QByteArray& text, bool lettersOnly) {
    if (!lettersOnly) {
        // Declarations live in the head: look no further than its end (or the XML declaration's end).
        qsizetype cut = indexOfNoCase(text, "</head>");
        // With neither "</head>" nor "<body>", the cut falls to the end of an XML declaration, to
        // the whole text when there is none, or to 0 when "<?xml" has no "?>". A cut of 0 leaves
        // nothing to search, so the letters decide.
        if (cut < 0)
            cut = indexOfNoCase(text, "<body>");
        if (cut < 0) {
            if (indexOfNoCase(text, "<?xml") >= 0) {
                const qsizetype q = text.indexOf("?>");
                cut = q < 0 ? 0 : q + 1;
            } else {
                cut = text.size();
            }
        }
        cut = std::min<qsizetype>(cut, 20479); // a cut point of at most 20480, counted from one
        // Lower-casing and removing CR, LF and spaces makes "Charset = UTF-8" read as
        // "charset=utf-8".
        QByteArray low = text.left(cut).toLower();
        low.replace('\r', QByteArray()).replace('\n', QByteArray()).replace(' ', QByteArray());

        int result = -1;
        const QStringList& names = CodePageNames();
        // Without an XML declaration, a name counts only if its first occurrence lies past the
        // first "charset=". For example, "<meta charset=utf-8>" gives 2.
        if (!low.contains("<?xml")) {
            const qsizetype charset = low.indexOf("charset=");
            if (charset >= 0) {
                for (int i = 0; i < names.size(); ++i) {
                    const qsizetype at = low.indexOf(names[i].toLatin1());
                    if (at > charset)
                        result = i; // later names win: "utf-16" over "utf-8"
                }
            }
        } else {
            // In XML, any name anywhere in the cut counts, and the last one in CodePageNames order
            // wins; encoding="iso-8859-2" gives 1.
            for (int i = 0; i < names.size(); ++i)
                if (low.contains(names[i].toLatin1()))
                    result = i;
        }
        if (result >= 0)
            return uint8_t(result);
    }
    return GuessCodePageByLetters(text);
}

uint8_t GuessCodePageByLetters(const QByteArray& text) {
    if (detectSignature(text) == Signature::Utf8)
        return cpUtf8;
    // Valid UTF-8 with a multi-byte sequence is UTF-8 whatever letters it holds: the letter sets below
    // take single bytes, and B6 is also the second byte of UTF-8 "ö" (a Windows-1250 or ISO-8859-2 text
    // that is also valid multi-byte UTF-8 is vanishingly rare).
    bool multiByte = false;
    if (platform::isValidUtf8(text.constData(), size_t(text.size()), &multiByte) && multiByte)
        return cpUtf8;
    // The UTF-8 forms of Ą ą Ć ć Ę ę Ł ł Ń ń Ņ Ó ó Ś ś Ź ź Ż ż.
    static const char* const utf8Letters[] = {
        "\xC4\x84", "\xC4\x85", "\xC4\x86", "\xC4\x87", "\xC4\x98", "\xC4\x99", "\xC5\x81",
        "\xC5\x82", "\xC5\x83", "\xC5\x84", "\xC5\x85", "\xC3\x93", "\xC3\xB3", "\xC5\x9A",
        "\xC5\x9B", "\xC5\xB9", "\xC5\xBA", "\xC5\xBB", "\xC5\xBC"};
    // One pass: which bytes occur, and which of the two-byte letters.
    std::array<bool, 256> seen{};
    bool utf8 = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(text[i]);
        seen[b] = true;
        // The pair test also catches these two-byte letters in text that failed the UTF-8 check,
        // such as UTF-8 with one stray byte. Once a letter is found, the rest of the scan only
        // records bytes.
        if (!utf8 && (b == 0xC3 || b == 0xC4 || b == 0xC5) && i + 1 < n) {
            for (const char* l : utf8Letters)
                if (uint8_t(l[0]) == b && uint8_t(l[1]) == uint8_t(text[i + 1])) {
                    utf8 = true;
                    break;
                }
        }
    }
    if (utf8)
        return cpUtf8;
    // The ISO side is tested first, so a text holding bytes of both sets counts as ISO-8859-2.
    for (uint8_t b : {0xA1, 0xA6, 0xAC, 0xB1, 0xB6, 0xBC})
        if (seen[b])
            return cpIso88592;
    for (uint8_t b : {0x8C, 0x8F, 0x9C, 0x9F, 0xA5, 0xB9})
        if (seen[b])
            return cpWin1250;
    // Reached with no signature, no valid multi-byte UTF-8 and none of the listed letters or
    // bytes; callers then read and write the text like Windows-1250.
    return cpUnknown;
}

// Every number other than 1, 2 and 3 decodes as Windows-1250, which covers cpWin1250, cpUnknown
// and any stray value.
QString decodeCodePage(uint8_t cp, const QByteArray& bytes) {
    switch (cp) {
    case cpIso88592: return decodeIso88592(bytes);
    case cpUtf8: return QString::fromUtf8(bytes);
    case cpUtf16: {
        // UTF-16 is always read as little-endian here, and the stateless decoder carries nothing
        // from one call to the next.
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return dec.decode(bytes);
    }
    default: return decodeWin1250(bytes);
    }
}

QByteArray encodeCodePage(uint8_t cp, const QString& text, int* lost) {
    // lost is zeroed first because the UTF-8 and UTF-16 branches never set it.
    if (lost)
        *lost = 0;
    switch (cp) {
    case cpIso88592: return encodeIso88592(text, lost);
    case cpUtf8: return text.toUtf8();
    case cpUtf16: {
        QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
        return enc.encode(text);
    }
    default: return encodeWin1250(text, lost);
    }
}

} // namespace mirex
