// What a companion user waits for when a large document opens or saves: recognising its code page,
// decoding it, putting it into the editor window, and encoding it again. Prints figures only.
#include "files_man.h"
#include "main_form.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
