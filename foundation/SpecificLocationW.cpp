// SpecificLocationW: copying rules, resets and the column counter; see SpecificLocationW.h.
#include "SpecificLocationW.h"

// The copy starts from the defaults, so its option stays 255 while every other field comes from
// the assignment.
SpecificLocationW::SpecificLocationW(const SpecificLocationW& other) {
    *this = other;
}

SpecificLocationW& SpecificLocationW::operator=(const SpecificLocationW& other) {
    if (this == &other) return *this;
    position = other.position;
    line = other.line;
    column = other.column;
    aux1 = other.aux1;
    aux2 = other.aux2;
    // The text is deep-copied, so each location owns its own string; a source without text leaves
    // this one without text.
    text = other.text ? std::make_unique<StrStoreW>(*other.text) : nullptr;
    return *this;
}

void SpecificLocationW::reset(int32_t newOption) {
    line = 1;
    column = -1;
    position = -1;
    aux1 = 1;
    if (newOption > 0) option = uint8_t(newOption);
    if (text) text->setString(nullptr);
}

void SpecificLocationW::init() {
    // Passing -1 keeps the current option, because reset changes it only for values above 0.
    reset(-1);
    aux1 = 1;
    line = 1;
    column = -1;
}

void SpecificLocationW::setColumn(int32_t newColumn) {
    int32_t c = newColumn > 0 ? newColumn : -1;
    // The counter moves only when the old column, the new column and the counter are all set;
    // columns of 0 or below unset the column. Example: column 8, position 10, new column 5 gives
    // position 13.
    if (position != -1 && c != -1 && column != -1) {
        position += column - c;
        if (position < 1) position = -1;
    }
    column = c;
}

bool DeleteLocationItem(void* item) {
    // The unique_ptr deletes the location at scope end; the deleter always reports success.
    std::unique_ptr<SpecificLocationW> owned(static_cast<SpecificLocationW*>(item));
    return true;
}

void* CloneLocationItem(const void* item) {
    return item ? new SpecificLocationW(*static_cast<const SpecificLocationW*>(item)) : nullptr;
}
