// The companion's text tools and its outline on the large page, each beside a floor measured in the
// same run: one pass over the text that touches every character (tools) or one tokenizer pass
// (outline).
// Prints each figure's ratio to the floor run beside it at the end; never fails.
#include "doc_outline.h"
#include "text_search.h"
#include "text_tools.h"

#include "../support/BenchPage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QTreeView>

#include <chrono>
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
void stringPass() {
    QString out;
    out.reserve(page().size());
    for (QChar c : page())
        out += c;
    benchmark::DoNotOptimize(out);
}

void BM_Floor_QStringPass(benchmark::State& state) {
    for (auto _ : state)
        stringPass();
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
void tokenizerPass() {
    const QStringView all(page());
    const qsizetype n = all.size();
    {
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
void BM_Floor_Tokenizer(benchmark::State& state) {
    for (auto _ : state)
        tokenizerPass();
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

// The floor run again before each round of a benchmark, outside its time, so that each figure has a
// floor measured beside it under the same load ("floor_ms").
template <typename Floor>
void timeFloor(benchmark::State& state, Floor floor, double& total) {
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    floor();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
}

void BM_Tool(benchmark::State& state) {
    const auto& tool = kTools[state.range(0)].second;
    double floor = 0;
    for (auto _ : state) {
        timeFloor(state, stringPass, floor);
        benchmark::DoNotOptimize(tool(page()));
    }
    state.counters["floor_ms"] = floor / double(state.iterations());
    state.SetLabel(kTools[state.range(0)].first);
}
BENCHMARK(BM_Tool)->DenseRange(0, int(std::size(kTools)) - 1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The sort on a page whose lines all differ (each line of the page with its number after it), where
// no line stands for copies of itself: beside one QString pass over that page.
const QString& distinctPage() {
    static const QString p = [] {
        QString out;
        out.reserve(page().size() + 8 * 400000);
        qsizetype at = 0;
        for (int k = 0; at < page().size(); ++k) {
            qsizetype end = page().indexOf(u'\r', at);
            if (end < 0)
                end = page().size();
            out += QStringView(page()).sliced(at, end - at);
            out += u' ';
            out += QString::number(k);
            out += QLatin1StringView("\r\n");
            at = end + 2;
        }
        return out;
    }();
    return p;
}

void BM_SortDistinct(benchmark::State& state) {
    double floor = 0;
    for (auto _ : state) {
        timeFloor(state, [] {
            QString out;
            out.reserve(distinctPage().size());
            for (QChar c : distinctPage())
                out += c;
            benchmark::DoNotOptimize(out);
        }, floor);
        benchmark::DoNotOptimize(SortLines(distinctPage(), true));
    }
    state.counters["floor_ms"] = floor / double(state.iterations());
}
BENCHMARK(BM_SortDistinct)->Unit(benchmark::kMillisecond)->Iterations(2);

// The outline is made again after each pause in typing, so the rounds measure a repeated outline; the
// first one of the process (its nodes in memory the system hands over fresh) is measured before them.
void BM_Outline(benchmark::State& state) {
    double floor = 0;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(OutlineNodes(QStringLiteral("page"), page(), QStringLiteral("HTML")));
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) {
        timeFloor(state, tokenizerPass, floor);
        benchmark::DoNotOptimize(OutlineNodes(QStringLiteral("page"), page(), QStringLiteral("HTML")));
    }
    state.counters["floor_ms"] = floor / double(state.iterations());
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
    double floor = 0;
    for (auto _ : state) {
        timeFloor(state, tokenizerPass, floor);
        BuildDocumentOutline(QStringLiteral("page"), page(), QStringLiteral("HTML"), &tree, state.range(0) != 0);
        benchmark::DoNotOptimize(tree.grab());
    }
    state.counters["floor_ms"] = floor / double(state.iterations());
}
BENCHMARK(BM_OutlinePanel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, double> floors; // the floor beside each, in milliseconds
    std::map<std::string, double> firsts; // a first round measured apart, in milliseconds
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
            if (const auto f = r.counters.find("first_ms"); f != r.counters.end())
                firsts[r.benchmark_name()] = f->second;
            if (const auto f = r.counters.find("floor_ms"); f != r.counters.end())
                floors[r.benchmark_name()] = f->second;
        }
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
    distinctPage();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double scan = reporter.times["BM_Floor_TagScan/iterations:10"];
    const double tokens = reporter.times["BM_Floor_Tokenizer/iterations:10"];
    std::printf("\npage: %.1f MB; each figure / the floor run beside it (one QString pass for tools, one tokenizer\n"
                "pass for the outline):\n",
                page().size() * 2 / 1048576.0);
    auto ratio = [&](const char* label, const std::string& name) {
        const double t = reporter.times[name];
        const double floor = reporter.floors[name];
        if (t > 0 && floor > 0)
            std::printf("  %-18s %7.1f ms / %7.1f ms = %5.2fx\n", label, t, floor, t / floor);
    };
    for (size_t i = 0; i < std::size(kTools); ++i)
        ratio(kTools[i].first, "BM_Tool/" + std::to_string(i) + "/iterations:2");
    ratio("sort, lines all differ", "BM_SortDistinct/iterations:2");
    ratio("outline, again", "BM_Outline/iterations:10");
    if (const double first = reporter.firsts["BM_Outline/iterations:10"]; first > 0)
        std::printf("  %-20s %7.1f ms (the first of the process, its memory fresh)\n", "outline, first", first);
    ratio("outline panel", "BM_OutlinePanel/0/iterations:5");
    ratio("panel, expanded", "BM_OutlinePanel/1/iterations:5");
    const double outline = reporter.times["BM_Outline/iterations:10"];
    const double half = reporter.times["BM_OutlineHalf/iterations:10"];
    if (outline > 0 && scan > 0 && tokens > 0)
        std::printf("  outline: half the page %.2fx of the whole; the tokenizer floor alone is %.2fx a bare tag scan\n",
                    half / outline, tokens / scan);
    benchmark::Shutdown();
    return 0;
}
