// What a user waits for when the file tree opens a folder of 100,000 files: the first rows, then the
// whole list, beside `ls -f` of the same folder (the floor: reading the names and nothing else), and
// the peak memory of both. Prints figures only.
#include "shell_tree.h"

#include "ProcessLauncher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

using namespace mirex;

namespace {

constexpr int kFiles = 100000;

// Built once per process: the static directory lives until exit, and the files are made empty
// through fopen, named page0.html to page99999.html; a file fopen cannot make is skipped.
const QString& folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QByteArray base = QFile::encodeName(dir.path()) + "/page";
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray name = base + QByteArray::number(i) + ".html";
            if (FILE* f = std::fopen(name.constData(), "w"))
                std::fclose(f);
        }
        return dir.path();
    }();
    return path;
}

// On Linux ru_maxrss is in kilobytes, so 204800 becomes 200 MB; RUSAGE_CHILDREN gives the largest
// of the waited-for children, here the ls runs.
double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ListFolderInTree(benchmark::State& state)
{
    const QString path = folder();
    double firstMs = 0, allMs = 0, floorMs = 0;
    for (auto _ : state) {
        QElapsedTimer floor;
        floor.start();
        platform::LaunchRequest ls;
        ls.program = QStringLiteral("ls");
        ls.arguments = {QStringLiteral("-f"), path};
        const platform::LaunchResult listed = platform::ProcessLauncher::RunAndCapture(ls);
        // The floor's time covers starting ls, capturing its output and waiting for it.
        floorMs += double(floor.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(listed.output.size());

        TShellTree tree;
        tree.resize(300, 600);
        tree.show();
        QElapsedTimer timer;
        timer.start();
        tree.SetRootPath(path);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        double first = -1;
        // Waits until the root holds all kFiles rows and the tree reports no reading still going;
        // each round lets events run for at most 5 ms so the reading can progress.
        while (root->childCount() < kFiles || tree.IsReading()) {
            // A first child only counts once it carries a path in PathRole, so a child without
            // that data does not stop the first-rows clock.
            if (first < 0 && root->childCount() > 0 && root->child(0)->data(0, TShellTree::PathRole).isValid())
                first = double(timer.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double all = double(timer.nsecsElapsed()) / 1e6;
        // If every row arrived before any round saw a first one, the first-rows figure is the
        // whole time.
        firstMs += first < 0 ? all : first;
        allMs += all;
        state.SetIterationTime(all / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["first_rows_ms"] = firstMs / n;
    state.counters["all_rows_ms"] = allMs / n;
    state.counters["ls_f_ms"] = floorMs / n;
    // Ratios of the sums equal ratios of the means; the 0.001 ms lower bound keeps a zero floor
    // from dividing by zero.
    state.counters["all_vs_ls_f"] = allMs / std::max(floorMs, 0.001);
    state.counters["first_vs_ls_f"] = firstMs / std::max(floorMs, 0.001);
    state.counters["peak_MB"] = peakMegabytes(RUSAGE_SELF);
    state.counters["ls_peak_MB"] = peakMegabytes(RUSAGE_CHILDREN);
}
BENCHMARK(BM_ListFolderInTree)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
