// The registry's reliability, measured: real processes writing at once, a writer killed in the middle of
// its writes, and database files that are damaged or cannot be opened.
#include "RegistryFixture.h"

#include <QDir>
#include <QProcess>
#include <csignal>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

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

// What a read of one value gives, as "<type>:<hex of the data>" or the failure.
QString answer(RegResult r, const RegValue& v) {
    if (r == ERROR_SUCCESS)
        return QString::number(v.type) + ':' + QString::fromLatin1(v.data.toHex());
    if (r == ERROR_FILE_NOT_FOUND)
        return QStringLiteral("no value");
    if (r == ERROR_KEY_DELETED)
        return QStringLiteral("key deleted");
    return QStringLiteral("error %1").arg(r);
}

QString layerReads(const RegKey& k, const QString& name) {
    RegValue v;
    const RegResult r = k.queryValue(name, v);
    return answer(r, v);
}

// The same read straight from the file through a connection of its own: what the database holds.
QString fileHolds(const QString& path, int64_t key, const QString& name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type,data FROM vals WHERE key=?1 AND fold=?2", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, key);
    const QString folded = name.toCaseFolded();
    sqlite3_bind_text16(st, 2, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
    RegValue v;
    RegResult r = ERROR_FILE_NOT_FOUND;
    if (sqlite3_step(st) == SQLITE_ROW) {
        v.type = uint32_t(sqlite3_column_int64(st, 0));
        v.data = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
        r = ERROR_SUCCESS;
    }
    sqlite3_finalize(st);
    if (r != ERROR_SUCCESS) {
        sqlite3_prepare_v2(db, "SELECT 1 FROM keys WHERE id=?1", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, key);
        if (sqlite3_step(st) != SQLITE_ROW)
            r = ERROR_KEY_DELETED;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return answer(r, v);
}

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

// Every read gives what the database holds (a read scope: what it held when the scope's view began,
// until a write of this connection), whoever changed it: this connection, another connection of this
// process (as the validator library has), another process; a value or a whole key written, renamed or
// deleted. Each change is made after the key's values were read once, in a scope, out of one, and
// between two scopes.
TEST_F(RegistryReliability, ReadsSeeEveryChangeToTheDatabase) {
    enum class By { ThisConnection, OtherConnection, OtherProcess };
    struct Change {
        const char* what;
        By by;
        std::function<void(RegKey& key, RegKey& parent, const QString& name, int64_t id)> make;
    };
    const QString db = userDb;
    const auto sql = [db](const QString& statement) {
        RawDatabase other(db);
        ASSERT_EQ(other.exec(statement.toUtf8().constData()), SQLITE_OK) << qPrintable(statement);
    };
    const Change changes[] = {
        {"a value set", By::ThisConnection, [](RegKey& k, RegKey&, const QString&, int64_t) {
             ASSERT_EQ(k.setDword("v", 2), ERROR_SUCCESS);
         }},
        {"a value set through another handle, in other case", By::ThisConnection,
         [](RegKey&, RegKey& parent, const QString& name, int64_t) {
             RegKey again;
             ASSERT_EQ(parent.createSubKey(name.toUpper(), KEY_ALL_ACCESS, again), ERROR_SUCCESS);
             ASSERT_EQ(again.setString("V", "new"), ERROR_SUCCESS);
             ASSERT_EQ(again.setString("X", "added"), ERROR_SUCCESS);
         }},
        {"a value deleted", By::ThisConnection, [](RegKey& k, RegKey&, const QString&, int64_t) {
             ASSERT_EQ(k.deleteValue("V"), ERROR_SUCCESS);
         }},
        {"a value renamed", By::ThisConnection, [](RegKey& k, RegKey&, const QString&, int64_t) {
             ASSERT_EQ(k.renameValue("v", "x"), ERROR_SUCCESS);
         }},
        {"the key emptied", By::ThisConnection, [](RegKey& k, RegKey&, const QString&, int64_t) {
             ASSERT_EQ(k.deleteTree(""), ERROR_SUCCESS);
         }},
        {"the key deleted", By::ThisConnection, [](RegKey&, RegKey& parent, const QString& name, int64_t) {
             ASSERT_EQ(parent.deleteSubKey(name), ERROR_SUCCESS);
         }},
        {"values set in a batch", By::ThisConnection, [](RegKey& k, RegKey&, const QString&, int64_t) {
             RegTransaction batch(HKEY_CURRENT_USER);
             ASSERT_EQ(batch.result(), ERROR_SUCCESS);
             ASSERT_EQ(k.setQword("w", 5), ERROR_SUCCESS);
             ASSERT_EQ(k.setString("x", "batch"), ERROR_SUCCESS);
             ASSERT_EQ(batch.commit(), ERROR_SUCCESS);
         }},
        {"a value changed in type", By::OtherConnection, [sql](RegKey&, RegKey&, const QString&, int64_t id) {
             sql(QStringLiteral("UPDATE vals SET type=4, data=x'07000000' WHERE key=%1 AND fold='v'").arg(id));
         }},
        {"a value added", By::OtherConnection, [sql](RegKey&, RegKey&, const QString&, int64_t id) {
             sql(QStringLiteral("INSERT INTO vals(key,name,fold,type,data) VALUES(%1,'X','x',3,x'00ff')").arg(id));
         }},
        {"a value deleted", By::OtherConnection, [sql](RegKey&, RegKey&, const QString&, int64_t id) {
             sql(QStringLiteral("DELETE FROM vals WHERE key=%1 AND fold='w'").arg(id));
         }},
        {"the key deleted with its values", By::OtherConnection, [sql](RegKey&, RegKey&, const QString&, int64_t id) {
             sql(QStringLiteral("PRAGMA foreign_keys=ON; DELETE FROM keys WHERE id=%1").arg(id));
         }},
        {"the key deleted, its values left", By::OtherConnection, [sql](RegKey&, RegKey&, const QString&, int64_t id) {
             sql(QStringLiteral("DELETE FROM keys WHERE id=%1").arg(id));
         }},
        {"a value written", By::OtherProcess, [](RegKey& k, RegKey&, const QString&, int64_t) {
             writeOnceFromAnotherProcess(k.path(), "x");
         }},
    };
    enum class When { OutsideAScope, InAScope, BetweenScopes };
    const QStringList names{"v", "W", "x", "x0"};
    int round = 0;
    for (const Change& c : changes)
        for (When when : {When::OutsideAScope, When::InAScope, When::BetweenScopes}) {
            SCOPED_TRACE(std::string(c.what) + (c.by == By::ThisConnection    ? ", by this connection"
                                                : c.by == By::OtherConnection ? ", by another connection"
                                                                              : ", by another process") +
                         (when == When::OutsideAScope ? ", outside a scope"
                          : when == When::InAScope    ? ", in a scope"
                                                      : ", between scopes"));
            const QString name = QStringLiteral("Key%1").arg(++round);
            RegKey parent, k;
            ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Changes", KEY_ALL_ACCESS, parent), ERROR_SUCCESS);
            ASSERT_EQ(parent.createSubKey(name, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
            ASSERT_EQ(k.setString("v", "old"), ERROR_SUCCESS);
            ASSERT_EQ(k.setDword("w", 1), ERROR_SUCCESS);
            const int64_t id = RawDatabase(userDb).number(
                QStringLiteral("SELECT k.id FROM keys k JOIN keys p ON k.parent=p.id WHERE p.fold='changes' AND "
                               "k.fold='%1'").arg(name.toCaseFolded()).toUtf8().constData());
            ASSERT_GT(id, 0);
            const auto held = [&] {
                QStringList out;
                for (const QString& n : names)
                    out << n + '=' + fileHolds(userDb, id, n);
                return out.join(" | ").toStdString();
            };
            const auto read = [&] {
                QStringList out;
                for (const QString& n : names)
                    out << n + '=' + layerReads(k, n);
                return out.join(" | ").toStdString();
            };
            const std::string before = held();
            {
                std::optional<RegReadScope> scope;
                if (when != When::OutsideAScope)
                    scope.emplace();
                EXPECT_EQ(read(), before);
                if (when == When::BetweenScopes) {
                    scope.reset();
                    c.make(k, parent, name, id);
                    scope.emplace();
                } else {
                    c.make(k, parent, name, id);
                }
                if (::testing::Test::HasFatalFailure())
                    return;
                const std::string after = held();
                EXPECT_NE(after, before);
                // In a scope, another connection's change waits for the scope's end; this connection's
                // own writes show at once.
                const bool seen = when != When::InAScope || c.by == By::ThisConnection;
                EXPECT_EQ(read(), seen ? after : before);
                EXPECT_EQ(read(), seen ? after : before); // again: answered from what the first read kept
            }
            EXPECT_EQ(read(), held());
            RegReadScope next;
            EXPECT_EQ(read(), held());
        }
}

// Reads in a scope give what the same reads give outside one: every type and its bytes, the names
// compared without case (also beyond ASCII), the default value, names that are no valid text, the
// merged classes view, and the enumeration in its order.
TEST_F(RegistryReliability, ReadsInAScopeAnswerAsReadsOutsideOne) {
    RegKey k;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Same", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    const QString lone = QString(QChar(0xD800)) + "x";
    const QString nul = QString("a") + QChar(0) + "b";
    const struct {
        QString name;
        RegValue value;
    } stored[] = {
        {"Text", RegValue::fromString("t")},
        {"Expand", RegValue::fromString("%HOME%", REG_EXPAND_SZ)},
        {"Bytes", RegValue::fromBinary(QByteArray("\0\x01", 2))},
        {"Empty", RegValue::fromBinary(QByteArray())},
        {"Number", RegValue::fromDword(9)},
        {"Big", RegValue::fromQword(1ull << 40)},
        {"List", RegValue::fromMultiString({"a", "b"})},
        {"Odd", RegValue{12345, QByteArray("z")}},
        {"", RegValue::fromString("default")},
        {QString::fromUtf8("\xc3\x84rger \xce\xa3"), RegValue::fromDword(1)},
        {QString::fromUtf8("\xf0\x9f\x98\x80"), RegValue::fromDword(2)},
        {lone, RegValue::fromDword(3)},
        {nul, RegValue::fromDword(4)},
    };
    for (const auto& s : stored)
        ASSERT_EQ(k.setValue(s.name, s.value), ERROR_SUCCESS) << qPrintable(s.name);
    const QStringList asked{"Text", "TEXT", "expand", "bytes", "EMPTY", "number", "big", "list", "odd", "", "none",
                            QString::fromUtf8("\xc3\xa4RGER \xcf\x83"), QString::fromUtf8("\xc3\xa4rger \xcf\x82"),
                            QString::fromUtf8("\xf0\x9f\x98\x80"), lone, QString(QChar(0xDC00)) + "x", nul, "a",
                            QString(QChar(0xFFFD)) + "x"};
    RegKey user, machine, classes;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\Classes\\.same", KEY_ALL_ACCESS, user), ERROR_SUCCESS);
    ASSERT_EQ(RegKey::createKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.same", KEY_ALL_ACCESS, machine),
              ERROR_SUCCESS);
    ASSERT_EQ(user.setString("", "user"), ERROR_SUCCESS);
    ASSERT_EQ(machine.setString("", "machine"), ERROR_SUCCESS);
    ASSERT_EQ(machine.setString("Content Type", "text/x"), ERROR_SUCCESS);
    ASSERT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, ".same", KEY_READ, classes), ERROR_SUCCESS);
    const auto everything = [&] {
        QStringList out;
        for (const QString& n : asked)
            out << layerReads(k, n);
        for (const char* n : {"", "content type", "none"})
            out << layerReads(classes, n);
        QString name;
        RegValue v;
        for (uint32_t i = 0; k.enumValue(i, name, &v) == ERROR_SUCCESS; ++i)
            out << name + '=' + answer(ERROR_SUCCESS, v);
        return out;
    };
    const QStringList outside = everything();
    EXPECT_EQ(outside[0], answer(ERROR_SUCCESS, RegValue::fromString("t")));
    EXPECT_EQ(outside[int(asked.indexOf("none"))], "no value");
    EXPECT_EQ(outside.size(), asked.size() + 3 + qsizetype(std::size(stored)));
    const std::string expected = outside.join(" | ").toStdString();
    for (int pass = 0; pass < 2; ++pass) {
        RegReadScope reading;
        EXPECT_EQ(everything().join(" | ").toStdString(), expected);
        EXPECT_EQ(everything().join(" | ").toStdString(), expected);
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

// A settings database that cannot be made because its disk is full says so, not "disk I/O error" (a small
// file system mounted and filled for the test, where the test may mount one).
TEST_F(RegistryReliability, FullDiskIsNamed) {
    const QString mountpoint = QFileInfo(userDb).absolutePath() + QStringLiteral("/small");
    ASSERT_TRUE(QDir().mkpath(mountpoint));
    if (geteuid() != 0 || QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                      QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                                      QStringLiteral("tmpfs"), mountpoint}) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
    } unmount{mountpoint};
    {
        QFile fill(mountpoint + QStringLiteral("/fill"));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size() && fill.flush()) {
        }
    }
    const QString db = mountpoint + QStringLiteral("/registry.db");
    qputenv(platform::Registry::UserDbVariable, QFile::encodeName(db));
    Registry::reset();
    QString message;
    EXPECT_NE(Registry::checkDatabases(&message), ERROR_SUCCESS);
    EXPECT_TRUE(message.contains(QLatin1String("no space is left on the disk"))) << qPrintable(message);
    qputenv(platform::Registry::UserDbVariable, QFile::encodeName(userDb));
    Registry::reset();
}
