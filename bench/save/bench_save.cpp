// Saving the 20 MB page (about 400,000 lines) after one edit. Each case runs in a process of its own:
// the page is loaded into an edit document, one character is typed at its end, the peak memory is set
// back to what the process holds (clear_refs), and the save is timed; its figure beside the time is how
// far the peak rose above what the process held before (the extra memory the save needed).
//  - quorin: EditDocument::saveToFile, UTF-8, CR LF (the text's own breaks) and LF (each converted).
//  - quorin in UTF-16 (with its signature): the same slices through the code-page conversion.
//  - quorin in Windows-1250: the page with its CJK text in ASCII, saved in it (the characters the code
//    page cannot hold are looked for in the same pass), as Ctrl+S and Save with Encoding do.
// --200mb saves a page of 4,000,000 lines instead (about 210 MB); --rounds N sets the rounds.
//  - mirex2: its UTF-8 save, the buffer written with its breaks kept.
//  - the whole-text way both used before: the text copied out, converted and encoded whole, then written.
//  - the floors: a bare write of the same bytes from memory through the same temporary file, flush and
//    rename (what a save must do at least), the same for the page's UTF-16 bytes (twice as many, what
//    the UTF-16 save writes), and cp of the file (which flushes nothing).
// Rounds are interleaved; medians. Prints figures; fails nothing.
#include "EditDocument.h"
#include "EditTextCodec.h"
#include "EditTextWriter.h"
#include "SafeFileWriter.h"

#include "../support/BenchPage.h"
#include "../support/ChildRun.h"
#include "../support/PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak set back to what is resident now, so that VmHWM afterwards is the save's own peak.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int child(const QString& which, const QString& folder)
{
    const bool latin = which == QLatin1String("quorin_1250");
    const QString source = folder + (latin ? QStringLiteral("/page-latin.html") : QStringLiteral("/page.html"));
    const QString target = folder + QStringLiteral("/saved-") + which + QStringLiteral(".html");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    QByteArray bytes = in.readAll();
    in.close();
    platform::EditDocument doc;
    const bool mirex = which.startsWith(QLatin1String("mirex2"));
    const bool floor = which.startsWith(QLatin1String("floor"));
    if (!floor) {
        doc.setLineBreakPolicy(mirex ? platform::LineBreakPolicy::KeepAsGiven : platform::LineBreakPolicy::HoldCrLf);
        if (!doc.loadFromFile(source, 65001))
            return 2;
        doc.insertText(0, QStringLiteral("x"));
        bytes = QByteArray();  // the program holds the text only in its editor
    } else {
        bytes += 'x';
        if (which == QLatin1String("floor_write_utf16")) {
            const QString text = QString::fromUtf8(bytes);
            bytes = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
    }
    QString error;
    resetPeak();
    const long before = residentKb();
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    if (which == QLatin1String("quorin_crlf"))
        ok = doc.saveToFile(target, 65001, false, platform::LineBreak::CrLf, &error);
    else if (which == QLatin1String("quorin_lf"))
        ok = doc.saveToFile(target, 65001, false, platform::LineBreak::Lf, &error);
    else if (which == QLatin1String("quorin_utf16"))
        ok = doc.saveToFile(target, 1200, true, platform::LineBreak::CrLf, &error);
    else if (which == QLatin1String("quorin_1250"))
        ok = doc.saveToFile(target, 1250, false, platform::LineBreak::CrLf, &error);
    else if (which == QLatin1String("mirex2"))
        ok = platform::writeUtf8ToFile(doc, target, {}, std::nullopt, &error);
    else if (which == QLatin1String("quorin_whole")) {
        QByteArray out;
        ok = platform::encodeText(platform::normaliseLineBreaks(doc.text(), platform::LineBreak::CrLf), 65001, false,
                                  out, &error) &&
             platform::WriteFileSafely(target, out, &error);
    } else if (which == QLatin1String("mirex2_whole"))
        ok = platform::WriteFileSafely(target, doc.text().toUtf8(), &error);
    else if (which == QLatin1String("floor_write") || which == QLatin1String("floor_write_utf16"))
        ok = platform::WriteFileSafely(target, bytes, &error);
    else if (which == QLatin1String("floor_cp"))
        ok = QProcess::execute(QStringLiteral("cp"), {source, target}) == 0;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long peak = benchsupport::peakKb();
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(which), qPrintable(error));
        return 3;
    }
    std::printf("%.2f %ld\n", ms, std::max(0L, peak - before));
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--case"))
        return child(args[2], args[3]);

    QTemporaryDir folder;
    const bool huge = args.contains(QStringLiteral("--200mb"));
    const QByteArray page = benchpage::makeDocument(huge ? 4000000 : 400000);
    {
        QFile f(folder.filePath(QStringLiteral("page.html")));
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size())
            return 1;
        QFile latin(folder.filePath(QStringLiteral("page-latin.html")));
        const QByteArray latinPage = QByteArray(page).replace("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "nihongo");
        if (!latin.open(QIODevice::WriteOnly) || latin.write(latinPage) != latinPage.size())
            return 1;
    }
    QStringList cases = {QStringLiteral("floor_write"),  QStringLiteral("floor_write_utf16"),
                         QStringLiteral("floor_cp"),     QStringLiteral("quorin_crlf"),
                         QStringLiteral("quorin_lf"),    QStringLiteral("quorin_utf16"),
                         QStringLiteral("quorin_1250"),  QStringLiteral("mirex2")};
    // The whole-text way needs five times the page: left out of the big page's run.
    if (!huge)
        cases << QStringLiteral("quorin_whole") << QStringLiteral("mirex2_whole");
    std::map<QString, std::vector<double>> times, peaks;
    int rounds = huge ? 3 : 7;
    if (const int at = int(args.indexOf(QStringLiteral("--rounds"))); at > 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < cases.size(); ++i) {
            const QString& c = cases[(i + round) % cases.size()];
            const QList<QByteArray> figures = benchsupport::runSelf({QStringLiteral("--case"), c, folder.path()});
            if (figures.size() != 2)
                continue;
            times[c].push_back(figures[0].toDouble());
            peaks[c].push_back(figures[1].toDouble() / 1024);
        }
    const double floorMs = median(times[QStringLiteral("floor_write")]);
    const double pageMb = double(page.size()) / (1 << 20);
    std::printf("bench_save: the %.1f MB page after one edit, medians of %d interleaved rounds, each case in a "
                "process of its own\n",
                pageMb, rounds);
    std::printf("%-18s %10s %14s %16s %18s\n", "case", "ms", "ratio_to_write", "extra_peak_MB", "peak_per_doc_size");
    for (const QString& c : cases) {
        const double ms = median(times[c]), mb = median(peaks[c]);
        std::printf("%-18s %10.1f %14.2f %16.1f %18.3f\n", qPrintable(c), ms, floorMs > 0 ? ms / floorMs : 0, mb,
                    mb / pageMb);
    }
    return 0;
}
