// Key paths of the registry: a path split into its keys, HKEY_CLASSES_ROOT as the user's classes over
// the machine's, and opening or creating a key below a hive or below an open key.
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

namespace {

// Splits on backslashes: "Software\\Foo\\" gives {"Software","Foo"} with bad false, "\\" or ""
// gives an empty list (the key itself), and "A\\\\B" sets bad for the empty middle part.
QStringList splitPath(const QString& path, bool* bad) {
    *bad = false;
    QStringList out;
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty()) {
            // A leading or trailing backslash is allowed; two in a row inside the path are not.
            if (i != 0 && i != parts.size() - 1)
                *bad = true;
            continue;
        }
        // A name over 255 UTF-16 units sets bad but is still appended, so callers must test bad,
        // not the list.
        if (parts[i].size() > 255)
            *bad = true;
        out.append(parts[i]);
    }
    return out;
}

const QStringList& classesPath() {
    // A function-local static, built once on first use and shared by every classes lookup.
    static const QStringList p{QStringLiteral("Software"), QStringLiteral("Classes")};
    return p;
}

} // namespace

namespace {

// Opens (or creates) segs below the top-level key hive of one store. writing asks for a writable database.
RegResult openIn(Kind kind, const char* hive, const QStringList& prefix, const QStringList& segs, bool create,
                 bool writing, std::unique_ptr<KeyRef>& out, bool* created) {
    std::shared_ptr<Store> store = storeFor(kind);
    std::lock_guard<std::recursive_mutex> lock(store->mutex());
    // Creating needs a writable database even when the requested access only reads.
    RegResult r = store->ensureOpen(writing || create);
    if (r != ERROR_SUCCESS)
        return r;
    // root is 0 when the store is not open (for example a missing machine database) or the hive
    // row is absent.
    int64_t root = store->hiveRoot(hive);
    int64_t id = 0;
    QStringList all = prefix + segs;
    if (create) {
        // With no hive row there is nothing to create below.
        if (root == 0)
            return ERROR_ACCESS_DENIED;
        bool made = false;
        r = store->createPath(root, all, id, made);
        if (created)
            *created = made;
    } else {
        // Without a hive row only the hive itself opens, with id 0, which the store's reads treat
        // as an empty key; any path below it is not found.
        if (root == 0)
            r = all.isEmpty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        else
            r = store->lookup(root, all, id);
    }
    if (r != ERROR_SUCCESS)
        return r;
    // The KeyRef holds the shared store, so it stays usable after reset or a path change replaces
    // the global slot.
    out = std::make_unique<KeyRef>(KeyRef{store, id});
    return ERROR_SUCCESS;
}

// The same below an already open key.
RegResult openBelow(const KeyRef& from, const QStringList& segs, bool create, bool writing,
                    std::unique_ptr<KeyRef>& out, bool* created) {
    Store& store = *from.store;
    std::lock_guard<std::recursive_mutex> lock(store.mutex());
    RegResult r = store.ensureOpen(writing || create);
    if (r != ERROR_SUCCESS)
        return r;
    int64_t id = 0;
    if (create) {
        // A key with id 0 has no row to create children under.
        if (from.id == 0)
            return ERROR_ACCESS_DENIED;
        bool made = false;
        r = store.createPath(from.id, segs, id, made);
        if (created)
            *created = made;
    } else {
        // As in openIn, id 0 opens only itself; a lookup from a real id also reports KEY_DELETED
        // when that key has gone since it was opened.
        r = from.id == 0 ? (segs.isEmpty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND) : store.lookup(from.id, segs, id);
    }
    if (r != ERROR_SUCCESS)
        return r;
    out = std::make_unique<KeyRef>(KeyRef{from.store, id});
    return ERROR_SUCCESS;
}

// Any bit of REG_MODIFYING_RIGHTS makes the open a write open, which needs a writable database.
bool modifying(uint32_t access) { return (access & REG_MODIFYING_RIGHTS) != 0; }

} // namespace

// Joins with single backslashes, skipping the separator while the result is empty: ("", {"A","B"})
// gives "A\\B", ("A", {"C"}) gives "A\\C".
static QString joinPath(const QString& base, const QStringList& segs) {
    QString p = base;
    for (const QString& s : segs) {
        if (!p.isEmpty())
            p += QLatin1Char('\\');
        p += s;
    }
    return p;
}

RegResult RegKey::openKey(RegRoot root, const QString& path, uint32_t access, RegKey& out) {
    // out is closed before anything else, so on any failure the caller's key is left closed rather
    // than on its old target.
    out.close();
    bool bad = false;
    const QStringList segs = splitPath(path, &bad);
    if (bad)
        return ERROR_BADKEY;
    RegKey k;
    k.m_root = root;
    // The kept path is the normalised one: leading and trailing backslashes are gone.
    k.m_path = joinPath(QString(), segs);
    k.m_access = access;
    const bool writing = modifying(access);
    RegResult r = ERROR_INVALID_HANDLE;
    switch (root) {
    case RegRoot::CurrentUser:
        r = openIn(Kind::User, "HKEY_CURRENT_USER", {}, segs, false, writing, k.m_user, nullptr);
        break;
    case RegRoot::LocalMachine:
        r = openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", {}, segs, false, writing, k.m_machine, nullptr);
        break;
    case RegRoot::Users:
        // HKEY_USERS is a hive of the machine database, beside HKEY_LOCAL_MACHINE.
        r = openIn(Kind::Machine, "HKEY_USERS", {}, segs, false, writing, k.m_machine, nullptr);
        break;
    case RegRoot::ClassesRoot: {
        // The user's classes hide the machine's; a key needs to exist in one of them. Writing rights
        // need a writable home for the writes: the user's key when it exists, else the machine's.
        RegResult ru = openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), segs, false, false, k.m_user, nullptr);
        RegResult rm = openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", classesPath(), segs, false, false, k.m_machine,
                              nullptr);
        // Both lookups only read; a side that is missing just leaves its pointer null.
        if (!k.m_user && !k.m_machine) {
            // A damaged database wins; then the user side's real error (anything but not-found),
            // else the machine side's result, e.g. both FILE_NOT_FOUND gives FILE_NOT_FOUND.
            if (ru == ERROR_BADDB || rm == ERROR_BADDB)
                return ERROR_BADDB;
            return ru != ERROR_FILE_NOT_FOUND && ru != ERROR_SUCCESS ? ru : rm;
        }
        // When only the machine key exists, writing access is refused at open time if the machine
        // database is read-only, rather than at the first write.
        if (writing && !k.m_user && k.m_machine->store->readOnly())
            return ERROR_ACCESS_DENIED;
        r = ERROR_SUCCESS;
        break;
    }
    default:
        return ERROR_INVALID_HANDLE;
    }
    if (r != ERROR_SUCCESS)
        return r;
    out = std::move(k);
    return ERROR_SUCCESS;
}

RegResult RegKey::createKey(RegRoot root, const QString& path, uint32_t access, RegKey& out, uint32_t* disposition,
                            uint32_t options) {
    out.close();
    bool bad = false;
    const QStringList segs = splitPath(path, &bad);
    if (bad)
        return ERROR_BADKEY;
    RegKey k;
    k.m_root = root;
    k.m_path = joinPath(QString(), segs);
    k.m_access = access;
    bool created = false;
    RegResult r = ERROR_INVALID_HANDLE;
    switch (root) {
    case RegRoot::CurrentUser:
        // Creation always asks for a writable database, whatever access requests.
        r = openIn(Kind::User, "HKEY_CURRENT_USER", {}, segs, true, true, k.m_user, &created);
        break;
    case RegRoot::LocalMachine:
        r = openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", {}, segs, true, true, k.m_machine, &created);
        break;
    case RegRoot::Users:
        r = openIn(Kind::Machine, "HKEY_USERS", {}, segs, true, true, k.m_machine, &created);
        break;
    case RegRoot::ClassesRoot: {
        // New class keys go to the machine's classes, unless the user already has the class, as Windows does.
        std::unique_ptr<KeyRef> probe;
        // Only the first segment decides where a class key goes: when the user has
        // Software\Classes\<first>, the whole path is created on the user side.
        const QStringList top = segs.mid(0, 1);
        openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), top, false, false, probe, nullptr);
        // An empty path always takes the machine branch, even when the user's classes key exists.
        if (probe && !segs.isEmpty()) {
            r = openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), segs, true, true, k.m_user, &created);
            // The machine's counterpart is opened read-only beside it; its result is ignored, so a
            // missing one leaves m_machine null.
            openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", classesPath(), segs, false, false, k.m_machine, nullptr);
        } else {
            r = openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", classesPath(), segs, true, true, k.m_machine, &created);
            // The user's counterpart is looked up only after the machine create succeeded; its
            // failure is ignored.
            if (r == ERROR_SUCCESS)
                openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), segs, false, false, k.m_user, nullptr);
        }
        break;
    }
    default:
        return ERROR_INVALID_HANDLE;
    }
    if (r != ERROR_SUCCESS)
        return r;
    // The disposition is written only on success, from whether any segment was inserted.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    out = std::move(k);
    return ERROR_SUCCESS;
}

RegResult RegKey::openRelative(const QString& path, uint32_t access, bool create, RegKey& out, uint32_t* disp) const {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    bool bad = false;
    const QStringList segs = splitPath(path, &bad);
    if (bad)
        return ERROR_BADKEY;
    // Creating a subkey is checked against the parent's access, not the access asked for the new
    // key.
    if (create && !(m_access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    RegKey k;
    k.m_root = m_root;
    k.m_path = joinPath(m_path, segs);
    k.m_access = access;
    const bool writing = modifying(access) || create;
    bool created = false;
    RegResult r;
    if (m_root != RegRoot::ClassesRoot) {
        // Outside HKEY_CLASSES_ROOT a key holds one side (m_user for the current user, m_machine
        // for the machine hives), and the child goes into the same slot.
        const KeyRef& from = m_user ? *m_user : *m_machine;
        std::unique_ptr<KeyRef>& dest = m_user ? k.m_user : k.m_machine;
        r = openBelow(from, segs, create, writing, dest, &created);
    } else {
        RegResult ru = ERROR_FILE_NOT_FOUND, rm = ERROR_FILE_NOT_FOUND;
        // Under HKEY_CLASSES_ROOT a create goes to the user side when the parent has one, as in
        // createKey; otherwise to the machine side.
        if (create && m_user) {
            ru = openBelow(*m_user, segs, true, true, k.m_user, &created);
            if (m_machine)
                openBelow(*m_machine, segs, false, false, k.m_machine, nullptr);
            r = ru;
        } else if (create) {
            rm = openBelow(*m_machine, segs, true, true, k.m_machine, &created);
            r = rm;
        } else {
            if (m_user)
                ru = openBelow(*m_user, segs, false, false, k.m_user, nullptr);
            if (m_machine)
                rm = openBelow(*m_machine, segs, false, false, k.m_machine, nullptr);
            if (k.m_user || k.m_machine) {
                r = ERROR_SUCCESS;
                // Only the machine half found: writing access is refused here when that database
                // is read-only.
                if (writing && !k.m_user && k.m_machine->store->readOnly())
                    r = ERROR_ACCESS_DENIED;
            } else {
                // Neither side found: the user side's real error wins, else the machine side's
                // result.
                r = ru != ERROR_FILE_NOT_FOUND ? ru : rm;
            }
        }
    }
    if (r != ERROR_SUCCESS)
        return r;
    if (disp)
        *disp = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    out = std::move(k);
    return ERROR_SUCCESS;
}

RegResult RegKey::openSubKey(const QString& path, uint32_t access, RegKey& out) const {
    return openRelative(path, access, false, out, nullptr);
}

RegResult RegKey::createSubKey(const QString& path, uint32_t access, RegKey& out, uint32_t* disposition) const {
    return openRelative(path, access, true, out, disposition);
}

} // namespace platform
