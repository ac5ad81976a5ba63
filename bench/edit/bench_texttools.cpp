// Each text tool of the Selection submenu on a selection of the whole 20 MB page, as the window runs it
// (read the selection once, the pure function, one replacement of the selection as one undoable edit),
// beside a floor: one QString pass (lower-casing) over the same text and one setText on a bare QScintilla.
// Each run is a child process of its own so that its peak memory is its own. Prints figures only.
#include "EditDocument.h"
#include "EditView.h"
#include "EditViewSetup.h"
#include "TextTools.h"
#include "../support/BenchPage.h"
#include "../support/ChildRun.h"
#include "../support/PeakMemory.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLines = 400000;

struct Tool {
    const char* name;
    std::function<texttools::Result(const QString&)> run;
};

std::vector<Tool> tools()
{
    using namespace texttools;
    return {
        {"lowercase", toLowercase},
        {"uppercase", toUppercase},
        {"entities", encodeEntities},
        {"references", [](const QString& t) { return encodeAllReferences(t); }},
        {"enclose-li", [](const QString& t) { return encloseLines(t, QStringLiteral("li"), 0, false); }},
        {"end-br", [](const QString& t) { return encloseLines(t, QStringLiteral("br"), EncloseEndInEmptyElement, true); }},
        {"remove-tags", removeTags},
        {"remove-line-breaks", removeLineBreaks},
        {"remove-double-breaks", removeDoubleLineBreaks},
        {"remove-extra-blanks", removeExtraBlankLines},
        {"remove-all-blanks", removeAllBlankLines},
        {"trailing-white-space", [](const QString& t) { return removeTrailingWhitespace(t, true); }},
        {"sort", [](const QString& t) { return sortLines(t, 0); }},
    };
}

using benchsupport::peakKb;

int runOurs(const QString& name)
{
    const QString text = QString::fromUtf8(benchpage::makeDocument(kLines));
    platform::EditDocument doc;
    doc.setText(text);
    platform::EditView view;
    view.setEditDocument(&doc);
    view.selectAll();
    for (const Tool& tool : tools()) {
        if (name != QLatin1String(tool.name))
            continue;
        QElapsedTimer t;
        t.start();
        RunTextToolOnView(&view, tool.run);
        std::printf("%lld %ld\n", static_cast<long long>(t.elapsed()), peakKb());
        return 0;
    }
    return 1;
}

// The floor: one QString pass and one setText on a bare QScintilla. Without a tool it is lower-casing;
// with one, the same change as the tool makes (its text function, then setText), so that the tool's own
// ratio shows what the window adds (reading the selection, one undoable replacement, the document's
// records) apart from the cost of the new text itself in the editor.
int runFloor(const QString& name)
{
    QsciScintilla view;
    view.setUtf8(true);
    view.setText(QString::fromUtf8(benchpage::makeDocument(kLines)));
    std::function<QString(const QString&)> change = [](const QString& t) { return t.toLower(); };
    for (const Tool& tool : tools())
        if (name == QLatin1String(tool.name))
            change = [run = tool.run](const QString& t) { return run(t).text; };
    QElapsedTimer t;
    t.start();
    const QString changed = change(view.text());
    view.setText(changed);
    // The tool leaves its result selected: the same here, once the floor does the tool's change.
    if (!name.isEmpty())
        view.SendScintilla(QsciScintillaBase::SCI_SETSEL, 0ul, view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    std::printf("%lld %ld\n", static_cast<long long>(t.elapsed()), peakKb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("ours"))
        return runOurs(args[2]);
    if (args.size() >= 2 && args[1] == QStringLiteral("floor"))
        return runFloor(args.value(2));

    std::printf("page: %.1f MB, %d lines, the whole of it selected\n", benchpage::makeDocument(kLines).size() / 1048576.0,
                kLines);
    const QList<QByteArray> floor = benchsupport::runSelf({QStringLiteral("floor")});
    if (floor.size() < 2) {
        std::printf("the floor run failed\n");
        return 1;
    }
    const double fMs = floor[0].toDouble(), fPeak = floor[1].toDouble();
    std::printf("floor (one QString pass + setText, bare QScintilla): %6.0f ms  %6.0f MB\n", fMs, fPeak / 1024);
    std::printf("%-22s %8s %13s %8s %13s %22s\n", "tool", "ms", "ratio", "peak MB", "ratio", "same change, bare");
    // An argument names the one tool to run.
    const QString only = args.size() == 2 ? args[1] : QString();
    for (const Tool& tool : tools()) {
        if (!only.isEmpty() && only != QLatin1String(tool.name))
            continue;
        const QList<QByteArray> ours = benchsupport::runSelf({QStringLiteral("ours"), QString::fromLatin1(tool.name)});
        const QList<QByteArray> same = benchsupport::runSelf({QStringLiteral("floor"), QString::fromLatin1(tool.name)});
        if (ours.size() < 2 || same.size() < 2) {
            std::printf("%-22s run failed\n", tool.name);
            continue;
        }
        const double ms = ours[0].toDouble(), peak = ours[1].toDouble();
        const double sMs = same[0].toDouble(), sPeak = same[1].toDouble();
        std::printf("%-22s %8.0f  ratio %6.2f %8.0f  ratio %6.2f   %6.0f ms %5.0f MB (ratio %5.2f, memory %5.2f)\n",
                    tool.name, ms, fMs > 0 ? ms / fMs : 0.0, peak / 1024, fPeak > 0 ? peak / fPeak : 0.0, sMs,
                    sPeak / 1024, sMs > 0 ? ms / sMs : 0.0, sPeak > 0 ? peak / sPeak : 0.0);
    }
    return 0;
}
