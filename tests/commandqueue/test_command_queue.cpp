// The command queue: each entry's first token chooses a command (in the table's order, ignoring case,
// some by prefix) or names documents; a drain never runs inside another; "-Quit" stops the drain, and what
// is queued after it is never carried out; the update question's two answers.
#include "AccessControlW.h"
#include "CommandQueue.h"
#include "DateTimeHelpers.h"
#include "Options.h"
#include "WindowServices.h"

#include <DialogSeam.h>

#include <QtTest>

namespace {

class RecordingHost : public WindowServices {
public:
    QStringList calls;
    std::function<void()> onOpen;
    int random = 0;

    void BringToFront() override { calls << "front"; }
    void RestoreForeground(QWidget*) override { calls << "restore"; }
    void OpenEngineOptions(int32_t page) override { calls << QStringLiteral("options %1").arg(page); }
    void EditConfiguration() override { calls << "configuration"; }
    void EditorOptions() override { calls << "editoroptions"; }
    void AddAssociations() override { calls << "addassociations"; }
    void RemoveAssociations(QWidget*) override { calls << "removeassociations"; }
    // Records only the flags and the caption, and answers 0 as the chosen button; the batch-notice
    // row expects "box 1 Tagsmith: Batch Wizard Not Available" from this, so the notice is shown
    // with flags 1.
    int ShowMessageBox(const QString&, const QString& caption, int flags, const QString&, const QString&) override
    {
        calls << QStringLiteral("box %1 %2").arg(flags).arg(caption);
        return 0;
    }
    // The hex bit plus the first 12 characters of the text are enough to tell the tips apart, as
    // in "tip 0x20 The editor i" or "tip 0x100 The integrat".
    void ShowTipOnce(const QString& text, uint32_t bit) override
    {
        calls << QStringLiteral("tip 0x%1 %2").arg(bit, 0, 16).arg(text.left(12));
    }
    void ShowStartupTips(int flags) override { calls << QStringLiteral("startuptips %1").arg(flags); }
    void CheckForUpdates(int flags) override { calls << QStringLiteral("update %1").arg(flags); }
    int CheckFilesChangedOnDisk(int flags) override
    {
        calls << QStringLiteral("filetimes %1").arg(flags);
        return 0;
    }
    // The flags are recorded in hex, and every document row expects 0x10; onOpen runs after the
    // record is added, so a nested drain started from it shows up after this open in calls.
    int OpenDocument(const StrStoreW& name, int flags) override
    {
        calls << QStringLiteral("open %1 0x%2").arg(QString::fromUtf16(name.getString())).arg(flags, 0, 16);
        if (onOpen)
            onOpen();
        return 0;
    }
    // The argument is ignored; the test fixes the answer through random, which is how the
    // browser-tip rows pick between their two tips.
    int Random(int) override { return random; }
};

// Copies the entries still waiting in the program's command queue, in order, so a test can check
// what a drain left behind; it reads theprogram, so it only works between init and cleanup.
QStringList Remaining()
{
    QStringList out;
    StringArrayStoreW& q = theprogram->volatileinfo->commandqueue;
    for (uint32_t i = 0; i < q.getCount(); ++i)
        out << QString::fromUtf16(q.getText(int32_t(i)));
    return out;
}

} // namespace

class CommandQueueTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new program with stateflags cleared, so a quit or reminder flag set by one
    // test cannot reach the next.
    void init()
    {
        theprogram = new prgclass();
        theprogram->volatileinfo->stateflags = 0;
    }
    void cleanup()
    {
        delete theprogram;
        theprogram = nullptr;
    }

    // Columns: the entries, queued one by one; tipflags, put on the interface info before the
    // drain; random, the host's fixed answer; the expected host calls; the entries left in the
    // queue; and the stateflags value expected afterwards.
    void tokens_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<uint>("tipflags");
        QTest::addColumn<int>("random");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<uint>("stateflags");
        const QStringList none;
        QTest::addRow("link check does nothing") << QStringList{"-LinkCheckMessage a.html"} << 0u << 0 << none << none << 0u;
        // The expected order shows the window raised before the dialog and the foreground given
        // back after it; "-6" and "-X" below expect no front or restore around their calls.
        QTest::addRow("engine options, foreground given back")
            << QStringList{"-1"} << 0u << 0 << QStringList{"front", "options 1", "restore"} << none << 0u;
        QTest::addRow("configuration editor") << QStringList{"-2"} << 0u << 0
                                              << QStringList{"front", "configuration", "restore"} << none << 0u;
        QTest::addRow("editor options") << QStringList{"-4"} << 0u << 0
                                        << QStringList{"front", "editoroptions", "restore"} << none << 0u;
        QTest::addRow("associations added") << QStringList{"-6"} << 0u << 0 << QStringList{"addassociations"} << none << 0u;
        QTest::addRow("associations removed, any case") << QStringList{"-X"} << 0u << 0
                                                         << QStringList{"removeassociations"} << none << 0u;
        QTest::addRow("bring to front opens nothing after it")
            << QStringList{"-BringToFront page.html"} << 0u << 0 << QStringList{"front"} << none << 0u;
        QTest::addRow("bring to front in any case") << QStringList{"-bringtofront"} << 0u << 0 << QStringList{"front"}
                                                    << none << 0u;
        // "-bogus" gets the notice too, so any token starting with -b after the earlier table
        // entries means batch; "-B3 x.html" opens nothing, and the rest of that line is not taken
        // as document names.
        QTest::addRow("any -b prefix is the batch notice")
            << QStringList{"-bogus", "-B3 x.html"} << 0u << 0
            << QStringList{"box 1 Tagsmith: Batch Wizard Not Available", "box 1 Tagsmith: Batch Wizard Not Available"}
            << none << 0u;
        // "-QUITnow" matches quit by its prefix; the drain stops at it, so "a.html" and
        // "-ShowStartupTips" stay queued unrun, and stateflags must equal 0x48 exactly.
        QTest::addRow("quit by prefix stops and keeps the rest")
            << QStringList{"-BringToFront", "-QUITnow", "a.html", "-ShowStartupTips"} << 0u << 0
            << QStringList{"front"} << QStringList{"a.html", "-ShowStartupTips"} << 0x48u;
        QTest::addRow("full-screen tip") << QStringList{"-IFACETIPFLAGFULLSCREEN"} << 0u << 0
                                         << QStringList{"tip 0x20 The editor i"} << none << 0u;
        // The three browser rows trace the choice: with 0x40 in tipflags and random 0 the 0x40 tip
        // is shown, random 1 gives the 0x100 tip, and without 0x40 the 0x100 tip is shown whatever
        // random says.
        QTest::addRow("browser tip: modes when its bit is set and the choice is 0")
            << QStringList{"-IFACETIPFLAGINTEGRATEDBROWSER"} << 0x40u << 0 << QStringList{"tip 0x40 It is import"}
            << none << 0u;
        QTest::addRow("browser tip: docking when the choice is 1")
            << QStringList{"-IFACETIPFLAGINTEGRATEDBROWSER"} << 0x40u << 1 << QStringList{"tip 0x100 The integrat"}
            << none << 0u;
        QTest::addRow("browser tip: docking without the modes bit")
            << QStringList{"-IFACETIPFLAGINTEGRATEDBROWSER"} << 0u << 0 << QStringList{"tip 0x100 The integrat"}
            << none << 0u;
        // With tipflags 0 the PHP switch records nothing, and the next row shows it needs 0x4000.
        QTest::addRow("php tip only with its bit") << QStringList{"-IFACETIPFLAGPHPSYNTAXCHECK"} << 0u << 0 << none
                                                   << none << 0u;
        QTest::addRow("php tip with its bit") << QStringList{"-IFACETIPFLAGPHPSYNTAXCHECK"} << 0x4000u << 0
                                              << QStringList{"tip 0x4000 PHP syntax c"} << none << 0u;
        QTest::addRow("startup tips") << QStringList{"-ShowStartupTips"} << 0u << 0 << QStringList{"startuptips 0"}
                                      << none << 0u;
        // The digit after the switch changes the flags passed on (2 gives 64, 3 gives 67), and the
        // lower-case spelling matches too.
        QTest::addRow("update checks 2 and 3") << QStringList{"-CheckForUpdates2", "-checkforupdates3"} << 0u << 0
                                               << QStringList{"update 64", "update 67"} << none << 0u;
        QTest::addRow("file times") << QStringList{"-CheckForFileTimeChange"} << 0u << 0
                                    << QStringList{"filetimes 0"} << none << 0u;
        QTest::addRow("documents: quoted names with blanks, file addresses")
            << QStringList{"\"/tmp/a b.html\" \"/tmp/c d.css\" file:///tmp/e%20f.js"} << 0u << 0
            << QStringList{"front", "open /tmp/a b.html 0x10", "open /tmp/c d.css 0x10", "open /tmp/e f.js 0x10"}
            << none << 0u;
        // Inside quotes a tab and a line break do not split the name.
        QTest::addRow("documents: a quoted name with a tab and a line break stays one name")
            << QStringList{"\"/tmp/tab\there.html\" \"/tmp/line\nbreak.html\""} << 0u << 0
            << QStringList{"front", "open /tmp/tab\there.html 0x10", "open /tmp/line\nbreak.html 0x10"} << none << 0u;
        // A dash token that matches no table entry falls through to document opening, so it is
        // opened as a name.
        QTest::addRow("an unknown switch is a document name")
            << QStringList{"-unknown"} << 0u << 0 << QStringList{"front", "open -unknown 0x10"} << none << 0u;
    }
    // Every row's entries go through QueueCommandLine with false, then one drain, which must
    // answer 0 even when it runs nothing (the link-check row); calls, the leftover entries and
    // stateflags are then checked.
    void tokens()
    {
        QFETCH(QStringList, entries);
        QFETCH(uint, tipflags);
        QFETCH(int, random);
        theprogram->interfaceinfo->tipflags = tipflags;
        for (const QString& e : entries)
            QueueCommandLine(e, false);
        RecordingHost host;
        host.random = random;
        QCOMPARE(ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host), 0);
        QTEST(host.calls, "calls");
        QTEST(Remaining(), "left");
        QFETCH(uint, stateflags);
        QCOMPARE(uint(theprogram->volatileinfo->stateflags), stateflags);
    }

    // A quit holds its close while a box is up, and the idle drains go on meanwhile: what is queued after
    // the quit (left from its line, or handed over later) is dropped, never opened.
    void nothingOpensAfterAQuit()
    {
        // Both entries are queued before the drain, so "left.html" is already waiting when the
        // quit is seen; "later.html" comes after QuitRequested is set, and the second drain must
        // drop it too, leaving no calls and an empty queue.
        QueueCommandLine(QStringLiteral("-Quit"), false);
        QueueCommandLine(QStringLiteral("left.html"), false);
        RecordingHost host;
        QCOMPARE(ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host), 0);
        QVERIFY(theprogram->volatileinfo->stateflags & stateflag::QuitRequested);
        QueueCommandLine(QStringLiteral("later.html"), false);
        ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host);
        QCOMPARE(host.calls, QStringList());
        QCOMPARE(Remaining(), QStringList());
    }

    // An empty queue answers 1, unlike the 0 of a drain that had entries.
    void emptyQueueAndNoProgram()
    {
        RecordingHost host;
        QCOMPARE(ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host), 1);
        // With theprogram null the drain answers 0 on another queue; the pointer is put back so
        // cleanup can delete the program.
        StringArrayStoreW other(-1);
        prgclass* program = theprogram;
        theprogram = nullptr;
        QCOMPARE(ProcessCommandQueue(other, host), 0);
        theprogram = program;
    }

    // A command that pumps events (a modal box) may reach the idle handler again: the inner drain answers 1
    // and runs nothing; the outer one goes on with the next entry.
    void noDrainInsideAnother()
    {
        QueueCommandLine(QStringLiteral("a.html"), false);
        QueueCommandLine(QStringLiteral("b.html"), false);
        RecordingHost host;
        int inner = -1;
        // Only the first open starts a nested drain (inner is then no longer -1); it must answer 1
        // and run nothing, while the outer drain goes on to b.html with its own front call.
        host.onOpen = [&] {
            if (inner == -1)
                inner = ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host);
        };
        QCOMPARE(ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host), 0);
        QCOMPARE(inner, 1);
        QCOMPARE(host.calls, (QStringList{"front", "open a.html 0x10", "front", "open b.html 0x10"}));
        // After the outer drain the draining mark must be cleared, or every later drain would be
        // refused.
        QVERIFY(!CommandQueueDraining());
    }

    // A long list of documents opens a slice of time at a time: the drain returns with the rest waiting,
    // says how far it is, and the next drains go on in order (before later entries) to the end.
    void longListOpensInSlices()
    {
        QString line;
        for (int i = 0; i < 40; ++i)
            line += QStringLiteral("d%1.html ").arg(i);
        // Runs once with a "-ShowStartupTips" queued after the list and once without, checking
        // that a later entry waits until all 40 names are open.
        for (const bool later : {true, false}) {
            QueueCommandLine(line.trimmed(), false);
            if (later) QueueCommandLine(QStringLiteral("-ShowStartupTips"), false);
            struct SlowHost : RecordingHost {
                QStringList notices;
                void ShowStatusMessage(const QString& text, int) override { notices << text; }
            } host;
            // Each open sleeps a quarter of kOpeningSliceMs, so about four opens fill a slice and
            // 40 names need several drains; the test requires more than 2.
            host.onOpen = [] { QTest::qSleep(int(kOpeningSliceMs / 4)); };
            int drains = 0;
            // The cap of 100 drains ends the loop even if the queue never reports itself done.
            while (CommandQueueHasWork() && drains < 100) {
                ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host);
                ++drains;
            }
            QVERIFY2(drains > 2, qPrintable(QString::number(drains)));
            QStringList opened;
            for (const QString& c : host.calls)
                if (c.startsWith(QLatin1String("open "))) opened << c.section(u' ', 1, 1);
            QCOMPARE(opened.size(), 40);
            QCOMPARE(opened.first(), QStringLiteral("d0.html"));
            QCOMPARE(opened.last(), QStringLiteral("d39.html"));
            // front is called once for the whole list, even though its opens are spread over
            // several drains.
            QCOMPARE(host.calls.count(QStringLiteral("front")), 1);
            if (later) QVERIFY(host.calls.last().startsWith(QLatin1String("startuptips")));
            // The first status message is a progress line ending " of 40..."; the last is the
            // final count.
            QVERIFY(host.notices.first().startsWith(QLatin1String("Opening documents: ")));
            QVERIFY(host.notices.first().endsWith(QLatin1String(" of 40...")));
            QCOMPARE(host.notices.last(), QStringLiteral("Opened 40 documents."));
        }
    }

    // The command line goes in front of what is queued already; the program's own tokens can replace an
    // equal entry.
    void queueingOrder() {
        // The third argument is true on the program's own token; "x.html", queued with true as the
        // second argument, goes in front of it, and the second "-ShowStartupTips" replaces the
        // equal entry, so one copy remains, last.
        QueueCommandLine(QStringLiteral("-ShowStartupTips"), false, true);
        QueueCommandLine(QStringLiteral("x.html"), true);
        QueueCommandLine(QStringLiteral("-ShowStartupTips"), false, true);
        QCOMPARE(Remaining(), (QStringList{"x.html", "-ShowStartupTips"}));
    }

    // Yes checks at once with flags 96 and leaves the day alone; no calls nothing and stores
    // today's day number.
    void updateQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("stored");
        QTest::addRow("yes checks now") << int(platform::IDYES) << QStringList{"update 96"} << false;
        QTest::addRow("no stores today") << int(platform::IDNO) << QStringList{} << true;
    }
    void updateQuestion()
    {
        QFETCH(int, answer);
        // lastupdatecheck starts at 5 so that storing today's number can be told from leaving it
        // alone.
        theprogram->volatileinfo->stateflags = stateflag::UpdateReminderDue;
        theprogram->accesscontrol->lastupdatecheck = 5;
        platform::ScriptedDialogs dialogs;
        // The scripted answer is given only to a request whose caption, instruction, type 0x10024
        // and footer all match, so a change to any of them makes this test fail.
        dialogs.answerIf([](const platform::DialogRequest& r) {
            return r.caption == QLatin1String("Tagsmith: Check For Updates?") &&
                   r.instruction == QLatin1String("Check for updates?") && r.type == 0x10024 &&
                   r.footer.contains(QLatin1String("'General 1' tab"));
        }, platform::DialogAnswer{answer, {}, {}});
        QueueCommandLine(QStringLiteral("-CheckForUpdates"), false);
        RecordingHost host;
        ProcessCommandQueue(theprogram->volatileinfo->commandqueue, host);
        QTEST(host.calls, "calls");
        QFETCH(bool, stored);
        QCOMPARE(theprogram->accesscontrol->lastupdatecheck == GetDayNumber(), stored);
        // The reminder flag is cleared whichever answer is given.
        QCOMPARE(theprogram->volatileinfo->stateflags & stateflag::UpdateReminderDue, 0u);
    }
};

QTEST_MAIN(CommandQueueTest)
#include "test_command_queue.moc"
