// UTF-16 stand-ins for the C library's wide-character functions; see WideText.h.
#include "WideText.h"

#include <QChar>
#include <climits>

namespace platform {

size_t wideLength(const char16_t* text) {
    if (!text) return 0;
    return std::char_traits<char16_t>::length(text);
}

bool isWideSpace(char16_t c) {
    // ASCII fast path: the blank plus tab, line feed, vertical tab, form feed and carriage return
    // (0x09 to 0x0D); above ASCII, Qt's Unicode space test decides.
    if (c < 0x80) return c == u' ' || (c >= 0x09 && c <= 0x0D);
    return QChar::isSpace(char32_t(c));
}

bool isWideLetter(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // A lone surrogate half is one unit of a pair, not a character, so it never counts as a
    // letter.
    if (QChar::isSurrogate(char32_t(c))) return false;
    return QChar::isLetter(char32_t(c));
}

char16_t toLowerWide(char16_t c) {
    // ASCII cases differ by 32: 'A' (65) maps to 'a' (97).
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (QChar::isSurrogate(char32_t(c))) return c;
    char32_t r = QChar::toLower(char32_t(c));
    // A mapping outside the 16-bit range would need a surrogate pair, so the unit is kept
    // unchanged.
    return r > 0xFFFF ? c : char16_t(r);
}

char16_t toUpperWide(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (QChar::isSurrogate(char32_t(c))) return c;
    char32_t r = QChar::toUpper(char32_t(c));
    return r > 0xFFFF ? c : char16_t(r);
}

int compareWide(const char16_t* a, const char16_t* b) {
    static const char16_t empty = 0;
    if (!a) a = &empty;
    if (!b) b = &empty;
    // Stops at the first differing unit or at a's terminator; if b ends first, *a is nonzero
    // against b's 0 and the result is positive.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return int(*a) - int(*b);
}

int compareWideNoCase(const char16_t* a, const char16_t* b) {
    static const char16_t empty = 0;
    if (!a) a = &empty;
    if (!b) b = &empty;
    for (;; ++a, ++b) {
        char16_t ca = toLowerWide(*a), cb = toLowerWide(*b);
        // When only one side has ended, the folded units differ; when both end together, ca is 0
        // and the result is 0.
        if (ca != cb || !ca) return int(ca) - int(cb);
    }
}

int compareWideNoCaseN(const char16_t* a, const char16_t* b, size_t n) {
    static const char16_t empty = 0;
    if (!a) a = &empty;
    if (!b) b = &empty;
    for (size_t i = 0; i < n; ++i) {
        char16_t ca = toLowerWide(a[i]), cb = toLowerWide(b[i]);
        // Returns at a shared terminator, so n may exceed both lengths without reading past either
        // end.
        if (ca != cb || !ca) return int(ca) - int(cb);
    }
    return 0;
}

bool equalWideNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!equalNoCase(a[i], b[i])) return false;
    return true;
}

int formatUInt32(char16_t* out, uint32_t value) {
    // Digits come out least significant first and are reversed into out; the do-while gives "0"
    // for zero.
    char16_t tmp[12];
    int n = 0;
    do {
        tmp[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

int formatInt32(char16_t* out, int32_t value) {
    if (value < 0) {
        out[0] = u'-';
        // Negating in unsigned arithmetic keeps INT32_MIN valid: 0u - 0x80000000u is 2147483648,
        // whose digits follow the sign.
        return 1 + formatUInt32(out + 1, uint32_t(0) - uint32_t(value));
    }
    return formatUInt32(out, uint32_t(value));
}

int32_t parseInt32(const char16_t* text, const char16_t** end) {
    if (!text) {
        if (end) *end = text;
        return 0;
    }
    const char16_t* p = text;
    while (isWideSpace(*p))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    // A sign or white space without a digit also fails, and end goes back to text itself.
    if (!isWideDigit(*p)) {
        if (end) *end = text;
        return 0;
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range, so long digit runs cannot wrap.
    int64_t v = 0;
    // cap is 2147483648, the magnitude of INT32_MIN; past it, digits are still consumed but no
    // longer added.
    const int64_t cap = int64_t(INT32_MAX) + 1;
    while (isWideDigit(*p)) {
        if (v <= cap) v = v * 10 + (*p - u'0');
        ++p;
    }
    if (end) *end = p;
    // For example "-2147483648" gives v == cap and INT32_MIN, and "99999999999" is clamped to
    // INT32_MAX.
    if (negative) return v >= cap ? INT32_MIN : int32_t(-v);
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

} // namespace platform
