// StringArrayStoreW: the bounded list of strings behind every history and recent-item list of the main
// program (recent documents and folders, documents open at the last exit, addresses and user agents,
// the command queue, custom buttons of a message box). Each entry may carry a few integers. Entries go
// to the front or the end, duplicates go by several comparison rules, the list keeps its maximum, and
// the whole list is saved to and loaded from one registry key (loading with the ".DEFAULT" fallback).
#pragma once

#include "IntStoreW.h"
#include "PointerArrayManagerW.h"
#include "Registry.h"
#include "StrStoreW.h"

#include <QStringList>
#include <cstdint>
#include <memory>

// One entry: its text and, optionally, integers.
class StringArrayStoreObject {
public:
    explicit StringArrayStoreObject(const char16_t* text = nullptr);
    StringArrayStoreObject(const StringArrayStoreObject& other);
    StringArrayStoreObject& operator=(const StringArrayStoreObject& other);
    ~StringArrayStoreObject();

    // Reads a stored entry: a bare text, or "::n,v1,...,vn::text". False when the stored form is broken;
    // the text is then what follows its last "::".
    bool parseEntry(const char16_t* stored);
    // Stores integer number index (the list grows with -1 as needed).
    bool setIntValue(int32_t index, int32_t value);

    std::unique_ptr<StrStoreW> text;
    std::unique_ptr<IntStoreW> ints;
};

class StringArrayStoreW : public PointerArrayManagerW {
public:
    // Flags of addString.
    static constexpr int32_t AddRemoveEqual = 0x2;
    static constexpr int32_t AddCaseSensitive = 0x4;
    static constexpr int32_t AddCompareBeforeParen = 0x8;
    static constexpr int32_t AddTakeOldSpelling = 0x10;
    static constexpr int32_t AddAtEnd = 0x20;
    static constexpr int32_t AddNoTrim = 0x40;
    static constexpr int32_t AddIfNew = 0x80;
    static constexpr int32_t AddEmptyIsSuccess = 0x100;
    static constexpr int32_t AddAcceptEmpty = 0x200;
    // Flags of findString.
    static constexpr int32_t FindCaseSensitive = 0x1;
    static constexpr int32_t FindContainedInText = 0x2;
    static constexpr int32_t FindReturnIndex = 0x4;
    // Flags of copyToStrings.
    static constexpr int32_t CopyClearFirst = 0x1;
    // Counts of loadStringArray and saveStringArray.
    static constexpr int32_t CountMaximum = -1;
    static constexpr int32_t CountStored = -2; // "NumberOfStrings"

    StringArrayStoreW();
    explicit StringArrayStoreW(int32_t maximum);

    int32_t addString(const char16_t* text, int32_t* outIndex = nullptr, int32_t flags = 0);
    int32_t findString(const char16_t* text, int32_t flags = 0) const;
    int32_t getIntValue(int32_t entry, int32_t index) const;
    bool setIntValue(int32_t entry, int32_t index, int32_t value);
    bool formatEntry(StrStoreW& target, int32_t entry) const;
    void copyToStrings(QStringList& list, int32_t flags = 0) const;
    bool loadStringArray(platform::RegRoot root, const char16_t* path, int32_t count);
    bool saveStringArray(platform::RegRoot root, const char16_t* path, int32_t count);

    // The entry or its text; null for a missing entry.
    StringArrayStoreObject* getEntry(int32_t index) const { return item<StringArrayStoreObject>(index); }
    const char16_t* getText(int32_t index) const;
    // Deep copy of another list, its bounds and versions included.
    bool copyList(const StringArrayStoreW& other);

    int32_t maxStrings = 20;
    int32_t version = 0;
    int32_t formatVersion = 1;
};

bool DeleteStringArrayEntry(void* item);
void* CloneStringArrayEntry(const void* item);
