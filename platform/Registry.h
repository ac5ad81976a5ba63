// The registry layer: hierarchical keys with typed values, stored in SQLite, with calls and result codes
// modelled on the Win32 registry so that code written against that registry maps one to one.
// It knows nothing of either program; the settings classes of the main program build on it.
//
// Hives: HKEY_CURRENT_USER lives in the user's database, HKEY_LOCAL_MACHINE and HKEY_USERS (".DEFAULT")
// in the machine database, HKEY_CLASSES_ROOT is the merged view of both "Software\Classes" keys.
// Key and value names compare without case and keep their case. Every write is its own transaction.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace platform {

// Result codes, numerically those of the Win32 registry calls.
using RegResult = int32_t;
constexpr RegResult ERROR_SUCCESS = 0;
constexpr RegResult ERROR_FILE_NOT_FOUND = 2;     // key or value missing
constexpr RegResult ERROR_ACCESS_DENIED = 5;      // handle lacks the right, or the database is read-only
constexpr RegResult ERROR_INVALID_HANDLE = 6;     // a closed or never-opened key
constexpr RegResult ERROR_OUTOFMEMORY = 14;
constexpr RegResult ERROR_INVALID_PARAMETER = 87;
constexpr RegResult ERROR_MORE_DATA = 234;
constexpr RegResult ERROR_NO_MORE_ITEMS = 259;
constexpr RegResult ERROR_ALREADY_EXISTS = 183;   // rename onto an existing value
constexpr RegResult ERROR_BADDB = 1009;           // the database file is damaged or not a database
constexpr RegResult ERROR_BADKEY = 1010;          // malformed key name
constexpr RegResult ERROR_CANTOPEN = 1011;        // the database file cannot be opened
constexpr RegResult ERROR_CANTREAD = 1012;
constexpr RegResult ERROR_CANTWRITE = 1013;       // write failed (disk full, database locked too long)
constexpr RegResult ERROR_KEY_DELETED = 1018;     // the open key was deleted meanwhile

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

// Access rights of an open key.
constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_CREATE_LINK = 0x0020;
constexpr uint32_t KEY_WOW64_64KEY = 0x0100; // accepted and ignored: there is one view here
constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
constexpr uint32_t REG_DELETE = 0x00010000;  // the standard DELETE right
constexpr uint32_t READ_CONTROL = 0x00020000;
constexpr uint32_t WRITE_DAC = 0x00040000;
constexpr uint32_t WRITE_OWNER = 0x00080000;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_EXECUTE = 0x20019;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;
// Rights that need a writable database.
constexpr uint32_t REG_MODIFYING_RIGHTS = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | REG_DELETE |
                                          WRITE_DAC | WRITE_OWNER;

// Options of createKey.
constexpr uint32_t REG_OPTION_NON_VOLATILE = 0x0;
constexpr uint32_t REG_OPTION_VOLATILE = 0x1; // stored like any key here
// Disposition reported by createKey.
constexpr uint32_t REG_CREATED_NEW_KEY = 1;
constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// The predefined root keys.
enum class RegRoot : uint32_t {
    None = 0,
    ClassesRoot = 0x80000000,
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
    Users = 0x80000003,
};
constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;
constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;
constexpr RegRoot HKEY_USERS = RegRoot::Users;

// A typed value as the Win32 registry holds it: strings are UTF-16LE with their terminator, numbers
// little-endian, multi-strings terminated strings followed by an empty one.
struct RegValue {
    uint32_t type = REG_NONE;
    QByteArray data;

    static RegValue fromString(const QString& text, uint32_t type = REG_SZ);
    static RegValue fromDword(uint32_t v);
    static RegValue fromQword(uint64_t v);
    static RegValue fromBinary(const QByteArray& bytes);
    static RegValue fromMultiString(const QStringList& list);

    bool isString() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    // The text of a string value up to its first terminator (also of data that lacks one).
    QString toString() const;
    // The number of a REG_DWORD (or any 4-byte value); 0 when the data is shorter.
    uint32_t toDword() const;
    uint64_t toQword() const;
    QStringList toMultiString() const;
    bool operator==(const RegValue& o) const { return type == o.type && data == o.data; }
};

struct RegKeyInfo {
    uint32_t subKeys = 0;
    uint32_t values = 0;
    uint32_t maxSubKeyLen = 0;    // in UTF-16 units
    uint32_t maxValueNameLen = 0; // in UTF-16 units
    uint32_t maxValueLen = 0;     // in bytes
};

namespace regdetail {
struct KeyRef;
}

// An open key (the HKEY of the Win32 calls). Movable, not copyable; closes itself.
class RegKey {
public:
    RegKey();
    ~RegKey();
    RegKey(RegKey&&) noexcept;
    RegKey& operator=(RegKey&&) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // RegOpenKeyEx: opens root\path. A leading or trailing backslash is ignored; an empty path opens the
    // root itself. Asking for modifying rights on a read-only database gives ERROR_ACCESS_DENIED.
    static RegResult openKey(RegRoot root, const QString& path, uint32_t access, RegKey& out);
    // RegCreateKeyEx: opens or creates every missing key of the path.
    static RegResult createKey(RegRoot root, const QString& path, uint32_t access, RegKey& out,
                               uint32_t* disposition = nullptr, uint32_t options = REG_OPTION_NON_VOLATILE);
    // The same relative to this key.
    RegResult openSubKey(const QString& path, uint32_t access, RegKey& out) const;
    RegResult createSubKey(const QString& path, uint32_t access, RegKey& out, uint32_t* disposition = nullptr) const;

    bool isOpen() const;
    void close();
    RegRoot root() const { return m_root; }
    QString path() const { return m_path; } // without the root, as given when opened (case kept)
    uint32_t access() const { return m_access; }

    // RegQueryValueEx. An empty name is the key's default value.
    RegResult queryValue(const QString& name, RegValue& out) const;
    RegResult queryType(const QString& name, uint32_t& type, uint32_t& size) const;
    RegResult queryString(const QString& name, QString& out) const; // REG_SZ or REG_EXPAND_SZ only
    RegResult queryDword(const QString& name, uint32_t& out) const; // REG_DWORD only
    RegResult queryQword(const QString& name, uint64_t& out) const; // REG_QWORD only
    bool valueExists(const QString& name) const;

    // RegSetValueEx. A new value keeps the case of the name given; an existing one keeps its own name.
    RegResult setValue(const QString& name, const RegValue& value);
    RegResult setString(const QString& name, const QString& text) { return setValue(name, RegValue::fromString(text)); }
    RegResult setExpandString(const QString& name, const QString& text) {
        return setValue(name, RegValue::fromString(text, REG_EXPAND_SZ));
    }
    RegResult setDword(const QString& name, uint32_t v) { return setValue(name, RegValue::fromDword(v)); }
    RegResult setQword(const QString& name, uint64_t v) { return setValue(name, RegValue::fromQword(v)); }
    RegResult setBinary(const QString& name, const QByteArray& b) { return setValue(name, RegValue::fromBinary(b)); }
    RegResult setMultiString(const QString& name, const QStringList& l) {
        return setValue(name, RegValue::fromMultiString(l));
    }

    // RegRenameValue-like: the value keeps its type and data under the new name. ERROR_ALREADY_EXISTS when
    // another value already has the new name; renaming to the same name in other case changes the case.
    RegResult renameValue(const QString& oldName, const QString& newName);
    // RegDeleteValue.
    RegResult deleteValue(const QString& name);
    // RegDeleteKey: deletes one subkey that has no subkeys of its own (ERROR_ACCESS_DENIED otherwise).
    RegResult deleteSubKey(const QString& path);
    // RegDeleteTree: deletes a subkey with everything below it; an empty path empties this key.
    RegResult deleteTree(const QString& path);

    // RegEnumKeyEx / RegEnumValue: ERROR_NO_MORE_ITEMS past the end. Subkeys come in name order without case,
    // values in the order they were first written.
    RegResult enumKey(uint32_t index, QString& name) const;
    RegResult enumValue(uint32_t index, QString& name, RegValue* value = nullptr) const;
    RegResult subKeyNames(QStringList& names) const;
    RegResult valueNames(QStringList& names) const;
    RegResult queryInfo(RegKeyInfo& info) const;
    bool hasSubKeys() const;

private:
    friend struct regdetail::KeyRef;
    RegResult openRelative(const QString& path, uint32_t access, bool create, RegKey& out, uint32_t* disp) const;
    RegResult writeTarget(regdetail::KeyRef*& target);

    RegRoot m_root = RegRoot::None;
    QString m_path;
    uint32_t m_access = 0;
    // For HKEY_CLASSES_ROOT m_user is the user's classes key and m_machine the machine's; for the other
    // roots only m_user (HKEY_CURRENT_USER) or m_machine (HKEY_LOCAL_MACHINE, HKEY_USERS) is set.
    std::unique_ptr<regdetail::KeyRef> m_user;
    std::unique_ptr<regdetail::KeyRef> m_machine;
};

// Groups many writes into one transaction of the database behind a root (HKEY_CLASSES_ROOT: the user's):
// all of them land, or none when the batch is rolled back or its process dies before commit. Other
// threads of this process wait on the database while the batch is open; other processes see the writes
// on commit. Used when a whole set of settings is saved at once.
class RegTransaction {
public:
    explicit RegTransaction(RegRoot root);
    ~RegTransaction(); // rolls back unless committed
    RegTransaction(const RegTransaction&) = delete;
    RegTransaction& operator=(const RegTransaction&) = delete;
    RegResult result() const { return m_result; } // ERROR_SUCCESS when the batch began
    RegResult commit();
    void rollback();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    RegResult m_result = ERROR_SUCCESS;
    bool m_finished = false;
};

// While one is alive (in any thread of the process), reads of the settings share one read transaction
// per database: they see the databases as they were at the first of them, without a lock round each.
// A write ends that transaction first and lands as it always does (its own transaction, its failure
// reported); reads after it see it. For runs of many reads, such as the settings read at start-up.
class RegReadScope {
public:
    RegReadScope();
    ~RegReadScope();
    RegReadScope(const RegReadScope&) = delete;
    RegReadScope& operator=(const RegReadScope&) = delete;
};

// The databases behind the hives, and their health.
class Registry {
public:
    // The environment variables that point the databases elsewhere (tests, portable setups).
    static constexpr const char* UserDbVariable = "QUORIN_REGISTRY_USER_DB";
    static constexpr const char* MachineDbVariable = "QUORIN_REGISTRY_MACHINE_DB";
    // "1" opens the machine database read-only even for a user who could write it.
    static constexpr const char* MachineReadOnlyVariable = "QUORIN_REGISTRY_MACHINE_READONLY";

    // $QUORIN_REGISTRY_USER_DB, else $XDG_CONFIG_HOME/Orvane/registry.db (~/.config when unset).
    static QString userDatabasePath();
    // $QUORIN_REGISTRY_MACHINE_DB, else <first folder of $XDG_CONFIG_DIRS (/etc/xdg)>/Orvane/registry.db.
    static QString machineDatabasePath();

    // Closes the open databases so that the next call opens them again from the current paths (tests that
    // change the variables). Keys still open keep their own database until they are closed.
    static void reset();

    // Checks that the user's database (and the machine's, when it exists) can be opened and read, creating
    // the user's when it is missing. ERROR_SUCCESS, else the code and, in message, a text for the user that
    // names the file. A damaged file is never replaced: the user decides what happens to it.
    static RegResult checkDatabases(QString* message = nullptr);

    // The last database failure of this process as a text for the user ("" when none).
    static QString lastErrorText();

    // A text for a result code ("The system cannot find the file specified." style), for reports.
    static QString resultText(RegResult code);
};

} // namespace platform
