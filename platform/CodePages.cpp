// The code-page table: the pages known, their names and charsets, the ANSI code page and the byte order
// marks; see CodePages.h. Conversions are in CodePageConverters.cpp, detection in CodePageDetection.cpp.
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

namespace {

// Entries must stay in ascending codePage order, because findCodePage binary-searches them with
// lower_bound. Two numbers, 28598 and 38598, share one ICU converter. An entry without a fourth
// field has charsetNames null and is reached through ICU aliases alone.
const std::vector<CodePageInfo> kTable = {
    {37, "ibm-37", "IBM EBCDIC (US-Canada)"},
    {437, "ibm-437", "OEM United States"},
    {737, "ibm-737", "Greek (DOS)"},
    {775, "ibm-775", "Baltic (DOS)"},
    {850, "ibm-850", "Western European (DOS)"},
    {852, "ibm-852", "Central European (DOS)"},
    {855, "ibm-855", "OEM Cyrillic"},
    {857, "ibm-857", "Turkish (DOS)"},
    {860, "ibm-860", "Portuguese (DOS)"},
    {861, "ibm-861", "Icelandic (DOS)"},
    {862, "ibm-862", "Hebrew (DOS)"},
    {863, "ibm-863", "French Canadian (DOS)"},
    {864, "ibm-864", "Arabic (864)"},
    {865, "ibm-865", "Nordic (DOS)"},
    {866, "ibm-866", "Cyrillic (DOS)"},
    {869, "ibm-869", "Greek, Modern (DOS)"},
    // Browsers read ISO-8859-11 and TIS-620 as this page, which holds all of their Thai letters at the same
    // bytes; the prober names Thai text so.
    {874, "windows-874-2000", "Thai (Windows)", "windows-874 iso-8859-11 iso8859-11 iso_8859-11 tis-620 dos-874"},
    {932, "ibm-943_P15A-2003", "Japanese (Shift-JIS)", "shift_jis shift-jis"},
    {936, "windows-936-2000", "Chinese Simplified (GB2312)"},
    {949, "windows-949-2000", "Korean", "uhc"}, // the charset prober names the page so
    {950, "windows-950-2000", "Chinese Traditional (Big5)"},
    {1047, "ibm-1047", "IBM Latin-1"},
    {1200, "UTF-16LE", "Unicode", "utf-16le"},
    {1201, "UTF-16BE", "Unicode (Big-Endian)", "utf-16 utf-16be"},
    {1250, "ibm-5346_P100-1998", "Central European (Windows)", "windows-1250"},
    {1251, "ibm-5347_P100-1998", "Cyrillic (Windows)", "windows-1251"},
    {1252, "ibm-5348_P100-1997", "Western European (Windows)", "windows-1252"},
    {1253, "ibm-5349_P100-1998", "Greek (Windows)", "windows-1253"},
    {1254, "ibm-5350_P100-1998", "Turkish (Windows)"},
    {1255, "ibm-9447_P100-2002", "Hebrew (Windows)"},
    {1256, "ibm-9448_X100-2005", "Arabic (Windows)"},
    {1257, "ibm-9449_P100-2002", "Baltic (Windows)", "windows-1257"},
    {1258, "ibm-5354_P100-1998", "Vietnamese (Windows)", "windows-1258"},
    {10000, "macos-0_2-10.2", "Western European (Mac)"},
    {10006, "macos-6_2-10.4", "Greek (Mac)"},
    {10007, "macos-7_3-10.2", "Cyrillic (Mac)"},
    {10029, "macos-29-10.2", "Central European (Mac)"},
    {10081, "macos-35-10.2", "Turkish (Mac)"},
    {12000, "UTF-32LE", "Unicode (UTF-32)", "utf-32le"},
    {12001, "UTF-32BE", "Unicode (UTF-32 Big-Endian)", "utf-32 utf-32be"},
    {20127, "US-ASCII", "US-ASCII", "us-ascii"},
    {20866, "ibm-878_P100-1996", "Cyrillic (KOI8-R)"},
    {21866, "ibm-1168_P100-2002", "Cyrillic (KOI8-U)"},
    {28591, "ISO-8859-1", "Western European (ISO)", "iso-8859-1"},
    {28592, "ibm-912_P100-1995", "Central European (ISO)", "iso-8859-2"},
    {28593, "ibm-913_P100-2000", "Latin 3 (ISO)", "iso-8859-3"},
    {28594, "ibm-914_P100-1995", "Baltic (ISO)", "iso-8859-4"},
    {28595, "ibm-915_P100-1995", "Cyrillic (ISO)", "iso-8859-5"},
    {28596, "ibm-1089_P100-1995", "Arabic (ISO)", "iso-8859-6"},
    {28597, "ibm-9005_X110-2007", "Greek (ISO)", "iso-8859-7"},
    {28598, "ibm-5012_P100-1999", "Hebrew (ISO-Visual)", "iso-8859-8"},
    {28599, "ibm-920_P100-1995", "Turkish (ISO)", "iso-8859-9"},
    {28603, "ibm-921_P100-1995", "Estonian (ISO)"},
    {28605, "ibm-923_P100-1998", "Latin 9 (ISO)", "iso-8859-15"},
    {38598, "ibm-5012_P100-1999", "Hebrew (ISO-Logical)"},
    {50220, "ISO_2022,locale=ja,version=0", "Japanese (JIS)", "iso-2022-jp"},
    {50225, "ISO_2022,locale=ko,version=0", "Korean (ISO)", "iso-2022-kr"},
    {51932, "euc-jp-2007", "Japanese (EUC)"},
    {51949, "ibm-970_P110_P110-2006_U2", "Korean (EUC)"},
    {51950, "euc-tw-2014", "Chinese Traditional (EUC)", "euc-tw x-euc-tw"},
    {52936, "HZ", "Chinese Simplified (HZ)"},
    {54936, "gb18030", "Chinese Simplified (GB18030)"},
    {65000, "UTF-7", "Unicode (UTF-7)", "utf-7"},
    {65001, "UTF-8", "Unicode (UTF-8)", "utf-8"},
};

// Zero means no override. Only setAnsiCodePageOverride stores here, after checking the value, so
// ansiCodePage can return any nonzero value as it is.
std::atomic<int32_t> g_ansiOverride{0};

} // namespace

const std::vector<CodePageInfo>& codePageTable() {
    return kTable;
}

// Only the two ANSI aliases are replaced, by whatever ansiCodePage answers at this moment. Every
// other number, including unknown or negative ones, passes through unchanged.
int32_t resolveCodePage(int32_t codePage) {
    if (codePage == codepage::Ansi || codePage == codepage::ThreadAnsi) return ansiCodePage();
    return codePage;
}

const CodePageInfo* findCodePage(int32_t codePage) {
    codePage = resolveCodePage(codePage);
    // Example: a 1251 ANSI page and codePage 0 give the 1251 entry. For 1259, lower_bound stops at
    // 10000; the number differs, so the result is null.
    auto it = std::lower_bound(kTable.begin(), kTable.end(), codePage,
                               [](const CodePageInfo& e, int32_t cp) { return e.codePage < cp; });
    if (it == kTable.end() || it->codePage != codePage) return nullptr;
    return &*it;
}

bool isCodePageSupported(int32_t codePage) {
    return findCodePage(codePage) != nullptr;
}


// The copy gives ICU a NUL-terminated name.
int32_t codePageForIcuName(std::string_view name) {
    std::string n(name);
    // Alias 0 is the converter's own name; every alias of one converter leads to it.
    UErrorCode err = U_ZERO_ERROR;
    // An alias unknown to ICU fails here and gives -1 before the table is scanned.
    const char* canonical = ucnv_getAlias(n.c_str(), 0, &err);
    if (U_FAILURE(err) || !canonical) return -1;
    // A linear scan that asks ICU for every entry's canonical name and returns the first match. A
    // name whose converter is ibm-5012 therefore always yields 28598, never 38598.
    for (const CodePageInfo& e : kTable) {
        UErrorCode e2 = U_ZERO_ERROR;
        const char* c2 = ucnv_getAlias(e.icuName, 0, &e2);
        if (U_SUCCESS(e2) && c2 && ucnv_compareNames(c2, canonical) == 0) return e.codePage;
    }
    return -1;
}

// Surrounding blanks, tabs, quotes, CR and LF are stripped and the rest is lowercased in ASCII.
// The listed charset names are tried word by word before ICU. Example: "\"UTF-16\"" becomes
// "utf-16", which 1201 lists, so ICU's own answer for that name is never asked. An all-blank name
// gives -1.
int32_t codePageForCharset(std::string_view name) {
    const auto isTrimmed = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '\r' || c == '\n'; };
    while (!name.empty() && isTrimmed(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isTrimmed(name.back()))
        name.remove_suffix(1);
    if (name.empty()) return -1;
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const CodePageInfo& e : kTable) {
        if (!e.charsetNames) continue;
        std::string_view listed(e.charsetNames);
        while (!listed.empty()) {
            const size_t blank = listed.find(' ');
            if (listed.substr(0, blank) == lower) return e.codePage;
            // With no blank left, substr(0, npos) above took the whole rest, and the empty view
            // set here ends the loop.
            listed = blank == std::string_view::npos ? std::string_view() : listed.substr(blank + 1);
        }
    }
    return codePageForIcuName(lower);
}

bool isValidAnsiCodePage(int32_t codePage) {
    // The check rejects zero, negative numbers and the six Unicode pages before the table is
    // consulted.
    if (codePage <= 0 || isUnicodePage(codePage)) return false;
    return findCodePage(codePage) != nullptr;
}

// The language is the leading letters, lowercased. The region is the alphanumerics after '_' or
// '-', uppercased. The modifier is everything after '@', lowercased. Example: "pl_PL.UTF-8" gives
// "pl", "PL" and "" and so 1250. "C" gives "c", which no rule or map entry names, so 1252.
int32_t ansiCodePageForLocale(std::string_view localeName) {
    std::string lang, region, modifier;
    size_t i = 0;
    while (i < localeName.size() && std::isalpha(static_cast<unsigned char>(localeName[i])))
        lang += char(std::tolower(static_cast<unsigned char>(localeName[i++])));
    if (i < localeName.size() && (localeName[i] == '_' || localeName[i] == '-')) {
        ++i;
        while (i < localeName.size() && std::isalnum(static_cast<unsigned char>(localeName[i])))
            region += char(std::toupper(static_cast<unsigned char>(localeName[i++])));
    }
    size_t at = localeName.find('@');
    if (at != std::string_view::npos)
        for (size_t k = at + 1; k < localeName.size(); ++k)
            modifier += char(std::tolower(static_cast<unsigned char>(localeName[k])));

    // The map is built once, on the first call, and is not changed afterwards.
    static const std::map<std::string, int32_t> byLanguage = {
        // Central European
        {"pl", 1250},
        {"cs", 1250},
        {"sk", 1250},
        {"hu", 1250},
        {"sl", 1250},
        {"hr", 1250},
        {"ro", 1250},
        {"sq", 1250},
        {"bs", 1250},
        {"dsb", 1250},
        {"hsb", 1250},
        {"tk", 1250},
        // Cyrillic
        {"ru", 1251},
        {"uk", 1251},
        {"be", 1251},
        {"bg", 1251},
        {"mk", 1251},
        {"kk", 1251},
        {"ky", 1251},
        {"tt", 1251},
        {"mn", 1251},
        {"ba", 1251},
        {"sah", 1251},
        {"tg", 1251},
        // the rest
        {"el", 1253},
        {"tr", 1254},
        {"he", 1255},
        {"iw", 1255},
        {"yi", 1255},
        {"ar", 1256},
        {"fa", 1256},
        {"ur", 1256},
        {"ps", 1256},
        {"ug", 1256},
        {"et", 1257},
        {"lv", 1257},
        {"lt", 1257},
        {"vi", 1258},
        {"th", 874},
        {"ja", 932},
        {"ko", 949},
    };
    // Chinese without one of these three regions, including no region at all, takes the Simplified
    // page.
    if (lang == "zh") return (region == "TW" || region == "HK" || region == "MO") ? 950 : 936;
    if (lang == "sr") // glibc's plain Serbian locales are Cyrillic
        return modifier == "latin" ? 1250 : 1251;
    // Uzbek and Azerbaijani take the Turkish page unless the modifier is exactly "cyrillic".
    if (lang == "uz" || lang == "az") return modifier == "cyrillic" ? 1251 : 1254;
    auto it = byLanguage.find(lang);
    return it == byLanguage.end() ? codepage::Windows1252 : it->second;
}

int32_t ansiCodePageFrom(const char* variable, const char* lcAll, const char* lcCtype, const char* lang) {
    if (variable && *variable) {
        char* end = nullptr;
        // The variable counts only when all of it is a decimal number ("1250 " or "12x" is
        // ignored), positive and a valid ANSI page. An invalid value falls through to the locale
        // silently.
        long n = std::strtol(variable, &end, 10);
        if (end != variable && *end == 0 && n > 0 && n < INT32_MAX && isValidAnsiCodePage(int32_t(n)))
            return int32_t(n);
    }
    // Only the first non-empty variable is read, even when it maps to 1252. Example: LC_ALL unset
    // and LC_CTYPE "ru_RU" give 1251 whatever LANG says.
    for (const char* v : {lcAll, lcCtype, lang})
        if (v && *v) return ansiCodePageForLocale(v);
    return codepage::Windows1252;
}

int32_t ansiCodePage() {
    int32_t o = g_ansiOverride.load(std::memory_order_relaxed);
    if (o) return o;
    // The environment is read once, on the first call made without an override. Later changes to
    // these variables are not seen, while an override set or cleared later is.
    static const int32_t fromSystem =
        ansiCodePageFrom(std::getenv(kAnsiCodePageVariable), std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                         std::getenv("LANG"));
    return fromSystem;
}

bool setAnsiCodePageOverride(int32_t codePage) {
    // Zero skips validation and clears the override. A refused page leaves any existing override
    // in place.
    if (codePage != 0 && !isValidAnsiCodePage(codePage)) return false;
    g_ansiOverride.store(codePage, std::memory_order_relaxed);
    return true;
}

ByteOrderMark detectByteOrderMark(const void* bytes, size_t count) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    // A null pointer reads as no mark, whatever count says.
    if (!b) return {};
    if (count >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {codepage::Utf8, 3};
    // UTF-32LE must be tested before UTF-16LE because its mark starts with FF FE. Example: FF FE
    // 00 00 gives 12000 with length 4, while FF FE 41 00 gives 1200 with length 2.
    if (count >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return {codepage::Utf32LE, 4};
    if (count >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return {codepage::Utf32BE, 4};
    if (count >= 2 && b[0] == 0xFF && b[1] == 0xFE) return {codepage::Utf16LE, 2};
    if (count >= 2 && b[0] == 0xFE && b[1] == 0xFF) return {codepage::Utf16BE, 2};
    return {};
}

std::string_view byteOrderMark(int32_t codePage) {
    switch (resolveCodePage(codePage)) {
    case codepage::Utf8:
        // Each view is built with an explicit length because the UTF-32 marks contain zero bytes,
        // which a length taken from the terminator would cut off. The views point at string
        // literals, so they stay valid for the program's life.
        return std::string_view("\xEF\xBB\xBF", 3);
    case codepage::Utf16LE:
        return std::string_view("\xFF\xFE", 2);
    case codepage::Utf16BE:
        return std::string_view("\xFE\xFF", 2);
    case codepage::Utf32LE:
        return std::string_view("\xFF\xFE\0\0", 4);
    case codepage::Utf32BE:
        return std::string_view("\0\0\xFE\xFF", 4);
    default:
        return {};
    }
}

size_t maxDecodedLength(int32_t codePage, size_t count) {
    int32_t cp = resolveCodePage(codePage);
    // In these pages each UTF-16 unit needs at least two input bytes. A four-byte UTF-32 character
    // gives at most two units. So count/2 bounds the output, plus two units of room. Example: 10
    // bytes of UTF-16 allow 7 units.
    if (cp == codepage::Utf16LE || cp == codepage::Utf16BE || cp == codepage::Utf32LE ||
        cp == codepage::Utf32BE)
        return count / 2 + 2;
    // Every other page yields at most one unit per byte. Example: 10 bytes in 1252 allow 12 units.
    return count + 2;
}

} // namespace platform
