// The registry layer on SQLite. One connection per database file and process; every write is one
// transaction (single statements commit on their own, multi-step writes use BEGIN IMMEDIATE), in WAL mode
// with a busy time-out, so several processes share a database and a killed process loses nothing that
// was committed. A damaged database is reported, never replaced.
#include "Registry.h"
#include "RegistryWrites.h"
#include "RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

using regdetail::KeyRef;

// ---------------------------------------------------------------- keys

RegKey::RegKey() = default;
// The moves and destructor are defaulted: the two KeyRef pointers release what they hold, and a
// moved-from key is left with both pointers null, so isOpen reports it closed.
RegKey::~RegKey() = default;
RegKey::RegKey(RegKey&&) noexcept = default;
RegKey& RegKey::operator=(RegKey&&) noexcept = default;

// In the merged classes view both sides may be set; for every other root only one of them is.
bool RegKey::isOpen() const { return m_user || m_machine; }

// This returns the key to the state of a default-constructed one, so every later call on it gives
// ERROR_INVALID_HANDLE.
void RegKey::close() {
    m_user.reset();
    m_machine.reset();
    m_root = RegRoot::None;
    m_path.clear();
    m_access = 0;
}

// Where writes of this key go: the user's key when there is one, else the machine's.
RegResult RegKey::writeTarget(KeyRef*& target) {
    // Callers lock the mutex of the store this picks (the user side when set) before calling.
    // ensureOpen(true) must succeed here, so a database that cannot be opened for writing fails
    // the write with its code.
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    target = m_user ? m_user.get() : m_machine.get();
    RegResult r = target->store->ensureOpen(true);
    if (r != ERROR_SUCCESS)
        return r;
    if (target->id == 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

RegResult RegKey::queryValue(const QString& name, RegValue& out) const {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    // The user side is read before the machine side and the first hit wins, so a user value
    // shadows a machine value of the same name. The code kept is the first failure other than
    // not-found. Example: user side has no such value and the machine database is damaged gives
    // ERROR_BADDB rather than ERROR_FILE_NOT_FOUND.
    RegResult r = ERROR_FILE_NOT_FOUND;
    for (const KeyRef* ref : {m_user.get(), m_machine.get()}) {
        if (!ref)
            continue;
        std::lock_guard<std::recursive_mutex> lock(ref->store->mutex());
        RegResult e = ref->store->ensureOpen(false);
        if (e == ERROR_SUCCESS)
            e = ref->store->getValue(ref->id, name, &out);
        if (e == ERROR_SUCCESS)
            return e;
        if (r == ERROR_FILE_NOT_FOUND)
            r = e;
    }
    return r;
}

RegResult RegKey::queryType(const QString& name, uint32_t& type, uint32_t& size) const {
    RegValue v;
    RegResult r = queryValue(name, v);
    if (r == ERROR_SUCCESS) {
        type = v.type;
        // This is the byte length of the stored data, so a string's size includes its UTF-16
        // terminator.
        size = uint32_t(v.data.size());
    }
    return r;
}

RegResult RegKey::queryString(const QString& name, QString& out) const {
    RegValue v;
    RegResult r = queryValue(name, v);
    if (r != ERROR_SUCCESS)
        return r;
    // A REG_MULTI_SZ or REG_BINARY value fails here even though its data may hold text.
    if (!v.isString())
        return ERROR_INVALID_PARAMETER;
    out = v.toString();
    return ERROR_SUCCESS;
}

RegResult RegKey::queryDword(const QString& name, uint32_t& out) const {
    RegValue v;
    RegResult r = queryValue(name, v);
    if (r != ERROR_SUCCESS)
        return r;
    // This is stricter than toDword, which reads any 4-byte value whatever its type.
    if (v.type != REG_DWORD || v.data.size() != 4)
        return ERROR_INVALID_PARAMETER;
    out = v.toDword();
    return ERROR_SUCCESS;
}

RegResult RegKey::queryQword(const QString& name, uint64_t& out) const {
    RegValue v;
    RegResult r = queryValue(name, v);
    if (r != ERROR_SUCCESS)
        return r;
    if (v.type != REG_QWORD || v.data.size() != 8)
        return ERROR_INVALID_PARAMETER;
    out = v.toQword();
    return ERROR_SUCCESS;
}

bool RegKey::valueExists(const QString& name) const {
    RegValue v;
    // Every failure, including a database that cannot be opened, reads as "no such value".
    return queryValue(name, v) == ERROR_SUCCESS;
}

RegResult RegKey::setValue(const QString& name, const RegValue& value) {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    KeyRef* t = nullptr;
    // The lock is taken on the same side writeTarget will choose, so opening for writing and the
    // write itself happen under one lock. The mutex is recursive, so store calls that lock it
    // again do not deadlock.
    std::lock_guard<std::recursive_mutex> lock((m_user ? m_user : m_machine)->store->mutex());
    RegResult r = writeTarget(t);
    if (r != ERROR_SUCCESS)
        return r;
    return t->store->setValue(t->id, name, value);
}

RegResult RegKey::renameValue(const QString& oldName, const QString& newName) {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    KeyRef* t = nullptr;
    std::lock_guard<std::recursive_mutex> lock((m_user ? m_user : m_machine)->store->mutex());
    RegResult r = writeTarget(t);
    if (r != ERROR_SUCCESS)
        return r;
    return t->store->renameValue(t->id, oldName, newName);
}

RegResult RegKey::deleteValue(const QString& name) {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    KeyRef* t = nullptr;
    std::lock_guard<std::recursive_mutex> lock((m_user ? m_user : m_machine)->store->mutex());
    // In the merged classes view the value goes from where it is found, the user's first.
    if (m_root == RegRoot::ClassesRoot && m_user && m_machine) {
        std::lock_guard<std::recursive_mutex> lock2(m_machine->store->mutex());
        if (m_user->store->getValue(m_user->id, name, nullptr) != ERROR_SUCCESS) {
            if (m_machine->store->ensureOpen(true) != ERROR_SUCCESS)
                return m_machine->store->getValue(m_machine->id, name, nullptr) == ERROR_SUCCESS
                           ? ERROR_ACCESS_DENIED
                           : ERROR_FILE_NOT_FOUND;
            return m_machine->store->deleteValue(m_machine->id, name);
        }
    }
    RegResult r = writeTarget(t);
    if (r != ERROR_SUCCESS)
        return r;
    return t->store->deleteValue(t->id, name);
}

RegResult RegKey::deleteSubKey(const QString& path) {
    RegKey sub;
    // Opening first means a missing subkey reports its own error before the empty-path check.
    RegResult r = openRelative(path, KEY_READ, false, sub, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    // A path made only of backslashes, such as "\\", counts as empty here.
    if (QString(path).remove(QLatin1Char('\\')).isEmpty())
        return ERROR_INVALID_PARAMETER; // never this key itself
    KeyRef* t = nullptr;
    std::lock_guard<std::recursive_mutex> lock((sub.m_user ? sub.m_user : sub.m_machine)->store->mutex());
    r = sub.writeTarget(t);
    if (r != ERROR_SUCCESS)
        return r;
    // deleteTree passes false in the same place; the header documents that this call refuses a key
    // that still has subkeys.
    return t->store->deleteKey(t->id, true);
}

RegResult RegKey::deleteTree(const QString& path) {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    // With an empty path the key itself stays and only its contents are removed.
    if (QString(path).remove(QLatin1Char('\\')).isEmpty()) {
        KeyRef* t = nullptr;
        std::lock_guard<std::recursive_mutex> lock((m_user ? m_user : m_machine)->store->mutex());
        RegResult r = writeTarget(t);
        if (r != ERROR_SUCCESS)
            return r;
        return t->store->clearKey(t->id);
    }
    RegKey sub;
    RegResult r = openRelative(path, KEY_READ, false, sub, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    KeyRef* t = nullptr;
    std::lock_guard<std::recursive_mutex> lock((sub.m_user ? sub.m_user : sub.m_machine)->store->mutex());
    r = sub.writeTarget(t);
    if (r != ERROR_SUCCESS)
        return r;
    return t->store->deleteKey(t->id, false);
}

namespace {

// Names of one kind from the user's and the machine's side of a key (both only in the merged classes
// view), each name once whatever its case; `list` reads one side's names from its store.
template <class ListFn>
RegResult mergedNames(std::initializer_list<const KeyRef*> refs, QStringList& merged, ListFn list) {
    // Names are compared after folding, and the first spelling seen is kept. Example: user "Foo"
    // and machine "FOO" give one entry, "Foo". Unlike queryValue, a failure on either side fails
    // the whole listing.
    QSet<QString> seen;
    for (const KeyRef* ref : refs) {
        if (!ref)
            continue;
        std::lock_guard<std::recursive_mutex> lock(ref->store->mutex());
        QStringList part;
        RegResult r = ref->store->ensureOpen(false);
        if (r == ERROR_SUCCESS)
            r = list(*ref, part);
        if (r != ERROR_SUCCESS)
            return r;
        for (const QString& n : part)
            if (!seen.contains(fold(n))) {
                seen.insert(fold(n));
                merged.append(n);
            }
    }
    return ERROR_SUCCESS;
}

} // namespace

RegResult RegKey::subKeyNames(QStringList& names) const {
    names.clear();
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    QStringList merged;
    RegResult r = mergedNames({m_user.get(), m_machine.get()}, merged,
                              [](const KeyRef& ref, QStringList& part) { return ref.store->listKeys(ref.id, part); });
    if (r != ERROR_SUCCESS)
        return r;
    // Sorting happens only when both sides are merged; a single side keeps the order listKeys
    // returns. Value names are never sorted: the user's come first, then the machine's new ones.
    if (m_user && m_machine)
        std::sort(merged.begin(), merged.end(), [](const QString& a, const QString& b) { return fold(a) < fold(b); });
    names = merged;
    return ERROR_SUCCESS;
}

RegResult RegKey::valueNames(QStringList& names) const {
    names.clear();
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return mergedNames({m_user.get(), m_machine.get()}, names, [](const KeyRef& ref, QStringList& part) {
        return ref.store->listValues(ref.id, part, nullptr);
    });
}

RegResult RegKey::enumKey(uint32_t index, QString& name) const {
    // The whole list is rebuilt on every call, so enumerating n keys reads the lists n times. Keys
    // added or removed between calls shift the indices.
    QStringList names;
    RegResult r = subKeyNames(names);
    if (r != ERROR_SUCCESS)
        return r;
    if (index >= uint32_t(names.size()))
        return ERROR_NO_MORE_ITEMS;
    name = names[index];
    return ERROR_SUCCESS;
}

RegResult RegKey::enumValue(uint32_t index, QString& name, RegValue* value) const {
    QStringList names;
    RegResult r = valueNames(names);
    if (r != ERROR_SUCCESS)
        return r;
    if (index >= uint32_t(names.size()))
        return ERROR_NO_MORE_ITEMS;
    name = names[index];
    // The value is read again by name, so in the merged view it is the user's value when both
    // sides have one.
    if (value)
        return queryValue(name, *value);
    return ERROR_SUCCESS;
}

RegResult RegKey::queryInfo(RegKeyInfo& info) const {
    info = RegKeyInfo{};
    QStringList keys, values;
    RegResult r = subKeyNames(keys);
    // A key without the enumerate right reports zero subkeys instead of failing; a key without the
    // query right still fails below.
    if (r == ERROR_ACCESS_DENIED && !(m_access & KEY_ENUMERATE_SUB_KEYS))
        keys.clear(), r = ERROR_SUCCESS; // the counts of values need only the query right
    if (r != ERROR_SUCCESS)
        return r;
    if (!(m_access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    r = valueNames(values);
    if (r != ERROR_SUCCESS)
        return r;
    info.subKeys = uint32_t(keys.size());
    info.values = uint32_t(values.size());
    for (const QString& k : keys)
        info.maxSubKeyLen = std::max<uint32_t>(info.maxSubKeyLen, uint32_t(k.size()));
    for (const QString& v : values) {
        info.maxValueNameLen = std::max<uint32_t>(info.maxValueNameLen, uint32_t(v.size()));
        RegValue val;
        // Values that fail to read are skipped rather than failing the call, so maxValueLen covers
        // only the readable ones.
        if (queryValue(v, val) == ERROR_SUCCESS)
            info.maxValueLen = std::max<uint32_t>(info.maxValueLen, uint32_t(val.data.size()));
    }
    return ERROR_SUCCESS;
}

bool RegKey::hasSubKeys() const {
    for (const KeyRef* ref : {m_user.get(), m_machine.get()}) {
        if (!ref)
            continue;
        std::lock_guard<std::recursive_mutex> lock(ref->store->mutex());
        // A side whose database cannot be opened counts as having no subkeys.
        if (ref->store->ensureOpen(false) == ERROR_SUCCESS && ref->store->childCount(ref->id) > 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- batches

struct RegTransaction::Impl {
    // The store is held by shared pointer, so a batch keeps its database even if Registry::reset
    // runs meanwhile.
    std::shared_ptr<Store> store;
    // The lock is held for the batch's whole life, which is what makes other threads of the
    // process wait.
    std::unique_lock<std::recursive_mutex> lock;
};

RegTransaction::RegTransaction(RegRoot root) : m_impl(std::make_unique<Impl>()) {
    // HKEY_CLASSES_ROOT batches go to the user's database.
    m_impl->store = storeFor(root == RegRoot::CurrentUser || root == RegRoot::ClassesRoot ? Kind::User : Kind::Machine);
    // The lock is taken before beginBatch and is kept even when beginning fails, until the object
    // is destroyed.
    m_impl->lock = std::unique_lock<std::recursive_mutex>(m_impl->store->mutex());
    m_result = m_impl->store->beginBatch();
}

RegTransaction::~RegTransaction() {
    // Only a batch that began and was neither committed nor rolled back is ended here. The lock is
    // released afterwards, when Impl is destroyed.
    if (m_result == ERROR_SUCCESS && !m_finished)
        m_impl->store->endBatch(false);
}

RegResult RegTransaction::commit() {
    if (m_result != ERROR_SUCCESS || m_finished)
        return m_result != ERROR_SUCCESS ? m_result : ERROR_INVALID_HANDLE;
    // This is set before endBatch, so a failed commit is neither retried nor rolled back again by
    // the destructor.
    m_finished = true;
    return m_impl->store->endBatch(true);
}

void RegTransaction::rollback() {
    // Repeated calls are harmless: after the first, m_finished stops any further endBatch.
    if (m_result == ERROR_SUCCESS && !m_finished)
        m_impl->store->endBatch(false);
    m_finished = true;
}

} // namespace platform
