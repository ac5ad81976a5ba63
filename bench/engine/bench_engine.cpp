// How much the engine adds over libtidy alone. Each page goes line by line through the engine's C
// interface, is validated and every message is read back; the same text goes through libtidy alone
// (parse, clean and repair, diagnostics, every message read) with the engine's options. Both run in the
// same rounds, interleaved page by page, so each figure has its floor beside it: engine_ms, tidy_ms and
// their ratio. Beside the wall time, the process's CPU time on each side (the engine's own threads
// included), which a loaded machine moves much less: engine_cpu_ms, tidy_cpu_ms and cpu_ratio.
// The corpora: the HTML pages this system has under /usr/share/doc, the generated 5 MB page and the 20 MB
// page. Prints figures; fails nothing.
#include "abi/QuorinEngineAbi.h"

#include "../support/BenchPage.h"
#include "../support/PageGenerator.h"

#include <benchmark/benchmark.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringConverter>

#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct Page {
    std::string utf8;                   // what libtidy reads
    std::vector<std::u16string> lines;  // what the program hands the engine
};

Page pageOf(const QByteArray& bytes)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);  // older pages in Latin-1
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Page p;
    p.utf8 = text.toStdString();
    for (const QString& l : text.split(QLatin1Char('\n')))
        p.lines.push_back(l.toStdU16String());
    return p;
}

const std::vector<Page>& realPages()
{
    static const std::vector<Page> pages = [] {
        std::vector<Page> out;
        QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.html"), QStringLiteral("*.htm")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out.push_back(pageOf(f.readAll()));
        }
        return out;
    }();
    return pages;
}

const std::vector<Page>& generatedPage(int which)
{
    static const std::vector<Page> fiveMb{pageOf(benchsupport::MakePage(100010))};
    static const std::vector<Page> twentyMb{pageOf(benchpage::makeDocument(400000))};
    return which == 0 ? fiveMb : twentyMb;
}

Bool TIDY_CALL readMessage(TidyMessage m)
{
    auto* n = static_cast<size_t*>(tidyGetAppData(tidyGetMessageDoc(m)));
    ++*n;
    benchmark::DoNotOptimize(tidyGetMessage(m));
    benchmark::DoNotOptimize(tidyGetMessageLine(m));
    benchmark::DoNotOptimize(tidyGetMessageColumn(m));
    return no;
}

size_t tidyAlone(const Page& page)
{
    size_t messages = 0;
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &messages);
    tidySetMessageCallback(doc, readMessage);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, yes);
    tidyOptSetInt(doc, TidyShowErrors, 1000);
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidyOptSetValue(doc, TidyInCharEncoding, "utf8");
    TidyBuffer buffer;
    tidyBufInit(&buffer);
    tidyBufAttach(&buffer, reinterpret_cast<byte*>(const_cast<char*>(page.utf8.data())),
                  static_cast<uint>(page.utf8.size()));
    tidyParseBuffer(doc, &buffer);
    tidyCleanAndRepair(doc);
    tidyRunDiagnostics(doc);
    tidyBufDetach(&buffer);
    tidyRelease(doc);
    return messages;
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
        // QUORIN_BENCH_ENGINE names another build of the library, to set two builds side by side.
        const QByteArray other = qgetenv("QUORIN_BENCH_ENGINE");
        void* module = dlopen(other.isEmpty() ? ENGINE_LIBRARY : other.constData(), RTLD_NOW | RTLD_LOCAL);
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

// CPU time of the whole process, every thread's, in seconds.
double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int32_t throughTheEngine(Engine& e, int32_t session, const Page& page)
{
    const int32_t job = e.QuorinGetNewHandle(quorinid::kKindJob);
    e.QuorinSetInteger(job, quorinid::kJobKind, quorinid::kJobValidate);
    e.QuorinSetInteger(job, quorinid::kJobLinesBegin, static_cast<int32_t>(page.utf8.size()));
    for (const auto& l : page.lines)
        e.QuorinSetStringW(job, quorinid::kJobLine, l.c_str());
    e.QuorinSetFlag(job, quorinid::kGroupJob, quorinid::kJobText, 1);
    e.QuorinSetStringW(job, quorinid::kJobName, u"page.html");
    const int32_t r = e.QuorinRunJob(0, session, job, 0);
    const int32_t messages = e.QuorinGetIntegerEZ(r, quorinid::kListCount);
    for (int32_t i = 1; i <= messages; ++i) {
        benchmark::DoNotOptimize(e.QuorinGetInteger2EZ(r, quorinid::kMsgType, i));
        benchmark::DoNotOptimize(e.QuorinGetInteger2EZ(r, quorinid::kMsgLine, i));
        benchmark::DoNotOptimize(e.QuorinGetInteger2EZ(r, quorinid::kMsgChar, i));
        benchmark::DoNotOptimize(e.QuorinGetString2W(r, quorinid::kMsgText, i));
    }
    e.QuorinFreeHandle(r, 0);
    e.QuorinFreeHandle(job, 0);
    return messages;
}

// One round: every page through libtidy alone and through the engine; the engine's time is the
// benchmark's time, libtidy's the floor beside it.
void EngineBesideTidy(benchmark::State& state, const std::vector<Page>& (*corpus)())
{
    Engine& e = engine();
    if (!e.ok) {
        state.SkipWithError("engine library not loaded");
        return;
    }
    const std::vector<Page>& pages = corpus();
    const int32_t session = e.QuorinGetNewHandle(quorinid::kKindSession);
    using clock = std::chrono::steady_clock;
    double tidySeconds = 0, engineSeconds = 0, tidyCpu = 0, engineCpu = 0;
    size_t bytes = 0, tidyMessages = 0;
    int64_t engineMessages = 0;
    size_t round = 0;
    for (auto _ : state) {
        tidyMessages = 0;
        engineMessages = 0;
        double tidyRound = 0, engineRound = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            // Page by page, each side first in turn, so that both meet the same load and the same caches.
            const bool tidyFirst = (i + round) % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                const double cpu0 = processCpuSeconds();
                const auto t0 = clock::now();
                if ((side == 0) == tidyFirst) {
                    tidyMessages += tidyAlone(pages[i]);
                    tidyRound += std::chrono::duration<double>(clock::now() - t0).count();
                    tidyCpu += processCpuSeconds() - cpu0;
                } else {
                    engineMessages += throughTheEngine(e, session, pages[i]);
                    engineRound += std::chrono::duration<double>(clock::now() - t0).count();
                    engineCpu += processCpuSeconds() - cpu0;
                }
            }
        }
        ++round;
        tidySeconds += tidyRound;
        engineSeconds += engineRound;
        state.SetIterationTime(engineRound);
    }
    for (const Page& p : pages)
        bytes += p.utf8.size();
    e.QuorinFreeHandle(session, 0);
    const double rounds = double(state.iterations());
    state.counters["pages"] = double(pages.size());
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    state.counters["engine_ms"] = 1000 * engineSeconds / rounds;
    state.counters["tidy_ms"] = 1000 * tidySeconds / rounds;
    state.counters["ratio"] = tidySeconds > 0 ? engineSeconds / tidySeconds : 0;
    state.counters["engine_cpu_ms"] = 1000 * engineCpu / rounds;
    state.counters["tidy_cpu_ms"] = 1000 * tidyCpu / rounds;
    state.counters["cpu_ratio"] = tidyCpu > 0 ? engineCpu / tidyCpu : 0;
    state.counters["tidy_msgs"] = double(tidyMessages);
    state.counters["engine_msgs"] = double(engineMessages);
}

// 30 MB of text on one line, then 2,000 unknown elements on the same line: every message is about that
// line, so mapping libtidy's columns must not walk the line once per message.
const std::vector<Page>& longLinePage()
{
    static const std::vector<Page> page = [] {
        QByteArray html = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p>";
        const QByteArray words = "lorem ipsum dolor sit amet ";
        html.reserve(31 << 20);
        while (html.size() < (30 << 20))
            html += words;
        for (int i = 0; i < 2000; ++i)
            html += "<zork>x</zork>";
        html += "</p>\n</body></html>\n";
        return std::vector<Page>{pageOf(html)};
    }();
    return page;
}

const std::vector<Page>& fiveMbPage() { return generatedPage(0); }
const std::vector<Page>& twentyMbPage() { return generatedPage(1); }

}  // namespace

BENCHMARK_CAPTURE(EngineBesideTidy, usr_share_doc_pages, realPages)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(EngineBesideTidy, generated_5MB, fiveMbPage)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(EngineBesideTidy, page_20MB, twentyMbPage)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(EngineBesideTidy, one_30MB_line_2000_messages, longLinePage)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
