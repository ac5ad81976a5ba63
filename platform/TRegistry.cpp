// The class library's registry object over RegKey.
#include "TRegistry.h"

namespace platform {

// Keeps a root and at most one current key, and resolves each key name against the current key
// when the name has no leading backslash and a key is open, otherwise against the root. Every
// registry call records its result in m_lastError, which is mutable so const readers record theirs
// too. Value readers and writers work only on the current key. Typed readers throw
// ERegistryException on a failed read or a wrong type, except that ReadString returns empty for a
// missing value or when no key is open. A key opened successfully replaces the current one; a
// failed open leaves it as it was.
TRegistry::TRegistry() = default;
TRegistry::TRegistry(uint32_t access) : m_access(access) {}
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(RegRoot root) {
    CloseKey();
    m_root = root;
}

void TRegistry::CloseKey() {
    m_current.close();
    m_currentPath.clear();
}

static bool isRelative(const QString& key) { return !key.startsWith(QLatin1Char('\\')); }

bool TRegistry::openPath(const QString& key, uint32_t access, bool create) {
    // With no key open, a relative name falls back to the root, so "Software\X" then opens
    // root\Software\X.
    const bool relative = isRelative(key) && m_current.isOpen();
    RegKey k;
    if (relative)
        m_lastError = create ? m_current.createSubKey(key, access, k) : m_current.openSubKey(key, access, k);
    else
        m_lastError = create ? RegKey::createKey(m_root, key, access, k) : RegKey::openKey(m_root, key, access, k);
    // On failure, m_current and m_currentPath keep the key that was open before.
    if (m_lastError != ERROR_SUCCESS)
        return false;
    m_current = std::move(k);
    // The path is taken from the opened key rather than from the argument.
    m_currentPath = m_current.path();
    return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) { return openPath(key, m_access, canCreate); }

bool TRegistry::OpenKeyReadOnly(const QString& key) { return openPath(key, KEY_READ, false); }

bool TRegistry::KeyExists(const QString& key) {
    RegKey k;
    // The probe key k is local and never becomes current, so KeyExists does not move the current
    // key; CreateKey below does the same.
    if (isRelative(key) && m_current.isOpen())
        m_lastError = m_current.openSubKey(key, KEY_QUERY_VALUE, k);
    else
        m_lastError = RegKey::openKey(m_root, key, KEY_QUERY_VALUE, k);
    return m_lastError == ERROR_SUCCESS;
}

bool TRegistry::CreateKey(const QString& key) {
    RegKey k;
    if (isRelative(key) && m_current.isOpen())
        m_lastError = m_current.createSubKey(key, m_access, k);
    else
        m_lastError = RegKey::createKey(m_root, key, m_access, k);
    return m_lastError == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const QString& key) {
    QString path = key;
    if (isRelative(key) && m_current.isOpen()) {
        // A relative name is deleted through the current key, with everything below it.
        m_lastError = m_current.deleteTree(path);
        if (m_lastError != ERROR_SUCCESS)
            return false;
        // deleteTree of a subkey removes the subkey itself.
        return true;
    }
    // Every leading backslash is removed because the path is used under a key opened at the root:
    // "\\A" becomes "A".
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    // A name made only of backslashes, such as "\", would otherwise name the root itself.
    if (path.isEmpty()) {
        m_lastError = ERROR_INVALID_PARAMETER; // never a whole hive
        return false;
    }
    RegKey root;
    // An empty subkey name opens the root itself with full access, and the tree is deleted beneath
    // it.
    m_lastError = RegKey::openKey(m_root, QString(), KEY_ALL_ACCESS, root);
    if (m_lastError == ERROR_SUCCESS)
        m_lastError = root.deleteTree(path);
    return m_lastError == ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys() const { return m_current.isOpen() && m_current.hasSubKeys(); }

void TRegistry::GetKeyNames(QStringList& names) const {
    names.clear();
    // With no key open, the list stays empty and m_lastError keeps its earlier value.
    if (m_current.isOpen())
        m_lastError = m_current.subKeyNames(names);
}

void TRegistry::GetValueNames(QStringList& names) const {
    names.clear();
    if (m_current.isOpen())
        m_lastError = m_current.valueNames(names);
}

bool TRegistry::ValueExists(const QString& name) const { return m_current.isOpen() && m_current.valueExists(name); }

TRegDataType TRegistry::GetDataType(const QString& name) const {
    RegValue v;
    // When no key is open, queryValue is not called, so m_lastError is left unchanged.
    if (!m_current.isOpen() || (m_lastError = m_current.queryValue(name, v)) != ERROR_SUCCESS)
        return TRegDataType::rdUnknown;
    switch (v.type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    // Any other type, such as a multi-string or a 64-bit number, reports rdUnknown.
    default: return TRegDataType::rdUnknown;
    }
}

int TRegistry::GetDataSize(const QString& name) const {
    RegValue v;
    if (!m_current.isOpen() || (m_lastError = m_current.queryValue(name, v)) != ERROR_SUCCESS)
        return -1;
    return int(v.data.size());
}

bool TRegistry::DeleteValue(const QString& name) {
    if (!m_current.isOpen())
        return false;
    m_lastError = m_current.deleteValue(name);
    return m_lastError == ERROR_SUCCESS;
}

void TRegistry::RenameValue(const QString& oldName, const QString& newName) {
    if (!m_current.isOpen())
        return;
    // Failure is reported only through m_lastError; nothing is thrown.
    m_lastError = m_current.renameValue(oldName, newName);
}

static QString failedToGet(const QString& name) { return QStringLiteral("Failed to get data for '%1'").arg(name); }
static QString invalidType(const QString& name) { return QStringLiteral("Invalid data type for '%1'").arg(name); }

QString TRegistry::ReadString(const QString& name) const {
    RegValue v;
    if (!m_current.isOpen())
        return QString();
    m_lastError = m_current.queryValue(name, v);
    // Only a missing value reads as empty; any other error throws.
    if (m_lastError == ERROR_FILE_NOT_FOUND)
        return QString();
    if (m_lastError != ERROR_SUCCESS)
        throw ERegistryException(failedToGet(name));
    if (!v.isString())
        throw ERegistryException(invalidType(name));
    return v.toString();
}

int32_t TRegistry::ReadInteger(const QString& name) const {
    RegValue v;
    // Unlike ReadString, having no key open throws, with ERROR_INVALID_HANDLE recorded first.
    m_lastError = m_current.isOpen() ? m_current.queryValue(name, v) : ERROR_INVALID_HANDLE;
    if (m_lastError != ERROR_SUCCESS)
        throw ERegistryException(failedToGet(name));
    // A stored 0xFFFFFFFF passes this check and is returned as -1 by the int32_t cast.
    if (v.type != REG_DWORD || v.data.size() < 4)
        throw ERegistryException(invalidType(name));
    return int32_t(v.toDword());
}

// Any nonzero number reads as true, and every failure of ReadInteger passes through as a throw.
bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
    RegValue v;
    m_lastError = m_current.isOpen() ? m_current.queryValue(name, v) : ERROR_INVALID_HANDLE;
    if (m_lastError != ERROR_SUCCESS)
        throw ERegistryException(failedToGet(name));
    // Only REG_BINARY is accepted, so the bytes of a string value still throw here.
    if (v.type != REG_BINARY)
        throw ERegistryException(invalidType(name));
    return v.data;
}

// All writers share this path: with no key open it records ERROR_INVALID_HANDLE and throws.
void TRegistry::put(const QString& name, const RegValue& v) {
    m_lastError = m_current.isOpen() ? m_current.setValue(name, v) : ERROR_INVALID_HANDLE;
    if (m_lastError != ERROR_SUCCESS)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

void TRegistry::WriteString(const QString& name, const QString& value) { put(name, RegValue::fromString(value)); }
void TRegistry::WriteExpandString(const QString& name, const QString& value) {
    put(name, RegValue::fromString(value, REG_EXPAND_SZ));
}
// Negative values keep their bits: -1 is stored as 0xFFFFFFFF and ReadInteger returns it as -1.
void TRegistry::WriteInteger(const QString& name, int32_t value) { put(name, RegValue::fromDword(uint32_t(value))); }
void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
void TRegistry::WriteBinaryData(const QString& name, const QByteArray& data) { put(name, RegValue::fromBinary(data)); }

} // namespace platform
