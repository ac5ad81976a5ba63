// What a companion user waits for when a large document opens or saves: recognising its code page,
// decoding it, putting it into the editor window, and encoding it again. Prints figures only.
#include "files_man.h"
#include "main_form.h"

#include "../support/BenchPage.h"
#include "../support/PeakMemory.h"
#include "EditDocument.h"
#include "EditView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace mirex;

namespace {

// About 10 MB of a Polish page in ISO-8859-2 with its declaration in the head.
QByteArray makePage() {
    QByteArray out = "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">"
                     "</head>\r\n<body>\r\n";
    const QByteArray line = "<p class=\"x\">Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1 &amp; tekst akapitu</p>\r\n";
    while (out.size() < 10 * 1024 * 1024)
        out += line;
    return out + "</body>\r\n</html>\r\n";
}

const QByteArray& page() {
    static const QByteArray p = makePage();
    return p;
}

void BM_DetectCodePage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectCodePage(page(), state.range(0) != 0));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_DetectCodePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeDocument(benchmark::State& state) {
    const TSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeDocumentBytes(page(), QStringLiteral("a.html"), settings));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_DecodeDocument)->Unit(benchmark::kMillisecond);

void BM_EncodeDocument(benchmark::State& state) {
    const QString text = DecodeDocumentBytes(page(), QStringLiteral("a.html"), TSettings{}).Text;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeDocumentText(text, cpIso88592, Signature::None, false));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_EncodeDocument)->Unit(benchmark::kMillisecond);

// The whole open as the window does it: read, recognise, decode, editor text, language, caption.
void BM_OpenInWindow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.html");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(page());
    f.close();
    TfrmMain form({QStringLiteral("-INI:") + dir.path() + QLatin1Char('/')});
    for (auto _ : state) {
        OpenDocument(form, path, false, QStringLiteral(".html"), 0);
        benchmark::DoNotOptimize(form.ActiveDocument()->CodePage);
    }
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

// --- opening the 20 MB page, beside its floor ----------------------------------------------------------
// Each open runs in a fresh process of this program (so its peak memory is its own): the floor reads the
// file and sets its bytes into a bare edit view; the companion opens it through OpenDocument in its main
// window. Both windows are shown and titled; both hand the text over through the edit layer's setText. Rounds alternate; medians are reported.

using benchsupport::peakKb;

// The child's part: prints "ms peakKb".
int openChild(const QString& mode, const QString& path) {
    QElapsedTimer clock;
    if (mode == QLatin1String("floor")) {
        platform::EditDocument doc;
        doc.setLineBreakPolicy(platform::LineBreakPolicy::KeepAsGiven);
        platform::EditView view;
        view.setEditDocument(&doc);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
        clock.start();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        doc.setText(QString::fromUtf8(f.readAll()));
        view.setWindowTitle(path);
        QCoreApplication::processEvents();
        std::printf("%lld %ld\n", static_cast<long long>(clock.elapsed()), peakKb());
        return 0;
    }
    QTemporaryDir home;
    TfrmMain form({QStringLiteral("-INI:") + home.path() + QLatin1Char('/')});
    form.resize(800, 600);
    form.show();
    QCoreApplication::processEvents();
    clock.start();
    OpenDocument(form, path, false, QStringLiteral(".html"), -1);
    QCoreApplication::processEvents();
    std::printf("%lld %ld\n", static_cast<long long>(clock.elapsed()), peakKb());
    return 0;
}

bool runChild(const QString& mode, const QString& path, double& ms, double& mb) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-child"), mode, path});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return false;
    ms = parts[0].toDouble();
    mb = parts[1].toDouble() / 1024;
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Open20MBBesideFloor(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.html");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(benchpage::makeDocument(400000));
    }
    std::vector<double> floorMs, floorMb, openMs, openMb;
    for (auto _ : state) {
        double ms = 0, mb = 0;
        if (!runChild(QStringLiteral("floor"), path, ms, mb)) {
            state.SkipWithError("the floor's process failed");
            return;
        }
        floorMs.push_back(ms);
        floorMb.push_back(mb);
        if (!runChild(QStringLiteral("companion"), path, ms, mb)) {
            state.SkipWithError("the companion's process failed");
            return;
        }
        openMs.push_back(ms);
        openMb.push_back(mb);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["floor_ms"] = median(floorMs);
    state.counters["open_ms"] = median(openMs);
    state.counters["time_ratio"] = median(openMs) / std::max(1.0, median(floorMs));
    state.counters["floor_peak_MB"] = median(floorMb);
    state.counters["open_peak_MB"] = median(openMb);
    state.counters["memory_ratio"] = median(openMb) / std::max(1.0, median(floorMb));
}
BENCHMARK(BM_Open20MBBesideFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    // The main window's preview page: its browser engine refuses to start as root without this.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--open-child")
        return openChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
