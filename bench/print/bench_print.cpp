// Printing the 20 MB page to a PDF file: the edit views' printer (a print view sharing the document, the
// page header with "of N", so one measuring pass and one drawing pass) beside QScintilla's printer used
// directly on a bare editor with the same text and lexer (one pass, no header), the floor. Each side runs
// in a child process of its own so that its peak memory is its own. Prints figures only.
#include "EditDocument.h"
#include "EditPrinter.h"
#include "EditView.h"
#include "../support/BenchPage.h"
#include "../support/ChildRun.h"
#include "../support/PeakMemory.h"
#include "../support/ShippedHtml.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform;
using SB = QsciScintillaBase;

namespace {

// Line count of the page when main is given no count of its own.
constexpr int kLines = 400000;

using benchsupport::peakKb;

// Both printers get PDF output and half-inch margins on every side, so their pages have the same
// size.
void toPdf(QPrinter &printer, const QString &pdf)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
}

// Child-side run of the edit printer: the view only shares the loaded document, and only the print
// call is timed. It prints four fields that main reads by position: milliseconds, peak KB, PDF
// size in bytes, and 1 or 0 for success.
int runOurs(const QString &path, const QString &pdf)
{
    EditDocument doc;
    if (!benchsupport::loadShippedHtml(doc, path))
        return 1;
    EditView view;
    view.setEditDocument(&doc);
    EditPrinter printer;
    toPdf(printer.printer(), pdf);
    printer.setTitle(QStringLiteral("big.html - Tagsmith Lite"));
    // Line numbers are left out to match the bare editor, whose margins are all set to zero width.
    printer.setPrintLineNumbers(false);
    QElapsedTimer t;
    t.start();
    const bool ok = printer.print(view);
    const qint64 ms = t.elapsed();
    std::printf("%lld %ld %lld %d\n", static_cast<long long>(ms), peakKb(), QFileInfo(pdf).size(), ok ? 1 : 0);
    return ok ? 0 : 1;
}

// Child-side run of the bare editor. UTF-8 mode and the lexer are set before the bytes are
// appended, and the append is given the byte length.
int runBare(const QString &path, const QString &pdf)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = f.readAll();
    QsciScintilla view;
    view.setUtf8(true);
    QsciLexerHTML lexer;
    view.setLexer(&lexer);
    view.SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    view.setMarginWidth(0, 0);
    view.setMarginWidth(1, 0);
    view.setMarginWidth(2, 0);
    QsciPrinter printer;
    // Word wrap is set on the printer itself.
    printer.setWrapMode(QsciScintilla::WrapWord);
    toPdf(printer, pdf);
    QElapsedTimer t;
    t.start();
    // A positive result from printRange counts as success; it prints the same four fields as
    // runOurs.
    const bool ok = printer.printRange(&view) > 0;
    const qint64 ms = t.elapsed();
    std::printf("%lld %ld %lld %d\n", static_cast<long long>(ms), peakKb(), QFileInfo(pdf).size(), ok ? 1 : 0);
    return ok ? 0 : 1;
}

}  // namespace

// Exactly three arguments after the program name, with "ours" or "bare" first, select a child run;
// anything else is the parent, which writes the page and starts both children.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("ours"))
        return runOurs(args[2], args[3]);
    if (args.size() == 4 && args[1] == QStringLiteral("bare"))
        return runBare(args[2], args[3]);

    // An optional count is raised to at least 100; "50", or text that is not a number (read as 0),
    // both give 100 lines.
    const int lines = args.size() > 1 ? std::max(100, args[1].toInt()) : kLines;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.html"));
    const QByteArray doc = benchpage::makeDocument(lines);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size())
        return 1;
    f.close();
    std::printf("document: %.1f MB, %d lines, printed to PDF\n", doc.size() / 1048576.0, lines);
    // The two sides run one after the other, each in a process of its own, so one side's peak
    // memory does not carry into the other's.
    const QList<QByteArray> ours = benchsupport::runSelf({QStringLiteral("ours"), path, dir.filePath(QStringLiteral("ours.pdf"))});
    const QList<QByteArray> bare = benchsupport::runSelf({QStringLiteral("bare"), path, dir.filePath(QStringLiteral("bare.pdf"))});
    // Any child that prints fewer than four fields or a success flag other than "1" fails the
    // whole run with exit code 1.
    if (ours.size() < 4 || bare.size() < 4 || ours[3] != "1" || bare[3] != "1") {
        std::printf("a child run failed\n");
        return 1;
    }
    const double oMs = ours[0].toDouble(), bMs = bare[0].toDouble();
    const double oPeak = ours[1].toDouble(), bPeak = bare[1].toDouble();
    // The ratio is the edit printer over the bare one; it shows 0 when the bare time is 0.
    std::printf("print time:  edit printer %8.0f ms   bare QsciPrinter %8.0f ms   ratio %.2f\n", oMs, bMs,
                bMs > 0 ? oMs / bMs : 0.0);
    // Peaks arrive in KB and are divided by 1024 to print MB.
    std::printf("peak memory: edit printer %8.0f MB   bare QsciPrinter %8.0f MB   ratio %.2f\n", oPeak / 1024,
                bPeak / 1024, bPeak > 0 ? oPeak / bPeak : 0.0);
    std::printf("PDF size:    edit printer %8.1f MB   bare QsciPrinter %8.1f MB\n", ours[2].toDouble() / 1048576.0,
                bare[2].toDouble() / 1048576.0);
    return 0;
}
