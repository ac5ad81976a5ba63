// The companion's text tools and its outline on the large page, each beside a floor measured in the
// same run: one pass over the text that touches every character (tools) or one tokenizer pass
// (outline).
// Prints each figure's ratio to its floor at the end; never fails.
#include "doc_outline.h"
#include "text_search.h"
#include "text_tools.h"

#include "../support/BenchPage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

using namespace mirex;

namespace {

const QString& page() {
    static const QString p = QString::fromUtf8(benchpage::makeDocument(400000));
    return p;
}

// Floor of the tools: one copy of the text, character by character.
void BM_Floor_QStringPass(benchmark::State& state) {
    for (auto _ : state) {
        QString out;
        out.reserve(page().size());
        for (QChar c : page())
            out += c;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Floor_QStringPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// A bare scan for every "<" and the ">" after it, beside the tokenizer below.
void BM_Floor_TagScan(benchmark::State& state) {
    for (auto _ : state) {
        qsizetype tags = 0;
        for (qsizetype i = page().indexOf(u'<'); i >= 0; i = page().indexOf(u'<', i + 1)) {
            const qsizetype gt = page().indexOf(u'>', i + 1);
            if (gt < 0)
                break;
            ++tags;
            i = gt;
        }
        benchmark::DoNotOptimize(tags);
    }
}
BENCHMARK(BM_Floor_TagScan)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first "-->", "]]>" or "?>" at or after `from`, found by its ">".
qsizetype closeAt(QStringView all, qsizetype from, QStringView close) {
    const qsizetype lead = close.size() - 1;
    for (qsizetype p = all.indexOf(u'>', from + lead); p >= 0; p = all.indexOf(u'>', p + 1))
        if (all.mid(p - lead, lead) == close.first(lead))
            return p - lead;
    return -1;
}

// Floor of the outline: one tokenizer pass with the outline's rules. Each tag, comment, CDATA section
// and processing instruction is found (a "<" with another "<" before its ">" is no tag), and the text
// between them; no node is made.
void BM_Floor_Tokenizer(benchmark::State& state) {
    const QStringView all(page());
    const qsizetype n = all.size();
    for (auto _ : state) {
        qsizetype tokens = 0, textLength = 0;
        qsizetype i = all.indexOf(u'<');
        while (i >= 0) {
            const QStringView rest = all.mid(i + 1);
            qsizetype gt = -1, next = -1;
            if (rest.startsWith(u"!--") || rest.startsWith(u"![CDATA[") || rest.startsWith(u'?')) {
                const bool instruction = rest.startsWith(u'?');
                const bool comment = !instruction && rest[1] == u'-';
                const QStringView close = instruction ? QStringView(u"?>") : comment ? QStringView(u"-->") : QStringView(u"]]>");
                const qsizetype e = closeAt(all, i + (instruction ? 2 : comment ? 4 : 9), close);
                gt = e < 0 ? n - 1 : e + close.size() - 1;
                next = all.indexOf(u'<', gt + 1);
            } else {
                gt = all.indexOf(u'>', i + 1);
                if (gt < 0)
                    break;
                next = all.indexOf(u'<', i + 1);
                if (next >= 0 && next < gt) {
                    i = next;
                    continue;
                }
            }
            ++tokens;
            textLength += (next < 0 ? n : next) - gt - 1;
            i = next;
        }
        benchmark::DoNotOptimize(tokens);
        benchmark::DoNotOptimize(textLength);
    }
}
BENCHMARK(BM_Floor_Tokenizer)->Unit(benchmark::kMillisecond)->Iterations(10);

const std::pair<const char*, std::function<QString(const QString&)>> kTools[] = {
    {"upper", [](const QString& t) { return ChangeTextCase(t, 0); }},
    {"as names", [](const QString& t) { return ChangeTextCase(t, 3); }},
    {"tag case", [](const QString& t) { return ChangeTagCase(t, true); }},
    {"sort", [](const QString& t) { return SortLines(t, true); }},
    {"spaces", [](const QString& t) { return DeleteSpaces(t); }},
    {"empty lines", [](const QString& t) { return DeleteEmptyLines(t); }},
    {"white space", [](const QString& t) { return DeleteWhiteSpaces(t); }},
    {"polish", [](const QString& t) { return RemovePolishLetters(t, QStringLiteral("ąćęłńóśźż"), QStringLiteral("acelnoszz")); }},
    {"strip tags", [](const QString& t) { return StripTags(t); }},
    {"strip attributes", [](const QString& t) { return StripAttributes(t, true, QStringLiteral("href=src=id=")); }},
    {"join", [](const QString& t) { return JoinParagraphs(t); }},
    {"wrap 60", [](const QString& t) { return WrapLines(t, 60); }},
    {"replace all", [](const QString& t) { return TSearchPattern(QStringLiteral("p"), TSearchOptions{}).replaceAll(t, QStringLiteral("q")); }},
};

void BM_Tool(benchmark::State& state) {
    const auto& tool = kTools[state.range(0)].second;
    for (auto _ : state)
        benchmark::DoNotOptimize(tool(page()));
    state.SetLabel(kTools[state.range(0)].first);
}
BENCHMARK(BM_Tool)->DenseRange(0, int(std::size(kTools)) - 1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Outline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(OutlineNodes(QStringLiteral("page"), page(), QStringLiteral("HTML")));
}
BENCHMARK(BM_Outline)->Unit(benchmark::kMillisecond)->Iterations(10);

// Linear in size: the outline of half the page.
void BM_OutlineHalf(benchmark::State& state) {
    const QString half = page().left(page().size() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(OutlineNodes(QStringLiteral("page"), half, QStringLiteral("HTML")));
}
BENCHMARK(BM_OutlineHalf)->Unit(benchmark::kMillisecond)->Iterations(10);

// What the user waits for: the outline panel built and painted, with the top level expanded (the
// default) and with every node expanded.
void BM_OutlinePanel(benchmark::State& state) {
    QTreeView tree;
    tree.resize(300, 600);
    tree.show();
    for (auto _ : state) {
        BuildDocumentOutline(QStringLiteral("page"), page(), QStringLiteral("HTML"), &tree, state.range(0) != 0);
        benchmark::DoNotOptimize(tree.grab());
    }
}
BENCHMARK(BM_OutlinePanel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    // The locale mirex2 sets for itself, so that sorting collates as it does there.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The page is made before any benchmark runs: made in the first one, it would count in its time.
    page();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.times["BM_Floor_QStringPass/iterations:3"];
    const double tokens = reporter.times["BM_Floor_Tokenizer/iterations:10"];
    const double scan = reporter.times["BM_Floor_TagScan/iterations:10"];
    std::printf("\npage: %.1f MB; ratios to the floor (one QString pass for tools, one tokenizer pass for the outline):\n",
                page().size() * 2 / 1048576.0);
    for (size_t i = 0; i < std::size(kTools); ++i) {
        const double t = reporter.times["BM_Tool/" + std::to_string(i) + "/iterations:2"];
        if (pass > 0 && t > 0)
            std::printf("  %-18s %7.2fx\n", kTools[i].first, t / pass);
    }
    const double outline = reporter.times["BM_Outline/iterations:10"];
    const double half = reporter.times["BM_OutlineHalf/iterations:10"];
    if (tokens > 0 && outline > 0)
        std::printf("  %-18s %7.2fx (half the page: %.2fx of the whole; %.2fx a bare tag scan)\n", "outline",
                    outline / tokens, outline > 0 ? half / outline : 0.0, scan > 0 ? outline / scan : 0.0);
    for (const char* expand : {"0", "1"}) {
        const double panel = reporter.times[std::string("BM_OutlinePanel/") + expand + "/iterations:5"];
        if (tokens > 0 && panel > 0)
            std::printf("  %-18s %7.2fx\n", *expand == '0' ? "outline panel" : "panel, expanded", panel / tokens);
    }
    benchmark::Shutdown();
    return 0;
}
