// Colouring of CSS inside <style> elements of HTML documents. Scintilla's HTML lexer leaves style sheets
// as plain text, so this small tokenizer marks their comments, selectors, properties, values and numbers
// with text-colour indicators (which never disturb the lexer's own styles), refreshing only the blocks
// around each edit. Document-level; each view gives the indicators their colours.
#pragma once

#include <cstdint>

class QsciScintillaBase;

namespace platform {

// Indicator numbers of the CSS classes, in this order: comment, selector (class "tag"), property
// ("keyword"), value ("string"), number.
constexpr int kCssIndicatorFirst = 16;
constexpr int kCssIndicatorCount = 5;
inline constexpr const char *kCssIndicatorClasses[kCssIndicatorCount] = {"comment", "tag", "keyword", "string",
                                                                         "number"};

// What a refresh learnt of the text before its edit, so that the next one, after an edit further on
// (the next key typed), reads only what came since instead of looking back up to 256 KB again. Its
// keeper forgets it (`forget`) whenever the text before `before` changes.
struct EmbeddedCssLookBack {
    intptr_t before = -1;  // the text before this offset is as the last refresh read it; -1: nothing known
    intptr_t open = -1;    // the last "<style" that starts before `before`, within the look-back; -1: none
    void forget() { before = open = -1; }
};

// Re-marks the CSS of every <style> block that touches the byte range [from, to) (to < 0: the end).
// `lookBack`, when given, is used and brought up to date.
void refreshEmbeddedCss(QsciScintillaBase *sci, intptr_t from, intptr_t to, EmbeddedCssLookBack *lookBack = nullptr);
// Removes every CSS mark.
void clearEmbeddedCss(QsciScintillaBase *sci);

}  // namespace platform
