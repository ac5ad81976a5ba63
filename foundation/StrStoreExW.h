// StrStoreExW: the string the readers and parsers work on. Beside its text it can carry a list of integers,
// a list of strings, a read position for taking the text apart line by line or up to a delimiter (quoted
// runs may span lines), and a per-character location list. It also reads and writes the integer-list text
// ("1," count "," then each value and ",") in which window placements and view settings are stored.
#pragma once
#include "IntStoreW.h"
#include "PointerArrayManagerW.h"
#include "SpecificLocationW.h"
#include "StrStoreW.h"

#include <cstdint>
#include <memory>

class StrStoreExW : public StrStoreW {
public:
    // State bits of findDelimiter.
    static constexpr int32_t InSingleQuotes = 1;
    static constexpr int32_t InDoubleQuotes = 2;

    StrStoreExW() = default;
    StrStoreExW(const StrStoreExW& other) : StrStoreW() { *this = other; }
    StrStoreExW& operator=(const StrStoreExW& other);
    ~StrStoreExW() = default;

    void copyIntegerList(const StrStoreExW& other);
    IntStoreW* createIntList();
    PointerArrayManagerW* createStringList();
    PointerArrayManagerW* createLocArray();
    // The readers call this whenever they replace or extend the text: the locations no longer fit it.
    void dropLocations() { locarray.reset(); }

    void clear(bool all);
    bool readLine(StrStoreW& target);
    int32_t findDelimiter(char16_t delimiter, int32_t& state);
    const char16_t* getListString(int32_t index) const;
    bool setListString(int32_t index, const char16_t* text);
    bool writeIntegerList(const IntStoreW& values);
    int32_t readIntegerList(IntStoreW& target) const;

    int32_t intval1 = 0;
    int32_t intval2 = 0;
    std::unique_ptr<IntStoreW> intlist;
    std::unique_ptr<PointerArrayManagerW> stringlist; // of StrStoreW
    std::unique_ptr<PointerArrayManagerW> stringlist2;
    std::unique_ptr<PointerArrayManagerW> locarray; // of SpecificLocationW, one per character plus one
    int32_t intval3 = 0;
    int32_t readpos = 0;
};

// Deleter and cloner for pointer arrays of extended strings (StrStoreW's own deleter would leave their
// lists behind).
bool DeleteStrStoreExItem(void* item);
void* CloneStrStoreExItem(const void* item);
