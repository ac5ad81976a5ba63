// The one launcher for outside programs: argument lists, no shell, output read while waiting, and the
// whole process group ended only at the last limit or on the caller's cancel.
#include "ProcessLauncher.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kWaitSliceMs = 50;       // how often a waiting run looks at its limits and the callback
constexpr int kTerminateGraceMs = 1000; // time the group gets to end after SIGTERM before SIGKILL

// Ends the child's whole process group: politely first, then for good.
void EndProcessGroup(QProcess &proc)
{
    const qint64 pid = proc.processId();
    if (pid <= 0)
        return;
    ::kill(-static_cast<pid_t>(pid), SIGTERM);
    if (!proc.waitForFinished(kTerminateGraceMs)) {
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
        proc.waitForFinished(kTerminateGraceMs);
    }
}

} // namespace

QStringList ProcessLauncher::SplitTemplate(const QString &templateText)
{
    return QProcess::splitCommand(templateText);
}

QStringList ProcessLauncher::ExpandTemplate(const QString &templateText, const QString &placeholder,
                                            const QString &value)
{
    QStringList args = SplitTemplate(templateText);
    if (placeholder.isEmpty())
        return args;
    for (QString &arg : args) {
        // Replace by hand rather than with QString::replace so a value that itself holds the
        // placeholder is not looked at again.
        QString out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = arg.indexOf(placeholder, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            out += QStringView(arg).mid(from, at - from);
            out += value;
            from = at + placeholder.size();
        }
        out += QStringView(arg).mid(from);
        arg = out;
    }
    return args;
}

LaunchResult ProcessLauncher::RunAndCapture(const LaunchRequest &request, const LaunchProgress &progress)
{
    LaunchResult result;
    QProcess proc;
    proc.setProgram(request.program);
    proc.setArguments(request.arguments);
    if (!request.workFolder.isEmpty())
        proc.setWorkingDirectory(request.workFolder);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setProcessChannelMode(request.mergeChannels ? QProcess::MergedChannels : QProcess::SeparateChannels);
    // A group of its own, so that ending a run also ends whatever the program started.
    proc.setChildProcessModifier([] { ::setpgid(0, 0); });

    QElapsedTimer clock;
    clock.start();
    proc.start(QIODevice::ReadOnly);
    if (!proc.waitForStarted(-1)) {
        result.status = LaunchStatus::FailedToStart;
        result.errorText = proc.errorString();
        result.elapsedMs = clock.elapsed();
        return result;
    }

    auto drain = [&] {
        result.output += proc.readAllStandardOutput();
        if (!request.mergeChannels)
            result.errorOutput += proc.readAllStandardError();
    };

    bool ended = false;
    while (!ended) {
        // QProcess reads both pipes while it waits, so a child writing more than a pipe holds
        // never blocks on us.
        if (proc.waitForFinished(kWaitSliceMs) || proc.state() == QProcess::NotRunning) {
            ended = true;
            break;
        }
        drain();
        const qint64 elapsed = clock.elapsed();
        if (request.firstLimitMs >= 0 && elapsed >= request.firstLimitMs)
            result.passedFirstLimit = true;
        if (progress && !progress(elapsed, result.passedFirstLimit)) {
            EndProcessGroup(proc);
            result.status = LaunchStatus::Cancelled;
            break;
        }
        if (request.lastLimitMs >= 0 && elapsed >= request.lastLimitMs) {
            EndProcessGroup(proc);
            result.status = LaunchStatus::TimedOut;
            break;
        }
    }
    drain();
    result.elapsedMs = clock.elapsed();
    if (ended) {
        if (proc.exitStatus() == QProcess::CrashExit) {
            result.status = LaunchStatus::Crashed;
            result.signal = proc.exitCode();  // on a crash the process layer reports the signal there
        } else {
            result.status = LaunchStatus::Finished;
            result.exitCode = proc.exitCode();
        }
    }
    return result;
}

namespace {
LaunchRecorder *g_recorder = nullptr;
}

LaunchRecorder::LaunchRecorder(bool succeed_) : succeed(succeed_), outer_(g_recorder) { g_recorder = this; }
LaunchRecorder::~LaunchRecorder() { g_recorder = outer_; }
LaunchRecorder *LaunchRecorder::current() { return g_recorder; }

bool ProcessLauncher::StartDetached(const QString &program, const QStringList &arguments,
                                    const QString &workFolder, qint64 *pid, QString *errorText)
{
    if (LaunchRecorder *recorder = LaunchRecorder::current()) {
        recorder->records.push_back({program, arguments, workFolder});
        if (!recorder->succeed && errorText)
            *errorText = QStringLiteral("The program could not be started.");
        return recorder->succeed;
    }
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(arguments);
    if (!workFolder.isEmpty())
        proc.setWorkingDirectory(workFolder);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setChildProcessModifier([] { ::setsid(); });
    const bool ok = proc.startDetached(pid);
    if (!ok && errorText)
        *errorText = proc.errorString();
    return ok;
}

bool ProcessLauncher::OpenWithDesktop(const QString &fileOrUrl)
{
    if (fileOrUrl.isEmpty())
        return false;
    if (LaunchRecorder *recorder = LaunchRecorder::current()) {
        recorder->records.push_back({QString(), {fileOrUrl}, QString()});
        return recorder->succeed;
    }
    const QUrl url = QFileInfo(fileOrUrl).isAbsolute() ? QUrl::fromLocalFile(fileOrUrl)
                                                       : QUrl::fromUserInput(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

} // namespace platform
