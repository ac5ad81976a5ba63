// The companion's code pages: exact byte tables for Windows-1250 and ISO-8859-2, the Unicode forms, the
// code-page recognition of document files and the byte maps the text tools use. Pure functions on bytes
// and text; no files, no editor, no settings.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <cstdint>

namespace mirex {

// Code page numbers of a document (stored in project files and settings as these numbers).
constexpr uint8_t cpWin1250 = 0;
constexpr uint8_t cpIso88592 = 1;
constexpr uint8_t cpUtf8 = 2;
constexpr uint8_t cpUtf16 = 3;
constexpr uint8_t cpUnknown = 255; // not determined: read and written like Windows-1250

// Names searched for in declarations and shown in the code-page lists; index = code page number.
const QStringList& CodePageNames();

// How a Unicode file began, so that saving writes the same form back. The two NoMark forms are UTF-16
// read without a signature, written back without one.
enum class Signature : uint8_t { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Utf16LENoMark, Utf16BENoMark };

// Windows-1250 and ISO-8859-2 as 256-entry tables. Both are one-to-one over all byte values (bytes with
// no character become the control character of the same number), so any file round-trips exactly.
// The ISO table shows the punctuation of Windows-1250 for bytes 80-9F that ISO-8859-2 leaves unused,
// since files saved from a Windows-1250 editor as ISO carry them there.
QString decodeWin1250(const QByteArray& bytes);
QString decodeIso88592(const QByteArray& bytes);
// Encodes; characters the code page cannot hold become "?" and are counted in `lost` when given.
QByteArray encodeWin1250(QStringView text, int* lost = nullptr);
QByteArray encodeIso88592(QStringView text, int* lost = nullptr);
char16_t win1250Char(uint8_t byte);
char16_t iso88592Char(uint8_t byte);

// The six-pair byte maps between the two code pages (Polish letters only), for byte-based conversions.
QByteArray IsoToWin1250(const QByteArray& bytes);
QByteArray Win1250ToIso(const QByteArray& bytes);

// Valid UTF-8 throughout, as the shared code-page layer judges it (platform::isValidUtf8).
bool isValidUtf8(const QByteArray& bytes);

// The signature at the start of `bytes`, by the shared layer's byte-order marks (UTF-32 before UTF-16,
// since FF FE 00 00 begins both).
Signature detectSignature(const QByteArray& bytes, int* length = nullptr);
QByteArray signatureBytes(Signature s);

// Code-page recognition of a file's bytes: declarations first (unless `lettersOnly`), then letters.
uint8_t DetectCodePage(const QByteArray& text, bool lettersOnly);
uint8_t GuessCodePageByLetters(const QByteArray& text);

// The text of a file in code page `cp` (no signature handling) and back.
QString decodeCodePage(uint8_t cp, const QByteArray& bytes);
QByteArray encodeCodePage(uint8_t cp, const QString& text, int* lost = nullptr);

} // namespace mirex
