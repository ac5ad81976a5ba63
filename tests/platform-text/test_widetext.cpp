// UTF-16 stand-ins for the wide C library: white space, case, comparison and 32-bit number parsing.
#include "WideText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace platform;

TEST(WideText, WhiteSpaceClasses) {
    // Besides the ASCII white space controls, the no-break, ideographic, line-separator and em
    // spaces count as white space.
    for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u00A0', u'\u3000', u'\u2028', u'\u2003'})
        EXPECT_TRUE(isWideSpace(c)) << int(c);
    // A zero-width space, the NUL unit and a lone surrogate unit do not count.
    for (char16_t c : {u'a', u'0', u'\0', u'_', u'\u00E9', u'\u200B', char16_t(0xD800)})
        EXPECT_FALSE(isWideSpace(c)) << int(c);
}

TEST(WideText, CaseMapping) {
    EXPECT_EQ(toLowerWide(u'A'), u'a');
    EXPECT_EQ(toUpperWide(u'z'), u'Z');
    EXPECT_EQ(toLowerWide(u'\u0104'), u'\u0105'); // Polish A with ogonek
    EXPECT_EQ(toUpperWide(u'\u044F'), u'\u042F'); // Cyrillic ya
    // Each call maps a single unit to a single unit, so a character whose upper case needs two
    // units comes back unchanged.
    EXPECT_EQ(toUpperWide(u'\u00DF'), u'\u00DF'); // sharp s has no one-unit upper case
    // A lone high surrogate passes through unchanged.
    EXPECT_EQ(toLowerWide(char16_t(0xD83D)), char16_t(0xD83D));
    EXPECT_EQ(toLowerWide(u'1'), u'1');
}

TEST(WideText, Comparison) {
    EXPECT_EQ(compareWide(u"abc", u"abc"), 0);
    EXPECT_LT(compareWide(u"abc", u"abd"), 0);
    EXPECT_GT(compareWide(u"b", u"B"), 0);
    // A null pointer compares equal to an empty string.
    EXPECT_EQ(compareWide(nullptr, u""), 0);
    EXPECT_EQ(compareWideNoCase(u"Index.HTML", u"index.html"), 0);
    EXPECT_LT(compareWideNoCase(u"a", u"B"), 0);
    EXPECT_EQ(compareWideNoCase(u"\u0104B", u"\u0105b"), 0);
    // Only the first 3 units are compared, so the differing fourth is not seen.
    EXPECT_EQ(compareWideNoCaseN(u"ABCx", u"abcy", 3), 0);
    EXPECT_NE(compareWideNoCaseN(u"ABCx", u"abcy", 4), 0);
    EXPECT_TRUE(equalWideNoCase(u"MiXeD", u"mixed"));
    EXPECT_FALSE(equalWideNoCase(u"mix", u"mixed"));
}

TEST(WideText, NumberFormatting) {
    // 12 units hold the longest result, the 11 of "-2147483648"; the test takes the length from
    // the returned count rather than from any terminator.
    char16_t buf[12];
    struct Row {
        int32_t v;
        std::u16string s;
    };
    for (const Row& r :
         {Row{0, u"0"}, Row{-7, u"-7"}, Row{INT32_MAX, u"2147483647"}, Row{INT32_MIN, u"-2147483648"}}) {
        int n = formatInt32(buf, r.v);
        EXPECT_EQ(std::u16string(buf, size_t(n)), r.s);
    }
    int n = formatUInt32(buf, UINT32_MAX);
    EXPECT_EQ(std::u16string(buf, size_t(n)), u"4294967295");
}

TEST(WideText, ParseClampsToThirtyTwoBits) {
    struct Row {
        std::u16string text;
        int32_t value;
        size_t consumed;
    };
    // Out-of-range values clamp to INT32_MIN or INT32_MAX, yet every digit is consumed; leading
    // spaces and a sign count as consumed only when a digit follows them.
    const Row rows[] = {
        {u"42", 42, 2},
        {u"  -17x", -17, 5},
        {u"+5", 5, 2},
        {u"99999999999", INT32_MAX, 11},
        {u"-99999999999", INT32_MIN, 12},
        {u"2147483648", INT32_MAX, 10},
        {u"-2147483648", INT32_MIN, 11},
        {u"4294967361", INT32_MAX, 10}, // would wrap to 65 in 32-bit arithmetic
        {u"", 0, 0},
        {u"  x", 0, 0}, // no digits: the end stays at the start
        {u"-", 0, 0},
    };
    for (const Row& r : rows) {
        const char16_t* end = nullptr;
        EXPECT_EQ(parseInt32(r.text.c_str(), &end), r.value) << std::string(r.text.begin(), r.text.end());
        // The distance from the start to the end pointer set by the parse gives the number of
        // units consumed.
        EXPECT_EQ(size_t(end - r.text.c_str()), r.consumed) << std::string(r.text.begin(), r.text.end());
    }
}
