// Small checks of style sheets and scripts: unbalanced braces, brackets and parentheses, comments and
// strings left open. Not a parser: they catch the slips that break a whole file, and say where.
#pragma once

#include "EngineObjects.h"

#include <string_view>
#include <vector>

namespace qengine {

// Maps an offset in text joined with '\n' to its 1-based line and character (UTF-16 units).
class LineIndex {
public:
    explicit LineIndex(std::u16string_view text);
    int32_t line(size_t offset) const;
    int32_t character(size_t offset) const;

private:
    std::vector<size_t> starts_;
};

// Checks text[begin, end) of the joined document; messages carry document positions.
void checkStyleSheet(std::u16string_view text, size_t begin, size_t end, const LineIndex& index,
                     std::vector<EngineMessage>& out);
void checkScript(std::u16string_view text, size_t begin, size_t end, const LineIndex& index,
                 std::vector<EngineMessage>& out);

}  // namespace qengine
