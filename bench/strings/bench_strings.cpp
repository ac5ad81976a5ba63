// Figures for the string class on document-sized texts: building a 50 MB text line by line with StrStoreW
// appends against std::u16string, and converting 50 MB of Windows-1252 and of UTF-8 bytes with
// setStringFromCodePage against ICU directly. Prints the ratios at the end; never fails.
#include "CodePages.h"
#include "StrStoreW.h"

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// 25 Mi UTF-16 units of two bytes each make 50 MiB, the same size as kDocumentBytes, so the append
// and decode figures cover texts of one size.
constexpr size_t kDocumentUnits = 25u * 1024 * 1024; // 50 MB of UTF-16
constexpr size_t kDocumentBytes = 50u * 1024 * 1024;

const std::u16string& sampleLine() {
    // Built once, on the first call. The 59 units include Polish letters outside Latin-1, so the
    // text is not plain ASCII. 444,312 appends first reach kDocumentUnits, ending 8 units past it.
    static const std::u16string line = u"    <p class=\"note\">Za\u017C\u00F3\u0142\u0107 "
                                       u"g\u0119\u015Bl\u0105 ja\u017A\u0144 &amp; more text</p>\r\n";
    return line;
}

void BM_AppendLines_StrStoreW(benchmark::State& state) {
    const std::u16string& line = sampleLine();
    // Each iteration starts from an empty StrStoreW, so the growth of its storage from nothing to
    // 50 MB is part of what is timed.
    for (auto _ : state) {
        StrStoreW text;
        while (size_t(text.getStringLength()) < kDocumentUnits)
            text.appendString(line.data(), int32_t(line.size()));
        benchmark::DoNotOptimize(text.getString());
    }
    // Throughput uses the target size, not the few extra units the last line adds. The
    // std::u16string case does the same, so the two read alike.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDocumentUnits * 2));
}
// A fixed three iterations. The "/iterations:3" suffix this adds to the name is what main looks
// up.
BENCHMARK(BM_AppendLines_StrStoreW)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppendLines_U16String(benchmark::State& state) {
    const std::u16string& line = sampleLine();
    for (auto _ : state) {
        std::u16string text;
        while (text.size() < kDocumentUnits)
            text.append(line);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDocumentUnits * 2));
}
BENCHMARK(BM_AppendLines_U16String)->Unit(benchmark::kMillisecond)->Iterations(3);

// Built once and kept for the program's life. The 44-byte line holds several bytes above 0x7F and
// repeats 1,191,564 times, giving 52,428,816 bytes, just over kDocumentBytes.
const std::string& bytes1252() {
    static const std::string b = [] {
        std::string s;
        const char* line = "<p>Caf\xE9 \x80 10 \x93quoted\x94 na\xEFve \xC0 la carte</p>\r\n";
        while (s.size() < kDocumentBytes)
            s += line;
        return s;
    }();
    return b;
}

// The same pattern with UTF-8: Polish letters as two-byte sequences mixed with ASCII, so the
// decoder meets both kinds.
const std::string& bytesUtf8() {
    static const std::string b = [] {
        std::string s;
        const char* line =
            "<p>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 "
            "and plain ASCII text of a page</p>\r\n";
        while (s.size() < kDocumentBytes)
            s += line;
        return s;
    }();
    return b;
}

// Each iteration decodes the whole buffer into a new StrStoreW, so allocating its storage is timed
// too.
void decodeWithStrStoreW(benchmark::State& state, const std::string& bytes, int32_t cp) {
    for (auto _ : state) {
        StrStoreW s;
        benchmark::DoNotOptimize(s.setStringFromCodePage(bytes.data(), bytes.size(), cp));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void decodeWithIcu(benchmark::State& state, const std::string& bytes, const char* converter) {
    UErrorCode err = U_ZERO_ERROR;
    // Opened once, outside the timed loop, so only the conversions are measured.
    UConverter* c = ucnv_open(converter, &err);
    for (auto _ : state) {
        // A new text each time, as a document load makes one.
        std::unique_ptr<UChar[]> out(new UChar[bytes.size() + 2]);
        // ICU calls do nothing when the error code already holds a failure, so it is cleared
        // before each conversion. ucnv_reset drops any state the last conversion left.
        err = U_ZERO_ERROR;
        ucnv_reset(c);
        // For these inputs each byte gives at most one UTF-16 unit (a four-byte UTF-8 sequence
        // gives two), so bytes.size() + 2 units hold the result and its terminating zero.
        int32_t n =
            ucnv_toUChars(c, out.get(), int32_t(bytes.size() + 2), bytes.data(), int32_t(bytes.size()), &err);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.get());
    }
    ucnv_close(c);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Decode1252_StrStoreW(benchmark::State& s) {
    // 1252 and 65001 are paired below with ICU's windows-1252 and UTF-8 converters, so each pair
    // works on the same buffer.
    decodeWithStrStoreW(s, bytes1252(), 1252);
}
void BM_Decode1252_Icu(benchmark::State& s) {
    decodeWithIcu(s, bytes1252(), "windows-1252");
}
void BM_DecodeUtf8_StrStoreW(benchmark::State& s) {
    decodeWithStrStoreW(s, bytesUtf8(), 65001);
}
void BM_DecodeUtf8_Icu(benchmark::State& s) {
    decodeWithIcu(s, bytesUtf8(), "UTF-8");
}
BENCHMARK(BM_Decode1252_StrStoreW)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Decode1252_Icu)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeUtf8_StrStoreW)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeUtf8_Icu)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps each benchmark's real time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the full benchmark name, its "/iterations:N" suffix included. A later run of the
    // same name replaces the earlier one.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing when either time is missing, as when a filter left a case out, or when the
    // reference time is zero. A result of 2.00x means StrStoreW took twice as long.
    auto ratio = [&](const char* what, const std::string& ours, const std::string& base) {
        auto a = reporter.times.find(ours), b = reporter.times.find(base);
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
            std::printf("%-44s %6.2fx\n", what, a->second / b->second);
    };
    std::printf("\nratios (StrStoreW time / reference time):\n");
    ratio("append 50 MB line by line vs std::u16string", "BM_AppendLines_StrStoreW/iterations:3",
          "BM_AppendLines_U16String/iterations:3");
    ratio("decode 50 MB Windows-1252 vs ICU", "BM_Decode1252_StrStoreW/iterations:5",
          "BM_Decode1252_Icu/iterations:5");
    ratio("decode 50 MB UTF-8 vs ICU", "BM_DecodeUtf8_StrStoreW/iterations:5",
          "BM_DecodeUtf8_Icu/iterations:5");
    benchmark::Shutdown();
    // Always 0: the ratios are only printed, and none of them fails the run.
    return 0;
}
