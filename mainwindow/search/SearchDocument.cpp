// A replace all's matches in an edit document.
#include "SearchDocument.h"

#include "EditDocument.h"

namespace searchengine {

std::vector<Replacement> replaceAll(const Pattern& pattern, const platform::EditDocument& document,
                                    const QString& replacement, int64_t rangeStart, int64_t rangeEnd,
                                    const Subject* kept)
{
    if (!pattern.valid)
        return {};
    // An expression's replacement with groups or escapes needs each match's groups: found in the text.
    if (pattern.bytes.isEmpty() || !replacementIsLiteral(pattern, replacement)) {
        if (kept)
            return replaceAll(pattern, *kept, replacement, rangeStart, rangeEnd);
        return replaceAll(pattern, Subject(document.text()), replacement, rangeStart, rangeEnd);
    }
    platform::EditPositions::Walk walk(document.positions());
    rangeStart = std::max<int64_t>(rangeStart, 0);
    rangeEnd = std::max(rangeEnd, rangeStart);
    const intptr_t from = walk.positionFromOffset(rangeStart);
    const intptr_t to = walk.positionFromOffset(rangeEnd);
    const QByteArrayView utf8 = document.utf8Text();
    // Counted first, so the list is made once at its size: on a big page with many matches, new memory
    // touched for the first time costs more than a second pass of the search.
    std::vector<Replacement> out;
    out.reserve(eachByteMatch(pattern, utf8, from, to, {}));
    eachByteMatch(pattern, utf8, from, to, [&](intptr_t at, intptr_t length) {
        const int64_t start = walk.offsetFromPosition(at);
        out.push_back({start, walk.offsetFromPosition(at + length) - start, replacement});
    });
    return out;
}

} // namespace searchengine
