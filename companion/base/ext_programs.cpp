// External programs and the console runner; see the header.
#include "ext_programs.h"

#include "code_pages.h"
#include "ExclusiveFile.h"
#include "ProcessLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <QProgressDialog>

#include <memory>

namespace mirex {

QString ProgramCaption(const TExtBrowser &program)
{
    return QString(program.Name.isEmpty() ? QFileInfo(program.Path).fileName() : program.Name)
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

const QStringList &ShowModeNames()
{
    static const QStringList names = {
        QStringLiteral("Okno Rivido (podgląd)"),
        QStringLiteral("Okno Rivido (pole wyników)"),
        QStringLiteral("Okno programu"),
        QStringLiteral("Jako nowy dokument"),
    };
    return names;
}

QStringList ExternalProgramArguments(const QString &params, const QString &fileName)
{
    return platform::ProcessLauncher::ExpandTemplate(params, kFileNamePlaceholder, fileName);
}

int RunConsoleProgram(const QString &Program, const QStringList &Arguments, const QString &WorkFolder,
                      QByteArray &Output, const TConsoleLimits &limits)
{
    platform::LaunchRequest request;
    request.program = Program;
    request.arguments = Arguments;
    request.workFolder = WorkFolder;
    request.firstLimitMs = limits.scriptDelayMs;
    request.lastLimitMs = limits.lastLimitMs;
    request.mergeChannels = true;

    // Past the script delay (or, for a run that keeps the window answering, after a moment) the user
    // gets a way out; until then a run simply blocks, as a short check should.
    std::unique_ptr<QProgressDialog> stillRunning;
    auto progress = [&](qint64 elapsed, bool passedFirstLimit) {
        // Painting and the window manager's questions go on; keys and clicks wait for the end. They are
        // seen to before the busy window, even when that is already due at the first look (a machine
        // so busy that the program's start took longer than the notice's delay).
        if (limits.keepAnswering && !stillRunning)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        const bool noticeDue =
            limits.owner && (passedFirstLimit || (limits.keepAnswering && elapsed >= limits.noticeDelayMs));
        if (!noticeDue)
            return true;
        if (!stillRunning) {
            stillRunning = std::make_unique<QProgressDialog>(
                QStringLiteral("Program %1 nadal działa...").arg(QFileInfo(Program).fileName()),
                QStringLiteral("Przerwij"), 0, 0, limits.owner);
            stillRunning->setWindowTitle(QStringLiteral("Uruchomiony program"));
            stillRunning->setWindowModality(Qt::ApplicationModal);
            stillRunning->setMinimumDuration(0);
            stillRunning->show();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !stillRunning->wasCanceled();
    };

    const platform::LaunchResult result = platform::ProcessLauncher::RunAndCapture(request, progress);
    QByteArray bytes = result.output;
    bytes.replace('\0', QByteArray()); // a NUL would end the text for every reader of it
    Output += bytes;
    switch (result.status) {
    case platform::LaunchStatus::Finished:
        return result.passedFirstLimit ? kStillActive : result.exitCode;
    case platform::LaunchStatus::Crashed: {
        // Said in the output, so that a check that crashed is never read as a check that found nothing.
        const char *name = result.signal > 0 ? sigabbrev_np(result.signal) : nullptr;
        Output += QStringLiteral("\r\nProgram %1 zakończył działanie awaryjnie (sygnał %2%3). Dokument nie "
                                 "został zmieniony.\r\n")
                      .arg(QFileInfo(Program).fileName())
                      .arg(result.signal)
                      .arg(name ? QStringLiteral(", SIG") + QString::fromLatin1(name) : QString())
                      .toUtf8();
        return result.passedFirstLimit ? kStillActive : kNotStarted;
    }
    case platform::LaunchStatus::Cancelled:
        Output += "\r\nPrzerwano działanie programu.\r\n";
        return kNotStarted;
    case platform::LaunchStatus::TimedOut:
        Output += "\r\nProgram działał zbyt długo i został zatrzymany.\r\n";
        return kNotStarted;
    case platform::LaunchStatus::FailedToStart:
        Output += "Nie można uruchomić programu " + Program.toUtf8() + ": " + result.errorText.toUtf8() + "\r\n";
        return kNotStarted;
    }
    return kNotStarted;
}

int RunConsoleProgram(const QString &Program, const QStringList &Arguments, const QString &WorkFolder,
                      QString &Output, const TConsoleLimits &limits)
{
    QByteArray bytes;
    const int code = RunConsoleProgram(Program, Arguments, WorkFolder, bytes, limits);
    Output += DecodeProgramOutput(bytes);
    return code;
}

QString DecodeProgramOutput(const QByteArray &bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWin1250(bytes);
}

QByteArray OutputAsTextLines(const QByteArray &output)
{
    QByteArray out;
    out.reserve(output.size() + output.size() / 32);
    qsizetype from = 0;
    while (from < output.size()) {
        qsizetype nl = output.indexOf('\n', from);
        qsizetype end = nl < 0 ? output.size() : nl;
        qsizetype lineEnd = end;
        if (lineEnd > from && output.at(lineEnd - 1) == '\r')
            --lineEnd;
        out.append(output.constData() + from, lineEnd - from);
        out += "\r\n";
        from = nl < 0 ? output.size() : nl + 1;
    }
    return out;
}

QString CaptureFileFor(const QString &fileRunOn)
{
    return QDir(QFileInfo(fileRunOn).absolutePath()).filePath(kCaptureFileName);
}

bool WriteCaptureFile(const QString &path, const QByteArray &bytes, QString *errorText)
{
    return platform::WriteNewFileExclusively(path, bytes, errorText);
}

} // namespace mirex
