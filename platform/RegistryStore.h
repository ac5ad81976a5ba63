// What the parts of the registry share: the database store of each hive file (a connection, its
// prepared statements and the values kept during a read scope), the stores of this process and the
// key a handle refers to. The store's own work is in RegistryStore.cpp.
#pragma once

#include "Registry.h"

#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

namespace regdetail {

inline std::mutex g_errorMutex;
inline QString g_lastError;

// RegReadScope objects alive in this process: while there are any, reads share one read transaction
// per database (one lock round for all of them in place of one per statement).
inline std::atomic<int> g_readScopes{0};

// How long a write waits for another process's lock before it fails, and whether writes are refused at
// once (the user chose to go on without saving while another process held the database).
inline std::atomic<int> g_writeWaitMs{10000};
inline std::atomic<bool> g_writesRefused{false};

inline QString fold(const QString& name) { return name.toCaseFolded(); }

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
    RegResult ensureOpen(bool forWrite);

    bool isOpen() const { return m_state == State::Open; }
    bool readOnly() const { return m_readOnly || m_state != State::Open; }
    RegResult error() const { return m_error; }
    QString errorText() const { return m_errorText; }

    // Id of a top-level key (a hive's root); 0 when the database has none (a missing machine database).
    int64_t hiveRoot(const char* name);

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
    RegResult fail(int rc, bool writing);

    // SQLite's text for a failure, with the system's cause where there is one: a full disk would show
    // only as "disk I/O error", which sends the user looking for a broken disk.
    QString sqliteWhy(int rc) const;

    QString describe(RegResult code, const QString& why) const;

    // Reads inside a RegReadScope share one read transaction, begun by the first of them; a write ends
    // it first, so that every write is its own transaction as always and sees the latest state.
    // What is kept of the keys' values (below) was read in an earlier transaction: it still holds when
    // no other connection has committed since, which the data version tells, and the question begins
    // this transaction's view, so the kept values and the reads that follow see the same state.
    void beginReading();
    void endReading();

    // Runs a statement without results; for pragmas and transaction control.
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Runs a statement that gives one row and takes its first column as a number or a text.
    // SQLITE_OK, or the error; a statement that gives no row leaves both as they were.
    int singleRow(const char* sql, int64_t* number, QByteArray* text);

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
    RegResult probeWrite(int waitMs);
    void applyWriteWait() {
        if (m_db)
            sqlite3_busy_timeout(m_db, g_writeWaitMs.load());
    }

    RegResult beginBatch();
    RegResult endBatch(bool commit);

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

    bool dataVersion(int64_t& version);

    // The kept values of a key, read now when they are not; nullptr outside a read scope's transaction,
    // in a database whose text is not UTF-8, and when reading them failed (the one-value query then
    // reports what it finds, as it always did).
    const CachedKey* keptValues(int64_t key);

    // ----- key operations (caller holds the mutex)

    bool keyExists(int64_t id);

    // Finds a direct child. ERROR_FILE_NOT_FOUND when missing.
    RegResult child(int64_t parent, const QString& name, int64_t& id);

    RegResult lookup(int64_t from, const QStringList& segs, int64_t& id);

    RegResult createPath(int64_t from, const QStringList& segs, int64_t& id, bool& created);

    RegResult getValue(int64_t key, const QString& name, RegValue* out);

    RegResult setValue(int64_t key, const QString& name, const RegValue& v);

    RegResult deleteValue(int64_t key, const QString& name);

    RegResult renameValue(int64_t key, const QString& from, const QString& to);

    int64_t childCount(int64_t key);

    // Deletes a key and, through the cascade, everything below it; onlyLeaf refuses a key with subkeys.
    RegResult deleteKey(int64_t id, bool onlyLeaf);

    // Empties a key: its values and subkeys go, the key stays.
    RegResult clearKey(int64_t id);

    // Subkey names (in name order without case) or value names with values (in writing order).
    RegResult listKeys(int64_t key, QStringList& names);

    RegResult listValues(int64_t key, QStringList& names, QList<RegValue>* values);

    RegResult quickCheck();

private:
    enum class State { Closed, Missing, Open, Broken };

    RegResult broken(RegResult code, const QString& why);

    RegResult open(bool forWrite);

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

inline std::mutex g_storesMutex;
inline std::shared_ptr<Store> g_user, g_machine;

std::shared_ptr<Store> storeFor(Kind kind);

struct KeyRef {
    std::shared_ptr<Store> store;
    int64_t id = 0;
};

} // namespace regdetail

using namespace regdetail;

} // namespace platform
