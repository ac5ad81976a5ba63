// The binding loads the engine only from the program folder, binds every export before deciding,
// refuses old engines, opens the session, reports a failed configuration, and its wrappers report
// each engine failure once with the right caption. Runs against the fake engine.
#include "Htmlquick.h"
#include "WindowServices.h"
#include "NetworkConfigClassW.h"
#include "../support/TestEngine.h"

#include "KvexRegistryExW.h"

#include <DialogSeam.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

struct Layout {
    const char* name;
    const char* firstVariant;   // copied in as the first name, or null
    const char* secondVariant;  // copied in as the second name, or null
    const char* config;         // the fake engine's answers
    int expected;
    const char* boxText;        // part of the one box expected, or null for none
};

class Loader : public ::testing::TestWithParam<Layout> {};
// The same layouts with the library mapped ahead on its thread, as the program's start does.
class LoaderAhead : public ::testing::TestWithParam<Layout> {};

// The engine under test, with the fake engine's answers for its next load.
struct Program : testsupport::TestEngine {
    Program() { ownFolder(); }
    void place(const char* variant, const QString& as) { ASSERT_TRUE(placeFake(variant, as)); }
    void configure(const char* text)
    {
        const QString path = QDir(folder).filePath("fake.cfg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        qputenv("QUORIN_FAKE_ENGINE_CONFIG", QFile::encodeName(path));
    }
};

// Whether the library at this path is mapped into the process. The first copy of the engine a process
// loads stays mapped for good (it defines the process's unique symbols, C++ inline statics), so one copy
// is loaded and freed elsewhere first: the copies under test can then be seen to leave.
bool Mapped(const QString& path)
{
    static const bool first = [] {
        static testsupport::TestEngine elsewhere;
        const bool loaded = elsewhere.loadFake();
        elsewhere.unload();
        return loaded;
    }();
    EXPECT_TRUE(first);
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void LoadAndCheck(const Layout& c, bool ahead)
{
    Program p;
    if (c.firstVariant)
        p.place(c.firstVariant, "quorinvalidatorliteV90.so");
    if (c.secondVariant)
        p.place(c.secondVariant, "quorinvalidator.so");
    p.configure(c.config);
    Mapped(QString());  // the first copy loaded elsewhere, before this one
    if (ahead) {
        const EngineRuntime rt = p.runtime();
        MapValidatorLibraryAhead(rt.folder, rt.firstname, rt.secondname);
    }
    QStringList boxes;
    platform::ScriptedDialogs seam([&](const QString& why) { boxes << why; });
    EXPECT_EQ(LoadValidatorEngine(p.runtime(), nullptr, 0), c.expected);
    if (c.boxText) {
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.boxText))) << boxes[0].toStdString();
    } else {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    }
    if (c.expected >= 0) {
        EXPECT_GE(p.handle, 0);
        EXPECT_NE(engine::QuorinRunJob, nullptr);
    }
    if (c.expected == kEngineNoSession) {
        EXPECT_EQ(p.handle, -1);
    }
    // Whatever was mapped ahead leaves with the program's own hold: nothing of the thread stays behind.
    FreeValidatorLibrary(p.runtime());
    for (const char* name : {"quorinvalidatorliteV90.so", "quorinvalidator.so"})
        EXPECT_FALSE(Mapped(QDir(p.folder).filePath(QString::fromLatin1(name)))) << name;
}

TEST_P(Loader, ResultAndBox) { LoadAndCheck(GetParam(), false); }
TEST_P(LoaderAhead, ResultAndBox) { LoadAndCheck(GetParam(), true); }

const Layout kLayouts[] = {
        Layout{"Neither", nullptr, nullptr, "", kEngineNoLibrary, "Cannot load validator DLL. Reinstalling may help."},
        Layout{"OnlyFirst", "full", nullptr, "", kEngineLoaded, nullptr},
        Layout{"OnlySecond", nullptr, "full", "", kEngineLoaded, nullptr},
        Layout{"CalledExportMissing", "no-QuorinGetNewHandle", "full", "", kEngineExportMissing,
               "Cannot initialize DLL pointers. This is usually caused by an older version of "
               "\"quorinvalidatorliteV90.so\" or \"quorinvalidator.so\""},
        Layout{"NeverCalledExportMissing", "no-QuorinSpellCheck2W", nullptr, "", kEngineExportMissing,
               "Tagsmith: DLL Pointer Initialization Error"},
        Layout{"TooOld", "full", nullptr, "version=90250\n", kEngineTooOld,
               "The validator DLL version (9.0250) is too old for this version of the integrated editor (9.0301)."},
        Layout{"OldestAccepted", "full", nullptr, "version=90251\n", kEngineLoaded, nullptr},
        Layout{"NoSession", "full", nullptr, "session=-1\n", kEngineNoSession, nullptr},
        Layout{"ConfigurationFails", "full", nullptr, "config=-1\nstring.7000=/etc/missing.cfg\n",
               kEngineConfigFailed, "There was an error opening the configuration file \"/etc/missing.cfg\""}};
const auto kLayoutName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Engine, Loader, ::testing::ValuesIn(kLayouts), kLayoutName);
INSTANTIATE_TEST_SUITE_P(Engine, LoaderAhead, ::testing::ValuesIn(kLayouts), kLayoutName);

// A start that ends before the engine's step lets go of what was mapped for it, and a second mapping
// replaces the first without keeping it.
TEST(Loader, MappedAheadAndNeverLoaded)
{
    Program p;
    p.place("full", "quorinvalidatorliteV90.so");
    const QString path = QDir(p.folder).filePath("quorinvalidatorliteV90.so");
    ASSERT_FALSE(Mapped(path));
    const EngineRuntime rt = p.runtime();
    MapValidatorLibraryAhead(rt.folder, rt.firstname, rt.secondname);
    MapValidatorLibraryAhead(rt.folder, rt.firstname, rt.secondname);
    DropValidatorLibraryAhead();
    EXPECT_FALSE(Mapped(path));
    // Nothing left to wait for: a load afterwards maps it itself.
    p.configure("");
    EXPECT_EQ(LoadValidatorEngine(p.runtime(), nullptr, 0), kEngineLoaded);
    EXPECT_TRUE(Mapped(path));
    FreeValidatorLibrary(p.runtime());
    EXPECT_FALSE(Mapped(path));
}

TEST(Loader, NeverLoadsFromTheWorkingFolder)
{
    Program p;
    testsupport::TestEngine elsewhere;
    ASSERT_TRUE(elsewhere.placeFake());
    const QString old = QDir::currentPath();
    QDir::setCurrent(elsewhere.folder);
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(elsewhere.folder));
    platform::ScriptedDialogs seam;
    seam.answerIf("Cannot load validator DLL", platform::IDOK);
    EXPECT_EQ(LoadValidatorEngine(p.runtime(), nullptr, 0), kEngineNoLibrary);
    QDir::setCurrent(old);
    qunsetenv("LD_LIBRARY_PATH");
}

TEST(Loader, StartupTellsTheEngineWhoItIs)
{
    Program p;
    p.place("full", "quorinvalidatorliteV90.so");
    p.configure("string.7001=cfg-7\n");
    ASSERT_EQ(LoadValidatorEngine(p.runtime(), nullptr, 0), kEngineLoaded);
    EXPECT_EQ(p.configversion.toQString(), "cfg-7");
    EXPECT_EQ(p.version, 90301);
    const QString log = p.calls();
    EXPECT_TRUE(log.contains("QuorinSetString3W 17006 9.0301"));
    EXPECT_TRUE(log.contains("QuorinSetString3W 17007 Lite"));
    EXPECT_TRUE(log.contains("QuorinHTMLConfiguration 1 1"));
    EXPECT_TRUE(log.contains("QuorinSetFlag2 26000 4 1"));
    // A second load with the library kept frees the old session first.
    ASSERT_EQ(LoadValidatorEngine(p.runtime(), nullptr, kEngineReuseLibrary), kEngineLoaded);
    EXPECT_TRUE(p.calls().contains("QuorinFreeHandle 1"));
}

TEST(Loader, ReleasingTheLibraryForgetsItsSessionAndExports)
{
    auto p = std::make_unique<Program>();
    p->place("full", "quorinvalidatorliteV90.so");
    p->configure("");
    ASSERT_EQ(LoadValidatorEngine(p->runtime(), nullptr, 0), kEngineLoaded);
    ASSERT_GE(CurrentEngineHandle(), 0);
    FreeValidatorLibrary(p->runtime());
    EXPECT_EQ(p->handle, -1);
    EXPECT_EQ(engine::QuorinGetStringW, nullptr);
    // The state that kept the runtime goes; a later report must not reach into it or into the old code.
    p.reset();
    EXPECT_EQ(CurrentEngineHandle(), -1);
    platform::ScriptedDialogs seam;
    seam.answerIf("There was an error opening the configuration file \"\"", platform::IDOK);
    ReportEngineError(engineerror::Configuration);
}

class RecordingWindow : public WindowServices {
public:
    int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString&, const QString& footer) override
    {
        shown << QStringLiteral("%1|%2|%3").arg(flags).arg(caption, text);
        footers << footer;
        return 1;
    }
    void ShowStatusMessage(const QString&, int) override {}
    QStringList shown, footers;
};

class Wrappers : public ::testing::Test {
protected:
    Program p;
    void load(const char* config)
    {
        p.place("full", "quorinvalidatorliteV90.so");
        p.configure(config);
        ASSERT_EQ(LoadValidatorEngine(p.runtime(), nullptr, 0), kEngineLoaded);
    }
    QString calls() { return p.calls(); }
};

TEST_F(Wrappers, EachFailureReportsItsCaptionOnce)
{
    load("fail=QuorinSetFlag\nfail=QuorinSetInteger\nfail=QuorinSetStringW\nfail=QuorinGetFlag\n"
         "fail=QuorinFreeHandle\nfail=QuorinRunJob\n");
    RecordingWindow window;
    SetWindowServices(&window);
    const int32_t job = GetNewHandle(2);
    ASSERT_GE(job, 0);
    EXPECT_LT(SetFlag(job, 2000, 0x4000, 1), 0);
    EXPECT_LT(SetInteger(job, 5001, 6), 0);
    EXPECT_LT(SetStringW(job, 8002, u"x"), 0);
    EXPECT_LT(GetFlag(job, 2000, 2), 0);
    EXPECT_LT(RunJob(nullptr, p.handle, job, 0), 0);
    EXPECT_LT(FreeHandle(job, 0), 0);
    EXPECT_LT(GetNewHandle(1), 0);  // only job handles are made here
    SetWindowServices(nullptr);
    const QStringList expected{"1|Tagsmith: QuorinSetFlag() Failed|QuorinSetFlag() failed.",
                               "1|Tagsmith: QuorinSetInteger() Failed|QuorinSetInteger() failed.",
                               "1|Tagsmith: QuorinSetStringW() Failed|QuorinSetStringW() failed.",
                               "1|Tagsmith: QuorinGetFlag() Failed|QuorinGetFlag() failed.",
                               "1|Tagsmith: QuorinRunJob() Failed|QuorinRunJob() failed.",
                               "1|Tagsmith: QuorinFreeHandle() Failed|QuorinFreeHandle() failed.",
                               "1|Tagsmith: QuorinGetNewHandle() Failed|QuorinGetNewHandle() or GetNewHandle() failed."};
    EXPECT_EQ(window.shown, expected);
    ASSERT_FALSE(window.footers.isEmpty());
    EXPECT_TRUE(window.footers[0].contains(">contact Orvane</a>"));
}

TEST_F(Wrappers, EndsTheEngineAlreadyToldAboutStaySilent)
{
    for (const char* config : {"runjob=-10\n", "runjob=-20\n"}) {
        FreeValidatorLibrary(p.runtime());
        p.handle = -1;
        QFile::remove(QDir(p.folder).filePath("quorinvalidatorliteV90.so"));
        load(config);
        RecordingWindow window;
        SetWindowServices(&window);
        const int32_t job = GetNewHandle(2);
        EXPECT_LT(RunJob(nullptr, p.handle, job, 0), 0);
        SetWindowServices(nullptr);
        EXPECT_TRUE(window.shown.isEmpty()) << config;
    }
}

TEST_F(Wrappers, FreeingNoHandleMakesNoCall)
{
    load("");
    EXPECT_EQ(FreeHandle(-1, 0), 0);
    EXPECT_FALSE(calls().contains("QuorinFreeHandle -1"));
}

TEST_F(Wrappers, ReportBeforeTheMainWindowUsesTheTaskDialog)
{
    load("");
    platform::ScriptedDialogs seam;
    seam.answerIf(
        [](const platform::DialogRequest& r) {
            return r.caption == "Tagsmith: QuorinRunJob() Failed" && r.instruction == "Function failure." &&
                   r.icon == 0x10 && r.footer.contains("contact Orvane");
        },
        platform::DialogAnswer{platform::IDOK, {}, {}}, "the RunJob report");
    ReportEngineError(engineerror::RunJob);
    EXPECT_EQ(ReportEngineError(0x1000), 0);  // no bit of ours: nothing shown
}

TEST_F(Wrappers, SupportAddressInTheFooterIsASetting)
{
    RecordingWindow window;
    SetWindowServices(&window);
    ReportEngineError(engineerror::RunJob);
    {
        KvexRegistryExW reg(0);
        ASSERT_TRUE(reg.OpenKeyEx(u"Software\\Orvane\\Tagsmith Lite v6", true));
        ASSERT_TRUE(reg.WriteStringEx(u"SupportFormAddress", StrStoreW(u"https://support.example.test/form?a=1&b=2")));
    }
    ReportEngineError(engineerror::RunJob);
    {
        KvexRegistryExW reg(0);
        ASSERT_TRUE(reg.OpenKeyEx(u"Software\\Orvane\\Tagsmith Lite v6", true));
        ASSERT_TRUE(reg.WriteStringEx(u"SupportFormAddress", StrStoreW(u"  ")));  // blank: the default again
    }
    ReportEngineError(engineerror::RunJob);
    SetWindowServices(nullptr);
    ASSERT_EQ(window.footers.size(), 3);
    EXPECT_TRUE(window.footers[0].contains("href=\"https://www.orvane.com/support/\"")) << window.footers[0].toStdString();
    EXPECT_TRUE(window.footers[1].contains("href=\"https://support.example.test/form?a=1&amp;b=2\""))
        << window.footers[1].toStdString();
    EXPECT_EQ(window.footers[2], window.footers[0]);
}

TEST_F(Wrappers, NetworkSettingsFromTheEngine)
{
    load("integer.4003=1\nstring.7002=proxy.local\nstring.7003=3128\nstring.7006=me\nstring.7007=pw\n");
    struct Case {
        int flags;
        const char* agent;
    } cases[] = {{1, "Tagsmith Lite 9.03 (https://www.orvane.com/)"}, {2, "Tagsmith Update Check"}, {0, "kept"}};
    for (const Case& c : cases) {
        NetworkConfigClassW config;
        config.useragent = StrStoreW(u"kept");
        ASSERT_EQ(LoadNetworkConfig(&config, c.flags), 0);
        EXPECT_EQ(config.flags, 1);
        EXPECT_EQ(config.proxyhost.toQString(), "proxy.local");
        EXPECT_EQ(config.proxyport.toQString(), "3128");
        EXPECT_EQ(config.proxyuser.toQString(), "me");
        EXPECT_EQ(config.proxypassword.toQString(), "pw");
        EXPECT_EQ(config.useragent.toQString(), c.agent);
    }
    EXPECT_EQ(LoadNetworkConfig(nullptr, 2), -1);
}

TEST_F(Wrappers, OptionsWindowAndLogFile)
{
    load("");
    EXPECT_TRUE(OpenValidatorOptions(nullptr, 2));
    EXPECT_TRUE(calls().contains(QStringLiteral("QuorinOpenValidatorOptions %1 2").arg(p.handle)));
    RecordingWindow window;
    SetWindowServices(&window);
    EXPECT_EQ(CheckLogFileExists(QDir(p.folder).filePath("none.log")), 0);
    EXPECT_EQ(CheckLogFileExists(QDir(p.folder).filePath("fake.cfg")), 1);
    SetWindowServices(nullptr);
    EXPECT_EQ(window.shown, QStringList{"2|Tagsmith: No Log File On Disk|There is currently no log file on disk."});
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
