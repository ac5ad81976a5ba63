// UTF-16 text helpers that stand in for the C library's wide-character functions (wchar_t is 32-bit on Linux
// and never holds our text). White space, case folding, comparison and decimal numbers clamped to 32 bits,
// defined once so every class agrees on them. Nothing here allocates or knows about code pages.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Length of a 0-terminated UTF-16 text; 0 for null.
size_t wideLength(const char16_t* text);

// White space as the platform's wide classification has it: tab to carriage return, the blank, and the
// Unicode space separators (no-break space, ideographic space, line and paragraph separators...).
bool isWideSpace(char16_t c);
// ASCII decimal digit.
inline bool isWideDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
// Letter of any script (one UTF-16 unit; surrogates are not letters).
bool isWideLetter(char16_t c);

// Simple per-unit case mapping; characters without a single-unit mapping stay as they are.
char16_t toLowerWide(char16_t c);
char16_t toUpperWide(char16_t c);
inline bool equalNoCase(char16_t a, char16_t b) {
    return a == b || toLowerWide(a) == toLowerWide(b);
}

// Code-unit order, as the C library's wide comparison. Null counts as the empty text.
int compareWide(const char16_t* a, const char16_t* b);
// Case-insensitive order: both sides folded to lower case unit by unit.
int compareWideNoCase(const char16_t* a, const char16_t* b);
// The same over at most n units of each side.
int compareWideNoCaseN(const char16_t* a, const char16_t* b, size_t n);
bool equalWideNoCase(std::u16string_view a, std::u16string_view b);

// Decimal formatting as "%d" / "%u"; out must hold 12 units. Returns the units written (no terminator).
int formatInt32(char16_t* out, int32_t value);
int formatUInt32(char16_t* out, uint32_t value);

// Reads a decimal number as the 32-bit C library's wide conversion to long does: leading white space, an
// optional sign, digits; a value outside 32 bits is clamped to INT32_MIN / INT32_MAX. When no digit follows,
// the result is 0 and *end points at the start of text. end may be null.
int32_t parseInt32(const char16_t* text, const char16_t** end = nullptr);

// Views on the same UTF-16 units, without conversion.
inline QString toQString(const char16_t* text, qsizetype count) {
    return QString(reinterpret_cast<const QChar*>(text), count);
}
inline const char16_t* wideData(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

} // namespace platform
