// What a user waits for when quorin starts: the whole program from launch to its first idle time (and
// straight out again through "-Quit"), with no documents and with 20 documents of the last session to
// reopen, and the same start with a validation of all 20. Each figure is the whole process as
// /usr/bin/time -v reports it: elapsed wall time and peak memory. Runs in a private home on the offscreen
// platform, so the user's settings are never touched; prints figures and never fails a build. With
// QUORIN_BENCH_BEFORE set to the program folder of another build, that build runs in the same rounds.
#include "Registry.h"
#include "../support/PrivateHome.h"
#include "StringArrayStoreW.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDocuments = 20;
constexpr int kRuns = 9;  // the floor moves with the machine's load: medians of interleaved rounds

struct Figure {
    double seconds = -1;     // the whole process
    long kilobytes = -1;     // peak resident memory
    double firstidle = -1;   // from launch to the first idle time (the last session reopened)
    double validateall = -1; // the validate-all after it
};

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A page of about 2,000 lines (150 KB) with a handful of real faults, so validating it has something to
// report.
QByteArray Page(int n) {
    QByteArray out =
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>Page " +
        QByteArray::number(n) + "</title>\r\n</head>\r\n<body>\r\n";
    for (int i = 0; i < 2000; ++i) {
        out += "<p class=\"c" + QByteArray::number(i % 7) + "\">Paragraph " + QByteArray::number(i) +
               " with <a href=\"page" + QByteArray::number(i) +
               ".html\">a link</a> and <b>bold</b> text.</p>\r\n";
        if (i % 60 == 0) out += "<p>unclosed <i>italic\r\n<img src=\"x.png\">\r\n";
    }
    return out + "</body>\r\n</html>\r\n";
}

QProcessEnvironment Environment(const QString& root) {
    QProcessEnvironment env = benchsupport::privateHome(root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The last session's documents, as the program stores them at its shutdown.
bool StoreLastSession(const QString& root, const QStringList& files) {
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/etc-xdg")).toLocal8Bit());
    StringArrayStoreW list;
    for (const QString& f : files) {
        const std::u16string text = f.toStdU16String();
        list.addString(text.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
    }
    return list.saveStringArray(platform::HKEY_CURRENT_USER,
                                u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles",
                                StringArrayStoreW::CountStored);
}

Figure RunOnce(const QProcessEnvironment& env, bool validateall, const QString& program = QStringLiteral(QUORIN_PROGRAM_DIR "/quorin")) {
    QProcess p;
    QProcessEnvironment e = env;
    if (validateall) e.insert(QStringLiteral("QUORIN_VALIDATE_ALL_AT_START"), QStringLiteral("1"));
    QTemporaryDir timesfolder;
    const QString times = timesfolder.filePath(QStringLiteral("times"));
    e.insert(QStringLiteral("QUORIN_BENCH_TIMES"), times);
    p.setProcessEnvironment(e);
    p.setProgram(QStringLiteral("/usr/bin/time"));
    // Run as under the test runner: the quick update check then asks only a loopback server, so nothing
    // leaves the machine, and boxes go to the dialog seam instead of waiting for a person. ("-quietstart"
    // would take "-Quit" along as its value and process no line, so the program would never end.)
    e.insert(QStringLiteral("QUORIN_TEST_ROOT"), e.value(QStringLiteral("HOME")));
    e.insert(QStringLiteral("QUORIN_SCRIPTED_DIALOGS"), QStringLiteral("1"));
    p.setProcessEnvironment(e);
    p.setArguments({QStringLiteral("-v"), program, QStringLiteral("-Quit")});
    const int64_t launched = Now();
    p.start();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    const QString report = QString::fromLocal8Bit(p.readAllStandardError());
    Figure f;
    const QRegularExpressionMatch wall =
        QRegularExpression(
            QStringLiteral("Elapsed \\(wall clock\\) time.*: (?:(\\d+):)?(\\d+):(\\d+(?:\\.\\d+)?)"))
            .match(report);
    if (wall.hasMatch())
        f.seconds = wall.captured(1).toDouble() * 3600 + wall.captured(2).toDouble() * 60 +
                    wall.captured(3).toDouble();
    const QRegularExpressionMatch rss =
        QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)")).match(report);
    if (rss.hasMatch()) f.kilobytes = rss.captured(1).toLong();
    QFile marks(times);
    if (marks.open(QIODevice::ReadOnly)) {
        int64_t idle = -1;
        for (const QByteArray& line : marks.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2) continue;
            const int64_t at = parts[1].toLongLong();
            if (parts[0] == "firstidle") {
                idle = at;
                f.firstidle = double(at - launched) / 1e9;
            } else if (parts[0] == "validateall" && idle >= 0) {
                f.validateall = double(at - idle) / 1e9;
            }
        }
    }
    if (p.exitCode() != 0) std::fprintf(stderr, "quorin ended with %d\n", p.exitCode());
    return f;
}

// The floor: a bare Qt window with one QScintilla editor, started the same way, in the same run.
double g_floorIdle = -1;

// Another build of quorin to compare with (QUORIN_BENCH_BEFORE names the folder holding its program):
// each round then starts it too, beside the same floor, so a change is measured under the same load.
QString BeforeProgram() {
    const QString folder = qEnvironmentVariable("QUORIN_BENCH_BEFORE");
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/quorin");
}

double Median(const std::vector<Figure>& figures, double Figure::*field) {
    std::vector<double> v;
    for (const Figure& f : figures)
        v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void Report(const char* what, const QProcessEnvironment& env, bool validateall) {
    const QString before = BeforeProgram();
    // The first start of a home differs (first run, caches), and so does the floor's first: not counted.
    RunOnce(env, validateall);
    RunOnce(env, false, QStringLiteral(FLOOR_PROGRAM));
    if (!before.isEmpty()) RunOnce(env, validateall, before);
    std::vector<Figure> figures, floors, befores;
    for (int i = 0; i < kRuns; ++i) {
        figures.push_back(RunOnce(env, validateall));
        floors.push_back(RunOnce(env, false, QStringLiteral(FLOOR_PROGRAM)));
        if (!before.isEmpty()) befores.push_back(RunOnce(env, validateall, before));
    }
    g_floorIdle = Median(floors, &Figure::firstidle);
    const auto median = [&](double Figure::*field) { return Median(figures, field); };
    long peak = 0;
    for (const Figure& f : figures)
        peak = std::max(peak, f.kilobytes);
    std::printf("%-40s first idle %6.3f s (%4.2fx the floor's %5.3f s)", what, median(&Figure::firstidle),
                g_floorIdle > 0 ? median(&Figure::firstidle) / g_floorIdle : 0.0, g_floorIdle);
    if (validateall) std::printf("   validate-all %6.3f s", median(&Figure::validateall));
    std::printf("   whole process %6.3f s   peak memory %6.1f MB\n", median(&Figure::seconds),
                double(peak) / 1024.0);
    if (!befores.empty()) {
        const double idle = Median(befores, &Figure::firstidle);
        std::printf("%-40s first idle %6.3f s (%4.2fx the floor)", "  the build compared with", idle,
                    g_floorIdle > 0 ? idle / g_floorIdle : 0.0);
        if (validateall) std::printf("   validate-all %6.3f s", Median(befores, &Figure::validateall));
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QFile::exists(QStringLiteral(QUORIN_PROGRAM_DIR "/quorin"))) {
        std::fprintf(stderr, "quorin is not built in " QUORIN_PROGRAM_DIR "\n");
        return 0;
    }
    std::printf(
        "quorin start-up, median of %d runs, each beside a start of a bare Qt window with one QScintilla editor\n"
        "(the floor) until its first idle; whole process and peak memory from /usr/bin/time -v (the\n"
        "whole process includes the wait of up to 2 s before a queued quit is carried out)\n",
        kRuns);

    QTemporaryDir empty;
    Report("no documents", Environment(empty.path()), false);

    QTemporaryDir session;
    const QProcessEnvironment env = Environment(session.path());
    QStringList files;
    QDir().mkpath(session.path() + QStringLiteral("/docs"));
    for (int i = 0; i < kDocuments; ++i) {
        const QString name =
            session.path() + QStringLiteral("/docs/page%1.html").arg(i, 2, 10, QLatin1Char('0'));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(Page(i)) < 0) return 1;
        files << name;
    }
    if (!StoreLastSession(session.path(), files)) {
        std::fprintf(stderr, "could not store the last session's documents\n");
        return 1;
    }
    Report("20 documents reopened", env, false);
    Report("20 documents reopened, then validated", env, true);
    return 0;
}
