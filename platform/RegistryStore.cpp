// The database store of a hive file: opening it (and creating a missing machine database), SQLite's
// results as registry results, the read scopes' shared transaction and kept values, and the key and
// value operations on its tables.
#include "RegistryStore.h"
#include "RegistryWrites.h"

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

namespace regdetail {

namespace {

// Each call replaces the text that Registry::lastErrorText returns.
void noteError(const QString& text) {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_lastError = text;
}


// The bytes the database holds for fold(name) (UTF-8, as SQLite stores the text bound to it), which is
// what its queries compare. Most names are ASCII, where folding is lower-casing A to Z. False for a
// name that is not valid UTF-16, which has no one such form.
bool storedFold(const QString& name, QByteArray& out) {
    // ASCII names are written byte by byte, so "Run" gives "run"; at the first unit of 0x80 or
    // above, the partial bytes are dropped and the whole name is folded and encoded instead.
    const qsizetype n = name.size();
    const QChar* s = name.constData();
    out.resize(n);
    char* p = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x80) {
            const QString folded = fold(name);
            if (!folded.isValidUtf16())
                return false;
            out = folded.toUtf8();
            return true;
        }
        p[i] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    return true;
}

// The machine database as a user who may not write it sees it, also for one who may (an administrator
// checking what users get, and the tests, which run as root on CI).
bool forcedReadOnly() { return qgetenv(Registry::MachineReadOnlyVariable) == "1"; }

} // namespace

// Checks in order: refused writes first, even for an open store; a broken store repeats its stored
// error without retrying; an open one only checks read-only for writes; a Missing one answers
// reads as empty and retries opening for a write.
RegResult Store::ensureOpen(bool forWrite) {
    if (forWrite && g_writesRefused.load()) {
        noteError(describe(ERROR_CANTWRITE, QStringLiteral("writes are switched off for the rest of this run")));
        return ERROR_CANTWRITE;
    }
    if (m_state == State::Broken)
        return m_error;
    if (m_state == State::Open) {
        if (forWrite && m_readOnly)
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }
    if (m_state == State::Missing && !forWrite)
        return ERROR_SUCCESS;
    return open(forWrite);
}

// Found hive ids are kept per name; a miss is not kept, so a later call asks again. A store that
// is not open gives 0.
int64_t Store::hiveRoot(const char* name) {
    if (m_state != State::Open)
        return 0;
    auto it = m_roots.find(name);
    if (it != m_roots.end())
        return it->second;
    int64_t id = 0;
    {
        Stmt st(*this, "SELECT id FROM keys WHERE parent IS NULL AND fold=?1");
        st.bind(1, fold(QString::fromLatin1(name)));
        if (st.step() == SQLITE_ROW)
            id = st.int64(0);
    }
    if (id)
        m_roots[name] = id;
    return id;
}

RegResult Store::fail(int rc, bool writing) {
    // Extended result codes are on, so only the low byte is switched on: an I/O error on a write
    // lands in the default case and gives CANTWRITE.
    int primary = rc & 0xFF;
    RegResult code;
    switch (primary) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        code = ERROR_BADDB;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        code = ERROR_ACCESS_DENIED;
        break;
    case SQLITE_NOMEM:
        code = ERROR_OUTOFMEMORY;
        break;
    case SQLITE_CONSTRAINT:
        code = ERROR_KEY_DELETED; // a foreign key: the key went while we wrote into it
        break;
    case SQLITE_CANTOPEN:
        code = ERROR_CANTOPEN;
        break;
    default:
        code = writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
    // Only these four codes record a last-error text; access-denied, out-of-memory and key-deleted
    // leave the previous text.
    if (code == ERROR_BADDB || code == ERROR_CANTOPEN || code == ERROR_CANTWRITE || code == ERROR_CANTREAD) {
        const QString why = sqliteWhy(rc);
        noteError(describe(code, why));
    }
    // Damage marks the store broken: later ensureOpen calls return BADDB at once without touching
    // the file, and kept values are dropped.
    if (code == ERROR_BADDB) {
        dropValues();
        m_state = State::Broken;
        m_error = code;
        m_errorText = describe(code, sqliteWhy(rc));
    }
    return code;
}

QString Store::sqliteWhy(int rc) const {
    // The connection's message when there is a connection, else SQLite's generic text for rc.
    const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int system = m_db ? sqlite3_system_errno(m_db) : 0;
    // A full disk or exceeded quota gets a plain prefix; an I/O or open error with an OS errno has
    // strerror appended, e.g. "unable to open database file: Permission denied".
    if ((rc & 0xFF) == SQLITE_FULL || system == ENOSPC || system == EDQUOT)
        return QStringLiteral("no space is left on the disk that holds it; %1").arg(why);
    if (system != 0 && ((rc & 0xFF) == SQLITE_IOERR || (rc & 0xFF) == SQLITE_CANTOPEN))
        return QStringLiteral("%1: %2").arg(why, QString::fromLocal8Bit(std::strerror(system)));
    return why;
}

QString Store::describe(RegResult code, const QString& why) const {
    const QString file = QDir::toNativeSeparators(m_path);
    switch (code) {
    case ERROR_BADDB:
        return QStringLiteral("The settings database \"%1\" is damaged or is not a settings database (%2). "
                              "It has been left as it is; move it away or restore a copy to start afresh.")
            .arg(file, why);
    case ERROR_CANTOPEN:
        return QStringLiteral("The settings database \"%1\" cannot be opened (%2).").arg(file, why);
    case ERROR_CANTWRITE:
        return QStringLiteral("Writing the settings database \"%1\" failed (%2).").arg(file, why);
    case ERROR_CANTREAD:
        return QStringLiteral("Reading the settings database \"%1\" failed (%2).").arg(file, why);
    default:
        return QStringLiteral("The settings database \"%1\": %2").arg(file, why);
    }
}

void Store::beginReading() {
    // A read transaction is started only inside a read scope on a live connection with no
    // transaction running; an open batch or write transaction is left alone.
    if (m_readTxn || g_readScopes.load() == 0 || !m_db || sqlite3_get_autocommit(m_db) == 0)
        return;
    m_readTxn = exec("BEGIN") == SQLITE_OK;
    if (m_readTxn && !m_values.empty()) {
        int64_t version = 0;
        if (!dataVersion(version) || version != m_valuesVersion)
            dropValues();
    }
}

void Store::endReading() {
    if (!m_readTxn)
        return;
    // The flag is cleared even when SQLite has already ended the transaction; COMMIT is sent only
    // if one is still running.
    m_readTxn = false;
    if (m_db && sqlite3_get_autocommit(m_db) == 0)
        exec("COMMIT");
}

// Column 0 of the first row goes to number and/or text; no row leaves both untouched and still
// returns SQLITE_OK.
int Store::singleRow(const char* sql, int64_t* number, QByteArray* text) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        if (number)
            *number = sqlite3_column_int64(st, 0);
        if (text)
            *text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

RegResult Store::probeWrite(int waitMs) {
    RegResult r = ensureOpen(true);
    if (r != ERROR_SUCCESS)
        return r;
    if (!m_db || sqlite3_get_autocommit(m_db) == 0)
        return ERROR_SUCCESS;
    endReading();
    dropValues();
    sqlite3_busy_timeout(m_db, waitMs);
    // BEGIN IMMEDIATE takes the write lock without writing anything, and ROLLBACK releases it at
    // once.
    const int rc = exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        exec("ROLLBACK");
    // The probe's wait is used only for this one attempt, e.g. waitMs 0 fails at once with BUSY
    // while another process holds the lock; the global wait is then restored.
    sqlite3_busy_timeout(m_db, g_writeWaitMs.load());
    return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
}

RegResult Store::beginBatch() {
    RegResult r = ensureOpen(true);
    if (r != ERROR_SUCCESS)
        return r;
    // A read scope's transaction is ended first because SQLite cannot nest BEGIN; kept values are
    // dropped because the batch's writes will change them.
    endReading();
    dropValues();
    // Autocommit still off here means another batch is already running.
    if (sqlite3_get_autocommit(m_db) == 0)
        return ERROR_INVALID_PARAMETER; // batches do not nest
    int rc = exec("BEGIN IMMEDIATE");
    return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
}

RegResult Store::endBatch(bool commit) {
    if (!m_db || sqlite3_get_autocommit(m_db) != 0)
        return commit ? ERROR_CANTWRITE : ERROR_SUCCESS; // already rolled back by SQLite
    if (!commit) {
        exec("ROLLBACK");
        return ERROR_SUCCESS;
    }
    int rc = exec("COMMIT");
    if (rc != SQLITE_OK) {
        // A failed COMMIT is rolled back so the connection does not stay inside the transaction.
        exec("ROLLBACK");
        return fail(rc, true);
    }
    return ERROR_SUCCESS;
}

bool Store::dataVersion(int64_t& version) {
    Stmt st(*this, "PRAGMA data_version");
    if (st.step() != SQLITE_ROW)
        return false;
    version = st.int64(0);
    return true;
}

// Gives all of a key's values, read once and kept in m_values, or null when they cannot be kept:
// no scope, store not open, no read transaction, a database not in UTF-8, over 4 GiB, a failed
// read or duplicate names. getValue then falls back to its single-value query.
const Store::CachedKey* Store::keptValues(int64_t key) {
    if (g_readScopes.load() == 0 || m_state != State::Open || !m_db)
        return nullptr;
    beginReading();
    if (!m_readTxn)
        return nullptr;
    if (sqlite3_get_autocommit(m_db) != 0) {
        // SQLite ended the transaction after an error: each read sees the latest state again.
        dropValues();
        return nullptr;
    }
    auto it = m_values.find(key);
    // A key already read is answered from memory; one marked not whole stays null without being
    // read again.
    if (it != m_values.end())
        return it->second.whole ? &it->second : nullptr;
    // The encoding is asked once per store (m_utf8 starts negative), and values are kept only for
    // a UTF-8 database.
    if (m_utf8 < 0) {
        QByteArray encoding;
        m_utf8 = singleRow("PRAGMA encoding", nullptr, &encoding) == SQLITE_OK && encoding == "UTF-8";
    }
    if (!m_utf8)
        return nullptr;
    // The data version is read only when filling an empty cache, so all kept keys share the one
    // version that beginReading compares.
    const bool first = m_values.empty();
    int64_t version = 0;
    if (first && !dataVersion(version))
        return nullptr;
    CachedKey kept;
    {
        // The key's values, then one row when the key itself is there (a value whose key has gone
        // is still found by the one-value query, so both are asked apart).
        Stmt st(*this, "SELECT 1,fold,type,data FROM vals WHERE key=?1 "
                       "UNION ALL SELECT 0,NULL,NULL,NULL FROM keys WHERE id=?1");
        st.bind(1, key);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            if (st.int64(0) == 0) {
                kept.exists = true;
                continue;
            }
            if (st.type(1) != SQLITE_TEXT)
                continue; // never equal to a name's text
            // The same conversions as the one-value query's: the type as a number, the data as a blob.
            const uint32_t type = uint32_t(st.int64(2));
            const void* data = sqlite3_column_blob(st.handle(), 3);
            const int dataSize = sqlite3_column_bytes(st.handle(), 3);
            const unsigned char* name = sqlite3_column_text(st.handle(), 1);
            const int nameSize = sqlite3_column_bytes(st.handle(), 1);
            // Offsets are 32-bit, so a key whose names and data together would pass UINT32_MAX
            // bytes is not kept.
            if (qsizetype(kept.bytes.size()) + nameSize + dataSize > qsizetype(UINT32_MAX))
                return nullptr;
            // The last field records a null blob pointer, which SQLite returns for an empty blob
            // as well as for NULL.
            CachedKey::Entry e{uint32_t(kept.bytes.size()), uint32_t(nameSize), 0, uint32_t(dataSize), type,
                               data == nullptr};
            // Name and data are packed back to back: a 3-byte name with 4 data bytes into an empty
            // buffer gives name at 0, data at 3 and a buffer of 7.
            kept.bytes.append(reinterpret_cast<const char*>(name), nameSize);
            e.data = uint32_t(kept.bytes.size());
            kept.bytes.append(static_cast<const char*>(data), dataSize);
            kept.entries.push_back(e);
        }
        if (rc != SQLITE_DONE)
            return nullptr;
    }
    // Sorting by the name bytes puts equal names side by side for the duplicate check below.
    std::sort(kept.entries.begin(), kept.entries.end(),
              [&kept](const CachedKey::Entry& a, const CachedKey::Entry& b) { return kept.nameOf(a) < kept.nameOf(b); });
    for (size_t i = 1; i < kept.entries.size() && kept.whole; ++i)
        if (kept.nameOf(kept.entries[i - 1]) == kept.nameOf(kept.entries[i]))
            kept.whole = false; // two rows for one name: a file not made by this layer
    // A key that cannot be kept is still stored, emptied and marked not whole, so later calls
    // return null at once.
    if (kept.whole) {
        kept.bytes.squeeze();
        kept.entries.shrink_to_fit();
    } else {
        kept.bytes.clear();
        kept.entries.clear();
    }
    if (first)
        m_valuesVersion = version;
    auto& slot = m_values[key] = std::move(kept);
    return slot.whole ? &slot : nullptr;
}

bool Store::keyExists(int64_t id) {
    if (id == 0)
        return true; // the empty root of a missing database
    Stmt st(*this, "SELECT 1 FROM keys WHERE id=?1");
    st.bind(1, id);
    return st.step() == SQLITE_ROW;
}

// Names match on their folded form, so lookups ignore case; a parent of 0 has no children.
RegResult Store::child(int64_t parent, const QString& name, int64_t& id) {
    if (parent == 0)
        return ERROR_FILE_NOT_FOUND;
    Stmt st(*this, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    st.bind(1, parent);
    st.bind(2, fold(name));
    int rc = st.step();
    if (rc == SQLITE_ROW) {
        id = st.int64(0);
        return ERROR_SUCCESS;
    }
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    // Any other step result is a read failure, mapped through fail.
    return fail(rc, false);
}

// Walks one segment at a time; an empty segs returns from itself. A start key that has gone gives
// KEY_DELETED, a missing segment FILE_NOT_FOUND.
RegResult Store::lookup(int64_t from, const QStringList& segs, int64_t& id) {
    int64_t cur = from;
    if (!keyExists(cur))
        return ERROR_KEY_DELETED;
    for (const QString& s : segs) {
        RegResult r = child(cur, s, cur);
        if (r != ERROR_SUCCESS)
            return r;
    }
    id = cur;
    return ERROR_SUCCESS;
}

RegResult Store::createPath(int64_t from, const QStringList& segs, int64_t& id, bool& created) {
    created = false;
    // Nearly every open with the create flag finds the whole path there (the settings open their
    // keys so at every start): a read answers it, without the write lock and without ending a run
    // of reads. Only a missing key takes the write transaction, which looks again inside it.
    if (lookup(from, segs, id) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    WriteTxn txn(*this);
    if (txn.begun() != SQLITE_OK)
        return fail(txn.begun(), true);
    // The start key may have been deleted by another connection between the read above and taking
    // the lock.
    if (!keyExists(from))
        return ERROR_KEY_DELETED;
    int64_t cur = from;
    for (const QString& s : segs) {
        int64_t next = 0;
        RegResult r = child(cur, s, next);
        if (r == ERROR_FILE_NOT_FOUND) {
            // A missing segment is stored with its given spelling and its folded form;
            // UNIQUE(parent, fold) keeps a second spelling of the same name out.
            Stmt ins(*this, "INSERT INTO keys(parent,name,fold) VALUES(?1,?2,?3)");
            ins.bind(1, cur);
            ins.bind(2, s);
            ins.bind(3, fold(s));
            int rc = ins.step();
            if (rc != SQLITE_DONE)
                return fail(rc, true);
            // The new row's id becomes the parent of the next segment.
            next = sqlite3_last_insert_rowid(m_db);
            // created is true when any segment was inserted, e.g. A exists but A\B does not: one
            // insert, created true.
            created = true;
        } else if (r != ERROR_SUCCESS) {
            return r;
        }
        cur = next;
    }
    int rc = txn.commit();
    // A failed commit reports a write failure and leaves id unset.
    if (rc != SQLITE_OK)
        return fail(rc, true);
    id = cur;
    return ERROR_SUCCESS;
}

RegResult Store::getValue(int64_t key, const QString& name, RegValue* out) {
    // Key 0 has no row and so no values.
    if (key == 0)
        return ERROR_FILE_NOT_FOUND;
    QByteArray stored;
    // The kept values answer only when the name's stored bytes can be formed; a name that is not
    // valid UTF-16 goes to the query.
    if (const CachedKey* cached = keptValues(key); cached && storedFold(name, stored)) {
        if (const CachedKey::Entry* e = cached->find(stored)) {
            if (out)
                *out = cached->valueOf(*e);
            return ERROR_SUCCESS;
        }
        // A kept key without its own row has been deleted; with its row but without the name, only
        // the value is missing.
        return cached->exists ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    }
    Stmt st(*this, "SELECT type,data FROM vals WHERE key=?1 AND fold=?2");
    st.bind(1, key);
    st.bind(2, fold(name));
    int rc = st.step();
    if (rc == SQLITE_ROW) {
        if (out) {
            out->type = uint32_t(st.int64(0));
            out->data = st.blob(1);
        }
        return ERROR_SUCCESS;
    }
    if (rc != SQLITE_DONE)
        return fail(rc, false);
    // No row for the value: one more query tells a missing value from a deleted key.
    return keyExists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

RegResult Store::setValue(int64_t key, const QString& name, const RegValue& v) {
    // An upsert on (key, fold): a name differing only in case replaces type and data but keeps the
    // stored spelling. A key that has gone breaks the foreign key, which fail maps to KEY_DELETED.
    Stmt st(*this, "INSERT INTO vals(key,name,fold,type,data) VALUES(?1,?2,?3,?4,?5) "
                   "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    st.bind(1, key);
    st.bind(2, name);
    st.bind(3, fold(name));
    st.bind(4, int64_t(v.type));
    st.bind(5, v.data);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return ERROR_SUCCESS;
    return fail(rc, true);
}

RegResult Store::deleteValue(int64_t key, const QString& name) {
    Stmt st(*this, "DELETE FROM vals WHERE key=?1 AND fold=?2");
    st.bind(1, key);
    st.bind(2, fold(name));
    int rc = st.step();
    if (rc != SQLITE_DONE)
        return fail(rc, true);
    // sqlite3_changes tells whether a row went; none means the value or the whole key is missing,
    // told apart by one more query.
    if (sqlite3_changes(m_db) > 0)
        return ERROR_SUCCESS;
    return keyExists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

RegResult Store::renameValue(int64_t key, const QString& from, const QString& to) {
    // The checks and the update share one write transaction, so no other connection can add the
    // target name in between.
    WriteTxn txn(*this);
    if (txn.begun() != SQLITE_OK)
        return fail(txn.begun(), true);
    RegResult r = getValue(key, from, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    // A rename that only changes case skips the clash test, so "Run" to "RUN" rewrites the
    // spelling in place.
    if (fold(from) != fold(to) && getValue(key, to, nullptr) == ERROR_SUCCESS)
        return ERROR_ALREADY_EXISTS;
    Stmt st(*this, "UPDATE vals SET name=?3, fold=?4 WHERE key=?1 AND fold=?2");
    st.bind(1, key);
    st.bind(2, fold(from));
    st.bind(3, to);
    st.bind(4, fold(to));
    int rc = st.step();
    if (rc != SQLITE_DONE)
        return fail(rc, true);
    rc = txn.commit();
    return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
}

int64_t Store::childCount(int64_t key) {
    if (key == 0)
        return 0;
    Stmt st(*this, "SELECT count(*) FROM keys WHERE parent=?1");
    st.bind(1, key);
    // A failed count reads as 0.
    return st.step() == SQLITE_ROW ? st.int64(0) : 0;
}

// Deleting the row removes subkeys and values through the ON DELETE CASCADE keys made in open;
// with onlyLeaf, a key that has subkeys is refused with ACCESS_DENIED.
RegResult Store::deleteKey(int64_t id, bool onlyLeaf) {
    WriteTxn txn(*this);
    if (txn.begun() != SQLITE_OK)
        return fail(txn.begun(), true);
    if (!keyExists(id))
        return ERROR_KEY_DELETED;
    if (onlyLeaf && childCount(id) > 0)
        return ERROR_ACCESS_DENIED;
    Stmt st(*this, "DELETE FROM keys WHERE id=?1");
    st.bind(1, id);
    int rc = st.step();
    if (rc != SQLITE_DONE)
        return fail(rc, true);
    rc = txn.commit();
    return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
}

// Empties the key but keeps it: direct subkeys go (their subtrees follow by cascade), then its
// values, all in one transaction.
RegResult Store::clearKey(int64_t id) {
    WriteTxn txn(*this);
    if (txn.begun() != SQLITE_OK)
        return fail(txn.begun(), true);
    if (!keyExists(id))
        return ERROR_KEY_DELETED;
    {
        Stmt a(*this, "DELETE FROM keys WHERE parent=?1");
        a.bind(1, id);
        int rc = a.step();
        if (rc != SQLITE_DONE)
            return fail(rc, true);
    }
    {
        Stmt b(*this, "DELETE FROM vals WHERE key=?1");
        b.bind(1, id);
        int rc = b.step();
        if (rc != SQLITE_DONE)
            return fail(rc, true);
    }
    int rc = txn.commit();
    return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
}

RegResult Store::listKeys(int64_t key, QStringList& names) {
    if (key == 0)
        return ERROR_SUCCESS;
    // Names come in their given spelling, ordered by folded form, and are appended to names rather
    // than replacing it; key 0 lists nothing.
    Stmt st(*this, "SELECT name FROM keys WHERE parent=?1 ORDER BY fold");
    st.bind(1, key);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        names.append(st.text(0));
    if (rc != SQLITE_DONE)
        return fail(rc, false);
    return ERROR_SUCCESS;
}

RegResult Store::listValues(int64_t key, QStringList& names, QList<RegValue>* values) {
    if (key == 0)
        return ERROR_SUCCESS;
    // Values come in insertion order; when values is given it runs parallel to names.
    Stmt st(*this, "SELECT name,type,data FROM vals WHERE key=?1 ORDER BY rowid");
    st.bind(1, key);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        names.append(st.text(0));
        if (values)
            values->append(RegValue{uint32_t(st.int64(1)), st.blob(2)});
    }
    if (rc != SQLITE_DONE)
        return fail(rc, false);
    return ERROR_SUCCESS;
}

RegResult Store::quickCheck() {
    // A store not yet open is opened for reading; a Missing or Broken one reports its state
    // without a check.
    if (m_state != State::Open)
        return ensureOpen(false);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, false);
    QString problems;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Each line other than "ok" is a finding; they are joined with spaces into one reason.
        if (line != QLatin1String("ok"))
            problems += line + QLatin1Char(' ');
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return fail(rc, false);
    // Any finding marks the store broken with BADDB, so later ensureOpen calls fail at once with
    // this text.
    if (!problems.isEmpty()) {
        m_state = State::Broken;
        m_error = ERROR_BADDB;
        m_errorText = describe(ERROR_BADDB, problems.trimmed());
        noteError(m_errorText);
        return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
}

RegResult Store::broken(RegResult code, const QString& why) {
    dropValues();
    m_state = State::Broken;
    m_error = code;
    m_errorText = describe(code, why);
    noteError(m_errorText);
    // Every kept statement is finalized before sqlite3_close, which refuses a connection that
    // still has unfinalized statements.
    if (m_db) {
        for (auto& [sql, st] : m_statements)
            sqlite3_finalize(st);
        m_statements.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return code;
}

RegResult Store::open(bool forWrite) {
    const QByteArray file = QFile::encodeName(m_path);
    struct stat sb {};
    // stat follows links; any entry at the path counts as existing.
    const bool exists = ::stat(file.constData(), &sb) == 0;
    bool writable = true;
    // The user's file is made private: a missing one is created below, and an existing regular
    // file owned by this user with group or other bits has them cleared, e.g. 0644 becomes 0600.
    if (m_kind == Kind::User) {
        if (!exists) {
            // Settings may hold private data: the folder is the user's alone and the file 0600.
            const QString dir = QFileInfo(m_path).absolutePath();
            // mkpath makes the whole chain, but only the last folder is set to 0700.
            if (!QDir().exists(dir)) {
                if (!QDir().mkpath(dir))
                    return broken(ERROR_CANTOPEN, QStringLiteral("its folder cannot be created"));
                ::chmod(QFile::encodeName(dir).constData(), 0700);
            }
            // O_EXCL with O_NOFOLLOW creates only a new regular file; EEXIST means another process
            // made it meanwhile, which is fine.
            int fd = ::open(file.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                return broken(ERROR_CANTOPEN, QString::fromLocal8Bit(strerror(errno)));
            if (fd >= 0)
                ::close(fd);
        } else if (S_ISREG(sb.st_mode) && (sb.st_mode & 077) && sb.st_uid == ::geteuid()) {
            ::chmod(file.constData(), sb.st_mode & 0700);
        }
    } else {
        if (!exists) {
            // A missing machine database read only reads as empty, and nothing is created.
            if (!forWrite) {
                m_state = State::Missing; // reads as empty keys
                return ERROR_SUCCESS;
            }
            const QString dir = QFileInfo(m_path).absolutePath();
            // Creation is refused (Missing, ACCESS_DENIED) when read-only is forced or the folder
            // cannot be made or written; the file gets 0644 so users can read it.
            if (forcedReadOnly() || !QDir().mkpath(dir) ||
                ::access(QFile::encodeName(dir).constData(), W_OK) != 0) {
                m_state = State::Missing;
                return ERROR_ACCESS_DENIED;
            }
            int fd = ::open(file.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        } else {
            writable = ::access(file.constData(), W_OK) == 0 && !forcedReadOnly();
        }
    }

    // SQLITE_OPEN_CREATE is not passed, so SQLite opens only an existing file, which is why it is
    // created above. NOMUTEX drops SQLite's own connection locking; every caller shown uses the
    // connection under the store's mutex.
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = sqliteWhy(rc);
        // NOTADB at open means damage; anything else is an open failure.
        return broken((rc & 0xFF) == SQLITE_NOTADB ? ERROR_BADDB : ERROR_CANTOPEN, why);
    }
    m_readOnly = !writable;
    sqlite3_busy_timeout(m_db, g_writeWaitMs.load());
    // Extended codes are on, which is why fail and sqliteWhy mask rc with 0xFF.
    sqlite3_extended_result_codes(m_db, 1);

    // The user's database is shared by running instances: WAL lets readers go on while one writes.
    // The machine database is written rarely and read by users who may not write its folder, so it
    // keeps a rollback journal, which opens read-only without side files.
    // The file keeps its mode (WAL is stored in it, DELETE is the default), so a database in use
    // has it already: it is set only when the file says otherwise.
    if (writable) {
        QByteArray mode;
        rc = singleRow("PRAGMA journal_mode", nullptr, &mode);
        // The mode is compared lower-cased and changed only when it differs.
        if (rc == SQLITE_OK && mode.toLower() != (m_kind == Kind::User ? "wal" : "delete"))
            rc = exec(m_kind == Kind::User ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
        if (rc != SQLITE_OK)
            return broken(((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) ? ERROR_BADDB
                                                                                            : ERROR_CANTOPEN,
                          sqliteWhy(rc));
        // Durable against a crash of the program; only a power loss can take the last commits.
        exec("PRAGMA synchronous=NORMAL");
    }
    // SQLite leaves foreign keys off per connection; the cascades and the KEY_DELETED mapping need
    // them on.
    exec("PRAGMA foreign_keys=ON");

    // A database in use has its tables and hive roots: two reads tell, so that opening it writes
    // nothing and takes no write lock. Only a new (or half-made) file gets them.
    bool schemaReady = false;
    if (writable) {
        int64_t tables = 0, roots = 0;
        rc = singleRow("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('keys','vals')",
                       &tables, nullptr);
        if (rc == SQLITE_OK && tables == 2)
            rc = singleRow("SELECT count(*) FROM keys WHERE id BETWEEN 1 AND 3", &roots, nullptr);
        schemaReady = rc == SQLITE_OK && tables == 2 && roots == 3;
    }
    // The schema is written only on a writable connection; a failed probe falls to the error
    // handling below instead.
    if (writable && rc == SQLITE_OK && !schemaReady) {
        rc = exec("CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
                  " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
                  "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                  " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                  " UNIQUE(key, fold));"
                  // The hive roots have fixed ids, so two processes creating a new file agree on them.
                  "INSERT OR IGNORE INTO keys(id,parent,name,fold) VALUES"
                  " (1,NULL,'HKEY_CURRENT_USER','hkey_current_user'),"
                  " (2,NULL,'HKEY_LOCAL_MACHINE','hkey_local_machine'),"
                  " (3,NULL,'HKEY_USERS','hkey_users');");
    } else if (!writable) {
        sqlite3_stmt* st = nullptr;
        // A file that is not a database makes this fail and ends in broken below; one without both
        // names is treated as empty.
        rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master WHERE name IN ('keys','vals')", -1,
                                &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            const bool haveSchema = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 2;
            rc = rc == SQLITE_ROW ? SQLITE_OK : rc;
            sqlite3_finalize(st);
            if (rc == SQLITE_OK && !haveSchema) {
                // An empty read-only file: nothing in it yet.
                sqlite3_close(m_db);
                m_db = nullptr;
                m_state = State::Missing;
                return forWrite ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
            }
        }
    }
    if (rc != SQLITE_OK) {
        const int p = rc & 0xFF;
        return broken((p == SQLITE_NOTADB || p == SQLITE_CORRUPT) ? ERROR_BADDB : ERROR_CANTOPEN,
                      sqliteWhy(rc));
    }
    m_state = State::Open;
    // A read-only file opened for a write still becomes Open, so later reads use it, but this
    // request is denied.
    if (forWrite && m_readOnly)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

std::shared_ptr<Store> storeFor(Kind kind) {
    // The path is worked out on each call, before the lock, so a changed environment variable
    // replaces the store at the next call; holders of the old store keep it.
    const QString path = kind == Kind::User ? Registry::userDatabasePath() : Registry::machineDatabasePath();
    std::lock_guard<std::mutex> lock(g_storesMutex);
    std::shared_ptr<Store>& slot = kind == Kind::User ? g_user : g_machine;
    if (!slot || slot->path() != path)
        slot = std::make_shared<Store>(kind, path);
    return slot;
}

} // namespace regdetail

} // namespace platform
