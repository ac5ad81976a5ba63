// The line and case tools both programs' editors offer, as functions on text: splitting into lines,
// changing case, sorting lines, trimming blanks at line ends, dropping blank lines and joining lines.
// Nothing here knows an editor or a notice: quorin's Selection submenu and mirex2's text tools take the
// text, call these and word their own messages. Where the two programs want different results (what ends
// a line, how case is mapped, how lines compare, which blanks count), the caller names its rule.
// Offsets are UTF-16 units.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace texttoolcore {

// What ends a line.
enum class Breaks {
    CrLfOrLf, // CR LF and a lone LF; a CR that is not followed by LF is an ordinary character
    Any,      // CR LF, a lone LF and a lone CR
};

// One line of a text: where it starts, its length without the line break, and the break's length (0 for a
// last line that ends without one). A final line break ends the last line and starts no new one.
struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype breakLength = 0;
};

// The length of the line break at i (0 when none starts there).
qsizetype breakAt(QStringView text, qsizetype i, Breaks breaks);
std::vector<Line> splitLines(QStringView text, Breaks breaks);
// The text's first line break, `fallback` when it has none: what a tool writes so that a file keeps one
// kind of line break.
QString lineBreakOf(QStringView text, Breaks breaks, const QString& fallback = QStringLiteral("\r\n"));

// How a tool puts the lines it keeps back together.
enum class Rejoin {
    KeepEachBreak, // every line keeps the break it had
    FirstBreak,    // one break between lines, the text's first (lineBreakOf); after the last line only
                   // when the text ended with a break
};

// ---- case

enum class CaseMapping {
    UnitForUnit, // one UTF-16 unit for one (a pair for a pair): the length never changes, changes counted
    Full,        // Qt's full mapping with special casing (a sharp s becomes "SS"), not counted
};
// The text in upper or lower case. With UnitForUnit, `changed` (when given) receives the number of
// characters that changed; Full leaves it alone.
QString changeCase(const QString& text, bool upper, CaseMapping mapping, int32_t* changed = nullptr);
// UnitForUnit in place over n units; returns the number of characters changed.
int32_t changeCaseInPlace(char16_t* text, qsizetype n, bool upper);

// ---- sorting

enum class Collation {
    CodeUnits,             // UTF-16 unit order
    CodeUnitsIgnoringCase, // unit order after a simple lower-casing of each unit
    LocaleIgnoringCase,    // the user's locale, case ignored
};
// The lines in order; lines that compare equal keep their order in the text (descending reverses the
// comparison, not the ties). The lines are joined as Rejoin::FirstBreak. `lines` (when given) receives the
// number of lines sorted. An empty text stays empty.
QString sortLines(const QString& text, Breaks breaks, Collation collation, bool descending, int32_t* lines = nullptr);

// ---- blanks

// Which characters are blanks.
enum class Blank {
    WideSpace,  // the platform's white space (tab to CR, the blank, the Unicode spaces) but CR and LF
    UpToSpace,  // every character up to and including U+0020
};
bool isBlank(QChar c, Blank blank);

// Bits of trimLines' `ends`.
inline constexpr int TrimStart = 1;
inline constexpr int TrimEnd = 2;
// Blanks at the chosen ends of every line go. A last line without a line break is trimmed only when
// `trimOpenLastLine` (it may go on past the text given). `changedLines` (when given) receives the number
// of lines that lost blanks.
QString trimLines(const QString& text, Breaks breaks, int ends, Blank blank, bool trimOpenLastLine, Rejoin rejoin,
                  int32_t* changedLines = nullptr);

// Which lines are blank for dropBlankLines.
enum class BlankLine {
    Empty,        // nothing but the line break
    OnlyBlanks,   // nothing but blanks of the given kind
};
// Shrinks every run of blank lines to at most `keepInRun` of them, and a run that opens the text to at
// most `keepAtStart`; the first lines of a run are the ones kept. `dropped` (when given) receives the
// number of lines taken out.
QString dropBlankLines(const QString& text, Breaks breaks, BlankLine kind, Blank blank, int keepInRun, int keepAtStart,
                       Rejoin rejoin, int32_t* dropped = nullptr);

// Every line break becomes `separator`; a final one stays when `keepFinalBreak`. `joined` (when given)
// receives the number of breaks replaced.
QString joinLines(const QString& text, Breaks breaks, QStringView separator, bool keepFinalBreak,
                  int32_t* joined = nullptr);

} // namespace texttoolcore
