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
    // With no byte form, which compile leaves for a regular expression or for text that can't be
    // searched byte by byte, the QString engine runs instead: on `kept` when the caller has one,
    // else on the document's text.
    if (pattern.bytes.isEmpty()) {
        if (kept)
            return replaceAll(pattern, *kept, replacement, rangeStart, rangeEnd);
        return replaceAll(pattern, Subject(document.text()), replacement, rangeStart, rangeEnd);
    }
    platform::EditPositions::Walk walk(document.positions());
    rangeStart = std::max<int64_t>(rangeStart, 0);
    rangeEnd = std::max(rangeEnd, rangeStart);
    // The range is given in offsets but searched in byte positions of the UTF-8 text; both ends go
    // through one Walk, and each match is mapped back so the results are in offsets again.
    const intptr_t from = walk.positionFromOffset(rangeStart);
    const intptr_t to = walk.positionFromOffset(rangeEnd);
    const std::vector<ByteRange> found = findAllBytes(pattern, document.utf8Text(), from, to);
    std::vector<Replacement> out;
    out.reserve(found.size());
    for (const ByteRange& r : found) {
        const int64_t start = walk.offsetFromPosition(r.start);
        // The length is a difference of offsets, not r.length, since bytes and offsets need not
        // count the same.
        out.push_back({start, walk.offsetFromPosition(r.start + r.length) - start, replacement});
    }
    return out;
}

} // namespace searchengine
