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

// Re-marks the CSS of every <style> block that touches the byte range [from, to) (to < 0: the end).
void refreshEmbeddedCss(QsciScintillaBase *sci, intptr_t from, intptr_t to);
// Removes every CSS mark.
void clearEmbeddedCss(QsciScintillaBase *sci);

}  // namespace platform
