// Numbered position marks that follow the text through inserts and deletes.
#include "PositionMarks.h"

#include <iterator>

namespace platform {

bool PositionMarks::set(int number, intptr_t position)
{
    if (number < 0 || number >= kMaxMarks || position < 0)
        return false;
    if (static_cast<size_t>(number) >= positions_.size())
        positions_.resize(static_cast<size_t>(number) + 1, kNoPosition);
    if (positions_[number] == kNoPosition)
        ++used_;
    positions_[number] = position;
    return true;
}

intptr_t PositionMarks::position(int number) const
{
    if (number < 0 || static_cast<size_t>(number) >= positions_.size())
        return kNoPosition;
    return positions_[number];
}

void PositionMarks::remove(int number)
{
    if (number < 0 || static_cast<size_t>(number) >= positions_.size() || positions_[number] == kNoPosition)
        return;
    positions_[number] = kNoPosition;
    --used_;
}

void PositionMarks::clear()
{
    positions_.clear();
    used_ = 0;
    collapsed_.clear();
}

void PositionMarks::textInserted(intptr_t position, intptr_t length, bool undo)
{
    if (used_ == 0 || length <= 0)
        return;
    // A mark stands on the character that follows it, so text typed right at a mark pushes it along.
    for (intptr_t &p : positions_)
        if (p != kNoPosition && p >= position)
            p += length;
    if (!undo)
        return;
    // Undo puts back the latest deletion of this range first; a mark that has moved since (set again,
    // removed) is left where it is now.
    for (auto it = collapsed_.rbegin(); it != collapsed_.rend(); ++it) {
        if (it->position != position || it->length != length)
            continue;
        for (const auto &[number, offset] : it->marks)
            if (static_cast<size_t>(number) < positions_.size() && positions_[number] == position + length)
                positions_[number] = position + offset;
        collapsed_.erase(std::next(it).base());
        break;
    }
}

void PositionMarks::textDeleted(intptr_t position, intptr_t length)
{
    if (used_ == 0 || length <= 0)
        return;
    const intptr_t end = position + length;
    Collapsed collapsed{position, length, {}};
    for (size_t n = 0; n < positions_.size(); ++n) {
        intptr_t &p = positions_[n];
        if (p == kNoPosition || p < position)
            continue;
        // A mark at the range's start also counts: the text put back by an undo would push it behind.
        if (p < end)
            collapsed.marks.emplace_back(static_cast<int>(n), p - position);
        p = p >= end ? p - length : position;
    }
    if (collapsed.marks.empty())
        return;
    if (collapsed_.size() >= kCollapsedKept)
        collapsed_.erase(collapsed_.begin());
    collapsed_.push_back(std::move(collapsed));
}

std::vector<std::pair<int, intptr_t>> PositionMarks::within(intptr_t from, intptr_t to) const
{
    std::vector<std::pair<int, intptr_t>> out;
    if (used_ == 0)
        return out;
    for (size_t n = 0; n < positions_.size(); ++n)
        if (positions_[n] != kNoPosition && positions_[n] >= from && positions_[n] <= to)
            out.emplace_back(static_cast<int>(n), positions_[n]);
    return out;
}

}  // namespace platform
