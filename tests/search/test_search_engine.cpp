// The search engine, the matching tag and end-tag completion on plain texts, one table per question:
// case, whole words, regular expressions with groups in the replacement, matches of no length, CR LF
// line ends, letters beyond U+FFFF, a bad expression; nested, unclosed and mixed-case tags.
#include "SearchEngine.h"
#include "TagMatching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace searchengine;

namespace {

QString Q(const char16_t* s) { return QString::fromUtf16(s); }
std::string N(const QString& s) { return s.toStdString(); }

struct FindRow {
    const char16_t* text;
    const char16_t* search;
    uint8_t options;
    int64_t from;
    bool forward;
    int64_t start;  // -1: not found
    int64_t length;
};

TEST(SearchEngine, FindTable)
{
    const std::vector<FindRow> rows = {
        // Case.
        {u"Alpha alpha", u"alpha", 0, 0, true, 0, 5},
        {u"Alpha alpha", u"alpha", CaseSensitive, 0, true, 6, 5},
        {u"ĄŻÓŁ ążół", u"ążół", 0, 0, true, 0, 4},
        // Whole words: a word inside another is skipped; "_" and digits are word characters.
        {u"cart art art_x art", u"art", WholeWords, 0, true, 5, 3},
        {u"cart art", u"art", WholeWords, 6, true, -1, 0},
        {u"art2 art", u"art", WholeWords, 0, true, 5, 3},
        // A letter beyond U+FFFF next to the text makes it part of a word.
        {u"\U00010428abc abc", u"abc", WholeWords, 0, true, 6, 3},
        // Case folding of letters beyond U+FFFF (Deseret).
        {u"x\U00010400y", u"\U00010428", 0, 0, true, 1, 2},
        // Backward: the last match ending at or before the start, also one overlapping an earlier one.
        {u"aaa", u"aa", 0, 3, false, 1, 2},
        {u"one two one two", u"one", 0, 15, false, 8, 3},
        {u"one two one two", u"one", 0, 8, false, 0, 3},
        // Plain text is literal, even with characters that are special in expressions.
        {u"a+b (c) a.b", u"a.b", 0, 0, true, 8, 3},
        {u"price $5", u"$5", 0, 0, true, 6, 2},
        // Regular expressions see CR LF as one line end.
        {u"ab\r\ncd", u"b$", RegularExpression, 0, true, 1, 1},
        {u"ab\r\ncd", u"^c", RegularExpression, 0, true, 4, 1},
        {u"ab\r\ncd", u"b.c", RegularExpression, 0, true, -1, 0},
        {u"ab\r\ncd", u"b\\R c", RegularExpression, 0, true, -1, 0},
        {u"ab\r\ncd", u"b\\Rc", RegularExpression, 0, true, 1, 4},
        {u"ab\r\ncd", u"b\r\nc", 0, 0, true, 1, 4},
        // \w knows every letter.
        {u"-- żółw --", u"\\w+", RegularExpression, 0, true, 3, 4},
        // A match of no length right at the start is passed by.
        {u"ab", u"x*", RegularExpression, 0, true, 1, 0},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const FindRow& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + N(Q(r.search)));
        const QString text = Q(r.text);
        const Pattern p = compile(Q(r.search), r.options);
        ASSERT_TRUE(p.valid) << N(p.errorMessage());
        const Match m = find(p, text, r.from, r.forward, 0, text.size());
        EXPECT_EQ(m.start, r.start);
        if (r.start >= 0) {
            EXPECT_EQ(m.length, r.length);
        }
    }
}

TEST(SearchEngine, FindStaysInsideTheRange)
{
    const QString text = QStringLiteral("cat cat cat");
    const Pattern p = compile(QStringLiteral("cat"), 0);
    EXPECT_EQ(find(p, text, 4, true, 4, 7).start, 4);
    EXPECT_EQ(find(p, text, 5, true, 4, 7).start, -1);
    // A match running over the range's end is not one.
    EXPECT_EQ(find(p, text, 4, true, 4, 6).start, -1);
    EXPECT_EQ(find(p, text, 11, false, 0, 7).start, 4);
}

// A find that can be stopped reads the text in bounded steps: with steps of a few units, every match
// that runs over a step's bound, waits for the text behind it (a lookahead, "$", a greedy run) or starts
// right at it is still the match the whole text gives, forwards and backwards.
TEST(SearchEngine, FindInStepsFindsWhatTheWholeTextGives)
{
    struct Row {
        const char16_t* text;
        const char16_t* search;
        uint8_t options;
    };
    const std::vector<Row> rows = {
        {u"xx aaaaaaa aaaa", u"a+", RegularExpression},
        {u"ab ab ab abz ab", u"(?=[^ ]*z)ab", RegularExpression},
        {u"one\r\ntwo\r\nthree", u"o$", RegularExpression},
        {u"one\r\ntwo\r\nthree", u"^t\\w+", RegularExpression},
        {u"ab\r\ncd\r\nef", u"b\\Rc", RegularExpression},
        {u"cart art art_x art", u"\\bart\\b", RegularExpression},
        {u"cart art art_x art", u"art", WholeWords | RegularExpression},
        {u"x\U00010400y\U00010428z \U00010400", u"\U00010428", RegularExpression},
        {u"aaa bbb aaa", u"(a|b)+ (?!b)", RegularExpression},
        {u"ab ab ab", u"x*", RegularExpression},
        {u"the end", u"d\\z", RegularExpression},
        {u"nothing here at all", u"(?=.*q)h", RegularExpression},
        {u"ąąą żżż ąąą", u"Ż+", RegularExpression},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const QString text = Q(r.text);
        const Pattern p = compile(Q(r.search), r.options);
        ASSERT_TRUE(p.valid) << N(p.errorMessage());
        const Subject subject(text);
        for (const bool forward : {true, false})
            for (int64_t from = 0; from <= text.size(); ++from)
                for (const int64_t window : {1, 2, 3, 5, 8}) {
                    SCOPED_TRACE("row " + std::to_string(i) + " from " + std::to_string(from) + " window " +
                                 std::to_string(window) + (forward ? " forward" : " backward"));
                    const Match whole = find(p, subject, from, forward, 0, text.size());
                    FindControl control;
                    control.window = window;
                    const Match stepped = find(p, subject, from, forward, 0, text.size(), &control);
                    EXPECT_EQ(stepped.start, whole.start);
                    EXPECT_EQ(stepped.length, whole.length);
                }
    }
}

TEST(SearchEngine, StoppedFindFindsNothing)
{
    const QString text = QStringLiteral("cat cat cat");
    const Pattern p = compile(QStringLiteral("c.t"), RegularExpression);
    FindControl control;
    control.stop = true;
    EXPECT_FALSE(find(p, Subject(text), 0, true, 0, text.size(), &control).found());
    EXPECT_FALSE(find(p, Subject(text), text.size(), false, 0, text.size(), &control).found());
    EXPECT_EQ(control.steps.load(), 0);
}

struct ReplaceRow {
    const char16_t* text;
    const char16_t* search;
    const char16_t* replacement;
    uint8_t options;
    const char16_t* expect;
    size_t count;
};

TEST(SearchEngine, ReplaceAllTable)
{
    const std::vector<ReplaceRow> rows = {
        {u"Cat cat CAT", u"cat", u"dog", 0, u"dog dog dog", 3},
        {u"Cat cat CAT", u"cat", u"dog", CaseSensitive, u"Cat dog CAT", 1},
        {u"cart art", u"art", u"X", WholeWords, u"cart X", 1},
        // Groups in the replacement, by number, by $ and by name; escapes.
        {u"John Smith", u"(\\w+) (\\w+)", u"\\2, \\1", RegularExpression, u"Smith, John", 1},
        {u"John Smith", u"(\\w+) (\\w+)", u"$2 $1 $$", RegularExpression, u"Smith John $", 1},
        {u"2024-05", u"(?<y>\\d+)-(?<m>\\d+)", u"${m}/${y}", RegularExpression, u"05/2024", 1},
        {u"a,b", u",", u"\\n\\t\\\\", RegularExpression, u"a\r\n\t\\b", 1},
        // Without regular expressions the replacement is literal.
        {u"a,b", u",", u"\\1$1", 0, u"a\\1$1b", 1},
        // Matches of no length end and are counted once each.
        {u"axb", u"x*", u"-", RegularExpression, u"-a--b-", 4},
        {u"a\r\nb", u"^", u"> ", RegularExpression, u"> a\r\n> b", 2},
        {u"a\r\nb\r\n", u"$", u";", RegularExpression, u"a;\r\nb;\r\n;", 3},
        {u"\U00010400\U00010401", u"", u"-", RegularExpression, u"\U00010400\U00010401", 0},
        {u"\U00010400\U00010401", u"(?:)", u"-", RegularExpression, u"-\U00010400-\U00010401-", 3},
        // Across CR LF.
        {u"one\r\ntwo\r\nthree", u"\\R", u" ", RegularExpression, u"one two three", 2},
        {u"end.\r\nNext", u".\r\nN", u"!\r\nn", 0, u"end!\r\nnext", 1},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const ReplaceRow& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + N(Q(r.search)));
        const QString text = Q(r.text);
        const Pattern p = compile(Q(r.search), r.options);
        const auto found = replaceAll(p, text, Q(r.replacement), 0, text.size());
        EXPECT_EQ(found.size(), r.count);
        EXPECT_EQ(applied(text, found).toStdU16String(), std::u16string(r.expect));
    }
}

// UTF-16 offset of a byte position of UTF-8 text (a character boundary), as the text read gives it.
int64_t OffsetOf(const QByteArray& utf8, intptr_t position)
{
    return QString::fromUtf8(utf8.left(qsizetype(position))).size();
}

// Plain searches may run over the UTF-8 bytes of a text: they must give exactly the matches the search
// over the text read as UTF-16 gives, inside the whole text and inside a part of it, and only searches
// whose matches bytes can decide may take that way.
TEST(SearchEngine, BytesFindWhatTheTextFinds)
{
    struct Row {
        const char* utf8;  // the text, as the editor holds it
        const char16_t* search;
        uint8_t options;
        bool bytes;  // the pattern is searched in bytes
    };
    const std::vector<Row> rows = {
        {"Cat cat CAT cAt", u"cat", 0, true},
        {"Cat cat CAT cAt", u"cat", CaseSensitive, true},
        {"Cat cat CAT cAt", u"CAT", WholeWords, true},
        // "k" and "s" also match the Kelvin sign and the long s (in three and two bytes): at the edges of
        // the match and inside it, next to their ASCII forms, in whole words, both ways.
        {"Kilo KILO \xE2\x84\xAAilo", u"kilo", 0, true},
        {"Kilo KILO \xE2\x84\xAAilo", u"kilo", CaseSensitive, true},
        {"as \xC5\xBF", u"s", 0, true},
        {"Class cla\xC5\xBF\xC5\xBF CLAsS cla\xC5\xBFs class_ \xC5\xBF" "class", u"class", 0, true},
        {"Class cla\xC5\xBF\xC5\xBF CLAsS cla\xC5\xBFs class_ \xC5\xBF" "class", u"class", WholeWords, true},
        {"\xE2\x84\xAA \xE2\x84\xAA\xE2\x84\xAA kk sk \xC5\xBF\xE2\x84\xAA S\xE2\x84\xAA", u"sk", 0, true},
        {"\xE2\x84\xAA \xE2\x84\xAA\xE2\x84\xAA kk sk \xC5\xBF\xE2\x84\xAA S\xE2\x84\xAA", u"k", WholeWords, true},
        // A partner cut short, and one after a byte that is no valid UTF-8.
        {"s\xC5 \xE2\x84s \xE2\xC5\xBF \xC5\xBF\xBF s", u"s", 0, true},
        {"s\xC5 \xE2\x84s \xE2\xC5\xBF \xC5\xBF\xBF s", u"s", WholeWords, true},
        // Long enough for sixteen places at a time, a partner far from the place searched from.
        {"style STYLE Style st\xC5\xBFle xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx \xC5\xBFtyle xxxxxxxxxx style", u"style", 0, true},
        // Letters whose other case lies outside ASCII read the text; with the case given they need not.
        {"\xC4\x84\xC5\xBB\xC3\x93\xC5\x81 \xC4\x85\xC5\xBC\xC3\xB3\xC5\x82", u"ążół", 0, false},
        {"\xC4\x84\xC5\xBB\xC3\x93\xC5\x81 \xC4\x85\xC5\xBC\xC3\xB3\xC5\x82", u"ążół", CaseSensitive, true},
        // Overlapping candidates: matches never overlap, and one that is no whole word is passed over.
        {"aaaa aaa aa", u"aa", 0, true},
        {"aaaa aaa aa", u"aa", WholeWords, true},
        {"abab abab ab", u"abab", WholeWords, true},
        // Word characters next to the match: letters in two, three and four bytes, digits, "_", marks.
        {"\xC5\xBC" "art art_ 2art art\xCC\x81 \xE6\x97\xA5" "art \xF0\x90\x90\xA8" "art art", u"art", WholeWords, true},
        {"\xF0\x9F\x98\x80" "art art\xF0\x9F\x98\x80 -art-", u"art", WholeWords | CaseSensitive, true},
        // Bytes that are no valid UTF-8 around a match read as U+FFFD, no word character.
        {"\xE2\x82" "art \xFF" "art art\xC3 \xF0\x9F\x98" "art art\x80", u"art", WholeWords, true},
        // Line breaks in the search text, characters special in expressions.
        {"end.\r\nNext end.\r\nnext", u"d.\r\nN", CaseSensitive, true},
        {"a+b (c) a.b", u"a.b", 0, true},
        // Expressions with no expression character match their text literally: searched as plain text.
        {"Cat cat CAT cAt", u"cat", RegularExpression, true},
        {"Cat cat CAT cAt", u"CAT", RegularExpression | WholeWords, true},
        {"Kilo KILO \xE2\x84\xAAilo", u"kilo", RegularExpression, true},
        {"<p>a</p> <P>b</P> <p >c</p>", u"</p>", RegularExpression | CaseSensitive, true},
        {"a-b #c d/e", u"-b #c d/", RegularExpression, true},
        // One expression character is enough to read the text.
        {"end.\r\nNext end!", u"end.", RegularExpression, false},
        {"a (b) c", u"(b)", RegularExpression, false},
        {"a$ b", u"a$", RegularExpression, false},
        {"x{2} xx", u"x{2}", RegularExpression, false},
        // Searches that are not plain text, or could meet a character that stands for unreadable bytes.
        {"a1 b22", u"\\d+", RegularExpression, false},
        {"x\xEF\xBF\xBDy", u"\uFFFD", CaseSensitive, false},
        // Texts long enough to be searched sixteen places at a time, caseless and with the case given,
        // the first or last character a letter or not.
        {"Needle NEEDLE nEeDlE needles xneedle needle_ \xC5\xBC" "needle NEEDLE. needle", u"needle", 0, true},
        {"Needle NEEDLE nEeDlE needles xneedle needle_ \xC5\xBC" "needle NEEDLE. needle", u"NEEDLE", WholeWords, true},
        {"Needle NEEDLE nEeDlE needles xneedle needle_ \xC5\xBC" "needle NEEDLE. needle", u"needle",
         CaseSensitive | WholeWords, true},
        {"<p>a</p> <P>b</P> <p >c</p><p><p>\r\n<p>d</p>", u"<p>", 0, true},
        {"<p>a</p> <P>b</P> <p >c</p><p><p>\r\n<p>d</p>", u"</p>", 0, true},
        {"x1 <a> 1.5 2.5e3 <A>-<a>1.5", u"1.5", 0, true},
        // A search longer than the sixteen places, met at several places of them, both ways.
        {"xx the longer needle, The Longer Needle;THE LONGER NEEDLE!the longer needlethe longer needle", u"the longer needle",
         0, true},
        // A search as long as the text, and one longer.
        {"needle", u"needle", WholeWords, true},
        {"need", u"needle", 0, true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + N(Q(r.search)));
        const QByteArray utf8(r.utf8);
        const QString text = QString::fromUtf8(utf8);
        const Pattern p = compile(Q(r.search), r.options);
        ASSERT_TRUE(p.valid);
        EXPECT_EQ(!p.bytes.isEmpty(), r.bytes);
        if (p.bytes.isEmpty())
            continue;
        // The whole text, then every part that starts and ends on a character boundary.
        std::vector<intptr_t> boundaries;
        for (intptr_t b = 0; b <= utf8.size(); ++b)
            if (b == utf8.size() || (static_cast<unsigned char>(utf8[b]) & 0xC0) != 0x80)
                boundaries.push_back(b);
        for (const intptr_t from : boundaries)
            for (const intptr_t to : boundaries) {
                if (to < from)
                    continue;
                const auto expected = replaceAll(p, text, QString(), OffsetOf(utf8, from), OffsetOf(utf8, to));
                const auto got = findAllBytes(p, utf8, from, to);
                ASSERT_EQ(got.size(), expected.size()) << "range " << from << "-" << to;
                EXPECT_EQ(eachByteMatch(p, utf8, from, to, {}), got.size()) << "range " << from << "-" << to;
                for (size_t m = 0; m < got.size(); ++m) {
                    EXPECT_EQ(OffsetOf(utf8, got[m].start), expected[m].start);
                    EXPECT_EQ(OffsetOf(utf8, got[m].start + got[m].length), expected[m].start + expected[m].length);
                }
                // One step of a find each way: inside the range from its edge, and in the whole text from
                // a place inside it (the characters before the place count for whole words).
                const auto offset = [&](intptr_t b) { return b < 0 ? int64_t(-1) : OffsetOf(utf8, b); };
                for (const bool forward : {true, false}) {
                    const intptr_t at = forward ? from : to;
                    const auto same = [&](const ByteRange& got, const Match& want) {
                        return offset(got.start) == want.start &&
                               (want.start < 0 || OffsetOf(utf8, got.start + got.length) == want.start + want.length);
                    };
                    EXPECT_TRUE(same(findBytes(p, utf8, at, forward, from, to),
                                     find(p, text, OffsetOf(utf8, at), forward, OffsetOf(utf8, from), OffsetOf(utf8, to))))
                        << "range " << from << "-" << to << (forward ? " forward" : " backward");
                    EXPECT_TRUE(same(findBytes(p, utf8, at, forward, 0, utf8.size()),
                                     find(p, text, OffsetOf(utf8, at), forward, 0, text.size())))
                        << "from " << at << (forward ? " forward" : " backward");
                }
            }
    }
}

// A replace all over the editor's bytes writes its replacement as it stands: an expression's
// replacement with groups or escapes needs the matches' groups, and so the text.
TEST(SearchEngine, ReplacementIsLiteralTable)
{
    struct Row {
        uint8_t options;
        const char16_t* replacement;
        bool literal;
    };
    const Row rows[] = {
        {0, u"a\\nb $1", true},
        {RegularExpression, u"plain words", true},
        {RegularExpression, u"line\\nbreak", false},
        {RegularExpression, u"<$0>", false},
        {RegularExpression, u"\\0", false},
        {RegularExpression | CaseSensitive, u"", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(N(Q(r.replacement)));
        const Pattern p = compile(QStringLiteral("cat"), r.options);
        EXPECT_EQ(replacementIsLiteral(p, Q(r.replacement)), r.literal);
    }
}

// The caseless search over bytes takes the other case of an ASCII letter to be ASCII, but for "k" and
// "s", which also match the Kelvin sign and the long s (the byte search knows those two).
TEST(SearchEngine, AsciiLettersMatchNothingBeyondAsciiButKAndS)
{
    QString beyond;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            beyond += QString::fromUcs4(&c, 1);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(std::string(1, letter));
        const Pattern p = compile(QString(QLatin1Char(letter)), 0);
        const bool partners = !replaceAll(p, beyond, QString(), 0, beyond.size()).empty();
        EXPECT_EQ(partners, letter == 'k' || letter == 's');
        EXPECT_FALSE(p.bytes.isEmpty());
        const QByteArray utf8 = beyond.toUtf8();
        EXPECT_EQ(findAllBytes(p, utf8, 0, utf8.size()).size(), replaceAll(p, beyond, QString(), 0, beyond.size()).size());
    }
}

TEST(SearchEngine, BadExpressionSaysWhereItStopped)
{
    struct Row {
        const char16_t* search;
        int position;
    };
    for (const Row& r : {Row{u"ab(c", 5}, Row{u"[a-", 4}, Row{u"*a", 1}}) {
        SCOPED_TRACE(N(Q(r.search)));
        const Pattern p = compile(Q(r.search), RegularExpression);
        EXPECT_FALSE(p.valid);
        EXPECT_EQ(p.errorPosition, r.position);
        EXPECT_NE(p.errorMessage().indexOf(QStringLiteral("at character %1:").arg(r.position)), -1) << N(p.errorMessage());
        // Nothing is found and nothing replaced with it.
        EXPECT_FALSE(find(p, QStringLiteral("ab(c"), 0, true, 0, 4).found());
        EXPECT_TRUE(replaceAll(p, QStringLiteral("ab(c"), QStringLiteral("x"), 0, 4).empty());
    }
    // The same text searched as plain text is fine.
    EXPECT_TRUE(compile(QStringLiteral("ab(c"), 0).valid);
    EXPECT_FALSE(compile(QString(), 0).valid);
}

TEST(SearchEngine, WordAtTheCaret)
{
    const QString text = QStringLiteral("<p class=\"intro\">żółw</p>");
    EXPECT_EQ(N(wordAt(text, 1)), "p");
    EXPECT_EQ(N(wordAt(text, 5)), "class");
    EXPECT_EQ(N(wordAt(text, 8)), "class");  // just after the word
    EXPECT_EQ(N(wordAt(text, 17)), "żółw");
    EXPECT_EQ(N(wordAt(text, 9)), "");
}

// --- matching tag ------------------------------------------------------------------------------------

tagmatching::MatchResult MatchIn(const std::vector<QString>& lines, int line, int64_t character)
{
    tagmatching::Lines l{int(lines.size()), [&lines](int i) { return lines[size_t(i)]; }};
    return tagmatching::findMatchingTag(l, line, character);
}

TEST(MatchingTag, Table)
{
    struct Row {
        std::vector<QString> lines;
        int line;
        int64_t character;
        int expectLine;  // -1: not found
        int64_t expectCharacter;
        const char* notice;
    };
    const std::vector<Row> rows = {
        {{"<div>", "  <div>x</div>", "</div>"}, 0, 1, 2, 2,
         "Found possible matching end tag - </div> - skipped 1 contained \"div\" element."},
        {{"<div><div><div></div></div></div>", "</div>"}, 0, 0, 0, 29,
         "Found possible matching end tag - </div> - skipped 2 contained \"div\" elements."},
        {{"<ul>", "<li>a</li>", "</ul>"}, 2, 3, 0, 1, "Found possible matching start tag - <ul>."},
        {{"<div>", "<div></div>", "</div>"}, 2, 0, 0, 1,
         "Found possible matching start tag - <div> - skipped 1 contained \"div\" element."},
        // Mixed case and names with ":".
        {{"<P>text</p>"}, 0, 1, 0, 9, "Found possible matching end tag - </P>."},
        {{"<svg:g>", "</svg:g>"}, 0, 3, 1, 2, "Found possible matching end tag - </svg:g>."},
        // A start tag whose ">" is on a later line.
        {{"<a", "  href=\"x\">link</a>"}, 0, 0, 1, 17, "Found possible matching end tag - </a>."},
        // An empty-element form.
        {{"<img src=\"a.png\" />"}, 0, 4, -1, 0, "This tag has no end tag. It is in the form <img ... />"},
        {{"<br", "/>"}, 0, 1, -1, 0, "This tag has no end tag. It is in the form <br ... />"},
        // Never closed, never opened.
        {{"<section>", "<p>x</p>"}, 0, 2, -1, 0, "Can't find matching </section> end tag - reached end of document."},
        {{"text", "</em>"}, 1, 2, -1, 0, "Can't find matching <em> start tag - reached top of document."},
        {{"<b class=\"x\"", "still open"}, 0, 1, -1, 0,
         "Can't find end of tag to search for - reached end of document."},
        // No "<" before the caret on its line, though a tag began on an earlier one.
        {{"<p", "class=\"x\">"}, 1, 5, -1, 0, "Can't find tag to search for."},
        {{"a < b"}, 0, 4, -1, 0, "Can't find tag to search for."},
        // The caret beyond the line's end looks from its last character.
        {{"x <i>y</i>"}, 0, 500, 0, 3, "Found possible matching start tag - <i>."},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + N(r.lines[0]));
        const tagmatching::MatchResult m = MatchIn(r.lines, r.line, r.character);
        EXPECT_EQ(N(m.notice), r.notice);
        EXPECT_EQ(m.found, r.expectLine >= 0);
        if (r.expectLine >= 0) {
            EXPECT_EQ(m.line, r.expectLine);
            EXPECT_EQ(m.character, r.expectCharacter);
        }
    }
}

TEST(EndTagCompletion, Table)
{
    const auto known = [](const QString& name) {
        for (const char* n : {"p", "div", "b", "li"})
            if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    struct Row {
        const char* before;
        const char* expect;
    };
    for (const Row& r : {Row{"<p class=\"x\"", "p"}, Row{"text <div", "div"}, Row{"<B", "B"}, Row{"<br/", ""},
                         Row{"<br /  ", ""}, Row{"<!-- note --", ""}, Row{"<?php echo 1; ?", ""},
                         Row{"<custom", ""}, Row{"</p", ""}, Row{"<p>x</p", ""}, Row{"<li2", ""},
                         Row{"<p-x", ""}, Row{"no tag", ""}, Row{"a <b>c</b> <p id=1", "p"}}) {
        SCOPED_TRACE(r.before);
        EXPECT_EQ(N(tagmatching::endTagToComplete(QString::fromUtf8(r.before), known)), r.expect);
    }
}

} // namespace
