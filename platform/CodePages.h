// The one code-page table of both programs and the engine: Windows code page numbers mapped to ICU
// converters, byte-order marks, the system ANSI code page, and conversions between bytes and UTF-16 that
// report what could not be converted. Callers speak Windows code page numbers (they are stored in settings
// and files); nothing outside this file names an ICU converter.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Environment variable that sets the system ANSI code page for the program and the engine alike, as a
// Windows code page number ("1250"). UTF-8 and the UTF-16/32 pages are refused: the ANSI page must be able
// to hold any legacy byte.
inline constexpr const char* kAnsiCodePageVariable = "QUORIN_ANSI_CODEPAGE";

// Code page numbers that callers name directly.
namespace codepage {
inline constexpr int32_t Ansi = 0;       // the system ANSI code page (CP_ACP)
inline constexpr int32_t ThreadAnsi = 3; // treated as Ansi
inline constexpr int32_t Windows874 = 874;
inline constexpr int32_t ShiftJis = 932;
inline constexpr int32_t Utf16LE = 1200;
inline constexpr int32_t Utf16BE = 1201;
inline constexpr int32_t Windows1250 = 1250;
inline constexpr int32_t Windows1251 = 1251;
inline constexpr int32_t Windows1252 = 1252;
inline constexpr int32_t Utf32LE = 12000;
inline constexpr int32_t Utf32BE = 12001;
inline constexpr int32_t UsAscii = 20127;
inline constexpr int32_t Latin1 = 28591;
inline constexpr int32_t Iso2022Jp = 50220;
inline constexpr int32_t Iso2022Kr = 50225;
inline constexpr int32_t Utf7 = 65000;
inline constexpr int32_t Utf8 = 65001;
} // namespace codepage

struct CodePageInfo {
    int32_t codePage;
    const char* icuName;     // converter name given to ICU
    const char* displayName; // short description for lists ("Central European (Windows)")
    // Charset names that stand for the page before anything ICU knows (blank separated, lower case);
    // they decide where ICU would answer otherwise ("utf-16" is the big-endian page here).
    const char* charsetNames = nullptr;
};

// Every code page the table knows, in ascending number order.
const std::vector<CodePageInfo>& codePageTable();
// The entry of a code page (Ansi resolved first); null when unknown.
const CodePageInfo* findCodePage(int32_t codePage);
bool isCodePageSupported(int32_t codePage);
// Ansi and ThreadAnsi become the ANSI code page; other numbers stay.
int32_t resolveCodePage(int32_t codePage);
// The code page whose converter ICU knows under this name or alias ("latin2", "windows-1250", "Shift_JIS");
// -1 when none of the table's pages is that converter.
int32_t codePageForIcuName(std::string_view name);
// The code page of a charset name wherever the name was read: an HTTP Content-Type header, a <meta>
// element, an XML declaration. Blanks and quotes around it are ignored and case does not count. The names
// the table lists decide first, then every alias ICU knows for a page's converter; -1 when neither knows it.
int32_t codePageForCharset(std::string_view name);
// Code pages that browsers refuse to read a page in (UTF-7, HZ, ISO-2022-KR): their bytes look like plain
// ASCII, so a page declared in one of them could hide markup ("+ADw-script+AD4-") from anyone who reads the
// bytes. A declaration (a <meta> element, an XML declaration, an HTTP charset) naming one is ignored; only
// the user's explicit choice reads a file in them, and, for ISO-2022-KR only, the charset prober
// (CharsetProber.h): its shifts are control bytes that no plain text holds, where the shifts of UTF-7 and
// HZ are printable characters that any ASCII text may hold.
bool isRefusedDeclaredCodePage(int32_t codePage);
// True for code pages of one byte per character.
bool isSingleByteCodePage(int32_t codePage);

// The system ANSI code page: the override when set, else the environment variable when valid, else the one
// Windows gives the locale's language (LC_ALL, LC_CTYPE, LANG). Never UTF-8.
int32_t ansiCodePage();
// The choice ansiCodePage makes, from the variable's value and the locale variables (any may be null): a
// valid variable wins, then the first locale variable that is set; 1252 when none is.
int32_t ansiCodePageFrom(const char* variable, const char* lcAll, const char* lcCtype, const char* lang);
// The ANSI code page Windows uses for a locale name such as "pl_PL.UTF-8" or "sr_RS@latin"; 1252 for
// languages without a code page of their own and for "C"/"POSIX"/empty.
int32_t ansiCodePageForLocale(std::string_view localeName);
// Sets the ANSI code page for this process (0 removes the override). Returns false, changing nothing, for a
// code page that cannot serve as ANSI page.
bool setAnsiCodePageOverride(int32_t codePage);
// Whether a code page may serve as the ANSI page (known, and not UTF-7/8/16/32).
bool isValidAnsiCodePage(int32_t codePage);

// Byte-order marks.
struct ByteOrderMark {
    int32_t codePage = 0; // 0 when the bytes start with none
    int32_t length = 0;   // bytes of the mark
};
// Detects EF BB BF (65001), FF FE 00 00 (12000), 00 00 FE FF (12001), FF FE (1200), FE FF (1201).
ByteOrderMark detectByteOrderMark(const void* bytes, size_t count);
// The mark that starts a file written in the code page; empty for pages that have none.
std::string_view byteOrderMark(int32_t codePage);

// What a conversion could not carry over exactly.
struct ConversionReport {
    int64_t substituted = 0; // characters (encoding) or byte sequences (decoding) replaced
    int64_t firstIndex = -1; // index of the first one in the input (units or bytes), -1 when none
};

// Decoding. Bytes that are not valid in the code page become U+FFFD and are counted in the report; the few
// undefined bytes of the Windows pages 1250-1258 are kept instead as the private-use characters U+F700 plus
// the byte, so those pages round-trip every byte. The result is false only for an unknown code page (out is
// then left empty).
bool decodeToUtf16(int32_t codePage, const char* bytes, size_t count, std::u16string& out,
                   ConversionReport* report = nullptr);
// The most UTF-16 units that decoding count bytes can give, for callers that decode into a buffer of their
// own with decodeInto.
size_t maxDecodedLength(int32_t codePage, size_t count);
// Decodes into out (capacity units); returns the units written, or -1 for an unknown code page or a
// capacity below maxDecodedLength.
int64_t decodeInto(int32_t codePage, const char* bytes, size_t count, char16_t* out, size_t capacity,
                   ConversionReport* report = nullptr);

// Encoding. Characters the code page cannot hold become defaultChar (a lone surrogate likewise) and are
// counted; no best-fit look-alikes are substituted, so the report tells exactly what was lost. The result
// is false only for an unknown code page.
bool encodeFromUtf16(int32_t codePage, const char16_t* text, size_t count, std::string& out,
                     ConversionReport* report = nullptr, char defaultChar = '?');
// The same conversion for a text that comes in pieces: a converter that keeps state between characters
// (escape sequences, base64 runs) carries it from one piece to the next, so the bytes are those of the
// whole text encoded at once. The report counts over all pieces, its firstIndex in units from the start
// of the first. A piece must not end between the two halves of a surrogate pair.
class PieceEncoder {
public:
    explicit PieceEncoder(int32_t codePage, char defaultChar = '?');
    ~PieceEncoder();
    PieceEncoder(const PieceEncoder&) = delete;
    PieceEncoder& operator=(const PieceEncoder&) = delete;
    // False for an unknown code page.
    bool valid() const;
    // The bytes of the next piece into `out` (emptied first); `last` ends the text (a stateful page
    // closes its last run). False when the conversion failed.
    bool encode(const char16_t* text, size_t count, std::string& out, bool last);
    // The same for a text that comes as UTF-8, a piece at a time, its bytes appended to `out` (not
    // emptied, so a caller's buffer keeps its room between pieces). A Unicode page and a single-byte page
    // convert straight from the bytes in one pass, every other page through UTF-16; the bytes are those
    // the whole text would give, decoded and encoded at once. The report's firstIndex then counts bytes of
    // UTF-8 from the start of the first piece. Bytes that are no UTF-8 count as U+FFFD, and so does a
    // character cut at the end of a piece: a piece must end between characters. Use either this or encode
    // on one encoder, not both.
    bool encodeUtf8(const char* bytes, size_t count, QByteArray& out, bool last);
    const ConversionReport& report() const { return report_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    ConversionReport report_;
    int64_t consumed_ = 0;
    char defaultChar_;
};
// Whether every character of the text has a mapping in the code page.
bool canEncode(int32_t codePage, const char16_t* text, size_t count);

// UTF-8 as a Qt text, every character kept: QString::fromUtf8 takes a U+FEFF at the start for a signature
// and drops it, which loses a character of a text (and moves every offset after it). Bytes that are no
// UTF-8 become U+FFFD, as fromUtf8 makes them.
QString utf8ToQString(QByteArrayView bytes);

// The same for Qt texts.
QString decodeToQString(int32_t codePage, const QByteArray& bytes, ConversionReport* report = nullptr);
QByteArray encodeFromQString(int32_t codePage, const QString& text, ConversionReport* report = nullptr);

// The line (from 1; CR LF, CR and LF each end one) on which the byte at `index` stands when the bytes are
// read in the code page: where a conversion report's firstIndex is, for telling the user.
int lineOfByte(int32_t codePage, const QByteArray& bytes, int64_t index);

// Detection of a file's code page where none is given. The order: a signature (byte-order mark); else
// UTF-16 without a signature (detectUnmarkedUtf16); else a charset named by an XML declaration or a <meta>
// element in the first 4 KB, when the table knows it and the bytes agree with it (valid UTF-8 for UTF-8, no
// replacement for multi-byte pages; a single-byte page always agrees); else UTF-8 when the bytes are valid
// UTF-8 with at least one multi-byte sequence; else, for undeclared bytes that are not UTF-8, the charset
// prober's answer when it takes it (CharsetProber.h: a page of a non-Latin script that reads the bytes);
// else the ANSI code page. The result is always a concrete code page.
struct DetectedCodePage {
    int32_t codePage = 0;
    bool signature = false;      // the bytes begin with the code page's byte-order mark
    int32_t signatureLength = 0; // its length in bytes
    bool validUtf8 = false;      // the bytes (when no signature was found) are valid UTF-8 throughout
    // The bytes look like UTF-8 (a declaration names it, or valid multi-byte sequences come first) but are
    // not, so another page was taken: the index of the first byte that is not valid UTF-8; -1 otherwise.
    int64_t invalidUtf8At = -1;
    bool probed = false; // the code page is the charset prober's answer
};
DetectedCodePage detectFileCodePage(const QByteArray& bytes);
// The same, for callers that want only the code page and whether a signature was found.
int32_t detectCodePage(const QByteArray& bytes, bool* signature = nullptr);

// UTF-16 without a signature: the text loader's test (TextUnicodeTest.h) over the first bytes of an even
// number of bytes, zero-extended ASCII (either byte order) or zero bytes; the byte order is the side most
// zero bytes fall on. Zero bytes alone count only when there are at least four, one unit in sixteen holds
// one, three in four fall on the same side and the whole decodes without a replacement, so the odd zero
// byte of an 8-bit text does not turn it into UTF-16.
// 1200 or 1201, 0 when the bytes are not UTF-16.
int32_t detectUnmarkedUtf16(const QByteArray& bytes);

// How far into a file a charset declaration is looked for.
inline constexpr qsizetype kDeclarationWindow = 4096;
// The charset an XML declaration or a <meta> element names in the first 4 KB, else empty.
QByteArray declaredCharset(const QByteArray& bytes);
// The same for an XML declaration at the start only (white space before it allowed).
QByteArray xmlDeclaredCharset(const QByteArray& bytes);
// Valid UTF-8 throughout (shortest forms, no surrogates); multiByte tells whether any non-ASCII sequence
// occurs.
bool isValidUtf8(const char* bytes, size_t count, bool* multiByte = nullptr);
// The index of the first byte that is not part of valid UTF-8, -1 when all are; multiByteBefore tells
// whether a valid multi-byte sequence comes before that point (or anywhere, when all are valid).
int64_t firstInvalidUtf8(const char* bytes, size_t count, bool* multiByteBefore = nullptr);

} // namespace platform
