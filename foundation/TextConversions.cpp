// Character references, charset names, file extensions, URL encoding, switches and number texts; see
// TextConversions.h. The StrStoreW members among them (decodeCharacterReferences, decodeReference,
// encodeEntities, removeTags, removeSwitch) are defined here too, beside the tables they use.
#include "TextConversions.h"

#include "CodePages.h"
#include "Exception.h"
#include "WideText.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <string>

using platform::equalWideNoCase;
using platform::isWideDigit;
using platform::isWideSpace;
using platform::wideLength;

namespace {

// One row of the named-reference table; each value is a single UTF-16 unit, so a match never needs
// a surrogate pair.
struct NamedReference {
    const char* name;
    char16_t value;
};

// The named character references of HTML 4.01 (its Latin-1, symbol and special sets) and "apos",
// sorted by name (byte order) for the binary search.
const NamedReference kReferences[] = {
    {"AElig", 198},    {"Aacute", 193},  {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},
    {"Aring", 197},    {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},    {"Ccedil", 199},
    {"Chi", 935},      {"Dagger", 8225}, {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},
    {"Ecirc", 202},    {"Egrave", 200},  {"Epsilon", 917}, {"Eta", 919},     {"Euml", 203},
    {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},   {"Igrave", 204},  {"Iota", 921},
    {"Iuml", 207},     {"Kappa", 922},   {"Lambda", 923},  {"Mu", 924},      {"Ntilde", 209},
    {"Nu", 925},       {"OElig", 338},   {"Oacute", 211},  {"Ocirc", 212},   {"Ograve", 210},
    {"Omega", 937},    {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},  {"Ouml", 214},
    {"Phi", 934},      {"Pi", 928},      {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},
    {"Scaron", 352},   {"Sigma", 931},   {"THORN", 222},   {"Tau", 932},     {"Theta", 920},
    {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},  {"Upsilon", 933}, {"Uuml", 220},
    {"Xi", 926},       {"Yacute", 221},  {"Yuml", 376},    {"Zeta", 918},    {"aacute", 225},
    {"acirc", 226},    {"acute", 180},   {"aelig", 230},   {"agrave", 224},  {"alefsym", 8501},
    {"alpha", 945},    {"amp", 38},      {"and", 8743},    {"ang", 8736},    {"apos", 39},
    {"aring", 229},    {"asymp", 8776},  {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},
    {"beta", 946},     {"brvbar", 166},  {"bull", 8226},   {"cap", 8745},    {"ccedil", 231},
    {"cedil", 184},    {"cent", 162},    {"chi", 967},     {"circ", 710},    {"clubs", 9827},
    {"cong", 8773},    {"copy", 169},    {"crarr", 8629},  {"cup", 8746},    {"curren", 164},
    {"dArr", 8659},    {"dagger", 8224}, {"darr", 8595},   {"deg", 176},     {"delta", 948},
    {"diams", 9830},   {"divide", 247},  {"eacute", 233},  {"ecirc", 234},   {"egrave", 232},
    {"empty", 8709},   {"emsp", 8195},   {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},
    {"eta", 951},      {"eth", 240},     {"euml", 235},    {"euro", 8364},   {"exist", 8707},
    {"fnof", 402},     {"forall", 8704}, {"frac12", 189},  {"frac14", 188},  {"frac34", 190},
    {"frasl", 8260},   {"gamma", 947},   {"ge", 8805},     {"gt", 62},       {"hArr", 8660},
    {"harr", 8596},    {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237},  {"icirc", 238},
    {"iexcl", 161},    {"igrave", 236},  {"image", 8465},  {"infin", 8734},  {"int", 8747},
    {"iota", 953},     {"iquest", 191},  {"isin", 8712},   {"iuml", 239},    {"kappa", 954},
    {"lArr", 8656},    {"lambda", 955},  {"lang", 9001},   {"laquo", 171},   {"larr", 8592},
    {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},     {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674},     {"lrm", 8206},    {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},
    {"macr", 175},     {"mdash", 8212},  {"micro", 181},   {"middot", 183},  {"minus", 8722},
    {"mu", 956},       {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},  {"ne", 8800},
    {"ni", 8715},      {"not", 172},     {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},
    {"nu", 957},       {"oacute", 243},  {"ocirc", 244},   {"oelig", 339},   {"ograve", 242},
    {"oline", 8254},   {"omega", 969},   {"omicron", 959}, {"oplus", 8853},  {"or", 8744},
    {"ordf", 170},     {"ordm", 186},    {"oslash", 248},  {"otilde", 245},  {"otimes", 8855},
    {"ouml", 246},     {"para", 182},    {"part", 8706},   {"permil", 8240}, {"perp", 8869},
    {"phi", 966},      {"pi", 960},      {"piv", 982},     {"plusmn", 177},  {"pound", 163},
    {"prime", 8242},   {"prod", 8719},   {"prop", 8733},   {"psi", 968},     {"quot", 34},
    {"rArr", 8658},    {"radic", 8730},  {"rang", 9002},   {"raquo", 187},   {"rarr", 8594},
    {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},   {"reg", 174},     {"rfloor", 8971},
    {"rho", 961},      {"rlm", 8207},    {"rsaquo", 8250}, {"rsquo", 8217},  {"sbquo", 8218},
    {"scaron", 353},   {"sdot", 8901},   {"sect", 167},    {"shy", 173},     {"sigma", 963},
    {"sigmaf", 962},   {"sim", 8764},    {"spades", 9824}, {"sub", 8834},    {"sube", 8838},
    {"sum", 8721},     {"sup", 8835},    {"sup1", 185},    {"sup2", 178},    {"sup3", 179},
    {"supe", 8839},    {"szlig", 223},   {"tau", 964},     {"there4", 8756}, {"theta", 952},
    {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},   {"tilde", 732},   {"times", 215},
    {"trade", 8482},   {"uArr", 8657},   {"uacute", 250},  {"uarr", 8593},   {"ucirc", 251},
    {"ugrave", 249},   {"uml", 168},     {"upsih", 978},   {"upsilon", 965}, {"uuml", 252},
    {"weierp", 8472},  {"xi", 958},      {"yacute", 253},  {"yen", 165},     {"yuml", 255},
    {"zeta", 950},     {"zwj", 8205},    {"zwnj", 8204},
};

// Bounds both the key buffer in lookupReference and the letter scan in decodeReference, so a
// longer name is rejected without a table search.
constexpr size_t kLongestReferenceName = 8; // "thetasym"

// The value of a named reference (name of n units, case-sensitive), 0 when the table has none.
char16_t lookupReference(const char16_t* name, size_t n) {
    // Zero-length names and names longer than any table entry fail at once; the check also keeps
    // the copy inside key.
    if (n == 0 || n > kLongestReferenceName) return 0;
    char key[kLongestReferenceName + 1];
    for (size_t i = 0; i < n; ++i) {
        // A unit above 0x7F cannot match an ASCII table name, and rejecting it here keeps the
        // narrowing to char below from turning two different units into the same byte.
        if (name[i] > 0x7F) return 0;
        key[i] = char(name[i]);
    }
    key[n] = 0;
    // The binary search only works because kReferences is sorted by strcmp byte order, where every
    // capital letter sorts before every small letter ("Aacute" before "aacute"); a row added out
    // of order makes lookups around it fail.
    auto it =
        std::lower_bound(std::begin(kReferences), std::end(kReferences), key,
                         [](const NamedReference& r, const char* k) { return std::strcmp(r.name, k) < 0; });
    if (it == std::end(kReferences) || std::strcmp(it->name, key) != 0) return 0;
    return it->value;
}

// Writes a code point as UTF-16: above 0xFFFF it becomes a surrogate pair, for example 0x1F600 →
// 0xF600 after the subtraction → high 0xD800+0x3D = 0xD83D, low 0xDC00+0x200 = 0xDE00.
void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp > 0xFFFF) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

// Compared whole and without case by IsLanguageSuffix; GetFileExtension uses it with
// ExtSkipLanguage to look past such a last extension.
const char16_t* const kLanguageSuffixes[] = {
    u"dk", u"nl", u"en", u"ee",    u"fr", u"de", u"el", u"he", u"it", u"ja", u"kr", u"nn",
    u"no", u"po", u"pt", u"pt-br", u"lu", u"ca", u"es", u"se", u"cz", u"ru", u"tw",
};

// Index of the dot that starts the last extension at or before end (exclusive), honouring the stop flags;
// npos when there is none.
size_t extensionDot(std::u16string_view path, size_t end, int32_t flags) {
    // Counts down from end-1 to 0; ExtStopAtSlash stops at both '\\' and '/', ExtStopAtBackslash
    // only at '\\', so "a.b/c" gives npos with ExtStopAtSlash and 1 with no flags.
    for (size_t i = end; i-- > 0;) {
        char16_t c = path[i];
        if (c == u'.') return i;
        if ((flags & (ExtStopAtBackslash | ExtStopAtSlash)) && c == u'\\') return std::u16string_view::npos;
        if ((flags & ExtStopAtSlash) && c == u'/') return std::u16string_view::npos;
    }
    return std::u16string_view::npos;
}

// The terminating zero counts as a separator, so a switch at the very end of a line still matches.
bool isSpaceOrEnd(char16_t c) {
    return c == 0 || isWideSpace(c);
}

} // namespace

// ---- character references -----------------------------------------------------------------------------

char32_t StrStoreW::decodeReference(const char16_t* text, int32_t* spanLength) {
    // text points just past the '&'; spanLength is the number of units consumed from there
    // including the ';', and stays 0 on any failure.
    if (spanLength) *spanLength = 0;
    if (!text) return 0;
    size_t i = 0;
    char32_t value = 0;
    if (text[0] == u'#') {
        bool hex = text[1] == u'x' || text[1] == u'X';
        i = hex ? 2 : 1;
        size_t digitsStart = i;
        bool tooBig = false;
        for (;; ++i) {
            char16_t c = text[i];
            uint32_t d;
            if (isWideDigit(c))
                d = uint32_t(c - u'0');
            else if (hex && c >= u'a' && c <= u'f')
                d = uint32_t(c - u'a' + 10);
            else if (hex && c >= u'A' && c <= u'F')
                d = uint32_t(c - u'A' + 10);
            else
                break;
            // Stop accumulating once out of range, so long digit runs cannot wrap into a character.
            if (!tooBig) {
                value = value * (hex ? 16 : 10) + d;
                if (value > 0x10FFFF) tooBig = true;
            }
        }
        // A reference needs at least one digit and a closing ';': "#65" or "#;" give 0, while
        // "#x41;" gives 0x41 with a span of 5.
        if (i == digitsStart || text[i] != u';' || tooBig) return 0;
        // 0 and surrogate halves are not characters a text may hold.
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    } else {
        // Scans at most 9 name characters (one more than the longest name), so an overlong run
        // fails the ';' test or the length test in lookupReference instead of being read to its
        // end.
        while (i <= kLongestReferenceName && ((text[i] >= u'a' && text[i] <= u'z') ||
                                              (text[i] >= u'A' && text[i] <= u'Z') || isWideDigit(text[i])))
            ++i;
        if (text[i] != u';') return 0;
        value = lookupReference(text, i);
        if (!value) return 0;
    }
    if (spanLength) *spanLength = int32_t(i + 1);
    return value;
}

// Replaces every recognised reference with its character in one pass; unrecognised ones are copied
// through unchanged, starting with their '&'.
int32_t StrStoreW::decodeCharacterReferences(int32_t flags, ReferenceNameFunc callback, void* data) {
    const bool countUnknown = flags & DecodeCountUnknown;
    // With no '&' the text is left as it is and the method returns here without rewriting it.
    if (!hasCharacter(u'&')) return countUnknown ? 0 : 1;
    const char16_t* s = getString();
    const int32_t n = length;
    std::u16string out;
    out.reserve(size_t(n));
    int32_t unknown = 0;
    // Caching the next ';' means a text with many unknown '&' before one far ';' is scanned for it
    // only once instead of once per '&'.
    int32_t nextSemicolon = -1; // cached position of the next ";" at or after the reading position
    for (int32_t i = 0; i < n;) {
        if (s[i] != u'&') {
            out.push_back(s[i++]);
            continue;
        }
        int32_t span = 0;
        // s + i + 1 skips the '&'; span then covers the name or number and its ';', so i moves
        // past the whole reference.
        char32_t cp = decodeReference(s + i + 1, &span);
        if (cp) {
            appendCodePoint(out, cp);
            i += 1 + span;
            continue;
        }
        bool known = false;
        if (callback) {
            if (nextSemicolon <= i) {
                nextSemicolon = n;
                for (int32_t k = i + 1; k < n; ++k)
                    if (s[k] == u';') {
                        nextSemicolon = k;
                        break;
                    }
            }
            // The callback receives the text between this '&' and the next ';' and its length; a
            // true return marks the reference as known, so it is not counted, but the text is
            // still copied unchanged.
            if (nextSemicolon < n) known = callback(s + i + 1, nextSemicolon - i - 1, data);
        }
        if (!known) ++unknown;
        out.push_back(u'&');
        ++i;
    }
    setString(out.data(), int32_t(out.size()));
    // With DecodeCountUnknown the result is the number of '&' that were neither decoded nor
    // accepted by the callback, otherwise 0.
    return countUnknown ? unknown : 0;
}

// Decodes only the entities whose flag is set; one pass over the input, so "&amp;lt;" with
// DecodeAmp and DecodeLt gives "&lt;", not "<", because replaced text is never scanned again.
StrStoreW DecodeBasicEntities(const char16_t* text, int32_t flags) {
    StrStoreW result;
    if (!text) return result;
    struct Basic {
        int32_t flag;
        std::u16string_view entity;
        char16_t c;
    };
    static const Basic kBasic[] = {{DecodeAmp, u"&amp;", u'&'},
                                   {DecodeLt, u"&lt;", u'<'},
                                   {DecodeGt, u"&gt;", u'>'},
                                   {DecodeQuot, u"&quot;", u'"'}};
    std::u16string_view t(text);
    std::u16string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
        bool replaced = false;
        if (t[i] == u'&') {
            for (const Basic& b : kBasic)
                if ((flags & b.flag) && t.compare(i, b.entity.size(), b.entity) == 0) {
                    out.push_back(b.c);
                    i += b.entity.size();
                    replaced = true;
                    break;
                }
        }
        if (!replaced) out.push_back(t[i++]);
    }
    result.setString(out.data(), int32_t(out.size()));
    return result;
}

namespace {
// The reference text of an entity-encoded character, or null when it stays as it is.
std::u16string_view entityFor(char16_t c, int32_t flags) {
    // '&' is always encoded, '<' and '>' unless EncodeOnlyAmpersand is set, '"' only with
    // EncodeQuotes; an empty view means the character is copied unchanged.
    switch (c) {
    case u'&': return u"&amp;";
    case u'<': return (flags & StrStoreW::EncodeOnlyAmpersand) ? std::u16string_view() : u"&lt;";
    case u'>': return (flags & StrStoreW::EncodeOnlyAmpersand) ? std::u16string_view() : u"&gt;";
    case u'"': return (flags & StrStoreW::EncodeQuotes) ? u"&quot;" : std::u16string_view();
    default: return {};
    }
}

// The code point at s[i] (a surrogate pair as one); i moves past it.
char32_t codePointAt(std::u16string_view s, size_t& i) {
    // A lone high or low surrogate is returned as its own unit, so invalid UTF-16 still advances
    // by one.
    char32_t cp = s[i++];
    if (cp >= 0xD800 && cp <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i++] - 0xDC00);
    return cp;
}

// Counts decimal digits with 0 giving 1: 65 → 2, 128512 → 6.
int decimalDigits(char32_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}
} // namespace

// Gives the exact size that WriteEncodedEntities needs with the same flags; 64-bit so the sum
// cannot overflow for long inputs, and count receives the number of characters that were replaced.
int64_t EncodedEntitiesLength(std::u16string_view source, int32_t flags, int32_t* count) {
    int64_t length = 0;
    int32_t n = 0;
    for (char16_t c : source) {
        const std::u16string_view e = entityFor(c, flags);
        if (e.empty()) {
            ++length;
        } else {
            length += int64_t(e.size());
            ++n;
        }
    }
    if (count) *count = n;
    return length;
}

// The caller must supply a buffer of at least EncodedEntitiesLength units for the same source and
// flags; the return is one past the last unit written and no terminator is added.
char16_t* WriteEncodedEntities(std::u16string_view source, int32_t flags, char16_t* out) {
    for (char16_t c : source) {
        const std::u16string_view e = entityFor(c, flags);
        if (e.empty()) {
            *out++ = c;
        } else {
            std::memcpy(out, e.data(), e.size() * sizeof(char16_t));
            out += e.size();
        }
    }
    return out;
}

const char16_t* StrStoreW::encodeEntities(const StrStoreW& source, int32_t* count, int32_t flags) {
    int32_t n = 0;
    // Measures first, then writes into a buffer of exactly that size, so no reallocation happens
    // during the write.
    const int64_t length = EncodedEntitiesLength(source.view(), flags, &n);
    std::u16string out(size_t(length), u'\0');
    WriteEncodedEntities(source.view(), flags, out.data());
    setString(out.data(), int32_t(out.size())); // out is a copy, so source may be this string
    if (count) *count = n;
    return getString();
}

// Every code point is encoded, letters included: "A" plus U+1F600 needs 5 ("&#65;") + 9
// ("&#128512;") = 14 units.
int64_t NumericReferencesLength(std::u16string_view source) {
    int64_t length = 0;
    for (size_t i = 0; i < source.size();)
        length += 3 + decimalDigits(codePointAt(source, i)); // "&#", the digits, ";"
    return length;
}

// count receives the number of code points, so a surrogate pair counts once.
char16_t* WriteNumericReferences(std::u16string_view source, char16_t* out, int32_t* count) {
    int32_t n = 0;
    for (size_t i = 0; i < source.size(); ++n) {
        char32_t cp = codePointAt(source, i);
        *out++ = u'&';
        *out++ = u'#';
        const int digits = decimalDigits(cp);
        // The digits are written from the rightmost position back, so cp can be reduced by 10 each
        // step without knowing its value first.
        for (int d = digits - 1; d >= 0; --d) {
            out[d] = char16_t(u'0' + cp % 10);
            cp /= 10;
        }
        out += digits;
        *out++ = u';';
    }
    if (count) *count = n;
    return out;
}

StrStoreW EncodeNumericReferences(const StrStoreW& source, int32_t* count) {
    const int64_t length = NumericReferencesLength(source.view());
    // Throws instead of building a string whose length, with a terminator, would not fit in int32.
    if (length > INT32_MAX - 1) throw Exception("StrStoreW::appendString(): can't allocate memory");
    std::u16string out(size_t(length), u'\0');
    WriteNumericReferences(source.view(), out.data(), count);
    StrStoreW result;
    result.setString(out.data(), int32_t(out.size()));
    return result;
}

// Drops everything from each '<' through the '>' that closes it; a '>' inside single or double
// quotes does not close, so `a<b title=">">c` becomes "ac".
int32_t StrStoreW::removeTags() {
    const char16_t* s = getString();
    int32_t n = length, removed = 0;
    std::u16string out;
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n;) {
        if (s[i] != u'<') {
            out.push_back(s[i++]);
            continue;
        }
        ++removed;
        char16_t quote = 0;
        ++i;
        // A tag left open drops the rest of the text.
        while (i < n) {
            char16_t c = s[i++];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
    }
    // The stored string is only rewritten when a tag was found; the return is the number of tags
    // removed.
    if (removed) setString(out.data(), int32_t(out.size()));
    return removed;
}

// ---- charsets and file names --------------------------------------------------------------------------

int32_t CharsetToCodePage(const char16_t* charset) {
    // A null name gives -1; otherwise the name goes to the code-page table as a UTF-8 std::string.
    if (!charset) return -1;
    // The code-page table's mapping, so that a name in a response header and the same name in the
    // document's own declaration give one page.
    return platform::codePageForCharset(QString::fromUtf16(charset).toStdString());
}

// Only a whole, case-insensitive match with an entry of kLanguageSuffixes counts.
bool IsLanguageSuffix(const char16_t* extension) {
    if (!extension) return false;
    for (const char16_t* s : kLanguageSuffixes)
        if (platform::compareWideNoCase(s, extension) == 0) return true;
    return false;
}

StrStoreW GetFileExtension(const char16_t* path, int32_t flags) {
    StrStoreW result;
    if (!path) return result;
    StrStoreW reduced;
    std::u16string_view p(path);
    if (flags & ExtFromUrl) {
        // With ExtFromUrl the extension is taken from the URL's file name, so a dot in a query
        // cannot supply it.
        reduced.ExtractUrlFileName(path, 2); // without query and fragment
        p = reduced.view();
    }
    size_t dot = extensionDot(p, p.size(), flags);
    if (dot == std::u16string_view::npos) return result;
    std::u16string ext(p.substr(dot + 1));
    // With ExtSkipLanguage, "readme.txt.de" gives "txt"; when there is no earlier dot, "de" itself
    // is kept.
    if ((flags & ExtSkipLanguage) && IsLanguageSuffix(ext.c_str())) {
        size_t before = extensionDot(p, dot, flags);
        if (before != std::u16string_view::npos) ext = std::u16string(p.substr(before + 1, dot - before - 1));
    }
    result.setString(ext.data(), int32_t(ext.size()));
    return result;
}

// Adds ".extension" only when the path has none: "notes" + "txt" → "notes.txt", "notes." →
// "notes.txt" since the trailing dot is removed first, and "my.dir/notes" still gets one, because
// ExtStopAtSlash ignores the dot before the separator.
StrStoreW AddDefaultExtension(const char16_t* path, const char16_t* extension, int32_t flags) {
    StrStoreW result(path);
    if (!extension || !*extension) return result;
    // A dot in a folder name is no extension of the file.
    if (GetFileExtension(path, ExtStopAtSlash).getStringLength() > 0) return result;
    // With ExtOnlyWhenNoSuchFile, a path that names an existing file is returned unchanged.
    if ((flags & ExtOnlyWhenNoSuchFile) && result.getStringLength() && QFileInfo::exists(result.toQString()))
        return result;
    if (result.endsWith(u".")) result.removeCharacters(1, StrStoreW::RemoveFromEnd);
    result.appendCharacter(u'.');
    result.appendString(extension);
    return result;
}

// ---- URL, command line, numbers and words ------------------------------------------------------------

StrStoreW UrlEncodeText(const char16_t* text) {
    // Space becomes '+', ASCII letters and digits are kept, units up to 0xFF become one "%xx" byte
    // each (é → "%e9"), and higher code points become their UTF-8 bytes: U+0100 → "%c4%80".
    StrStoreW result;
    if (!text) return result;
    static const char16_t hex[] = u"0123456789abcdef";
    auto percent = [&](uint32_t byte) {
        char16_t e[3] = {u'%', hex[(byte >> 4) & 15], hex[byte & 15]};
        result.appendString(e, 3);
    };
    for (const char16_t* p = text; *p; ++p) {
        char16_t c = *p;
        if (c == u' ') {
            result.appendCharacter(u'+');
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isWideDigit(c)) {
            result.appendCharacter(c);
        } else if (c <= 0xFF) {
            percent(c);
        } else {
            char32_t cp = c;
            // A well-formed surrogate pair is joined into one code point and both units are
            // consumed; a lone surrogate is replaced with U+FFFD, which encodes as "%ef%bf%bd".
            if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                cp = 0xFFFD;
            }
            if (cp < 0x800) {
                percent(0xC0 | (cp >> 6));
                percent(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                percent(0xE0 | (cp >> 12));
                percent(0x80 | ((cp >> 6) & 0x3F));
                percent(0x80 | (cp & 0x3F));
            } else {
                percent(0xF0 | (cp >> 18));
                percent(0x80 | ((cp >> 12) & 0x3F));
                percent(0x80 | ((cp >> 6) & 0x3F));
                percent(0x80 | (cp & 0x3F));
            }
        }
    }
    return result;
}

// Returns the offset of the first match that has the delimiter or the text's edge on both sides,
// ignoring case (or with FindSubStringUpperFirst under DelimitedUpperFirst), and -1 otherwise; in
// "a,bc,b" with word "b" and ',' the hit in "bc" fails and 5 is returned.
int32_t FindDelimitedWord(const char16_t* text, const char16_t* word, char16_t delimiter, int32_t flags) {
    if (!text || !word || !*word) return -1;
    size_t wlen = wideLength(word);
    for (const char16_t* from = text; *from;) {
        int32_t hit = (flags & DelimitedUpperFirst) ? FindSubStringUpperFirst(from, word)
                                                    : FindSubStringNoCase(from, word);
        if (hit < 0) return -1;
        const char16_t* at = from + hit;
        bool before = at == text || at[-1] == delimiter;
        char16_t next = at[wlen];
        bool after = next == 0 || next == delimiter;
        if (before && after) return int32_t(at - text);
        // Restarting one unit past the hit, not past the whole word, still finds matches that
        // overlap a rejected one.
        from = at + 1;
    }
    return -1;
}

int32_t HasSwitch(const char16_t* line, const char16_t* switchText) {
    if (!line || !switchText || !*line || !*switchText) return 0;
    size_t slen = wideLength(switchText);
    // Every occurrence counts, not only the first: "page-b.htm -b" holds the switch -b.
    for (const char16_t* from = line; *from;) {
        int32_t hit = FindSubStringNoCase(from, switchText);
        if (hit < 0) break;
        const char16_t* at = from + hit;
        if ((at == line || isWideSpace(at[-1])) && isSpaceOrEnd(at[slen])) return 1;
        from = at + 1;
    }
    // As a fallback, a switch enclosed by '"' on both sides, as in `"-b"`, also counts.
    return FindDelimitedWord(line, switchText, u'"', 0) >= 0 ? 1 : 0;
}

// Removes the first case-insensitive occurrence of the switch together with its value, unless
// SwitchWithoutValue; returns 1 when nothing was removed and 2 when the text changed.
int32_t StrStoreW::removeSwitch(const char16_t* switchText, int32_t flags) {
    if (!switchText || !*switchText || length == 0) return 1;
    int32_t at = FindSubStringNoCase(getString(), switchText);
    if (at < 0) return 1;
    const char16_t* s = getString();
    int32_t n = length;
    int32_t start = at;
    // An opening quote directly before the switch is removed along with it.
    if (start > 0 && s[start - 1] == u'"') --start;
    int32_t i = at;
    while (i < n && !isWideSpace(s[i]))
        ++i;
    if (!(flags & SwitchWithoutValue)) {
        while (i < n && isWideSpace(s[i]))
            ++i;
        // A quoted value is skipped up to and including its closing quote; an unclosed quote takes
        // the rest of the line.
        if (i < n && s[i] == u'"') {
            ++i;
            while (i < n && s[i] != u'"')
                ++i;
            if (i < n) ++i;
        } else {
            while (i < n && !isWideSpace(s[i]))
                ++i;
        }
    }
    // Trailing spaces are eaten only when the switch began the line or followed a space, so "a -x
    // val b" becomes "a b" and the words on either side are not joined.
    if (start == 0 || isWideSpace(s[start - 1]))
        while (i < n && isWideSpace(s[i]))
            ++i;
    std::u16string out(s, size_t(start));
    out.append(s + i, size_t(n - i));
    setString(out.data(), int32_t(out.size()));
    return 2;
}

int32_t ParseInteger(const char16_t* text, const char16_t** end) {
    return platform::parseInt32(text, end);
}

// Checks that the whole text is one number of the allowed form; without NumReturnCode the result
// is 1 for valid and 0 for invalid, for example "12a" gives 0.
int32_t CheckNumberText(const char16_t* text, int32_t flags) {
    const char16_t* p = text ? text : u"";
    int32_t code = 0;
    if (flags & NumSkipLeadingSpace)
        while (isWideSpace(*p))
            ++p;
    const char16_t* numberStart = p;
    int digits = 0, points = 0;
    bool minus = false, percent = false;
    for (;; ++p) {
        char16_t c = *p;
        if (isWideDigit(c)) {
            ++digits;
        } else if (c == u'-') {
            // A minus is accepted only once, only when a minus flag is set, and only before any
            // digit or point.
            if (!(flags & (NumAllowMinus | NumRequireMinus)) || digits || minus || points) {
                code = -2;
                break;
            }
            minus = true;
        } else if (c == u'.' && (flags & (NumAllowPoint | NumRequirePoint))) {
            if (points) {
                code = -3;
                break;
            }
            ++points;
        } else {
            break;
        }
    }
    const char16_t* numberEnd = p;
    if ((flags & (NumAllowPercent | NumRequirePercent)) && *p == u'%') {
        percent = true;
        ++p;
    }
    if (flags & NumSkipTrailingSpace)
        while (isWideSpace(*p))
            ++p;
    // The codes are assigned in this order and later ones replace earlier ones, so trailing text
    // (-7) is reported before no digits (-8) and before the missing-minus, point or percent codes;
    // "12a" with NumReturnCode gives -7.
    if ((flags & NumRequireMinus) && !minus) code = -4;
    if ((flags & NumRequirePoint) && points != 1) code = -5;
    if ((flags & NumRequirePercent) && !percent) code = -6;
    if (!digits) code = -8;
    if (*p) code = -7;
    if (!(flags & NumReturnCode)) return code == 0 ? 1 : 0;
    if (code) return code;
    // With a percent and NumFlagAbove100, a valid value above 100 returns 1 instead of 0: "150%"
    // gives 1, "50%" gives 0.
    if (percent && (flags & NumFlagAbove100)) {
        double v = QString::fromUtf16(numberStart, numberEnd - numberStart).toDouble();
        if (v > 100.0) return 1;
    }
    return 0;
}

// For kind 1 the result is true when the text is not a letter followed only by letters, digits or
// '-' (an empty text counts as such); for kind 2 it is true when every character is a digit, which
// an empty text also passes; any other kind gives false.
bool CheckNameOrNumber(const char16_t* text, int32_t kind) {
    const char16_t* p = text ? text : u"";
    if (kind == 1) {
        if (!platform::isWideLetter(*p)) return true;
        for (++p; *p; ++p)
            if (!platform::isWideLetter(*p) && !isWideDigit(*p) && *p != u'-') return true;
        return false;
    }
    if (kind == 2) {
        for (; *p; ++p)
            if (!isWideDigit(*p)) return false;
        return true;
    }
    return false;
}

bool IsInStringList(const char16_t* text, const char16_t* const* list, int32_t flags) {
    if (!text || !list) return false;
    // The list ends at a null pointer or at an empty string, whichever comes first; flag bit 1
    // makes the comparison case-sensitive.
    for (; *list && **list; ++list) {
        int c = (flags & 1) ? platform::compareWide(text, *list) : platform::compareWideNoCase(text, *list);
        if (c == 0) return true;
    }
    return false;
}

StrStoreW MakePlural(const char16_t* word, int32_t count) {
    StrStoreW result;
    if (!word) return result;
    result.setString(word);
    // Every count except exactly 1 gets the 's', so 0 and negative counts do too.
    if (count != 1) result.appendCharacter(u's');
    return result;
}
