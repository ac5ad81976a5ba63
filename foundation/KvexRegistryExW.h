// KvexRegistryExW: the registry object of the main program's settings. A value missing in the user's
// key is read from the same key of the ".DEFAULT" user (HKEY_USERS), where an administrator sets defaults
// for everyone, and can then be written into the user's key. Its readers never throw and keep the
// caller's default; its writers and deleters answer false instead of throwing.
// Beside it, four plain functions read, write and delete single string values and keys.
#pragma once

#include "StrStoreW.h"
#include "TRegistry.h"

#include <cstdint>
#include <memory>

class KvexRegistryExW : public platform::TRegistry {
public:
    // Bits of options.
    static constexpr int32_t UseDefaultUser = 0x1;  // keep a ".DEFAULT" mirror
    static constexpr int32_t MirrorKeyOpen = 0x2;   // the mirror has the key last opened with OpenKeyEx
    // Flags of the readers.
    static constexpr int32_t WriteBackMissing = 0x1;  // write a missing value into the user's key
    static constexpr int32_t WriteBackNotEmpty = 0x2; // strings: only when the text is not empty

    explicit KvexRegistryExW(int32_t options = 0);
    ~KvexRegistryExW() override;

    bool OpenKeyEx(const char16_t* path, bool create);
    bool OpenKeyReadOnlyEx(const char16_t* path);

    bool ReadBoolEx(const char16_t* name, int32_t& flag);
    bool ReadIntegerEx(const char16_t* name, int32_t& value, int32_t flags = 0);
    bool ReadIntegerEx(const char16_t* name, uint32_t& value, int32_t flags = 0);
    // Copies at most size - 1 characters and a terminator into buffer.
    bool ReadStringEx(const char16_t* name, char16_t* buffer, int32_t size, int32_t flags = 0);
    bool ReadStringEx(const char16_t* name, StrStoreW& text, int32_t flags = 0);

    bool WriteBoolEx(const char16_t* name, int32_t flag);
    bool WriteIntegerEx(const char16_t* name, int32_t value);
    bool WriteStringEx(const char16_t* name, const QString& text);
    bool WriteStringEx(const char16_t* name, const StrStoreW& text);
    bool WriteStringEx(const char16_t* name, const char16_t* text);

    // True when the value is gone afterwards (deleted, or there was none); false when it is still there.
    bool DeleteValueEx(const char16_t* name);
    bool DeleteKeyEx(const char16_t* path);
    // Deletes the key when it has neither values nor subkeys; true when it was deleted.
    bool DeleteKeyIfEmpty(const char16_t* path);

    KvexRegistryExW* Mirror() const { return mirror.get(); }
    int32_t Options() const { return options; }

private:
    // Reads the value from the user's key, else from the mirror; found tells whether the own key had it.
    template <class Reader> bool readWithFallback(const char16_t* name, Reader&& read);

    std::unique_ptr<KvexRegistryExW> mirror;
    int32_t options = 0;
};

// The class library's StrToInt: optional blanks, a sign, decimal or hexadecimal ("$" or "0x") digits,
// nothing after them, within 32 bits. False when the text is no such number.
bool RegistryStrToInt(const QString& text, int32_t& value);

// Deletes the key itself (not a key that has subkeys). True when it was deleted, was already deleted, or
// cannot be opened for reading (nothing to remove); false when it cannot be opened with all access.
bool RemoveRegistryKey(platform::RegRoot root, const char16_t* path);
// The value's data, whatever its type, as a terminated wide text owned by the caller; null when the key
// or value is missing and nothing was created. With create, a missing value is first written as text.
std::unique_ptr<char16_t[]> QueryRegistryText(const char16_t* name, const char16_t* text, platform::RegRoot root,
                                              const char16_t* path, bool create);
// QueryRegistryText with the string's text as the one to create; the string receives the value.
bool ReadRegistryText(const char16_t* name, StrStoreW& text, bool create, platform::RegRoot root,
                      const char16_t* path);
// Creates or opens the key and, when a name and a text are given, sets the value as REG_SZ.
bool WriteRegistryText(const char16_t* name, const char16_t* text, platform::RegRoot root, const char16_t* path);
