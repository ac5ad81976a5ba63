// How fast FileStoreW loads a 50 MB file into lines (UTF-8, Windows-1252, UTF-16), printed beside the
// floor on the same machine: reading the file and converting it with ICU in one call. Also reads a 1 MB
// node-tree file. Figures only; nothing here fails.
#include "CodePages.h"
#include "FileStoreW.h"
#include "KvexNodeClassW.h"

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each text file is grown to this size. MakeText stops after the line that crosses it, so the
// files end slightly larger.
constexpr size_t kFileBytes = 50u * 1024 * 1024;

QTemporaryDir &Dir()
{
    // Made on the first call. It is removed, with the files in it, when the program exits.
    static QTemporaryDir dir;
    return dir;
}

std::string PathOf(const char *name)
{
    // Encoded with Qt's file name encoding, because fopen takes the narrow form.
    return QFile::encodeName(Dir().filePath(QString::fromLatin1(name))).toStdString();
}

void WriteFile(const char *name, const std::string &bytes)
{
    FILE *f = std::fopen(PathOf(name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Lines of mixed length, as in a web page or a style sheet.
std::string MakeText(const std::string &special)
{
    std::string out;
    out.reserve(kFileBytes + 200);
    const char *words[] = {"<div class=\"x\">", "text", "and", "more", special.c_str(), "</div>", "p { color: red }"};
    size_t i = 0;
    while (out.size() < kFileBytes) {
        for (int w = 0; w < int(i % 12) + 1; ++w) {
            out += words[(i + size_t(w)) % 7];
            out += ' ';
        }
        out += "\r\n";
        ++i;
    }
    return out;
}

std::string ToUtf16LE(const std::string &utf8)
{
    const QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // An FF FE byte order mark, then the QString's UTF-16 units copied as they lie in memory, two
    // bytes each.
    std::string out("\xFF\xFE");
    out.append(reinterpret_cast<const char *>(s.utf16()), size_t(s.size()) * 2);
    return out;
}

void Prepare()
{
    // The files are written once per process, however many benchmarks call this.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Set before any file is loaded. cp1252.txt carries no byte order mark, unlike the UTF-8 and
    // UTF-16 files.
    platform::setAnsiCodePageOverride(1252);
    WriteFile("utf8.txt", "\xEF\xBB\xBF" + MakeText("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"));
    WriteFile("cp1252.txt", MakeText("caf\xE9 \x80"));
    WriteFile("utf16.txt", ToUtf16LE(MakeText("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87")));
    std::string tree = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<inserter>\n";
    // Each menu adds escaped markup in attributes, a comment and a single-quoted attribute
    // spanning two lines, until the tree passes 1 MiB.
    for (int i = 0; tree.size() < 1024 * 1024; ++i)
        tree += " <menu caption=\"Menu " + std::to_string(i) +
                "\">\n  <item caption=\"Bold\" start=\"&lt;b&gt;\" end=\"&lt;/b&gt;\" key=\"12\"/>\n"
                "  <!-- a comment -->\n  <item caption='Line\n   two'>text &amp; more</item>\n </menu>\n";
    tree += "</inserter>\n";
    WriteFile("tree.xml", tree);
}

void LoadLines(benchmark::State &state, const char *name)
{
    Prepare();
    const std::string path = PathOf(name);
    const std::u16string wide = QString::fromStdString(path).toStdU16String();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new store each iteration, so each load starts empty. Any return other than 1 counts as
        // a failure.
        FileStoreW store;
        if (store.loadFileEx(wide.c_str(), "rb", -1, 0) != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(store.lineCount());
        // The size is read through QFile inside the timed loop and added once per iteration, so
        // throughput is file bytes per second.
        bytes += int64_t(QFile(QString::fromStdString(path)).size());
    }
    state.SetBytesProcessed(bytes);
}

// The floor: one read of the whole file and one ICU conversion into a buffer of the right size.
void Floor(benchmark::State &state, const char *name, const char *converter, size_t skip)
{
    Prepare();
    const std::string path = PathOf(name);
    int64_t bytes = 0;
    for (auto _ : state) {
        FILE *f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<char[]> data(new char[size_t(size)]);
        if (std::fread(data.get(), 1, size_t(size), f) != size_t(size))
            state.SkipWithError("read failed");
        std::fclose(f);
        // Each converter used here gives at most one UTF-16 unit per input byte, so size + 1 units
        // hold the result and its terminating zero.
        std::unique_ptr<UChar[]> out(new UChar[size_t(size) + 1]);
        UErrorCode status = U_ZERO_ERROR;
        // Opened and closed inside the timed loop, so the converter's setup counts toward the
        // floor.
        UConverter *conv = ucnv_open(converter, &status);
        // skip steps past the byte order mark: 3 bytes for UTF-8, 2 for UTF-16LE and 0 for the
        // Windows-1252 file.
        const int32_t n = ucnv_toUChars(conv, out.get(), int32_t(size) + 1, data.get() + skip,
                                        int32_t(size_t(size) - skip), &status);
        ucnv_close(conv);
        if (U_FAILURE(status))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(n);
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
}

void BM_LoadUtf8(benchmark::State &s) { LoadLines(s, "utf8.txt"); }
void BM_FloorUtf8(benchmark::State &s) { Floor(s, "utf8.txt", "UTF-8", 3); }
void BM_Load1252(benchmark::State &s) { LoadLines(s, "cp1252.txt"); }
void BM_Floor1252(benchmark::State &s) { Floor(s, "cp1252.txt", "windows-1252", 0); }
void BM_LoadUtf16(benchmark::State &s) { LoadLines(s, "utf16.txt"); }
void BM_FloorUtf16(benchmark::State &s) { Floor(s, "utf16.txt", "UTF-16LE", 2); }

void BM_NodeTree1MB(benchmark::State &state)
{
    Prepare();
    const std::u16string wide = QString::fromStdString(PathOf("tree.xml")).toStdU16String();
    int64_t bytes = 0;
    for (auto _ : state) {
        KvexNodeClassW root;
        if (LoadNodeTreeFromFile(&root, wide.c_str(), kLoadAsChildren | kLoadDropText) != 2)
            state.SkipWithError("node tree failed");
        // A fixed 1 MiB per iteration, a little less than the file, which ends past that size.
        bytes += 1024 * 1024;
    }
    state.SetBytesProcessed(bytes);
}

}  // namespace

// No Iterations() here, so the library chooses each count. Each load is registered beside its
// floor, so the two sit together in the table.
BENCHMARK(BM_LoadUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeTree1MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
