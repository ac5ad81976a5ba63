// mirex2's HTML Tidy check as the window runs it (the results panel shown, the window answering while
// Tidy works, its output read as it comes and put into the panel), beside the same tidy command alone
// (started, its output read, waited for). The 5 MB page, rounds interleaved, each side first in turn;
// medians. Also prints the longest time the event loop went without a round during the check (a 5 ms
// timer's longest gap): how long a key or a paint arriving then would wait. Prints figures only.
#include "ext_programs.h"
#include "results_panel.h"
#include "tidy_run.h"

#include "../support/BenchPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirex;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTidySettings settings;
    settings.TidyPath = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (settings.TidyPath.isEmpty()) {
        std::printf("bench_tidy_check needs the tidy program\n");
        return 0;
    }
    int rounds = 7;
    if (const int at = int(app.arguments().indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < app.arguments().size())
        rounds = std::max(1, app.arguments().at(at + 1).toInt());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        const QByteArray bytes = benchpage::makeDocument(100000);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
        std::printf("page: %.1f MB\n", bytes.size() / 1048576.0);
    }
    QMainWindow window;
    auto *panel = new ResultsPanel(&window);
    window.setCentralWidget(panel);
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();

    TConsoleLimits limits;
    limits.owner = &window;
    limits.keepAnswering = true;
    const QStringList args = TidyArguments(settings.TidyParams, path);

    std::vector<double> alone, check, gaps;
    qsizetype aloneBytes = 0, panelLines = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool checkFirst = round % 2 == 1;
            if ((side == 0) != checkFirst) {
                QElapsedTimer clock;
                clock.start();
                QProcess tidy;
                tidy.setWorkingDirectory(dir.path());
                tidy.setProcessChannelMode(QProcess::MergedChannels);
                tidy.start(settings.TidyPath, args);
                tidy.waitForFinished(-1);
                aloneBytes = tidy.readAll().size();
                alone.push_back(clock.nsecsElapsed() / 1e6);
            } else {
                QElapsedTimer tick, clock;
                double longest = 0;
                QTimer beat;
                beat.setInterval(5);
                QObject::connect(&beat, &QTimer::timeout, [&] {
                    longest = std::max(longest, tick.nsecsElapsed() / 1e6);
                    tick.restart();
                });
                clock.start();
                tick.start();
                beat.start();
                RunTidyCheck(*panel, path, settings, limits);
                beat.stop();
                longest = std::max(longest, tick.nsecsElapsed() / 1e6);
                check.push_back(clock.nsecsElapsed() / 1e6);
                gaps.push_back(longest);
                panelLines = panel->Lines().size();
            }
        }
    }
    const double a = median(alone), c = median(check);
    std::printf("median of %d interleaved rounds\n", rounds);
    std::printf("  tidy alone (floor)          %7.1f ms  (%lld bytes of output)\n", a, static_cast<long long>(aloneBytes));
    std::printf("  Tidy check in the window    %7.1f ms  (%5.2fx)  longest round of the event loop %5.1f ms  (%lld panel lines)\n", c,
                a > 0 ? c / a : 0.0, median(gaps), static_cast<long long>(panelLines));
    return 0;
}
