// The search core of both programs as functions on text: one pattern form (QRegularExpression, so plain
// text, whole words and regular expressions all go through PCRE2), finding forwards and backwards inside
// a range, expanding a replacement with the groups of a match and listing every replacement of a replace
// all. Nothing here knows the editor: quorin's Search commands and mirex2's find dialog and search across
// documents feed it a document's text (mirex2 words its error boxes in Polish from `error` and
// `errorPosition`).
// Offsets are UTF-16 units.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace searchengine {

// Bits of the search option set.
inline constexpr uint8_t CaseSensitive = 0x01;
inline constexpr uint8_t WholeWords = 0x02;
inline constexpr uint8_t RegularExpression = 0x04;
inline constexpr uint8_t PromptOnReplace = 0x08;
inline constexpr uint8_t WrapAround = 0x10;

// A compiled search: valid, or the reason it is not.
struct Pattern {
    QRegularExpression expression;
    uint8_t options = 0;
    bool valid = false;
    // For an invalid regular expression: the error and the 1-based character of the search text where
    // the engine stopped.
    QString error;
    int errorPosition = 0;
    // The text of the error box.
    QString errorMessage() const;
    // The search text as UTF-8 when its matches can be found in UTF-8 text byte by byte: plain text,
    // matched with its case or made of ASCII characters whose other case is ASCII too (not "k" or "s",
    // which also match the Kelvin sign and the long s). Empty otherwise.
    QByteArray bytes;
    bool foldsAscii = false;  // the bytes are lower case and ASCII letters match either case
    // What "\\n" in a regular expression's replacement writes: quorin's documents hold CR LF, mirex2's
    // keep each file's own line breaks and take LF.
    QString lineBreak = QStringLiteral("\r\n");
};

// Compiles the search text. Plain text is matched literally. A regular expression sees CR, LF and CR LF
// as line ends (so "$" matches before a CR LF and "." never eats the CR); "\w" and case folding cover all
// of Unicode. An empty search text gives an invalid pattern.
Pattern compile(const QString& text, uint8_t options);

// Whether an expression's text holds no expression character (nothing but itself to match): it is then
// searched as plain text is, also in the editor's bytes.
bool isLiteralExpression(QStringView text);
// Whether the replacement is written as it stands for this pattern (a plain search, or an expression's
// replacement with no group, escape or "$" in it): a search in the editor's bytes may then replace its
// matches without reading their groups.
bool replacementIsLiteral(const Pattern& pattern, QStringView replacement);

// A text to search, checked once for broken surrogate pairs: a text PCRE2 is not told is sound is checked
// again at every match, so many steps over a big text would take its length times over. Copying a Subject
// shares the text.
struct Subject {
    Subject() = default;
    explicit Subject(QString text);
    QString text;
    QRegularExpression::MatchOptions matchOptions;
};

struct Match {
    int64_t start = -1;
    int64_t length = 0;
    // The groups, for the replacement text.
    QRegularExpressionMatch groups;
    bool found() const { return start >= 0; }
    int64_t end() const { return start + length; }
};

// A find that runs beside the window: it can be stopped between the engine's steps, each of which reads
// at most `window` units of the text ahead of where it starts (more only while one match at one place
// needs more, and then in doubling steps, so that one long match on one huge line stops too). `steps`
// counts the steps taken, for whoever watches it run.
struct FindControl {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> steps{0};
    int64_t window = int64_t(1) << 14;
    bool stopped() const { return stop.load(std::memory_order_relaxed); }
};

// The first match starting at or after `from` (forward) or the last one ending at or before `from`
// (backward), inside [rangeStart, rangeEnd) of the text. Whole-word matches need a non-word character (or
// the range's edge) on both sides; letters outside the Basic Multilingual Plane count as word characters.
// With a control, the same match is found in bounded steps; a stopped find finds nothing.
Match find(const Pattern& pattern, const Subject& subject, int64_t from, bool forward, int64_t rangeStart,
           int64_t rangeEnd, FindControl* control = nullptr);
Match find(const Pattern& pattern, const QString& text, int64_t from, bool forward, int64_t rangeStart,
           int64_t rangeEnd);
// The same, passing over matches of no length, for a search that has nothing to show or replace in
// them: forward it looks on from one unit past such a match, backward before it.
Match findNonEmpty(const Pattern& pattern, const Subject& subject, int64_t from, bool forward,
                   int64_t rangeStart, int64_t rangeEnd, FindControl* control = nullptr);

// The text that replaces a match. Plain searches take the replacement as it stands. With regular
// expressions, "\0"-"\9" and "$0"-"$9" are groups ("${name}" a named group), "\n" a line break, "\t" a
// tab, "\\" and "$$" the characters themselves.
QString expand(const Pattern& pattern, const QString& replacement, const Match& match);

struct Replacement {
    int64_t start = 0;
    int64_t length = 0;
    QString text;
};

// Every non-overlapping match in [rangeStart, rangeEnd), in order, with its expanded replacement. A match
// of no length is replaced once and the search goes on behind the next character (a CR LF or a surrogate
// pair is one character), so a pattern such as "x*" or "^" ends.
std::vector<Replacement> replaceAll(const Pattern& pattern, const Subject& subject, const QString& replacement,
                                    int64_t rangeStart, int64_t rangeEnd);
std::vector<Replacement> replaceAll(const Pattern& pattern, const QString& text, const QString& replacement,
                                    int64_t rangeStart, int64_t rangeEnd);

// A match in UTF-8 text, in bytes.
struct ByteRange {
    intptr_t start = 0;
    intptr_t length = 0;
};

// For a pattern with `bytes`: every match replaceAll finds, in UTF-8 text (byte positions; the range
// too), found without a UTF-16 copy of the text. The same matches in the same order, whole-word rules
// included; bytes that are no valid UTF-8 count as U+FFFD, as they do when the text is read.
std::vector<ByteRange> findAllBytes(const Pattern& pattern, QByteArrayView utf8, intptr_t rangeStart,
                                    intptr_t rangeEnd);
// The same matches handed to `found` one by one as they are met, with no list of them; returns how many
// there were (`found` may be empty, to count them).
size_t eachByteMatch(const Pattern& pattern, QByteArrayView utf8, intptr_t rangeStart, intptr_t rangeEnd,
                     const std::function<void(intptr_t start, intptr_t length)>& found);

// For a pattern with `bytes`: the match find gives, in UTF-8 text (byte positions, the range too), with
// no UTF-16 copy of the text; its start is -1 when there is none.
ByteRange findBytes(const Pattern& pattern, QByteArrayView utf8, intptr_t from, bool forward, intptr_t rangeStart,
                    intptr_t rangeEnd);

// The text with the replacements applied (sorted, non-overlapping).
QString applied(const QString& text, const std::vector<Replacement>& replacements);

// The word at or just before `offset` (letters, digits and "_"), empty when there is none.
QString wordAt(const QString& text, int64_t offset);

} // namespace searchengine
