// The last start-up step, the close of the main program and the items of features this edition lacks.
// They run against a program object on a registry of its own, with the window's steps recorded by a
// stand-in window, so their order, the close's cancel and what it stores are checked as the user would
// meet them at the next start.
#include "Startup.h"
#include "UnavailableItems.h"
#include "WindowServices.h"

#include "KvexRegistryExW.h"

#include <DialogSeam.h>
#include <Registry.h>
#include <RegistryWrites.h>
#include <SecretStore.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Another process's hold on the settings database: a second connection inside a write transaction.
class WriteLock {
public:
    // Opens a second connection to the settings file and takes its write lock at once. BEGIN
    // IMMEDIATE claims the lock when the transaction starts, not at its first write, so the
    // program's writes find the database busy until release. held_ is false if the lock could not
    // be taken.
    explicit WriteLock(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &db_);
        // In WAL mode readers go on alongside the one writer, so only writes are held back by this
        // connection.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Releases first so the connection closes with no transaction open.
    ~WriteLock()
    {
        release();
        sqlite3_close(db_);
    }
    bool held() const { return held_; }
    // Rolls back, so the lock drops without writing anything. It can be called more than once: the
    // test's dialog driver, the test body and the destructor may each call it.
    void release()
    {
        if (held_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// The window's side of the start-up's last step and of the shutdown: every step writes its name into the
// log.
class RecordingWindow : public WindowServices {
public:
    // The test owns the list, so the window must not outlive it. Each overridden step appends one
    // line, and the tests compare whole lists to check the order.
    QStringList& log;
    // CloseALLFiles returns this value. The cancel test passes 1 and then expects the shutdown to
    // stop right after the close.
    int closeResult = 0;
    std::function<void()> onclose;      // runs while the documents are closed
    QWidget* dragdrop = nullptr;
    QTimer* fired = nullptr;            // the first-run timer that fired
    bool takesQueue = false;            // lines for the queue stay with the window
    QStringList queued;
    // The second argument sets what closing the documents returns; it is 0 unless a test passes
    // another value.
    explicit RecordingWindow(QStringList& l, int close = 0) : log(l), closeResult(close) {}

    // Flags come before the text, giving lines like "notice 4 Exiting...".
    void ShowStatusMessage(const QString& text, int flags) override
    {
        log << QStringLiteral("notice %1 %2").arg(flags).arg(text);
    }
    // Records the flags it was given (9 in the cancel run, 11 in the quit run). It then runs
    // onclose, if one is set, before returning closeResult.
    int CloseALLFiles(int flags) override
    {
        log << QStringLiteral("close %1").arg(flags);
        if (onclose)
            onclose();
        return closeResult;
    }
    // Fixed values. The shutdown test finds them stored after two leading values, as
    // "1,4,3,-1,0,42,".
    std::optional<std::array<int32_t, 4>> SearchOptions() override
    {
        log << QStringLiteral("search options");
        return std::array<int32_t, 4>{3, -1, 0, 42};
    }
    // These steps return nothing, so logging their names is all they do.
    void SaveToolbarLayout(int flags) override { log << QStringLiteral("toolbar %1").arg(flags); }
    void FreeDeferredObjects() override { log << QStringLiteral("deferred"); }
    void SavePrinterOptions() override { log << QStringLiteral("printer"); }
    void DetachWindow() override { log << QStringLiteral("detach"); }
    void FreeWindowObjects() override { log << QStringLiteral("window objects"); }
    void FreeMajorChangeCopies() override { log << QStringLiteral("major changes"); }
    // The shutdown test expects 222 in horzsplit1position.
    std::optional<int32_t> ResultsPanelHeight() override
    {
        log << QStringLiteral("results height");
        return 222;
    }
    // The shutdown test expects the stored editor font to have point size 13.
    std::optional<QFont> EditViewFont() override
    {
        log << QStringLiteral("font");
        return QFont(QStringLiteral("Monospace"), 13);
    }
    void SaveNormalWindowBounds() override { log << QStringLiteral("normal bounds"); }
    // Returns whatever the test set. It is null by default, so the shutdown runs with no
    // drag-and-drop window.
    QWidget* DragDropWindow() override
    {
        log << QStringLiteral("drag-drop window");
        return dragdrop;
    }
    void FreeEditorOptionsForm() override { log << QStringLiteral("options form"); }
    void EndSpellSession() override { log << QStringLiteral("spell end"); }
    void EndHelp(intptr_t) override { log << QStringLiteral("help end"); }

    // Returns 0, which finishStartup's log expects as "caption 0".
    int RefreshCaption(int flags) override
    {
        log << QStringLiteral("caption %1").arg(flags);
        return 0;
    }
    void UpdateMenuChecks() override { log << QStringLiteral("menu checks"); }
    void ClearFormPointers() override { log << QStringLiteral("form pointers"); }
    // qobject_cast leaves fired null if the object passed is not a QTimer.
    void OfferGettingStarted(QObject* timer) override { fired = qobject_cast<QTimer*>(timer); }
    // With takesQueue false the base class handles the line. finishStartup then expects it in the
    // program's command queue.
    void QueueHandedOverLine(const QString& line, bool atFront) override
    {
        if (takesQueue)
            queued << line;
        else
            WindowServices::QueueHandedOverLine(line, atFront);
    }
};

// Counts the strings stored under a subkey of the editor's key, or returns -1 if no list could be
// loaded there. For example, LastOpenFiles gives 1 after the ordered-steps run.
int StoredCount(const QString& subkey)
{
    StringArrayStoreW list;
    // The u16string keeps the UTF-16 buffer alive while c_str() is used in the call below.
    const std::u16string path = (QStringLiteral("Software\\Orvane\\Tagsmith Lite v6\\Editor\\") + subkey).toStdU16String();
    if (!list.loadStringArray(platform::HKEY_CURRENT_USER, path.c_str(), StringArrayStoreW::CountStored))
        return -1;
    return int(list.getCount());
}

// Opens the key read-only, so checking for it writes nothing to the database.
bool KeyExists(const QString& subkey)
{
    KvexRegistryExW reg(0);
    const std::u16string path = (QStringLiteral("Software\\Orvane\\Tagsmith Lite v6\\Editor\\") + subkey).toStdU16String();
    return reg.OpenKeyReadOnlyEx(path.c_str());
}

}  // namespace

// init and cleanup run around every test function. Each one therefore gets a new temporary folder,
// new settings databases and a new in-memory secret store.
class ShutdownTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Lives from init to cleanup. lockedSettingsDatabase builds its own ScriptedDialogs with a
    // failing fallback and a driver for the one box it expects.
    std::unique_ptr<platform::ScriptedDialogs> noBoxes_;

    // Builds a program whose folders all lie in the test's temporary directory. It sets the global
    // theprogram to it, and cleanup clears that global again. The caller owns the object.
    std::unique_ptr<prgclass> NewProgram()
    {
        FolderSources src;
        src.programfolder = dir_->filePath("program");
        src.appdataroot = dir_->filePath("data");
        src.temproot = dir_->path();
        // The available area is 30 pixels shorter than the 1024-pixel screen.
        auto p = std::make_unique<prgclass>(src, ScreenInfo{QSize(1280, 1024), QRect(0, 0, 1280, 994)});
        p->interfaceinfo->flags3 &= ~interfaceflag::KeepNoPasswords;
        theprogram = p.get();
        return p;
    }

private slots:
    // The variables are set before reset so the registry's next use opens this test's database
    // files.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        qputenv(platform::Registry::UserDbVariable, QFile::encodeName(dir_->filePath("user.db")));
        qputenv(platform::Registry::MachineDbVariable, QFile::encodeName(dir_->filePath("machine.db")));
        platform::Registry::reset();
        platform::installSecretStore(std::make_unique<platform::MemorySecretStore>());
        noBoxes_ = std::make_unique<platform::ScriptedDialogs>();
    }
    // The registry is reset before the folder is removed, so its files are closed before they are
    // deleted. The write refusal and the 10000 ms write wait are set back because the
    // locked-database test changes how writes behave.
    void cleanup()
    {
        noBoxes_.reset();
        SetWindowServices(nullptr);
        theprogram = nullptr;
        platform::Registry::reset();
        platform::RegistryWrites::refuseWrites(false);
        platform::RegistryWrites::setWriteWait(10000);
        dir_.reset();
    }

    // Another process holds the settings database locked while the program exits: the exit waits a few
    // seconds, not for as long as the lock lasts, and then asks. Going without the settings ends the exit
    // at once with nothing written; a retry after the lock went stores them.
    void lockedSettingsDatabase_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::addRow("exit without saving") << false;
        QTest::addRow("retry after the lock went") << true;
    }
    // Checks one dialog and its timing while another connection holds the settings database
    // locked.
    void lockedSettingsDatabase()
    {
        QFETCH(bool, retry);
        auto program = NewProgram();
        // Gives the exit something to store under Reopen, so the final key checks show whether
        // anything was written.
        program->interfaceinfo->reopenfiles.addString(u"/tmp/kept.htm");
        // The database exists before the other process takes it.
        {
            // The handle ends with this scope, before the other connection takes the lock.
            KvexRegistryExW reg(0);
            QVERIFY(reg.OpenKeyEx(u"Software\\Orvane\\Tagsmith Lite v6\\Editor", true));
        }
        // Locks the same file the registry writes to.
        WriteLock other(platform::Registry::userDatabasePath());
        QVERIFY(other.held());
        QStringList log;
        RecordingWindow steps(log);
        SetWindowServices(&steps);
        QElapsedTimer clock;
        QList<qint64> asked;
        // A dialog the driver does not handle fails the test with its reason.
        platform::ScriptedDialogs script([](const QString& why) { QFAIL(qPrintable(why)); });
        // Records when each box appears and checks that it is the settings-locked box naming the
        // database, with buttons 100 and 101. For a retry it releases the lock first, so the
        // retried write succeeds.
        script.drive([&](platform::DialogRequest& r) {
            asked << clock.elapsed();
            const bool box = r.caption == QLatin1String("Tagsmith: Settings Locked") &&
                             r.text.contains(platform::Registry::userDatabasePath()) && r.hasButton(100) &&
                             r.hasButton(101);
            if (!box) qWarning("unexpected box: %s", qPrintable(r.describe()));
            if (retry) other.release();
            platform::DialogAnswer answer;
            // 100 retries and 101 goes without the settings. Any other box gets IDCANCEL.
            answer.button = box ? (retry ? 100 : 101) : platform::IDCANCEL;
            return answer;
        });
        clock.start();
        // The exit completes (returns 1) in both rows.
        QCOMPARE(ShutDownEditor(*program, nullptr), 1);
        const qint64 took = clock.elapsed();
        // Exactly one box: a retry after the lock went succeeds the first time, so no second box
        // follows.
        QCOMPARE(asked.size(), 1);
        // The box comes after a wait for the lock (never at once), while the lock is still held: the exit
        // did not wait for the lock to go. After the answer the exit ends without a second wait: it takes
        // less than the one wait before the box did (a measure from the same run, which a busy machine
        // stretches alike).
        QVERIFY2(asked.first() >= 2500, qPrintable(QString::number(asked.first())));
        // For example, a box at 3000 ms means the whole exit must take under 6000 ms.
        QVERIFY2(took - asked.first() < asked.first(),
                 qPrintable(QStringLiteral("%1 ms after the box, %2 ms before it").arg(took - asked.first()).arg(asked.first())));
        // Releasing again is harmless. Writes are allowed again so the checks below can read the
        // database.
        other.release();
        platform::RegistryWrites::refuseWrites(false);
        // The keys exist only when the retry stored the settings.
        QCOMPARE(KeyExists(QStringLiteral("Reopen")), retry);
        QCOMPARE(KeyExists(QStringLiteral("Interface")), retry);
    }

    // Closing returns 1 here, and ShutDownEditor returns 0 after logging only the close. The
    // shutting-down mark, the window's enabled state, its title and the database must all be as
    // they were.
    void cancelWhileClosingLeavesEverythingUnwritten()
    {
        auto program = NewProgram();
        program->interfaceinfo->reopenfiles.addString(u"/tmp/a.htm");
        QStringList log;
        RecordingWindow steps(log, 1);
        SetWindowServices(&steps);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tagsmith"));
        QCOMPARE(ShutDownEditor(*program, &window), 0);
        QCOMPARE(log, QStringList{QStringLiteral("close 9")});
        QCOMPARE(program->volatileinfo->shuttingdown, uint8_t(0));
        QVERIFY(window.isEnabled());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tagsmith"));
        QVERIFY(!KeyExists(QStringLiteral("Reopen")));
        QVERIFY(!KeyExists(QStringLiteral("Interface")));
    }

    // QuitRequested puts the quit notice first and changes the close flags to 11.
    void stepsRunInTheirOrder()
    {
        auto program = NewProgram();
        volatileclass& v = *program->volatileinfo;
        v.stateflags |= stateflag::QuitRequested;
        program->prgconfig->configflags40 |= configflag::ReopenLastFiles;
        program->interfaceinfo->interfaceflags40 |= interfaceflag::KeepDragDropPosition;
        v.lastopenfiles.addString(u"/tmp/left-over.htm");  // emptied before the documents are closed
        QStringList log;
        RecordingWindow steps(log);
        // Adds a document while closing. The final count of 1 shows the list was emptied before
        // the close and filled during it.
        steps.onclose = [&] { v.lastopenfiles.addString(u"/tmp/open.htm"); };
        SetWindowServices(&steps);
        QWidget window;
        QCOMPARE(ShutDownEditor(*program, &window), 1);
        const QStringList expected = {
            QStringLiteral("notice 2 Quit signal received--exiting--unsaved changes will be lost."),
            QStringLiteral("close 11"),
            QStringLiteral("search options"),
            QStringLiteral("toolbar 1"),
            QStringLiteral("deferred"),
            QStringLiteral("printer"),
            QStringLiteral("notice 4 Exiting..."),
            QStringLiteral("detach"),
            QStringLiteral("window objects"),
            QStringLiteral("major changes"),
            QStringLiteral("results height"),
            QStringLiteral("font"),
            QStringLiteral("normal bounds"),
            QStringLiteral("drag-drop window"),
            QStringLiteral("options form"),
            QStringLiteral("spell end"),
        };
        QCOMPARE(log.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
        // After the steps, the window is disabled and its title gains " - Exiting...".
        QCOMPARE(v.shuttingdown, uint8_t(1));
        QVERIFY(!window.isEnabled());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tagsmith - Exiting..."));
        // The two leading values come before the four returned by SearchOptions.
        QCOMPARE(program->interfaceinfo->editorsearchdlgoptions.toQString(), QStringLiteral("1,4,3,-1,0,42,"));
        QCOMPARE(program->interfaceinfo->horzsplit1position, 222);
        QCOMPARE(program->prgconfig->editorfont->pointSize(), 13);
        // Only open.htm is stored. left-over.htm was dropped before the close.
        QCOMPARE(StoredCount(QStringLiteral("LastOpenFiles")), 1);
        // The settings themselves were written (the search options among them).
        KvexRegistryExW reg(0);
        QVERIFY(reg.OpenKeyReadOnlyEx(u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface"));
        StrStoreW stored;
        QVERIFY(reg.ReadStringEx(u"EditorSearchDlgOptions", stored));
        QCOMPARE(stored.toQString(), QStringLiteral("1,4,3,-1,0,42,"));
    }

    // Twenty reopen entries and one open document are set up, with ReopenLastFiles cleared and no
    // window passed.
    void listsStoredAtShutdown()
    {
        auto program = NewProgram();
        for (int i = 0; i < 20; ++i) {
            const std::u16string name = QStringLiteral("/tmp/file%1.htm").arg(i).toStdU16String();
            program->interfaceinfo->reopenfiles.addString(name.c_str());
        }
        program->interfaceinfo->reopenfolders.addString(u"/tmp");
        program->volatileinfo->lastopenfiles.addString(u"/tmp/x.htm");
        program->prgconfig->configflags40 &= ~configflag::ReopenLastFiles;
        QCOMPARE(ShutDownEditor(*program, nullptr), 1);
        // The reopen lists keep 15 places; the open documents of this run are kept only when the next start
        // is to reopen them.
        StringArrayStoreW reopen;
        // Up to 20 are read back, so a cap below 20 shows: entries 0 to 14 exist and entry 15 does
        // not.
        QVERIFY(reopen.loadStringArray(platform::HKEY_CURRENT_USER,
                                       u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Reopen", 20));
        QVERIFY(reopen.getText(14) != nullptr);
        QVERIFY(reopen.getText(15) == nullptr);
        QVERIFY(KeyExists(QStringLiteral("ReopenFolders")));
        // x.htm is not stored because ReopenLastFiles is off.
        QVERIFY(!KeyExists(QStringLiteral("LastOpenFiles")));
    }

    // The initial bounds are 10,20,800,600 and the window sits at 50,60,700,500. 1,2,3,4 means the
    // stored bounds were left as they were.
    void windowGeometry_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("keepInitial");
        QTest::addColumn<bool>("geometryRead");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("maximizedBit");
        const QRect initial(10, 20, 800, 600);
        const QRect current(50, 60, 700, 500);
        const QRect before(1, 2, 3, 4);
        QTest::addRow("normal window: where it is") << false << false << true << current << false;
        QTest::addRow("maximised: the bounds it started with") << true << false << true << initial << true;
        QTest::addRow("kept bounds asked for") << false << true << true << initial << false;
        // Nothing was read at start, so the old 1,2,3,4 stays while the Maximized bit is still
        // set.
        QTest::addRow("maximised, nothing read at start") << true << false << false << before << true;
    }
    void windowGeometry()
    {
        QFETCH(bool, maximized);
        QFETCH(bool, keepInitial);
        QFETCH(bool, geometryRead);
        QFETCH(QRect, stored);
        QFETCH(bool, maximizedBit);
        auto program = NewProgram();
        interfaceclass& ui = *program->interfaceinfo;
        volatileclass& v = *program->volatileinfo;
        // Earlier values that no row's window has, so "left unchanged" can be seen.
        ui.mainformleft = 1, ui.mainformtop = 2, ui.mainformwidth = 3, ui.mainformheight = 4;
        const int32_t initial[4] = {10, 20, 800, 600};
        std::copy(initial, initial + 4, v.initialgeometry);
        v.geometryread = geometryRead ? 1 : 0;
        // Replaces every flag. With keepInitial only FullScreen is set, otherwise only Maximized.
        // In the first row Maximized is set but the window is normal, so the bit ends up cleared.
        ui.interfaceflags40 = keepInitial ? interfaceflag::FullScreen : interfaceflag::Maximized;
        QWidget window;
        window.move(50, 60);
        window.resize(700, 500);
        if (maximized)
            window.setWindowState(Qt::WindowMaximized);
        QCOMPARE(ShutDownEditor(*program, &window), 1);
        QCOMPARE(QRect(ui.mainformleft, ui.mainformtop, ui.mainformwidth, ui.mainformheight), stored);
        QCOMPARE((ui.interfaceflags40 & interfaceflag::Maximized) != 0, maximizedBit);
    }

    // The drag-drop window is at 70,80 and the stored position at 5,5. The position is taken only
    // when KeepDragDropPosition is set.
    void dragDropWindowPositionOnlyWhenAskedFor()
    {
        for (const bool keep : {false, true}) {
            auto program = NewProgram();
            interfaceclass& ui = *program->interfaceinfo;
            ui.dragdropwindowtop = ui.dragdropwindowleft = 5;
            ui.interfaceflags40 = keep ? interfaceflag::KeepDragDropPosition : 0;
            QWidget dragdrop;
            dragdrop.move(70, 80);
            QStringList log;
            RecordingWindow steps(log);
            steps.dragdrop = &dragdrop;
            SetWindowServices(&steps);
            QCOMPARE(ShutDownEditor(*program, nullptr), 1);
            // Cleared inside the loop because steps is destroyed at the end of each pass.
            SetWindowServices(nullptr);
            QCOMPARE(ui.dragdropwindowleft, keep ? 70 : 5);
            QCOMPARE(ui.dragdropwindowtop, keep ? 80 : 5);
        }
    }

    void finishStartup_data()
    {
        QTest::addColumn<uint32_t>("stateflags");
        QTest::addColumn<bool>("askForUpdates");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("timer");
        using namespace stateflag;
        QTest::addRow("reminder due and asked for") << UpdateReminderDue << true << true << false;
        QTest::addRow("not asked for") << UpdateReminderDue << false << false << false;
        QTest::addRow("quiet start") << (UpdateReminderDue | QuietStart) << true << false << false;
        QTest::addRow("no reminder due") << 0u << true << false << false;
        QTest::addRow("first run") << FirstRun << true << false << true;
    }
    // FinishStartup returns 0 and logs the caption, menu and form steps. The window accepts drops,
    // and the messages tab gets an icon through the page control and sheet found by object name.
    void finishStartup()
    {
        QFETCH(uint32_t, stateflags);
        QFETCH(bool, askForUpdates);
        QFETCH(bool, queued);
        QFETCH(bool, timer);
        auto program = NewProgram();
        volatileclass& v = *program->volatileinfo;
        v.stateflags = stateflags;
        // Replaces all config flags with just the update-check setting, or none.
        program->prgconfig->configflags40 = askForUpdates ? kAskForUpdateChecks : 0;
        // a.htm is queued first, so the update line must come after it.
        v.commandqueue.addString(u"a.htm");
        QWidget window;
        auto* pages = new QTabWidget(&window);
        pages->setObjectName(QStringLiteral("ResultsPageControl"));
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("MessagesSheet"));
        pages->addTab(sheet, QStringLiteral("Messages"));
        QStringList log;
        RecordingWindow steps(log);
        SetWindowServices(&steps);

        QCOMPARE(FinishStartup(*program, &window), 0);
        QCOMPARE(log, (QStringList{"caption 0", "menu checks", "form pointers"}));
        QVERIFY(window.acceptDrops());
        QVERIFY(!pages->tabIcon(0).isNull());
        QStringList queue;
        v.commandqueue.copyToStrings(queue);
        QCOMPARE(queue, queued ? QStringList({"a.htm", "-CheckForUpdates"}) : QStringList({"a.htm"}));

        // The first-run timer is found by its name under the window. It is set to 120000 ms, two
        // minutes, and fires once.
        auto* t = window.findChild<QTimer*>(QStringLiteral("FirstRunTimer"));
        QCOMPARE(t != nullptr, timer);
        if (t) {
            QCOMPARE(t->interval(), 120000);
            QVERIFY(t->isActive() && t->isSingleShot());
            // Restarted at 1 ms so the test does not wait two minutes. QTRY_COMPARE spins the
            // event loop until it fires.
            t->start(1);
            QTRY_COMPARE(steps.fired, t);
            QVERIFY(!t->isActive());
        }
        // The window's own queue function takes the line when it gives one.
        steps.takesQueue = true;
        // A second start-up step on the same program. With the window taking the line, only the
        // update line reaches it.
        FinishStartup(*program, &window);
        QCOMPARE(steps.queued, queued ? QStringList{"-CheckForUpdates"} : QStringList{});
    }

    // The item groups are 0x1, 0x8 and 0x20. 0x2 has no named items here: it shows up as the
    // results pages being reduced.
    void unavailableItems_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("withDragDropWindow");
        QTest::addColumn<QList<int>>("hiddenGroups");
        QTest::addRow("the main window's groups") << 0x1 + 0x2 + 0x8 << true << QList<int>{0x1, 0x2, 0x8};
        QTest::addRow("drag-and-drop window") << 0x20 << true << QList<int>{0x20};
        // Group 0x20 asked for with no drag-drop window: nothing is hidden.
        QTest::addRow("drag-and-drop window not there") << 0x20 << false << QList<int>{};
        QTest::addRow("shell buttons only") << 0x8 << true << QList<int>{0x8};
        QTest::addRow("no group") << 0 << true << QList<int>{};
    }
    // Every named item of groups 0x1, 0x8 and 0x20 becomes an action on one toolbar. The drag-drop
    // group's actions are owned by the second window, so lookup by owner is tested.
    void unavailableItems()
    {
        QFETCH(int, groups);
        QFETCH(bool, withDragDropWindow);
        QFETCH(QList<int>, hiddenGroups);
        QMainWindow window;
        QMainWindow dragdrop;
        auto* toolbar = window.addToolBar(QStringLiteral("Main"));
        auto* kept = new QAction(QStringLiteral("Open"), &window);
        kept->setObjectName(QStringLiteral("FileOpen"));
        toolbar->addAction(kept);
        for (int group : {0x1, 0x8, 0x20}) {
            for (const QString& name : UnavailableItemNames(group)) {
                // The cast gives both branches the type QWidget*.
                QWidget* owner = group == 0x20 ? static_cast<QWidget*>(&dragdrop) : &window;
                auto* a = new QAction(name, owner);
                a->setObjectName(name);
                // Names ending in Sep or containing Separator become separators.
                if (name.endsWith(QLatin1String("Sep")) || name.contains(QLatin1String("Separator")))
                    a->setSeparator(true);
                toolbar->addAction(a);
            }
        }
        auto* pages = new QTabWidget(&window);
        pages->setObjectName(QStringLiteral("ResultsPageControl"));
        pages->addTab(new QWidget, QStringLiteral("Links"));
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("MessagesSheet"));
        sheet->setEnabled(false);
        pages->addTab(sheet, QStringLiteral("Messages"));
        auto* tips = new QToolButton(sheet);
        tips->setObjectName(QStringLiteral("ResultsWindowShowToolTips"));
        window.setCentralWidget(pages);
        // Shown and exposed so isVisible on the tab bar and the sheet reflects real visibility.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(HideUnavailableItems(groups, OwnersByObjectName(&window, withDragDropWindow ? &dragdrop : nullptr)), 0);

        for (int group : {0x1, 0x8, 0x20}) {
            QWidget* owner = group == 0x20 ? static_cast<QWidget*>(&dragdrop) : &window;
            const bool hidden = hiddenGroups.contains(group);
            for (const QString& name : UnavailableItemNames(group)) {
                auto* a = owner->findChild<QAction*>(name);
                // Each action is visible and enabled exactly when its group was not hidden.
                QVERIFY2(a->isVisible() != hidden && a->isEnabled() != hidden, qPrintable(name));
            }
        }
        QVERIFY(kept->isVisible() && kept->isEnabled());
        // A reduced results view hides the tab bar and makes the messages sheet current and
        // enabled. The sheet's tooltip button is hidden and disabled.
        const bool reduced = hiddenGroups.contains(0x2);
        QCOMPARE(pages->tabBar()->isVisible(), !reduced);
        QCOMPARE(pages->currentWidget() == sheet, reduced);
        QCOMPARE(sheet->isEnabled(), reduced);
        if (reduced) {
            QVERIFY(sheet->isVisible());
            QVERIFY(!tips->isVisible() && !tips->isEnabled());
        }
        HideItem(nullptr);  // an item the window does not have is ignored
    }
};

// Builds the application object and runs each private slot, with init and cleanup around it.
QTEST_MAIN(ShutdownTest)
#include "test_shutdown.moc"
