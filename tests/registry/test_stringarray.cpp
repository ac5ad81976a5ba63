// History lists: the addString rules, the stored entry form, and the registry round trip with the
// ".DEFAULT" fallback, counts and bounds.
#include "RegistryFixture.h"
#include "StringArrayStoreW.h"
#include "StoredStringArray.h"

#include <functional>

using namespace platform;
using S = StringArrayStoreW;

namespace {
// Collects the texts of all entries, in list order, so each test can compare a whole list with one
// QStringList.
QStringList texts(const S& list) {
    QStringList l;
    list.copyToStrings(l);
    return l;
}
// Appends each entry with AddAtEnd, so the list reads in the given order unless the list's maximum
// refuses an append.
void fill(S& l, std::initializer_list<const char16_t*> entries) {
    for (const char16_t* e : entries)
        l.addString(e, nullptr, S::AddAtEnd);
}
} // namespace

// Each case seeds a list, sets its maximum, makes one addString call, and checks the return value,
// the index written and the resulting texts.
TEST(StringArray, AddStringRules) {
    struct Case {
        const char* what;
        std::vector<const char16_t*> before;
        int32_t maximum;
        const char16_t* text;
        int32_t flags;
        // result is what addString returns and index is what it writes back; index stays -1
        // whenever nothing is inserted, even when result is 1, as in "empty counted as success".
        int32_t result, index;
        QStringList after;
    };
    // For the compare-before-paren case, the first seeded entry shares the text before "(" with
    // this one and is removed. "Mozilla/5.0", which has no comment, stays in the list.
    const char16_t* firefox = u"Mozilla/5.0 (X11; Linux) Firefox/115";
    // Trace of the first case: with a maximum of 3, putting d in front of c,b,a gives d,c,b,a, and
    // trimming drops a, so d lands at index 0. In the last case, "a" at index 1 goes before "A" is
    // appended, so the reported index is 2, not 3.
    const Case cases[] = {
        {"front insert keeps the bound", {u"c", u"b", u"a"}, 3, u"d", 0, 1, 0, {"d", "c", "b"}},
        {"at the end", {u"a"}, 3, u"b", S::AddAtEnd, 1, 1, {"a", "b"}},
        {"equal without case goes", {u"index.htm"}, 20, u"Index.htm", S::AddRemoveEqual, 1, 0, {"Index.htm"}},
        {"case-sensitive keeps both", {u"index.htm"}, 20, u"Index.htm", S::AddRemoveEqual | S::AddCaseSensitive, 1, 0,
         {"Index.htm", "index.htm"}},
        {"old spelling wins", {u"index.htm"}, 20, u"Index.htm", S::AddRemoveEqual | S::AddTakeOldSpelling, 1, 0,
         {"index.htm"}},
        {"product token before the comment",
         {u"Mozilla/5.0 (Windows NT 10.0) Firefox/115", u"Opera/9.80 (Windows)", u"Mozilla/5.0"}, 20, firefox,
         S::AddRemoveEqual | S::AddCompareBeforeParen, 1, 0,
         {QString::fromUtf16(firefox), "Opera/9.80 (Windows)", "Mozilla/5.0"}},
        {"only if new: already there", {u"a", u"b"}, 20, u"B", S::AddIfNew, 0, -1, {"a", "b"}},
        {"only if new, case-sensitive", {u"a", u"b"}, 20, u"B", S::AddIfNew | S::AddCaseSensitive, 1, 0, {"B", "a", "b"}},
        {"empty refused", {u"a"}, 20, u"", 0, 0, -1, {"a"}},
        {"empty counted as success", {u"a"}, 20, u"", S::AddEmptyIsSuccess, 1, -1, {"a"}},
        {"empty accepted", {u"a"}, 20, u"", S::AddAcceptEmpty, 1, 0, {"", "a"}},
        {"no trim", {u"b", u"a"}, 2, u"c", S::AddNoTrim, 1, 0, {"c", "b", "a"}},
        {"unlimited", {u"b", u"a"}, -1, u"c", 0, 1, 0, {"c", "b", "a"}},
        // Appending to a full list would cut the new entry away at once: it is not taken.
        {"append to a full list", {u"a", u"b"}, 2, u"c", S::AddAtEnd, 0, -1, {"a", "b"}},
        {"moved to the end keeps its index right", {u"x", u"a", u"y"}, 20, u"A", S::AddAtEnd | S::AddRemoveEqual, 1, 2,
         {"x", "y", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded without a bound so that every "before" entry is kept. Cases such as "no trim"
        // start already at their maximum.
        S l(-1);
        for (const char16_t* e : c.before)
            l.addString(e, nullptr, S::AddAtEnd | S::AddAcceptEmpty);
        // The maximum is set only after seeding, so the bound acts on the tested call alone.
        l.maxStrings = c.maximum;
        // Preset to 99 so the check proves that addString writes -1 when it inserts nothing,
        // rather than leaving the variable alone.
        int32_t index = 99;
        EXPECT_EQ(l.addString(c.text, &index, c.flags), c.result);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(texts(l), c.after);
    }
    S l;
    // A null text is refused with 0, and the index pointer may be omitted.
    EXPECT_EQ(l.addString(nullptr), 0);
}

// By default findString answers 1 or 0 and ignores case. FindReturnIndex gives the index or -1
// instead. FindContainedInText matches when an entry occurs inside the given text, so "style.css"
// is found in "/site/Style.CSS" at index 1 unless case must match.
TEST(StringArray, FindString) {
    S l;
    fill(l, {u"index.htm", u"style.css"});
    EXPECT_EQ(l.findString(u"INDEX.HTM"), 1);
    EXPECT_EQ(l.findString(u"INDEX.HTM", S::FindCaseSensitive), 0);
    EXPECT_EQ(l.findString(u"style.css", S::FindReturnIndex), 1);
    EXPECT_EQ(l.findString(u"nope", S::FindReturnIndex), -1);
    EXPECT_EQ(l.findString(u"/site/Style.CSS", S::FindContainedInText | S::FindReturnIndex), 1);
    EXPECT_EQ(l.findString(u"/site/Style.CSS", S::FindContainedInText | S::FindCaseSensitive), 0);
}

// A stored entry may carry a prefix "::N,v1,...,vN::" followed by the text; N counts the values.
// For example, "::2,3,-1::index.htm" yields ints {3,-1}. Spaces and "+" are accepted, while a
// non-number, a count of 0 or too few values fail. The values read so far are kept even when
// parsing fails.
TEST(StringArray, StoredEntryForm) {
    struct Case {
        const char16_t* stored;
        bool ok;
        const char* text;
        std::vector<int32_t> ints;
    };
    const Case cases[] = {
        {u"index.htm", true, "index.htm", {}},
        {u"::2,3,-1::index.htm", true, "index.htm", {3, -1}},
        {u":: 2, +5, 7::a::b", true, "a::b", {5, 7}},
        {u"::x::abc", false, "abc", {}},
        {u"::0,5::abc", false, "abc", {}},
        {u"::2,5::abc", false, "abc", {5}},
        {u"::1,5", false, "1,5", {5}}, // no closing "::": the text after the last one
        {u"::1,-1::::odd", true, "::odd", {-1}},
    };
    for (const Case& c : cases) {
        StringArrayStoreObject e;
        // The text is checked even when parsing fails, because a failed parse still leaves text in
        // the entry.
        EXPECT_EQ(e.parseEntry(c.stored), c.ok) << QString::fromUtf16(c.stored).toStdString();
        EXPECT_EQ(e.text->toQString(), QString::fromUtf8(c.text));
        std::vector<int32_t> got;
        // ints stays null for an entry stored without a prefix, hence the guard.
        for (uint32_t i = 0; e.ints && i < e.ints->getCount(); ++i)
            got.push_back((*e.ints)[int32_t(i)]);
        EXPECT_EQ(got, c.ints) << c.text;
    }

    // Entry 0 gets values 5 and 7 and stores "::2,5,7::index.htm". Entry 1 has only -1 values, so
    // it stays bare. "::odd" has no values but still gets "::1,-1::" so that reading it back does
    // not take its leading colons as a prefix.
    S l;
    fill(l, {u"index.htm", u"plain", u"::odd"});
    l.setIntValue(0, 0, 5);
    l.setIntValue(0, 1, 7);
    l.setIntValue(1, 2, -1); // all -1: stored as the bare text
    StrStoreW s;
    ASSERT_TRUE(l.formatEntry(s, 0));
    EXPECT_EQ(s.toQString(), "::2,5,7::index.htm");
    ASSERT_TRUE(l.formatEntry(s, 1));
    EXPECT_EQ(s.toQString(), "plain");
    ASSERT_TRUE(l.formatEntry(s, 2));
    EXPECT_EQ(s.toQString(), "::1,-1::::odd");
    // Formatting past the last entry fails.
    EXPECT_FALSE(l.formatEntry(s, 3));
    EXPECT_EQ(l.getIntValue(0, 1), 7);
    // A slot never set reads -1, and so does any slot of an entry that is out of range. Setting a
    // value on such an entry fails.
    EXPECT_EQ(l.getIntValue(0, 2), -1);
    EXPECT_EQ(l.getIntValue(9, 0), -1);
    EXPECT_FALSE(l.setIntValue(9, 0, 1));
}

using StringArrayRegistry = RegistryFixture;

TEST_F(StringArrayRegistry, SaveAndLoadRoundTrip) {
    const char16_t* key = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Reopen";
    S l;
    fill(l, {u"/site/index.htm", u"::starts with colons", u"/site/a.css"});
    l.setIntValue(0, 0, 5);
    l.setIntValue(0, 1, 7);
    l.version = 3;
    // An entry of more than 3000 characters checks that saving and loading handle any length.
    const QString longPath = "/" + QString(3000, 'p') + ".htm"; // longer than any fixed buffer
    l.addString(reinterpret_cast<const char16_t*>(longPath.utf16()), nullptr, S::AddAtEnd);
    // With CountStored, NumberOfStrings is written as the entry count, 4 here.
    ASSERT_TRUE(l.saveStringArray(HKEY_CURRENT_USER, key, S::CountStored));

    RegKey k;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, QString::fromUtf16(key), KEY_READ, k), ERROR_SUCCESS);
    uint32_t n = 0;
    EXPECT_EQ(k.queryDword("NumberOfStrings", n), ERROR_SUCCESS);
    EXPECT_EQ(n, 4u);
    QString s;
    EXPECT_EQ(k.queryString("String0", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "::2,5,7::/site/index.htm");
    // FormatVersion is 1 and is separate from the list's own version 3, which the reload checks.
    EXPECT_EQ(k.queryDword("FormatVersion", n), ERROR_SUCCESS);
    EXPECT_EQ(n, 1u);

    S back;
    ASSERT_TRUE(back.loadStringArray(HKEY_CURRENT_USER, key, S::CountStored));
    EXPECT_EQ(texts(back), texts(l));
    EXPECT_EQ(back.getIntValue(0, 1), 7);
    EXPECT_EQ(back.version, 3);

    // Saving fewer entries with a fixed count deletes the values past them.
    S two;
    fill(two, {u"x", u"y"});
    ASSERT_TRUE(two.saveStringArray(HKEY_CURRENT_USER, key, 4));
    EXPECT_FALSE(k.valueExists("String2"));
    EXPECT_FALSE(k.valueExists("String3"));
    EXPECT_TRUE(k.valueExists("String1"));
}

// No user list exists yet, so loading from HKEY_CURRENT_USER falls back to the same path under
// HKEY_USERS\.DEFAULT. That key has a gap at String1, an empty String3 and a stored count of
// 2000000000.
TEST_F(StringArrayRegistry, LoadCountsBoundsAndDefaults) {
    const QString key = "Software\\Orvane\\Tagsmith Lite v6\\Editor\\OpenFromWeb";
    const char16_t* wkey = reinterpret_cast<const char16_t*>(key.utf16());
    {
        // The administrator's list under .DEFAULT, with a gap and a huge stored count.
        RegKey d;
        ASSERT_EQ(RegKey::createKey(HKEY_USERS, ".DEFAULT\\" + key, KEY_ALL_ACCESS, d), ERROR_SUCCESS);
        d.setString("String0", "http://a/");
        d.setString("String2", "http://c/");
        d.setString("String3", "");
        d.setString("String4", "http://e/");
        d.setDword("NumberOfStrings", 2000000000);
    }
    // With maximum 3 and CountMaximum, only String0 to String2 are read. String1 is missing, so
    // the result is a and c.
    S l(3);
    ASSERT_TRUE(l.loadStringArray(HKEY_CURRENT_USER, wkey, S::CountMaximum));
    EXPECT_EQ(texts(l), QStringList({"http://a/", "http://c/"})); // only String0..String2; the gap skipped
    // Entries are not written back into the user's key; the list's own values are.
    RegKey u;
    ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, key, KEY_READ, u), ERROR_SUCCESS);
    EXPECT_FALSE(u.valueExists("String0"));
    EXPECT_TRUE(u.valueExists("Version"));

    // CountStored reads up to the stored count rather than the maximum, yet only existing values
    // come back. The empty String3 is not taken, and the huge count produces just three entries.
    S stored(1);
    ASSERT_TRUE(stored.loadStringArray(HKEY_CURRENT_USER, wkey, S::CountStored));
    EXPECT_EQ(texts(stored), QStringList({"http://a/", "http://c/", "http://e/"})); // not cut to 1

    // With no maximum, CountMaximum gives nothing to read, so the list is empty and the call still
    // succeeds.
    S unlimited(-1);
    ASSERT_TRUE(unlimited.loadStringArray(HKEY_CURRENT_USER, wkey, S::CountMaximum));
    EXPECT_TRUE(texts(unlimited).isEmpty());

    // Count 5 reads String0 to String4, which gives a, c and e, and the maximum of 2 then drops e.
    S bounded(2);
    ASSERT_TRUE(bounded.loadStringArray(HKEY_CURRENT_USER, wkey, 5));
    EXPECT_EQ(texts(bounded), QStringList({"http://a/", "http://c/"})); // cut to its maximum

    // A value of another kind in the list is reported, and the rest still loads.
    RegKey w;
    ASSERT_EQ(RegKey::createKey(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, w), ERROR_SUCCESS);
    // A DWORD under an entry name makes the load report false, but the three string entries still
    // load.
    w.setDword("String1", 5);
    S mixed(5);
    EXPECT_FALSE(mixed.loadStringArray(HKEY_CURRENT_USER, wkey, S::CountMaximum));
    EXPECT_EQ(texts(mixed), QStringList({"http://a/", "http://c/", "http://e/"}));
}

TEST_F(StringArrayRegistry, SaveFailsWhereTheKeyCannotBeWritten) {
    // Makes HKEY_LOCAL_MACHINE unwritable, so the save fails; a load from the same path also
    // reports false.
    machineReadOnly();
    S l;
    fill(l, {u"a"});
    EXPECT_FALSE(l.saveStringArray(HKEY_LOCAL_MACHINE, u"Software\\Orvane\\List", S::CountStored));
    S m;
    EXPECT_FALSE(m.loadStringArray(HKEY_LOCAL_MACHINE, u"Software\\Orvane\\List", S::CountMaximum));
}

// Which value names stand for entries when a list is read back: "String" and the index as saving writes it.
TEST(StringArray, StoredEntryIndex) {
    // The name must be "String" in any case followed by plain decimal digits, with no sign, space,
    // trailing character or leading zero. Ten digits are accepted, which needs int64; eleven are
    // not.
    const struct {
        const char* name;
        int64_t index;
    } cases[] = {
        {"String0", 0},         {"string12", 12},      {"STRING9999999999", 9999999999},
        {"String", -1},         {"String01", -1},      {"String-1", -1},
        {"String+1", -1},       {"String1a", -1},      {"String 1", -1},
        {"Strin1", -1},         {"XString1", -1},      {"String12345678901", -1},
        {"Version", -1},        {"NumberOfStrings", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredStringArrayIndex(QString::fromLatin1(c.name)), c.index) << c.name;
    // Other scripts' digits are no index.
    EXPECT_EQ(StoredStringArrayIndex(QStringLiteral("String\u0661")), -1);
}

// A list is "stored as" what is in its key only when saving it again would change nothing there.
TEST_F(StringArrayRegistry, StoredAsOnlyWhenSavingChangesNothing) {
    const QString key = "Software\\Orvane\\Tagsmith Lite v6\\Editor\\Shell\\FileFilters";
    const char16_t* wkey = reinterpret_cast<const char16_t*>(key.utf16());
    // Maximum 4 with three entries, so a CountMaximum save covers String0 to String3; String4 lies
    // outside it.
    const auto makeList = [](S& l) {
        l.maxStrings = 4;
        fill(l, {u"HTML Files (*.htm)", u"::colons first", u"All Files (*.*)"});
        l.setIntValue(2, 0, 3);
        l.version = 2;
    };
    struct Case {
        const char* what;
        std::function<void(RegKey&)> change; // applied to the saved key
        int32_t count;
        bool stored;
    };
    // A save would rewrite String1 as "::1,-1::::colons first", so plain "::colons first" differs.
    // A stray String3 would be deleted, but String4 would not be touched. Value names ignore case
    // as the registry does, while texts and value types must match exactly.
    const Case cases[] = {
        {"just saved", [](RegKey&) {}, S::CountMaximum, true},
        {"an entry's text differs", [](RegKey& k) { k.setString("String1", "::colons first"); }, S::CountMaximum,
         false},
        {"an entry's case differs", [](RegKey& k) { k.setString("String0", "html Files (*.htm)"); }, S::CountMaximum,
         false},
        {"an entry of another type", [](RegKey& k) { k.setExpandString("String0", "HTML Files (*.htm)"); },
         S::CountMaximum, false},
        {"an entry missing", [](RegKey& k) { k.deleteValue("String2"); }, S::CountMaximum, false},
        {"a value past the entries", [](RegKey& k) { k.setString("String3", "left over"); }, S::CountMaximum, false},
        {"a value past the count does not matter", [](RegKey& k) { k.setString("String4", "beyond"); },
         S::CountMaximum, true},
        {"another version", [](RegKey& k) { k.setDword("Version", 1); }, S::CountMaximum, false},
        {"format version stored as text", [](RegKey& k) { k.setString("FormatVersion", "1"); }, S::CountMaximum,
         false},
        {"a name in other case is the same value", [](RegKey& k) {
             k.deleteValue("String0");
             k.setString("STRING0", "HTML Files (*.htm)");
         },
         S::CountMaximum, true},
        {"stored count: NumberOfStrings missing", [](RegKey&) {}, S::CountStored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegKey k;
        // Clearing the key makes each case start from a fresh save.
        if (RegKey::openKey(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, k) == ERROR_SUCCESS)
            ASSERT_EQ(k.deleteTree(""), ERROR_SUCCESS);
        S l;
        makeList(l);
        ASSERT_TRUE(l.saveStringArray(HKEY_CURRENT_USER, wkey, S::CountMaximum));
        ASSERT_EQ(RegKey::openKey(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
        c.change(k);
        EXPECT_EQ(StringArrayIsStoredAs(l, HKEY_CURRENT_USER, wkey, c.count), c.stored);
        // What it answers is what a save would do: after one, it holds.
        ASSERT_TRUE(l.saveStringArray(HKEY_CURRENT_USER, wkey, c.count));
        EXPECT_TRUE(StringArrayIsStoredAs(l, HKEY_CURRENT_USER, wkey, c.count));
    }
    // No key at all, and a list read from the ".DEFAULT" user only: nothing is stored for the user yet.
    S fresh;
    makeList(fresh);
    // A key that does not exist never counts as stored.
    EXPECT_FALSE(StringArrayIsStoredAs(fresh, HKEY_CURRENT_USER, u"Software\\Orvane\\Nothing", S::CountMaximum));
    {
        RegKey d;
        ASSERT_EQ(RegKey::createKey(HKEY_USERS, ".DEFAULT\\Software\\Orvane\\Preset", KEY_ALL_ACCESS, d),
                  ERROR_SUCCESS);
        d.setString("String0", "a");
    }
    S preset(2);
    // The list comes from .DEFAULT only; the user's key has no entries, so it is not stored there.
    preset.loadStringArray(HKEY_CURRENT_USER, u"Software\\Orvane\\Preset", S::CountMaximum);
    ASSERT_EQ(texts(preset), QStringList({"a"}));
    EXPECT_FALSE(StringArrayIsStoredAs(preset, HKEY_CURRENT_USER, u"Software\\Orvane\\Preset", S::CountMaximum));
}

// copyList copies texts, int values and the maximum. Changing the source's entry afterwards leaves
// the copy unchanged.
TEST(StringArray, CopyIsDeep) {
    S a(7);
    fill(a, {u"one", u"two"});
    a.setIntValue(0, 0, 4);
    S b;
    ASSERT_TRUE(b.copyList(a));
    a.getEntry(0)->text->setString(u"changed");
    EXPECT_EQ(texts(b), QStringList({"one", "two"}));
    EXPECT_EQ(b.getIntValue(0, 0), 4);
    EXPECT_EQ(b.maxStrings, 7);
}
