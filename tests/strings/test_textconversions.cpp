// The text conversions: character references both ways (one reference per character, also beyond the
// Basic Multilingual Plane), tags, charset names, file extensions, URL encoding, switches and number texts.
#include "TextConversions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {
std::u16string str(const StrStoreW& s) {
    return std::u16string(s.view());
}
// Converts through QString to a UTF-8 std::string, used only in gtest failure messages.
std::string narrow(const std::u16string& s) {
    return QString::fromStdU16String(s).toStdString();
}

// Decodes a copy of the text and returns it. The decoder's return value is passed out only when
// result is non-null.
std::u16string decoded(const std::u16string& text, int32_t flags = 0, int32_t* result = nullptr) {
    StrStoreW s(text.c_str());
    int32_t r = s.decodeCharacterReferences(flags);
    if (result) *result = r;
    return str(s);
}
} // namespace

TEST(TextConversions, DecodeCharacterReferences) {
    struct Row {
        std::u16string text, expect;
    };
    // Besides the commented rows, "&#0;", digits followed by a letter and an empty "&#;" or "&#x;"
    // stay as text. In "&&lt;&" the first '&' starts no reference, so decoding resumes at the next
    // '&'.
    const Row rows[] = {
        {u"&#65;&#x41;&#X41;&amp;", u"A"
                                    u"A"
                                    u"A"
                                    u"&"},
        {u"&#0;", u"&#0;"},
        {u"&#12a;", u"&#12a;"},
        {u"a & b", u"a & b"},
        {u"&nbsp;&apos;", u"\u00A0'"},
        {u"&AMP;", u"&AMP;"},         // names are case-sensitive
        {u"&amp", u"&amp"},           // the ";" is required
        {u"&#65536;", u"\U00010000"}, // beyond U+FFFF: one character, as a pair
        {u"&#x10FFFF;", u"\U0010FFFF"},
        {u"&#x110000;", u"&#x110000;"},
        {u"&#xD800;&#56320;", u"&#xD800;&#56320;"}, // surrogate halves are no characters
        {u"&#4294967361;", u"&#4294967361;"},       // does not wrap round to "A"
        {u"&&lt;&", u"&<&"},
        {u"&thetasym;&euro;&Omega;", u"\u03D1\u20AC\u03A9"},
        {u"&#;&#x;", u"&#;&#x;"},
        {u"no references", u"no references"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(decoded(r.text), r.expect) << narrow(r.text);
}

TEST(TextConversions, ReferencesRoundTripBeyondTheBasicPlane) {
    StrStoreW source(u"a\U0001F600\u00E9");
    int32_t count = 0;
    // count is the number of characters encoded, 3, with the pair counted once. Decoding then
    // restores the source unit for unit.
    StrStoreW encoded = EncodeNumericReferences(source, &count);
    EXPECT_EQ(str(encoded), u"&#97;&#128512;&#233;");
    EXPECT_EQ(count, 3);
    encoded.decodeCharacterReferences();
    EXPECT_EQ(str(encoded), str(source));
}

namespace {
// Counts each call through data and accepts only "custom", comparing by the given length rather
// than up to a terminator.
bool knowsCustom(const char16_t* name, int32_t length, void* data) {
    ++*static_cast<int*>(data);
    return std::u16string_view(name, size_t(length)) == u"custom";
}
} // namespace

TEST(TextConversions, UnknownReferencesCountedWithCallback) {
    int32_t r = -5;
    // With flag 2, plain text gives 0, while flag 0 gives 1 for the same text. "&amp;" gives 0
    // with flag 0.
    EXPECT_EQ(decoded(u"plain", 2, &r), u"plain");
    EXPECT_EQ(r, 0);
    decoded(u"plain", 0, &r);
    EXPECT_EQ(r, 1);
    decoded(u"&amp;", 0, &r);
    EXPECT_EQ(r, 0);

    int calls = 0;
    StrStoreW s(u"&custom; &other; &lt; & no end");
    // A name the callback accepts stays as text without being counted. "&other;" and the bare "&"
    // make 2, and "&lt;" is decoded.
    EXPECT_EQ(s.decodeCharacterReferences(2, knowsCustom, &calls), 2); // "&other;" and the bare "&"
    EXPECT_EQ(str(s), u"&custom; &other; < & no end");
    EXPECT_EQ(calls, 2); // the "&" without a later ";" is never offered

    int32_t span = 0;
    // The text starts just after the '&'. The result is the code point, and span covers through
    // the ';', 7 units for "#x263A;". On failure both are 0.
    EXPECT_EQ(StrStoreW::decodeReference(u"#x263A;rest", &span), char32_t(0x263A));
    EXPECT_EQ(span, 7);
    EXPECT_EQ(StrStoreW::decodeReference(u"nope;", &span), char32_t(0));
    EXPECT_EQ(span, 0);
}

TEST(TextConversions, BasicEntitiesAndEncoding) {
    EXPECT_EQ(str(DecodeBasicEntities(u"&amp;lt;", 1 | 2)), u"&lt;"); // one pass: no double decoding
    // With 2|4, "&lt;" and "&gt;" decode while "&quot;" stays. With 15, the upper-case "&LT;"
    // stays, as names are case-sensitive.
    EXPECT_EQ(str(DecodeBasicEntities(u"&lt;b&gt; &quot;x&quot;", 2 | 4)), u"<b> &quot;x&quot;");
    EXPECT_EQ(str(DecodeBasicEntities(u"&LT;&amp;", 15)), u"&LT;&");
    // A null source gives an empty store.
    EXPECT_EQ(str(DecodeBasicEntities(nullptr, 15)), u"");

    struct Row {
        std::u16string text;
        int32_t flags;
        std::u16string expect;
        int32_t count;
    };
    // Flag 0 encodes <, & and >, flag 2 only &, and flag 4 also the double quote. count is the
    // number of replacements made.
    const Row rows[] = {
        {u"a<b & c>\"", 0, u"a&lt;b &amp; c&gt;\"", 3},
        {u"a<b & c>\"", 2, u"a<b &amp; c>\"", 1},
        {u"a<b & c>\"", 4, u"a&lt;b &amp; c&gt;&quot;", 4},
        {u"", 0, u"", 0},
    };
    for (const Row& r : rows) {
        // The target starts as "old" and count as -1, to show both are overwritten even for empty
        // input.
        StrStoreW target(u"old"), source(r.text.c_str());
        int32_t count = -1;
        target.encodeEntities(source, &count, r.flags);
        EXPECT_EQ(str(target), r.expect);
        EXPECT_EQ(count, r.count);
    }
    StrStoreW self(u"<&>");
    // Source and target may be the same store.
    self.encodeEntities(self);
    EXPECT_EQ(str(self), u"&lt;&amp;&gt;");
}

TEST(TextConversions, RemoveTags) {
    struct Row {
        std::u16string text, expect;
        int32_t removed;
    };
    // A '>' inside a quoted attribute value does not end the tag. An unclosed tag removes
    // everything to the end and still counts once, and a lone '>' outside any tag stays.
    const Row rows[] = {
        {u"<p>Hello <b>you</b></p>", u"Hello you", 4},
        {u"<a title=\"a>b\">link</a>", u"link", 2},
        {u"<a title='x>'>t", u"t", 1},
        {u"before <unclosed rest", u"before ", 1},
        {u"no tags", u"no tags", 0},
        {u"1 > 0", u"1 > 0", 0},
    };
    for (const Row& r : rows) {
        StrStoreW s(r.text.c_str());
        EXPECT_EQ(s.removeTags(), r.removed) << narrow(r.text);
        EXPECT_EQ(str(s), r.expect) << narrow(r.text);
    }
}

TEST(TextConversions, CharsetToCodePage) {
    struct Row {
        const char16_t* name;
        int32_t cp;
    };
    // Names ignore case, and both Shift-JIS spellings map alike. Empty, null, unknown names and
    // names with extra characters give -1.
    const Row rows[] = {
        {u"utf-8", 65001},       {u"UTF-8", 65001},       {u"utf-16", 1201},       {u"utf-16be", 1201},
        {u"utf-16le", 1200},     {u"iso-8859-1", 28591},  {u"us-ascii", 20127},    {u"ISO-8859-2", 28592},
        {u"iso-8859-3", 28593},  {u"iso-8859-4", 28594},  {u"iso-8859-5", 28595},  {u"iso-8859-6", 28596},
        {u"iso-8859-7", 28597},  {u"iso-8859-8", 28598},  {u"iso-8859-9", 28599},  {u"iso-8859-15", 28605},
        {u"Shift-JIS", 932},     {u"shift_jis", 932},     {u"utf-32", 12001},      {u"utf-32be", 12001},
        {u"utf-32le", 12000},    {u"utf-7", 65000},       {u"windows-874", 874},   {u"Windows-1250", 1250},
        {u"windows-1251", 1251}, {u"windows-1252", 1252}, {u"windows-1253", 1253}, {u"windows-1257", 1257},
        {u"windows-1258", 1258}, {u"windows-1254", 1254}, {u"latin2", 28592},     {u"", -1},
        {u"x-nothing", -1},      {u"utf-8x", -1},         {nullptr, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CharsetToCodePage(r.name), r.cp) << (r.name ? narrow(r.name) : "null");
}

TEST(TextConversions, GetFileExtension) {
    struct Row {
        const char16_t* path;
        int32_t flags;
        std::u16string ext;
    };
    // With 8, a final part such as "en" or "PT-BR" is passed over when another extension precedes
    // it. 1 treats backslash and 2 treats '/' as a separator, so a dotted directory gives no
    // extension. 4 ignores the query and fragment.
    const Row rows[] = {
        {u"index.html.en", 8, u"html"},
        {u"index.html.en", 0, u"en"},
        {u"index.html.PT-BR", 8, u"html"},
        {u"index.en", 8, u"en"}, // no extension before the suffix
        {u"C:\\my.dir\\file", 1, u""},
        {u"C:\\my.dir\\file", 0, u"dir\\file"},
        {u"/home/me/my.dir/file", 2, u""},
        {u"/home/me/my.dir/file", 1, u"dir/file"},
        {u"http://host/a.b/page.php?q=1.2#frag.x", 4, u"php"},
        {u"http://host/dir/?x=y.z", 4, u""},
        {u"archive.tar.gz", 2, u"gz"},
        {u"noext", 0, u""},
        {u"trailing.", 0, u""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(str(GetFileExtension(r.path, r.flags)), r.ext) << narrow(r.path) << " " << r.flags;
}

TEST(TextConversions, AddDefaultExtension) {
    // The extension is added only when none exists. A trailing dot is completed, and a dot in a
    // directory name does not count.
    EXPECT_EQ(str(AddDefaultExtension(u"file.", u"htm", 0)), u"file.htm");
    EXPECT_EQ(str(AddDefaultExtension(u"file.txt", u"htm", 0)), u"file.txt");
    EXPECT_EQ(str(AddDefaultExtension(u"file", u"", 0)), u"file");
    EXPECT_EQ(str(AddDefaultExtension(u"/my.dir/file", u"htm", 0)), u"/my.dir/file.htm");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString existing = dir.filePath("README");
    QFile f(existing);
    // The file is created empty only so that it exists.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    StrStoreW path(existing);
    // With 1, an existing file without an extension keeps its name, while a missing one gets
    // ".htm".
    EXPECT_EQ(AddDefaultExtension(path.getString(), u"htm", 1).toQString(), existing);
    StrStoreW missing(dir.filePath("new"));
    EXPECT_EQ(AddDefaultExtension(missing.getString(), u"htm", 1).toQString(), dir.filePath("new.htm"));
}

TEST(TextConversions, UrlEncodeText) {
    struct Row {
        std::u16string text, expect;
    };
    // A space becomes '+', and other characters outside letters and digits, '.' included, become
    // lower-case %xx. é gives one escaped byte and ą two, and the surrogate pair is encoded as one
    // character, in four bytes.
    const Row rows[] = {
        {u" Lite", u"+Lite"},
        {u"9.0301", u"9%2e0301"},
        {u"a\r\nHost: x", u"a%0d%0aHost%3a+x"}, // no raw line break reaches a request
        {u"\x01\x0f\x10", u"%01%0f%10"},
        {u"\u00E9\u0105", u"%e9%c4%85"},
        {u"\U0001F600", u"%f0%9f%98%80"},
        {u"", u""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(str(UrlEncodeText(r.text.c_str())), r.expect) << narrow(r.text);
}

TEST(TextConversions, Switches) {
    struct Row {
        const char16_t* line;
        const char16_t* sw;
        int32_t found;
    };
    // The switch is matched ignoring case and only at the start of a word, so "-b0" and "x-b" do
    // not count. A quoted "-b" does, and an empty line or empty switch gives 0.
    const Row rows[] = {
        {u"-quietstart a.htm", u"-quietstart", 1},
        {u"a.htm -QuietStart", u"-quietstart", 1},
        {u"-b0", u"-b", 0},
        {u"page-b.htm -b", u"-b", 1}, // a later occurrence counts too
        {u"x \"-b\" y", u"-b", 1},
        {u"x-b", u"-b", 0},
        {u"", u"-b", 0},
        {u"-b", u"", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HasSwitch(r.line, r.sw), r.found) << narrow(r.line);

    // The result is the start of the item equal to the word: with 0 case is ignored ("Bold" at 2),
    // with 1 only the exact "bold" at 5 matches. Part of a longer item is no match.
    EXPECT_EQ(FindDelimitedWord(u"a,Bold,b", u"bold", u',', 0), 2);
    EXPECT_EQ(FindDelimitedWord(u"abold,bold", u"bold", u',', 0), 6);
    EXPECT_EQ(FindDelimitedWord(u"bold,Bold", u"bold", u',', 1), 5);
    EXPECT_EQ(FindDelimitedWord(u"bolder", u"bold", u',', 0), -1);

    struct RemoveRow {
        std::u16string line;
        const char16_t* sw;
        int32_t flags, result;
        std::u16string expect;
    };
    // Without SwitchWithoutValue the token after the switch goes too, even a quoted one. The
    // result is 2 when the switch was removed and 1 when it was absent.
    const RemoveRow removes[] = {
        {u"-quietstart \"C:\\a b.htm\"", u"-quietstart", 0, 2, u""},
        {u"x.htm -b 5 y.htm", u"-b", 0, 2, u"x.htm y.htm"},
        {u"-quietstart a.htm", u"-quietstart", 0, 2, u""},
        {u"-quietstart a.htm", u"-quietstart", StrStoreW::SwitchWithoutValue, 2, u"a.htm"},
        {u"a \"-x\" b c", u"-x", 0, 2, u"a c"},
        {u"abc", u"-x", 0, 1, u"abc"},
    };
    for (const RemoveRow& r : removes) {
        StrStoreW s(r.line.c_str());
        EXPECT_EQ(s.removeSwitch(r.sw, r.flags), r.result) << narrow(r.line);
        EXPECT_EQ(str(s), r.expect) << narrow(r.line);
    }
}

TEST(TextConversions, CheckNumberText) {
    struct Row {
        const char16_t* text;
        int32_t flags, result;
    };
    // Without 0x100 the result is 1 or 0; with 0x100, failures return negative codes from -4 to
    // -8, fixed per row. 1|2 accepts surrounding spaces, 4 a leading minus, 0x10 one decimal point
    // and 0x40 a trailing '%'. Adding 0x200 lets "150%" pass.
    const Row rows[] = {
        {u"123", 0, 1},
        {u"", 0, 0},
        {u"12a", 0, 0},
        {u"-1", 0, 0},
        {u"1.5", 0, 0},
        {u" 12 ", 1 | 2, 1},
        {u" 12", 0, 0},
        {u"-12", 4, 1},
        {u"12", 8, 0},
        {u"1-2", 4, 0},
        {u"1.5", 0x10, 1},
        {u"1.2.3", 0x10, 0},
        {u"15", 0x20, 0},
        {u"50%", 0x40, 1},
        {u"50", 0x80, 0},
        {u"50%", 0, 0},
        {u"12", 0x100, 0},
        {u"12", 8 | 0x100, -4},
        {u"12", 0x20 | 0x100, -5},
        {u"12", 0x80 | 0x100, -6},
        {u"", 0x100, -8},
        {u"12x", 0x100, -7},
        {u"1.2.3", 0x10 | 0x100, -7},
        {u"150%", 0x40 | 0x100 | 0x200, 1},
        {u"99.5%", 0x50 | 0x100 | 0x200, 0},
        {u"150%", 0x40 | 0x100, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckNumberText(r.text, r.flags), r.result) << narrow(r.text) << " flags " << r.flags;
}

TEST(TextConversions, NumbersNamesListsAndPlurals) {
    const char16_t* end = nullptr;
    const char16_t* text = u"  -42px";
    // Leading blanks are skipped, and end is set after the last digit, offset 5, before "px".
    EXPECT_EQ(ParseInteger(text, &end), -42);
    EXPECT_EQ(end, text + 5);
    // An overflowing value clamps to 2147483647, and text without digits gives 0.
    EXPECT_EQ(ParseInteger(u"99999999999"), 2147483647);
    EXPECT_EQ(ParseInteger(u"none"), 0);

    struct NameRow {
        const char16_t* text;
        int32_t kind;
        bool result;
    };
    // Kind 1 rejects '-' and non-ASCII letters but accepts a leading digit, '_' and empty text.
    // Kind 2 accepts digits only, empty included, and kind 3 gives false for "x".
    const NameRow names[] = {
        {u"my-name2", 1, false}, {u"2name", 1, true},          {u"na_me", 1, true},
        {u"", 1, true},          {u"\u017Ca\u0142", 1, false}, {u"123", 2, true},
        {u"", 2, true},          {u"12a", 2, false},           {u"x", 3, false},
    };
    for (const NameRow& r : names)
        EXPECT_EQ(CheckNameOrNumber(r.text, r.kind), r.result) << narrow(r.text) << " " << r.kind;

    const char16_t* list[] = {u"html", u"Htm", u"php", u""};
    // With 0 the match ignores case; with 1 only the exact "Htm" matches.
    EXPECT_TRUE(IsInStringList(u"HTM", list, 0));
    EXPECT_FALSE(IsInStringList(u"HTM", list, 1));
    EXPECT_TRUE(IsInStringList(u"Htm", list, 1));
    EXPECT_FALSE(IsInStringList(u"css", list, 0));

    // A count of 1 keeps the word singular, 0 and 2 add 's', and null gives an empty store.
    EXPECT_EQ(str(MakePlural(u"error", 1)), u"error");
    EXPECT_EQ(str(MakePlural(u"error", 0)), u"errors");
    EXPECT_EQ(str(MakePlural(u"error", 2)), u"errors");
    EXPECT_EQ(str(MakePlural(nullptr, 2)), u"");
}
