// What a user waits for in the real windows, each program driven as a user drives it: started on a private
// X display (Xvfb) with the page on its command line, in a fresh home for every run (a copy of the home
// its first, uncounted start left, so no run meets first-run work), keys pressed through XTest, and the
// window asked all the while whether it is alive (the _NET_WM_PING question a window manager asks,
// answered from the program's event loop). In each run, in this order:
//   open    from launch until the window names the file, answers, and, after Ctrl+End and a letter,
//           has answered twice (the key handled and painted);
//   save    Ctrl+S until the title's modified mark goes; the peak memory it adds (the process's high-water
//           mark, reset just before, against its resident memory then);
//   find    the one match in the last lines with the caret at the top: the find dialog (Ctrl+F, the text,
//           Enter) until the window has answered twice, then Ctrl+Home and F3 (find next) likewise;
//   find previous  a second word in the first lines found backwards with the caret at the end: through
//           the program's find-previous key (the word first found once from the top, so the key has
//           it), or, where there is no such key, through the find dialog with its backward direction
//           ticked (Ctrl+End, Ctrl+F, the word, the box's mnemonic, Enter timed);
//   typing  keys at the end of the page, each until the window has answered twice: median and 90th
//           percentile a key; then the same at the top of the page;
// and for every step the longest time one question waited for its answer (how long the window was
// silent). The floor is a bare QScintilla window (bench/edit/open_floor: its Ctrl+S writes the bytes as
// they are through QSaveFile, its F3 is Scintilla's own search, and it is given the plain accessibility
// interface the programs' editors have); a second floor is the same window colouring the page with
// QScintilla's HTML lexer, as both programs colour it, and the programs' keys are also given beside it.
// The peers run beside when they are installed, each driven as a user drives it: Kate (a new instance,
// on a session bus of its own) finds through its search bar, which searches as the text is typed, so its
// find from the top is the text's last letter, then Escape, Ctrl+Home and F3; Geany finds through its
// dialog, which the bench gives the keyboard (there is no window manager to), and finds next with
// Ctrl+G (its F3 is not bound) and finds previous with Shift+Ctrl+G; Kate's find previous is Shift+F3.
// quorin and mirex2 bind no find-previous key: theirs is the find dialog's backward direction. The
// programs' save and typing are printed beside Kate's, their finds beside Geany's, with the pace they
// are to keep. With BENCH_WINDOW_SHOTS=DIR the screen after each find next and find previous is saved
// there (what the find selected, to be looked at).
// Rounds are interleaved (each program once a round) and the figures are medians, each printed beside the
// floor of the same run: on a shared machine the figures move from run to run, the ratios less.
// --200mb opens and saves a 200 MB page (3 rounds); --rounds N sets the count; --keys N the keys typed;
// --before DIR runs another build's programs in the same rounds; --typing measures only the open and
// the keys (at the end, then at the top) of the 20 MB page; --after-open only the runs that start the
// program for one step right after the open (the first find, the 2 MB page, Save with Encoding); --wrap makes both floors wrap long lines,
// as the programs do by default; --without NAME leaves out the programs whose name starts with NAME.
// Saves in UTF-16 and Windows-1250 are quorin's plain saves of pages loaded in them (Save with Encoding
// writes through the same path once the dialog has chosen). Prints figures and never fails a build.
#include "../support/BenchPage.h"
#include "BenchWindowParts.h"
#include "../support/PeakMemory.h"
#include "../support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// X11 last: its macros would clash with the Qt headers.
#include "../support/XDriver.h"

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

using namespace benchwindow;
using benchsupport::answersPing;
using benchsupport::windowNamed;
using benchsupport::windowTitle;

// Only a limit for a window that never comes or answers: a peer opens a 200 MB page in over a minute.
constexpr int kLimitMs = 300000;
// How long the small page's window is asked after it first answers.
constexpr int kSettleMs = 4000;
struct Program {
    QString name;
    QString path;
    QStringList before;                           // arguments ahead of the file
    std::function<bool(const QString&)> modified; // the title shows unsaved changes
    bool findDialog = true;                       // Ctrl+F opens a find dialog that takes the text
    bool closeDialog = false;                     // ... and stays open until Escape
    bool tip = false;                             // a start-up tip window comes up beside the window
    QString findNext = QStringLiteral("F3");      // the key of find next
    // The title of a find dialog that does not take the keyboard by itself (there is no window
    // manager to give it): the bench gives it, as a click on it would.
    QString dialogTitle{};
    // Ctrl+F opens a search bar that searches as the text is typed, from where the caret was: the
    // search from the top is the one the text's last letter sets off.
    bool searchBar = false;
    bool bus = false; // runs on a session bus of its own, as in a desktop session
    // The key of find previous; empty where the program has none and finds backwards through its find
    // dialog, whose backward box `backwardBox` (its mnemonic) ticks.
    QString findPrevious{};
    QString backwardBox{};
};

struct Run {
    double openMs = -1, openWaitMs = -1;
    double saveMs = -1, saveWaitMs = -1, saveExtraMb = -1, idleMbPerS = -1;
    double findMs = -1, findWaitMs = -1, nextMs = -1, nextWaitMs = -1, prevMs = -1, prevWaitMs = -1;
    double keyMedianMs = -1, keyP90Ms = -1, typingWaitMs = -1;
    double topKeyMedianMs = -1, topKeyP90Ms = -1, topTypingWaitMs = -1;
    // The runs of their own: the find right after the open, the small page's settling, Save with Encoding.
    double firstFindMs = -1, firstFindWaitMs = -1;
    double settleAnswerMs = -1, settleWaitMs = -1;
    double encodingSaveMs = -1, encodingSaveWaitMs = -1;
};

// What a run measures after the open.
enum class Flow {
    Steps,        // the open's key at the end, then the steps the arguments ask for
    FirstFind,    // the find to the last lines at once after the open, the caret still at the top
    Settle,       // nothing: the window asked for some seconds after it shows, its longest silence
    EncodingSave, // a key at the end, then File > Save with Encoding and its dialog's OK
};

class Driver {
public:
    Driver(Display* x, QString display) : x_(x), keys_(x), display_(std::move(display)) {}
    bool usable() const { return keys_.usable(); }

    // Launches and drives one run; `steps` picks what is measured after the open.
    Run runOnce(const Program& program, const QString& file, const QString& home, bool saveOnly, int keyCount,
                bool typingOnly = false, Flow flow = Flow::Steps) {
        Run run;
        QProcess p;
        QProcessEnvironment env = benchsupport::privateHome(home);
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QUORIN_TEST_ROOT"), home + QStringLiteral("/home"));
        env.insert(QStringLiteral("QUORIN_BENCH_FIND"), QLatin1String(kNeedle));
        env.insert(QStringLiteral("QUORIN_BENCH_FIND_BACK"), QLatin1String(kFirstNeedle));
        env.insert(QStringLiteral("QUORIN_BENCH_PLAIN_ACCESSIBLE"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_ACCESSIBILITY"));
        QProcess bus;
        if (program.bus) {
            const QString address = startBus(bus, home);
            if (address.isEmpty()) return run;
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        }
        p.setProcessEnvironment(env);
        p.setProgram(program.path);
        p.setArguments(program.before + QStringList{file});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        p.start();
        p.waitForStarted();
        const QString name = QFileInfo(file).fileName();
        window_ = 0;
        while (clock.elapsed() < kLimitMs && p.state() == QProcess::Running && !window_) {
            window_ = windowNamed(display_, name);
            if (!window_) p.waitForFinished(5);
        }
        if (window_) {
            longest_ = 0;
            const bool answered = ask();
            const double answeredMs = clock.nsecsElapsed() / 1e6;
            const double tipMs = program.tip ? dismissTip() : 0;
            QElapsedTimer key;
            key.start();
            if (flow == Flow::Settle) {
                if (answered) settle(clock, run);
            } else if (flow == Flow::FirstFind) {
                if (answered && focus()) measureFirstFind(program, run);
            } else if (answered && focus() && press(QStringLiteral("ctrl+End")) && press(QStringLiteral("x")) &&
                ask() && ask()) {
                // The tip's time is a person's, not the program's: it is left out.
                run.openMs = answeredMs + key.nsecsElapsed() / 1e6;
                run.openWaitMs = longest_;
                (void)tipMs;
                if (flow == Flow::EncodingSave) {
                    measureEncodingSave(program, run);
                } else {
                if (!typingOnly) measureSave(p.processId(), program, run);
                if (!saveOnly) {
                    if (!typingOnly) {
                        measureFind(program, run);
                        measureFindPrevious(program, run);
                    }
                    measureTyping(keyCount, run);
                    measureTypingAtTheTop(keyCount, run);
                }
                }
            }
        }
        // The first start of a home ends as a user ends it, so the program keeps its settings for the
        // runs that start from a copy; the others are only stopped.
        if (keyCount == 0 && saveOnly) {
            p.terminate();
            p.waitForFinished(10000);
        }
        p.kill();
        p.waitForFinished(10000);
        if (program.bus) {
            bus.terminate();
            if (!bus.waitForFinished(5000)) bus.kill();
            bus.waitForFinished(5000);
        }
        return run;
    }

private:
    // A session bus of the run's own, its socket in the run's home. It starts no services on demand:
    // what it would start (a desktop's helpers) would outlive the run and the bus.
    static QString startBus(QProcess& bus, const QString& home) {
        const QString config = home + QStringLiteral("/bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                    "eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                    .arg(home + QStringLiteral("/runtime"))
                    .toUtf8());
        f.close();
        bus.setProgram(QStringLiteral("dbus-daemon"));
        bus.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
        bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bus.start();
        if (!bus.waitForStarted(10000)) return {};
        QElapsedTimer t;
        t.start();
        while (!bus.canReadLine() && t.elapsed() < 10000)
            bus.waitForReadyRead(100);
        return QString::fromUtf8(bus.readLine()).trimmed();
    }

    // One question; its wait counts towards the longest.
    bool ask() {
        QElapsedTimer t;
        t.start();
        const bool answered = answersPing(x_, window_, kLimitMs);
        longest_ = std::max(longest_, t.nsecsElapsed() / 1e6);
        return answered;
    }
    bool focus() {
        XSetInputFocus(x_, window_, RevertToParent, CurrentTime);
        XSync(x_, False);
        return true;
    }
    bool press(const QString& chord) { return keys_.press(chord); }
    // The start-up tip, when it comes within two seconds, closed with its default button.
    double dismissTip() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            if (const Window tip = windowNamed(display_, QStringLiteral("^Tip"))) {
                XSetInputFocus(x_, tip, RevertToParent, CurrentTime);
                XSync(x_, False);
                press(QStringLiteral("Return"));
                for (int i = 0; i < 100 && windowNamed(display_, QStringLiteral("^Tip")); ++i)
                    QThread::msleep(20);
                break;
            }
            QThread::msleep(20);
        }
        return t.nsecsElapsed() / 1e6;
    }
    // Presses a key, then asks until the window has answered twice: the time of the whole.
    double timedKey(const QString& chord) {
        QElapsedTimer t;
        t.start();
        if (!press(chord) || !ask() || !ask()) return -1;
        return t.nsecsElapsed() / 1e6;
    }

    void measureSave(qint64 pid, const Program& program, Run& run) {
        // The open's key may not have reached the text (a window that showed its title before it took
        // keys, on a loaded machine): it is given the key again, as a user would, until the mark shows.
        QElapsedTimer wait;
        wait.start();
        for (int tries = 1; !program.modified(windowTitle(x_, window_)); ++tries) {
            if (wait.elapsed() > 30000) return; // the key does not reach the text
            ask();
            QThread::msleep(200);
            if (tries % 5 == 0 && !program.modified(windowTitle(x_, window_))) {
                focus();
                press(QStringLiteral("ctrl+End"));
                press(QStringLiteral("x"));
                ask();
                ask();
            }
        }
        // What the program's own idle work (a wrapped page's layout, made in idle time) adds meanwhile is
        // not the save's: it is measured over the second before and printed beside.
        long before = statusKb(pid, "VmRSS:");
        resetPeak(pid);
        QThread::msleep(1000);
        ask();
        const long idle = statusKb(pid, "VmHWM:");
        if (before > 0 && idle > 0) run.idleMbPerS = std::max(0L, idle - before) / 1024.0;
        before = statusKb(pid, "VmRSS:");
        resetPeak(pid);
        longest_ = 0;
        QElapsedTimer t;
        t.start();
        press(QStringLiteral("ctrl+s"));
        while (t.elapsed() < kLimitMs) {
            if (!ask()) return;
            if (!program.modified(windowTitle(x_, window_))) break;
        }
        run.saveMs = t.nsecsElapsed() / 1e6;
        run.saveWaitMs = longest_;
        const long peak = statusKb(pid, "VmHWM:");
        if (before > 0 && peak > 0) run.saveExtraMb = std::max(0L, peak - before) / 1024.0;
    }

    // Once the window first answers, Ctrl+End and a letter, as the open step gives them, and the window
    // asked all the while for the seconds after: the longest one question waited, from the window's
    // showing on (what a page's layout or wrapping after the open costs it, in the order a user meets it).
    void settle(const QElapsedTimer& clock, Run& run) {
        run.settleAnswerMs = clock.nsecsElapsed() / 1e6;
        focus();
        press(QStringLiteral("ctrl+End"));
        press(QStringLiteral("x"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kSettleMs && ask())
            QThread::msleep(5);
        run.settleWaitMs = longest_;
    }

    // In the open find dialog or search bar: the find text typed but its last step, then that step timed
    // (a search bar searches from the top once its text is whole; a dialog when Enter asks).
    double timedFindStep(const Program& program) {
        const QString needle = QLatin1String(kNeedle);
        const int untimed = int(needle.size()) - (program.searchBar ? 1 : 0);
        for (int i = 0; i < untimed; ++i)
            press(needle.at(i));
        ask();
        ask();
        QThread::msleep(100);
        longest_ = 0;
        return timedKey(program.searchBar ? needle.right(1) : QStringLiteral("Return"));
    }

    // Ctrl+F, the text and Enter at once after the open: the caret is still at the top and the end of the
    // page has never been shown, so the jump to the match meets a page not yet laid out there. A program
    // with no find dialog (the floor) finds its preset text with F3.
    void measureFirstFind(const Program& program, Run& run) {
        if (program.findDialog || program.searchBar) {
            if (!openFind(program)) return;
            run.firstFindMs = timedFindStep(program);
        } else {
            longest_ = 0;
            run.firstFindMs = timedKey(program.findNext);
        }
        run.firstFindWaitMs = longest_;
        shot(program, "firstfind");
    }

    // quorin's File > Save with Encoding (Shift held over Save, as the menu offers it), its dialog taken
    // as it comes (the page's own encoding) with Enter: from that Enter until the modified mark has gone
    // and the window has answered twice after it.
    void measureEncodingSave(const Program& program, Run& run) {
        QElapsedTimer wait;
        wait.start();
        while (!program.modified(windowTitle(x_, window_))) {
            if (wait.elapsed() > 30000) return;
            ask();
            QThread::msleep(200);
        }
        press(QStringLiteral("alt+f"));
        ask();
        ask();
        QThread::msleep(300);
        press(QStringLiteral("shift+s"));
        Window dialog = 0;
        QElapsedTimer t;
        t.start();
        while (!dialog && t.elapsed() < 20000) {
            dialog = windowNamed(display_, QStringLiteral("^Save File with Encoding$"));
            if (!dialog) QThread::msleep(20);
        }
        if (!dialog) return;
        XSetInputFocus(x_, dialog, RevertToParent, CurrentTime);
        XSync(x_, False);
        QThread::msleep(300);
        longest_ = 0;
        t.start();
        press(QStringLiteral("Return"));
        while (t.elapsed() < kLimitMs) {
            if (!ask()) return;
            if (!program.modified(windowTitle(x_, window_))) break;
            QThread::msleep(2);
        }
        if (!ask() || !ask()) return;
        run.encodingSaveMs = t.nsecsElapsed() / 1e6;
        run.encodingSaveWaitMs = longest_;
    }

    void measureFind(const Program& program, Run& run) {
        if (timedKey(QStringLiteral("ctrl+Home")) < 0) return;
        if (program.findDialog || program.searchBar) {
            if (!openFind(program)) return;
            run.findMs = timedFindStep(program);
            run.findWaitMs = longest_;
            closeFind(program);
            if (timedKey(QStringLiteral("ctrl+Home")) < 0) return;
        }
        longest_ = 0;
        run.nextMs = timedKey(program.findNext);
        run.nextWaitMs = longest_;
        shot(program, "next");
    }

    // Ctrl+F: the dialog (or bar) is up once the window answers, and its field has the keyboard.
    bool openFind(const Program& program) {
        press(QStringLiteral("ctrl+f"));
        ask();
        ask();
        if (!program.dialogTitle.isEmpty()) {
            Window dialog = 0;
            QElapsedTimer t;
            t.start();
            while (!dialog && t.elapsed() < 10000)
                dialog = windowNamed(display_, program.dialogTitle);
            if (!dialog) return false;
            XSetInputFocus(x_, dialog, RevertToParent, CurrentTime);
            XSync(x_, False);
        }
        QThread::msleep(300);
        return true;
    }
    // Puts `word` in the open find field, over what it held (the last search's text is kept there).
    void typeInto(const QString& word) {
        press(QStringLiteral("ctrl+a"));
        for (const QChar c : word)
            press(c);
        ask();
        ask();
        QThread::msleep(100);
    }
    // A dialog that closes itself leaves the keyboard with the display's root here (there is no window
    // manager to give it back), where the window's shortcuts do not reach it: it is given back as a
    // click in the window would.
    void closeFind(const Program& program) {
        if (program.closeDialog || program.searchBar) {
            press(QStringLiteral("Escape"));
            ask();
        }
        QThread::msleep(100);
        focus();
    }

    void measureFindPrevious(const Program& program, Run& run) {
        const QString word = QLatin1String(kFirstNeedle);
        if (program.findPrevious.isEmpty() && program.backwardBox.isEmpty()) return;
        focus();
        if (program.findPrevious.isEmpty()) {
            // The dialog's backward direction, from the caret at the end.
            if (timedKey(QStringLiteral("ctrl+End")) < 0 || !openFind(program)) return;
            typeInto(word);
            press(program.backwardBox);
            ask();
            ask();
            QThread::msleep(300);
            longest_ = 0;
            run.prevMs = timedKey(QStringLiteral("Return"));
            run.prevWaitMs = longest_;
            shot(program, "previous");
            closeFind(program);
            return;
        }
        // The key finds what the last search looked for: the word is found once from the top first.
        if (program.findDialog || program.searchBar) {
            if (timedKey(QStringLiteral("ctrl+Home")) < 0 || !openFind(program)) return;
            typeInto(word);
            if (!program.searchBar) {
                press(QStringLiteral("Return"));
                ask();
                ask();
            }
            closeFind(program);
        }
        if (timedKey(QStringLiteral("ctrl+End")) < 0) return;
        longest_ = 0;
        run.prevMs = timedKey(program.findPrevious);
        run.prevWaitMs = longest_;
        shot(program, "previous");
    }
    // The screen as it is, for a person to see what was found (BENCH_WINDOW_SHOTS=DIR).
    void shot(const Program& program, const char* step) {
        const QString dir = qEnvironmentVariable("BENCH_WINDOW_SHOTS");
        if (dir.isEmpty()) return;
        QString name = program.name;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-display"), display_, QStringLiteral("-window"), QStringLiteral("root"),
                           QStringLiteral("%1/%2-%3-%4.png").arg(dir, name, QLatin1String(step)).arg(++shots_)});
    }

    // Keys typed from `where` on, each until the window has answered twice.
    bool timeKeys(const char* where, int keyCount, double& medianMs, double& p90Ms, double& waitMs) {
        focus();
        if (timedKey(QLatin1String(where)) < 0) return false;
        std::vector<double> each;
        longest_ = 0;
        for (int i = 0; i < keyCount; ++i) {
            const double ms = timedKey(QString(QLatin1Char(char('a' + i % 26))));
            if (ms < 0) return false;
            each.push_back(ms);
        }
        medianMs = median(each);
        p90Ms = median(each, 0.9);
        waitMs = longest_;
        return true;
    }

    void measureTyping(int keyCount, Run& run) {
        timeKeys("ctrl+End", keyCount, run.keyMedianMs, run.keyP90Ms, run.typingWaitMs);
    }

    // The same at the top of the page: the editor inserts where its gap lies, so work that reads the
    // whole text in one piece after each key moves everything behind the caret (at the top, all of it).
    void measureTypingAtTheTop(int keyCount, Run& run) {
        timeKeys("ctrl+Home", keyCount, run.topKeyMedianMs, run.topKeyP90Ms, run.topTypingWaitMs);
    }

    Display* x_;
    benchsupport::XKeys keys_;
    QString display_;
    Window window_ = 0;
    double longest_ = 0;
    int shots_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("bench_window needs Xvfb and xdotool (scripts/install-deps)\n");
        return 0;
    }
    const auto endsWith = [](const char* mark) {
        return [mark](const QString& title) { return title.endsWith(QLatin1String(mark)); };
    };
    std::vector<Program> programs{
        {QStringLiteral("bare QScintilla (floor)"),
         QStringLiteral(FLOOR_PROGRAM),
         {},
         endsWith("*"),
         false,
         false},
        {QStringLiteral("bare QScintilla with its HTML lexer (the coloured floor)"),
         QStringLiteral(FLOOR_PROGRAM),
         {QStringLiteral("-Html")},
         endsWith("*"),
         false,
         false},
        {QStringLiteral("quorin"),
         QStringLiteral(QUORIN_PROGRAM_DIR "/quorin"),
         {},
         endsWith("**"),
         true,
         false,
         true},
        {QStringLiteral("mirex2"),
         QStringLiteral(MIREX2_PROGRAM_DIR "/mirex2"),
         {},
         endsWith(" *"),
         true,
         true},
    };
    for (const Program& p : programs)
        if (!QFile::exists(p.path)) {
            std::printf("%s is not built (%s)\n", qPrintable(p.name), qPrintable(p.path));
            return 0;
        }
    // --before DIR: another build's quorin/quorin and mirex2/mirex2 (their program folders copied whole)
    // run in the same rounds, for a before-and-after table from one run.
    if (const int at = int(app.arguments().indexOf(QStringLiteral("--before")));
        at > 0 && at + 1 < app.arguments().size()) {
        const QString dir = app.arguments().at(at + 1);
        programs.push_back({QStringLiteral("quorin before"),
                            dir + QStringLiteral("/quorin/quorin"),
                            {},
                            endsWith("**"),
                            true,
                            false,
                            true});
        programs.push_back({QStringLiteral("mirex2 before"),
                            dir + QStringLiteral("/mirex2/mirex2"),
                            {},
                            endsWith(" *"),
                            true,
                            true});
    }
    // How each finds backwards: the floors' Shift+F3; quorin's dialog's "&Backward" and mirex2's
    // "Szukaj wst&ecz" (neither binds a find-previous key).
    for (Program& p : programs) {
        if (p.path == QLatin1String(FLOOR_PROGRAM))
            p.findPrevious = QStringLiteral("shift+F3");
        else if (p.name.startsWith(QLatin1String("quorin")))
            p.backwardBox = QStringLiteral("alt+b");
        else if (p.name.startsWith(QLatin1String("mirex2")))
            p.backwardBox = QStringLiteral("alt+e");
    }
    // The peers, each a new instance of its own in the run's fresh home, its session not restored.
    const QString kate = QStandardPaths::findExecutable(QStringLiteral("kate"));
    if (!kate.isEmpty()) {
        Program k{QStringLiteral("Kate"),
                  kate,
                  {QStringLiteral("-n")},
                  [](const QString& title) { return title.contains(QStringLiteral(" * \u2014 ")); },
                  false,
                  false};
        k.searchBar = true;
        k.bus = true;
        k.findPrevious = QStringLiteral("shift+F3");
        programs.push_back(k);
    } else {
        std::printf("Kate is not installed: its figures are left out\n");
    }
    const QString geany = QStandardPaths::findExecutable(QStringLiteral("geany"));
    if (!geany.isEmpty()) {
        Program g{
            QStringLiteral("Geany"),
            geany,
            {QStringLiteral("--new-instance"), QStringLiteral("--no-session"), QStringLiteral("--no-msgwin")},
            [](const QString& title) { return title.startsWith(QLatin1Char('*')); },
            true,
            true};
        g.findNext = QStringLiteral("ctrl+g");
        g.findPrevious = QStringLiteral("shift+ctrl+g");
        g.dialogTitle = QStringLiteral("^Find$");
        programs.push_back(g);
    } else {
        std::printf("Geany is not installed: its figures are left out\n");
    }

    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--wrap")))
        for (size_t p = 0; p < 2; ++p)
            programs[p].before.push_back(QStringLiteral("-Wrap"));
    for (qsizetype at = 1; at + 1 < args.size(); ++at)
        if (args.at(at) == QLatin1String("--without"))
            programs.erase(std::remove_if(programs.begin() + 2, programs.end(),
                                          [&](const Program& p) { return p.name.startsWith(args.at(at + 1)); }),
                           programs.end());
    const bool huge = args.contains(QStringLiteral("--200mb"));
    // --typing: only the open and the keys at the end of the 20 MB page (no save, no find, no other pages).
    const bool typingOnly = !huge && args.contains(QStringLiteral("--typing"));
    int rounds = huge ? 3 : 5;
    if (const int at = int(args.indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());
    int keyCount = 100;
    if (const int at = int(args.indexOf(QStringLiteral("--keys"))); at > 0 && at + 1 < args.size())
        keyCount = std::max(1, args.at(at + 1).toInt());

    int number = 0;
    for (int n = 270; n < 360 && !number; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            number = n;
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
        QThread::msleep(50);
    Display* x = nullptr;
    for (int i = 0; i < 100 && !(x = XOpenDisplay(display.toLocal8Bit().constData())); ++i)
        QThread::msleep(50);
    if (!x) {
        std::printf("cannot reach the display %s\n", qPrintable(display));
        return 0;
    }
    // A window that went away (a program that ended) is no reason to end the bench.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Driver driver(x, display);
    if (!driver.usable()) {
        std::printf("bench_window needs the XTest library (libXtst.so.6)\n");
        return 0;
    }

    QTemporaryDir work;
    const QByteArray page = withNeedle(benchpage::makeDocument(huge ? 4000000 : 400000));
    struct Page {
        QString label, path;
        bool quorinOnly;
    };
    std::vector<Page> pages{{huge ? QStringLiteral("200 MB page") : QStringLiteral("20 MB page"),
                             work.filePath(QStringLiteral("bench-window.html")), false}};
    if (!huge && !typingOnly) {
        pages.push_back({QStringLiteral("the page in UTF-16"),
                         work.filePath(QStringLiteral("bench-window-utf16.html")), true});
        pages.push_back({QStringLiteral("the page in Windows-1250"),
                         work.filePath(QStringLiteral("bench-window-1250.html")), true});
    }
    const std::vector<QByteArray> bytes =
        huge ? std::vector<QByteArray>{page} : std::vector<QByteArray>{page, utf16(page), windows1250(page)};
    for (size_t i = 0; i < pages.size(); ++i) {
        QFile f(pages[i].path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes[i]) != bytes[i].size()) return 1;
        std::printf("%s: %.1f MB\n", qPrintable(pages[i].label), bytes[i].size() / 1048576.0);
    }

    // A page of 2 MB whose lines are fewer than a big page's (some run together): the size a user opens
    // every day, its words wrapped by default in quorin.
    QByteArray smallPage = withNeedle(benchpage::makeDocument(40000));
    for (const char* joined : {"\r\n  <!--", "\r\n  <img", "\r\n  <span"})
        smallPage.replace(joined, joined + 2);
    const QString smallPath = work.filePath(QStringLiteral("bench-window-2mb.html"));
    std::printf("the 2 MB page: %.1f MB, %lld lines\n", smallPage.size() / 1048576.0,
                static_cast<long long>(smallPage.count("\r\n")));
    constexpr size_t kSmallPage = 1000;
    std::map<std::tuple<int, size_t, size_t>, std::vector<Run>> extra;

    // Each program's first start makes its home; every run starts in a fresh copy of it.
    std::vector<QString> templates;
    for (size_t p = 0; p < programs.size(); ++p) {
        templates.push_back(work.filePath(QStringLiteral("template%1").arg(p)));
        driver.runOnce(programs[p], pages[0].path, templates.back(), true, 0);
    }
    std::map<std::pair<size_t, size_t>, std::vector<Run>> runs;
    int fresh = 0;
    // --after-open: only the runs of their own (the find right after the open, the 2 MB page, Save with
    // Encoding).
    const bool afterOpenOnly = args.contains(QStringLiteral("--after-open"));
    for (int round = 0; round < rounds; ++round) {
        for (size_t c = 0; c < pages.size() && !afterOpenOnly; ++c)
            for (size_t p = 0; p < programs.size(); ++p) {
                if (pages[c].quorinOnly && !programs[p].name.startsWith(QLatin1String("quorin"))) continue;
                const QString home = work.filePath(QStringLiteral("run%1").arg(fresh++));
                copyTree(templates[p], home);
                // The page is written again: a save must not leave the next run another file.
                QFile f(pages[c].path);
                if (f.open(QIODevice::WriteOnly)) f.write(bytes[c]);
                f.close();
                runs[{c, p}].push_back(driver.runOnce(programs[p], pages[c].path, home,
                                                      huge || pages[c].quorinOnly, keyCount, typingOnly));
                QDir(home).removeRecursively();
            }
        // The runs of their own in the same round: each starts the program afresh, as a user meets it.
        for (size_t p = 0; p < programs.size() && !typingOnly; ++p) {
            const bool isQuorin = programs[p].name.startsWith(QLatin1String("quorin"));
            std::vector<std::pair<Flow, size_t>> flows{{Flow::FirstFind, 0}};
            if (!huge) {
                flows.push_back({Flow::Settle, kSmallPage});
                if (isQuorin)
                    for (size_t c = 1; c < pages.size(); ++c) flows.push_back({Flow::EncodingSave, c});
            }
            for (const auto& [flow, c] : flows) {
                const QString home = work.filePath(QStringLiteral("run%1").arg(fresh++));
                copyTree(templates[p], home);
                const QString path = c == kSmallPage ? smallPath : pages[c].path;
                QFile f(path);
                if (f.open(QIODevice::WriteOnly)) f.write(c == kSmallPage ? smallPage : bytes[c]);
                f.close();
                extra[{int(flow), c, p}].push_back(driver.runOnce(programs[p], path, home, false, 0, false, flow));
                QDir(home).removeRecursively();
            }
        }
    }

    std::printf(
        "medians of %d interleaved rounds, a fresh home each run; ratios to the floor of the same run, and "
        "the programs' to the peers of the same run\n",
        rounds);
    std::printf("(the longest silence: the longest one question to the window waited for its answer)\n");
    static std::map<size_t, double> plainSave; // each program's save of the first page
    for (size_t c = 0; c < pages.size(); ++c) {
        std::printf("%s\n", qPrintable(pages[c].label));
        // Every program's medians first: the peers run after the programs they are set beside.
        std::map<size_t, std::map<QString, double>> medians;
        std::map<size_t, QString> fewerText;
        for (size_t p = 0; p < programs.size(); ++p) {
            if (!runs.count({c, p})) continue;
            std::map<QString, std::vector<double>> v;
            for (const Run& r : runs[{c, p}]) {
                v["open"].push_back(r.openMs);
                v["openwait"].push_back(r.openWaitMs);
                v["save"].push_back(r.saveMs);
                v["savewait"].push_back(r.saveWaitMs);
                v["saveextra"].push_back(r.saveExtraMb);
                v["idle"].push_back(r.idleMbPerS);
                v["find"].push_back(r.findMs);
                v["findwait"].push_back(r.findWaitMs);
                v["next"].push_back(r.nextMs);
                v["nextwait"].push_back(r.nextWaitMs);
                v["prev"].push_back(r.prevMs);
                v["prevwait"].push_back(r.prevWaitMs);
                v["key"].push_back(r.keyMedianMs);
                v["key90"].push_back(r.keyP90Ms);
                v["typewait"].push_back(r.typingWaitMs);
                v["topkey"].push_back(r.topKeyMedianMs);
                v["topkey90"].push_back(r.topKeyP90Ms);
                v["toptypewait"].push_back(r.topTypingWaitMs);
            }
            for (const auto& [k, list] : v)
                medians[p][k] = median(list);
            // A step a run could not time (the key did not reach the text, no answer) is left out of
            // its median: how many runs each median stands on is said where some are missing.
            QStringList fewer;
            for (const char* k : {"open", "save", "find", "next", "prev", "key"}) {
                const auto timed = std::count_if(v[k].begin(), v[k].end(), [](double d) { return d >= 0; });
                if (timed > 0 && size_t(timed) < v[k].size())
                    fewer << QStringLiteral("%1 %2 of %3").arg(QLatin1String(k)).arg(timed).arg(v[k].size());
            }
            fewerText[p] = fewer.join(QStringLiteral(", "));
        }
        const auto named = [&](const char* name) {
            for (size_t p = 0; p < programs.size(); ++p)
                if (programs[p].name == QLatin1String(name) && medians.count(p)) return medians[p];
            return std::map<QString, double>{};
        };
        std::map<QString, double> floor, coloured;
        if (!pages[c].quorinOnly && medians.count(0)) floor = medians[0];
        if (!pages[c].quorinOnly && medians.count(1)) coloured = medians[1];
        std::map<QString, double> kate = named("Kate"), geany = named("Geany");
        for (size_t p = 0; p < programs.size(); ++p) {
            if (!medians.count(p)) continue;
            std::map<QString, double>& m = medians[p];
            if (c == 0) plainSave[p] = m["save"];
            const auto against = [&](std::map<QString, double>& base, const char* k) {
                const double f = base.count(k) ? base[k] : -1;
                return f > 0 && m[k] >= 0 ? m[k] / f : 0.0;
            };
            const auto ratio = [&](const char* k) { return against(floor, k); };
            // The programs' figures beside a peer's, with the pace they are to keep.
            const bool ours = programs[p].name.startsWith(QLatin1String("quorin")) ||
                              programs[p].name.startsWith(QLatin1String("mirex2"));
            const auto peer = [&](std::map<QString, double>& base, const char* who, const char* k,
                                  const char* target) {
                if (!ours || against(base, k) <= 0) return std::string();
                char text[96];
                std::snprintf(text, sizeof text, "  %.2fx %s%s%s", against(base, k), who,
                              target ? ", target " : "", target ? target : "");
                return std::string(text);
            };
            const bool isQuorin = programs[p].name.startsWith(QLatin1String("quorin"));
            std::printf("  %s\n", qPrintable(programs[p].name));
            if (!fewerText[p].isEmpty()) std::printf("    runs timed: %s\n", qPrintable(fewerText[p]));
            std::printf(
                "    open until a key at the end shows %8.0f ms (%5.2fx)  longest silence %6.0f ms%s\n",
                m["open"], ratio("open"), m["openwait"], peer(kate, "Kate", "open", nullptr).c_str());
            if (m["save"] >= 0)
                std::printf(
                    "    save until the mark goes          %8.0f ms (%5.2fx)  longest silence %6.0f ms  "
                    "extra peak %6.1f MB"
                    " (idle growth before: %.1f MB/s)%s\n",
                    m["save"], ratio("save"), m["savewait"], m["saveextra"], m["idle"],
                    peer(kate, "Kate", "save", isQuorin ? "1.5x" : nullptr).c_str());
            if (pages[c].quorinOnly && plainSave[p] > 0)
                std::printf("    the same beside its plain save of the page in UTF-8: %5.2fx\n",
                            m["save"] / plainSave[p]);
            if (m["next"] >= 0) {
                if (m["find"] >= 0)
                    std::printf(
                        "    find from the top (%s)%s %8.0f ms           longest silence %6.0f ms%s\n",
                        programs[p].searchBar ? "the bar's last letter" : "the dialog",
                        programs[p].searchBar ? "" : "          ", m["find"], m["findwait"],
                        peer(geany, "Geany", "find", "1.5x").c_str());
                std::printf(
                    "    find next (%s) to the last lines %s%8.0f ms (%5.2fx)  longest silence %6.0f ms%s\n",
                    qPrintable(programs[p].findNext), programs[p].findNext.size() < 6 ? "      " : "",
                    m["next"], ratio("next"), m["nextwait"], peer(geany, "Geany", "next", "1.5x").c_str());
            }
            if (m["prev"] >= 0) {
                const QString how = programs[p].findPrevious.isEmpty() ? QStringLiteral("the dialog, backward")
                                                                       : programs[p].findPrevious;
                std::printf(
                    "    find previous (%s) from the end to the first lines %8.0f ms (%5.2fx)  longest silence "
                    "%6.0f ms%s\n",
                    qPrintable(how), m["prev"], ratio("prev"), m["prevwait"],
                    peer(geany, "Geany", "prev", "1.5x").c_str());
            }
            if (m["key"] >= 0) {
                std::printf("    a key at the end, median / 90%%    %8.2f / %.2f ms (%5.2fx / %5.2fx)  "
                            "longest silence %6.0f ms\n",
                            m["key"], m["key90"], ratio("key"), ratio("key90"), m["typewait"]);
                // Beside the floor that colours HTML as the programs do.
                if (p >= 2)
                    std::printf("      beside the coloured floor       %5.2fx / %5.2fx\n",
                                against(coloured, "key"), against(coloured, "key90"));
                if (ours && against(kate, "key") > 0)
                    std::printf("      beside Kate                     %5.2fx / %5.2fx, target 1.2x\n",
                                against(kate, "key"), against(kate, "key90"));
            }
            if (m["topkey"] >= 0) {
                std::printf("    a key at the top, median / 90%%    %8.2f / %.2f ms (%5.2fx / %5.2fx)  "
                            "longest silence %6.0f ms\n",
                            m["topkey"], m["topkey90"], ratio("topkey"), ratio("topkey90"), m["toptypewait"]);
                if (ours && against(kate, "topkey") > 0)
                    std::printf("      beside Kate                     %5.2fx / %5.2fx\n",
                                against(kate, "topkey"), against(kate, "topkey90"));
            }
        }
    }
    // The runs of their own, the peers beside the programs.
    const auto extraMedian = [&](Flow flow, size_t c, size_t p, double Run::*field) {
        std::vector<double> v;
        for (const Run& r : extra[{int(flow), c, p}]) v.push_back(r.*field);
        return median(v);
    };
    const auto programNamed = [&](const char* name) -> long {
        for (size_t p = 0; p < programs.size(); ++p)
            if (programs[p].name == QLatin1String(name)) return long(p);
        return -1;
    };
    const long kateAt = programNamed("Kate"), geanyAt = programNamed("Geany");
    const auto beside = [&](double mine, long peer, Flow flow, size_t c, double Run::*field, const char* who) {
        if (peer < 0 || mine < 0) return std::string();
        const double theirs = extraMedian(flow, c, size_t(peer), field);
        if (theirs <= 0) return std::string();
        char text[64];
        std::snprintf(text, sizeof text, "  %.2fx %s", mine / theirs, who);
        return std::string(text);
    };
    if (!typingOnly) {
        std::printf("the find right after the open (Ctrl+F, the text, Enter; the floor's F3), %s\n",
                    qPrintable(pages[0].label));
        const double floorFind = extraMedian(Flow::FirstFind, 0, 0, &Run::firstFindMs);
        const double floorWait = extraMedian(Flow::FirstFind, 0, 0, &Run::firstFindWaitMs);
        for (size_t p = 0; p < programs.size(); ++p) {
            const double ms = extraMedian(Flow::FirstFind, 0, p, &Run::firstFindMs);
            const double wait = extraMedian(Flow::FirstFind, 0, p, &Run::firstFindWaitMs);
            if (ms < 0) continue;
            std::printf("  %-58s %8.0f ms (%5.2fx)  longest silence %6.0f ms (%5.2fx)%s%s\n",
                        qPrintable(programs[p].name), ms, floorFind > 0 ? ms / floorFind : 0.0, wait,
                        floorWait > 0 ? wait / floorWait : 0.0,
                        beside(ms, geanyAt, Flow::FirstFind, 0, &Run::firstFindMs, "Geany").c_str(),
                        beside(ms, kateAt, Flow::FirstFind, 0, &Run::firstFindMs, "Kate").c_str());
        }
    }
    if (!typingOnly && !huge) {
        std::printf("the 2 MB page: Ctrl+End and a key once the window answers, the window asked for %d s after\n",
                    kSettleMs / 1000);
        const double floorWait = extraMedian(Flow::Settle, kSmallPage, 0, &Run::settleWaitMs);
        for (size_t p = 0; p < programs.size(); ++p) {
            const double first = extraMedian(Flow::Settle, kSmallPage, p, &Run::settleAnswerMs);
            const double wait = extraMedian(Flow::Settle, kSmallPage, p, &Run::settleWaitMs);
            if (wait < 0) continue;
            std::printf("  %-58s first answer %6.0f ms  longest silence %6.0f ms (%5.2fx)%s%s\n",
                        qPrintable(programs[p].name), first, wait, floorWait > 0 ? wait / floorWait : 0.0,
                        beside(wait, kateAt, Flow::Settle, kSmallPage, &Run::settleWaitMs, "Kate").c_str(),
                        beside(wait, geanyAt, Flow::Settle, kSmallPage, &Run::settleWaitMs, "Geany").c_str());
        }
        std::printf("File > Save with Encoding, from the dialog's OK until the mark has gone and the window has "
                    "answered twice\n");
        for (size_t c = 1; c < pages.size(); ++c)
            for (size_t p = 0; p < programs.size(); ++p) {
                const double ms = extraMedian(Flow::EncodingSave, c, p, &Run::encodingSaveMs);
                if (ms < 0) continue;
                const double wait = extraMedian(Flow::EncodingSave, c, p, &Run::encodingSaveWaitMs);
                const double plain = plainSave.count(p) ? plainSave[p] : -1;
                std::printf("  %s, %s %8.0f ms  longest silence %6.0f ms  (%5.2fx its plain save of the page in "
                            "UTF-8)\n",
                            qPrintable(programs[p].name), qPrintable(pages[c].label), ms, wait,
                            plain > 0 ? ms / plain : 0.0);
            }
    }
    XCloseDisplay(x);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
