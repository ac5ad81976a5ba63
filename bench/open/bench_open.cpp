// Opening the 20 MB and 5 MB pages in the real programs, as a user sees it: each program starts on a
// private X display (Xvfb) with the page on its command line, and the figure is the time from launch
// until a window whose title names the file exists (read through X with xdotool). The second figure is
// the time until that window answers input: the bench then asks the window, as a window manager does,
// whether it is alive (the _NET_WM_PING question, answered from the program's event loop, so only once
// whatever work ran on that loop lets a key through). Peak memory is the whole process's, a moment after
// that answer (VmHWM) and over a run of a few seconds (/usr/bin/time), which takes in what the program
// puts off until after its first answer. Then, once the window answers, Ctrl+End and a letter are typed
// (real key events through XTest, the window given the input focus) and the third figure is the time from
// launch until the window answers again after them, twice (the key's repaint is done by the second
// answer); the processor time the program uses in the 3 s after that is the work it still does in the
// background (quorin wraps words by default). With --200mb the page is 200 MB (4,000,000 lines) and
// there are 3 rounds (--rounds N sets the count); with --longline the page is one line of 10 MB between a
// short head and the closing tags, and the cases with the key also print the longest time the shown
// window left a question unanswered (from its first question on: the title shows first). The floor, in the same run and interleaved with the programs,
// is a bare QScintilla window loading the same bytes and setting its title. Each program runs in a
// private home; prints figures and never fails a build.
#include "../support/PrivateHome.h"
#include "../support/BenchPage.h"
#include "../support/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// X11 last: its macros would clash with the Qt headers.
#include "../support/XDriver.h"

#include <csignal>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kTitleLimitMs = 120000;

struct Program {
    const char* name;
    QString path;
};

struct Run {
    double ms = -1;        // until titled
    double answerMs = -1;  // until the titled window answers
    long kb = -1;          // peak until a moment after the answer
    long settledKb = -1;   // peak over the whole run (kSettledMs), work put off after the answer included
    double keyMs = -1;     // until Ctrl+End and a key typed at the end have been answered
    double busyMs = -1;    // processor time in the kBusyMs after that
    double longestWaitMs = -1;  // the longest any one "are you alive" question waited for its answer
};

// How long after the key the program's own processor time is counted.
constexpr int kBusyMs = 3000;

// How long each program runs in all: what it puts off until after its first answer is done by then.
constexpr int kSettledMs = 3000;

QProcessEnvironment environmentFor(const QString& root, const QString& display)
{
    QProcessEnvironment env = benchsupport::privateHome(root);
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Boxes go to the dialog seam and the quick update check asks only a loopback server, as under the
    // test runner, so nothing waits for a person or leaves the machine.
    env.insert(QStringLiteral("QUORIN_TEST_ROOT"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("QUORIN_SCRIPTED_DIALOGS"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    return env;
}

using benchsupport::answersPing;
using benchsupport::windowNamed;

// User and system processor time of a process so far, in milliseconds (-1: unknown).
double cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Ctrl+End, then a letter, as real key events to the focused window.
bool typeAtEnd(Display* x, Window window, const QString& display)
{
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    XSync(x, False);
    QProcess keys;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    keys.setProcessEnvironment(env);
    keys.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+End"), QStringLiteral("x")});
    return keys.waitForFinished(10000) && keys.exitCode() == 0;
}

// The program /usr/bin/time started (its only child).
qint64 childOf(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> ids = children.readAll().trimmed().split(' ');
    return ids.isEmpty() || ids.first().isEmpty() ? -1 : ids.first().toLongLong();
}

Run runOnce(Display* x, const Program& program, const QString& file, const QString& title, const QProcessEnvironment& env,
            bool keyAtEnd = false)
{
    QTemporaryDir out;
    const QString report = out.filePath(QStringLiteral("peak"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral("/usr/bin/time"));
    QStringList args{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report, program.path};
    if (!file.isEmpty())
        args << file;
    p.setArguments(args);
    QElapsedTimer clock;
    clock.start();
    p.start();
    Run run;
    p.waitForStarted();
    qint64 settledMs = kSettledMs;
    while (clock.elapsed() < kTitleLimitMs && p.state() == QProcess::Running) {
        if (const Window window = windowNamed(env.value(QStringLiteral("DISPLAY")), title)) {
            run.ms = clock.nsecsElapsed() / 1e6;
            // Each question's wait, the longest kept.
            const auto ask = [&](int limitMs) {
                const double from = clock.nsecsElapsed() / 1e6;
                const bool answered = answersPing(x, window, limitMs);
                if (answered)
                    run.longestWaitMs = std::max(run.longestWaitMs, clock.nsecsElapsed() / 1e6 - from);
                return answered;
            };
            if (ask(int(kTitleLimitMs - clock.elapsed())))
                run.answerMs = clock.nsecsElapsed() / 1e6;
            if (keyAtEnd && run.answerMs >= 0 && typeAtEnd(x, window, env.value(QStringLiteral("DISPLAY"))) &&
                ask(int(kTitleLimitMs)) && ask(int(kTitleLimitMs))) {
                run.keyMs = clock.nsecsElapsed() / 1e6;
                const qint64 child = childOf(p.processId());
                const double before = child > 0 ? cpuMs(child) : -1;
                QThread::msleep(kBusyMs);
                const double after = child > 0 ? cpuMs(child) : -1;
                if (before >= 0 && after >= 0)
                    run.busyMs = after - before;
                settledMs = clock.elapsed() + 300;
            }
            break;
        }
        // Waiting on the process (not sleeping) is what lets it notice a program that ended early.
        p.waitForFinished(5);
    }
    // A moment for what the program does right after (peak memory of the opened document), then the
    // rest of the run for what it put off.
    QThread::msleep(300);
    const qint64 child = childOf(p.processId());
    if (child > 0)
        run.kb = benchsupport::peakKb(child);
    while (clock.elapsed() < settledMs && p.state() == QProcess::Running)
        p.waitForFinished(50);
    if (child > 0)
        ::kill(static_cast<pid_t>(child), SIGTERM);
    if (!p.waitForFinished(10000)) {
        if (child > 0)
            ::kill(static_cast<pid_t>(child), SIGKILL);
        p.waitForFinished(5000);
    }
    QFile peak(report);
    if (peak.open(QIODevice::ReadOnly))
        for (const QByteArray& line : peak.readAll().split('\n'))
            if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
                run.settledKb = line.toLong();
    return run;
}

double median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        !QFile::exists(QStringLiteral("/usr/bin/time"))) {
        std::printf("bench_open needs Xvfb, xdotool and /usr/bin/time (scripts/install-deps)\n");
        return 0;
    }
    const std::vector<Program> programs{
        {"bare QScintilla (floor)", QStringLiteral(FLOOR_PROGRAM)},
        {"quorin", QStringLiteral(QUORIN_PROGRAM_DIR "/quorin")},
        {"mirex2", QStringLiteral(MIREX2_PROGRAM_DIR "/mirex2")},
    };
    for (const Program& p : programs)
        if (!QFile::exists(p.path)) {
            std::printf("%s is not built (%s)\n", p.name, qPrintable(p.path));
            return 0;
        }
    // A display of our own.
    int number = 0;
    for (int n = 170; n < 260 && !number; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            number = n;
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
        QThread::msleep(50);
    Display* x = nullptr;
    for (int i = 0; i < 100 && !(x = XOpenDisplay(display.toLocal8Bit().constData())); ++i)
        QThread::msleep(50);
    if (!x) {
        std::printf("cannot reach the display %s\n", qPrintable(display));
        return 0;
    }

    QTemporaryDir work;
    struct Page { const char* name; int lines; };
    const bool huge = app.arguments().contains(QStringLiteral("--200mb"));
    const bool longLine = app.arguments().contains(QStringLiteral("--longline"));
    // lines 0: one line of 10 MB.
    const std::vector<Page> pages = huge       ? std::vector<Page>{{"bench-open-200mb.html", 4000000}}
                                    : longLine ? std::vector<Page>{{"bench-open-longline.html", 0}}
                                               : std::vector<Page>{{"bench-open-20mb.html", 400000}, {"bench-open-5mb.html", 100000}};
    int rounds = huge ? 3 : kRounds;
    // --rounds N: fewer (or more) rounds on a busy machine.
    if (const int at = int(app.arguments().indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < app.arguments().size())
        rounds = std::max(1, app.arguments().at(at + 1).toInt());
    std::map<QString, QString> files;
    for (const Page& page : pages) {
        const QString path = work.filePath(QLatin1String(page.name));
        QFile f(path);
        QByteArray bytes = page.lines > 0 ? benchpage::makeDocument(page.lines) : benchpage::makeLongLineDocument(10 * 1024 * 1024);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        files[QLatin1String(page.name)] = path;
        std::printf("%s: %.1f MB, %d lines\n", page.name, bytes.size() / 1048576.0, page.lines > 0 ? page.lines : int(bytes.count('\n')));
    }
    std::vector<QProcessEnvironment> envs;
    for (size_t i = 0; i < programs.size(); ++i)
        envs.push_back(environmentFor(work.filePath(QStringLiteral("home%1").arg(i)), display));

    // Cases: each page until titled, and the start without a file until the first window shows.
    struct Case { QString label, file, title; bool keyAtEnd; };
    std::vector<Case> cases;
    for (const Page& page : pages) {
        cases.push_back({QStringLiteral("open %1").arg(QLatin1String(page.name)), files[QLatin1String(page.name)], QLatin1String(page.name), false});
        cases.push_back({QStringLiteral("open %1, then Ctrl+End and a key").arg(QLatin1String(page.name)), files[QLatin1String(page.name)],
                         QLatin1String(page.name), true});
    }
    std::map<std::pair<size_t, size_t>, std::vector<Run>> runs;
    // The first start of each home (first-run work, caches) is not counted.
    for (size_t p = 0; p < programs.size(); ++p)
        runOnce(x, programs[p], cases.front().file, cases.front().title, envs[p]);
    for (int round = 0; round < rounds; ++round)
        for (size_t c = 0; c < cases.size(); ++c)
            for (size_t p = 0; p < programs.size(); ++p)
                runs[{c, p}].push_back(runOnce(x, programs[p], cases[c].file, cases[c].title, envs[p], cases[c].keyAtEnd));

    std::printf("median of %d interleaved rounds; time from launch until the window title names the file, and until\n"
                "that window answers; peak memory of the process 0.3 s after that answer, and over %.0f s from launch\n",
                rounds, kSettledMs / 1000.0);
    for (size_t c = 0; c < cases.size(); ++c) {
        std::printf("%s\n", qPrintable(cases[c].label));
        double floorMs = -1, floorAnswer = -1, floorKb = -1, floorSettled = -1, floorKey = -1;
        for (size_t p = 0; p < programs.size(); ++p) {
            std::vector<double> ms, answer, kb, settled, key, busy, wait;
            for (const Run& r : runs[{c, p}]) {
                ms.push_back(r.ms);
                answer.push_back(r.answerMs);
                kb.push_back(double(r.kb));
                settled.push_back(double(r.settledKb));
                key.push_back(r.keyMs);
                busy.push_back(r.busyMs);
                wait.push_back(r.longestWaitMs);
            }
            const double m = median(ms), a = median(answer), k = median(kb), s = median(settled);
            if (cases[c].keyAtEnd) {
                const double km = median(key), b = median(busy), w = median(wait);
                if (p == 0)
                    floorKey = km;
                std::printf("  %-24s key at the end shows %7.0f ms (%5.2fx)  then busy %5.0f ms of the next %.0f s"
                            "  (opened: answers %7.0f ms; longest wait for an answer %6.0f ms)\n",
                            programs[p].name, km, floorKey > 0 ? km / floorKey : 0.0, b, kBusyMs / 1000.0, a, w);
                continue;
            }
            if (p == 0) {
                floorMs = m;
                floorAnswer = a;
                floorKb = k;
                floorSettled = s;
            }
            std::printf("  %-24s titled %7.0f ms (%5.2fx)  answers %7.0f ms (%5.2fx)  peak %7.1f MB (%5.2fx)"
                        "  over the run %7.1f MB (%5.2fx)\n",
                        programs[p].name, m, floorMs > 0 ? m / floorMs : 0.0, a, floorAnswer > 0 ? a / floorAnswer : 0.0,
                        k / 1024.0, floorKb > 0 ? k / floorKb : 0.0, s / 1024.0, floorSettled > 0 ? s / floorSettled : 0.0);
        }
    }
    XCloseDisplay(x);
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
