// The registry's reliability, measured: real processes writing at once, a writer killed in the middle of
// its writes, and database files that are damaged or cannot be opened.
#include "RegistryFixture.h"

#include <QDir>
#include <QProcess>
#include <csignal>
#include <sqlite3.h>

using namespace platform;

namespace {

// Starts the writer process on the fixture's user database.
std::unique_ptr<QProcess> startWriter(const QString& key, const QString& prefix, int count) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(REGISTRY_WRITER));
    p->setArguments({key, prefix, QString::number(count)});
    p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p->start();
    return p;
}

int readProgress(QProcess& p, QByteArray& buffer) {
    buffer += p.readAllStandardOutput();
    int last = -1;
    for (const QByteArray& line : buffer.split('\n')) {
        bool ok = false;
        int n = line.trimmed().toInt(&ok);
        if (ok)
            last = n;
    }
    return last;
}

// Another process writes one value ("<prefix>0") into the key and ends.
void writeOnceFromAnotherProcess(const QString& key, const char* prefix) {
    auto p = startWriter(key, prefix, 1);
    while (!p->canReadLine())
        ASSERT_TRUE(p->waitForReadyRead(30000)) << "writer did not start";
    p->readLine();
    p->write("go\n");
    ASSERT_TRUE(p->waitForFinished(30000)) << "writer did not finish";
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
}

// A connection of its own on the database, as another instance (or a tool) has.
struct RawDatabase {
    sqlite3* db = nullptr;
    explicit RawDatabase(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~RawDatabase() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    int64_t number(const char* sql) {
        sqlite3_stmt* st = nullptr;
        int64_t n = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    QString text(const char* sql) {
        sqlite3_stmt* st = nullptr;
        QString t;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return t;
    }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

using RegistryReliability = RegistryFixture;

TEST_F(RegistryReliability, TwoProcessesWritingOneKeyLoseNothing) {
    // The database exists before the writers race, as it does when two instances run.
    RegKey k;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Race", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    constexpr int count = 1000;
    auto a = startWriter("Software\\Race", "a", count);
    auto b = startWriter("Software\\Race", "b", count);
    for (QProcess* p : {a.get(), b.get()})
        while (!p->canReadLine())
            ASSERT_TRUE(p->waitForReadyRead(30000)) << "writer did not start";
    for (QProcess* p : {a.get(), b.get()}) {
        p->readLine();
        p->write("go\n");
    }
    // Both are writing now; each one's commits interleave with the other's.
    for (QProcess* p : {a.get(), b.get()}) {
        ASSERT_TRUE(p->waitForFinished(60000)) << "writer did not finish";
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
    }
    Registry::reset();
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Race", KEY_READ, k), ERROR_SUCCESS);
    QStringList names;
    ASSERT_EQ(k.valueNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names.size(), 2 * count);
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < count; ++i) {
            QString s;
            const QString name = QString::fromLatin1(prefix) + QString::number(i);
            ASSERT_EQ(k.queryString(name, s), ERROR_SUCCESS) << qPrintable(name);
            EXPECT_EQ(s, "value of " + name);
        }
}

// Reads in a read scope see the database as at the first of them, also while another process writes
// (whose writes land meanwhile); a write of ours ends that view and lands at once, and every read after
// it sees the latest state, inside the scope and after it.
TEST_F(RegistryReliability, ReadScopeSeesOneStateUntilAWrite) {
    RegKey k;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Scope", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    ASSERT_EQ(k.setDword("a", 1), ERROR_SUCCESS);
    const auto writeFromAnotherProcess = [](const char* prefix) {
        writeOnceFromAnotherProcess("Software\\Scope", prefix);
    };
    {
        RegReadScope reading;
        uint32_t v = 0;
        ASSERT_EQ(k.queryDword("a", v), ERROR_SUCCESS);
        EXPECT_EQ(v, 1u);
        writeFromAnotherProcess("w");
        EXPECT_FALSE(k.valueExists("w0"));
        {
            RegReadScope nested;
            EXPECT_FALSE(k.valueExists("w0"));
        }
        EXPECT_FALSE(k.valueExists("w0"));  // the outer scope still reads as before
        ASSERT_EQ(k.setDword("b", 2), ERROR_SUCCESS);
        EXPECT_TRUE(k.valueExists("w0"));
        ASSERT_EQ(k.queryDword("b", v), ERROR_SUCCESS);
        EXPECT_EQ(v, 2u);
        // A batch inside the scope is a write of its own.
        RegTransaction batch(HKEY_CURRENT_USER);
        ASSERT_EQ(batch.result(), ERROR_SUCCESS);
        ASSERT_EQ(k.setDword("c", 3), ERROR_SUCCESS);
        ASSERT_EQ(batch.commit(), ERROR_SUCCESS);
        // The next read begins the scope's view afresh.
        ASSERT_EQ(k.queryDword("c", v), ERROR_SUCCESS);
        EXPECT_EQ(v, 3u);
        writeFromAnotherProcess("x");
        EXPECT_FALSE(k.valueExists("x0"));
    }
    EXPECT_TRUE(k.valueExists("x0"));
    // What was written inside the scope is in the file: a fresh connection reads it.
    Registry::reset();
    RegKey again;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Scope", KEY_READ, again), ERROR_SUCCESS);
    uint32_t c = 0;
    ASSERT_EQ(again.queryDword("c", c), ERROR_SUCCESS);
    EXPECT_EQ(c, 3u);
}

// Opening a key that is there, with or without the create flag, is a read: it keeps a read scope's view
// and waits for no writer. Creating a key that is missing is a write, which ends the view as any write does.
TEST_F(RegistryReliability, OpeningAnExistingKeyIsARead) {
    RegKey k;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Open\\Deep", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    ASSERT_EQ(k.setString("v", "1"), ERROR_SUCCESS);
    {
        RegReadScope reading;
        EXPECT_TRUE(k.valueExists("v"));
        writeOnceFromAnotherProcess("Software\\Open\\Deep", "w");
        RegKey again;
        uint32_t disposition = 0;
        ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Open\\Deep", KEY_ALL_ACCESS, again, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        RegKey sub;
        ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Open", KEY_ALL_ACCESS, sub), ERROR_SUCCESS);
        ASSERT_EQ(sub.createSubKey("Deep", KEY_ALL_ACCESS, again, &disposition), ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        EXPECT_FALSE(again.valueExists("w0")); // still the scope's view
        RegKey made;
        ASSERT_EQ(sub.createSubKey("Deep\\New", KEY_ALL_ACCESS, made, &disposition), ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        EXPECT_TRUE(again.valueExists("w0")); // the creation was a write and ended it
    }
    Registry::reset();
    RegKey check;
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Open\\Deep\\New", KEY_READ, check), ERROR_SUCCESS);

    // While another connection holds the write lock (an instance saving its settings), a start opens the
    // database and its keys, reads and checks it; its own writes wait for the lock as always.
    RawDatabase other(userDb);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    Registry::reset();
    QString message;
    EXPECT_EQ(Registry::checkDatabases(&message), ERROR_SUCCESS) << qPrintable(message);
    RegKey held;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Open\\Deep", KEY_ALL_ACCESS, held), ERROR_SUCCESS);
    QString v;
    EXPECT_EQ(held.queryString("v", v), ERROR_SUCCESS);
    EXPECT_EQ(v, "1");
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(held.setString("after", "lock"), ERROR_SUCCESS);
}

// A file in use opens without being written; one made by an older program or another tool (another
// journal mode, a table or a hive root missing) is mended on opening, and its values stay.
TEST_F(RegistryReliability, OpeningMendsWhatTheFileLacks) {
    const struct {
        const char* what;
        const char* damage; // run on the file before the layer opens it again
    } cases[] = {
        {"in use as it is", ""},
        {"a rollback journal", "PRAGMA journal_mode=DELETE"},
        {"the values' table missing", "DROP TABLE vals"},
        {"a hive root missing", "DELETE FROM keys WHERE id=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Registry::reset();
        for (const char* side : {"", "-wal", "-shm"})
            QFile::remove(userDb + side);
        {
            RegKey k;
            ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Kept", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
            ASSERT_EQ(k.setDword("n", 7), ERROR_SUCCESS);
        }
        Registry::reset();
        {
            RawDatabase tool(userDb);
            ASSERT_EQ(tool.exec(c.damage), SQLITE_OK);
        }
        RegKey k;
        ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Kept", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
        EXPECT_EQ(k.setString("s", "x"), ERROR_SUCCESS);
        uint32_t n = 0;
        if (std::string(c.what) != "the values' table missing") {
            EXPECT_EQ(k.queryDword("n", n), ERROR_SUCCESS);
            EXPECT_EQ(n, 7u);
        }
        RawDatabase look(userDb);
        EXPECT_EQ(look.text("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(look.number("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('keys','vals')"), 2);
        EXPECT_EQ(look.number("SELECT count(*) FROM keys WHERE parent IS NULL AND id BETWEEN 1 AND 3"), 3);
        QString message;
        EXPECT_EQ(Registry::checkDatabases(&message), ERROR_SUCCESS) << qPrintable(message);
    }
}

TEST_F(RegistryReliability, KilledWriterLeavesEveryCompletedWrite) {
    auto w = startWriter("Software\\Killed", "v", 100000);
    w->write("go\n");
    QByteArray out;
    int done = -1;
    while (done < 300) {
        ASSERT_TRUE(w->waitForReadyRead(30000)) << "writer stopped reporting";
        done = readProgress(*w, out);
    }
    ::kill(pid_t(w->processId()), SIGKILL);
    ASSERT_TRUE(w->waitForFinished(30000));
    done = std::max(done, readProgress(*w, out)); // what it reported before the kill landed

    Registry::reset();
    QString message;
    ASSERT_EQ(Registry::checkDatabases(&message), ERROR_SUCCESS) << qPrintable(message);
    RegKey k;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Killed", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    for (int i = 0; i <= done; ++i)
        ASSERT_TRUE(k.valueExists("v" + QString::number(i))) << "lost completed write " << i;
    // The database takes new writes after the crash.
    EXPECT_EQ(k.setString("after", "crash"), ERROR_SUCCESS);
}

TEST_F(RegistryReliability, DamagedOrUnreadableDatabaseIsReportedAndKept) {
    // A valid database whose pages are then overwritten in the middle.
    {
        RegKey k;
        ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Big", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(k.setString("value" + QString::number(i), QString(100, QChar('x' + i % 3))), ERROR_SUCCESS);
    }
    Registry::reset();
    QByteArray valid = fileBytes(userDb);
    ASSERT_GT(valid.size(), 16 * 4096);

    struct Case {
        const char* what;
        std::function<void()> damage;
        RegResult expected;
    };
    const QString base = userDb;
    const Case cases[] = {
        {"not a database at all",
         [&] {
             QFile f(base);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, 'Z'));
         },
         ERROR_BADDB},
        {"pages overwritten in the middle",
         [&] {
             QByteArray bytes = valid;
             for (qsizetype i = 4096 * 2; i < bytes.size() - 4096; i += 4096)
                 bytes.replace(i + 16, 64, QByteArray(64, '\xA5'));
             QFile f(base);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(bytes);
         },
         ERROR_BADDB},
        {"a folder where the file should be",
         [&] { ASSERT_TRUE(QDir().mkpath(base)); },
         ERROR_CANTOPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registry::reset();
        QFile::remove(base + "-wal");
        QFile::remove(base + "-shm");
        QFile::remove(base);
        QDir(base).removeRecursively();
        c.damage();
        const QByteArray before = fileBytes(base);

        QString message;
        EXPECT_EQ(Registry::checkDatabases(&message), c.expected);
        EXPECT_TRUE(message.contains(base)) << qPrintable(message);
        // Every call after that fails cleanly with a code; none crashes or writes.
        RegKey k;
        RegResult open = RegKey::createKey(HKEY_CURRENT_USER, "Software\\Big", KEY_ALL_ACCESS, k);
        EXPECT_NE(open, ERROR_SUCCESS);
        EXPECT_EQ(k.setString("x", "y"), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(Registry::lastErrorText().isEmpty());
        // The damaged file is left exactly as it was for the user to deal with.
        EXPECT_EQ(fileBytes(base), before);
        EXPECT_FALSE(QFileInfo(base + "-wal").size() > 0);
    }
    QDir(base).removeRecursively();
}
