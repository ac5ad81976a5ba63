// The settings registry object with its ".DEFAULT" fallback, and the plain registry text functions.
#include "KvexRegistryExW.h"

#include <cstring>
#include <limits>

using namespace platform;

namespace {
QString q(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
} // namespace

// Accepts only leading spaces, one optional sign, an optional "$" or "0x"/"0X" prefix, and then
// digits up to the end of the text. Anything after the digits fails, and so does a text that ends
// right after the prefix. Examples: " $FF" gives 255, "-2147483648" is accepted, and "12 " fails.
bool RegistryStrToInt(const QString& text, int32_t& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        // A digit counts only if it is ASCII. The letters a to f in either case count only in base
        // 16, and any digit at or above the base makes the parse fail.
        const int d = text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                      : base == 16 && QStringLiteral("abcdefABCDEF").contains(text[i])
                          ? (text[i].toLower().unicode() - 'a' + 10)
                          : -1;
        if (d < 0 || d >= base)
            return false;
        v = v * base + d;
        // Hexadecimal may spell the full 32-bit pattern ($FFFFFFFF is -1), decimal must stay in range.
        if (v > (base == 16 ? int64_t(0xFFFFFFFF) : int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0)))
            return false;
    }
    // For hexadecimal, the 32-bit pattern is taken as a signed value and then negated if a minus
    // sign was given. For example, "$FFFFFFFF" gives -1 and "-$10" gives -16.
    if (base == 16)
        value = int32_t(uint32_t(v)) * (negative ? -1 : 1);
    else
        value = int32_t(negative ? -v : v);
    return true;
}

// The mirror is built with options 0, so it never gets a mirror of its own. It is rooted at
// HKEY_USERS so that its paths can start at ".DEFAULT".
KvexRegistryExW::KvexRegistryExW(int32_t opts) : options(opts) {
    if (options & UseDefaultUser) {
        mirror = std::make_unique<KvexRegistryExW>(0);
        mirror->SetRootKey(HKEY_USERS);
    }
}

KvexRegistryExW::~KvexRegistryExW() {
    // The mirror's key is closed before the mirror is destroyed.
    if (mirror)
        mirror->CloseKey();
    mirror.reset();
}

bool KvexRegistryExW::OpenKeyEx(const char16_t* path, bool create) {
    // The flag is cleared first so that a mirror key from an earlier open is never consulted for
    // the new path.
    options &= ~MirrorKeyOpen;
    const QString p = q(path);
    bool own = false;
    try {
        own = OpenKey(p, create);
    } catch (...) {
        own = false;
    }
    // The mirror is only used when the own root is HKEY_CURRENT_USER. Either "Software\X" or
    // "\Software\X" becomes "\.DEFAULT\Software\X".
    if ((options & UseDefaultUser) && mirror && RootKey() == HKEY_CURRENT_USER) {
        mirror->CloseKey();
        const QString mirrorPath =
            p.startsWith(QLatin1Char('\\')) ? QStringLiteral("\\.DEFAULT") + p : QStringLiteral("\\.DEFAULT\\") + p;
        // Only a mirror that really has the key is consulted by the readers.
        if (mirror->OpenKeyReadOnlyEx(reinterpret_cast<const char16_t*>(mirrorPath.utf16())))
            options |= MirrorKeyOpen;
    }
    // The result reflects only the user's own key. A missing or failing mirror does not change it.
    return own && HasCurrentKey();
}

bool KvexRegistryExW::OpenKeyReadOnlyEx(const char16_t* path) {
    // Read-only opens never open the mirror, so after this call the readers consult the user's key
    // alone.
    options &= ~MirrorKeyOpen;
    try {
        return OpenKeyReadOnly(q(path));
    } catch (...) {
        return false;
    }
}

// Returns true as soon as the own key has the value, even if reading it throws. The mirror is only
// read when the own key lacks the value and OpenKeyEx found the key in the mirror.
template <class Reader> bool KvexRegistryExW::readWithFallback(const char16_t* name, Reader&& read) {
    const QString n = q(name);
    if (ValueExists(n)) {
        try {
            read(static_cast<TRegistry&>(*this), n);
        } catch (...) {
            // an unreadable value keeps the caller's default
        }
        return true;
    }
    if ((options & MirrorKeyOpen) && mirror && mirror->ValueExists(n)) {
        try {
            read(static_cast<TRegistry&>(*mirror), n);
        } catch (...) {
        }
    }
    return false;
}

namespace {
// A number as the readers take it: a string value holding a number counts as that number.
int32_t readNumber(TRegistry& reg, const QString& name, int32_t current) {
    const TRegDataType t = reg.GetDataType(name);
    // A string that RegistryStrToInt cannot parse keeps current. For example, the string "$10"
    // reads as 16 and "abc" keeps the old value.
    if (t == TRegDataType::rdString || t == TRegDataType::rdExpandString) {
        int32_t v = 0;
        return RegistryStrToInt(reg.ReadString(name), v) ? v : current;
    }
    return reg.ReadInteger(name);
}
} // namespace

bool KvexRegistryExW::ReadBoolEx(const char16_t* name, int32_t& flag) {
    const bool own = readWithFallback(name, [&](TRegistry& reg, const QString& n) {
        flag = readNumber(reg, n, flag) != 0 ? 1 : 0;
    });
    // Whenever the own key lacks the value it is written back, with no flag needed. A value that
    // came from the mirror is copied into the user's key this way.
    if (!own)
        WriteBoolEx(name, flag);
    return true;
}

bool KvexRegistryExW::ReadIntegerEx(const char16_t* name, int32_t& value, int32_t flags) {
    const bool own = readWithFallback(name, [&](TRegistry& reg, const QString& n) { value = readNumber(reg, n, value); });
    // The value is written back only when asked to, and the written value is either the mirror's
    // value or the caller's default.
    if (!own && (flags & WriteBackMissing))
        WriteIntegerEx(name, value);
    return true;
}

bool KvexRegistryExW::ReadIntegerEx(const char16_t* name, uint32_t& value, int32_t flags) {
    // The unsigned value goes through the same 32-bit pattern both ways, so 0xFFFFFFFF is read and
    // written as -1.
    int32_t v = int32_t(value);
    ReadIntegerEx(name, v, flags);
    value = uint32_t(v);
    return true;
}

// Returns false when neither write-back flag is set. With WriteBackNotEmpty, an empty text is
// never written. For example, the flags WriteBackMissing with an empty text give true, and
// WriteBackNotEmpty with the same text gives false.
static bool writeBackString(int32_t flags, bool empty) {
    if (!(flags & (KvexRegistryExW::WriteBackMissing | KvexRegistryExW::WriteBackNotEmpty)))
        return false;
    return !((flags & KvexRegistryExW::WriteBackNotEmpty) && empty);
}

bool KvexRegistryExW::ReadStringEx(const char16_t* name, char16_t* buffer, int32_t size, int32_t flags) {
    if (!buffer || size <= 0)
        return true;
    const bool own = readWithFallback(name, [&](TRegistry& reg, const QString& n) {
        const QString s = reg.ReadString(n);
        // Longer values are cut to fit. With a size of 1, the copy holds only the terminator.
        const qsizetype count = std::min<qsizetype>(s.size(), size - 1);
        std::memcpy(buffer, s.utf16(), size_t(count) * sizeof(char16_t));
        buffer[count] = 0;
    });
    if (!own && writeBackString(flags, buffer[0] == 0)) {
        // If nothing was read, the buffer still holds the caller's default, which is terminated
        // here before it is written back.
        buffer[size - 1] = 0;
        WriteStringEx(name, static_cast<const char16_t*>(buffer));
    }
    return true;
}

bool KvexRegistryExW::ReadStringEx(const char16_t* name, StrStoreW& text, int32_t flags) {
    const bool own = readWithFallback(name, [&](TRegistry& reg, const QString& n) { text.setQString(reg.ReadString(n)); });
    if (!own && writeBackString(flags, text.isEmpty()))
        WriteStringEx(name, text);
    return true;
}

bool KvexRegistryExW::WriteBoolEx(const char16_t* name, int32_t flag) {
    try {
        WriteBool(q(name), flag != 0);
        return true;
    } catch (...) {
        return false;
    }
}

bool KvexRegistryExW::WriteIntegerEx(const char16_t* name, int32_t value) {
    try {
        WriteInteger(q(name), value);
        return true;
    } catch (...) {
        return false;
    }
}

bool KvexRegistryExW::WriteStringEx(const char16_t* name, const QString& text) {
    try {
        WriteString(q(name), text);
        return true;
    } catch (...) {
        return false;
    }
}

bool KvexRegistryExW::WriteStringEx(const char16_t* name, const StrStoreW& text) {
    return WriteStringEx(name, text.toQString());
}

bool KvexRegistryExW::WriteStringEx(const char16_t* name, const char16_t* text) {
    return WriteStringEx(name, q(text));
}

bool KvexRegistryExW::DeleteValueEx(const char16_t* name) {
    try {
        const QString n = q(name);
        // DeleteValue failing is not final. The value may never have existed.
        if (DeleteValue(n))
            return true;
        // Nothing to delete is as good as deleted; a value that is still there is a failure.
        return LastError() == ERROR_FILE_NOT_FOUND || !ValueExists(n);
    } catch (...) {
        return false;
    }
}

bool KvexRegistryExW::DeleteKeyEx(const char16_t* path) {
    try {
        return DeleteKey(q(path));
    } catch (...) {
        return false;
    }
}

bool KvexRegistryExW::DeleteKeyIfEmpty(const char16_t* path) {
    // Any key this object had open is closed, and the object ends with no key open whatever the
    // result.
    CloseKey();
    if (!OpenKeyEx(path, false))
        return false;
    QStringList values;
    GetValueNames(values);
    // A key that still holds subkeys is not empty: deleting it would take their values too.
    const bool empty = values.isEmpty() && !HasSubKeys();
    CloseKey();
    if (!empty)
        return false;
    return DeleteKeyEx(path);
}

// ---------------------------------------------------------------- plain functions

bool RemoveRegistryKey(RegRoot root, const char16_t* path) {
    const QString p = q(path);
    // If the key cannot be opened for reading, it counts as already removed.
    RegKey probe;
    if (RegKey::openKey(root, p, KEY_READ, probe) != ERROR_SUCCESS)
        return true; // nothing to remove
    probe.close();
    RegKey all;
    // This trial open with all access makes a key the caller may not change fail before any delete
    // is tried.
    if (RegKey::openKey(root, p, KEY_ALL_ACCESS, all) != ERROR_SUCCESS)
        return false;
    all.close();
    RegKey base;
    RegResult r = RegKey::openKey(root, QString(), KEY_ALL_ACCESS, base);
    // The delete goes through the root itself, opened with an empty path, with the full path taken
    // as the subkey.
    if (r == ERROR_SUCCESS)
        r = base.deleteSubKey(p);
    return r == ERROR_SUCCESS || r == ERROR_KEY_DELETED;
}

std::unique_ptr<char16_t[]> QueryRegistryText(const char16_t* name, const char16_t* text, RegRoot root,
                                              const char16_t* path, bool create) {
    RegValue v;
    RegResult r;
    {
        // The key is closed at the end of this block, before a create may reopen it to write.
        RegKey k;
        r = RegKey::openKey(root, q(path), KEY_READ, k);
        if (r == ERROR_SUCCESS)
            r = k.queryValue(q(name), v);
    }
    if (r != ERROR_SUCCESS) {
        // Only a missing value or key leads to a create. Any other error, or create being false,
        // gives null.
        if (r != ERROR_FILE_NOT_FOUND || !create || !WriteRegistryText(name, text, root, path))
            return nullptr;
        RegKey k;
        if (RegKey::openKey(root, q(path), KEY_READ, k) != ERROR_SUCCESS || k.queryValue(q(name), v) != ERROR_SUCCESS)
            return nullptr;
    }
    // Whatever the type, the data becomes text, always terminated (a value stored without its terminator,
    // or of an odd size, must not run past its end).
    const qsizetype units = v.data.size() / 2;
    // An odd byte count loses its last byte. For example, 7 bytes give 3 characters and a
    // terminator.
    auto out = std::make_unique<char16_t[]>(size_t(units) + 1);
    std::memcpy(out.get(), v.data.constData(), size_t(units) * sizeof(char16_t));
    out[size_t(units)] = 0;
    return out;
}

bool ReadRegistryText(const char16_t* name, StrStoreW& text, bool create, RegRoot root, const char16_t* path) {
    // The string's current text is the value created when it is missing. On failure the string
    // keeps that text.
    std::unique_ptr<char16_t[]> value = QueryRegistryText(name, text.getString(), root, path, create);
    if (!value)
        return false;
    text.setString(value.get());
    return true;
}

bool WriteRegistryText(const char16_t* name, const char16_t* text, RegRoot root, const char16_t* path) {
    RegKey k;
    if (RegKey::createKey(root, q(path), KEY_WRITE | KEY_QUERY_VALUE, k) != ERROR_SUCCESS)
        return false;
    // With a null name or text, the call only creates or opens the key and counts as success.
    if (name && text)
        return k.setString(q(name), q(text)) == ERROR_SUCCESS;
    return true;
}
