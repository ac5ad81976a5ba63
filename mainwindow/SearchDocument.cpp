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
    if (pattern.bytes.isEmpty()) {
        if (kept)
            return replaceAll(pattern, *kept, replacement, rangeStart, rangeEnd);
        return replaceAll(pattern, Subject(document.text()), replacement, rangeStart, rangeEnd);
    }
    const platform::EditPositions& positions = document.positions();
    rangeStart = std::max<int64_t>(rangeStart, 0);
    rangeEnd = std::max(rangeEnd, rangeStart);
    const std::vector<intptr_t> range = positions.positionsFromOffsets({rangeStart, rangeEnd});
    const std::vector<ByteRange> found = findAllBytes(pattern, document.utf8Text(), range[0], range[1]);
    std::vector<intptr_t> ends;
    ends.reserve(found.size() * 2);
    for (const ByteRange& r : found) {
        ends.push_back(r.start);
        ends.push_back(r.start + r.length);
    }
    const std::vector<int64_t> offsets = positions.offsetsFromPositions(ends);
    std::vector<Replacement> out;
    out.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        out.push_back({offsets[2 * i], offsets[2 * i + 1] - offsets[2 * i], replacement});
    return out;
}

} // namespace searchengine
