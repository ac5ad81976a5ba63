// The program object and its settings: every stored value round-trips through the registry, the ".DEFAULT"
// fallback with write-back, first run and the update reminder on an injected clock, clamps, databases left
// by older runs, the font choice, folders and the private temporary folder, the file filters, and the
// stored web logins with the secret store.
#include "AccessControlW.h"
#include "DateTimeHelpers.h"
#include "DialogSeam.h"
#include "Options.h"
#include "Parsers.h"
#include "Registry.h"
#include "SecretStore.h"
#include "Settings.h"
#include "WebLogins.h"
#include "inserterclass.h"

#include <QFontDatabase>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The settings root key as a QString, the base of every path that Sub builds.
const QString kKey = QString::fromUtf16(kSettingsKey);

// Joins a subkey to the root with a backslash, e.g. Sub(u"Control") gives the root plus
// "\Control"; an empty key (first unit zero) gives the root itself.
QString Sub(const char16_t* key) { return *key ? kKey + u'\\' + QString::fromUtf16(key) : kKey; }

// Reads a value of the current user; nullopt when the key cannot be opened for reading or the
// value is absent, so tests use it both to read and to test presence.
std::optional<RegValue> UserValue(const QString& key, const QString& name) {
    RegKey k;
    if (RegKey::openKey(HKEY_CURRENT_USER, key, KEY_READ, k) != ERROR_SUCCESS) return std::nullopt;
    RegValue v;
    if (k.queryValue(name, v) != ERROR_SUCCESS) return std::nullopt;
    return v;
}

// Opens the key with full access, creating it when absent, and stores the value; either step
// failing fails the running test.
void SetValue(RegRoot root, const QString& key, const QString& name, const RegValue& v) {
    RegKey k;
    QCOMPARE(RegKey::createKey(root, key, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    QCOMPARE(k.setValue(name, v), ERROR_SUCCESS);
}

// Writes under HKEY_USERS\.DEFAULT, where the reader looks for a value the current user does not
// have (see defaultUserFallbackIsCopied).
void SetDefaultUserValue(const QString& key, const QString& name, const RegValue& v) {
    SetValue(HKEY_USERS, QStringLiteral(".DEFAULT\\") + key, name, v);
}

// Font-installed checks for SettingsEnvironment: NoFonts reports no font installed, OnlyConsolas
// just "Consolas".
bool NoFonts(const QString&) { return false; }
bool OnlyConsolas(const QString& f) { return f == QLatin1String("Consolas"); }

// With the default NoFonts check the editor font falls back to "Courier New" at size 10 (see
// fontChoice).
SettingsEnvironment Env(bool (*fonts)(const QString&) = NoFonts) {
    SettingsEnvironment env;
    env.fontinstalled = fonts;
    return env;
}

// Every test runs on this day.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0));
// Day number of kNow's date; updateReminder stores last-check days relative to it.
const int32_t kToday = GetDayNumberOf(2026, 3, 15);

// The settings rows with the name the registry uses (inserter rows once per inserter).
struct NamedRow {
    // Points into SettingsTable(), which outlives every row.
    const SettingDef* def;
    QString key;
    QString name;
    // Raw pointer into the object that owns the field; valid only while the program passed to Rows
    // lives.
    void* member; // in the program object given to Rows
};

// Maps a row's owner to the object holding its field; Inserter gives nullptr because Rows resolves
// those rows against each inserter, and the final return covers values outside the switch.
void* OwnerOf(prgclass& p, SettingOwner o) {
    switch (o) {
    case SettingOwner::Volatile: return p.volatileinfo.get();
    case SettingOwner::Interface: return p.interfaceinfo.get();
    case SettingOwner::Config: return p.prgconfig.get();
    case SettingOwner::Tools: return p.tools.get();
    case SettingOwner::Inserter: return nullptr;
    }
    return nullptr;
}

// Walks SettingsTable in order, expanding each inserter row into one row per inserter in list
// order, named with the inserter's key as prefix; two programs with the same inserters thus give
// rows in the same order, which lets tests compare rows of different programs by index.
std::vector<NamedRow> Rows(prgclass& p) {
    std::vector<NamedRow> out;
    for (const SettingDef& def : SettingsTable()) {
        if (def.owner == SettingOwner::Inserter) {
            PointerArrayManagerW& list = *p.volatileinfo->inserters;
            for (uint32_t i = 0; i < list.count; ++i) {
                auto* ins = static_cast<inserterclass*>(list.getItem(i));
                out.push_back({&def, Sub(def.key), ins->key.toQString() + QString::fromUtf16(def.name), def.member(ins)});
            }
        } else {
            out.push_back({&def, Sub(def.key), QString::fromUtf16(def.name), def.member(OwnerOf(p, def.owner))});
        }
    }
    return out;
}

// Placement and IntList rows are held as StrStoreW like strings; Integer and Flags rows as
// int32_t. Font rows are neither and are checked through the font members.
bool IsText(SettingKind k) { return k == SettingKind::String || k == SettingKind::Placement || k == SettingKind::IntList; }
bool IsNumber(SettingKind k) { return k == SettingKind::Integer || k == SettingKind::Flags; }

} // namespace

// Every test gets fresh databases in its own temporary folder, an in-memory secret store, a fixed
// clock and a dialog guard from init, torn down again in cleanup.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyWrittenSettingRoundTrips();
    void onlyWrittenRowsAreWritten();
    void twoInstancesKeepEachOthersChanges_data();
    void twoInstancesKeepEachOthersChanges();
    void writeFailsWhenParserTableFails();
    void firstRunCreatesEveryValue();
    void defaultUserFallbackIsCopied();
    void clampsAndStoredTypes_data();
    void clampsAndStoredTypes();
    void olderDatabaseReadsWithDefaults();
    void updateReminder_data();
    void updateReminder();
    void fontChoice();
    void mainFormDefaults_data();
    void mainFormDefaults();
    void appDataFolderSetting_data();
    void appDataFolderSetting();
    void shippedUserFilesAreCopiedOnce();
    void installDirDecidesFolders();
    void fileFiltersKeepOlderSpelling();
    void laterStartsWriteNothing();
    void resultsRowForgottenWhenListRefilled();
    void assignCopiesAndKeepsOwnFont();
    void temporaryFolderIsPrivate();
    void temporaryFolderOfAnotherUserIsNotUsed();
    void temporaryFolderUnderMissingFolders();
    void temporaryFileReplacesLink();
    void deleteWebLogins();
    void deleteWebLoginsMissingKeysReportsFailure();
    void passwordNotStoredIsToldOnce();
    void shutdownWriteFailureToldOnce();

private:
    std::unique_ptr<prgclass> NewProgram();
    // Holds user.db, machine.db and every folder root a program is given.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Alive for the whole test, so any message box a test has not scripted fails it.
    std::unique_ptr<ScriptedDialogs> m_noBoxes;
    // Fixes the current time at kNow for as long as it lives.
    std::unique_ptr<platform::ScopedClock> m_clock;
};

void SettingsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both database paths go through environment variables; Registry::reset must follow so the
    // next access opens these files instead of any kept connection.
    qputenv(Registry::UserDbVariable, QFile::encodeName(m_dir->filePath("user.db")));
    qputenv(Registry::MachineDbVariable, QFile::encodeName(m_dir->filePath("machine.db")));
    Registry::reset();
    installSecretStore(std::make_unique<MemorySecretStore>());
    // Clears the remembered "told once" state, so each test sees the first notice again.
    ResetSecretStoreNotice();
    m_clock = std::make_unique<platform::ScopedClock>(kNow);
    // Any box a test does not script fails it.
    m_noBoxes = std::make_unique<ScriptedDialogs>();
}

// The guard and clock go first; theprogram is cleared so no test sees a program from an earlier
// one, and the registry closes its connections before the folder holding its database files is
// removed.
void SettingsTest::cleanup() {
    m_noBoxes.reset();
    m_clock.reset();
    theprogram = nullptr;
    Registry::reset();
    m_dir.reset();
}

// Every folder root lies in the temporary folder; the screen is 1280x1024 with a work area 30 px
// shorter. The new program becomes the global theprogram while the caller's pointer owns it, so
// tests that drop one and go on clear theprogram themselves.
std::unique_ptr<prgclass> SettingsTest::NewProgram() {
    FolderSources src;
    src.programfolder = m_dir->filePath("program");
    src.appdataroot = m_dir->filePath("data");
    src.temproot = m_dir->path();
    ScreenInfo screen{QSize(1280, 1024), QRect(0, 0, 1280, 994)};
    auto p = std::make_unique<prgclass>(src, screen);
    theprogram = p.get();
    return p;
}

// Gives every numeric row a distinct value, 1000 + 7n (1007 for the first row, 1014 for the
// second), and every text row a distinct text with non-ASCII letters, stores them, then reads them
// into a fresh program; only rows marked written have to come back.
void SettingsTest::everyWrittenSettingRoundTrips() {
    auto a = NewProgram();
    QVERIFY(ReadSettings(*a, Env()));
    int n = 0;
    for (const NamedRow& r : Rows(*a)) {
        ++n;
        if (IsNumber(r.def->kind))
            *static_cast<int32_t*>(r.member) = 1000 + n * 7;
        else if (IsText(r.def->kind))
            *static_cast<StrStoreW*>(r.member) = StrStoreW(QStringLiteral("value %1 \u0105\u00e9").arg(n));
    }
    // Style bits 1 and 4 must come back unchanged through EditorFontStyle.
    a->prgconfig->SetEditorFont(QStringLiteral("Some Font"), 13, 1 | 4, NoFonts);
    QVERIFY(WriteSettings(*a));
    // The snapshot is taken after the write, so it holds what was in memory when the values were
    // stored.
    std::vector<NamedRow> before = Rows(*a);
    std::vector<QString> texts;
    std::vector<int32_t> numbers;
    for (const NamedRow& r : before) {
        texts.push_back(IsText(r.def->kind) ? static_cast<StrStoreW*>(r.member)->toQString() : QString());
        numbers.push_back(IsNumber(r.def->kind) ? *static_cast<int32_t*>(r.member) : 0);
    }
    a.reset();

    auto b = NewProgram();
    QVERIFY(ReadSettings(*b, Env()));
    std::vector<NamedRow> after = Rows(*b);
    // Both programs have the same inserters, so rows of the same index are the same setting.
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const NamedRow& r = after[i];
        if (!r.def->written) continue;
        const QByteArray what = (r.key + u' ' + r.name).toUtf8();
        if (IsNumber(r.def->kind)) {
            QVERIFY2(*static_cast<int32_t*>(r.member) == numbers[i], what.constData());
        } else if (IsText(r.def->kind)) {
            QVERIFY2(static_cast<StrStoreW*>(r.member)->toQString() == texts[i], what.constData());
        }
    }
    QCOMPARE(b->prgconfig->editorfontname.toQString(), QString("Some Font"));
    QCOMPARE(b->prgconfig->editorfont->pointSize(), 13);
    QCOMPARE(b->prgconfig->EditorFontStyle(), 1 | 4);
}

// A write with no read before it: a row is in the database exactly when it is marked written, and
// the first-run marker, which reading creates, is not among them.
void SettingsTest::onlyWrittenRowsAreWritten() {
    auto p = NewProgram();
    QVERIFY(WriteSettings(*p));
    for (const NamedRow& r : Rows(*p)) {
        const bool present = UserValue(r.key, r.name).has_value();
        QVERIFY2(present == r.def->written, qPrintable(r.key + u' ' + r.name));
    }
    QVERIFY(!UserValue(kKey, "FirstTimeAfterInstallEditorV90"));
}

void SettingsTest::twoInstancesKeepEachOthersChanges_data() {
    QTest::addColumn<bool>("firstExitsFirst");
    QTest::newRow("first instance exits first") << true;
    QTest::newRow("second instance exits first") << false;
}

// Two instances read the same settings; each changes its own values and bits of one flag word. Whichever
// exits last, both sets of changes are stored: each writes back only what it changed.
void SettingsTest::twoInstancesKeepEachOthersChanges() {
    // The seed program reads once, so both instances then read a database that already holds every
    // value.
    QFETCH(bool, firstExitsFirst);
    {
        auto seed = NewProgram();
        QVERIFY(ReadSettings(*seed, Env()));
    }
    auto a = NewProgram();
    QVERIFY(ReadSettings(*a, Env()));
    auto b = NewProgram();
    QVERIFY(ReadSettings(*b, Env()));
    std::vector<NamedRow> ra = Rows(*a), rb = Rows(*b);
    int flags = -1, first = -1, second = -1, text = -1;
    for (int i = 0; i < int(ra.size()); ++i) {
        // Only written rows without a clamp are used, so the values set below are stored and read
        // back unaltered: the first Flags row, the first two Integer rows, the first String row.
        if (!ra[i].def->written || ra[i].def->clamp) continue;
        if (ra[i].def->kind == SettingKind::Flags && flags < 0) flags = i;
        else if (ra[i].def->kind == SettingKind::Integer && first < 0) first = i;
        else if (ra[i].def->kind == SettingKind::Integer && second < 0) second = i;
        else if (ra[i].def->kind == SettingKind::String && text < 0) text = i;
    }
    QVERIFY(flags >= 0 && first >= 0 && second >= 0 && text >= 0);
    auto number = [](const NamedRow& r) -> int32_t& { return *static_cast<int32_t*>(r.member); };
    const int32_t flagsBefore = number(ra[flags]);
    // A and B flip different bits of the same flag word; the expected result before ^ bitA ^ bitB
    // holds only if each instance stores just the bits it changed, in either order of exit.
    const int32_t bitA = 0x40000000, bitB = 0x1000;
    number(ra[flags]) ^= bitA;
    number(ra[first]) = 4242;
    *static_cast<StrStoreW*>(ra[text].member) = StrStoreW(QStringLiteral("from A"));
    number(rb[flags]) ^= bitB;
    number(rb[second]) = 4343;
    if (firstExitsFirst) {
        QVERIFY(WriteSettings(*a));
        QVERIFY(WriteSettings(*b));
    } else {
        QVERIFY(WriteSettings(*b));
        QVERIFY(WriteSettings(*a));
    }
    a.reset();
    b.reset();
    auto c = NewProgram();
    QVERIFY(ReadSettings(*c, Env()));
    std::vector<NamedRow> rc = Rows(*c);
    QCOMPARE(number(rc[flags]), flagsBefore ^ bitA ^ bitB);
    QCOMPARE(number(rc[first]), 4242);
    QCOMPARE(number(rc[second]), 4343);
    QCOMPARE(static_cast<StrStoreW*>(rc[text].member)->toQString(), QStringLiteral("from A"));
}

void SettingsTest::writeFailsWhenParserTableFails() {
    auto p = NewProgram();
    // A file-type table that cannot be stored fails the write (here: no table at all).
    std::unique_ptr<PointerArrayManagerW> parsers = std::move(p->volatileinfo->parsers);
    QVERIFY(!WriteSettings(*p));
    p->volatileinfo->parsers = std::move(parsers);
    // With its table the program's own file-type table is stored with the settings.
    QCOMPARE(AddDefaultParsers(p->volatileinfo->parsers.get()), 0);
    {
        RegKey settings;
        QCOMPARE(RegKey::openKey(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS, settings), ERROR_SUCCESS);
        // Removing the tree first shows that the write itself creates the table with its subkeys.
        settings.deleteTree(QStringLiteral("FileTypesAndParsers")); // reading the defaults may have made it
    }
    QVERIFY(WriteSettings(*p));
    RegKey table;
    QCOMPARE(RegKey::openKey(HKEY_CURRENT_USER, QString::fromUtf16(kFileTypesAndParsersKey), KEY_READ, table),
             ERROR_SUCCESS);
    QVERIFY(table.hasSubKeys());
}

void SettingsTest::firstRunCreatesEveryValue() {
    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    // A first run sets the FirstRun state flag and stores the first-run marker as 0.
    QVERIFY(p->volatileinfo->stateflags & stateflag::FirstRun);
    QVERIFY(!(p->interfaceinfo->flags3 & interfaceflag::FirstRunCleared));
    const auto first = UserValue(kKey, "FirstTimeAfterInstallEditorV90");
    QVERIFY(first.has_value());
    QCOMPARE(first->toDword(), 0u);

    // Every row exists in the user's key, numbers with their defaults.
    for (const NamedRow& r : Rows(*p)) {
        // Font rows are checked for presence only; their values are checked through the font name
        // below.
        if (r.def->kind == SettingKind::FontName || r.def->kind == SettingKind::FontSize ||
            r.def->kind == SettingKind::FontStyle) {
            QVERIFY2(UserValue(r.key, r.name).has_value(), qPrintable(r.name));
            continue;
        }
        const auto v = UserValue(r.key, r.name);
        const QByteArray what = (r.key + u' ' + r.name).toUtf8();
        // Empty texts are created as well: they mark the value as known to the user.
        QVERIFY2(v.has_value(), what.constData());
        // Integer defaults are compared as the 32-bit value stored, e.g. a default of -1 as
        // 0xFFFFFFFF.
        if (const auto* n = std::get_if<int64_t>(&r.def->defaultvalue))
            QVERIFY2(v->toDword() == uint32_t(*n), what.constData());
    }
    QCOMPARE(UserValue(Sub(u"Editor\\Interface"), "EditorFontName")->toString(), QString("Courier New"));

    auto second = NewProgram();
    QVERIFY(ReadSettings(*second, Env()));
    // The second read finds the marker, so it is no longer a first run, and reads back the stored
    // Flags3 word.
    QVERIFY(!(second->volatileinfo->stateflags & stateflag::FirstRun));
    QCOMPARE(second->interfaceinfo->flags3, 0x3fffcff1u);
}

// TabWidth and DefaultFileExtension exist only for the default user: they are read into the
// program and copied into the user's key. RightMargin exists in both, and the user's 72 wins over
// 120.
void SettingsTest::defaultUserFallbackIsCopied() {
    SetDefaultUserValue(Sub(u"Editor\\Interface"), "TabWidth", RegValue::fromDword(8));
    SetDefaultUserValue(Sub(u"Editor\\Options"), "DefaultFileExtension", RegValue::fromString("xhtml"));
    // The user's own value wins over the default user's.
    SetDefaultUserValue(Sub(u"Editor\\Interface"), "RightMargin", RegValue::fromDword(120));
    SetValue(HKEY_CURRENT_USER, Sub(u"Editor\\Interface"), "RightMargin", RegValue::fromDword(72));

    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    QCOMPARE(p->prgconfig->tabwidth, 8);
    QCOMPARE(p->prgconfig->defaultfileextension.toQString(), QString("xhtml"));
    QCOMPARE(p->prgconfig->rightmargin, 72);
    QCOMPARE(UserValue(Sub(u"Editor\\Interface"), "TabWidth")->toDword(), 8u);
    QCOMPARE(UserValue(Sub(u"Editor\\Options"), "DefaultFileExtension")->toString(), QString("xhtml"));
}

void SettingsTest::clampsAndStoredTypes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored"); // int: a number; QString: a string value
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("storedKept");
    // EditorMaxLineLengthToParse below 256, including -5, reads as 256 and 5000 stays; a negative
    // QuickUpdateCheckDays reads as 0; a number stored as text is parsed, and text that is no
    // number gives the default 150.
    QTest::addRow("max line 100") << "EditorMaxLineLengthToParse" << QVariant(100) << 256 << true;
    QTest::addRow("max line -5") << "EditorMaxLineLengthToParse" << QVariant(-5) << 256 << true;
    QTest::addRow("max line 256") << "EditorMaxLineLengthToParse" << QVariant(256) << 256 << true;
    QTest::addRow("max line 5000") << "EditorMaxLineLengthToParse" << QVariant(5000) << 5000 << true;
    QTest::addRow("check days -3") << "QuickUpdateCheckDays" << QVariant(-3) << 0 << true;
    QTest::addRow("check days 9") << "QuickUpdateCheckDays" << QVariant(9) << 9 << true;
    QTest::addRow("number as text") << "HorzSplit1Position" << QVariant(QString("12")) << 12 << true;
    QTest::addRow("text not a number") << "HorzSplit1Position" << QVariant(QString("abc")) << 150 << true;
}

void SettingsTest::clampsAndStoredTypes() {
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QFETCH(bool, storedKept);
    const QString key = Sub(u"Editor\\Interface");
    // Strings are stored as string values and everything else as a DWORD, so -5 is stored as
    // 0xFFFFFFFB and must read back as a number below 256.
    const RegValue value = stored.typeId() == QMetaType::QString ? RegValue::fromString(stored.toString())
                                                                  : RegValue::fromDword(uint32_t(stored.toInt()));
    SetValue(HKEY_CURRENT_USER, key, name, value);
    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    const NamedRow* row = nullptr;
    std::vector<NamedRow> rows = Rows(*p);
    for (const NamedRow& r : rows)
        if (r.key == key && r.name == name) row = &r;
    QVERIFY(row);
    QCOMPARE(*static_cast<int32_t*>(row->member), expected);
    // The stored value is compared with what was written, so the corrected value lives only in the
    // program.
    if (storedKept) QVERIFY(*UserValue(key, name) == value); // the reader corrects in memory only
}

void SettingsTest::olderDatabaseReadsWithDefaults() {
    // A database from an older run: a few values, some of another type than this version expects.
    const QString ui = Sub(u"Editor\\Interface");
    // With the marker present the read is not a first run, yet the values missing from this
    // database must still be created.
    SetValue(HKEY_CURRENT_USER, kKey, "FirstTimeAfterInstallEditorV90", RegValue::fromDword(0));
    SetValue(HKEY_CURRENT_USER, ui, "MainFormTop", RegValue::fromDword(33));
    // Values of a type this version does not expect, a binary Flags3, a multi-string TabWidth and
    // a text font size, give their defaults; MainFormTop, a proper DWORD, is read as stored.
    SetValue(HKEY_CURRENT_USER, ui, "Flags3", RegValue::fromBinary(QByteArray("\x01\x02", 2)));
    SetValue(HKEY_CURRENT_USER, ui, "TabWidth", RegValue::fromMultiString({"x", "y"}));
    SetValue(HKEY_CURRENT_USER, ui, "LastOpenFileFolder", RegValue::fromDword(7));
    SetValue(HKEY_CURRENT_USER, ui, "EditorFontSize", RegValue::fromString("big"));
    SetValue(HKEY_CURRENT_USER, Sub(u"Editor\\Tools"), "DefaultDragAndDropTool", RegValue::fromQword(5));

    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    QCOMPARE(p->interfaceinfo->mainformtop, 33);
    QCOMPARE(p->interfaceinfo->flags3, 0x3fffcff1u);
    QCOMPARE(p->prgconfig->tabwidth, 4);
    QCOMPARE(p->prgconfig->editorfont->pointSize(), 10);
    QVERIFY(!(p->volatileinfo->stateflags & stateflag::FirstRun));
    // Values that were missing are there now.
    QVERIFY(UserValue(ui, "HorzSplit1Position").has_value());
    QVERIFY(UserValue(Sub(u"Editor\\Options"), "SaveFileFormat").has_value());
}

void SettingsTest::updateReminder_data() {
    // Days before today of the stored last check: 14 or more is due, 13 and today are not, and a
    // date in the future (-1) is due as well.
    QTest::addColumn<int>("lastcheck"); // days before today; INT_MIN: none stored
    QTest::addColumn<bool>("due");
    QTest::addRow("13 days ago") << 13 << false;
    QTest::addRow("14 days ago") << 14 << true;
    QTest::addRow("today") << 0 << false;
    QTest::addRow("tomorrow") << -1 << true;
    QTest::addRow("none stored") << INT_MIN << false;
}

void SettingsTest::updateReminder() {
    QFETCH(int, lastcheck);
    QFETCH(bool, due);
    if (lastcheck != INT_MIN)
        SetValue(HKEY_CURRENT_USER, Sub(u"Control"), "LastUpdateCheck", RegValue::fromDword(uint32_t(kToday - lastcheck)));
    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    QCOMPARE(bool(p->volatileinfo->stateflags & stateflag::UpdateReminderDue), due);
    // With no check stored the reminder is not due, and today's day number is stored as the last
    // check.
    if (lastcheck == INT_MIN) QCOMPARE(UserValue(Sub(u"Control"), "LastUpdateCheck")->toDword(), uint32_t(kToday));
}

void SettingsTest::fontChoice() {
    // Consolas at size 11 when installed, otherwise Courier New at size 10.
    QCOMPARE(DefaultEditorFont(OnlyConsolas).name, QString("Consolas"));
    QCOMPARE(DefaultEditorFont(OnlyConsolas).size, 11);
    QCOMPARE(DefaultEditorFont(NoFonts).name, QString("Courier New"));
    QCOMPARE(DefaultEditorFont(NoFonts).size, 10);

    {
        auto p = NewProgram();
        QVERIFY(ReadSettings(*p, Env(OnlyConsolas)));
        QCOMPARE(p->prgconfig->editorfontname.toQString(), QString("Consolas"));
        QCOMPARE(p->prgconfig->editorfont->family(), QString("Consolas"));
        QCOMPARE(p->prgconfig->editorfont->pointSize(), 11);
    }
    // Neither font installed: the stored name stays the standard one, the font itself is the system's
    // fixed font.
    {
        // The values exist because the first program's read created them; removing name and size
        // makes the next read fall back, while style 2 | 8 stays stored.
        RegKey k;
        QCOMPARE(RegKey::openKey(HKEY_CURRENT_USER, Sub(u"Editor\\Interface"), KEY_ALL_ACCESS, k), ERROR_SUCCESS);
        QCOMPARE(k.deleteValue("EditorFontName"), ERROR_SUCCESS);
        QCOMPARE(k.deleteValue("EditorFontSize"), ERROR_SUCCESS);
        QCOMPARE(k.setDword("EditorFontStyle", 2 | 8), ERROR_SUCCESS);
    }
    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env(NoFonts)));
    QCOMPARE(p->prgconfig->editorfontname.toQString(), QString("Courier New"));
    // The stored name stays "Courier New", but the font actually used is the system's fixed font,
    // still with the stored style: bit 2 gives italic and bit 8 strike-out.
    QCOMPARE(p->prgconfig->editorfont->family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QCOMPARE(p->prgconfig->EditorFontStyle(), 2 | 8);
    QVERIFY(p->prgconfig->editorfont->italic() && p->prgconfig->editorfont->strikeOut());
    QVERIFY(WriteSettings(*p));
    QCOMPARE(UserValue(Sub(u"Editor\\Interface"), "EditorFontName")->toString(), QString("Courier New"));
}

void SettingsTest::mainFormDefaults_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("workarea");
    QTest::addColumn<QRect>("bounds");
    // Each dimension is chosen on its own: a screen at least 1024 wide gives left 20 and the
    // work-area width less 40 (1024 - 40 = 984), a narrower one left 10 and width 780; at least
    // 768 high gives top 20 and the work-area height less 40 (738 - 40 = 698), a lower one top 10
    // and height 580.
    QTest::addRow("1024x768") << QSize(1024, 768) << QRect(0, 0, 1024, 738) << QRect(20, 20, 984, 698);
    QTest::addRow("1023x767") << QSize(1023, 767) << QRect(0, 0, 1023, 737) << QRect(10, 10, 780, 580);
    QTest::addRow("wide only") << QSize(1920, 600) << QRect(0, 0, 1920, 570) << QRect(20, 10, 1880, 580);
    QTest::addRow("no screen") << QSize() << QRect() << QRect(10, 10, 780, 580);
}

void SettingsTest::mainFormDefaults() {
    QFETCH(QSize, size);
    QFETCH(QRect, workarea);
    QFETCH(QRect, bounds);
    // Built directly from the screen, with no registry read, so these are the constructor's
    // defaults.
    interfaceclass ui(ScreenInfo{size, workarea});
    QCOMPARE(QRect(ui.mainformleft, ui.mainformtop, ui.mainformwidth, ui.mainformheight), bounds);
}

void SettingsTest::appDataFolderSetting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("useappdata");
    // "none" in any case puts the data folder in the program folder; an empty value or any other
    // text, even a folder path such as "/x", keeps the versioned data folder under the data root.
    QTest::addRow("none") << "none" << false;
    QTest::addRow("NONE") << "NONE" << false;
    QTest::addRow("NoNe") << "NoNe" << false;
    QTest::addRow("empty") << "" << true;
    QTest::addRow("a folder") << "/x" << true;
}

void SettingsTest::appDataFolderSetting() {
    QFETCH(QString, value);
    QFETCH(bool, useappdata);
    SetValue(HKEY_CURRENT_USER, kKey, "AppDataFolder", RegValue::fromString(value));
    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    const volatileclass& v = *p->volatileinfo;
    QCOMPARE(bool(v.useappdata), useappdata);
    const QString data = useappdata ? m_dir->filePath("data") + "/Orvane/Tagsmith Lite/9.0" : m_dir->filePath("program");
    QCOMPARE(v.appdatafolder.toQString(), data);
    QCOMPARE(v.usertemplatesfolder.toQString(), data + "/NewTemplates");
    // Never written by the settings.
    QCOMPARE(UserValue(kKey, "AppDataFolder")->toString(), value);
    // The inserters' configuration files default into the data folder.
    auto* tag = FindInserterByKind(v.inserters.get(), inserterkind::Tag, 1);
    QVERIFY(tag);
    QCOMPARE(tag->configfile.toQString(), data + "/taginsertercfg.txt");
}

// cssinsertercfg.txt exists only in the program folder and is copied into the user's data folder;
// taginsertercfg.txt exists in both and the user's copy keeps its own content.
void SettingsTest::shippedUserFilesAreCopiedOnce() {
    QVERIFY(QDir().mkpath(m_dir->filePath("program")));
    QFile shipped(m_dir->filePath("program/cssinsertercfg.txt"));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("<shipped/>");
    shipped.close();
    const QString user = m_dir->filePath("data/Orvane/Tagsmith Lite/9.0");
    QVERIFY(QDir().mkpath(user));
    QFile mine(user + "/taginsertercfg.txt");
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("<mine/>");
    mine.close();
    QVERIFY(QFile::copy(shipped.fileName(), m_dir->filePath("program/taginsertercfg.txt")));

    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    QFile css(user + "/cssinsertercfg.txt");
    QVERIFY(css.open(QIODevice::ReadOnly));
    QCOMPARE(css.readAll(), QByteArray("<shipped/>"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("<mine/>")); // the user's own file is never replaced
}

void SettingsTest::installDirDecidesFolders() {
    SetValue(HKEY_CURRENT_USER, kKey, "InstallDirV90", RegValue::fromString("/opt/quorin/"));
    auto p = NewProgram();
    QVERIFY(ReadSettings(*p, Env()));
    const volatileclass& v = *p->volatileinfo;
    // The trailing "/" of the stored folder is dropped, and documentation and templates go below
    // it.
    QCOMPARE(v.programfolder.toQString(), QString("/opt/quorin"));
    QCOMPARE(v.documentationfolder.toQString(), QString("/opt/quorin/Documentation"));
    QCOMPARE(v.templatesfolder.toQString(), QString("/opt/quorin/NewTemplates"));

    // Missing: the program's own folder, written back for the user or an installer to change.
    Registry::reset();
    // After the reset and removal the next access starts a new, empty user database.
    QFile::remove(m_dir->filePath("user.db"));
    auto q = NewProgram();
    QVERIFY(ReadSettings(*q, Env()));
    QCOMPARE(UserValue(kKey, "InstallDirV90")->toString(), m_dir->filePath("program"));
}

void SettingsTest::fileFiltersKeepOlderSpelling() {
    const QString key = Sub(u"Editor\\Shell\\FileFilters");
    SetValue(HKEY_CURRENT_USER, key, "String0", RegValue::fromString("HTML Files (*.htm)"));
    SetValue(HKEY_CURRENT_USER, key, "String1", RegValue::fromString("My Templates (*.tpl)"));
    // Filters are loaded by the program object itself; no ReadSettings is needed.
    auto p = NewProgram();
    const interfaceclass& ui = *p->interfaceinfo;
    int html = 0;
    bool mine = false;
    for (uint32_t i = 0; i < ui.filefilters.count; ++i) {
        const QString e = QString::fromUtf16(ui.filefilters.getText(int32_t(i)));
        if (e.startsWith("HTML Files")) {
            ++html;
            // The stored "HTML Files" entry takes the place of the built-in one instead of adding
            // a second.
            QCOMPARE(e, QString("HTML Files (*.htm)"));
        }
        mine = mine || e == QLatin1String("My Templates (*.tpl)");
    }
    QCOMPARE(html, 1);
    QVERIFY(mine);
    QCOMPARE(QString::fromUtf16(ui.filefilters.getText(0)), QString("All Files (*.*)"));
    const QStringList parts = ui.filefilter.toQString().split(u'|');
    // filefilter joins name and pattern of each entry with "|", so it has twice as many parts as
    // there are entries.
    QCOMPARE(parts.size(), int(ui.filefilters.count) * 2);
    QCOMPARE(parts.value(0), QString("All Files (*.*)"));
    QCOMPARE(parts.value(1), QString("*.*"));
    // webfilesfilterindex counts from 1, so index 3 names part (3 - 1) * 2 = 4.
    QVERIFY(parts.value((ui.webfilesfilterindex - 1) * 2).startsWith("Web Files"));
    // The dialog form: every pattern separate, "*.*" matching names without a dot.
    const QStringList dialog = ui.FileDialogFilter().split(";;");
    // In the dialog form "*.*" becomes "*", so names without a dot match too.
    QCOMPARE(dialog.value(0), QString("All Files (*)"));
    QVERIFY(dialog.contains("Perl Files (*.perl *.pl *.pls *.plx *.pm *.cgi)"));
    // Saved back for the next start.
    QVERIFY(UserValue(key, QStringLiteral("String%1").arg(ui.filefilters.count - 1)).has_value());
}

// Once the first start has stored every value and the filter list, a start only reads: the program
// object and the settings take no write lock and leave the database file as it was.
void SettingsTest::laterStartsWriteNothing() {
    const QString db = m_dir->filePath("user.db");
    const auto fileBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        auto first = NewProgram();
        QVERIFY(ReadSettings(*first, Env()));
    }
    // Cleared before the reset so no one reaches the dropped program through the global.
    theprogram = nullptr;
    Registry::reset(); // the last connection goes: the file holds everything, the write-ahead log is gone
    const QByteArray before = fileBytes(db);
    QVERIFY(!before.isEmpty());

    // Another instance holds the write lock meanwhile (saving its settings): a start that only reads
    // neither waits for it nor fails.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(db).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock on the file right away and keeps it until COMMIT,
    // while the later start reads.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto later = NewProgram();
    QVERIFY(ReadSettings(*later, Env()));
    QCOMPARE(later->volatileinfo->programfolder.toQString(), m_dir->filePath("program"));
    QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // A write-ahead log of size 0, or none at all, together with unchanged bytes shows that
    // nothing was written.
    QCOMPARE(QFileInfo(db + "-wal").size(), qint64(0));
    QCOMPARE(fileBytes(db), before);
    // The list itself is whole, and a stored list that lacks a default is still saved whole again.
    QCOMPARE(int(later->interfaceinfo->filefilters.count), 14);
    const QString key = Sub(u"Editor\\Shell\\FileFilters");
    QCOMPARE(UserValue(key, "String13")->toString(), QString("WML Files (*.wml)"));
    RegKey k;
    QCOMPARE(RegKey::openKey(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
    // Dropping the last of the 14 stored entries; the third program's constructor alone refills
    // the list and stores the missing entry again.
    QCOMPARE(k.deleteValue("String13"), ERROR_SUCCESS);
    later.reset();
    theprogram = nullptr;
    auto third = NewProgram();
    QCOMPARE(int(third->interfaceinfo->filefilters.count), 14);
    QCOMPARE(UserValue(key, "String13")->toString(), QString("WML Files (*.wml)"));
}

// lastresultsitem follows the model: clearing the list makes it invalid, and a new row where the
// old one stood does not revive it.
void SettingsTest::resultsRowForgottenWhenListRefilled() {
    auto p = NewProgram();
    QStandardItemModel results;
    results.appendRow(new QStandardItem("error 1"));
    results.appendRow(new QStandardItem("error 2"));
    p->volatileinfo->lastresultsitem = results.index(1, 0);
    QVERIFY(p->volatileinfo->lastresultsitem.isValid());
    results.clear(); // the list is filled anew after each validation
    results.appendRow(new QStandardItem("warning 1"));
    QVERIFY(!p->volatileinfo->lastresultsitem.isValid());
}

void SettingsTest::assignCopiesAndKeepsOwnFont() {
    prgconfigclass a, b;
    a.SetEditorFont("Mono A", 12, 1, NoFonts);
    a.tabwidth = 9;
    a.defaultfileextension = StrStoreW(u"php");
    // Assign copies the values but gives the copy its own font object, so changing one font leaves
    // the other as it was.
    b.Assign(a);
    QCOMPARE(b.tabwidth, 9);
    QCOMPARE(b.defaultfileextension.toQString(), QString("php"));
    QCOMPARE(b.editorfontname.toQString(), QString("Mono A"));
    QVERIFY(b.editorfont.get() != a.editorfont.get());
    b.editorfont->setPointSize(20);
    QCOMPARE(a.editorfont->pointSize(), 12);

    const QFont before = *a.editorfont;
    // Assigning an object to itself keeps its font and values.
    a.Assign(a);
    QCOMPARE(*a.editorfont, before);
    QCOMPARE(a.tabwidth, 9);
}

void SettingsTest::temporaryFolderIsPrivate() {
    // A folder of the usual name left open to others is closed again.
    const QString usual = m_dir->filePath(QStringLiteral("quorin-%1").arg(geteuid()));
    QVERIFY(QDir().mkpath(usual));
    QVERIFY(chmod(QFile::encodeName(usual).constData(), 0777) == 0);
    auto p = NewProgram();
    const QString folder = p->volatileinfo->tempfolder.toQString();
    QCOMPARE(folder, usual);
    struct stat st {};
    QCOMPARE(lstat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

void SettingsTest::temporaryFolderOfAnotherUserIsNotUsed() {
    // Only root can give a folder to another user; the test is skipped otherwise.
    if (geteuid() != 0) QSKIP("needs to give a folder to another user");
    const QString usual = m_dir->filePath(QStringLiteral("quorin-%1").arg(geteuid()));
    QVERIFY(QDir().mkpath(usual));
    QVERIFY(chown(QFile::encodeName(usual).constData(), 65534, 65534) == 0);
    auto p = NewProgram();
    const QString folder = p->volatileinfo->tempfolder.toQString();
    QVERIFY(!folder.isEmpty());
    // A folder owned by another user is not taken; a different folder, owned by this user with
    // mode 0700, is made instead.
    QVERIFY(folder != usual);
    struct stat st {};
    QCOMPARE(lstat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_uid, geteuid());
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

void SettingsTest::temporaryFolderUnderMissingFolders() {
    // The configured place lies below folders nobody made yet: they are made, the private folder in them.
    FolderSources src;
    src.programfolder = m_dir->filePath("program");
    src.appdataroot = m_dir->filePath("data");
    src.temproot = m_dir->filePath("not/yet/there");
    ScreenInfo screen{QSize(1280, 1024), QRect(0, 0, 1280, 994)};
    auto p = std::make_unique<prgclass>(src, screen);
    theprogram = p.get();
    const QString folder = p->volatileinfo->tempfolder.toQString();
    // The missing parents are made and the private folder is quorin-<effective uid> inside the
    // configured root.
    QCOMPARE(folder, src.temproot + QStringLiteral("/quorin-%1").arg(geteuid()));
    struct stat st {};
    QCOMPARE(lstat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // Gone again, and a file where a folder must go: no folder, and the reason names the place.
    QVERIFY(QDir(m_dir->filePath("not")).removeRecursively());
    {
        // A plain file named "not" blocks the path, so the folder cannot be made again.
        QFile blocker(m_dir->filePath("not"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QString why;
    // On failure EnsureTempFolder returns an empty path and puts a reason naming the root in why;
    // WriteTempFile reports the same way through its error text.
    QVERIFY(p->volatileinfo->EnsureTempFolder(&why).isEmpty());
    QVERIFY2(why.contains(src.temproot), qPrintable(why));
    QString error;
    QVERIFY(p->volatileinfo->WriteTempFile("QuorinOpenFromWeb.txt", "x", &error).isEmpty());
    QVERIFY2(error.contains(src.temproot), qPrintable(error));
}

void SettingsTest::temporaryFileReplacesLink() {
    auto p = NewProgram();
    const QString folder = p->volatileinfo->tempfolder.toQString();
    const QString victim = m_dir->filePath("victim.txt");
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // A symbolic link already stands at the name the file is written under.
    QVERIFY(QFile::link(victim, folder + "/QuorinOpenFromWeb.txt"));
    const QString path = p->volatileinfo->WriteTempFile("QuorinOpenFromWeb.txt", "fresh");
    QCOMPARE(path, folder + "/QuorinOpenFromWeb.txt");
    // The link is replaced by a regular file, and the file it pointed to keeps its content.
    QVERIFY(!QFileInfo(path).isSymLink());
    QFile v(victim);
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("keep"));
    // A name that leads out of the folder gives an empty path.
    QVERIFY(p->volatileinfo->WriteTempFile("../escape.txt", "x").isEmpty());
}

void SettingsTest::deleteWebLogins() {
    auto store = std::make_unique<MemorySecretStore>();
    // Kept before ownership moves to installSecretStore; the store lives on while installed, so
    // the pointer stays usable through the test.
    MemorySecretStore* mem = store.get();
    installSecretStore(std::move(store));
    auto p = NewProgram();

    // Store one password the way the open-from-the-web dialog does.
    QString reference;
    bool done = false;
    // The callback receives a reference to the stored secret, not the password; that reference is
    // what goes into the settings.
    StoreWebPassword("hunter2", nullptr, nullptr, [&](const QString& r) { reference = r; done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QVERIFY(IsSecretReference(reference));
    QCOMPARE(mem->entries().size(), size_t(1));
    SetValue(HKEY_CURRENT_USER, Sub(u"Editor\\OpenFromWebUsernames"), "String0", RegValue::fromString("me"));
    SetValue(HKEY_CURRENT_USER, Sub(u"Editor\\OpenFromWebPasswords"), "String0", RegValue::fromString(reference));
    // Nothing of the password is in the settings database.
    QFile db(m_dir->filePath("user.db"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray bytes = db.readAll();
    // The password is looked for both in UTF-8 and as 14 bytes of UTF-16LE.
    QVERIFY(!bytes.contains("hunter2") && !bytes.contains(QByteArray("h\0u\0n\0t\0e\0r\0002", 14)));

    // Kind 2 (shutdown, options): passwords only, no box.
    QCOMPARE(DeleteStoredWebLogins(nullptr, 2, 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(mem->entries().empty(), 30000);
    QVERIFY(!UserValue(Sub(u"Editor\\OpenFromWebPasswords"), "String0"));
    QVERIFY(UserValue(Sub(u"Editor\\OpenFromWebUsernames"), "String0"));

    // Kind 1 with flag 1: both lists, the success box.
    SetValue(HKEY_CURRENT_USER, Sub(u"Editor\\OpenFromWebPasswords"), "String0", RegValue::fromString("old plain"));
    ScriptedDialogs boxes;
    boxes.answerIf("deleted successfully", IDOK);
    // Kind 1 with flag 1 deletes both lists and shows the success box.
    QCOMPARE(DeleteStoredWebLogins(nullptr, 1, 1), 0);
    QVERIFY(boxes.allUsed());
    QCOMPARE(boxes.seen().front().caption, QString("Tagsmith: Success"));
    QVERIFY(!UserValue(Sub(u"Editor\\OpenFromWebUsernames"), "String0"));
}

void SettingsTest::deleteWebLoginsMissingKeysReportsFailure() {
    auto p = NewProgram();
    ScriptedDialogs boxes;
    boxes.answerIf("An error occurred deleting", IDOK);
    // A fresh database holds neither list, so deleting fails with -1 and the error box.
    QCOMPARE(DeleteStoredWebLogins(nullptr, 1, 1), -1);
    QVERIFY(boxes.allUsed());
    QCOMPARE(boxes.seen().front().caption, QString("Tagsmith: Error Occurred"));
}

void SettingsTest::passwordNotStoredIsToldOnce() {
    auto store = std::make_unique<MemorySecretStore>();
    store->setAvailable(false);
    installSecretStore(std::move(store));
    ScriptedDialogs boxes;
    boxes.answerIf("session only", IDOK);
    int finished = 0;
    QStringList refs;
    // Both calls end with an empty reference because the store is unavailable, yet the notice
    // naming a session-only password is shown once for the two.
    for (int i = 0; i < 2; ++i)
        StoreWebPassword("pw", nullptr, nullptr, [&](const QString& r) { refs << r; ++finished; });
    QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 30000);
    QCOMPARE(refs, QStringList({QString(), QString()}));
    QCOMPARE(int(boxes.seen().size()), 1);
}

void SettingsTest::shutdownWriteFailureToldOnce() {
    auto p = NewProgram();
    // A settings database that cannot be created.
    qputenv(Registry::UserDbVariable, "/proc/quorin-no-such-folder/user.db");
    Registry::reset();
    ScriptedDialogs boxes;
    boxes.answerIf("could not be saved", IDOK);
    // Both shutdown writes fail, and the failure box is shown only once.
    QVERIFY(!WriteSettingsAtShutdown(nullptr));
    QVERIFY(!WriteSettingsAtShutdown(nullptr));
    QCOMPARE(int(boxes.seen().size()), 1);
}

// QTEST_MAIN creates a GUI application object, which the font checks with QFont and QFontDatabase
// need.
QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
