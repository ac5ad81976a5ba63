// The registry layer's behaviour: typed values in the Windows byte layout, names without case, the
// result codes of each failure, enumeration, the hives and the merged classes view, file permissions.
#include "RegistryFixture.h"

#include <QFileInfo>
#include <sys/stat.h>

using namespace platform;

namespace {
// Uses EXPECT rather than ASSERT, so the test goes on with an unopened key on failure. Calls on
// that key then return ERROR_INVALID_HANDLE, as ResultCodes shows.
RegKey create(RegRoot root, const QString& path, uint32_t access = KEY_ALL_ACCESS) {
    RegKey k;
    EXPECT_EQ(RegKey::createKey(root, path, access, k), ERROR_SUCCESS) << qPrintable(path);
    return k;
}
} // namespace

using RegistryTest = RegistryFixture;

TEST_F(RegistryTest, ValuesKeepTypeAndBytes) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\Orvane\\Test");
    struct Case {
        const char* name;
        RegValue value;
        QByteArray bytes; // empty: not checked
    };
    // Strings are stored as UTF-16LE plus a two-byte terminator ("ab" → 6 bytes) and numbers
    // little-endian (0x12345678 → 78 56 34 12). In the multi-string, each item has its own
    // terminator and one more closes the list: "a\0", "bc\0", "\0" gives 12 bytes.
    const Case cases[] = {
        {"sz", RegValue::fromString("ab"), QByteArray("a\0b\0\0\0", 6)},
        {"empty", RegValue::fromString(""), QByteArray("\0\0", 2)},
        {"expand", RegValue::fromString("%HOME%/x", REG_EXPAND_SZ), {}},
        {"dword", RegValue::fromDword(0x12345678), QByteArray("\x78\x56\x34\x12", 4)},
        {"qword", RegValue::fromQword(0x1122334455667788ull), QByteArray("\x88\x77\x66\x55\x44\x33\x22\x11", 8)},
        {"binary", RegValue::fromBinary(QByteArray("\0\x01\xff", 3)), QByteArray("\0\x01\xff", 3)},
        {"multi", RegValue::fromMultiString({"a", "bc"}), QByteArray("a\0\0\0b\0c\0\0\0\0\0", 12)},
        {"", RegValue::fromString("default value"), {}},
        {"unicode \u017c\u00f3\u0142w", RegValue::fromString(QString::fromUtf8("\xc5\xbc\xc3\xb3\xc5\x82w \xf0\x9f\x98\x80")), {}},
    };
    for (const Case& c : cases)
        ASSERT_EQ(k.setValue(QString::fromUtf8(c.name), c.value), ERROR_SUCCESS) << c.name;
    Registry::reset(); // read back from the file, not from anything cached
    RegKey r;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Orvane\\Test", KEY_READ, r), ERROR_SUCCESS);
    for (const Case& c : cases) {
        RegValue v;
        ASSERT_EQ(r.queryValue(QString::fromUtf8(c.name), v), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
        // Only cases with bytes listed compare the raw data; the others compare type and data
        // through RegValue's equality.
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(v.data, c.bytes) << c.name;
        }
    }
    RegValue multi;
    r.queryValue("multi", multi);
    EXPECT_EQ(multi.toMultiString(), QStringList({"a", "bc"}));
    QString s;
    // The empty name addresses the key's default value.
    EXPECT_EQ(r.queryString("", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "default value");
    uint32_t d = 0;
    EXPECT_EQ(r.queryDword("dword", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 0x12345678u);
    // Typed readers refuse a value of another type instead of guessing.
    EXPECT_EQ(r.queryDword("sz", d), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(r.queryString("dword", s), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, StringWithoutTerminatorReadsWhole) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\T");
    // Two UTF-16 units with no terminator; the whole data is read as the text.
    RegValue raw{REG_SZ, QByteArray("a\0b\0", 4)};
    ASSERT_EQ(k.setValue("raw", raw), ERROR_SUCCESS);
    QString s;
    ASSERT_EQ(k.queryString("raw", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "ab");
    RegValue odd{REG_SZ, QByteArray("a\0b", 3)}; // an odd byte count drops the half unit
    ASSERT_EQ(k.setValue("odd", odd), ERROR_SUCCESS);
    ASSERT_EQ(k.queryString("odd", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "a");
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirCase) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\Orvane\\Tagsmith Lite v6\\Editor");
    ASSERT_EQ(k.setDword("WindowWidth", 800), ERROR_SUCCESS);
    RegKey other;
    // Every path segment is matched without case against the key created above.
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "SOFTWARE\\orvane\\TAGSMITH LITE V6\\editor", KEY_ALL_ACCESS, other),
              ERROR_SUCCESS);
    uint32_t w = 0;
    EXPECT_EQ(other.queryDword("windowwidth", w), ERROR_SUCCESS);
    EXPECT_EQ(w, 800u);
    // Writing under another spelling replaces the value and keeps the first spelling.
    ASSERT_EQ(other.setDword("WINDOWWIDTH", 1024), ERROR_SUCCESS);
    QStringList names;
    ASSERT_EQ(k.valueNames(names), ERROR_SUCCESS);
    // Only one value exists after the write under another spelling, and it is listed with its
    // first spelling.
    EXPECT_EQ(names, QStringList{"WindowWidth"});
    EXPECT_EQ(k.queryDword("WindowWidth", w), ERROR_SUCCESS);
    EXPECT_EQ(w, 1024u);
    RegKey parent;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "software\\orvane", KEY_READ, parent), ERROR_SUCCESS);
    ASSERT_EQ(parent.subKeyNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, QStringList{"Tagsmith Lite v6"});
    // Creating under another spelling opens the existing key.
    uint32_t disp = 0;
    RegKey again;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "software\\ORVANE", KEY_READ, again, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, PathsAndDisposition) {
    uint32_t disp = 0;
    RegKey k;
    // Leading and trailing backslashes are dropped from the stored path.
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "\\Software\\A\\B\\", KEY_ALL_ACCESS, k, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    EXPECT_EQ(k.path(), "Software\\A\\B");
    RegKey sub;
    // A relative path of two segments creates the missing C along the way; the disposition
    // describes the call as a whole.
    ASSERT_EQ(k.createSubKey("C\\D", KEY_ALL_ACCESS, sub, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    EXPECT_EQ(sub.path(), "Software\\A\\B\\C\\D");
    RegKey same;
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\A\\B\\C\\D", KEY_READ, same), ERROR_SUCCESS);
    RegKey root;
    // The empty path opens the hive root itself, which lists only the key this test made.
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "", KEY_READ, root), ERROR_SUCCESS);
    QStringList names;
    root.subKeyNames(names);
    EXPECT_EQ(names, QStringList{"Software"});
}

TEST_F(RegistryTest, ResultCodes) {
    RegKey rw = create(HKEY_CURRENT_USER, "Software\\Codes\\Child");
    rw.setString("v", "x");
    RegKey parent = create(HKEY_CURRENT_USER, "Software\\Codes");
    RegKey readOnly;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Codes\\Child", KEY_READ, readOnly), ERROR_SUCCESS);
    RegKey queryOnly;
    // KEY_QUERY_VALUE alone lacks the right to enumerate, so enumKey is refused rather than
    // answering with a name.
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Codes", KEY_QUERY_VALUE, queryOnly), ERROR_SUCCESS);
    // Never opened, so every call on it answers ERROR_INVALID_HANDLE.
    RegKey closed;
    RegValue v;
    QString name;
    RegKey out;

    struct Case {
        const char* what;
        RegResult got;
        RegResult expected;
    };
    // A braced list evaluates its entries in order, so each call runs against the state the
    // earlier ones left. For example, "Software" still has Codes and Child when its deletion of
    // Codes is refused.
    const Case cases[] = {
        {"open a missing key", RegKey::openKey(HKEY_CURRENT_USER, "Software\\Nope", KEY_READ, out), ERROR_FILE_NOT_FOUND},
        {"query a missing value", rw.queryValue("nope", v), ERROR_FILE_NOT_FOUND},
        {"delete a missing value", rw.deleteValue("nope"), ERROR_FILE_NOT_FOUND},
        {"query on a closed key", closed.queryValue("v", v), ERROR_INVALID_HANDLE},
        {"write on a closed key", closed.setString("v", "x"), ERROR_INVALID_HANDLE},
        {"write without the right", readOnly.setString("v", "y"), ERROR_ACCESS_DENIED},
        {"delete without the right", readOnly.deleteValue("v"), ERROR_ACCESS_DENIED},
        {"create below without the right", readOnly.createSubKey("X", KEY_READ, out), ERROR_ACCESS_DENIED},
        {"enumerate without the right", queryOnly.enumKey(0, name), ERROR_ACCESS_DENIED},
        {"enumerate past the end", parent.enumKey(1, name), ERROR_NO_MORE_ITEMS},
        {"values past the end", rw.enumValue(1, name), ERROR_NO_MORE_ITEMS},
        {"empty segment in a path", RegKey::openKey(HKEY_CURRENT_USER, "Software\\\\Codes", KEY_READ, out), ERROR_BADKEY},
        {"segment over 255 units", RegKey::createKey(HKEY_CURRENT_USER, QString(256, 'k'), KEY_READ, out), ERROR_BADKEY},
        {"delete a key that has subkeys", RegKey(create(HKEY_CURRENT_USER, "Software")).deleteSubKey("Codes"),
         ERROR_ACCESS_DENIED},
        {"delete a missing key", parent.deleteSubKey("Nope"), ERROR_FILE_NOT_FOUND},
        {"no root", RegKey::openKey(RegRoot::None, "x", KEY_READ, out), ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // The value survived the refused writes.
    QString s;
    EXPECT_EQ(rw.queryString("v", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "x");
}

TEST_F(RegistryTest, KeyDeletedUnderAnOpenHandle) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\Gone\\Deep");
    ASSERT_EQ(k.setString("a", "1"), ERROR_SUCCESS);
    RegKey top = create(HKEY_CURRENT_USER, "Software");
    // The tree holding k's key is removed while k is still held. Each later call on k answers
    // ERROR_KEY_DELETED, and createSubKey does not bring the key back.
    ASSERT_EQ(top.deleteTree("Gone"), ERROR_SUCCESS);
    RegValue v;
    RegKey out;
    EXPECT_EQ(k.setString("a", "2"), ERROR_KEY_DELETED);
    EXPECT_EQ(k.queryValue("a", v), ERROR_KEY_DELETED);
    EXPECT_EQ(k.deleteValue("a"), ERROR_KEY_DELETED);
    EXPECT_EQ(k.createSubKey("x", KEY_ALL_ACCESS, out), ERROR_KEY_DELETED);
    // Nothing was written into a key that no longer exists.
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Gone", KEY_READ, out), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, EnumerationOrderAndInfo) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\Enum");
    for (const char* n : {"beta", "Alpha", "gamma"}) {
        RegKey s;
        ASSERT_EQ(k.createSubKey(n, KEY_ALL_ACCESS, s), ERROR_SUCCESS);
    }
    for (const char* n : {"zeta", "Eta", "theta"})
        ASSERT_EQ(k.setString(n, n), ERROR_SUCCESS);
    QStringList names;
    // Indexes run until ERROR_NO_MORE_ITEMS; any other failure stops the test.
    for (uint32_t i = 0;; ++i) {
        QString n;
        RegResult r = k.enumKey(i, n);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        names << n;
    }
    // Subkeys come back sorted without case, "Alpha" before "beta", while values keep the order
    // they were written in.
    EXPECT_EQ(names, QStringList({"Alpha", "beta", "gamma"}));
    ASSERT_EQ(k.valueNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, QStringList({"zeta", "Eta", "theta"}));
    RegKeyInfo info;
    ASSERT_EQ(k.queryInfo(info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 3u);
    EXPECT_EQ(info.values, 3u);
    // Name lengths count UTF-16 units without a terminator: "Alpha", "gamma" and "theta" each have
    // 5. maxValueLen counts bytes instead.
    EXPECT_EQ(info.maxSubKeyLen, 5u);
    EXPECT_EQ(info.maxValueNameLen, 5u);
    EXPECT_EQ(info.maxValueLen, 12u); // "theta" with its terminator
    EXPECT_TRUE(k.hasSubKeys());
}

TEST_F(RegistryTest, RenameAndDelete) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\R");
    k.setDword("old", 7);
    k.setString("other", "o");
    EXPECT_EQ(k.renameValue("old", "other"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(k.renameValue("missing", "x"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(k.renameValue("OLD", "New"), ERROR_SUCCESS);
    uint32_t d = 0;
    EXPECT_EQ(k.queryDword("new", d), ERROR_SUCCESS);
    EXPECT_EQ(d, 7u);
    EXPECT_FALSE(k.valueExists("old"));
    ASSERT_EQ(k.renameValue("new", "NEW"), ERROR_SUCCESS); // a change of case only
    QStringList names;
    k.valueNames(names);
    EXPECT_EQ(names, QStringList({"NEW", "other"})); // the value keeps its place

    ASSERT_EQ(k.deleteValue("Other"), ERROR_SUCCESS);
    EXPECT_FALSE(k.valueExists("other"));

    RegKey a = create(HKEY_CURRENT_USER, "Software\\R\\a\\b\\c");
    a.setString("x", "y");
    RegKey leaf = create(HKEY_CURRENT_USER, "Software\\R\\leaf");
    EXPECT_EQ(k.deleteSubKey("leaf"), ERROR_SUCCESS);
    // deleteSubKey removes only a key without subkeys, while deleteTree removes a chain with its
    // values.
    ASSERT_EQ(k.deleteTree("a"), ERROR_SUCCESS);
    RegKey out;
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\R\\a\\b\\c", KEY_READ, out), ERROR_FILE_NOT_FOUND);
    // An empty path empties the key itself and keeps it.
    create(HKEY_CURRENT_USER, "Software\\R\\again");
    ASSERT_EQ(k.deleteTree(""), ERROR_SUCCESS);
    k.subKeyNames(names);
    EXPECT_TRUE(names.isEmpty());
    k.valueNames(names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\R", KEY_READ, out), ERROR_SUCCESS);
}

TEST_F(RegistryTest, UserDatabaseIsPrivate) {
    create(HKEY_CURRENT_USER, "Software\\P").setString("secret", "s");
    struct stat sb {};
    ASSERT_EQ(::stat(QFile::encodeName(userDb).constData(), &sb), 0);
    // Only the owner may read or write the user's database, and its folder grants nothing to group
    // or others.
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(userDb).absolutePath()).constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0077, 0u);
}

TEST_F(RegistryTest, MissingMachineDatabaseReadsEmpty) {
    RegKey k;
    EXPECT_EQ(RegKey::openKey(HKEY_LOCAL_MACHINE, "Software\\Orvane", KEY_READ, k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegKey::openKey(HKEY_USERS, ".DEFAULT\\Software", KEY_READ, k), ERROR_FILE_NOT_FOUND);
    // With no machine file, the hive root still opens empty, and the check below reports success.
    ASSERT_EQ(RegKey::openKey(HKEY_LOCAL_MACHINE, "", KEY_READ, k), ERROR_SUCCESS);
    EXPECT_FALSE(k.hasSubKeys());
    EXPECT_FALSE(QFileInfo::exists(machineDb)); // reading made no file
    EXPECT_EQ(Registry::checkDatabases(), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ReadOnlyMachineDatabaseDeniesWrites) {
    // An administrator sets defaults...
    create(HKEY_USERS, ".DEFAULT\\Software\\Orvane").setDword("Flag", 1);
    create(HKEY_LOCAL_MACHINE, "Software\\Orvane").setString("InstallDir", "/opt/x");
    // ...which a normal user reads and may not change.
    machineReadOnly();
    RegKey k;
    ASSERT_EQ(RegKey::openKey(HKEY_USERS, ".DEFAULT\\Software\\Orvane", KEY_READ, k), ERROR_SUCCESS);
    uint32_t f = 0;
    EXPECT_EQ(k.queryDword("Flag", f), ERROR_SUCCESS);
    EXPECT_EQ(f, 1u);
    RegKey w;
    // Neither full access nor KEY_READ | KEY_SET_VALUE is granted on the machine hive once it is
    // read-only, while reading .DEFAULT still works.
    EXPECT_EQ(RegKey::openKey(HKEY_LOCAL_MACHINE, "Software\\Orvane", KEY_ALL_ACCESS, w), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegKey::createKey(HKEY_LOCAL_MACHINE, "Software\\New", KEY_ALL_ACCESS, w), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegKey::openKey(HKEY_LOCAL_MACHINE, "Software\\Orvane", KEY_READ | KEY_SET_VALUE, w),
              ERROR_ACCESS_DENIED);
    // The user's own hive is unaffected.
    create(HKEY_CURRENT_USER, "Software\\Orvane").setDword("Flag", 0);
}

TEST_F(RegistryTest, ClassesRootMergesUserOverMachine) {
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.htm").setString("", "htmlfile");
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.htm").setString("Content Type", "text/html");
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\htmlfile\\shell\\open");
    create(HKEY_CURRENT_USER, "Software\\Classes\\.htm").setString("", "quorin.htm");
    create(HKEY_CURRENT_USER, "Software\\Classes\\quorin.htm");

    RegKey k;
    // ".HTM" finds the class without case. The default value comes from the user's key, and
    // "Content Type", which only the machine has, shows through.
    ASSERT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, ".HTM", KEY_READ, k), ERROR_SUCCESS);
    QString s;
    EXPECT_EQ(k.queryString("", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "quorin.htm");
    EXPECT_EQ(k.queryString("content type", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "text/html");
    RegKey root;
    ASSERT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, "", KEY_READ, root), ERROR_SUCCESS);
    QStringList names;
    ASSERT_EQ(root.subKeyNames(names), ERROR_SUCCESS);
    // Subkey names of both hives are merged: ".htm", present in both, is listed once, and the
    // whole list is sorted.
    EXPECT_EQ(names, QStringList({".htm", "htmlfile", "quorin.htm"}));
    RegKey open;
    EXPECT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open", KEY_READ, open), ERROR_SUCCESS);

    // Writes to a class the user has go to the user's classes.
    machineReadOnly();
    RegKey w;
    ASSERT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, ".htm", KEY_ALL_ACCESS, w), ERROR_SUCCESS);
    ASSERT_EQ(w.setString("PerceivedType", "text"), ERROR_SUCCESS);
    RegKey user;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Classes\\.htm", KEY_READ, user), ERROR_SUCCESS);
    EXPECT_TRUE(user.valueExists("PerceivedType"));
    RegKey sub;
    // quorin.htm exists only for the user, so the new subkeys are created in the user's classes.
    EXPECT_EQ(RegKey::createKey(HKEY_CLASSES_ROOT, "quorin.htm\\shell\\Edit", KEY_ALL_ACCESS, sub), ERROR_SUCCESS);
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Classes\\quorin.htm\\shell\\Edit", KEY_READ, user),
              ERROR_SUCCESS);
    // A class only the machine has cannot be changed by a normal user; new classes go to the machine too.
    EXPECT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, "htmlfile", KEY_ALL_ACCESS, w), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegKey::createKey(HKEY_CLASSES_ROOT, ".php", KEY_ALL_ACCESS, w), ERROR_ACCESS_DENIED);
    // Deleting takes the user's value first; the machine's shows through again.
    ASSERT_EQ(RegKey::openKey(HKEY_CLASSES_ROOT, ".htm", KEY_ALL_ACCESS, w), ERROR_SUCCESS);
    // The user's default value is removed first, so the machine's "htmlfile" shows through. A
    // second deletion would reach the read-only machine value and is refused.
    ASSERT_EQ(w.deleteValue(""), ERROR_SUCCESS);
    EXPECT_EQ(w.queryString("", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "htmlfile");
    EXPECT_EQ(w.deleteValue(""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, ClassesRootWritesToMachineForAnAdministrator) {
    RegKey k;
    // The machine hive is writable in this test, so a new class is created in the machine's
    // classes and nothing appears in the user's.
    ASSERT_EQ(RegKey::createKey(HKEY_CLASSES_ROOT, ".css\\OpenWithProgids", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    ASSERT_EQ(k.setString("quorin.css", ""), ERROR_SUCCESS);
    RegKey m;
    EXPECT_EQ(RegKey::openKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.css\\OpenWithProgids", KEY_READ, m),
              ERROR_SUCCESS);
    EXPECT_TRUE(m.valueExists("quorin.css"));
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Classes\\.css", KEY_READ, m), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DatabasePathsFromEnvironment) {
    // These two paths match while the fixture's variables are set. Once they are unset, the user
    // path is built from XDG_CONFIG_HOME and the machine path from the first entry of
    // XDG_CONFIG_DIRS.
    EXPECT_EQ(Registry::userDatabasePath(), userDb);
    EXPECT_EQ(Registry::machineDatabasePath(), machineDb);
    const QByteArray home = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
    qunsetenv(Registry::UserDbVariable);
    qunsetenv(Registry::MachineDbVariable);
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    qputenv("XDG_CONFIG_DIRS", "/tmp/etc-a:/tmp/etc-b");
    EXPECT_EQ(Registry::userDatabasePath(), "/tmp/cfg/Orvane/registry.db");
    EXPECT_EQ(Registry::machineDatabasePath(), "/tmp/etc-a/Orvane/registry.db");
    qputenv("XDG_CONFIG_HOME", home);
    qputenv("XDG_CONFIG_DIRS", dirs);
}

TEST_F(RegistryTest, BatchLandsWholeOrNotAtAll) {
    RegKey k = create(HKEY_CURRENT_USER, "Software\\Batch");
    {
        // While the batch is open, every write on this hive joins it until commit. Writes made
        // outside a batch land at once.
        RegTransaction batch(HKEY_CURRENT_USER);
        ASSERT_EQ(batch.result(), ERROR_SUCCESS);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(k.setDword("n" + QString::number(i), uint32_t(i)), ERROR_SUCCESS);
        RegKey sub;
        ASSERT_EQ(k.createSubKey("Sub", KEY_ALL_ACCESS, sub), ERROR_SUCCESS); // a multi-step write inside
        ASSERT_EQ(k.renameValue("n0", "zero"), ERROR_SUCCESS);
        // A refused rename does not end the batch; the commit below still lands the 50 values, the
        // subkey and the rename.
        EXPECT_EQ(k.renameValue("n1", "n2"), ERROR_ALREADY_EXISTS); // a refused step leaves the batch usable
        ASSERT_EQ(batch.commit(), ERROR_SUCCESS);
    }
    {
        RegTransaction batch(HKEY_CURRENT_USER);
        ASSERT_EQ(k.setDword("lost", 1), ERROR_SUCCESS);
        ASSERT_EQ(k.deleteTree("Sub"), ERROR_SUCCESS);
        // A second batch on the same hive while one is open is refused with
        // ERROR_INVALID_PARAMETER.
        EXPECT_EQ(RegTransaction(HKEY_CURRENT_USER).result(), ERROR_INVALID_PARAMETER); // no nesting
    } // not committed
    // Reads come back from the file: 50 names, because n0 became "zero", and "lost" is absent.
    // "Sub" is still there because the uncommitted deleteTree was undone with the batch.
    Registry::reset();
    RegKey r;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\Batch", KEY_READ, r), ERROR_SUCCESS);
    QStringList names;
    r.valueNames(names);
    EXPECT_EQ(names.size(), 50);
    EXPECT_TRUE(r.valueExists("zero"));
    EXPECT_FALSE(r.valueExists("lost"));
    RegKey sub;
    EXPECT_EQ(r.openSubKey("Sub", KEY_READ, sub), ERROR_SUCCESS);
}
