// The companion's text tools, the search core, the outline, the element collectors and the call-tip
// lists, as tables of texts in and texts out.
#include "call_tips.h"
#include "code_pages.h"
#include "doc_outline.h"
#include "text_search.h"
#include "text_tools.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirex;

namespace {

// Turns a UTF-8 literal into a QString. Every table entry goes through it, so Polish letters and
// escaped byte sequences reach the tools as the characters they encode.
QString u(const char* s) { return QString::fromUtf8(s); }

// One row of the main table. The tool is wrapped as a function of the text alone, so tools that
// also need a mode, flag, width or code page share one signature. Input and expected output are
// UTF-8 literals.
struct ToolCase {
    const char* name;
    std::function<QString(const QString&)> tool;
    const char* in;
    const char* out;
};

// Lets gtest print a failing row by its name instead of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const ToolCase& c) { return os << c.name; }

// The fixture holds no state. Each row of kToolCases becomes one test through GetParam.
class TextTools : public ::testing::TestWithParam<ToolCase> {};

// The attribute names StripAttributes keeps, each one ending in '='. The "keep listed" rows expect
// href, src and id to stay, and title, class and alt to go.
const QString kHeld = QStringLiteral("href=src=target=name=colspan=rowspan=id=");

// Mode numbers for ChangeTextCase, as the rows show: 0 is upper, 1 is lower, 2 is a capital after
// a full stop, bracket or quote, and 3 is a capital at the start of each word. Rows whose name
// begins with "sort" run a second time under the Polish locale, so renaming them changes what that
// test covers.
const ToolCase kToolCases[] = {
    // Case.
    {"upper polish", [](const QString& t) { return ChangeTextCase(t, 0); }, "zażółć gęślą", "ZAŻÓŁĆ GĘŚLĄ"},
    {"lower polish", [](const QString& t) { return ChangeTextCase(t, 1); }, "ŻÓŁW Ąę", "żółw ąę"},
    {"first letter after a blank stays small", [](const QString& t) { return ChangeTextCase(t, 2); }, "ala. ma kota", "Ala. ma kota"},
    {"first letter after a full stop", [](const QString& t) { return ChangeTextCase(t, 2); }, "ala.ma", "Ala.Ma"},
    {"first letter after brackets and quotes", [](const QString& t) { return ChangeTextCase(t, 2); }, "A(b)c \"d 'e", "A(B)C \"D 'E"},
    {"as names", [](const QString& t) { return ChangeTextCase(t, 3); }, "jan kowalski", "Jan Kowalski"},
    {"as names polish", [](const QString& t) { return ChangeTextCase(t, 3); }, "ŁUKASZ żak", "Łukasz Żak"},
    // Characters whose case takes more than one character, or none of its own, or two units.
    {"upper sharp s and other special casing", [](const QString& t) { return ChangeTextCase(t, 0); },
     "straße ǆ ŉ ﬃ", "STRASSE Ǆ ʼN FFI"},
    {"lower dotted capital i", [](const QString& t) { return ChangeTextCase(t, 1); }, "İSTANBUL IıI", "i\xCC\x87stanbul iıi"},
    {"upper dotless i", [](const QString& t) { return ChangeTextCase(t, 0); }, "ıi", "II"},
    {"upper surrogate pairs", [](const QString& t) { return ChangeTextCase(t, 0); }, "𐐨𐐩 a𐐪b 😀x", "𐐀𐐁 A𐐂B 😀X"},
    {"lower surrogate pairs", [](const QString& t) { return ChangeTextCase(t, 1); }, "𐐀𐐁 A𐐂B", "𐐨𐐩 a𐐪b"},
    {"upper runs of ASCII and Polish in turn", [](const QString& t) { return ChangeTextCase(t, 0); },
     "aż<b>Ż1ßx ąa\r\nśĆ", "AŻ<B>Ż1SSX ĄA\r\nŚĆ"},
    {"as names after special casing", [](const QString& t) { return ChangeTextCase(t, 3); }, "İGA ßa ćMA", "I\xCC\x87ga ßa Ćma"},
    {"first letter after a full stop, Polish", [](const QString& t) { return ChangeTextCase(t, 2); }, "żÓŁW.łÓDŹ", "Żółw.Łódź"},
    // Tag case.
    {"tag upper spares quoted values", [](const QString& t) { return ChangeTagCase(t, true); },
     "<a href=\"x.html\" title=\"ab\">text</a>", "<A HREF=\"x.html\" TITLE=\"ab\">text</A>"},
    {"tag lower", [](const QString& t) { return ChangeTagCase(t, false); }, "<P CLASS=\"X\">Tekst</P>", "<p class=\"X\">Tekst</p>"},
    {"xml declaration and comment stay", [](const QString& t) { return ChangeTagCase(t, true); },
     "<?xml version=\"1.0\"?><!-- a > b --><b>", "<?xml version=\"1.0\"?><!-- a > b --><B>"},
    {"doctype stays", [](const QString& t) { return ChangeTagCase(t, true); }, "<!doctype html><i>", "<!doctype html><I>"},
    {"script code stays", [](const QString& t) { return ChangeTagCase(t, true); },
     "<script>if (i<n && b>a) x();</script><p>", "<SCRIPT>if (i<n && b>a) x();</SCRIPT><P>"},
    {"php block stays", [](const QString& t) { return ChangeTagCase(t, true); },
     "<?php if ($a<$b) $o->run(); ?><em>", "<?php if ($a<$b) $o->run(); ?><EM>"},
    {"single quotes are no quotes", [](const QString& t) { return ChangeTagCase(t, true); }, "<a b='c'>", "<A B='C'>"},
    {"tag names in Polish, one character each", [](const QString& t) { return ChangeTagCase(t, true); },
     "<żółw ą=\"ż\" ß>ż</żółw>", "<ŻÓŁW Ą=\"ż\" ß>ż</ŻÓŁW>"},
    // A capital whose small letter takes two characters stays capital in a tag.
    {"tag lower, Polish", [](const QString& t) { return ChangeTagCase(t, false); }, "<ŻÓŁW İ>Ż</ŻÓŁW>", "<żółw İ>Ż</żółw>"},
    {"declaration after a blank stays", [](const QString& t) { return ChangeTagCase(t, true); }, "< !x y><b>", "< !x y><B>"},
    {"script written with blanks and capitals", [](const QString& t) { return ChangeTagCase(t, true); },
     "< Script >a<b></script><i>", "< SCRIPT >a<b></SCRIPT><I>"},
    {"longer names are no script or style", [](const QString& t) { return ChangeTagCase(t, true); },
     "<scripts>a<b><style2>c<i>", "<SCRIPTS>a<B><STYLE2>c<I>"},
    {"script and style code stays after attributes", [](const QString& t) { return ChangeTagCase(t, true); },
     "<script type=\"text/javascript\">if (i<n && b>a) x();</script><style media=\"all\">a<b {}</style><p>",
     "<SCRIPT TYPE=\"text/javascript\">if (i<n && b>a) x();</SCRIPT><STYLE MEDIA=\"all\">a<b {}</STYLE><P>"},
    {"a script start tag ending in /> still opens code", [](const QString& t) { return ChangeTagCase(t, true); },
     "<script src=\"a\"/>x<b></script><i>", "<SCRIPT SRC=\"a\"/>x<b></SCRIPT><I>"},
    {"a name broken by a blank is no script", [](const QString& t) { return ChangeTagCase(t, true); }, "<scr ipt>a<b>", "<SCR IPT>a<B>"},
    {"style without attributes", [](const QString& t) { return ChangeTagCase(t, false); }, "<STYLE>P<B></STYLE><B>", "<style>P<B></style><b>"},
    // Sorting.
    {"sort ascending polish crlf", [](const QString& t) { return SortLines(t, true); }, "żaba\r\nAla\r\nćma\r\nbeza\r\n",
     "Ala\r\nbeza\r\nćma\r\nżaba\r\n"},
    {"sort descending lf, no final break", [](const QString& t) { return SortLines(t, false); }, "b\na\nc", "c\nb\na"},
    {"sort keeps duplicates, ignores case", [](const QString& t) { return SortLines(t, true); }, "b\nA\na", "A\na\nb"},
    {"sort puts empty lines first", [](const QString& t) { return SortLines(t, true); }, "b\r\n\r\na\r\n", "\r\na\r\nb\r\n"},
    // Copies of a line and lines that differ only in case keep their order in the text, both ways.
    {"sort keeps the text's order of equal lines", [](const QString& t) { return SortLines(t, true); }, "b\nA\na\nb\nA\nc\na",
     "A\na\nA\na\nb\nb\nc"},
    {"sort descending keeps the text's order of equal lines", [](const QString& t) { return SortLines(t, false); },
     "a\nB\nA\nb\na\nB", "B\nb\nB\na\nA\na"},
    {"sort by Polish letters, case ignored, ties in text order", [](const QString& t) { return SortLines(t, true); },
     "Ćma\ncma\nćma\nCMA\nczar\nĆMA", "cma\nCMA\nczar\nĆma\nćma\nĆMA"},
    {"sort an empty text", [](const QString& t) { return SortLines(t, true); }, "", ""},
    {"sort a single break", [](const QString& t) { return SortLines(t, false); }, "\r\n", "\r\n"},
    {"sort with blanks and punctuation", [](const QString& t) { return SortLines(t, true); }, "ab\na-b\na b\na\n", "a\na b\na-b\nab\n"},
    // A line of characters the collation ignores comes after the empty line, not beside it.
    {"sort an empty line before an ignored one", [](const QString& t) { return SortLines(t, true); }, "b\n\x01\n\na", "\n\x01\na\nb"},
    {"sort descending, empty line last", [](const QString& t) { return SortLines(t, false); }, "\n\x01\nb\na\n", "b\na\n\x01\n\n"},
    // White space.
    {"five blanks become one", [](const QString& t) { return DeleteSpaces(t); }, "a     b", "a b"},
    {"tabs stay", [](const QString& t) { return DeleteSpaces(t); }, "a \t  b", "a \t b"},
    {"blanks at the start and across lines", [](const QString& t) { return DeleteSpaces(t); }, "  a \n  b  ", " a \n b "},
    {"only the letters given change", [](const QString& t) { return RemovePolishLetters(t, u("ąż"), u("az")); }, "Ąą żź ÿ 日", "Ąa zź ÿ 日"},
    {"join a lone carriage return", [](const QString& t) { return JoinParagraphs(t); }, "a\rb\n\r\nc\n", "abc"},
    {"empty lines crlf", [](const QString& t) { return DeleteEmptyLines(t); }, "a\r\n\r\n  \r\nb\r\n", "a\r\nb\r\n"},
    {"empty lines lf without final break", [](const QString& t) { return DeleteEmptyLines(t); }, "a\n\t\nb", "a\nb"},
    {"white space at line ends", [](const QString& t) { return DeleteWhiteSpaces(t); }, "  a  \r\n\tb\t", "a\r\nb"},
    {"empty text", [](const QString& t) { return DeleteWhiteSpaces(t); }, "", ""},
    // Polish letters: a word inside a line gets no line break.
    {"polish letters", [](const QString& t) { return RemovePolishLetters(t, u("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"), u("acelnoszzACELNOSZZ")); },
     "żółw Źdźbło", "zolw Zdzblo"},
    // Tags.
    {"comment holding >", [](const QString& t) { return StripTags(t); }, "a<!-- x > y -->d", "a\r\nd"},
    {"tags and empty lines lf", [](const QString& t) { return StripTags(t); }, "<p>a</p>\n<br>\n<b>b</b>\n", "a\nb\n"},
    {"php and cdata", [](const QString& t) { return StripTags(t); }, "x<?php echo '>'; ?>y<![CDATA[ <a> ]]>z", "x\r\ny\r\nz"},
    {"quoted > in a tag ends it", [](const QString& t) { return StripTags(t); }, "<a title=\"a>b\">c</a>", "b\">c"},
    {"php blocks and comments in turn", [](const QString& t) { return StripTags(t); }, "a<?x?>b<!--c-->d<?y?>e<!--f-->",
     "a\r\nb\r\nd\r\ne"},
    // Attributes.
    {"keep listed", [](const QString& t) { return StripAttributes(t, true, kHeld); },
     "<a href=\"x.html\" title=\"t\" class=\"c\">link</a>", "<a href=\"x.html\">link</a>"},
    {"remove all", [](const QString& t) { return StripAttributes(t, false, kHeld); },
     "<a href=\"x.html\" title=\"t\">link</a>", "<a>link</a>"},
    {"value with blanks goes with its attribute", [](const QString& t) { return StripAttributes(t, true, kHeld); },
     "<img alt=\"two words\" src=\"p.png\" />", "<img src=\"p.png\"/>"},
    {"end tag and tag without = unchanged", [](const QString& t) { return StripAttributes(t, true, kHeld); },
     "<p>a</p><br>", "<p>a</p><br>"},
    {"comments kept whole", [](const QString& t) { return StripAttributes(t, false, kHeld); },
     "<!-- <a href=\"x\"> --><b class=\"x\">", "<!-- <a href=\"x\"> --><b>"},
    {"blanks of every kind between attributes", [](const QString& t) { return StripAttributes(t, true, kHeld); },
     "<a\thref=\"x\"\r\n\ttitle=\"t\"\fid=\"i\">l</a>", "<a href=\"x\" id=\"i\">l</a>"},
    {"php blocks and comments in turn kept whole", [](const QString& t) { return StripAttributes(t, false, kHeld); },
     "<?x a=1?><b class=\"x\"><!--c--><i id=\"y\"><?y?><u title=\"t\">", "<?x a=1?><b><!--c--><i><?y?><u>"},
    // Lines.
    {"join crlf", [](const QString& t) { return JoinParagraphs(t); }, "a\r\nb\r\nc", "abc"},
    {"join lf", [](const QString& t) { return JoinParagraphs(t); }, "a\nb", "ab"},
    {"wrap at blanks", [](const QString& t) { return WrapLines(t, 10); }, "aaa bbb ccc ddd", "aaa bbb\r\nccc ddd"},
    {"wrap at a hyphen", [](const QString& t) { return WrapLines(t, 6); }, "abc-defgh", "abc-\r\ndefgh"},
    {"overlong word stays whole", [](const QString& t) { return WrapLines(t, 4); }, "abcdefgh ij", "abcdefgh\r\nij"},
    {"wrap keeps breaks lf", [](const QString& t) { return WrapLines(t, 5); }, "ab\nabc def\n", "ab\nabc\ndef\n"},
    // Code-page declarations.
    {"meta 0 to 1", [](const QString& t) { return RewriteCodePageDeclaration(t, cpWin1250, cpIso88592); },
     "<meta content=\"text/html; charset=win-1250\"> win-1250 in text", "<meta content=\"text/html; charset=iso-8859-2\"> win-1250 in text"},
    {"windows-1250 is code page 0", [](const QString& t) { return RewriteCodePageDeclaration(t, cpWin1250, cpUtf8); },
     "<meta charset=\"Windows-1250\">", "<meta charset=\"utf-8\">"},
    {"1 to 0 writes a name browsers know", [](const QString& t) { return RewriteCodePageDeclaration(t, cpIso88592, cpWin1250); },
     "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>"},
    {"blank lines and signature before <?xml go", [](const QString& t) { return RewriteCodePageDeclaration(t, cpUtf8, cpIso88592); },
     "\xEF\xBB\xBF\r\n\r\n<?xml encoding=\"utf-8\"?>", "<?xml encoding=\"iso-8859-2\"?>"},
    {"<?xml inside a script stays", [](const QString& t) { return RewriteCodePageDeclaration(t, cpUtf8, cpIso88592); },
     "<p>x</p><script>s = '<?xml?>';</script>", "<p>x</p><script>s = '<?xml?>';</script>"},
};

// Compares as std::string in UTF-8, so a failure prints readable text and not QString internals.
TEST_P(TextTools, GivesTheExpectedText) {
    const ToolCase& c = GetParam();
    EXPECT_EQ(c.tool(u(c.in)).toStdString(), std::string(c.out));
}

// Turns every row of kToolCases into its own test under the prefix Table.
INSTANTIATE_TEST_SUITE_P(Table, TextTools, ::testing::ValuesIn(kToolCases));

// Upper and lower case of every character, alone and between ASCII letters, as Qt gives it for the
// whole text.
TEST(TextTools, CaseOfEveryCharacterAsQtGivesIt) {
    // "alone" holds every code point once. "between" places each code point below 0x20000 around
    // ASCII letters and repeats it, so the tool meets the character beside other letters and
    // beside itself.
    QString alone, between;
    // Runs through 0x10FFFF, the last code point. Surrogate code points are skipped because they
    // are not characters on their own.
    for (char32_t c = 1; c < 0x110000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        // For code points from 0x10000 upward, fromUcs4 gives two UTF-16 units, so the text mixes
        // one-unit and two-unit characters.
        const QString one = QString::fromUcs4(&c, 1);
        alone += one;
        // For example, c = 0x41 gives c % 26 = 13, so the piece is "AnAAM": the letters a+13 and
        // Z-13 around three copies of "A".
        if (c < 0x20000) // the planes with letters that have a case
            between += one + QChar(char16_t(u'a' + c % 26)) + one + one + QChar(char16_t(u'Z' - c % 26));
    }
    // EXPECT_TRUE with == prints only the expression when it fails, not the two texts of about a
    // million characters each.
    for (const QString& text : {alone, between}) {
        EXPECT_TRUE(ChangeTextCase(text, 0) == text.toUpper());
        EXPECT_TRUE(ChangeTextCase(text, 1) == text.toLower());
    }
}

// Sorting with the Polish locale mirex2 sets for itself, where the collator orders the lines: the
// table's sorting cases hold there too, and Polish letters take their places in the alphabet.
TEST(TextTools, SortsWithThePolishCollation) {
    // setDefault changes the locale for the whole process, so the old default is kept and restored
    // at the end. EXPECT_ and not ASSERT_ is used throughout, so a failing case still reaches the
    // restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // Picks the table rows by the "sort" prefix of their name. starts_with needs C++20.
    for (const ToolCase& c : kToolCases) {
        if (std::string(c.name).starts_with("sort")) {
            EXPECT_EQ(c.tool(u(c.in)).toStdString(), std::string(c.out)) << c.name;
        }
    }
    // Cases where Polish order differs from code-unit order: ó comes after o, ł after l, and ź and
    // ż after z. Lines equal apart from case keep their text order in both directions, so "łąka"
    // stays before "Łąka" even when sorting descending.
    const struct {
        const char* in;
        bool ascending;
        const char* out;
    } cases[] = {
        {"pies\nósemka\nowca\nOwca\n", true, "owca\nOwca\nósemka\npies\n"},
        {"łąka\nmama\nlas\nŁąka", true, "las\nłąka\nŁąka\nmama"},
        {"łąka\nmama\nlas\nŁąka", false, "mama\nłąka\nŁąka\nlas"},
        {"źle\nżaba\nzero\nŹle", true, "zero\nźle\nŹle\nżaba"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortLines(u(c.in), c.ascending).toStdString(), std::string(c.out)) << c.in;
    // Puts back the default locale captured at the start, so later tests do not sort in Polish.
    QLocale::setDefault(before);
}

// The line break a tool writes is the first the text uses.
TEST(TextTools, LineBreakOfATextIsItsFirst) {
    // The "|" fallback comes back for texts without any break. "a\rb\r\n" gives "\r" because the
    // lone carriage return comes first, and a "\r\n" pair counts as one break, not as "\r".
    const struct {
        const char* text;
        const char* lineBreak;
    } cases[] = {{"a\r\nb\n", "\r\n"}, {"a\nb\r\n", "\n"}, {"a\rb\r\n", "\r"}, {"a\r", "\r"}, {"\r\n", "\r\n"}, {"ab", "|"}, {"", "|"}};
    for (const auto& c : cases)
        EXPECT_EQ(LineBreakOf(u(c.text), QStringLiteral("|")).toStdString(), std::string(c.lineBreak)) << c.text;
}

// DelimitedRange returns a half-open range [Start, End). An empty delimiter string means quotes,
// as the first three rows show. With "{}}", the caret at 13 in "f { a { b } c }" skips the inner
// balanced pair and selects indices 3 to 13. With the caret at 8, it selects the inner " b " at
// indices 7 to 9.
TEST(TextTools, DelimitedRanges) {
    struct Case {
        const char* text;
        int caret;
        const char* delimiters;
        bool inclusive;
        const char* selected;
    } cases[] = {
        {"<a href=\"page.html\">", 12, "", false, "page.html"},
        {"<a href=\"page.html\">", 12, "", true, "\"page.html\""},
        {"x = 'abc' + y", 6, "", false, "abc"},
        {"f { a { b } c }", 13, "{}}", false, " a { b } c "},
        {"f { a { b } c }", 8, "{}}", false, " b "},
        {"call(a, b)", 6, "())", false, "a, b"},
        {"call(a, (b))", 6, "())", false, "b"}, // the first closing bracket after the caret decides
        {"no quote here", 3, "", false, "quote here"}, // caret to the end
    };
    // The "no quote here" row expects the range to run from the caret to the end of the text when
    // no delimiter is found.
    for (const Case& c : cases) {
        const QString text = u(c.text);
        // inclusive widens the range by one on each side to take in the delimiters, for example
        // "page.html" becomes "\"page.html\"".
        const TTextRange r = DelimitedRange(text, c.caret, u(c.delimiters), c.inclusive);
        EXPECT_EQ(text.mid(r.Start, r.End - r.Start).toStdString(), std::string(c.selected)) << c.text << " @" << c.caret;
    }
}

// AutoCloseTagFor gets the text before a typed '>' and returns the end tag to insert, with the
// name in lower case ("<A HREF" gives "</a>"). It returns nothing for tags closed with a slash,
// void elements, end tags, "<?" and "<!" forms, text after a tag already closed, and no tag at
// all. A line break inside the open tag does not stop it.
TEST(TextTools, AutoCloseOnGreaterThan) {
    struct Case {
        const char* before;
        const char* inserted;
    } cases[] = {
        {"<div class=\"x\"", "</div>"},
        {"<A HREF=\"x\"", "</a>"},
        {"<p", "</p>"},
        {"<br /", ""},
        {"<br", ""},   // void element
        {"<img src=\"a\"", ""},
        {"</p", ""},
        {"<?php", ""},
        {"<!--", ""},
        {"<!DOCTYPE html", ""},
        {"", ""},
        {"<p>if a ", ""},  // in text after a closed tag
        {"a ", ""},        // no tag at all
        {"<p\r\n class=\"a\"", "</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoCloseTagFor(u(c.before)).toStdString(), std::string(c.inserted)) << c.before;
    // AutoCloseSlashFor gets the text ending in '<' and returns the innermost open element plus
    // '>'. Here p is closed and br is void, so div is the answer. It returns nothing when every
    // element is closed or the text does not end in '<'.
    EXPECT_EQ(AutoCloseSlashFor(u("<div><p>a</p><br><")).toStdString(), "div>");
    EXPECT_EQ(AutoCloseSlashFor(u("<div><p>text<")).toStdString(), "p>");
    EXPECT_EQ(AutoCloseSlashFor(u("<p>a</p><")).toStdString(), "");
    EXPECT_EQ(AutoCloseSlashFor(u("<p>a")).toStdString(), "");
}

TEST(TextTools, Comments) {
    // For PHP the comment mark goes after each line's indentation. Toggling again on lines that
    // are all commented takes the marks off and keeps the indentation. For HTML the whole
    // selection is wrapped in "<!-- -->" instead.
    EXPECT_EQ(ToggleLineComment(u("a\r\n  b\r\n"), u("PHP")).toStdString(), "// a\r\n  // b\r\n");
    EXPECT_EQ(ToggleLineComment(u("// a\r\n  // b"), u("PHP")).toStdString(), "a\r\n  b");
    EXPECT_EQ(ToggleLineComment(u("<p>"), u("HTML")).toStdString(), "<!-- <p> -->");
    EXPECT_EQ(ToggleLineComment(u("<!-- <p> -->"), u("HTML")).toStdString(), "<p>");
    EXPECT_EQ(ToggleBlockComment(u("a { }"), u("CSS")).toStdString(), "/* a { } */");
    EXPECT_EQ(ToggleBlockComment(u("/* a { } */"), u("CSS")).toStdString(), "a { }");
    // The PERL row expects the block toggle to put a "#" line mark in front.
    EXPECT_EQ(ToggleBlockComment(u("x"), u("PERL")).toStdString(), "# x");
}

TEST(TextTools, SmallTexts) {
    // The same moment formatted two ways. true gives English day and month names and a 12-hour
    // clock ("2:07:09 PM"); false gives Polish abbreviations and a 24-hour clock. The third call
    // shows that "m" is the month, "nn" the minutes, and text in single quotes is copied without
    // its quotes.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(FormatInsertDateTime(u("ddd, dd mmm yyyy tt +0100"), when, true).toStdString(), "Tue, 05 Mar 2024 2:07:09 PM +0100");
    EXPECT_EQ(FormatInsertDateTime(u("ddd, dd mmm yyyy tt +0100"), when, false).toStdString(),
              u("wt., 05 mar 2024 14:07:09 +0100").toStdString());
    EXPECT_EQ(FormatInsertDateTime(u("d.m.yy hh:nn 'dd'"), when, true).toStdString(), "5.3.24 14:07 dd");

    // GoToLineTarget reads the typed answer against the line count. Blanks are trimmed (" 3 "
    // gives 3). Zero, text that is not a number, and numbers past the end all give the last line.
    // With zero lines it gives 1.
    struct Go {
        const char* answer;
        int lines;
        int line;
    } goes[] = {{"5", 10, 5}, {"0", 10, 10}, {"abc", 10, 10}, {"999", 10, 10}, {" 3 ", 10, 3}, {"1", 0, 1}};
    for (const Go& g : goes)
        EXPECT_EQ(GoToLineTarget(u(g.answer), g.lines), g.line) << g.answer;

    // The selection is trimmed. A line break inside it gives an empty search text, while breaks
    // only at its edges are trimmed away.
    EXPECT_EQ(SearchTextFromSelection(u("  word ")).toStdString(), "word");
    EXPECT_EQ(SearchTextFromSelection(u("two\r\nlines")).toStdString(), "");
    EXPECT_EQ(SearchTextFromSelection(u("\nword\n")).toStdString(), "word");

    // 1536 / 1024 = 1.5, which is shown with two decimals and a decimal comma as "1,50". The
    // labels are in Polish.
    EXPECT_EQ(SizeStatusText(1536).toStdString(), "Rozmiar: 1536 B (1,50 KB)");
    EXPECT_EQ(SizeStatusText(0).toStdString(), "Rozmiar: 0 B (0,00 KB)");
    EXPECT_EQ(CaretStatusText(3, 12).toStdString(), "K: 3, W: 12");
    EXPECT_EQ(SearchResultLine(u("/w/a.html"), 7).toStdString(), "/w/a.html -> Linia: 7");
}

// ---------------------------------------------------------------- search

TEST(TextSearch, FindsAndReplaces) {
    // "Kot" at 0, "kot" at 6, the "kot" inside "kotek" at 11, and "KOT" at 18. The text is 22
    // characters long.
    const QString text = u("Kot i kot, kotek. KOT!");
    TSearchOptions plain;
    // Default options ignore case, so all four are found. Case-sensitive finds only the ones at 6
    // and 11. Whole words drops "kotek" and finds 3. The expression k[o]t\w* ignores case as well
    // and finds 4.
    EXPECT_EQ(TSearchPattern(u("kot"), plain).findAll(text).size(), 4u);
    TSearchOptions cased;
    cased.CaseSensitive = true;
    EXPECT_EQ(TSearchPattern(u("kot"), cased).findAll(text).size(), 2u);
    TSearchOptions words;
    words.WholeWords = true;
    EXPECT_EQ(TSearchPattern(u("kot"), words).findAll(text).size(), 3u);
    TSearchOptions re;
    re.RegularExpression = true;
    EXPECT_EQ(TSearchPattern(u("k[o]t\\w*"), re).findAll(text).size(), 4u);
    // A plain search treats expression characters as text.
    EXPECT_EQ(TSearchPattern(u("."), plain).findAll(text).size(), 1u);

    // findNext from 1 skips "Kot" at 0 and finds 6. findPrevious finds only matches that end at or
    // before the position: from 11 it finds the match at 6 (ending at 9), and from 2 it finds
    // nothing, because "Kot" ends at 3. Position 22 is the text's end, so findNext from there
    // finds nothing.
    const TSearchPattern p(u("kot"), plain);
    EXPECT_EQ(p.findNext(text, 1).Start, 6);
    EXPECT_EQ(p.findPrevious(text, 11).Start, 6);
    EXPECT_EQ(p.findPrevious(text, 2).Start, -1);
    EXPECT_FALSE(p.findNext(text, 22).found());

    // Both \2 and $1 refer to groups. "Kot i kot" becomes "kot i Kot". No other part of the text
    // holds " i ", so the count is 1.
    int count = 0;
    EXPECT_EQ(TSearchPattern(u("(\\w+) i (\\w+)"), re).replaceAll(text, u("\\2 i $1"), &count).toStdString(),
              "kot i Kot, kotek. KOT!");
    EXPECT_EQ(count, 1);
    // The same count variable is overwritten: the three whole-word matches give 3.
    EXPECT_EQ(TSearchPattern(u("kot"), words).replaceAll(text, u("pies"), &count).toStdString(), "pies i pies, kotek. pies!");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(TSearchPattern(u("ż"), plain).replaceAll(u("żaba"), u("z")).toStdString(), "zaba");
    // "^" matches at the start of every line, not only at the start of the text.
    EXPECT_EQ(TSearchPattern(u("^a"), re).replaceAll(u("a\nab"), u("X")).toStdString(), "X\nXb");
    // An expression that matches empty text finds nothing instead of looping.
    EXPECT_TRUE(TSearchPattern(u("x*"), re).findAll(u("abc")).empty());
}

// Replacing all matches, plain texts and expressions, with the options that change what matches.
TEST(TextSearch, ReplacesAll) {
    // Matches do not overlap and are taken from left to right: "aa" in "aaaaa" replaces twice and
    // leaves the last "a". In the whole-word row, a Polish letter, a digit or "_" next to "kot"
    // joins it into one word, while the dash does not. An optional group that did not match, like
    // \2 in "(a)(b)?", puts in empty text.
    struct Case {
        const char* pattern;
        bool caseSensitive, wholeWords, expression;
        const char* text;
        const char* replacement;
        const char* out;
        int count;
    } cases[] = {
        {"aa", false, false, false, "aaaaa", "X", "XXa", 2},
        {"aa", false, false, true, "aAaaa", "<$0>", "<aA><aa>a", 2},
        {"kot", false, true, false, "żkot kot kotą kot_ 9kot kot9 KOT —kot— Kotów", "X", "żkot X kotą kot_ 9kot kot9 X —X— Kotów", 3},
        {"kot", true, false, false, "Kot kot KOT", "X", "Kot X KOT", 1},
        {"kot", false, false, true, "Kot i KOT", "[\\0]", "[Kot] i [KOT]", 2},
        {"kot", false, true, true, "Kot i KOTY, kot", "[$0]\\t", "[Kot]\t i KOTY, [kot]\t", 2},
        {"ż", false, false, false, "Żaba żuk", "z", "zaba zuk", 2},
        {"Łódź", true, true, false, "Łódź, Łódźka Łódź", "L", "L, Łódźka L", 2},
        {"s", false, false, false, "\xC5\xBF S s", "x", "x x x", 3},
        {"k", false, false, false, "\xE2\x84\xAA K k", "x", "x x x", 3},
        {"a.b", false, false, false, "a.b axb", "X", "X axb", 1},
        {"a\\b", false, false, false, "a\\b ab", "X", "X ab", 1},
        {"a.b", false, false, true, "a.b axb", "X", "X X", 2},
        {"x*", false, false, true, "abc", "X", "abc", 0},
        {"(a)(b)?", false, false, true, "ab a", "<\\2\\1>", "<ba> <a>", 2},
        {"kot", false, false, false, "pies", "X", "pies", 0},
        {"a", false, false, false, "a", "", "", 1},
    };
    for (const Case& c : cases) {
        TSearchOptions options;
        options.CaseSensitive = c.caseSensitive;
        options.WholeWords = c.wholeWords;
        options.RegularExpression = c.expression;
        // Starts at -1 so that a replaceAll that never writes the count fails the rows expecting
        // 0.
        int count = -1;
        EXPECT_EQ(TSearchPattern(u(c.pattern), options).replaceAll(u(c.text), u(c.replacement), &count).toStdString(),
                  std::string(c.out))
            << c.pattern << " in " << c.text;
        EXPECT_EQ(count, c.count) << c.pattern << " in " << c.text;
    }
}

// Plain texts are replaced where the expression engine finds them, for every character of the basic
// plane beside every ASCII letter: case ignored (letters with more than two cases) and whole words
// (which characters are word characters).
TEST(TextSearch, ReplacesPlainTextsWhereTheEngineFindsThem) {
    // Builds the expected result from findAll alone, writing "#" for each match and copying the
    // text between matches, so replaceAll is checked against the search engine's own matches.
    const auto byMatches = [](const TSearchPattern& p, const QString& text, int* count) {
        const std::vector<TSearchMatch> matches = p.findAll(text);
        QString out;
        qsizetype at = 0;
        for (const TSearchMatch& m : matches) {
            out += text.mid(at, m.Start - at);
            out += u'#';
            at = m.Start + m.Length;
        }
        *count = int(matches.size());
        return out + text.mid(at);
    };
    QString every, besideK;
    // A char16_t counter wraps from 0xFFFF to 0 and ends the loop, so every unit of the basic
    // plane from 0x21 upward is covered once. "besideK" puts each character on both sides of "k",
    // so a whole-word "k" matches only where that character is not a word character.
    for (char16_t c = 0x21; c != 0; ++c)
        if (!QChar::isSurrogate(c)) {
            every += QChar(c);
            besideK += QChar(c) + QStringLiteral("k") + QChar(c) + u' ';
        }
    const auto check = [&](const QString& pattern, const TSearchOptions& options, const QString& text) {
        const TSearchPattern p(pattern, options);
        // Two different starting values, so the test passes only if both counts are written.
        int count = -1, expected = -2;
        const QString out = p.replaceAll(text, QStringLiteral("#"), &count);
        EXPECT_TRUE(out == byMatches(p, text, &expected)) << pattern.toStdString() << (options.WholeWords ? " whole" : "");
        EXPECT_EQ(count, expected) << pattern.toStdString();
    };
    TSearchOptions caseless;
    // The range 'A' to 'z' also holds six punctuation marks, which isLetter skips.
    for (char c = 'A'; c <= 'z'; ++c)
        if (QChar(c).isLetter())
            check(QString(QChar(c)), caseless, every);
    // A two-letter pattern with case ignored, run over text where escaped characters sit beside
    // plain "s" and "k" in several cases.
    check(QStringLiteral("sK"), caseless, every + QString::fromUtf8("\xC5\xBF\xE2\x84\xAA sk SK s\xC5\xBF") + every);
    TSearchOptions words;
    words.WholeWords = true;
    check(QStringLiteral("k"), words, besideK);
    // The whole-word check again with case sensitivity also switched on.
    words.CaseSensitive = true;
    check(QStringLiteral("k"), words, besideK);
}

// Each bad expression gives an invalid pattern, a Polish error message that starts with its
// position, and no matches instead of an error at search time.
TEST(TextSearch, BadExpressionTellsItsPosition) {
    TSearchOptions re;
    re.RegularExpression = true;
    for (const char* bad : {"ab(c", "a[b", "x{2,1}"}) {
        const TSearchPattern p(u(bad), re);
        EXPECT_FALSE(p.isValid()) << bad;
        EXPECT_TRUE(p.errorText().startsWith(u("Błędne wyrażenie regularne (pozycja "))) << p.errorText().toStdString();
        EXPECT_FALSE(p.findNext(u("abc"), 0).found());
    }
    re.WholeWords = true;
    // With whole words also on, the message for this four-character pattern must still say
    // position 5.
    const TSearchPattern p(u("ab(c"), re);
    EXPECT_TRUE(p.errorText().contains(u("(pozycja 5)"))) << p.errorText().toStdString();
    // An empty pattern is never valid, even with default options.
    EXPECT_FALSE(TSearchPattern(QString(), TSearchOptions{}).isValid());
}

// ---------------------------------------------------------------- outline

// The nodes in document order, indented by depth; each node also checked against its parent's list of
// children, which is how the tree view finds it.
QString dump(const TOutline& outline) {
    // Each line is indent, image number, "|", then the node's text. A node whose parent does not
    // list it at its Row gets a marker, and so do a parent's children that are out of order or
    // listed past its count.
    QString out;
    for (int k = 0; k < outline.size(); ++k) {
        const TOutlineNode& n = outline.node(k);
        int depth = 0;
        // A Parent of -1 ends the walk, so top-level nodes have depth 0.
        for (int p = n.Parent; p >= 0; p = outline.node(p).Parent)
            ++depth;
        if (outline.child(n.Parent, n.Row) != k)
            out += QStringLiteral("(not child %1 of its parent) ").arg(n.Row);
        out += QString(depth * 2, u' ') + QString::number(n.Image) + u'|' + outline.text(k) + u'\n';
    }
    // Children come in document order, and none is listed past the parent's count.
    for (int p = -1; p < outline.size(); ++p) {
        // Starts at -1, the top level, and checks that each child comes strictly after the one
        // before it.
        for (int r = 1; r < outline.childCount(p); ++r)
            if (outline.child(p, r) <= outline.child(p, r - 1))
                out += QStringLiteral("(children of %1 out of order)\n").arg(p);
        // Asking for the child one past the count must give -1.
        if (outline.child(p, outline.childCount(p)) != -1)
            out += QStringLiteral("(child past the end of %1)\n").arg(p);
    }
    return out;
}

// Image numbers in the expected trees: 5 is the root, 2 an element with children, 1 a tag closed
// with "/>", 0 a plain element, 3 a comment or CDATA, and 4 an XML declaration. Ranges are 1-based
// and inclusive: "<br/>" in "<p>a<br/>b</p>" is <5 - 9>. Text after a tag is cut to 20 characters
// plus "...", so "abcdefghij klmnopqrs", exactly 20, is shown whole. A stray end tag puts the next
// element at depth 0, beside the root.
TEST(Outline, Trees) {
    struct Case {
        const char* text;
        const char* language;
        const char* tree;
    } cases[] = {
        {"<p>a<br/>b</p>", "HTML", "5|doc\n  2|<p> a <1 - 3>\n    1|<br/> b <5 - 9>\n"},
        {"<!-- a > b --><i>x</i>", "HTML", "5|doc\n  3|<!-- a > b --> <1 - 14>\n  0|<i> x <15 - 17>\n"},
        {"<?xml version=\"1.0\"?><r><![CDATA[<x>]]></r>", "XML",
         "5|doc\n  4|<?xml version=\"1.0\"?> <1 - 21>\n  2|<r> <22 - 24>\n    3|<![CDATA[<x>]]> <25 - 39>\n"},
        {"</p><b>x</b>", "HTML", "5|doc\n0|<b> x <5 - 7>\n"},
        {"a<b<i>", "HTML", "5|doc\n  0|<i> <4 - 6>\n"},
        {"<p>ten characters and more than twenty</p>", "HTML", "5|doc\n  0|<p> ten characters and m... <1 - 3>\n"},
        {"<p>żółć</p>", "HTML", "5|doc\n  0|<p> żółć <1 - 3>\n"},
        {"<p>abcdefghij klmnopqrs</p>", "HTML", "5|doc\n  0|<p> abcdefghij klmnopqrs <1 - 3>\n"},
        {"<p>\r\n  x<!-- open ", "HTML", "5|doc\n  2|<p> x <1 - 3>\n    3|<!-- open <9 - 18>\n"},
        {"<ż>a</ż><b>", "XML", "5|doc\n  0|<ż> a <1 - 3>\n  0|<b> <9 - 11>\n"},
        // "/>" anywhere in the node's text gives the empty image; only a "/>" written in the tag makes a leaf.
        {"<p><br / >a</p><i>", "HTML", "5|doc\n  2|<p> <1 - 3>\n    1|<br /> a <4 - 10>\n    0|<i> <16 - 18>\n"},
        {"<p>a/>b</p><i>", "HTML", "5|doc\n  1|<p> a/>b <1 - 3>\n  0|<i> <12 - 14>\n"},
        {"<!-- x>", "HTML", "5|doc\n  3|<!-- x> <1 - 7>\n"},
        {"<?x a/> b", "XML", "5|doc\n  1|<?x a/> b <1 - 9>\n"},
        {"<p>\u00a0 x</p>", "HTML", "5|doc\n  0|<p> x <1 - 3>\n"},
        {"<p >< /p><b>", "HTML", "5|doc\n  0|<p> <1 - 4>\n  0|<b> <10 - 12>\n"},
        {"<?php echo 1; ?>", "PHP", ""},
        {"   \r\n  ", "HTML", ""},
        {"<p>", "CSS", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dump(OutlineNodes(u("doc"), u(c.text), u(c.language))).toStdString(), u(c.tree).toStdString()) << c.text;
}

// Outlines made one after another reuse the arrays of those that went: a second outline holds nothing
// of the first, whether made after it went, beside it, or moved over it.
TEST(Outline, OneAfterAnother) {
    // About 2000 nodes, enough to need larger arrays than the small outline does.
    QString big;
    for (int i = 0; i < 2000; ++i)
        big += u("<div><p>text</p><img src=a.png/>");
    const QString small = u("<b>x</b>");
    const std::string smallTree = u("5|doc\n  0|<b> x <1 - 3>\n").toStdString();
    const std::string bigTree = dump(OutlineNodes(u("doc"), big, u("HTML"))).toStdString();
    EXPECT_EQ(dump(OutlineNodes(u("doc"), small, u("HTML"))).toStdString(), smallTree);
    // kept holds the big outline while a small one is made beside it. It is then overwritten by a
    // small outline, copied, and overwritten again, and the copy must keep only its own small
    // tree.
    TOutline kept = OutlineNodes(u("doc"), big, u("HTML"));
    const TOutline beside = OutlineNodes(u("doc"), small, u("HTML"));
    EXPECT_EQ(dump(beside).toStdString(), smallTree);
    EXPECT_EQ(dump(kept).toStdString(), bigTree);
    kept = OutlineNodes(u("doc"), small, u("HTML"));
    EXPECT_EQ(dump(kept).toStdString(), smallTree);
    const TOutline copy = kept;
    kept = OutlineNodes(u("doc"), big, u("HTML"));
    EXPECT_EQ(dump(copy).toStdString(), smallTree);
    EXPECT_EQ(dump(kept).toStdString(), bigTree);
    EXPECT_EQ(dump(OutlineNodes(u("doc"), u("  "), u("HTML"))).toStdString(), "");
}

// ---------------------------------------------------------------- element lists

TEST(Elements, Collectors) {
    // #ab is too short and is left out. The repeated #abc appears once. #1234567 gives its first
    // six digits. The list comes out in code-unit order.
    EXPECT_EQ(CollectColors(u("a #abc b #AABBCC c #ab d #abc #1234567")).join(u(",")).toStdString(), "#123456,#AABBCC,#abc");
    EXPECT_EQ(CollectPhpVariables(u("$a = $żółw + $A; // $hidden\r\n/* $x */ $_b1")).join(u(",")).toStdString(),
              u("$_b1,$a,$żółw").toStdString());
    // Only definitions with a body are listed. "function b();" is left out, a brace on the next
    // line still counts, and the text is kept up to the closing parenthesis.
    EXPECT_EQ(CollectFunctions(u("function a($x) { }\r\nfunction b();\r\nFUNCTION c (y)\r\n{")).join(u("|")).toStdString(),
              "function a($x)|FUNCTION c (y)");
    // The selector written inside a comment is not listed. The row expects only these two.
    EXPECT_EQ(CollectCssSelectors(u("p { a: b }\r\n.x, #y { c: d } div.z{ } /* .no { } */ em { }")).join(u("|")).toStdString(),
              ".x, #y|div.z");
    // The double blank in "<a  href" becomes one. The list is sorted with case ignored, so "< a"
    // comes first and "<a href" precedes "<A name".
    EXPECT_EQ(CollectAnchors(u("<a  href=\"x\">x</a> <A name=\"n\"></A> < a id=\"i\">")).join(u("|")).toStdString(),
              "< a id=\"i\">|<a href=\"x\">|<A name=\"n\">");
    // Anchors with a name or an id are listed, but the one that also has an href is not.
    EXPECT_EQ(CollectNamedAnchors(u("<a href=\"x\" name=\"m\"> <a name = \"n\"> <a id=\"i\">")).join(u("|")).toStdString(),
              "<a id=\"i\">|<a name = \"n\">");
    // Comments are trimmed and listed in first-seen order. Repeats and the empty comment are
    // dropped.
    EXPECT_EQ(CollectComments(u("<!-- b --><!-- a\r\n --><!-- b --><!---->")).join(u("|")).toStdString(), "b|a");
    EXPECT_EQ(CollectAnchorTargets(u("<a name='top'> <a id=\"x\">")).toStdString(), "<a #x\">\r\n<a #top\">");
    // A "//" comment is removed together with its line break, so "c", "e" and "g" join up.
    EXPECT_EQ(StripScriptComments(u("a/* b */c// d\r\ne// f\ng")).toStdString(), "aceg");
}

// A relative link to an existing file becomes a path under the page's folder. A web address and a
// link to a missing file stay as written. "href=" inside the title value is not taken as the link.
TEST(Elements, LinksNameExistingFiles) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + u("/img"));
    QFile f(dir.path() + u("/img/pic.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString page = dir.path() + u("/index.html");
    const QStringList links = CollectLinks(
        u("<img src=\"img/pic.png\"><a href = \"http://example.org/\">x</a><a title=\"href=\" href=\"missing.html\">"), page);
    EXPECT_EQ(links.join(u("|")).toStdString(),
              (dir.path() + u("/img/pic.png|http://example.org/|missing.html")).toStdString());
    // With an empty third argument, the expected result is the given colour alone.
    EXPECT_EQ(CollectElements(6, u("#fff"), QString()).join(u(",")).toStdString(), "#fff");
}

// ---------------------------------------------------------------- call tips

TEST(CallTips, BuiltInLists) {
    // Each language's list has a fixed size, four header strings, and first and last entries.
    // Loading the same language again must not add the entries a second time.
    struct Case {
        const char* language;
        int entries;
        const char* header[4];
        const char* first;
        const char* last;
    } cases[] = {
        {"HTML", 96, {">", ">", " ", " "}, "<a href=\"\" title=\"\" target=\"\" id=\"\">", "<var "},
        {"CSS", 47, {"", ";", " ", ":"}, "azimuth:", "list-style-type:"},
        {"PHP", 85, {")", ")", ",", "("}, "addslashes(zmienna)", "while(warunek) {}"},
    };
    for (const Case& c : cases) {
        TCallTips tips;
        ASSERT_TRUE(tips.Load(u(c.language))) << c.language;
        EXPECT_EQ(tips.ApiStrings.size(), c.entries) << c.language;
        EXPECT_EQ(tips.EndDefinition.toStdString(), c.header[0]);
        EXPECT_EQ(tips.ParametersEnd.toStdString(), c.header[1]);
        EXPECT_EQ(tips.ParametersSeparators.toStdString(), c.header[2]);
        EXPECT_EQ(tips.ParametersStart.toStdString(), c.header[3]);
        EXPECT_TRUE(tips.ApiStrings.first().startsWith(u(c.first))) << tips.ApiStrings.first().toStdString();
        EXPECT_TRUE(tips.ApiStrings.last().startsWith(u(c.last))) << tips.ApiStrings.last().toStdString();
        EXPECT_TRUE(tips.WordCharacters.contains(u'a') && tips.WordCharacters.contains(u'Z') && tips.WordCharacters.contains(u'9'));
        // Loaded twice: the entries are there once.
        tips.Load(u(c.language));
        EXPECT_EQ(tips.ApiStrings.size(), c.entries);
    }
    // The listed order of the names.
    TCallTips php;
    php.Load(u("PHP"));
    // In the PHP list, the first tip for "strpos" directly follows "strlen(tekst)".
    EXPECT_EQ(php.ApiStrings.indexOf(u("strlen(tekst)")) + 1, php.ApiStrings.indexOf(php.TipsFor(u("strpos")).value(0)));
}

TEST(CallTips, LanguagesAddUpAndTipsAreFound) {
    // An unknown language loads nothing and returns false. Each known language adds its entries to
    // the ones already loaded, so HTML and CSS together make 96 + 47. A failed load keeps HTML's
    // ParametersStart of " ". Reloading HTML adds nothing.
    TCallTips tips;
    EXPECT_FALSE(tips.Load(u("SQL")));
    EXPECT_TRUE(tips.ApiStrings.isEmpty());
    EXPECT_TRUE(tips.Load(u("HTML")));
    EXPECT_FALSE(tips.Load(u("SQL")));
    EXPECT_EQ(tips.ParametersStart.toStdString(), " ");
    EXPECT_TRUE(tips.Load(u("CSS")));
    EXPECT_EQ(tips.ApiStrings.size(), 96 + 47);
    EXPECT_EQ(tips.TipsFor(u("float")).join(u("|")).toStdString(), "float: left right none inherit");
    tips.Load(u("HTML"));
    EXPECT_EQ(tips.TipsFor(u("<A")).size(), 2);
    // WordBefore takes the word ending at the given position and keeps a leading "<". In "<p><br"
    // it stops at ">", giving "<br".
    EXPECT_EQ(tips.WordBefore(u("x <tab"), 6).toStdString(), "<tab");
    EXPECT_EQ(tips.WordBefore(u("<p><br"), 6).toStdString(), "<br");
}

} // namespace
