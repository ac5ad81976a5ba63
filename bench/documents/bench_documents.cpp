// Opening, validating and listing a large document as the program does it, with the real engine: a
// generated page of about 2.5 MB and 5 MB with about 5,000 and 10,000 messages is loaded from its file,
// validated (job built line by line, run, results kept) and its messages are read into the results list
// model with their bookmarks and line marks. Every engine export the program calls is wrapped with a
// clock, so the engine's own time is printed beside the program's; the program's share should be small
// and grow linearly from one size to the next. Prints figures only.
#include "EditDocument.h"
#include "Htmlquick.h"
#include "Options.h"
#include "Parsers.h"
#include "ResultsListModel.h"
#include "Registry.h"
#include "ValidationJobs.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "../support/PageGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

int64_t engineNs = 0;
int depth = 0;  // an export that calls back into the program is counted once

// Replaces one engine function pointer by a timed call of the original.
template <auto Slot>
struct Timed;
template <class R, class... A, R (**Slot)(A...)>
struct Timed<Slot> {
    static inline R (*original)(A...) = nullptr;
    static R call(A... args)
    {
        const auto start = std::chrono::steady_clock::now();
        ++depth;
        R r = original(args...);
        if (--depth == 0)
            engineNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        return r;
    }
    static void install()
    {
        if (*Slot && *Slot != &call) {
            original = *Slot;
            *Slot = &call;
        }
    }
};

void TimeEveryExport()
{
#define QUORIN_BENCH_TIME(name, ret, params) Timed<&engine::name>::install();
    QUORIN_ENGINE_EXPORTS(QUORIN_BENCH_TIME)
#undef QUORIN_BENCH_TIME
}

struct Phase {
    const char* name;
    double total = 0, engine = 0;
};

class Stopwatch {
public:
    Stopwatch() { timer.start(); }
    Phase stop(const char* name)
    {
        Phase p{name, double(timer.nsecsElapsed()) / 1e6, double(engineNs - engineAtStart) / 1e6};
        timer.restart();
        engineAtStart = engineNs;
        return p;
    }

private:
    QElapsedTimer timer;
    int64_t engineAtStart = engineNs;
};

void Run(const QString& folder, int lines, bool print = true)
{
    const QString path = folder + QStringLiteral("/page%1.html").arg(lines);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(benchsupport::MakePage(lines)) < 0) {
            std::printf("cannot write %s\n", qPrintable(path));
            return;
        }
    }
    const double megabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    PointerArrayManagerW& list = *theprogram->volatileinfo->documents;
    std::vector<Phase> phases;

    Stopwatch watch;
    auto* document = new fileinfoclass(&list);
    list.addItem(document);
    document->filename = StrStoreW(path);
    document->hasfilename = 1;
    if (document->LoadFromFile(document->filename, 1) != 0) {
        std::printf("cannot load: %s\n", qPrintable(document->lasterror.toQString()));
        return;
    }
    phases.push_back(watch.stop("open"));

    const int validated = ValidateDocument(document, 0, validateflag::Quiet);
    phases.push_back(watch.stop("validate"));
    if (validated != 0) {
        std::printf("validation failed: %d\n", validated);
        return;
    }

    ResultsListModel model;
    QTableView view;
    view.setModel(&model);
    document->resultslist = &model;
    document->FillMessageList(0);
    phases.push_back(watch.stop("fill list"));
    document->SetMessageBookmarks();
    phases.push_back(watch.stop("marks"));

    if (!print) {
        list.clear(true);
        return;
    }
    double total = 0, engine = 0;
    std::printf("%5.2f MB, %6d lines, %6d messages (%d rows):\n", megabytes, document->editdocument->lineCount(),
                document->GetInteger(8), model.rowCount());
    for (const Phase& p : phases) {
        std::printf("  %-10s %9.1f ms  engine %9.1f ms  program %8.1f ms\n", p.name, p.total, p.engine,
                    p.total - p.engine);
        total += p.total;
        engine += p.engine;
    }
    std::printf("  %-10s %9.1f ms  engine %9.1f ms  program %8.1f ms (%.1f%%), %.1f ms per MB\n", "all", total, engine,
                total - engine, 100.0 * (total - engine) / total, (total - engine) / megabytes);
    list.clear(true);
}

}  // namespace

int main(int argc, char** argv)
{
    // Settings of this run (the program's and the engine's) live in a folder of its own.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    QApplication app(argc, argv);
    {
        // The engine cuts a result at the message limit of its configuration (1000 by default): this run's
        // configuration lets all of them through.
        const QString config = home.filePath(QStringLiteral("bench.qvcfg"));
        QFile out(config);
        if (out.open(QIODevice::WriteOnly))
            out.write("version = 9.03-1\nmax-messages = 50000\ntidy = 1\ncss = 1\njavascript = 1\naccessibility = 0\n");
        out.close();
        platform::RegKey key;
        if (platform::RegKey::createKey(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane\\Validator Engine v9"),
                                        platform::KEY_ALL_ACCESS, key) == platform::ERROR_SUCCESS)
            key.setString(QStringLiteral("ConfigFile"), config);
    }
    FolderSources sources;
    sources.programfolder = QStringLiteral(QUORIN_PROGRAM_DIR);
    sources.appdataroot = home.filePath(QStringLiteral("data"));
    sources.temproot = home.filePath(QStringLiteral("tmp"));
    prgclass program(sources);
    theprogram = &program;
    AddDefaultParsers(program.volatileinfo->parsers.get());
    program.prgconfig->configflags40 &= ~0x200000u;  // no colouring: a hidden document is not styled anyway

    EngineRuntime rt;
    rt.library = &program.volatileinfo->enginelibrary;
    rt.handle = &program.volatileinfo->enginehandle;
    rt.version = &program.volatileinfo->engineversion;
    rt.folder = QStringLiteral(QUORIN_PROGRAM_DIR);
    if (LoadValidatorEngine(rt, nullptr, 0) != kEngineLoaded) {
        std::printf("the engine could not be loaded from %s\n", QUORIN_PROGRAM_DIR);
        return 0;
    }
    TimeEveryExport();
    messagerunflags().bookmarknoticeshown = true;  // the once-per-run notice would wait for a click
    Run(home.path(), 1000, false);  // first-use costs (the editor's worker view, converters) out of the figures
    for (int lines : {50010, 100010})
        Run(home.path(), lines);
    program.volatileinfo->ClearDocuments(1);
    engine::QuorinFreeHandle(program.volatileinfo->enginehandle, 0);
    FreeValidatorLibrary(rt);
    theprogram = nullptr;
    return 0;
}
