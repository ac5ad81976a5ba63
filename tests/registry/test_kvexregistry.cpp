// The settings registry object: the ".DEFAULT" fallback and its write-back, readers that keep the
// caller's default, writers and deleters that answer with results, and the plain text functions.
#include "KvexRegistryExW.h"
#include "RegistryFixture.h"

using namespace platform;

namespace {
// The one key path used on both sides: under HKEY_CURRENT_USER directly, and under HKEY_USERS
// after the ".DEFAULT\\" prefix that putDefault adds.
const char16_t* const kKey = u"Software\\Orvane\\Tagsmith Lite v6";

// Creates the key, or opens it if it is already there, with full access and stores one value. An
// ASSERT failing here returns from put only, not from the calling test.
void put(RegRoot root, const QString& path, const QString& name, const RegValue& v) {
    RegKey k;
    ASSERT_EQ(RegKey::createKey(root, path, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    ASSERT_EQ(k.setValue(name, v), ERROR_SUCCESS);
}

// The value of the user's key afterwards, or nullopt.
std::optional<RegValue> userValue(const QString& name) {
    RegKey k;
    RegValue v;
    // Any failure, whether the key cannot be opened or the value is missing, gives nullopt. A test
    // can then compare against an expected optional where {} means the value must be absent.
    if (RegKey::openKey(HKEY_CURRENT_USER, QString::fromUtf16(kKey), KEY_READ, k) != ERROR_SUCCESS ||
        k.queryValue(name, v) != ERROR_SUCCESS)
        return std::nullopt;
    return v;
}

void putDefault(const QString& name, const RegValue& v) {
    put(HKEY_USERS, QStringLiteral(".DEFAULT\\") + QString::fromUtf16(kKey), name, v);
}
} // namespace

using KvexRegistry = RegistryFixture;

TEST_F(KvexRegistry, IntegerFallbackAndWriteBack) {
    // own is the value stored in the user's key and fallback the one in .DEFAULT, with {} meaning
    // nothing is stored. options goes to the constructor, flags to ReadIntegerEx, and start is the
    // caller's default that v holds before the read.
    struct Case {
        const char* what;
        std::optional<RegValue> own, fallback;
        int32_t options, flags, start;
        int32_t expected;
        std::optional<RegValue> afterwards; // in the user's key
    };
    const RegValue d42 = RegValue::fromDword(42), d7 = RegValue::fromDword(7);
    // In the last case, " -12" from .DEFAULT is parsed despite the leading space and written back
    // as DWORD uint32_t(-12). A string the user already has keeps its string type, as the second
    // case shows.
    const Case cases[] = {
        {"own value wins, nothing written", d42, d7, 1, 1, 0, 42, d42},
        {"string holding a number", RegValue::fromString("42"), {}, 1, 1, 0, 42, RegValue::fromString("42")},
        {"string in hexadecimal", RegValue::fromString("$2A"), {}, 1, 0, 0, 42, RegValue::fromString("$2A")},
        {"string that is no number keeps the default", RegValue::fromString("4x2"), {}, 1, 1, 5, 5, RegValue::fromString("4x2")},
        {"binary data keeps the default", RegValue::fromBinary("\1\2\3\4"), {}, 1, 1, 5, 5, RegValue::fromBinary("\1\2\3\4")},
        {"missing: taken from .DEFAULT and written back", {}, d7, 1, 1, 0, 7, d7},
        {"missing: from .DEFAULT, flag 0 writes nothing", {}, d7, 1, 0, 0, 7, {}},
        {"missing everywhere: default written back", {}, {}, 1, 1, 9, 9, RegValue::fromDword(9)},
        {"without the option .DEFAULT is not read", {}, d7, 0, 1, 3, 3, RegValue::fromDword(3)},
        {"string number in .DEFAULT", {}, RegValue::fromString(" -12"), 1, 1, 0, -12, RegValue::fromDword(uint32_t(-12))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the layer holds from the previous case before both database files are
        // removed, so each case starts from empty hives.
        Registry::reset();
        QFile::remove(userDb);
        QFile::remove(machineDb);
        if (c.own)
            put(HKEY_CURRENT_USER, QString::fromUtf16(kKey), "Value", *c.own);
        if (c.fallback)
            putDefault("Value", *c.fallback);
        KvexRegistryExW reg(c.options);
        ASSERT_TRUE(reg.OpenKeyEx(kKey, true));
        // The mirror key only exists when putDefault created it, so the flag is set only when
        // option bit 1 is given and a fallback was stored.
        EXPECT_EQ((reg.Options() & KvexRegistryExW::MirrorKeyOpen) != 0, (c.options & 1) && c.fallback.has_value());
        int32_t v = c.start;
        // The read answers true in every case, even for text that is no number and for binary
        // data, where v keeps start (5 stays 5).
        EXPECT_TRUE(reg.ReadIntegerEx(u"Value", v, c.flags));
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(userValue("Value"), c.afterwards);
    }
}

TEST_F(KvexRegistry, BoolAlwaysWritesBackAndOtherRootsHaveNoFallback) {
    putDefault("Flag", RegValue::fromDword(1));
    {
        KvexRegistryExW reg(KvexRegistryExW::UseDefaultUser);
        ASSERT_TRUE(reg.OpenKeyEx(kKey, true));
        int32_t f = 0;
        reg.ReadBoolEx(u"Flag", f);
        EXPECT_EQ(f, 1);
        int32_t g = 1;
        reg.ReadBoolEx(u"Missing", g); // both lack it: the default is written
        EXPECT_EQ(g, 1);
    }
    EXPECT_EQ(userValue("Flag"), RegValue::fromDword(1));
    EXPECT_EQ(userValue("Missing"), RegValue::fromDword(1));

    // HKEY_LOCAL_MACHINE has a key of the same path whose value must not be mistaken for a default.
    put(HKEY_LOCAL_MACHINE, QString::fromUtf16(kKey), "Other", RegValue::fromDword(5));
    KvexRegistryExW reg(KvexRegistryExW::UseDefaultUser);
    // The root is changed before OpenKeyEx, and with HKEY_LOCAL_MACHINE the mirror stays closed
    // although UseDefaultUser is given and .DEFAULT holds Flag=1. "Flag" therefore misses and v
    // keeps 0, and flags 0 writes nothing back.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyEx(kKey, false));
    EXPECT_FALSE(reg.Options() & KvexRegistryExW::MirrorKeyOpen);
    int32_t v = 0;
    reg.ReadIntegerEx(u"Flag", v, 0);
    EXPECT_EQ(v, 0);
}

TEST_F(KvexRegistry, Strings) {
    put(HKEY_CURRENT_USER, QString::fromUtf16(kKey), "Long", RegValue::fromString("abcdefg"));
    putDefault("Preset", RegValue::fromString("from default"));
    KvexRegistryExW reg(KvexRegistryExW::UseDefaultUser);
    ASSERT_TRUE(reg.OpenKeyEx(kKey, true));
    // Five units with no terminator. With a size of 5, at most four characters and a terminator
    // are written, so "abcdefg" reads as "abcd" and fromUtf16 finds the end.
    char16_t buf[5] = {u'x', u'x', u'x', u'x', u'x'};
    reg.ReadStringEx(u"Long", buf, 5);
    EXPECT_EQ(QString::fromUtf16(buf), "abcd");

    StrStoreW s(u"unchanged");
    // "Preset" is missing from the user's key: the .DEFAULT text replaces "unchanged", and
    // WriteBackMissing copies it into the user's key.
    reg.ReadStringEx(u"Preset", s, KvexRegistryExW::WriteBackMissing);
    EXPECT_EQ(s.toQString(), "from default");
    EXPECT_EQ(userValue("Preset"), RegValue::fromString("from default"));

    // Flags 1 and 2 with an empty default write nothing; with a text they write it.
    StrStoreW empty;
    reg.ReadStringEx(u"NoneA", empty, KvexRegistryExW::WriteBackMissing | KvexRegistryExW::WriteBackNotEmpty);
    EXPECT_FALSE(userValue("NoneA"));
    StrStoreW text(u"given");
    reg.ReadStringEx(u"NoneB", text, KvexRegistryExW::WriteBackMissing | KvexRegistryExW::WriteBackNotEmpty);
    EXPECT_EQ(userValue("NoneB"), RegValue::fromString("given"));
    // A number where a string is expected keeps the caller's text.
    put(HKEY_CURRENT_USER, QString::fromUtf16(kKey), "Number", RegValue::fromDword(3));
    StrStoreW keep(u"keep");
    // The value exists as a DWORD, so it is neither missing nor text, and the store keeps its
    // text.
    reg.ReadStringEx(u"Number", keep, 1);
    EXPECT_EQ(keep.toQString(), "keep");
}

TEST_F(KvexRegistry, WritersAndDeletersAnswerWithResults) {
    {
        KvexRegistryExW reg;
        ASSERT_TRUE(reg.OpenKeyEx(kKey, true));
        EXPECT_TRUE(reg.WriteIntegerEx(u"n", 5));
        EXPECT_TRUE(reg.WriteBoolEx(u"b", 7));
        EXPECT_TRUE(reg.WriteStringEx(u"s", StrStoreW(u"text")));
        EXPECT_TRUE(reg.DeleteValueEx(u"n"));
        EXPECT_TRUE(reg.DeleteValueEx(u"never there"));
    }
    EXPECT_EQ(userValue("b"), RegValue::fromDword(1));
    EXPECT_FALSE(userValue("n"));

    // A read-only key: writes fail, and a deletion that did not happen says so.
    put(HKEY_LOCAL_MACHINE, "Software\\Orvane", "Keep", RegValue::fromDword(1));
    machineReadOnly();
    KvexRegistryExW reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // After machineReadOnly, asking for full access to the machine key fails. The read-only open
    // on the next line is the only way in.
    EXPECT_FALSE(reg.OpenKeyEx(u"Software\\Orvane", false)); // all access is refused
    ASSERT_TRUE(reg.OpenKeyReadOnlyEx(u"Software\\Orvane"));
    EXPECT_FALSE(reg.WriteIntegerEx(u"x", 1));
    EXPECT_FALSE(reg.WriteStringEx(u"x", u"y"));
    EXPECT_FALSE(reg.DeleteValueEx(u"Keep"));
    EXPECT_FALSE(reg.DeleteKeyEx(u"\\Software\\Orvane"));
    // Creating a key in the read-only machine hive fails, so OpenKeyEx with create answers false.
    EXPECT_FALSE(reg.OpenKeyEx(u"Software\\Cannot\\Create", true));
}

TEST_F(KvexRegistry, DeleteKeyIfEmpty) {
    put(HKEY_CURRENT_USER, "Software\\E\\WithValue", "v", RegValue::fromDword(1));
    put(HKEY_CURRENT_USER, "Software\\E\\WithSubkey\\Child", "v", RegValue::fromDword(1));
    RegKey empty;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, "Software\\E\\Empty", KEY_ALL_ACCESS, empty), ERROR_SUCCESS);
    // Closed so no handle of this test stays on the key that DeleteKeyIfEmpty is expected to
    // remove.
    empty.close();
    KvexRegistryExW reg;
    EXPECT_FALSE(reg.DeleteKeyIfEmpty(u"Software\\E\\WithValue"));
    EXPECT_FALSE(reg.DeleteKeyIfEmpty(u"Software\\E\\WithSubkey")); // its subkey's data stays
    EXPECT_TRUE(reg.DeleteKeyIfEmpty(u"Software\\E\\Empty"));
    EXPECT_FALSE(reg.DeleteKeyIfEmpty(u"Software\\E\\Missing"));
    RegKey k;
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\E\\WithValue", KEY_READ, k), ERROR_SUCCESS);
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\E\\WithSubkey\\Child", KEY_READ, k), ERROR_SUCCESS);
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, "Software\\E\\Empty", KEY_READ, k), ERROR_FILE_NOT_FOUND);
}

TEST_F(KvexRegistry, PlainTextFunctions) {
    const char16_t* path = u"Software\\Classes\\.htm\\shell\\Edit";
    EXPECT_TRUE(WriteRegistryText(u"", u"&Edit with Quorin", HKEY_CURRENT_USER, path));
    StrStoreW s(u"fallback");
    EXPECT_TRUE(ReadRegistryText(u"", s, false, HKEY_CURRENT_USER, path));
    EXPECT_EQ(s.toQString(), "&Edit with Quorin");
    // Missing without create: null; with create the text is written and read back.
    EXPECT_FALSE(QueryRegistryText(u"Missing", u"x", HKEY_CURRENT_USER, path, false));
    auto made = QueryRegistryText(u"Missing", u"made", HKEY_CURRENT_USER, path, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromUtf16(made.get()), "made");
    // Data without a terminator, of an odd size, still gives a terminated text.
    put(HKEY_CURRENT_USER, QString::fromUtf16(path), "raw", RegValue{REG_BINARY, QByteArray("a\0b\0c", 5)});
    auto raw = QueryRegistryText(u"raw", nullptr, HKEY_CURRENT_USER, path, false);
    ASSERT_TRUE(raw);
    // The 5 bytes hold two whole UTF-16 units "ab" plus one odd byte. The odd byte is dropped and
    // a terminator is added.
    EXPECT_EQ(QString::fromUtf16(raw.get()), "ab");

    EXPECT_TRUE(RemoveRegistryKey(HKEY_CURRENT_USER, u"Software\\Missing\\Key"));
    EXPECT_FALSE(RemoveRegistryKey(HKEY_CURRENT_USER, u"Software\\Classes\\.htm")); // has subkeys
    EXPECT_TRUE(RemoveRegistryKey(HKEY_CURRENT_USER, path));
    RegKey k;
    EXPECT_EQ(RegKey::openKey(HKEY_CURRENT_USER, QString::fromUtf16(path), KEY_READ, k), ERROR_FILE_NOT_FOUND);
    // A key a normal user may read but not change cannot be removed.
    put(HKEY_LOCAL_MACHINE, "Software\\Classes\\x", "v", RegValue::fromDword(1));
    machineReadOnly();
    EXPECT_FALSE(RemoveRegistryKey(HKEY_LOCAL_MACHINE, u"Software\\Classes\\x"));
    EXPECT_FALSE(WriteRegistryText(u"v", u"w", HKEY_LOCAL_MACHINE, u"Software\\Classes\\x"));
}

// A "$" or "0x" prefix reads hexadecimal, and "$FFFFFFFF" fills all 32 bits to give -1. Decimal
// 2147483648 exceeds int32_t and fails. A leading space is taken but a trailing one is not.
TEST(RegistryStrToInt, TakesWhatTheClassLibraryTakes) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"42", true, 42},       {"  -7", true, -7},     {"+3", true, 3},
        {"$1F", true, 31},      {"0x1f", true, 31},     {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"", false, 0},       {"4 ", false, 0},
        {"x1", false, 0},       {"-", false, 0},        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        // v is checked only for accepted text; its value after a failure is not part of the rule.
        EXPECT_EQ(RegistryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
