// Two figures of spell checking, each beside a floor measured in the same run:
// 1. A 1 MB English page (words taken from the system's en_US dictionary, one word in twenty misspelt,
//    in paragraphs of markup) checked word by word as the check dialog walks it (the word parser and the
//    checker, answers cached per word), beside `hunspell -l -H` on the same file.
// 2. Typing 1,000 characters through the editor into a 20 MB document with live spelling on, beside the
//    same typing with it off.
// Prints figures only.
#include "EditDocument.h"
#include "EditView.h"
#include "LiveSpelling.h"
#include "SpellChecker.h"
#include "../support/BenchPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform;

namespace {

constexpr int kPageBytes = 1024 * 1024;
constexpr int kMisspeltEvery = 20;
constexpr int kTyped = 1000;

QStringList dictionaryWords(const QString& dic)
{
    QFile f(dic);
    QStringList words;
    if (!f.open(QIODevice::ReadOnly))
        return words;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QString w = QString::fromUtf8(lines[i].left(lines[i].indexOf('/') < 0 ? lines[i].size() : lines[i].indexOf('/'))).trimmed();
        if (w.size() > 1 && w.at(0).isLower())
            words << w;
    }
    return words;
}

QByteArray makePage(const QStringList& words, int* misspelt)
{
    QRandomGenerator rng(11);
    QByteArray out = "<!DOCTYPE html>\n<html lang=\"en\">\n<body>\n";
    int n = 0;
    while (out.size() < kPageBytes) {
        out += "<p class=\"text\">";
        for (int k = 0; k < 12; ++k) {
            QString w = words.at(int(rng.bounded(quint32(words.size()))));
            if (++n % kMisspeltEvery == 0) {
                w.insert(int(rng.bounded(quint32(w.size()))), QLatin1Char('q'));
                ++*misspelt;
            }
            out += w.toUtf8();
            out += k == 11 ? "." : " ";
        }
        out += "</p>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

void typeInto(EditView& view, bool live, SpellChecker& checker, double* ms, double* checkMs)
{
    LiveSpelling spelling(&view, &checker);
    spelling.setEnabled(live);
    view.setCaretOffset(view.editDocument()->positions().lineStartOffset(5));
    QWidget* target = view.textArea();
    QApplication::processEvents();
    if (live)
        spelling.checkNow();
    QElapsedTimer t;
    t.start();
    const QString letters = QStringLiteral("the quick brown fxo jumps ovre teh lazy dog ");
    for (int i = 0; i < kTyped; ++i) {
        const QString c = letters.mid(i % letters.size(), 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }
    *ms = double(t.nsecsElapsed()) / 1e6;
    // The check of the shown lines after the pause (once per pause, not per keystroke).
    t.restart();
    if (live)
        spelling.checkNow();
    *checkMs = double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SpellChecker checker;
    if (!checker.open(SpellChecker::systemDictionaryFolders(), QStringLiteral("en_US"), QString())) {
        std::printf("no en_US dictionary: %s\n", qPrintable(checker.lastError()));
        return 0;
    }
    const QStringList words = dictionaryWords(checker.dictionaryFile());
    int misspelt = 0;
    const QByteArray page = makePage(words, &misspelt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(page);
    out.close();

    // 1. The whole page, word by word.
    QElapsedTimer t;
    t.start();
    WordParser parser;
    parser.setText(QString::fromUtf8(page));
    QHash<QString, bool> known;
    QString w;
    int checked = 0, unknown = 0;
    while (parser.next(w)) {
        ++checked;
        auto it = known.constFind(w);
        if (it == known.constEnd())
            it = known.insert(w, checker.check(w));
        unknown += !*it;
    }
    const double oursMs = double(t.nsecsElapsed()) / 1e6;
    const QString hunspell = QStandardPaths::findExecutable(QStringLiteral("hunspell"));
    double floorMs = -1;
    int floorUnknown = -1;
    if (!hunspell.isEmpty()) {
        QProcess p;
        p.setStandardInputFile(path);
        t.restart();
        p.start(hunspell, {QStringLiteral("-d"), QStringLiteral("en_US"), QStringLiteral("-l"), QStringLiteral("-H")});
        p.waitForFinished(-1);
        floorMs = double(t.nsecsElapsed()) / 1e6;
        floorUnknown = int(p.readAllStandardOutput().count('\n'));
    }
    std::printf("spell check of a %.1f MB page: %d words, %d misspelt (%d found), ours %.1f ms\n", page.size() / 1048576.0,
                checked, misspelt, unknown, oursMs);
    if (floorMs >= 0)
        std::printf("  hunspell -l -H on the same file: %.1f ms (%d listed), ratio %.2f\n", floorMs, floorUnknown,
                    oursMs / floorMs);
    else
        std::printf("  hunspell program not found: no floor\n");

    // 2. Typing into a 20 MB document, live spelling off (the floor) and on.
    EditDocument doc;
    doc.setText(QString::fromUtf8(benchpage::makeDocument(400000)));
    EditView view;
    view.resize(1000, 700);
    view.setEditDocument(&doc);
    view.show();
    QApplication::processEvents();
    view.setFocus();
    // Off, on, off again: the floor is the mean of the two runs without live spelling, so that what the
    // first run warms up counts for neither side.
    double off1 = 0, off2 = 0, onMs = 0, checkMs = 0, none = 0;
    typeInto(view, false, checker, &off1, &none);
    typeInto(view, true, checker, &onMs, &checkMs);
    typeInto(view, false, checker, &off2, &none);
    const double offMs = (off1 + off2) / 2;
    std::printf("typing %d characters into a %.1f MB document: live spelling off %.1f ms (%.1f, %.1f), on %.1f ms, "
                "ratio %.3f; one check of the shown lines %.2f ms\n",
                kTyped, doc.byteLength() / 1048576.0, offMs, off1, off2, onMs, onMs / offMs, checkMs);
    return 0;
}
