// Find and replace on the large page: every occurrence of a word found in one pass, each one found and
// selected in a view, all of them replaced as one edit of the edit document, and a replace over 20 open
// documents of 1 MB each, beside a floor of QRegularExpression over the same QString plus one setText of
// the result on a bare QScintilla (selecting each match there for the selection figure).
// Each side runs in a child process of its own, so its peak memory is its own. Prints figures only.
#include "EditDocument.h"
#include "EditView.h"
#include "SearchDocument.h"
#include "../support/BenchPage.h"
#include "../support/PeakMemory.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <vector>

using namespace platform;

namespace {

constexpr int kLines = 400000;
constexpr int kOccurrences = 100000;
constexpr int kDocuments = 20;
const QString kWord = QStringLiteral("needle");
const QString kWith = QStringLiteral("pin");

// The shared page with the word at the end of every fourth line, kOccurrences times.
QString bigPage()
{
    const QByteArray page = benchpage::makeDocument(kLines);
    QByteArray out;
    out.reserve(page.size() + kOccurrences * 8);
    int line = 0, put = 0;
    qsizetype from = 0;
    for (qsizetype at = page.indexOf("\r\n"); at >= 0; at = page.indexOf("\r\n", from)) {
        out.append(page.constData() + from, at - from);
        if (line++ % 4 == 1 && put < kOccurrences) {
            out += " needle";
            ++put;
        }
        out += "\r\n";
        from = at + 2;
    }
    out.append(page.constData() + from, page.size() - from);
    return QString::fromUtf8(out);
}

// About 1 MB of the same page (whole lines); "documents-half" takes about half of that, so that the two
// rows show whether the replace grows with the size.
QString smallPage(const QString& big, const QString& what = QString())
{
    const qsizetype chars = what.endsWith(QStringLiteral("-half")) ? 1024 * 1024 / 2 : 1024 * 1024;
    const qsizetype cut = big.indexOf(QStringLiteral("\r\n"), chars);
    return big.left(cut + 2);
}

using benchsupport::peakKb;

int replaceInDocument(EditDocument& doc, const searchengine::Pattern& p)
{
    auto found = searchengine::replaceAll(p, doc, kWith, 0, doc.positions().length());
    std::vector<EditDocument::Replacement> edits;
    edits.reserve(found.size());
    for (auto& r : found)
        edits.push_back({r.start, r.length, std::move(r.text)});
    return doc.replaceRanges(edits);
}

// Prints: milliseconds, peak KB, count.
int runOurs(const QString& what)
{
    const QString big = bigPage();
    const searchengine::Pattern p = searchengine::compile(kWord, searchengine::WholeWords | searchengine::CaseSensitive);
    QElapsedTimer t;
    long long count = 0;
    if (what == QStringLiteral("find") || what == QStringLiteral("select")) {
        EditDocument doc;
        doc.setText(big);
        EditView view;
        view.setEditDocument(&doc);
        const bool select = what == QStringLiteral("select");
        t.start();
        // Every occurrence in one pass over the document's text, as a replace all finds them; for "select"
        // each one selected in turn and scrolled into view, as a find does.
        for (const auto& r : searchengine::replaceAll(p, doc, QString(), 0, doc.positions().length())) {
            if (select) {
                view.setSelectionOffsets(r.start, r.start + r.length);
                view.ensureCaretVisible();
            }
            ++count;
        }
    } else if (what == QStringLiteral("replace")) {
        EditDocument doc;
        doc.setText(big);
        EditView view;
        view.setEditDocument(&doc);
        t.start();
        count = replaceInDocument(doc, p);
    } else {
        const QString small = smallPage(big, what);
        std::vector<std::unique_ptr<EditDocument>> docs;
        for (int i = 0; i < kDocuments; ++i) {
            docs.push_back(std::make_unique<EditDocument>());
            docs.back()->setText(small);
        }
        EditView view;
        // As in the main window: the view shown, with word wrap on (the default).
        if (what == QStringLiteral("documents-shown")) {
            view.setWrap(EditWrap::Word);
            view.resize(900, 700);
            view.show();
            QApplication::processEvents();
        }
        t.start();
        for (auto& doc : docs) {
            view.setEditDocument(doc.get());
            count += replaceInDocument(*doc, p);
            if (view.isVisible())
                QApplication::processEvents();
        }
    }
    std::printf("%lld %ld %lld\n", static_cast<long long>(t.elapsed()), peakKb(), count);
    return 0;
}

// UTF-8 length of UTF-16 text, as the bare editor's byte positions need it.
qsizetype utf8Length(QStringView text)
{
    qsizetype n = 0;
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return n;
}

// Counts and replaces with QRegularExpression; the subject is checked once, as a search of many steps must.
long long countAndReplace(QString& text, const QRegularExpression& re)
{
    long long count = 0;
    for (auto it = re.globalMatch(text, 0, QRegularExpression::NormalMatch,
                                  QRegularExpression::DontCheckSubjectStringMatchOption);
         it.hasNext(); it.next())
        ++count;
    text.replace(re, kWith);
    return count;
}

int runFloor(const QString& what)
{
    const QString big = bigPage();
    const QRegularExpression re(QStringLiteral("\\bneedle\\b"));
    QElapsedTimer t;
    long long count = 0;
    QsciScintilla sci;
    sci.setUtf8(true);
    if (what == QStringLiteral("find") || what == QStringLiteral("select")) {
        sci.setText(big);
        const bool select = what == QStringLiteral("select");
        t.start();
        qsizetype at = 0, bytes = 0;
        for (auto it = re.globalMatch(big); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (select) {
                bytes += utf8Length(QStringView(big).mid(at, m.capturedStart() - at));
                at = m.capturedStart();
                sci.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(bytes),
                                  static_cast<long>(bytes + utf8Length(m.capturedView())));
            }
            ++count;
        }
    } else if (what == QStringLiteral("replace")) {
        sci.setText(big);
        t.start();
        QString text = sci.text();
        count = countAndReplace(text, re);
        sci.setText(text);
    } else {
        const QString small = smallPage(big, what);
        t.start();
        for (int i = 0; i < kDocuments; ++i) {
            QString text = small;
            count += countAndReplace(text, re);
            sci.setText(text);
        }
    }
    std::printf("%lld %ld %lld\n", static_cast<long long>(t.elapsed()), peakKb(), count);
    return 0;
}

QList<QByteArray> runChild(const QString& side, const QString& what)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {side, what});
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().split(' ');
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("ours"))
        return runOurs(args[2]);
    if (args.size() == 3 && args[1] == QStringLiteral("floor"))
        return runFloor(args[2]);

    const QString big = bigPage();
    std::printf("page: %.1f MB (UTF-8), %lld lines; \"%s\" %d times; %d documents of %.1f MB\n",
                big.toUtf8().size() / 1048576.0, static_cast<long long>(big.count(QStringLiteral("\r\n")) + 1),
                qPrintable(kWord), kOccurrences, kDocuments, smallPage(big).toUtf8().size() / 1048576.0);
    std::printf("(the half row: %d documents of %.1f MB)\n", kDocuments,
                smallPage(big, QStringLiteral("documents-half")).toUtf8().size() / 1048576.0);
    const struct {
        const char* what;
        const char* label;
    } runs[] = {{"find", "find every occurrence (one pass)"},
                {"select", "find and select each occurrence"},
                {"replace", "replace all of them in the page"},
                {"documents", "replace in 20 open documents"},
                {"documents-half", "the same, documents half the size"},
                {"documents-shown", "the same, the view shown and wrapping"}};
    for (const auto& run : runs) {
        const QList<QByteArray> ours = runChild(QStringLiteral("ours"), QString::fromLatin1(run.what));
        const QList<QByteArray> floor = runChild(QStringLiteral("floor"), QString::fromLatin1(run.what));
        if (ours.size() < 3 || floor.size() < 3) {
            std::printf("%s: a child run failed\n", run.label);
            continue;
        }
        const double oMs = ours[0].toDouble(), fMs = floor[0].toDouble();
        const double oKb = ours[1].toDouble(), fKb = floor[1].toDouble();
        std::printf("%-42s ours %6.0f ms %5.0f MB   floor %6.0f ms %5.0f MB   ratio %.2f time, %.2f memory   "
                    "(matches %s / %s)\n",
                    run.label, oMs, oKb / 1024, fMs, fKb / 1024, fMs > 0 ? oMs / fMs : 0.0, fKb > 0 ? oKb / fKb : 0.0,
                    ours[2].constData(), floor[2].constData());
    }
    return 0;
}
