// Loading a large HTML document into an edit document and styling it, beside a bare QScintilla widget
// that loads the same bytes (the floor), and converting positions through the position adapter.
// Each side runs in a child process of its own so that its peak memory is its own. Prints figures only.
#include "EditDocument.h"
#include "EditView.h"
#include "EditWidget.h"
#include "../support/BenchPage.h"
#include "../support/ChildRun.h"
#include "../support/PeakMemory.h"
#include "../support/ShippedHtml.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform;
using SB = QsciScintillaBase;

namespace {

// Lines in the generated page. Only the parent uses this to build the file; the children read it
// back from the path they are given.
constexpr int kLines = 400000;
constexpr int kConversions = 100000;

using benchsupport::peakKb;

// Child run for the edit document. Load time covers the shipped HTML load alone; total time also
// covers attaching a view and styling. It prints six space-separated fields: load ms, total ms,
// conversion µs, peak KB, mismatch sum and line count. The parent reads them by index.
int runOurs(const QString &path)
{
    QElapsedTimer t;
    t.start();
    EditDocument doc;
    if (!benchsupport::loadShippedHtml(doc, path))
        return 1;
    const qint64 loadMs = t.elapsed();
    EditView view;
    view.setEditDocument(&doc);
    // Colourising from 0 to -1 styles up to the end of the document, so totalMs includes styling
    // of every line, not just the visible ones.
    scintillaOf(view)->SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    const qint64 totalMs = t.elapsed();

    const EditPositions &pos = doc.positions();
    const int64_t length = pos.length();
    // A fixed seed gives the same offsets on every run. The offsets are drawn before the timer
    // restarts, so drawing them is not timed.
    QRandomGenerator rng(7);
    std::vector<int64_t> offsets(kConversions);
    for (auto &o : offsets)
        o = static_cast<int64_t>(rng.bounded(static_cast<quint64>(length)));
    t.restart();
    // Each exact round trip adds zero. For example, offset 10 → position → 10 adds 0. So any
    // nonzero sum counts as mismatches.
    int64_t check = 0;
    for (int64_t o : offsets) {
        const intptr_t p = pos.positionFromOffset(o);
        check += pos.offsetFromPosition(p) - o;
        const LineCharacter lc = pos.lineCharacterFromPosition(p);
        // An offset between CR and LF has no (line, character) of its own: it clamps to the line end.
        if (lc.character <= pos.lineLength(lc.line))
            check += pos.offsetFromLineCharacter(lc.line, lc.character) - o;
    }
    const qint64 convertUs = t.nsecsElapsed() / 1000;
    std::printf("%lld %lld %lld %ld %lld %d\n", static_cast<long long>(loadMs), static_cast<long long>(totalMs),
                static_cast<long long>(convertUs), peakKb(), static_cast<long long>(check), doc.lineCount());
    return 0;
}

// Child run for the floor. It loads the same bytes with QScintilla's HTML lexer. The conversion
// and mismatch fields are printed as 0 so the line keeps six fields at the same indexes as
// runOurs.
int runBare(const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = f.readAll();
    QsciScintilla view;
    view.setUtf8(true);
    QsciLexerHTML lexer;
    view.setLexer(&lexer);
    view.SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    const qint64 loadMs = t.elapsed();
    view.SendScintilla(SB::SCI_COLOURISE, 0ul, -1L);
    const qint64 totalMs = t.elapsed();
    // SCI_GETLINECOUNT comes back as a long, hence %ld for the last field.
    std::printf("%lld %lld 0 %ld 0 %ld\n", static_cast<long long>(loadMs), static_cast<long long>(totalMs), peakKb(),
                view.SendScintilla(SB::SCI_GETLINECOUNT));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // runSelf starts this binary again with a mode and a path. Three arguments (program, mode,
    // path) select a child run instead of the parent.
    if (args.size() == 3 && args[1] == QStringLiteral("ours"))
        return runOurs(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("bare"))
        return runBare(args[2]);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.html"));
    const QByteArray doc = benchpage::makeDocument(kLines);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size())
        return 1;
    f.close();
    std::printf("document: %.1f MB, %d lines\n", doc.size() / 1048576.0, kLines);

    // Each side is its own process, so peakKb counts only that side's memory. With fewer than six
    // fields the indexes used below would not exist.
    const QList<QByteArray> ours = benchsupport::runSelf({QStringLiteral("ours"), path});
    const QList<QByteArray> bare = benchsupport::runSelf({QStringLiteral("bare"), path});
    if (ours.size() < 6 || bare.size() < 6) {
        std::printf("a child run failed\n");
        return 1;
    }
    // Field 3 is peak memory in KB, divided by 1024 for MB below.
    const double oLoad = ours[0].toDouble(), oTotal = ours[1].toDouble(), oPeak = ours[3].toDouble();
    const double bLoad = bare[0].toDouble(), bTotal = bare[1].toDouble(), bPeak = bare[3].toDouble();
    // Each ratio is ours over bare and prints 0 when the bare figure is zero. For example, 300 ms
    // against 200 ms prints 1.50.
    std::printf("load (decode, line breaks, into Scintilla): edit document %6.0f ms   bare QScintilla %6.0f ms   ratio %.2f\n",
                oLoad, bLoad, bLoad > 0 ? oLoad / bLoad : 0.0);
    std::printf("load and style the whole document (ours also folds): edit document %6.0f ms   bare QScintilla %6.0f ms   ratio %.2f\n",
                oTotal, bTotal, bTotal > 0 ? oTotal / bTotal : 0.0);
    std::printf("peak memory:                               edit document %6.0f MB   bare QScintilla %6.0f MB   ratio %.2f\n",
                oPeak / 1024, bPeak / 1024, bPeak > 0 ? oPeak / bPeak : 0.0);
    // Field 2 is microseconds. 50000 µs prints as 50.0 ms and 0.50 µs each. The two line counts
    // show whether both sides split the page into the same lines.
    std::printf("%d random offsets -> position -> offset, and -> (line, character) -> offset: %.1f ms (%.2f us each), "
                "mismatches %s, lines %s/%s\n",
                kConversions, ours[2].toDouble() / 1000, ours[2].toDouble() / kConversions, ours[4].constData(),
                ours[5].constData(), bare[5].constData());
    return 0;
}
