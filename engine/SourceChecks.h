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
    int32_t lineCount() const { return static_cast<int32_t>(starts_.size()); }
    // Line `line` (from 1) of the text the index was made of, without its '\n'.
    std::u16string_view lineText(std::u16string_view text, int32_t line) const
    {
        const size_t from = starts_[static_cast<size_t>(line - 1)];
        const size_t to = static_cast<size_t>(line) < starts_.size() ? starts_[static_cast<size_t>(line)] - 1 : text.size();
        return text.substr(from, to - from);
    }

private:
    std::vector<size_t> starts_;
};

// Checks text[begin, end) of the joined document; messages carry document positions.
void checkStyleSheet(std::u16string_view text, size_t begin, size_t end, const LineIndex& index,
                     std::vector<EngineMessage>& out);
void checkScript(std::u16string_view text, size_t begin, size_t end, const LineIndex& index,
                 std::vector<EngineMessage>& out);

}  // namespace qengine
