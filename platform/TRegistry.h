// The class library's registry object on our registry layer: a root, one current key opened by a
// relative or absolute ("\..." ) path, typed readers that raise ERegistryException when a value has
// another type or cannot be read, writers that raise when they fail, and recursive key deletion.
// KvexRegistryExW builds on it; code that wants results rather than exceptions uses that class.
#pragma once

#include "Exception.h"
#include "Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

class ERegistryException : public Exception {
public:
    explicit ERegistryException(const QString& message) : Exception(message.toStdString()) {}
};

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(uint32_t access);
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    RegRoot RootKey() const { return m_root; }
    void SetRootKey(RegRoot root); // closes the current key
    uint32_t Access() const { return m_access; }
    void SetAccess(uint32_t access) { m_access = access; }
    const QString& CurrentPath() const { return m_currentPath; }
    bool HasCurrentKey() const { return m_current.isOpen(); }
    const RegKey& CurrentKey() const { return m_current; }
    // The result of the last registry call, for reports.
    RegResult LastError() const { return m_lastError; }

    // A path starting with a backslash is taken from the root, any other from the current key (the root
    // when none is open). The key opened becomes the current key.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool KeyExists(const QString& key);
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key); // with everything below it
    bool HasSubKeys() const;
    void GetKeyNames(QStringList& names) const;
    void GetValueNames(QStringList& names) const;

    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const;
    int GetDataSize(const QString& name) const; // bytes, -1 when missing
    bool DeleteValue(const QString& name);
    void RenameValue(const QString& oldName, const QString& newName);

    // Readers: a missing string reads as empty; a missing number, or data of another type, raises.
    QString ReadString(const QString& name) const;
    int32_t ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;

    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int32_t value);
    void WriteBool(const QString& name, bool value);
    void WriteBinaryData(const QString& name, const QByteArray& data);

private:
    bool openPath(const QString& key, uint32_t access, bool create);
    void put(const QString& name, const RegValue& v);

    RegRoot m_root = HKEY_CURRENT_USER;
    uint32_t m_access = KEY_ALL_ACCESS;
    RegKey m_current;
    QString m_currentPath;
    mutable RegResult m_lastError = ERROR_SUCCESS;
};

} // namespace platform
