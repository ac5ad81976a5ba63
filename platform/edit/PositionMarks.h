// Numbered position marks of an edit document that move with edits (the validator's message bookmarks).
// Widget-free: the document feeds it the byte ranges Scintilla reports; lookup by number is constant time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

class PositionMarks {
public:
    // Numbers 0 .. kMaxMarks-1 can be used; the program hands out at most 32,769 message bookmarks.
    static constexpr int kMaxMarks = 32769;
    static constexpr intptr_t kNoPosition = -1;

    // Sets mark `number` at a byte position; false for a number out of range or a negative position.
    bool set(int number, intptr_t position);
    // The byte position of mark `number`, kNoPosition when it is not set.
    intptr_t position(int number) const;
    bool has(int number) const { return position(number) != kNoPosition; }
    void remove(int number);
    void clear();
    // Number of marks set.
    int count() const { return used_; }

    // Text of `length` bytes was inserted at `position`: marks at or after it move with the text behind.
    // When the insertion is an undo that puts deleted text back, the marks that deletion collapsed go
    // back to where they stood in that text (else they would all end up behind it, lines further down).
    void textInserted(intptr_t position, intptr_t length, bool undo = false);
    // `length` bytes were deleted from `position`: marks inside the range collapse to its start,
    // marks behind it move back.
    void textDeleted(intptr_t position, intptr_t length);

    // The marks in [from, to] (both ends included), as (number, position), by number.
    std::vector<std::pair<int, intptr_t>> within(intptr_t from, intptr_t to) const;
    // Moves every mark to `where(position)` (one change of many ranges at once).
    template <class Where>
    void moveEach(Where where)
    {
        if (used_ == 0)
            return;
        for (intptr_t &p : positions_)
            if (p != kNoPosition)
                p = where(p);
    }

private:
    // The marks one deletion collapsed, each with its offset into the deleted text.
    struct Collapsed {
        intptr_t position, length;
        std::vector<std::pair<int, intptr_t>> marks;
    };
    // Deletions older than this many are no longer undone with their marks in place.
    static constexpr size_t kCollapsedKept = 200;

    std::vector<intptr_t> positions_;
    int used_ = 0;
    std::vector<Collapsed> collapsed_;
};

}  // namespace platform
