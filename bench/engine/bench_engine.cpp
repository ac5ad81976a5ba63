// How much the engine adds over libtidy: a 5 MB HTML document is sent line by line through the C
// interface, validated, and every message read back; the same text goes through libtidy alone with the
// engine's options. Prints the two times; fails nothing.
#include "abi/QuorinEngineAbi.h"

#include <benchmark/benchmark.h>
#include <tidy/tidy.h>

#include <QString>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// About 5 MB of ordinary markup with a few slips in each section, so there are messages to read.
const std::vector<std::u16string>& documentLines()
{
    static const std::vector<std::u16string> lines = [] {
        std::vector<std::u16string> out{u"<!DOCTYPE html>", u"<html><head><title>Big</title>",
                                        u"<style>p { color: red; }</style></head><body>"};
        size_t bytes = 0;
        for (int i = 0; bytes < 5u * 1024 * 1024; ++i) {
            const std::u16string n = QString::number(i).toStdU16String();
            const std::u16string section[] = {
                u"<div class=\"section\" id=\"s" + n + u"\">",
                u"\t<h2>Section " + n + u" \u00e9t\u00e9</h2>",
                u"\t<p>Some text with <a href=\"page" + n + u".html\">a link</a> and <b>bold words</b>.</p>",
                u"\t<p align=left>An unquoted value and an unknown attribute <span zork=\"1\">here</span>.</p>",
                u"\t<ul><li>one</li><li>two<li>three</ul>",
                u"\t<p>An element left open: <i>italic</p>",
                u"</div>"};
            for (const auto& l : section) {
                out.push_back(l);
                bytes += l.size() + 1;
            }
        }
        out.push_back(u"</body></html>");
        return out;
    }();
    return lines;
}

std::string utf8Document()
{
    std::u16string joined;
    for (const auto& l : documentLines())
        joined.append(l).push_back(u'\n');
    return QString::fromStdU16String(joined).toStdString();
}

Bool TIDY_CALL countMessage(TidyMessage m)
{
    auto* n = static_cast<size_t*>(tidyGetAppData(tidyGetMessageDoc(m)));
    ++*n;
    benchmark::DoNotOptimize(tidyGetMessage(m));
    return no;
}

void TidyAlone(benchmark::State& state)
{
    const std::string text = utf8Document();
    size_t messages = 0;
    for (auto _ : state) {
        messages = 0;
        TidyDoc doc = tidyCreate();
        tidySetAppData(doc, &messages);
        tidySetMessageCallback(doc, countMessage);
        tidyOptSetBool(doc, TidyQuiet, yes);
        tidyOptSetBool(doc, TidyShowWarnings, yes);
        tidyOptSetBool(doc, TidyShowInfo, yes);
        tidyOptSetInt(doc, TidyShowErrors, 1000);
        tidyOptSetInt(doc, TidyTabSize, 1);
        tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
        tidyParseString(doc, text.c_str());
        tidyCleanAndRepair(doc);
        tidyRunDiagnostics(doc);
        tidyRelease(doc);
    }
    state.counters["messages"] = double(messages);
    state.counters["MB"] = double(text.size()) / (1024 * 1024);
}

struct Engine {
#define BENCH_MEMBER(name, ret, params) name##_fn name = nullptr;
    QUORIN_ENGINE_EXPORTS(BENCH_MEMBER)
#undef BENCH_MEMBER
    bool ok = false;
};

Engine& engine()
{
    static Engine e = [] {
        Engine x;
        void* module = dlopen(ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return x;
        x.ok = true;
#define BENCH_BIND(name, ret, params)                                   \
    x.name = reinterpret_cast<name##_fn>(dlsym(module, #name));         \
    if (!x.name)                                                        \
        x.ok = false;
        QUORIN_ENGINE_EXPORTS(BENCH_BIND)
#undef BENCH_BIND
        return x;
    }();
    return e;
}

void ThroughTheEngine(benchmark::State& state)
{
    Engine& e = engine();
    if (!e.ok) {
        state.SkipWithError("engine library not loaded");
        return;
    }
    const auto& lines = documentLines();
    const int32_t session = e.QuorinGetNewHandle(quorinid::kKindSession);
    int32_t messages = 0;
    for (auto _ : state) {
        const int32_t job = e.QuorinGetNewHandle(quorinid::kKindJob);
        e.QuorinSetInteger(job, quorinid::kJobKind, quorinid::kJobValidate);
        e.QuorinSetInteger(job, quorinid::kJobLinesBegin, 0);
        for (const auto& l : lines)
            e.QuorinSetStringW(job, quorinid::kJobLine, l.c_str());
        e.QuorinSetFlag(job, quorinid::kGroupJob, quorinid::kJobText, 1);
        e.QuorinSetStringW(job, quorinid::kJobName, u"big.html");
        const int32_t r = e.QuorinRunJob(0, session, job, 0);
        messages = e.QuorinGetIntegerEZ(r, quorinid::kListCount);
        for (int32_t i = 1; i <= messages; ++i) {
            benchmark::DoNotOptimize(e.QuorinGetInteger2EZ(r, quorinid::kMsgType, i));
            benchmark::DoNotOptimize(e.QuorinGetInteger2EZ(r, quorinid::kMsgLine, i));
            benchmark::DoNotOptimize(e.QuorinGetInteger2EZ(r, quorinid::kMsgChar, i));
            benchmark::DoNotOptimize(e.QuorinGetString2W(r, quorinid::kMsgText, i));
        }
        e.QuorinFreeHandle(r, 0);
        e.QuorinFreeHandle(job, 0);
    }
    e.QuorinFreeHandle(session, 0);
    state.counters["messages"] = messages;
    state.counters["lines"] = double(lines.size());
}

}  // namespace

BENCHMARK(TidyAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ThroughTheEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
