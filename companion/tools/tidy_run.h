// The HTML Tidy check of a saved document and the reading of results lines: which document and which
// line a line of the results panel (a Tidy finding or a search hit) leads to. The window parts (the
// panel, the jump itself) live with the main window; these are the pieces that need no window.
#pragma once

#include <QString>
#include <QStringList>

#include "ext_programs.h"

namespace mirex {

class TResultsSink;

// Tidy settings of the configuration ([Tidy] Path, Params, ReOpenAfter).
struct TTidySettings {
    QString TidyPath;
    QString TidyParams = QStringLiteral("-asxhtml -raw -e");
    bool TidyReOpenAfter = false;
};

// The Tidy program used when the configuration names none: "tidy" on PATH, else beside the program.
QString DefaultTidyPath(const QString &exeFolder);

// Tidy's arguments: the user's options split into arguments, then the document's absolute path as one
// argument of its own.
QStringList TidyArguments(const QString &tidyParams, const QString &documentPath);

// The header written to the results panel before Tidy runs; its first line names the document.
QStringList TidyHeaderLines(const QString &documentPath, const QString &tidyPath, const QString &tidyParams);

// Runs Tidy on the saved file of the document and fills the panel (header, then Tidy's output).
// False without touching the panel when the Tidy program or the document's file is missing.
bool RunTidyCheck(TResultsSink &panel, const QString &documentPath, const TTidySettings &settings,
                  const TConsoleLimits &limits);

// Where a results line leads.
struct TResultJump {
    enum Kind { None, SearchLine, TidyLine };
    Kind kind = None;
    QString documentName; // the document the line speaks of
    int line = 0;         // 1-based line; 0 when the line names none (the editor is only focused)
};

// Reads a results line: the search form "path -> Linia: N" names its own document (no number gives 1);
// the Tidy form "line N column M - message" speaks of documentName (no number gives 0).
TResultJump ParseResultLine(const QString &documentName, const QString &line);

inline const QString kSearchLineSeparator = QStringLiteral(" -> Linia: ");

} // namespace mirex
