// What the registry costs: 10,000 value writes and reads each in its own transaction, the same writes
// in one transaction, and reading a whole settings tree of the main program's size from a cold start.
#include "Registry.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Number of values each write and read benchmark handles.
constexpr int kValues = 10000;

// The temporary folder is a member, so it exists before the constructor body points both database
// variables into it. Registry::reset makes the next access use those paths. The destructor resets
// again before the folder, destroyed after the destructor body, is removed.
struct Databases {
    QTemporaryDir dir;
    Databases() {
        qputenv(Registry::UserDbVariable, QFile::encodeName(dir.filePath("user.db")));
        qputenv(Registry::MachineDbVariable, QFile::encodeName(dir.filePath("machine.db")));
        Registry::reset();
    }
    ~Databases() { Registry::reset(); }
};

// Writes Value0 to Value9999, each holding text with the same index.
void writeAll(RegKey& k) {
    for (int i = 0; i < kValues; ++i)
        k.setString(QStringLiteral("Value%1").arg(i), QStringLiteral("some setting text %1").arg(i));
}

// Timing is paused while a fresh database and key are made, so each iteration times only the
// 10,000 writes, with no batch around them.
void BM_WritesEachOwnTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Databases db;
        RegKey k;
        RegKey::createKey(HKEY_CURRENT_USER, "Software\\Bench", KEY_ALL_ACCESS, k);
        state.ResumeTiming();
        writeAll(k);
    }
    // Counted as a rate: all writes over all iterations, divided by the elapsed time.
    state.counters["writes/s"] = benchmark::Counter(double(kValues) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_WritesOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Databases db;
        RegKey k;
        RegKey::createKey(HKEY_CURRENT_USER, "Software\\Bench", KEY_ALL_ACCESS, k);
        state.ResumeTiming();
        // The same writes inside one batch; the commit is inside the timed part.
        RegTransaction batch(HKEY_CURRENT_USER);
        writeAll(k);
        batch.commit();
    }
    state.counters["writes/s"] = benchmark::Counter(double(kValues) * state.iterations(), benchmark::Counter::kIsRate);
}

// The values are written once in a single batch before timing. Each iteration then reads all
// 10,000 into the same string, and DoNotOptimize keeps those reads from being dropped.
void BM_Reads(benchmark::State& state) {
    Databases db;
    RegKey k;
    RegKey::createKey(HKEY_CURRENT_USER, "Software\\Bench", KEY_ALL_ACCESS, k);
    {
        RegTransaction batch(HKEY_CURRENT_USER);
        writeAll(k);
        batch.commit();
    }
    for (auto _ : state) {
        QString s;
        for (int i = 0; i < kValues; ++i)
            k.queryString(QStringLiteral("Value%1").arg(i), s);
        benchmark::DoNotOptimize(s);
    }
    state.counters["reads/s"] = benchmark::Counter(double(kValues) * state.iterations(), benchmark::Counter::kIsRate);
}

// A tree shaped like the main program's settings: a dozen keys, several hundred numbers and texts,
// history lists of twenty entries. Each iteration starts cold: the database is opened afresh.
void readTree(const RegKey& k, int& count) {
    // Counts each value queried, whatever the query returns, then recurses into each subkey.
    // Subkeys that fail to open are skipped without a count.
    QStringList names;
    k.valueNames(names);
    for (const QString& n : names) {
        RegValue v;
        k.queryValue(n, v);
        ++count;
    }
    k.subKeyNames(names);
    for (const QString& n : names) {
        RegKey sub;
        if (k.openSubKey(n, KEY_READ, sub) == ERROR_SUCCESS)
            readTree(sub, count);
    }
}

// Writes 12 keys with 40 values each, 480 in all. The empty name gives the base path with a
// trailing backslash.
void BM_StartupReadWholeSettingsTree(benchmark::State& state) {
    Databases db;
    {
        RegTransaction batch(HKEY_CURRENT_USER);
        const char* keys[] = {"", "Control", "Editor", "Editor\\Interface", "Editor\\Options", "Editor\\Reopen",
                              "Editor\\ReopenFolders", "Editor\\LastOpenFiles", "Editor\\OpenFromWeb",
                              "Editor\\Shell\\FileFilters", "FileTypesAndParsers", "Dictionary"};
        int n = 0;
        for (const char* key : keys) {
            RegKey k;
            RegKey::createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane\\Tagsmith Lite v6\\") + key,
                              KEY_ALL_ACCESS, k);
            // Odd i writes a number (Option1 = 1, Option3 = 3, and so on), even i writes a text
            // (String0, String1, and so on). n runs on across keys, so the first text of the third
            // key holds 80.
            for (int i = 0; i < 40; ++i, ++n) {
                if (i % 2)
                    k.setDword(QStringLiteral("Option%1").arg(i), uint32_t(i));
                else
                    k.setString(QStringLiteral("String%1").arg(i / 2),
                                QStringLiteral("::2,%1,-1::/home/user/sites/page%1.htm").arg(n));
            }
        }
        batch.commit();
    }
    int count = 0;
    for (auto _ : state) {
        // The reset makes each iteration open the database cold, and the open is inside the timed
        // part.
        Registry::reset();
        RegKey k;
        RegKey::openKey(HKEY_CURRENT_USER, "Software\\Orvane\\Tagsmith Lite v6", KEY_READ, k);
        count = 0;
        readTree(k, count);
    }
    // Holds the count from the last iteration only.
    state.counters["values"] = count;
}

} // namespace

// The write benchmarks run 3 fixed iterations, each on a new database, and are measured in wall
// time.
BENCHMARK(BM_WritesEachOwnTransaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WritesOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Reads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupReadWholeSettingsTree)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
