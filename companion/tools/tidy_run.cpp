// The HTML Tidy check and the results-line reader; see the header.
#include "tidy_run.h"

#include "ProcessLauncher.h"
#include "results_sink.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirex {

QString DefaultTidyPath(const QString &exeFolder)
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (!onPath.isEmpty())
        return onPath;
    return QDir(exeFolder).filePath(QStringLiteral("tidy"));
}

QStringList TidyArguments(const QString &tidyParams, const QString &documentPath)
{
    QStringList args = platform::ProcessLauncher::SplitTemplate(tidyParams);
    args << QFileInfo(documentPath).absoluteFilePath();
    return args;
}

QStringList TidyHeaderLines(const QString &documentPath, const QString &tidyPath, const QString &tidyParams)
{
    // The command line is shown as a user would type it; it is only text here.
    const QString shown = tidyPath + QLatin1Char(' ') + tidyParams + QStringLiteral(" \"") + documentPath +
                          QLatin1Char('"');
    return {documentPath,
            QStringLiteral("Rozpoczęcie walidacji..."),
            QString(),
            QStringLiteral("Tidy : ") + tidyPath,
            QStringLiteral("Opcje: ") + tidyParams,
            QString(),
            QStringLiteral("Wywołanie programu..."),
            shown,
            QString(),
            QString(60, QLatin1Char('-')),
            QStringLiteral("Wyniki walidacji:"),
            QString()};
}

bool RunTidyCheck(TResultsSink &panel, const QString &documentPath, const TTidySettings &settings,
                  const TConsoleLimits &limits)
{
    if (settings.TidyPath.isEmpty() || !QFileInfo(settings.TidyPath).isFile() || documentPath.isEmpty() ||
        !QFileInfo(documentPath).isFile())
        return false;
    panel.SetLines(TidyHeaderLines(documentPath, settings.TidyPath, settings.TidyParams));
    // Processes pending events, but no user input, so the header is painted before the blocking
    // Tidy run starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // let the header show
    QString output;
    {
        // Shows the wait cursor while Tidy runs. Tidy's working folder is the document's own
        // folder.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RunConsoleProgram(settings.TidyPath, TidyArguments(settings.TidyParams, documentPath),
                          QFileInfo(documentPath).absolutePath(), output, limits);
        QApplication::restoreOverrideCursor();
    }
    panel.AppendText(output);
    // Scrolls the panel to the results heading written by TidyHeaderLines, so Tidy's output comes
    // into view below the header.
    panel.ScrollToLineWith(QStringLiteral("Wyniki walidacji:"));
    return true;
}

TResultJump ParseResultLine(const QString &documentName, const QString &line)
{
    TResultJump jump;
    // The search form is tested first, so any line holding " -> Linia: " counts as a search hit,
    // even if it starts with "line".
    const qsizetype sep = line.indexOf(kSearchLineSeparator);
    if (sep >= 0) {
        jump.kind = TResultJump::SearchLine;
        jump.documentName = line.left(sep).trimmed();
        bool ok = false;
        const int n = line.mid(sep + kSearchLineSeparator.size()).trimmed().toInt(&ok, 10);
        jump.line = ok ? n : 1;
        return jump;
    }
    if (line.startsWith(QLatin1String("line")) && line.contains(QLatin1String("column"))) {
        jump.kind = TResultJump::TidyLine;
        jump.documentName = documentName;
        QString s = line;
        s.remove(QStringLiteral("line "));
        s.remove(QStringLiteral("column "));
        const qsizetype dash = s.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            s.truncate(dash);
        s = s.trimmed();
        const qsizetype blank = s.indexOf(QLatin1Char(' '));
        bool ok = false;
        const int n = (blank >= 0 ? s.left(blank) : s).toInt(&ok, 10);
        jump.line = ok ? n : 0;
        return jump;
    }
    // Neither form matched, so kind stays None and line stays 0. Only the given document name is
    // filled in.
    jump.documentName = documentName;
    return jump;
}

} // namespace mirex
