// SpecificLocationW: the position record of a text reader (line, column and a character counter kept in
// step with the column), used as the read cursor of the text file store and for per-character locations.
#pragma once
#include "StrStoreW.h"

#include <cstdint>
#include <memory>

class SpecificLocationW {
public:
    SpecificLocationW() = default;
    // Copies everything but option: a copy starts with 255, an assignment keeps its own.
    SpecificLocationW(const SpecificLocationW& other);
    SpecificLocationW& operator=(const SpecificLocationW& other);
    ~SpecificLocationW() = default;

    // line 1, column and position unset, aux1 1; option set when above 0; text emptied.
    void reset(int32_t newOption);
    void init();
    void setColumn(int32_t newColumn);

    int32_t position = -1; // character counter; -1 unset
    int32_t line = -1;     // 1-based; -1 unset
    int32_t column = -1;   // 1-based; -1 unset
    int32_t aux1 = -1;
    int32_t aux2 = -1;
    uint8_t option = 255;
    std::unique_ptr<StrStoreW> text;
};

// Deleter and cloner for pointer arrays of locations.
bool DeleteLocationItem(void* item);
void* CloneLocationItem(const void* item);
