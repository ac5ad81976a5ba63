// The shared line and case tools, one table per tool: each row runs a tool with one program's rule on a
// small text, so the rows side by side show where the rules part (a lone CR, special casing, locale
// order, which blanks count, how lines are joined back).
#include "TextToolCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace texttoolcore;

namespace {

// One table row: the tool call under test, its input, the text it must return and the count it
// must report.
struct Row {
    const char* name;
    // Wraps a tool call with its rule and options already bound; the second argument is where the
    // tool may store its count.
    std::function<QString(const QString&, int32_t*)> run;
    std::u16string input, expect;
    // Rows that leave the count out expect -1, which is what a run that never writes through the
    // pointer leaves behind.
    int32_t count = -1; // what the tool counted; -1: not counted
};

// Runs every row under its name, so a failing expectation names the row it came from.
void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts at -1 so that a run ignoring the pointer, as the full-mapping rows do, still
        // matches their default count.
        int32_t count = -1;
        const QString out = row.run(QString::fromStdU16String(row.input), &count);
        EXPECT_EQ(out.toStdU16String(), row.expect);
        EXPECT_EQ(count, row.count);
    }
}

// The rules each program passes.
constexpr Breaks kQuorin = Breaks::CrLfOrLf;
// The two rules part only on a lone CR: under Breaks::Any it ends a line, under CrLfOrLf it stays
// part of the line's text.
constexpr Breaks kMirex = Breaks::Any;

} // namespace

TEST(TextToolCore, Lines) {
    struct Case {
        const char* name;
        std::u16string text;
        Breaks breaks;
        // Each expected line is {start, length, breakLength} in UTF-16 units; for "a\r\nb\r\n" the
        // second line is {3, 1, 2}, and the final break opens no third line.
        std::vector<Line> lines;
        // The first break found in the text; with no break at all, as in the empty and no-break
        // rows, CRLF comes back.
        std::u16string firstBreak;
    };
    const std::vector<Case> cases = {
        {"empty", u"", kMirex, {}, u"\r\n"},
        {"no break", u"ab", kQuorin, {{0, 2, 0}}, u"\r\n"},
        {"final break starts no line", u"a\r\nb\r\n", kQuorin, {{0, 1, 2}, {3, 1, 2}}, u"\r\n"},
        {"lone LF", u"a\nb", kQuorin, {{0, 1, 1}, {2, 1, 0}}, u"\n"},
        {"lone CR is a character", u"a\rb\nc", kQuorin, {{0, 3, 1}, {4, 1, 0}}, u"\n"},
        {"lone CR ends a line", u"a\rb\nc", kMirex, {{0, 1, 1}, {2, 1, 1}, {4, 1, 0}}, u"\r"},
        {"LF CR is two breaks", u"\n\r", kMirex, {{0, 0, 1}, {1, 0, 1}}, u"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromStdU16String(c.text);
        const std::vector<Line> lines = splitLines(text, c.breaks);
        // Stops the case on a size mismatch so the loop below never indexes past the shorter
        // vector.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].start, c.lines[k].start) << k;
            EXPECT_EQ(lines[k].length, c.lines[k].length) << k;
            EXPECT_EQ(lines[k].breakLength, c.lines[k].breakLength) << k;
        }
        EXPECT_EQ(lineBreakOf(text, c.breaks).toStdU16String(), c.firstBreak);
    }
}

TEST(TextToolCore, Case) {
    // Unit-for-unit mapping turns each character into a single one, so a sharp s stays as it is;
    // the count is of characters the mapping changed, a surrogate pair counting once.
    const auto counted = [](bool upper) {
        return [upper](const QString& t, int32_t* n) { return changeCase(t, upper, CaseMapping::UnitForUnit, n); };
    };
    // Full mapping may lengthen the text, as the sharp s becoming SS shows, and it is given no
    // count to fill.
    const auto full = [](bool upper) {
        return [upper](const QString& t, int32_t*) { return changeCase(t, upper, CaseMapping::Full); };
    };
    check({
        {"counted lower", counted(false), u"Ab\u0106D", u"ab\u0107d", 3},
        {"counted, nothing to change", counted(false), u"abc 1", u"abc 1", 0},
        {"counted, a pair changes as one character", counted(false), u"\U00010400x", u"\U00010428x", 1},
        {"counted upper keeps a sharp s, one unit for one", counted(true), u"stra\u00DFe", u"STRA\u00DFE", 5},
        {"full upper spells a sharp s out", full(true), u"stra\u00DFe", u"STRASSE"},
        {"full lower of Polish letters", full(false), u"\u0141\u00D3D\u0179", u"\u0142\u00F3d\u017A"},
        {"empty", counted(true), u"", u"", 0},
    });
}

TEST(TextToolCore, SortLines) {
    // Each sort reports the number of lines as its count, equal lines included.
    const auto sort = [](Breaks b, Collation c, bool descending) {
        return [=](const QString& t, int32_t* n) { return sortLines(t, b, c, descending, n); };
    };
    // Lines are rejoined with the text's first break, and a final break is kept when the text
    // ended with one, none being added otherwise, so "b\na\r\nb\r\na" gives "a\na\nb\nb"; equal
    // keys keep their text order even when descending, so "a\nB\nA\nb" gives "B\nb\na\nA".
    check({
        {"units: capitals first", sort(kQuorin, Collation::CodeUnits, false), u"c\r\nB\r\na\r\n", u"B\r\na\r\nc\r\n", 3},
        {"units ignoring case", sort(kQuorin, Collation::CodeUnitsIgnoringCase, false), u"c\nB\na", u"a\nB\nc", 3},
        {"ties keep the text's order", sort(kQuorin, Collation::CodeUnitsIgnoringCase, false), u"b\nA\na\nB\nA",
         u"A\na\nA\nb\nB", 5},
        {"descending reverses the order, not the ties", sort(kQuorin, Collation::CodeUnitsIgnoringCase, true),
         u"a\nB\nA\nb", u"B\nb\na\nA", 4},
        {"units put a Polish letter after z", sort(kQuorin, Collation::CodeUnitsIgnoringCase, false),
         u"\u017Caba\nzebra\nbeza", u"beza\nzebra\n\u017Caba", 3},
        {"locale puts it in its place", sort(kMirex, Collation::LocaleIgnoringCase, false),
         u"\u017Caba\r\n\u0107ma\r\ncma\r\nAla", u"Ala\r\ncma\r\n\u0107ma\r\n\u017Caba", 4},
        {"a lone CR splits lines only where it ends one", sort(kMirex, Collation::CodeUnits, false), u"b\ra",
         u"a\rb", 2},
        {"a lone CR stays inside a line", sort(kQuorin, Collation::CodeUnits, false), u"b\ra\nA", u"A\nb\ra", 2},
        {"duplicates kept, first break written", sort(kQuorin, Collation::CodeUnits, false), u"b\na\r\nb\r\na",
         u"a\na\nb\nb", 4},
        {"empty", sort(kMirex, Collation::LocaleIgnoringCase, false), u"", u"", 0},
    });
}

TEST(TextToolCore, TrimLines) {
    // With openLast false, a last line that has no break is left untrimmed, so "c " survives in
    // the first row; the count is the number of lines changed.
    const auto trailing = [](bool openLast) {
        return [=](const QString& t, int32_t* n) {
            // WideSpace counts the no-break space as blank but not a control character.
            return trimLines(t, kQuorin, TrimEnd, Blank::WideSpace, openLast, Rejoin::KeepEachBreak, n);
        };
    };
    const auto both = [](const QString& t, int32_t* n) {
        // UpToSpace treats every unit up to the space as blank, controls included, but not the
        // no-break space; FirstBreak rewrites each kept break to the text's first one, so " a
        // \n\tb\r\n" ends in "\n".
        return trimLines(t, kMirex, TrimStart | TrimEnd, Blank::UpToSpace, true, Rejoin::FirstBreak, n);
    };
    check({
        {"trailing, each line keeps its break", trailing(false), u"a \r\nb\t\nc ", u"a\r\nb\nc ", 2},
        {"trailing, an open last line too", trailing(true), u"a \r\nc ", u"a\r\nc", 2},
        {"a no-break space is white space", trailing(true), u"a\u00A0", u"a", 1},
        {"a control character is not", trailing(true), u"a\u0001", u"a\u0001", 0},
        {"both ends, one kind of break", both, u" a \n\tb\r\n", u"a\nb\n", 2},
        {"every character up to the blank", both, u"\u0001a\u0001", u"a", 1},
        {"a no-break space is no blank here", both, u"\u00A0a", u"\u00A0a", 0},
        {"nothing to trim", trailing(true), u"a\r\nb", u"a\r\nb", 0},
    });
}

TEST(TextToolCore, DropBlankLines) {
    // keepInRun is how many empty lines each run shrinks to and keepAtStart how many may open the
    // text; the count is the lines dropped, so "a\n\n\n\nb\r\n\r\n\r\n" with (1, 2) keeps one line
    // of each run, dropping 3.
    const auto runs = [](int keepInRun, int keepAtStart) {
        return [=](const QString& t, int32_t* n) {
            return dropBlankLines(t, kQuorin, BlankLine::Empty, Blank::WideSpace, keepInRun, keepAtStart,
                                  Rejoin::KeepEachBreak, n);
        };
    };
    // OnlyBlanks drops lines made only of blanks too; with nothing kept at the start even a
    // leading blank line goes, and dropping the last line also removes the break before it, so
    // "a\n  " becomes "a".
    const auto anyBlank = [](const QString& t, int32_t* n) {
        return dropBlankLines(t, kMirex, BlankLine::OnlyBlanks, Blank::UpToSpace, 0, 0, Rejoin::FirstBreak, n);
    };
    check({
        {"all empty lines", runs(0, 1), u"a\r\n\r\n\r\nb\r\n\r\n", u"a\r\nb\r\n", 3},
        {"one kept at the start", runs(0, 1), u"\r\n\r\na", u"\r\na", 1},
        {"a line of blanks is not empty", runs(0, 1), u"a\n \n\nb", u"a\n \nb", 1},
        {"runs shrink to one", runs(1, 2), u"a\n\n\n\nb\r\n\r\n\r\n", u"a\n\nb\r\n\r\n", 3},
        {"the first breaks of a run are kept", runs(0, 1), u"a\n\r\n\nb", u"a\nb", 2},
        {"lines of blanks go, the start too", anyBlank, u" \r\na\r\n\t\r\n\r\nb", u"a\r\nb", 3},
        {"a final blank line takes the break with it", anyBlank, u"a\n  ", u"a", 1},
        {"nothing blank", anyBlank, u"a\nb\n", u"a\nb\n", 0},
    });
}

TEST(TextToolCore, JoinLines) {
    // Each break becomes one space while the final break, kept by the true flag, stays; the count
    // is the breaks replaced, 2 for "a\r\nb\nc\r\n".
    const auto spaces = [](const QString& t, int32_t* n) { return joinLines(t, kQuorin, u" ", true, n); };
    // An empty separator runs the lines together and false drops the final break too, so all 3
    // breaks of "a\r\nb\rc\n" go, the lone CR counting as a break under Breaks::Any.
    const auto together = [](const QString& t, int32_t* n) { return joinLines(t, kMirex, QStringView(), false, n); };
    check({
        {"breaks to spaces, the final one stays", spaces, u"a\r\nb\nc\r\n", u"a b c\r\n", 2},
        {"a lone CR is no break", spaces, u"a\rb", u"a\rb", 0},
        {"run together, every break goes", together, u"a\r\nb\rc\n", u"abc", 3},
        {"empty", together, u"", u"", 0},
    });
}
