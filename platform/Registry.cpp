// The registry layer on SQLite. One connection per database file and process; every write is one
// transaction (single statements commit on their own, multi-step writes use BEGIN IMMEDIATE), in WAL mode
// with a busy time-out, so several processes share a database and a killed process loses nothing that
// was committed. A damaged database is reported, never replaced.
#include "Registry.h"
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

// ---------------------------------------------------------------- values

RegValue RegValue::fromString(const QString& text, uint32_t type) {
    RegValue v;
    v.type = type;
    v.data.resize((text.size() + 1) * 2);
    char* p = v.data.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), p + 2 * i);
    qToLittleEndian<quint16>(0, p + 2 * text.size());
    return v;
}

RegValue RegValue::fromDword(uint32_t n) {
    RegValue v;
    v.type = REG_DWORD;
    v.data.resize(4);
    qToLittleEndian<quint32>(n, v.data.data());
    return v;
}

RegValue RegValue::fromQword(uint64_t n) {
    RegValue v;
    v.type = REG_QWORD;
    v.data.resize(8);
    qToLittleEndian<quint64>(n, v.data.data());
    return v;
}

RegValue RegValue::fromBinary(const QByteArray& bytes) {
    RegValue v;
    v.type = REG_BINARY;
    v.data = bytes;
    return v;
}

RegValue RegValue::fromMultiString(const QStringList& list) {
    RegValue v;
    v.type = REG_MULTI_SZ;
    QString joined;
    for (const QString& s : list) {
        joined += s;
        joined += QChar(u'\0');
    }
    // fromString adds the final, empty string's terminator.
    v.data = fromString(joined).data;
    return v;
}

static QString utf16FromBytes(const QByteArray& data) {
    const qsizetype units = data.size() / 2;
    QString s;
    s.reserve(units);
    for (qsizetype i = 0; i < units; ++i)
        s.append(QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i)));
    return s;
}

QString RegValue::toString() const {
    QString s = utf16FromBytes(data);
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

uint32_t RegValue::toDword() const {
    return data.size() >= 4 ? qFromLittleEndian<quint32>(data.constData()) : 0;
}

uint64_t RegValue::toQword() const {
    if (data.size() >= 8)
        return qFromLittleEndian<quint64>(data.constData());
    return toDword();
}

QStringList RegValue::toMultiString() const {
    QStringList out;
    const QString s = utf16FromBytes(data);
    qsizetype start = 0;
    while (start < s.size()) {
        qsizetype nul = s.indexOf(QChar(u'\0'), start);
        if (nul < 0)
            nul = s.size();
        if (nul == start)
            break; // the empty string that ends the list
        out.append(s.mid(start, nul - start));
        start = nul + 1;
    }
    return out;
}

// ---------------------------------------------------------------- the store

namespace {

std::mutex g_errorMutex;
QString g_lastError;

// RegReadScope objects alive in this process: while there are any, reads share one read transaction
// per database (one lock round for all of them in place of one per statement).
std::atomic<int> g_readScopes{0};

// How long a write waits for another process's lock before it fails, and whether writes are refused at
// once (the user chose to go on without saving while another process held the database).
std::atomic<int> g_writeWaitMs{10000};
std::atomic<bool> g_writesRefused{false};

void noteError(const QString& text) {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_lastError = text;
}

QString fold(const QString& name) { return name.toCaseFolded(); }

// The bytes the database holds for fold(name) (UTF-8, as SQLite stores the text bound to it), which is
// what its queries compare. Most names are ASCII, where folding is lower-casing A to Z. False for a
// name that is not valid UTF-16, which has no one such form.
bool storedFold(const QString& name, QByteArray& out) {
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

enum class Kind { User, Machine };

class Store {
public:
    Store(Kind kind, QString path) : m_kind(kind), m_path(std::move(path)) {}
    ~Store() {
        for (auto& [sql, st] : m_statements)
            sqlite3_finalize(st);
        if (m_db)
            sqlite3_close(m_db);
    }

    const QString& path() const { return m_path; }
    std::recursive_mutex& mutex() { return m_mutex; }

    // Opens the database on first use. forWrite asks for a writable database (creating a missing
    // machine database when its folder may be written).
    RegResult ensureOpen(bool forWrite) {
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

    bool isOpen() const { return m_state == State::Open; }
    bool readOnly() const { return m_readOnly || m_state != State::Open; }
    RegResult error() const { return m_error; }
    QString errorText() const { return m_errorText; }

    // Id of a top-level key (a hive's root); 0 when the database has none (a missing machine database).
    int64_t hiveRoot(const char* name) {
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

    // A cached prepared statement, reset when the wrapper goes.
    class Stmt {
    public:
        Stmt(Store& s, const char* sql) : m_store(s) {
            auto it = s.m_statements.find(sql);
            if (it != s.m_statements.end()) {
                m_st = it->second;
            } else if (sqlite3_prepare_v3(s.m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) == SQLITE_OK) {
                s.m_statements[sql] = m_st;
            } else {
                m_prepareRc = sqlite3_errcode(s.m_db);
                m_st = nullptr;
            }
            if (m_st) {
                if (sqlite3_stmt_readonly(m_st)) {
                    s.beginReading();
                } else {
                    s.endReading();
                    s.dropValues();
                }
            }
        }
        ~Stmt() {
            if (m_st) {
                sqlite3_reset(m_st);
                sqlite3_clear_bindings(m_st);
            }
        }
        void bind(int i, int64_t v) {
            if (m_st)
                sqlite3_bind_int64(m_st, i, v);
        }
        void bind(int i, const QString& s) {
            if (m_st)
                sqlite3_bind_text16(m_st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        void bind(int i, const QByteArray& b) {
            if (m_st)
                sqlite3_bind_blob(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        int step() {
            if (!m_st)
                return m_prepareRc ? m_prepareRc : SQLITE_ERROR;
            return sqlite3_step(m_st);
        }
        int64_t int64(int col) const { return sqlite3_column_int64(m_st, col); }
        int type(int col) const { return sqlite3_column_type(m_st, col); }
        sqlite3_stmt* handle() const { return m_st; }
        QString text(int col) const {
            const void* p = sqlite3_column_text16(m_st, col);
            const int bytes = sqlite3_column_bytes16(m_st, col);
            return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
        }
        QByteArray blob(int col) const {
            const void* p = sqlite3_column_blob(m_st, col);
            const int bytes = sqlite3_column_bytes(m_st, col);
            return QByteArray(static_cast<const char*>(p), bytes);
        }

    private:
        Store& m_store;
        sqlite3_stmt* m_st = nullptr;
        int m_prepareRc = 0;
    };

    // Maps an SQLite result to a registry result; remembers damage and says so once.
    RegResult fail(int rc, bool writing) {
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
        if (code == ERROR_BADDB || code == ERROR_CANTOPEN || code == ERROR_CANTWRITE || code == ERROR_CANTREAD) {
            const QString why = sqliteWhy(rc);
            noteError(describe(code, why));
        }
        if (code == ERROR_BADDB) {
            dropValues();
            m_state = State::Broken;
            m_error = code;
            m_errorText = describe(code, sqliteWhy(rc));
        }
        return code;
    }

    // SQLite's text for a failure, with the system's cause where there is one: a full disk would show
    // only as "disk I/O error", which sends the user looking for a broken disk.
    QString sqliteWhy(int rc) const {
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int system = m_db ? sqlite3_system_errno(m_db) : 0;
        if ((rc & 0xFF) == SQLITE_FULL || system == ENOSPC || system == EDQUOT)
            return QStringLiteral("no space is left on the disk that holds it; %1").arg(why);
        if (system != 0 && ((rc & 0xFF) == SQLITE_IOERR || (rc & 0xFF) == SQLITE_CANTOPEN))
            return QStringLiteral("%1: %2").arg(why, QString::fromLocal8Bit(std::strerror(system)));
        return why;
    }

    QString describe(RegResult code, const QString& why) const {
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

    // Reads inside a RegReadScope share one read transaction, begun by the first of them; a write ends
    // it first, so that every write is its own transaction as always and sees the latest state.
    // What is kept of the keys' values (below) was read in an earlier transaction: it still holds when
    // no other connection has committed since, which the data version tells, and the question begins
    // this transaction's view, so the kept values and the reads that follow see the same state.
    void beginReading() {
        if (m_readTxn || g_readScopes.load() == 0 || !m_db || sqlite3_get_autocommit(m_db) == 0)
            return;
        m_readTxn = exec("BEGIN") == SQLITE_OK;
        if (m_readTxn && !m_values.empty()) {
            int64_t version = 0;
            if (!dataVersion(version) || version != m_valuesVersion)
                dropValues();
        }
    }
    void endReading() {
        if (!m_readTxn)
            return;
        m_readTxn = false;
        if (m_db && sqlite3_get_autocommit(m_db) == 0)
            exec("COMMIT");
    }

    // Runs a statement without results; for pragmas and transaction control.
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Runs a statement that gives one row and takes its first column as a number or a text.
    // SQLITE_OK, or the error; a statement that gives no row leaves both as they were.
    int singleRow(const char* sql, int64_t* number, QByteArray* text) {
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

    // BEGIN IMMEDIATE ... COMMIT around a multi-step write; rolls back unless committed.
    // Inside a batch (RegTransaction) it is a savepoint of the batch's transaction.
    class WriteTxn {
    public:
        explicit WriteTxn(Store& s) : m_s(s) {
            s.endReading();
            s.dropValues();
            m_nested = sqlite3_get_autocommit(s.m_db) == 0;
            m_rc = s.exec(m_nested ? "SAVEPOINT regwrite" : "BEGIN IMMEDIATE");
        }
        ~WriteTxn() {
            if (m_rc == SQLITE_OK && !m_done)
                m_s.exec(m_nested ? "ROLLBACK TO regwrite; RELEASE regwrite" : "ROLLBACK");
        }
        int begun() const { return m_rc; }
        int commit() {
            m_done = true;
            int rc = m_s.exec(m_nested ? "RELEASE regwrite" : "COMMIT");
            if (rc != SQLITE_OK)
                m_s.exec(m_nested ? "ROLLBACK TO regwrite; RELEASE regwrite" : "ROLLBACK");
            return rc;
        }

    private:
        Store& m_s;
        int m_rc;
        bool m_nested = false;
        bool m_done = false;
    };

    // Takes the write lock, waiting at most waitMs for another process to give it up, and gives it back
    // at once. Inside a batch of this connection the lock is held already.
    RegResult probeWrite(int waitMs) {
        RegResult r = ensureOpen(true);
        if (r != ERROR_SUCCESS)
            return r;
        if (!m_db || sqlite3_get_autocommit(m_db) == 0)
            return ERROR_SUCCESS;
        endReading();
        dropValues();
        sqlite3_busy_timeout(m_db, waitMs);
        const int rc = exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK)
            exec("ROLLBACK");
        sqlite3_busy_timeout(m_db, g_writeWaitMs.load());
        return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
    }
    void applyWriteWait() {
        if (m_db)
            sqlite3_busy_timeout(m_db, g_writeWaitMs.load());
    }

    RegResult beginBatch() {
        RegResult r = ensureOpen(true);
        if (r != ERROR_SUCCESS)
            return r;
        endReading();
        dropValues();
        if (sqlite3_get_autocommit(m_db) == 0)
            return ERROR_INVALID_PARAMETER; // batches do not nest
        int rc = exec("BEGIN IMMEDIATE");
        return rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, true);
    }
    RegResult endBatch(bool commit) {
        if (!m_db || sqlite3_get_autocommit(m_db) != 0)
            return commit ? ERROR_CANTWRITE : ERROR_SUCCESS; // already rolled back by SQLite
        if (!commit) {
            exec("ROLLBACK");
            return ERROR_SUCCESS;
        }
        int rc = exec("COMMIT");
        if (rc != SQLITE_OK) {
            exec("ROLLBACK");
            return fail(rc, true);
        }
        return ERROR_SUCCESS;
    }

    // ----- the keys' values kept while reads share a read transaction (caller holds the mutex)

    // Nothing changes what a read transaction sees but this connection's own writes, which drop what
    // is kept. So in a read scope the first read of a key reads all its values in one query, and its
    // other reads are answered from them; the same answers the one-value query gives in that view.
    struct CachedKey {
        bool exists = false;
        bool whole = true; // false: the values could not all be kept (the query answers each read)
        // Each value's stored fold and its data, one after another; the entries in the order of their
        // names' bytes. Kept compact: a start keeps some hundreds of them.
        QByteArray bytes;
        struct Entry {
            uint32_t name, nameSize, data, dataSize, type;
            bool nullData; // SQLite gave no pointer (an empty blob): a null array, as the query's read makes
        };
        std::vector<Entry> entries;

        const Entry* find(const QByteArray& name) const {
            const QByteArrayView wanted(name);
            auto it = std::lower_bound(entries.begin(), entries.end(), wanted, [this](const Entry& e, QByteArrayView n) {
                return nameOf(e) < n;
            });
            return it != entries.end() && nameOf(*it) == wanted ? &*it : nullptr;
        }
        QByteArrayView nameOf(const Entry& e) const { return QByteArrayView(bytes.constData() + e.name, e.nameSize); }
        RegValue valueOf(const Entry& e) const {
            return RegValue{e.type, e.nullData ? QByteArray() : QByteArray(bytes.constData() + e.data, e.dataSize)};
        }
    };

    void dropValues() { m_values.clear(); }

    bool dataVersion(int64_t& version) {
        Stmt st(*this, "PRAGMA data_version");
        if (st.step() != SQLITE_ROW)
            return false;
        version = st.int64(0);
        return true;
    }

    // The kept values of a key, read now when they are not; nullptr outside a read scope's transaction,
    // in a database whose text is not UTF-8, and when reading them failed (the one-value query then
    // reports what it finds, as it always did).
    const CachedKey* keptValues(int64_t key) {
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
        if (it != m_values.end())
            return it->second.whole ? &it->second : nullptr;
        if (m_utf8 < 0) {
            QByteArray encoding;
            m_utf8 = singleRow("PRAGMA encoding", nullptr, &encoding) == SQLITE_OK && encoding == "UTF-8";
        }
        if (!m_utf8)
            return nullptr;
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
                if (qsizetype(kept.bytes.size()) + nameSize + dataSize > qsizetype(UINT32_MAX))
                    return nullptr;
                CachedKey::Entry e{uint32_t(kept.bytes.size()), uint32_t(nameSize), 0, uint32_t(dataSize), type,
                                   data == nullptr};
                kept.bytes.append(reinterpret_cast<const char*>(name), nameSize);
                e.data = uint32_t(kept.bytes.size());
                kept.bytes.append(static_cast<const char*>(data), dataSize);
                kept.entries.push_back(e);
            }
            if (rc != SQLITE_DONE)
                return nullptr;
        }
        std::sort(kept.entries.begin(), kept.entries.end(),
                  [&kept](const CachedKey::Entry& a, const CachedKey::Entry& b) { return kept.nameOf(a) < kept.nameOf(b); });
        for (size_t i = 1; i < kept.entries.size() && kept.whole; ++i)
            if (kept.nameOf(kept.entries[i - 1]) == kept.nameOf(kept.entries[i]))
                kept.whole = false; // two rows for one name: a file not made by this layer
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

    // ----- key operations (caller holds the mutex)

    bool keyExists(int64_t id) {
        if (id == 0)
            return true; // the empty root of a missing database
        Stmt st(*this, "SELECT 1 FROM keys WHERE id=?1");
        st.bind(1, id);
        return st.step() == SQLITE_ROW;
    }

    // Finds a direct child. ERROR_FILE_NOT_FOUND when missing.
    RegResult child(int64_t parent, const QString& name, int64_t& id) {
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
        return fail(rc, false);
    }

    RegResult lookup(int64_t from, const QStringList& segs, int64_t& id) {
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

    RegResult createPath(int64_t from, const QStringList& segs, int64_t& id, bool& created) {
        created = false;
        // Nearly every open with the create flag finds the whole path there (the settings open their
        // keys so at every start): a read answers it, without the write lock and without ending a run
        // of reads. Only a missing key takes the write transaction, which looks again inside it.
        if (lookup(from, segs, id) == ERROR_SUCCESS)
            return ERROR_SUCCESS;
        WriteTxn txn(*this);
        if (txn.begun() != SQLITE_OK)
            return fail(txn.begun(), true);
        if (!keyExists(from))
            return ERROR_KEY_DELETED;
        int64_t cur = from;
        for (const QString& s : segs) {
            int64_t next = 0;
            RegResult r = child(cur, s, next);
            if (r == ERROR_FILE_NOT_FOUND) {
                Stmt ins(*this, "INSERT INTO keys(parent,name,fold) VALUES(?1,?2,?3)");
                ins.bind(1, cur);
                ins.bind(2, s);
                ins.bind(3, fold(s));
                int rc = ins.step();
                if (rc != SQLITE_DONE)
                    return fail(rc, true);
                next = sqlite3_last_insert_rowid(m_db);
                created = true;
            } else if (r != ERROR_SUCCESS) {
                return r;
            }
            cur = next;
        }
        int rc = txn.commit();
        if (rc != SQLITE_OK)
            return fail(rc, true);
        id = cur;
        return ERROR_SUCCESS;
    }

    RegResult getValue(int64_t key, const QString& name, RegValue* out) {
        if (key == 0)
            return ERROR_FILE_NOT_FOUND;
        QByteArray stored;
        if (const CachedKey* cached = keptValues(key); cached && storedFold(name, stored)) {
            if (const CachedKey::Entry* e = cached->find(stored)) {
                if (out)
                    *out = cached->valueOf(*e);
                return ERROR_SUCCESS;
            }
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
        return keyExists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    }

    RegResult setValue(int64_t key, const QString& name, const RegValue& v) {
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

    RegResult deleteValue(int64_t key, const QString& name) {
        Stmt st(*this, "DELETE FROM vals WHERE key=?1 AND fold=?2");
        st.bind(1, key);
        st.bind(2, fold(name));
        int rc = st.step();
        if (rc != SQLITE_DONE)
            return fail(rc, true);
        if (sqlite3_changes(m_db) > 0)
            return ERROR_SUCCESS;
        return keyExists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    }

    RegResult renameValue(int64_t key, const QString& from, const QString& to) {
        WriteTxn txn(*this);
        if (txn.begun() != SQLITE_OK)
            return fail(txn.begun(), true);
        RegResult r = getValue(key, from, nullptr);
        if (r != ERROR_SUCCESS)
            return r;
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

    int64_t childCount(int64_t key) {
        if (key == 0)
            return 0;
        Stmt st(*this, "SELECT count(*) FROM keys WHERE parent=?1");
        st.bind(1, key);
        return st.step() == SQLITE_ROW ? st.int64(0) : 0;
    }

    // Deletes a key and, through the cascade, everything below it; onlyLeaf refuses a key with subkeys.
    RegResult deleteKey(int64_t id, bool onlyLeaf) {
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

    // Empties a key: its values and subkeys go, the key stays.
    RegResult clearKey(int64_t id) {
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

    // Subkey names (in name order without case) or value names with values (in writing order).
    RegResult listKeys(int64_t key, QStringList& names) {
        if (key == 0)
            return ERROR_SUCCESS;
        Stmt st(*this, "SELECT name FROM keys WHERE parent=?1 ORDER BY fold");
        st.bind(1, key);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW)
            names.append(st.text(0));
        if (rc != SQLITE_DONE)
            return fail(rc, false);
        return ERROR_SUCCESS;
    }

    RegResult listValues(int64_t key, QStringList& names, QList<RegValue>* values) {
        if (key == 0)
            return ERROR_SUCCESS;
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

    RegResult quickCheck() {
        if (m_state != State::Open)
            return ensureOpen(false);
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc, false);
        QString problems;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok"))
                problems += line + QLatin1Char(' ');
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return fail(rc, false);
        if (!problems.isEmpty()) {
            m_state = State::Broken;
            m_error = ERROR_BADDB;
            m_errorText = describe(ERROR_BADDB, problems.trimmed());
            noteError(m_errorText);
            return ERROR_BADDB;
        }
        return ERROR_SUCCESS;
    }

private:
    enum class State { Closed, Missing, Open, Broken };

    RegResult broken(RegResult code, const QString& why) {
        dropValues();
        m_state = State::Broken;
        m_error = code;
        m_errorText = describe(code, why);
        noteError(m_errorText);
        if (m_db) {
            for (auto& [sql, st] : m_statements)
                sqlite3_finalize(st);
            m_statements.clear();
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        return code;
    }

    RegResult open(bool forWrite) {
        const QByteArray file = QFile::encodeName(m_path);
        struct stat sb {};
        const bool exists = ::stat(file.constData(), &sb) == 0;
        bool writable = true;
        if (m_kind == Kind::User) {
            if (!exists) {
                // Settings may hold private data: the folder is the user's alone and the file 0600.
                const QString dir = QFileInfo(m_path).absolutePath();
                if (!QDir().exists(dir)) {
                    if (!QDir().mkpath(dir))
                        return broken(ERROR_CANTOPEN, QStringLiteral("its folder cannot be created"));
                    ::chmod(QFile::encodeName(dir).constData(), 0700);
                }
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
                if (!forWrite) {
                    m_state = State::Missing; // reads as empty keys
                    return ERROR_SUCCESS;
                }
                const QString dir = QFileInfo(m_path).absolutePath();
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

        int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = sqliteWhy(rc);
            return broken((rc & 0xFF) == SQLITE_NOTADB ? ERROR_BADDB : ERROR_CANTOPEN, why);
        }
        m_readOnly = !writable;
        sqlite3_busy_timeout(m_db, g_writeWaitMs.load());
        sqlite3_extended_result_codes(m_db, 1);

        // The user's database is shared by running instances: WAL lets readers go on while one writes.
        // The machine database is written rarely and read by users who may not write its folder, so it
        // keeps a rollback journal, which opens read-only without side files.
        // The file keeps its mode (WAL is stored in it, DELETE is the default), so a database in use
        // has it already: it is set only when the file says otherwise.
        if (writable) {
            QByteArray mode;
            rc = singleRow("PRAGMA journal_mode", nullptr, &mode);
            if (rc == SQLITE_OK && mode.toLower() != (m_kind == Kind::User ? "wal" : "delete"))
                rc = exec(m_kind == Kind::User ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
            if (rc != SQLITE_OK)
                return broken(((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) ? ERROR_BADDB
                                                                                                : ERROR_CANTOPEN,
                              sqliteWhy(rc));
            // Durable against a crash of the program; only a power loss can take the last commits.
            exec("PRAGMA synchronous=NORMAL");
        }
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
        if (forWrite && m_readOnly)
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    }

    Kind m_kind;
    QString m_path;
    sqlite3* m_db = nullptr;
    State m_state = State::Closed;
    bool m_readOnly = false;
    RegResult m_error = ERROR_SUCCESS;
    QString m_errorText;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
    std::map<std::string, int64_t> m_roots;
    bool m_readTxn = false;
    std::unordered_map<int64_t, CachedKey> m_values;
    int64_t m_valuesVersion = 0; // the data version when the first of m_values was read
    int m_utf8 = -1;             // the database's text is UTF-8 (-1: not asked yet)
    std::recursive_mutex m_mutex;
};

std::mutex g_storesMutex;
std::shared_ptr<Store> g_user, g_machine;

std::shared_ptr<Store> storeFor(Kind kind) {
    const QString path = kind == Kind::User ? Registry::userDatabasePath() : Registry::machineDatabasePath();
    std::lock_guard<std::mutex> lock(g_storesMutex);
    std::shared_ptr<Store>& slot = kind == Kind::User ? g_user : g_machine;
    if (!slot || slot->path() != path)
        slot = std::make_shared<Store>(kind, path);
    return slot;
}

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
        if (parts[i].size() > 255)
            *bad = true;
        out.append(parts[i]);
    }
    return out;
}

const QStringList& classesPath() {
    static const QStringList p{QStringLiteral("Software"), QStringLiteral("Classes")};
    return p;
}

} // namespace

namespace regdetail {
struct KeyRef {
    std::shared_ptr<Store> store;
    int64_t id = 0;
};
} // namespace regdetail

using regdetail::KeyRef;

// ---------------------------------------------------------------- keys

RegKey::RegKey() = default;
RegKey::~RegKey() = default;
RegKey::RegKey(RegKey&&) noexcept = default;
RegKey& RegKey::operator=(RegKey&&) noexcept = default;

bool RegKey::isOpen() const { return m_user || m_machine; }

void RegKey::close() {
    m_user.reset();
    m_machine.reset();
    m_root = RegRoot::None;
    m_path.clear();
    m_access = 0;
}

namespace {

// Opens (or creates) segs below the top-level key hive of one store. writing asks for a writable database.
RegResult openIn(Kind kind, const char* hive, const QStringList& prefix, const QStringList& segs, bool create,
                 bool writing, std::unique_ptr<KeyRef>& out, bool* created) {
    std::shared_ptr<Store> store = storeFor(kind);
    std::lock_guard<std::recursive_mutex> lock(store->mutex());
    RegResult r = store->ensureOpen(writing || create);
    if (r != ERROR_SUCCESS)
        return r;
    int64_t root = store->hiveRoot(hive);
    int64_t id = 0;
    QStringList all = prefix + segs;
    if (create) {
        if (root == 0)
            return ERROR_ACCESS_DENIED;
        bool made = false;
        r = store->createPath(root, all, id, made);
        if (created)
            *created = made;
    } else {
        if (root == 0)
            r = all.isEmpty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        else
            r = store->lookup(root, all, id);
    }
    if (r != ERROR_SUCCESS)
        return r;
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
        if (from.id == 0)
            return ERROR_ACCESS_DENIED;
        bool made = false;
        r = store.createPath(from.id, segs, id, made);
        if (created)
            *created = made;
    } else {
        r = from.id == 0 ? (segs.isEmpty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND) : store.lookup(from.id, segs, id);
    }
    if (r != ERROR_SUCCESS)
        return r;
    out = std::make_unique<KeyRef>(KeyRef{from.store, id});
    return ERROR_SUCCESS;
}

bool modifying(uint32_t access) { return (access & REG_MODIFYING_RIGHTS) != 0; }

} // namespace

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
    out.close();
    bool bad = false;
    const QStringList segs = splitPath(path, &bad);
    if (bad)
        return ERROR_BADKEY;
    RegKey k;
    k.m_root = root;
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
        r = openIn(Kind::Machine, "HKEY_USERS", {}, segs, false, writing, k.m_machine, nullptr);
        break;
    case RegRoot::ClassesRoot: {
        // The user's classes hide the machine's; a key needs to exist in one of them. Writing rights
        // need a writable home for the writes: the user's key when it exists, else the machine's.
        RegResult ru = openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), segs, false, false, k.m_user, nullptr);
        RegResult rm = openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", classesPath(), segs, false, false, k.m_machine,
                              nullptr);
        if (!k.m_user && !k.m_machine) {
            if (ru == ERROR_BADDB || rm == ERROR_BADDB)
                return ERROR_BADDB;
            return ru != ERROR_FILE_NOT_FOUND && ru != ERROR_SUCCESS ? ru : rm;
        }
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
        const QStringList top = segs.mid(0, 1);
        openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), top, false, false, probe, nullptr);
        if (probe && !segs.isEmpty()) {
            r = openIn(Kind::User, "HKEY_CURRENT_USER", classesPath(), segs, true, true, k.m_user, &created);
            openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", classesPath(), segs, false, false, k.m_machine, nullptr);
        } else {
            r = openIn(Kind::Machine, "HKEY_LOCAL_MACHINE", classesPath(), segs, true, true, k.m_machine, &created);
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
        const KeyRef& from = m_user ? *m_user : *m_machine;
        std::unique_ptr<KeyRef>& dest = m_user ? k.m_user : k.m_machine;
        r = openBelow(from, segs, create, writing, dest, &created);
    } else {
        RegResult ru = ERROR_FILE_NOT_FOUND, rm = ERROR_FILE_NOT_FOUND;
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
                if (writing && !k.m_user && k.m_machine->store->readOnly())
                    r = ERROR_ACCESS_DENIED;
            } else {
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

// Where writes of this key go: the user's key when there is one, else the machine's.
RegResult RegKey::writeTarget(KeyRef*& target) {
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
        size = uint32_t(v.data.size());
    }
    return r;
}

RegResult RegKey::queryString(const QString& name, QString& out) const {
    RegValue v;
    RegResult r = queryValue(name, v);
    if (r != ERROR_SUCCESS)
        return r;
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
    return queryValue(name, v) == ERROR_SUCCESS;
}

RegResult RegKey::setValue(const QString& name, const RegValue& value) {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
    if (!(m_access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    KeyRef* t = nullptr;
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
    RegResult r = openRelative(path, KEY_READ, false, sub, nullptr);
    if (r != ERROR_SUCCESS)
        return r;
    if (QString(path).remove(QLatin1Char('\\')).isEmpty())
        return ERROR_INVALID_PARAMETER; // never this key itself
    KeyRef* t = nullptr;
    std::lock_guard<std::recursive_mutex> lock((sub.m_user ? sub.m_user : sub.m_machine)->store->mutex());
    r = sub.writeTarget(t);
    if (r != ERROR_SUCCESS)
        return r;
    return t->store->deleteKey(t->id, true);
}

RegResult RegKey::deleteTree(const QString& path) {
    if (!isOpen())
        return ERROR_INVALID_HANDLE;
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
    if (value)
        return queryValue(name, *value);
    return ERROR_SUCCESS;
}

RegResult RegKey::queryInfo(RegKeyInfo& info) const {
    info = RegKeyInfo{};
    QStringList keys, values;
    RegResult r = subKeyNames(keys);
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
        if (ref->store->ensureOpen(false) == ERROR_SUCCESS && ref->store->childCount(ref->id) > 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- batches

struct RegTransaction::Impl {
    std::shared_ptr<Store> store;
    std::unique_lock<std::recursive_mutex> lock;
};

RegTransaction::RegTransaction(RegRoot root) : m_impl(std::make_unique<Impl>()) {
    m_impl->store = storeFor(root == RegRoot::CurrentUser || root == RegRoot::ClassesRoot ? Kind::User : Kind::Machine);
    m_impl->lock = std::unique_lock<std::recursive_mutex>(m_impl->store->mutex());
    m_result = m_impl->store->beginBatch();
}

RegTransaction::~RegTransaction() {
    if (m_result == ERROR_SUCCESS && !m_finished)
        m_impl->store->endBatch(false);
}

RegResult RegTransaction::commit() {
    if (m_result != ERROR_SUCCESS || m_finished)
        return m_result != ERROR_SUCCESS ? m_result : ERROR_INVALID_HANDLE;
    m_finished = true;
    return m_impl->store->endBatch(true);
}

void RegTransaction::rollback() {
    if (m_result == ERROR_SUCCESS && !m_finished)
        m_impl->store->endBatch(false);
    m_finished = true;
}

// ---------------------------------------------------------------- databases

QString Registry::userDatabasePath() {
    const QByteArray env = qgetenv(UserDbVariable);
    if (!env.isEmpty())
        return QFile::decodeName(env);
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    QString dir = base.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : QFile::decodeName(base);
    return dir + QStringLiteral("/Orvane/registry.db");
}

QString Registry::machineDatabasePath() {
    const QByteArray env = qgetenv(MachineDbVariable);
    if (!env.isEmpty())
        return QFile::decodeName(env);
    QString first = QFile::decodeName(qgetenv("XDG_CONFIG_DIRS")).section(QLatin1Char(':'), 0, 0);
    if (first.isEmpty())
        first = QStringLiteral("/etc/xdg");
    return first + QStringLiteral("/Orvane/registry.db");
}

void Registry::reset() {
    std::lock_guard<std::mutex> lock(g_storesMutex);
    g_user.reset();
    g_machine.reset();
    std::lock_guard<std::mutex> lock2(g_errorMutex);
    g_lastError.clear();
}

RegResult RegistryWrites::waitUntilWritable(int waitMs) {
    std::shared_ptr<Store> store = storeFor(Kind::User);
    std::lock_guard<std::recursive_mutex> lock(store->mutex());
    return store->probeWrite(waitMs);
}

namespace {
// Runs `step` on each database open now, under its lock.
template <class Step> void forEachOpenStore(Step step) {
    std::shared_ptr<Store> stores[2];
    {
        std::lock_guard<std::mutex> lock(g_storesMutex);
        stores[0] = g_user;
        stores[1] = g_machine;
    }
    for (const std::shared_ptr<Store>& store : stores)
        if (store) {
            std::lock_guard<std::recursive_mutex> lock(store->mutex());
            step(*store);
        }
}
} // namespace

void RegistryWrites::setWriteWait(int waitMs) {
    g_writeWaitMs = waitMs;
    forEachOpenStore([](Store& store) { store.applyWriteWait(); });
}

int RegistryWrites::writeWait() { return g_writeWaitMs.load(); }

void RegistryWrites::refuseWrites(bool refuse) { g_writesRefused = refuse; }

bool RegistryWrites::writesRefused() { return g_writesRefused.load(); }

RegReadScope::RegReadScope() { ++g_readScopes; }

RegReadScope::~RegReadScope() {
    if (--g_readScopes > 0)
        return;
    forEachOpenStore([](Store& store) { store.endReading(); });
}

RegResult Registry::checkDatabases(QString* message) {
    for (Kind kind : {Kind::User, Kind::Machine}) {
        std::shared_ptr<Store> store = storeFor(kind);
        std::lock_guard<std::recursive_mutex> lock(store->mutex());
        RegResult r = store->ensureOpen(kind == Kind::User);
        if (r == ERROR_SUCCESS && store->isOpen())
            r = store->quickCheck();
        if (r != ERROR_SUCCESS) {
            if (message) {
                *message = store->errorText();
                if (message->isEmpty())
                    *message = QStringLiteral("The settings database \"%1\" cannot be used: %2")
                                   .arg(QDir::toNativeSeparators(store->path()), resultText(r));
            }
            return r;
        }
    }
    if (message)
        message->clear();
    return ERROR_SUCCESS;
}

QString Registry::lastErrorText() {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    return g_lastError;
}

QString Registry::resultText(RegResult code) {
    switch (code) {
    case ERROR_SUCCESS: return QStringLiteral("The operation completed successfully.");
    case ERROR_FILE_NOT_FOUND: return QStringLiteral("The system cannot find the file specified.");
    case ERROR_ACCESS_DENIED: return QStringLiteral("Access is denied.");
    case ERROR_INVALID_HANDLE: return QStringLiteral("The handle is invalid.");
    case ERROR_OUTOFMEMORY: return QStringLiteral("Not enough memory resources are available to complete this operation.");
    case ERROR_INVALID_PARAMETER: return QStringLiteral("The parameter is incorrect.");
    case ERROR_MORE_DATA: return QStringLiteral("More data is available.");
    case ERROR_NO_MORE_ITEMS: return QStringLiteral("No more data is available.");
    case ERROR_ALREADY_EXISTS: return QStringLiteral("Cannot create a file when that file already exists.");
    case ERROR_BADDB: return QStringLiteral("The configuration registry database is corrupt.");
    case ERROR_BADKEY: return QStringLiteral("The configuration registry key is invalid.");
    case ERROR_CANTOPEN: return QStringLiteral("The configuration registry key could not be opened.");
    case ERROR_CANTREAD: return QStringLiteral("The configuration registry key could not be read.");
    case ERROR_CANTWRITE: return QStringLiteral("The configuration registry key could not be written.");
    case ERROR_KEY_DELETED: return QStringLiteral("Illegal operation attempted on a registry key that has been marked for deletion.");
    default: return QStringLiteral("Registry error %1.").arg(code);
    }
}

} // namespace platform
