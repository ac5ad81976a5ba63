// The Selection submenu's text tools on plain texts: one table per family of tools, each row giving the
// selected text, the expected text and count, and the notice. Rows cover CR LF and LF-only lines,
// characters beyond U+FFFF, an empty selection, a selection without a final line break and a whole
// document.
#include "TextTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace texttools;

namespace {

// One row of a table: the selected text, the text the tool must return, the count it must report
// and the exact notice; whether the tool reports a change is not a column but follows from input
// and expect differing.
struct Row {
    std::u16string input, expect;
    int32_t count;
    std::string notice; // empty: no notice
};

// Turns a QString into a UTF-8 std::string, so gtest can compare notices as plain strings and
// print the input in its trace.
std::string narrow(const QString& s) {
    return s.toStdString();
}

// Runs every row through the tool and checks all four results. SCOPED_TRACE names the tool, the
// row's index and its input, so a failure points at the row. The changed flag must be true exactly
// when the row's expected text differs from its input, so a row whose input equals its expectation
// also checks that the tool says nothing changed.
void check(const char* tool, const std::function<Result(const QString&)>& run, const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(tool) + " row " + std::to_string(i) + ": " +
                     narrow(QString::fromStdU16String(row.input)));
        const QString input = QString::fromStdU16String(row.input);
        Result r = run(input);
        EXPECT_EQ(r.text.toStdU16String(), row.expect);
        EXPECT_EQ(r.count, row.count);
        EXPECT_EQ(narrow(r.notice), row.notice);
        // A row such as {"abc 123", "abc 123", 0, ...} therefore requires changed to be false, not
        // just the same text back.
        EXPECT_EQ(r.changed, row.input != row.expect);
    }
}

// A small page with CR LF lines, as a whole-document selection.
const std::u16string kPage = u"<!DOCTYPE html>\r\n<HTML>\r\n<P class=\"a&b\">Caf\u00C9 \U00010400</P>\r\n</HTML>\r\n";

} // namespace

// Counts are characters, not UTF-16 units. For kPage: DOCTYPE gives 7, HTML gives 4, P, C, the
// accented E, the character beyond U+FFFF and the closing P give 5, and the closing HTML gives 4,
// so 7 + 4 + 5 + 4 = 20. The quoted "a&b" and the digits change nothing.
TEST(TextTools, CaseChanges) {
    check("lower", toLowercase,
          {
              {u"", u"", 0, ""},
              {u"abc 123", u"abc 123", 0, "No characters were changed to lowercase."},
              {u"A", u"a", 1, "1 character changed to lowercase."},
              {u"AbC\r\nD\n", u"abc\r\nd\n", 3, "3 characters changed to lowercase."},
              {u"\u0141\u00D3D\u0179", u"\u0142\u00F3d\u017A", 4, "4 characters changed to lowercase."},
              // Beyond U+FFFF: one character, its surrogate pair kept whole.
              {u"x\U00010400y", u"x\U00010428y", 1, "1 character changed to lowercase."},
              {kPage, u"<!doctype html>\r\n<html>\r\n<p class=\"a&b\">caf\u00E9 \U00010428</p>\r\n</html>\r\n", 20,
               "20 characters changed to lowercase."},
          });
    // The sharp s (U+00DF) comes back unchanged and is not counted, so the last row's count of 1
    // is the character beyond U+FFFF alone.
    check("upper", toUppercase,
          {
              {u"", u"", 0, ""},
              {u"ABC 1", u"ABC 1", 0, "No characters were changed to uppercase."},
              {u"a\nb", u"A\nB", 2, "2 characters changed to uppercase."},
              {u"\U00010428\u00DF", u"\U00010400\u00DF", 1, "1 character changed to uppercase."},
          });
}

// Only <, > and & become entities; double quotes stay. In "a<b>&\"c\"" that makes 3.
TEST(TextTools, EntitiesAndReferences) {
    check("entities", encodeEntities,
          {
              {u"", u"", 0, ""},
              {u"plain \"quoted\" text", u"plain \"quoted\" text", 0, "No characters were changed to entities."},
              {u"a<b>&\"c\"", u"a&lt;b&gt;&amp;\"c\"", 3, "3 characters changed to entities."},
              {u"&", u"&amp;", 1, "1 character changed to entities."},
              {u"<i>\r\n</i>", u"&lt;i&gt;\r\n&lt;/i&gt;", 4, "4 characters changed to entities."},
          });
    check("references", [](const QString& t) { return encodeAllReferences(t); },
          {
              {u"", u"", 0, ""},
              {u"A", u"&#65;", 1, "1 character changed to character references."},
              {u"a\r\n\u0104", u"&#97;&#13;&#10;&#260;", 4, "4 characters changed to character references."},
              // One reference for a character beyond U+FFFF, not two for its surrogate halves.
              {u"\U0001F600!", u"&#128512;&#33;", 2, "2 characters changed to character references."},
          });
    // The breaks of a LF or CR file: the references hold only the break the file has.
    using platform::LineBreak;
    // The same CR LF selection run with each line break kind. The references carry the document's
    // break rather than the one in the text: for an LF file, "a\r\nb" becomes only &#10; between
    // the letters.
    for (const auto& [lb, want] : {std::pair{LineBreak::Lf, u"&#97;&#10;&#98;"}, std::pair{LineBreak::Cr, u"&#97;&#13;&#98;"},
                                   std::pair{LineBreak::CrLf, u"&#97;&#13;&#10;&#98;"}}) {
        const Result r = encodeAllReferences(QStringLiteral("a\r\nb"), lb);
        EXPECT_EQ(r.text, QString::fromUtf16(want));
    }
}

// A trailing break ends the last line without adding an empty one, so "a\r\n\r\nb\r\n" counts 3
// lines, of which the empty middle one is not enclosed. A lone "\r\n" is 1 line with 0 enclosed.
TEST(TextTools, EncloseLines) {
    // Element name "li", no flags, and false as the last argument. The br rows below show that
    // true gives the "<br />" form of an empty element.
    auto li = [](const QString& t) { return encloseLines(t, QStringLiteral("li"), 0, false); };
    check("li", li,
          {
              {u"", u"", 0, ""},
              {u"a", u"<li>a</li>", 1, "1 out of 1 line enclosed."},
              {u"a\r\n\r\nb", u"<li>a</li>\r\n\r\n<li>b</li>", 2, "2 out of 3 lines enclosed."},
              {u"a\r\n\r\nb\r\n", u"<li>a</li>\r\n\r\n<li>b</li>\r\n", 2, "2 out of 3 lines enclosed."},
              {u"a\nb\n", u"<li>a</li>\n<li>b</li>\n", 2, "2 out of 2 lines enclosed."},
              {u"\r\n", u"\r\n", 0, "0 out of 1 line enclosed."},
              {u"\U00010400 x", u"<li>\U00010400 x</li>", 1, "1 out of 1 line enclosed."},
          });
    // With EncloseEndInEmptyElement the element goes after each non-empty line instead of around
    // it, and the notice says "affected" rather than "enclosed".
    auto brHtml = [](const QString& t) { return encloseLines(t, QStringLiteral("br"), EncloseEndInEmptyElement, false); };
    auto brXhtml = [](const QString& t) { return encloseLines(t, QStringLiteral("br"), EncloseEndInEmptyElement, true); };
    check("br html", brHtml,
          {
              {u"a\r\nb", u"a<br>\r\nb<br>", 2, "2 out of 2 lines affected."},
              {u"a\n\nb\n", u"a<br>\n\nb<br>\n", 2, "2 out of 3 lines affected."},
          });
    check("br xhtml", brXhtml,
          {
              {u"a\r\nb\r\n", u"a<br />\r\nb<br />\r\n", 2, "2 out of 2 lines affected."},
          });
    // With a name that is not empty-by-flag, true as the last argument still wraps each line in
    // start and end tags.
    auto custom = [](const QString& t) { return encloseLines(t, QStringLiteral("span"), 0, true); };
    check("custom", custom, {{u"x\ny", u"<span>x</span>\n<span>y</span>", 2, "2 out of 2 lines enclosed."}});
}

// A '>' inside a quoted attribute value does not end the tag: the whole <a title="x>y"> is one
// tag, so 2 are removed and the line break between them stays.
TEST(TextTools, RemoveTagsAndLineBreaks) {
    check("tags", removeTags,
          {
              {u"", u"", 0, ""},
              {u"no tags", u"no tags", 0, "No tags removed."},
              {u"<b>bold</b>", u"bold", 2, "2 tags removed."},
              {u"<a title=\"x>y\">\r\nlink</a>", u"\r\nlink", 2, "2 tags removed."},
              {u"<br>", u"", 1, "1 tag removed."},
          });
    // The selection's final break is kept; every other break becomes one space. In "a\r\n\r\nb\n"
    // both inner breaks become spaces, which gives "a  b\n" with a count of 2.
    check("line breaks", removeLineBreaks,
          {
              {u"", u"", 0, ""},
              {u"one line", u"one line", 0, "No line breaks removed."},
              {u"one line\r\n", u"one line\r\n", 0, "No line breaks removed."},
              {u"a\r\nb\r\nc\r\n", u"a b c\r\n", 2, "2 line breaks removed (changed to spaces)."},
              {u"a\nb", u"a b", 1, "1 line break removed (changed to spaces)."},
              {u"a\r\n\r\nb\n", u"a  b\n", 2, "2 line breaks removed (changed to spaces)."},
          });
}

TEST(TextTools, BlankLines) {
    check("double", removeDoubleLineBreaks,
          {
              {u"", u"", 0, ""},
              {u"a\r\nb", u"a\r\nb", 0, "No blank lines removed."},
              {u"a\r\n\r\nb\r\n\r\n", u"a\r\nb\r\n", 2, "2 blank lines removed."},
              {u"a\n\nb", u"a\nb", 1, "1 blank line removed."},
              // Stray CRs are repaired first and alone; the blank line waits for a second run.
              {u"a\r\r\nb\r\n\r\nc", u"a\r\nb\r\n\r\nc", 1, "1 blank line removed."},
              // One pass: three line breaks become two.
              {u"a\r\n\r\n\r\nb", u"a\r\n\r\nb", 1, "1 blank line removed."},
          });
    // Runs of blank lines shrink to one blank line. "a" followed by five breaks keeps two (3
    // removed), and "b" followed by three breaks keeps two (1 removed), for 4 in total.
    check("extra", removeExtraBlankLines,
          {
              {u"", u"", 0, ""},
              {u"a\r\n\r\nb", u"a\r\n\r\nb", 0, "No blank lines removed."},
              {u"a\r\n\r\n\r\n\r\n\r\nb\r\n\r\n\r\nc", u"a\r\n\r\nb\r\n\r\nc", 4, "4 blank lines removed."},
              {u"a\n\n\nb\n", u"a\n\nb\n", 1, "1 blank line removed."},
              {u"\r\n\r\n\r\n", u"\r\n\r\n", 1, "1 blank line removed."},
          });
    // A line holding only a space is not blank here ("a\n \nb" is unchanged). In the second row
    // each run shrinks to a single break: 2 removed after a, and 1 each after b and c, giving 4.
    check("all", removeAllBlankLines,
          {
              {u"", u"", 0, ""},
              {u"a\r\nb\r\n", u"a\r\nb\r\n", 0, "No blank lines removed."},
              {u"a\r\n\r\n\r\nb\r\n\r\nc\r\n\r\n", u"a\r\nb\r\nc\r\n", 4, "4 blank lines removed."},
              {u"a\n \nb", u"a\n \nb", 0, "No blank lines removed."},
              {u"a\n\n\nb", u"a\nb", 2, "2 blank lines removed."},
          });
}

// The second argument says whether the selection reaches its last line's end. With false, that
// last line's trailing spaces ("c  ") stay; with true they go. The no-break space U+00A0 counts as
// whitespace, and the count is the number of lines changed.
TEST(TextTools, WhitespaceAtLineEnds) {
    auto inLine = [](const QString& t) { return removeTrailingWhitespace(t, false); };
    auto toLineEnd = [](const QString& t) { return removeTrailingWhitespace(t, true); };
    check("mid-line end", inLine,
          {
              {u"", u"", 0, ""},
              {u"a\r\nb", u"a\r\nb", 0, "No lines changed."},
              {u"a \t\r\nb\u00A0\nc  ", u"a\r\nb\nc  ", 2, "Whitespace characters removed."},
              // Blank lines of spaces become empty lines; no line break is lost.
              {u"  \r\n \r\n\r\nx", u"\r\n\r\n\r\nx", 2, "Whitespace characters removed."},
          });
    check("line end", toLineEnd,
          {
              {u"c  ", u"c", 1, "Whitespace characters removed."},
              {u"a \r\n\U00010400\t\r\n", u"a\r\n\U00010400\r\n", 2, "Whitespace characters removed."},
              {u"\t", u"", 1, "Whitespace characters removed."},
          });
}

// run builds one tool per flag set. Case-sensitive ascending puts "B" before "a". A single line
// still reports 1 sorted. A selection without a final break gets none added: the lines "b", "" and
// "a" come back as "", "a", "b" joined by breaks.
TEST(TextTools, SortLines) {
    auto run = [](int32_t flags) { return [flags](const QString& t) { return sortLines(t, flags); }; };
    check("case ascending", run(SortCaseSensitive),
          {
              {u"", u"", 0, ""},
              {u"b", u"b", 1, "1 line sorted."},
              {u"c\r\nB\r\na\r\n", u"B\r\na\r\nc\r\n", 3, "3 lines sorted."},
              {u"c\nB\na", u"B\na\nc", 3, "3 lines sorted."},
              {u"b\r\n\r\na", u"\r\na\r\nb", 3, "3 lines sorted."},
          });
    check("case descending", run(SortCaseSensitive | SortDescending),
          {{u"B\r\na\r\nc", u"c\r\na\r\nB", 3, "3 lines sorted."}});
    // Without case sensitivity the character beyond U+FFFF sorts after z. Lines equal but for case
    // keep their order, which the "b\nA\na\nB" row traces.
    check("no case ascending", run(0),
          {
              {u"c\r\nB\r\na\r\n", u"a\r\nB\r\nc\r\n", 3, "3 lines sorted."},
              // Lines equal but for case keep their order.
              {u"b\nA\na\nB", u"A\na\nb\nB", 4, "4 lines sorted."},
              {u"\U00010400\nz", u"z\n\U00010400", 2, "2 lines sorted."},
              // Units that differ but fold alike do not decide; the next difference does.
              {u"Ab\naa\nAB", u"aa\nAb\nAB", 3, "3 lines sorted."},
          });
    // Descending order keeps the same stability: "a\nA" fold alike, so they stay in place while
    // still counting as 2 lines sorted.
    check("no case descending", run(SortDescending),
          {
              {u"a\nC\nb\n", u"C\nb\na\n", 3, "3 lines sorted."},
              {u"a\nA", u"a\nA", 2, "2 lines sorted."},
          });
}
