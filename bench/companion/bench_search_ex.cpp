// The search and replace across open documents: 20 documents of about 1 MB each, a word found and then
// replaced everywhere, beside a floor of QRegularExpression over the same texts (matching, and
// replacing into new strings). Run in the window itself too, with the results lines. Prints each
// figure's ratio to its floor and the ratio of 10 documents to 20 (linear: about 0.5). Never fails.
#include "doc_dialogs.h"
#include "main_form.h"
#include "results_panel.h"
#include "main_commands.h"
#include "search_ex.h"

#include "EditDocument.h"

#include "../support/BenchPage.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace mirex;

namespace {

constexpr int kDocuments = 20;
const QString kWord = QStringLiteral("picture");
const QString kWith = QStringLiteral("image");

// About 1 MB of the shared page.
const QString& text() {
    static const QString t = QString::fromUtf8(benchpage::makeDocument(20000));
    return t;
}

void BM_Floor_Match(benchmark::State& state) {
    const QRegularExpression re(QRegularExpression::escape(kWord), QRegularExpression::CaseInsensitiveOption);
    for (auto _ : state) {
        qsizetype hits = 0;
        for (int d = 0; d < state.range(0); ++d) {
            QRegularExpressionMatchIterator it = re.globalMatch(text());
            while (it.hasNext()) {
                it.next();
                ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Floor_Match)->Arg(kDocuments)->Unit(benchmark::kMillisecond);

void BM_Floor_Replace(benchmark::State& state) {
    const QRegularExpression re(QRegularExpression::escape(kWord), QRegularExpression::CaseInsensitiveOption);
    for (auto _ : state)
        for (int d = 0; d < state.range(0); ++d) {
            QString copy = text();
            benchmark::DoNotOptimize(copy.replace(re, kWith));
        }
}
BENCHMARK(BM_Floor_Replace)->Arg(kDocuments)->Unit(benchmark::kMillisecond);

// The floor of a replace into editors: the same replacement, and the result set into a bare QScintilla
// (one for all documents, as a floor that keeps no work).
void BM_Floor_ReplaceAndSet(benchmark::State& state) {
    const QRegularExpression re(QRegularExpression::escape(kWord), QRegularExpression::CaseInsensitiveOption);
    QsciScintilla sci;
    sci.setUtf8(true);
    for (auto _ : state)
        for (int d = 0; d < state.range(0); ++d) {
            QString copy = text();
            sci.setText(copy.replace(re, kWith));
        }
}
BENCHMARK(BM_Floor_ReplaceAndSet)->Arg(kDocuments)->Unit(benchmark::kMillisecond);

// The lines of every document, as the run lists them.
void BM_FoundLines(benchmark::State& state) {
    const TSearchPattern p(kWord, TSearchOptions{});
    for (auto _ : state)
        for (int d = 0; d < state.range(0); ++d)
            benchmark::DoNotOptimize(FoundLines(text(), p));
}
BENCHMARK(BM_FoundLines)->Arg(kDocuments / 2)->Arg(kDocuments)->Unit(benchmark::kMillisecond);

// The same from the editor documents, as the run now finds them (over their own bytes).
void BM_FoundLinesInDocuments(benchmark::State& state) {
    const TSearchPattern p(kWord, TSearchOptions{});
    std::vector<std::unique_ptr<platform::EditDocument>> docs;
    for (int d = 0; d < state.range(0); ++d) {
        docs.push_back(std::make_unique<platform::EditDocument>());
        docs.back()->setLineBreakPolicy(platform::LineBreakPolicy::KeepAsGiven);
        docs.back()->setText(text());
    }
    for (auto _ : state)
        for (auto& doc : docs)
            benchmark::DoNotOptimize(FoundLines(*doc, p));
}
BENCHMARK(BM_FoundLinesInDocuments)->Arg(kDocuments / 2)->Arg(kDocuments)->Unit(benchmark::kMillisecond);

// The replacement of every document into its editor document, as one undoable edit each (as the run does).
void BM_ReplaceInDocuments(benchmark::State& state) {
    const TSearchPattern p(kWord, TSearchOptions{});
    std::vector<std::unique_ptr<platform::EditDocument>> docs;
    for (int d = 0; d < state.range(0); ++d) {
        docs.push_back(std::make_unique<platform::EditDocument>());
        docs.back()->setLineBreakPolicy(platform::LineBreakPolicy::KeepAsGiven);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& doc : docs)
            doc->setText(text());
        state.ResumeTiming();
        for (auto& doc : docs)
            doc->replaceRanges(PlanReplacements(*doc, p, kWith).Ranges);
    }
}
BENCHMARK(BM_ReplaceInDocuments)->Arg(kDocuments / 2)->Arg(kDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole run in the window: tabs activated in turn, lines into the results panel.
void BM_RunInWindow(benchmark::State& state) {
    QTemporaryDir dir;
    TfrmMain form({QStringLiteral("-INI:") + dir.path() + QLatin1Char('/')});
    while (form.DocumentCount() < kDocuments)
        form.AddDocumentTab();
    TSearchExRequest request;
    request.Text = kWord;
    request.Replacement = kWith;
    request.Replace = state.range(0) != 0;
    const std::vector<bool> all(size_t(kDocuments), true);
    for (auto _ : state) {
        state.PauseTiming();
        for (int d = 0; d < kDocuments; ++d) {
            form.Document(d)->FileName = dir.path() + QStringLiteral("/d%1.html").arg(d);
            form.Document(d)->Doc.setText(text());
        }
        state.ResumeTiming();
        DocumentDialogsOf(form)->RunSearchEx(request, all);
    }
    for (int d = 0; d < kDocuments; ++d)
        form.Document(d)->Doc.setModified(false), form.Document(d)->Modified = false;
}
BENCHMARK(BM_RunInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string n = std::to_string(kDocuments), half = std::to_string(kDocuments / 2);
    const double match = reporter.times["BM_Floor_Match/" + n];
    const double replace = reporter.times["BM_Floor_Replace/" + n];
    const double replaceAndSet = reporter.times["BM_Floor_ReplaceAndSet/" + n];
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    std::printf("\n%d documents of %.1f MB; ratios to the QRegularExpression floor (aim: 1.5x at most):\n", kDocuments,
                text().size() * 2 / 1048576.0);
    std::printf("  %-26s %7.2fx  (10 of 20 documents: %.2f)\n", "found lines", ratio(reporter.times["BM_FoundLines/" + n], match),
                ratio(reporter.times["BM_FoundLines/" + half], reporter.times["BM_FoundLines/" + n]));
    std::printf("  %-26s %7.2fx  (10 of 20 documents: %.2f)\n", "found lines in documents",
                ratio(reporter.times["BM_FoundLinesInDocuments/" + n], match),
                ratio(reporter.times["BM_FoundLinesInDocuments/" + half], reporter.times["BM_FoundLinesInDocuments/" + n]));
    std::printf("  %-26s %7.2fx  (10 of 20 documents: %.2f)\n", "replace into documents",
                ratio(reporter.times["BM_ReplaceInDocuments/" + n + "/iterations:3"], replace),
                ratio(reporter.times["BM_ReplaceInDocuments/" + half + "/iterations:3"],
                      reporter.times["BM_ReplaceInDocuments/" + n + "/iterations:3"]));
    std::printf("  %-26s %7.2fx  (beside the replace plus a setText on a bare QScintilla)\n", "replace into documents",
                ratio(reporter.times["BM_ReplaceInDocuments/" + n + "/iterations:3"], replaceAndSet));
    std::printf("  %-26s %7.2fx\n", "search run in the window", ratio(reporter.times["BM_RunInWindow/0/iterations:2"], match));
    std::printf("  %-26s %7.2fx\n", "replace run in the window", ratio(reporter.times["BM_RunInWindow/1/iterations:2"], replace));
    benchmark::Shutdown();
    return 0;
}
