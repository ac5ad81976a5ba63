// Where marks go when many ranges of a text are replaced at once.
#include "ReplacePlan.h"

#include <algorithm>

namespace platform::replaceplan {

int lineBreaksIn(const char *text, intptr_t length)
{
    int breaks = 0;
    for (intptr_t i = 0; i < length; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= length || text[i + 1] != '\n')))
            ++breaks;
    return breaks;
}

Plan::Plan(std::vector<Range> ranges) : ranges_(std::move(ranges))
{
    bytesBefore_.reserve(ranges_.size() + 1);
    linesBefore_.reserve(ranges_.size() + 1);
    intptr_t bytes = 0;
    int lines = 0;
    for (const Range &r : ranges_) {
        bytesBefore_.push_back(bytes);
        linesBefore_.push_back(lines);
        bytes += r.newBytes - r.oldBytes;
        lines += r.newBreaks - r.oldBreaks;
    }
    bytesBefore_.push_back(bytes);
    linesBefore_.push_back(lines);
}

intptr_t Plan::position(intptr_t p) const
{
    // The last range that starts at or before p; the ranges before it only move p along.
    const auto it = std::upper_bound(ranges_.begin(), ranges_.end(), p,
                                     [](intptr_t value, const Range &r) { return value < r.start; });
    if (it == ranges_.begin())
        return p;
    const size_t i = static_cast<size_t>(it - ranges_.begin()) - 1;
    const Range &r = ranges_[i];
    if (p >= r.start + r.oldBytes)
        return p + bytesBefore_[i + 1];
    return r.start + bytesBefore_[i] + r.newBytes;
}

intptr_t Plan::caretPosition(intptr_t p) const
{
    const auto it = std::upper_bound(ranges_.begin(), ranges_.end(), p,
                                     [](intptr_t value, const Range &r) { return value < r.start; });
    if (it == ranges_.begin())
        return p;
    size_t i = static_cast<size_t>(it - ranges_.begin()) - 1;
    if (p > ranges_[i].start + ranges_[i].oldBytes)
        return p + bytesBefore_[i + 1];
    // Standing at the start of a range, it is also at the end of a range right before, and goes on to
    // that one's start.
    while (i > 0 && ranges_[i - 1].start + ranges_[i - 1].oldBytes == ranges_[i].start)
        --i;
    return ranges_[i].start + bytesBefore_[i];
}

int Plan::line(int l) const
{
    // Replaced from the last range to the first, as one edit after another would be: a range that starts
    // after the line leaves it alone, one that ends before it moves it (and all earlier ranges do too).
    const auto it =
        std::upper_bound(ranges_.begin(), ranges_.end(), l, [](int value, const Range &r) { return value < r.line; });
    int cur = l;
    for (ptrdiff_t i = (it - ranges_.begin()) - 1; i >= 0; --i) {
        const Range &r = ranges_[static_cast<size_t>(i)];
        if (cur > r.line + r.oldBreaks) {
            cur += linesBefore_[static_cast<size_t>(i) + 1];
            break;
        }
        // The deletion gives the markers of the lines it removes to the line it starts on.
        cur = r.line;
        // Inserted at the very start of a line, the new lines go in above that line's markers.
        if (r.atLineStart && r.newBreaks > 0)
            cur = r.line + r.newBreaks;
    }
    return cur;
}

Plan Plan::inverse() const
{
    std::vector<Range> back;
    back.reserve(ranges_.size());
    for (size_t i = 0; i < ranges_.size(); ++i) {
        const Range &r = ranges_[i];
        Range b;
        b.start = r.start + bytesBefore_[i];
        b.oldBytes = r.newBytes;
        b.newBytes = r.oldBytes;
        b.line = r.line + linesBefore_[i];
        b.oldBreaks = r.newBreaks;
        b.newBreaks = r.oldBreaks;
        b.atLineStart = r.newAtLineStart;
        b.newAtLineStart = r.atLineStart;
        back.push_back(b);
    }
    return Plan(std::move(back));
}

SpanState SpanState::mapped(const Plan &plan) const
{
    SpanState out;
    out.lineMarkers.reserve(lineMarkers.size());
    for (const auto &[line, mask] : lineMarkers) {
        const int to = plan.line(line);
        // The mapping keeps the order of lines, so lines that meet are neighbours.
        if (!out.lineMarkers.empty() && out.lineMarkers.back().first == to)
            out.lineMarkers.back().second |= mask;
        else
            out.lineMarkers.emplace_back(to, mask);
    }
    out.positionMarks.reserve(positionMarks.size());
    for (const auto &[number, position] : positionMarks)
        out.positionMarks.emplace_back(number, plan.position(position));
    return out;
}

}  // namespace platform::replaceplan
