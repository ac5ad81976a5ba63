// StrStoreW: its capacity rules, assignment and appending (including from its own text), the ANSI and
// code-page conversions with their failure notice, and the editing and searching operations.
#include "StrStoreW.h"

#include "CodePages.h"
#include "DialogSeam.h"
#include "Exception.h"
#include "FailureNotice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
// Copies the viewed text into an owned std::u16string, so the result stays valid after the store
// changes and gtest can compare and print it.
std::u16string str(const StrStoreW& s) {
    return std::u16string(s.view());
}
std::u16string repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

// Fills a string with n characters while keeping the capacity exact (through the constructor).
StrStoreW sized(size_t n) {
    // The temporary u16string lives until the end of the full expression, so the constructor reads
    // a valid c_str(). Below 32 characters the capacity is still 32 (see CapacityOnConstruction),
    // so "exact" holds only for longer texts.
    return StrStoreW(repeat(u'x', n).c_str());
}

// ANSI tests run with a known ANSI code page, whatever the machine's locale.
struct AnsiPage {
    // The override is set on construction and reset with 0 on destruction, so it applies only
    // within the test that declares it, even when a fatal ASSERT leaves that test early.
    explicit AnsiPage(int32_t cp) { platform::setAnsiCodePageOverride(cp); }
    ~AnsiPage() { platform::setAnsiCodePageOverride(0); }
};

// Collects each failure notice as a (caption, text) pair. The lambda captures this, so a recorder
// must stay where it was built while its handler is installed.
struct NoticeRecorder {
    std::vector<std::pair<QString, QString>> notices;
    // Declared after notices, so the vector exists before the handler can append to it and is
    // destroyed only after the handler's scope has ended.
    platform::ScopedFailureNoticeHandler scope{
        [this](const QString& caption, const QString& text) { notices.emplace_back(caption, text); }};
};
} // namespace

// Default and null-pointer construction both reserve 32 units, and a text of n characters gets the
// larger of 32 and n + 1: 40 characters give 41, while 10 give 32.
TEST(StrStoreW, CapacityOnConstruction) {
    EXPECT_EQ(StrStoreW().getAllocSize(), 32u);
    EXPECT_EQ(StrStoreW(static_cast<const char16_t*>(nullptr)).getAllocSize(), 32u);
    EXPECT_EQ(sized(40).getAllocSize(), 41u);
    EXPECT_EQ(sized(10).getAllocSize(), 32u);
    StrStoreW empty;
    // A copy of an empty default store gets capacity 1, not 32: by the copy rule tested next, 2*0
    // < 32, so only the terminator's unit is kept.
    EXPECT_EQ(StrStoreW(empty).getAllocSize(), 1u);
    // A copy keeps the source's capacity unless that is more than twice the text.
    StrStoreW half = sized(20); // capacity 32, 2*20 >= 32
    EXPECT_EQ(StrStoreW(half).getAllocSize(), 32u);
    StrStoreW sparse = sized(10); // capacity 32, 2*10 < 32
    EXPECT_EQ(StrStoreW(sparse).getAllocSize(), 11u);
    // The shrunk 11-unit copy still holds all ten characters plus the terminator.
    EXPECT_EQ(str(StrStoreW(sparse)), repeat(u'x', 10));
}

// Each row starts from a full buffer, so one appended character forces growth. The rows fix the
// new capacities: 500 filled grows to 502, 1500 to 2502 (1000 spare), 20000 to 30002 and 200000 to
// 300002 (half as much again as the text).
TEST(StrStoreW, AppendGrowthSteps) {
    struct Row {
        size_t filled;
        uint32_t capacity;
    };
    for (Row r : {Row{500, 502}, Row{1500, 2502}, Row{20000, 30002}, Row{200000, 300002}}) {
        StrStoreW s = sized(r.filled); // capacity is exactly filled + 1: full
        ASSERT_EQ(s.getAllocSize(), r.filled + 1);
        s.appendCharacter(u'y');
        EXPECT_EQ(s.getAllocSize(), r.capacity) << r.filled;
        EXPECT_EQ(s.getStringLength(), int32_t(r.filled + 1));
        // The new character sits at index filled with a zero after it, so growth copied the old
        // text and kept the terminator.
        EXPECT_EQ(s.getString()[r.filled], u'y');
        EXPECT_EQ(s.getString()[r.filled + 1], 0);
    }
}

// Starting from a 2000-unit buffer, assigning 10 or 126 characters drops the capacity to 1024,
// while 127 or 200 keep 2000, so the boundary lies between 126 and 127. A longer text gets exactly
// length + 1. A 1001-unit buffer is kept even for 10 characters.
TEST(StrStoreW, AssignmentGivesLargeBuffersBack) {
    struct Row {
        size_t before;
        size_t assigned;
        uint32_t capacity;
    };
    for (Row r : {Row{1999, 10, 1024}, Row{1999, 200, 2000}, Row{1999, 2500, 2501}, Row{1999, 126, 1024},
                  Row{1999, 127, 2000}, Row{1000, 10, 1001}}) {
        StrStoreW s = sized(r.before);
        std::u16string t = repeat(u'a', r.assigned);
        s.setString(t.c_str());
        EXPECT_EQ(s.getAllocSize(), r.capacity) << r.before << " " << r.assigned;
        EXPECT_EQ(str(s), t);
    }
}

TEST(StrStoreW, OwnTextMayBeTheSource) {
    StrStoreW s(u"abcdef");
    // The source is the destination itself. The doubled result shows that exactly the six original
    // characters were copied once, not the growing text.
    s.appendStore(s);
    EXPECT_EQ(str(s), u"abcdefabcdef");
    s += s; // also through the operator, and with a reallocation
    EXPECT_EQ(str(s), u"abcdefabcdefabcdefabcdef");

    StrStoreW r(u"0123456789");
    // Both ends of setRange are included: positions 3 to 6 give four characters, "3456".
    r.setRange(r.getString() + 3, r.getString() + 6);
    EXPECT_EQ(str(r), u"3456");

    StrStoreW sub(u"abcdef");
    // A last index of -1 reaches the end of the text: from index 2 of "abcdef" that is "cdef". The
    // stored length must follow the new text.
    sub.setSubString(sub, 2, -1);
    EXPECT_EQ(str(sub), u"cdef");
    EXPECT_EQ(sub.getStringLength(), 4);

    StrStoreW shifted(u"hello world");
    // The pointer at offset 6 points into the store's own buffer, and the expected result is the
    // tail starting at "world".
    shifted.setString(shifted.getString() + 6);
    EXPECT_EQ(str(shifted), u"world");

    StrStoreW big = sized(3000); // a range inside a large buffer must not be freed under our feet
    // The inclusive range 5 to 14 gives ten characters. That is small enough against the 3001-unit
    // buffer for a shrinking assignment, as in AssignmentGivesLargeBuffersBack, to come into play.
    big.setRange(big.getString() + 5, big.getString() + 14);
    EXPECT_EQ(str(big), repeat(u'x', 10));
}

TEST(StrStoreW, AssigningOperations) {
    StrStoreW s(u"old");
    // A null pointer empties the store rather than failing.
    s.setString(nullptr);
    EXPECT_EQ(str(s), u"");
    // The count limits the copy to three of the six characters.
    s.setString(u"abcdef", 3);
    EXPECT_EQ(str(s), u"abc");
    EXPECT_EQ(str(s.assignCharacter(u'Z')), u"Z");
    const char16_t* text = u"range";
    s.setRange(text + 1, text + 3);
    EXPECT_EQ(str(s), u"ang");
    s.setRange(text + 3, text + 1); // first after last
    EXPECT_EQ(str(s), u"");
    // A null start pointer also gives an empty text.
    s.setRange(nullptr, text);
    EXPECT_EQ(str(s), u"");
    StrStoreW src(u"abcdef");
    struct Row {
        int32_t first, last;
        std::u16string expect;
    };
    // The rows show that last is inclusive and clamped to the end (4 to 99 gives "ef"). A first
    // index equal to the length gives empty, and so does a first index after last.
    for (const Row& r :
         {Row{0, 0, u"a"}, Row{1, 3, u"bcd"}, Row{4, 99, u"ef"}, Row{6, -1, u""}, Row{3, 2, u""}}) {
        s.setSubString(src, r.first, r.last);
        EXPECT_EQ(str(s), r.expect) << r.first << "," << r.last;
    }
}

TEST(StrStoreW, BufferSize) {
    StrStoreW s(u"keep");
    // Asking for five units with '-' gives four fill characters plus the terminator; the old text
    // is dropped.
    ASSERT_TRUE(s.setBufferSize(5, u'-'));
    EXPECT_EQ(str(s), u"----");
    ASSERT_TRUE(s.setBufferSize(100));
    // A size of 100 gives a length of 99, because the size counts the terminator.
    EXPECT_EQ(s.getStringLength(), 99);
    EXPECT_EQ(s.getAllocSize(), 100u);
    EXPECT_EQ(s.getString()[0], 0); // zero-filled, never uninitialised
    EXPECT_EQ(s.getString()[99], 0);
    // Size 0 returns true but leaves the store as it was, so the length stays 99.
    ASSERT_TRUE(s.setBufferSize(0));
    EXPECT_EQ(s.getStringLength(), 99);
}

TEST(StrStoreW, AppendingOperations) {
    StrStoreW s;
    s.appendString(u"ab");
    // A null pointer and a count of 0 both append nothing, while a count of 2 takes only "cd".
    s.appendString(nullptr);
    s.appendString(u"cdef", 2);
    s.appendString(u"zz", 0);
    // Appending character 0 adds nothing, as the expected text has no zero unit between "d" and
    // "!". INT32_MIN is written in full as -2147483648.
    s.appendCharacter(0).appendCharacter(u'!').appendInteger(-42).appendInteger(INT32_MIN);
    // The largest uint32_t value comes out unsigned, with no wrap to -1.
    s.appendUnsigned(4294967295u);
    EXPECT_EQ(str(s), u"abcd!-42-21474836484294967295");
    StrStoreW t(u"x");
    t += StrStoreW(u"y");
    EXPECT_EQ(str(t), u"xy");
}

TEST(StrStoreW, QStringRoundTripIsLossless) {
    static const char16_t units[] = u"za\u017C\u00F3\u0142\u0107 \U0001F600 \u0000end";
    QString q = QString::fromUtf16(units, qsizetype(std::size(units) - 1)); // an embedded 0 included
    q.append(QChar(0xD800)); // even a lone surrogate survives: both sides hold the same units
    StrStoreW s(q);
    // The length counts UTF-16 units, as QString::size does, so the emoji's surrogate pair counts
    // as two units.
    EXPECT_EQ(s.getStringLength(), q.size());
    EXPECT_EQ(s.toQString(), q);
    StrStoreW t;
    // setQString on an existing store must give the same units as construction from the QString.
    t.setQString(q);
    EXPECT_EQ(t.toQString(), q);
}

TEST(StrStoreW, AnsiConversions) {
    AnsiPage page(1250);
    // The narrow constructor reads bytes through the ANSI page fixed above, so the expected text
    // holds on any machine.
    StrStoreW s("za\xBF\xF3\xB3\xE6");
    EXPECT_EQ(str(s), u"za\u017C\u00F3\u0142\u0107");
    // The literal is split because a hex escape takes every hex digit that follows it: written
    // together, "\xF3d" would be one escape, not the byte followed by 'd'.
    s.appendNarrow(" \xA3\xF3"
                   "d\x9F");
    EXPECT_EQ(str(s), u"za\u017C\u00F3\u0142\u0107 \u0141\u00F3d\u017A");
    // The narrow count works like the wide one: three bytes give three characters.
    s.setStringA("abcdef", 3);
    EXPECT_EQ(str(s), u"abc");
    s.setStringA(nullptr);
    EXPECT_EQ(str(s), u"");
    const char* bytes = "xyz\xB9w";
    // setRangeA includes both ends like setRange, so bytes 2 and 3 give two characters.
    s.setRangeA(bytes + 2, bytes + 3);
    EXPECT_EQ(str(s), u"z\u0105");
    // assignNarrow returns the store itself, so its result can be read in the same expression.
    EXPECT_EQ(str(s.assignNarrow("\xEA")), u"\u0119");
}

TEST(StrStoreW, NarrowCopyIsKeptWhileTheTextIsUnchanged) {
    AnsiPage page(1252);
    StrStoreW s(u"caf\u00E9 \u0105");
    // getStringA returns a narrow copy held by the store, and a second call with unchanged text
    // returns the very same pointer.
    const char* a = s.getStringA();
    EXPECT_STREQ(a, "caf\xE9 ?"); // U+0105 has no place in 1252
    EXPECT_EQ(s.getStringA(), a);
    s.appendCharacter(u'!');
    // After an edit the narrow copy shows the new text. Only the contents are checked here, not
    // whether the address moved.
    const char* b = s.getStringA();
    EXPECT_STREQ(b, "caf\xE9 ?!");
    StrStoreW empty;
    // An empty store gives an empty narrow string, not a null pointer.
    EXPECT_STREQ(empty.getStringA(), "");
}

TEST(StrStoreW, SetStringFromCodePage) {
    NoticeRecorder rec;
    StrStoreW s(u"previous");
    // Empty input returns 0 and still clears the previous text.
    EXPECT_EQ(s.setStringFromCodePage("", 0, 65001), 0);
    EXPECT_EQ(str(s), u"");
    // A null pointer with a nonzero count also returns 0. Neither of these empty cases raises a
    // notice.
    EXPECT_EQ(s.setStringFromCodePage(nullptr, 5, 1252), 0);
    EXPECT_TRUE(rec.notices.empty());

    struct Row {
        std::string bytes;
        int32_t cp;
        std::u16string text;
    };
    // The bytes are passed with an explicit count, and the result is the number of UTF-16 units
    // written. In the last row, substr(2) drops the first two bytes, leaving one two-byte unit for
    // page 1200.
    const Row rows[] = {
        {"\xC5\xBC\xC3\xB3\xC5\x82w", 65001, u"\u017C\u00F3\u0142w"},
        {"\x80\x81\x8D\x8F\x90\x9D", 1252, u"\u20AC\u0081\u008D\u008F\u0090\u009D"},
        {std::string("a\0b", 3), 1252, std::u16string(u"a\0b", 3)}, // the count rules, not a terminator
        {"\x93\xFA\x96\x7B", 932, u"\u65E5\u672C"},
        {std::string("\xFF\xFE"
                     "A\0",
                     4)
             .substr(2),
         1200, u"A"},
    };
    for (const Row& r : rows) {
        int64_t n = s.setStringFromCodePage(r.bytes.data(), r.bytes.size(), r.cp);
        EXPECT_EQ(n, int64_t(r.text.size())) << r.cp;
        EXPECT_EQ(str(s), r.text) << r.cp;
    }
    // Successful conversions never reach the notice handler.
    EXPECT_TRUE(rec.notices.empty());
}

TEST(StrStoreW, UnknownCodePageShowsTheNoticeAndKeepsOnlyTheBytes) {
    AnsiPage page(1252);
    NoticeRecorder rec;
    StrStoreW s(u"old document text");
    const char bytes[] = "new\xE9tail-not-given";
    // Only four bytes are passed, so the rest of the array is never read. Conversion with 4242
    // fails and 0 is returned. The fallback reads those bytes as ANSI, which is why the page is
    // fixed above.
    EXPECT_EQ(s.setStringFromCodePage(bytes, 4, 4242), 0);
    // Exactly one notice is expected, carrying the caption and message checked below.
    ASSERT_EQ(rec.notices.size(), 1u);
    EXPECT_EQ(rec.notices[0].first, QStringLiteral("Error"));
    EXPECT_EQ(rec.notices[0].second,
              QStringLiteral(
                  "StrStoreW::setStringFromCodePage(): MultiByteToWideChar() failed with codepage 4242"));
    EXPECT_EQ(str(s), u"new\u00E9"); // exactly the given bytes, read as ANSI; nothing of the old text
}

TEST(StrStoreW, ReplaceOperations) {
    StrStoreW s(u"aaa");
    // Matches are taken left to right without overlap: "aaa" has one "aa" at index 0, leaving
    // "ba".
    EXPECT_EQ(s.replaceAll(u"aa", u"b", true), 1);
    EXPECT_EQ(str(s), u"ba");
    // An empty pattern replaces nothing and returns 0, but a null pattern returns -1.
    EXPECT_EQ(s.replaceAll(u"", u"x", true), 0);
    EXPECT_EQ(s.replaceAll(nullptr, u"x", true), -1);
    StrStoreW m(u"One one ONE");
    // With false as the last argument, matching ignores case, so all three spellings are replaced.
    EXPECT_EQ(m.replaceAll(u"one", u"2", false), 3);
    EXPECT_EQ(str(m), u"2 2 2");
    StrStoreW c(u"One one");
    // A null replacement deletes each match. Matching is case-sensitive, so only the lower-case
    // "one" goes.
    EXPECT_EQ(c.replaceAll(u"one", nullptr, true), 1);
    EXPECT_EQ(str(c), u"One ");
    StrStoreW e;
    EXPECT_EQ(e.replaceAll(u"a", u"b", true), 0);

    StrStoreW tag(u"<br class=\"x\"><img src=\"a.png\">");
    // replaceLast changes only the final match: the '>' closing the img tag, not the one after the
    // br tag.
    EXPECT_EQ(tag.replaceLast(u">", u" />"), 1);
    EXPECT_EQ(str(tag), u"<br class=\"x\"><img src=\"a.png\" />");
    StrStoreW last(u"Abc abc");
    // replaceLast ignores case here: "ABC" matches the later "abc", and null deletes it.
    EXPECT_EQ(last.replaceLast(u"ABC", nullptr), 1);
    EXPECT_EQ(str(last), u"Abc ");
    EXPECT_EQ(last.replaceLast(u"zz", u"y"), 0);
    // An empty pattern gives -1 here, where replaceAll gives 0.
    EXPECT_EQ(last.replaceLast(u"", u"y"), -1);
    EXPECT_EQ(e.replaceLast(u"a", u"y"), 0);

    StrStoreW ch(u"a-b-c");
    // The return value is the number of characters changed.
    EXPECT_EQ(ch.replaceCharacter(u'-', u'+'), 2);
    EXPECT_EQ(str(ch), u"a+b+c");
}

TEST(StrStoreW, Trim) {
    struct Row {
        std::u16string text;
        int32_t mode;
        std::u16string expect;
    };
    // Mode 2 trims only the end, mode 1 only the start and mode 0 both. The U+00A0 and U+3000 row
    // shows that these characters count as blanks too.
    const Row rows[] = {
        {u"   ", 2, u""},    {u" a ", 2, u" a"},          {u" a ", 1, u"a "},    {u" a ", 0, u"a"},
        {u"\t\r\n", 1, u""}, {u"\u00A0x\u3000", 0, u"x"}, {u"none", 0, u"none"}, {u"", 0, u""},
    };
    for (const Row& r : rows) {
        StrStoreW s(r.text.c_str());
        s.trim(r.mode);
        EXPECT_EQ(str(s), r.expect);
    }
    StrStoreW untouched(u"abc");
    const char16_t* before = untouched.getString();
    // Calling trim() with no argument on text that has no blanks leaves the buffer pointer
    // unchanged, so nothing was reallocated.
    untouched.trim();
    EXPECT_EQ(untouched.getString(), before);
}

TEST(StrStoreW, TakeFirstToken) {
    struct Row {
        std::u16string source;
        int32_t flags;
        std::u16string token, rest;
    };
    // In these rows, leading blanks are skipped. Flag 1 removes the token from the source and
    // leaves the rest, including its leading blank; without flag 1 the source is unchanged. Flag 4
    // drops the enclosing quotes from the token. A quote inside a word also starts a group.
    const Row rows[] = {
        {u"-Quit", 1, u"-Quit", u""},
        {u"  open \"a b.htm\" x", 2 | 1, u"open", u" \"a b.htm\" x"},
        {u"\"a b.htm\" x", 2 | 4, u"a b.htm", u"\"a b.htm\" x"},
        {u"\"a b.htm\" x", 2 | 1, u"\"a b.htm\"", u" x"},
        {u"\"a b\"", 0, u"\"a", u"\"a b\""}, // without flag 2 a quote does not group
        {u"x\"y z\" w", 2 | 1, u"x\"y z\"", u" w"},
        {u"\"a\tb\" c", 2 | 1, u"\"a", u"\tb\" c"}, // only plain spaces join a quoted run
        {u"\"a\tb\nc d\" e", 8 | 2 | 1, u"\"a\tb\nc d\"", u" e"}, // unless flag 8 says every blank does
        {u"   ", 1, u"", u""},
        {u"one\ttwo", 1, u"one", u"\ttwo"},
    };
    for (const Row& r : rows) {
        // The token starts as "stale" to prove it is overwritten, even when the new token is
        // empty.
        StrStoreW source(r.source.c_str()), token(u"stale");
        int32_t n = token.takeFirstToken(source, r.flags);
        EXPECT_EQ(str(token), r.token) << std::string(r.source.begin(), r.source.end());
        // The return value is the token's length.
        EXPECT_EQ(n, int32_t(r.token.size()));
        EXPECT_EQ(str(source), r.rest) << std::string(r.source.begin(), r.source.end());
    }
}

TEST(StrStoreW, QuotesAndWhitespace) {
    StrStoreW q(u"\"inner\" tail");
    // removeQuotes keeps only the text between the first pair of quotes and drops what follows. It
    // returns true when a closing quote exists.
    EXPECT_TRUE(q.removeQuotes());
    EXPECT_EQ(str(q), u"inner");
    StrStoreW unclosed(u"\"open");
    // Without a closing quote it returns false and leaves the text as it was.
    EXPECT_FALSE(unclosed.removeQuotes());
    EXPECT_EQ(str(unclosed), u"\"open");

    struct Row {
        std::u16string text;
        int32_t flags;
        std::u16string expect;
    };
    // Each run of spaces, tabs and line breaks becomes one space, including a leading run. With
    // flag 1, runs inside single or double quotes stay as they are, a double quote inside single
    // quotes does not end them, and an unclosed quote leaves the rest untouched.
    const Row rows[] = {
        {u"a  \t b\r\n\nc", 0, u"a b c"},
        {u"a \"x   y\"  b", 1, u"a \"x   y\" b"},
        {u"a 'x   \"  y'  b", 1, u"a 'x   \"  y' b"},
        {u"a \"x   y\"  b", 0, u"a \"x y\" b"},
        {u"a \"never  closed", 1, u"a \"never  closed"},
        {u"  lead", 0, u" lead"},
    };
    for (const Row& r : rows) {
        StrStoreW s(r.text.c_str());
        // The return value is 0 in every row.
        EXPECT_EQ(s.collapseWhitespace(r.flags), 0);
        EXPECT_EQ(str(s), r.expect);
    }
}

TEST(StrStoreW, CuttingOperations) {
    StrStoreW t(u"name=value");
    // truncateAt cuts at the first '=' and returns its index. It returns -1 when the character is
    // absent, leaving the text alone.
    EXPECT_EQ(t.truncateAt(u'='), 4);
    EXPECT_EQ(str(t), u"name");
    EXPECT_EQ(t.truncateAt(u'#'), -1);
    EXPECT_EQ(str(t), u"name");

    struct Row {
        std::u16string text;
        int32_t count, flags, result;
        std::u16string expect;
    };
    // With flag 4 the removal from the start clamps to the length (count 5 on "abc" removes 3).
    // With flag 1 alone, a count not below the length removes nothing. Flag 2 strips a leading run
    // of spaces and bars, unless that run is the whole text. Flags 0 do nothing.
    const Row rows[] = {
        {u"abcdef", 2, 1, 2, u"abcd"}, {u"abc", 4, 1, 0, u"abc"}, {u"abc", 0, 1, 0, u"abc"},
        {u" | |x", 0, 2, 4, u"x"},     {u" | ", 0, 2, 0, u" | "}, {u"x", 0, 2, 0, u"x"},
        {u"abcdef", 2, 4, 2, u"cdef"}, {u"abc", 5, 4, 3, u""},    {u"abc", 2, 0, 0, u"abc"},
        {u"abc", 3, 1 | 4, 3, u""},
    };
    for (const Row& r : rows) {
        StrStoreW s(r.text.c_str());
        EXPECT_EQ(s.removeCharacters(r.count, r.flags), r.result) << r.flags;
        EXPECT_EQ(str(s), r.expect) << r.flags;
    }
    StrStoreW e(u"page.HTML");
    // With 1 the ending's case is ignored, and the number of characters removed is returned. Once
    // ".html" is gone, ".htm" no longer matches and 0 is returned.
    EXPECT_EQ(e.removeEnding(u".html", 1), 5);
    EXPECT_EQ(str(e), u"page");
    EXPECT_EQ(e.removeEnding(u".htm", 1), 0);
}

TEST(StrStoreW, CaseFolding) {
    StrStoreW s(u"Za\u017B\u00F3\u0141 x1");
    s.toUpper();
    EXPECT_EQ(str(s), u"ZA\u017B\u00D3\u0141 X1");
    s.toLower();
    EXPECT_EQ(str(s), u"za\u017C\u00F3\u0142 x1");
    StrStoreW c(u"AbC\u0104");
    // The counts are characters changed: lowering changes A, C and U+0104, so 3. Upper-casing then
    // changes all four, and a second call changes none.
    EXPECT_EQ(c.toLowerCount(), 3);
    EXPECT_EQ(str(c), u"abc\u0105");
    EXPECT_EQ(c.toUpperCount(), 4);
    EXPECT_EQ(c.toUpperCount(), 0);
    // A letter beyond U+FFFF (Deseret capital and small long I) changes as one character and its pair
    // stays whole; a lone surrogate is left as it is.
    StrStoreW d(u"\U00010400x\xD801");
    EXPECT_EQ(d.toLowerCount(), 1);
    EXPECT_EQ(str(d), u"\U00010428x\xD801");
    // A surrogate pair counts as one changed letter, so lowering gives 1 and upper-casing the pair
    // and x gives 2.
    EXPECT_EQ(d.toUpperCount(), 2);
    EXPECT_EQ(str(d), u"\U00010400X\xD801");
}

TEST(StrStoreW, Find) {
    StrStoreW s(u"Index.HTML");
    struct Row {
        const char16_t* pattern;
        int32_t flags, result;
    };
    // Flag 4 ignores case, and flag 2 accepts only a match that ends the text. So "index" at the
    // start fails with 2|4, while an empty pattern with flag 2 matches at the end, index 10.
    const Row rows[] = {
        {u".html", 4 | 2, 5},
        {u".html", 2, -1},
        {u".HTML", 2, 5},
        {u".html", 4, 5},
        {u".html", 0, -1},
        {u"x", 0, 4},
        {u"I", 4, 0},
        {u"", 2, 10},
        {u"", 0, -1},
        {nullptr, 0, -1},
        {u"Index.HTMLx", 0, -1},
        {u"index", 2 | 4, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(s.find(r.pattern, r.flags), r.result) << r.flags;
        // The member find and the free FindInText must agree on every row.
        EXPECT_EQ(FindInText(s.getString(), r.pattern, r.flags), r.result) << r.flags;
    }
    EXPECT_EQ(FindInText(nullptr, u"a", 0), -1);
}

TEST(StrStoreW, FreeSearchFunctions) {
    const char16_t* text = u"The title Title TITLE";
    // FindSubString is case-sensitive, so the first "Title" is at 10; FindSubStringNoCase finds
    // the lower-case "title" at 4 first.
    EXPECT_EQ(FindSubString(text, u"Title"), 10);
    EXPECT_EQ(FindSubStringNoCase(text, u"TITLE"), 4);
    // With "title" it returns 10, the "Title" spelling, not the lower-case match at 4.
    EXPECT_EQ(FindSubStringUpperFirst(text, u"title"), 10);
    EXPECT_EQ(FindSubStringUpperFirst(text, u"xyz"), -1);
    // With 0 the last match of any case is "TITLE" at 16; with 2 it is the exact "title" at 4.
    EXPECT_EQ(FindLastSubString(text, u"title", 0), 16);
    EXPECT_EQ(FindLastSubString(text, u"title", 2), 4);
    EXPECT_EQ(FindLastSubString(text, u"", 0), -1);
    EXPECT_EQ(FindLastSubString(nullptr, u"a", 0), -1);
    // The last match may overlap an earlier one: in "aaa" it starts at 1.
    EXPECT_EQ(FindLastSubString(u"aaa", u"aa", 2), 1);
    // The search starts at the given index, so from 1 the next 'T' is at 10. A start past the end
    // gives -1.
    EXPECT_EQ(FindCharacterFrom(text, u'T', 1), 10);
    EXPECT_EQ(FindCharacterFrom(text, u'T', 100), -1);
    // FindLastCharacter returns a pointer, not an index: the last 'T' is at offset 18.
    EXPECT_EQ(FindLastCharacter(text, u'T'), text + 18);
    EXPECT_EQ(FindLastCharacter(text, u'#'), nullptr);
    EXPECT_EQ(FindLastCharacter(nullptr, u'#'), nullptr);
    // The third argument 1 makes the comparison ignore case, while 0 requires exact case.
    EXPECT_TRUE(TextEndsWith(u"file.HTM", u".htm", 1));
    EXPECT_FALSE(TextEndsWith(u"file.HTM", u".htm", 0));
    EXPECT_TRUE(TextEndsWithNoCase(u"file.HTM", u".Htm"));
    EXPECT_FALSE(TextEndsWith(nullptr, u"x"));
    EXPECT_FALSE(TextEndsWith(u"x", nullptr));
}

TEST(StrStoreW, MembersAboutCharactersAndEndings) {
    StrStoreW s(u"value  ");
    EXPECT_TRUE(s.hasCharacter(u'u'));
    EXPECT_FALSE(s.hasCharacter(u'z'));
    // Character 0 is not reported as present, although the terminator is stored.
    EXPECT_FALSE(s.hasCharacter(0));
    // Trailing spaces are skipped to reach 'e'. A text of spaces only gives 0.
    EXPECT_EQ(s.lastNonSpaceCharacter(), u'e');
    EXPECT_TRUE(s.endsWithSpace());
    EXPECT_EQ(StrStoreW(u"  ").lastNonSpaceCharacter(), 0);
    EXPECT_FALSE(StrStoreW().endsWithSpace());
    StrStoreW f(u"index.HTML");
    EXPECT_TRUE(f.endsWithNoCase(u".html"));
    EXPECT_FALSE(f.endsWithCase(u".html"));
    EXPECT_TRUE(f.endsWith(u".HTML"));
    // A null suffix gives false, while an empty suffix counts as an ending.
    EXPECT_FALSE(f.endsWith(nullptr));
    EXPECT_TRUE(f.endsWith(u""));

    StrStoreW item(u"PHP");
    // Only a whole item of the comma list matches, and the result is that item's start: "php"
    // starts at 5, and "phpx" is no match. With 1 case is ignored; with 0, "PHP" misses "php".
    EXPECT_EQ(item.findInCommaList(u"html,php,css", 1), 5);
    EXPECT_EQ(item.findInCommaList(u"html,phpx,css", 1), -1);
    EXPECT_EQ(item.findInCommaList(u"php", 1), 0);
    EXPECT_EQ(item.findInCommaList(u"html,php", 0), -1);
    // An empty store does not match the empty items of ",,".
    EXPECT_EQ(StrStoreW().findInCommaList(u",,", 1), -1);
}

TEST(StrStoreW, SwapByteOrder) {
    std::string be("\0A\x01\x05", 4);
    // The count 2 is in 16-bit units, so both byte pairs of the four-byte buffer are swapped. The
    // call returns 0.
    EXPECT_EQ(SwapByteOrder(be.data(), 2), 0);
    EXPECT_EQ(be, std::string("A\0\x05\x01", 4));
}

TEST(StrStoreW, CopiesAndMovesAreIndependent) {
    StrStoreW a(u"first");
    StrStoreW b(a);
    b.appendString(u"!");
    EXPECT_EQ(str(a), u"first");
    StrStoreW c(std::move(b));
    EXPECT_EQ(str(c), u"first!");
    EXPECT_EQ(str(b), u""); // moved-from strings stay usable
    b.appendString(u"again");
    EXPECT_EQ(str(b), u"again");
    a = c;
    EXPECT_EQ(str(a), u"first!");
    // Self-assignment keeps the text intact.
    a = a;
    EXPECT_EQ(str(a), u"first!");
}

// A random sequence of operations against std::u16string as the model: catches off-by-one errors in the
// buffer handling that the tables above would miss.
TEST(StrStoreW, BehavesLikeAPlainStringUnderRandomEdits) {
    // A fixed seed makes every run take the same steps, so a reported step number can be
    // reproduced.
    std::mt19937 rng(20061201);
    const std::u16string alphabet = u"ab  \tXY\u0105";
    // The length is uniform in 0..maxLen, and the 'a' fill is then replaced by characters from an
    // alphabet whose blanks and "ab" pairs give trim and replaceAll something to do.
    auto randomText = [&](size_t maxLen) {
        std::u16string t(rng() % (maxLen + 1), u'a');
        for (auto& c : t)
            c = alphabet[rng() % alphabet.size()];
        return t;
    };
    StrStoreW s;
    std::u16string model;
    for (int step = 0; step < 4000; ++step) {
        switch (rng() % 7) {
        case 0: {
            // One append in eight is long, driving the store through its larger growth steps.
            auto t = randomText(rng() % 8 == 0 ? 3000 : 40);
            s.appendString(t.c_str());
            model += t;
            break;
        }
        case 1: {
            auto t = randomText(rng() % 8 == 0 ? 2000 : 20);
            s.setString(t.c_str());
            model = t;
            break;
        }
        case 2:
            // Self-append, as in OwnTextMayBeTheSource. Both sides are cleared past 20000 units so
            // that repeated doubling stays bounded.
            s.appendStore(s);
            model += model;
            if (model.size() > 20000) {
                s.setString(nullptr);
                model.clear();
            }
            break;
        case 3:
            if (!model.empty()) {
                // b lies in a..size-1, so substr's length b - a + 1 mirrors setSubString's
                // inclusive last index.
                size_t a = rng() % model.size(), b = a + rng() % (model.size() - a);
                s.setSubString(s, int32_t(a), int32_t(b));
                model = model.substr(a, b - a + 1);
            }
            break;
        case 4: {
            int32_t mode = int32_t(rng() % 3);
            s.trim(mode);
            // Only space and tab count as blanks in the model, which are the only blanks the
            // alphabet holds.
            auto space = [](char16_t c) { return c == u' ' || c == u'\t'; };
            size_t a = 0, b = model.size();
            // Mode 2 leaves the start and mode 1 the end, as in the Trim table.
            if (mode != 2)
                while (a < b && space(model[a]))
                    ++a;
            if (mode != 1)
                while (b > a && space(model[b - 1]))
                    --b;
            model = model.substr(a, b - a);
            break;
        }
        case 5:
            // The model replaces left to right without overlap, as replaceAll did with "aaa".
            s.replaceAll(u"ab", u"Q", true);
            {
                std::u16string out;
                for (size_t p = 0; p < model.size();) {
                    if (model.compare(p, 2, u"ab") == 0) {
                        out.push_back(u'Q');
                        p += 2;
                    } else {
                        out.push_back(model[p++]);
                    }
                }
                model.swap(out);
            }
            break;
        case 6:
            // find must give -1 where std::u16string::find gives npos.
            EXPECT_EQ(s.find(u"XY"),
                      int32_t(model.find(u"XY") == std::u16string::npos ? -1 : model.find(u"XY")));
            break;
        }
        // After every step the text must equal the model, a zero must sit at the length, and the
        // length must stay below the capacity.
        ASSERT_EQ(str(s), model) << "step " << step;
        ASSERT_EQ(s.getString()[s.getStringLength()], 0);
        ASSERT_LT(uint32_t(s.getStringLength()), s.getAllocSize());
    }
}

TEST(StrStoreW, FailureNoticeWithoutHandlerGoesThroughTheDialogSeam) {
    // With no NoticeRecorder installed, the notice goes to the scripted dialogs, which answer text
    // containing the given phrase with IDOK. The caption and the icon value 0x10 are checked as
    // given.
    platform::ScriptedDialogs dialogs;
    dialogs.answerIf(QStringLiteral("failed with codepage 777"), platform::IDOK);
    StrStoreW s;
    EXPECT_EQ(s.setStringFromCodePage("x", 1, 777), 0);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs.seen()[0].icon, 0x10);
}
