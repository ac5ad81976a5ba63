// Validating the 20 MB and the 80 MB page: the time and the peak memory the check needs, beside the
// `tidy` program's own on the same file (/usr/bin/tidy: parse, clean and repair, diagnostics, errors
// only, the engine's options), each in a process of its own. The engine's side runs as the program
// drives it: the text sits in memory as the editor holds it (UTF-8), goes to the engine line by line
// through its C interface, is validated and every message is read back; its figure is how far the
// process's peak rose above what it held before the job (clear_refs sets the peak back), tidy's the
// whole peak of its process (wait4). Rounds interleaved; medians. Prints figures; fails nothing.
#include "abi/QuorinEngineAbi.h"

#include "../support/BenchPage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The engine's job in this process: milliseconds and the rise of the peak in kilobytes.
int engineChild(const QString& page)
{
    QFile f(page);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = f.readAll();  // as the editor holds it
    void* module = dlopen(ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return 2;
#define BENCH_FN(name) auto name = reinterpret_cast<name##_fn>(dlsym(module, #name))
    BENCH_FN(QuorinGetNewHandle);
    BENCH_FN(QuorinSetInteger);
    BENCH_FN(QuorinSetStringW);
    BENCH_FN(QuorinSetFlag);
    BENCH_FN(QuorinRunJob);
    BENCH_FN(QuorinGetIntegerEZ);
    BENCH_FN(QuorinGetInteger2EZ);
    BENCH_FN(QuorinGetString2W);
    BENCH_FN(QuorinFreeHandle);
#undef BENCH_FN
    const int32_t session = QuorinGetNewHandle(quorinid::kKindSession);
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    const long before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const int32_t job = QuorinGetNewHandle(quorinid::kKindJob);
    QuorinSetInteger(job, quorinid::kJobKind, quorinid::kJobValidate);
    QuorinSetInteger(job, quorinid::kJobLinesBegin, static_cast<int32_t>(text.size()));
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype nl = text.indexOf('\n', from);
        if (nl < 0)
            nl = text.size();
        qsizetype end = nl > from && text[nl - 1] == '\r' ? nl - 1 : nl;
        const QString line = QString::fromUtf8(text.constData() + from, end - from);
        QuorinSetStringW(job, quorinid::kJobLine, reinterpret_cast<const char16_t*>(line.utf16()));
        from = nl + 1;
    }
    QuorinSetFlag(job, quorinid::kGroupJob, quorinid::kJobText, 1);
    QuorinSetStringW(job, quorinid::kJobName, u"page.html");
    const int32_t r = QuorinRunJob(0, session, job, 0);
    const int32_t messages = QuorinGetIntegerEZ(r, quorinid::kListCount);
    for (int32_t i = 1; i <= messages; ++i) {
        QuorinGetInteger2EZ(r, quorinid::kMsgLine, i);
        QuorinGetString2W(r, quorinid::kMsgText, i);
    }
    QuorinFreeHandle(r, 0);
    QuorinFreeHandle(job, 0);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%.1f %ld %d\n", ms, std::max(0L, statusKb("VmHWM:") - before), messages);
    return 0;
}

// The tidy program on the file: milliseconds and its peak in kilobytes.
bool tidyAlone(const QString& page, double& ms, long& kb)
{
    const std::string file = page.toStdString();
    const char* argv[] = {"tidy", "-q", "-e", "--show-errors", "1000", "--tab-size", "1", "--input-encoding",
                          "utf8", "--show-info", "yes", file.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/usr/bin/tidy", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ms = double(clock.nsecsElapsed()) / 1e6;
    kb = usage.ru_maxrss;
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--engine"))
        return engineChild(args[2]);
    QTemporaryDir folder;
    std::printf("bench_validation_memory: medians of 5 interleaved rounds, each side in a process of its own\n");
    std::printf("%-6s %9s %9s %7s %14s %14s %7s %8s %8s\n", "page", "engine_ms", "tidy_ms", "ratio", "engine_peak_MB",
                "tidy_peak_MB", "ratio", "msgs", "");
    for (const int lines : {400000, 1600000}) {
        const QString page = folder.filePath(QStringLiteral("page%1.html").arg(lines));
        {
            const QByteArray bytes = benchpage::makeDocument(lines);
            QFile f(page);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return 1;
        }
        std::vector<double> engineMs, engineMb, tidyMs, tidyMb;
        int messages = 0;
        for (int round = 0; round < 5; ++round)
            for (int side = 0; side < 2; ++side) {
                if ((side + round) % 2 == 0) {
                    QProcess child;
                    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--engine"), page});
                    child.waitForFinished(-1);
                    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
                    if (figures.size() == 3) {
                        engineMs.push_back(figures[0].toDouble());
                        engineMb.push_back(figures[1].toDouble() / 1024);
                        messages = figures[2].toInt();
                    }
                } else {
                    double ms = 0;
                    long kb = 0;
                    if (tidyAlone(page, ms, kb)) {
                        tidyMs.push_back(ms);
                        tidyMb.push_back(double(kb) / 1024);
                    }
                }
            }
        const double em = median(engineMs), tm = median(tidyMs), ep = median(engineMb), tp = median(tidyMb);
        std::printf("%4dMB %9.0f %9.0f %7.2f %14.1f %14.1f %7.2f %8d\n", lines / 20000, em, tm, tm > 0 ? em / tm : 0, ep,
                    tp, tp > 0 ? ep / tp : 0, messages);
    }
    return 0;
}
