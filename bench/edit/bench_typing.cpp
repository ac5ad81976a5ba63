// Typing at the end of the 20 MB page, through real key events on a shown window, in each program's
// editor setup beside bare QScintilla windows: quorin's (a document loaded from its file before a view
// shows it, coloured by the shipped HTML scheme, a second split view on it) and mirex2's (a document that
// keeps its line breaks, coloured by the editor's own HTML lexer). Each key is proven handled (the text
// grew by one character) and the window repaints after each. Prints the time per key and the longest
// single key beside the floor, as a ratio; never fails a build.
#include "EditDocument.h"
#include "EditView.h"
#include "../support/BenchPage.h"
#include "../support/ShippedHtml.h"
#include "../support/TypeKeys.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 400000;
constexpr int kKeys = 200;

using benchsupport::Typed;

Typed typeInto(QWidget* target, const std::function<long()>& length)
{
    return benchsupport::typeKeys(target, kKeys, length);
}

Typed bare(const QByteArray& page, bool withLexer)
{
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.resize(1000, 700);
    QsciLexerHTML lexer;
    if (withLexer)
        editor.setLexer(&lexer);
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(page.size()), page.constData());
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    return typeInto(&editor, [&] { return editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH); });
}

// `where`: the fraction of the text before the caret (1 types at the end).
Typed quorinSetup(const QString& file, double where = 1)
{
    platform::EditDocument doc;
    // Loaded as the program loads a document: before any view shows it.
    if (!benchsupport::loadShippedHtml(doc, file))
        return {};
    QWidget window;
    window.resize(1000, 700);
    auto* first = new platform::EditView(&window);
    auto* second = new platform::EditView(&window);
    first->setGeometry(0, 0, 1000, 500);
    second->setGeometry(0, 500, 1000, 200);
    first->setStyleVisibleOnly(true);
    second->setStyleVisibleOnly(true);
    first->setEditDocument(&doc);
    second->setEditDocument(&doc);
    first->setCaretOffset(doc.positions().offsetFromPosition(static_cast<intptr_t>(doc.byteLength() * where)));
    window.show();
    return typeInto(first, [&] { return static_cast<long>(doc.byteLength()); });
}

Typed mirex2Setup(const QByteArray& page, double where = 1)
{
    platform::EditDocument doc;
    doc.setLineBreakPolicy(platform::LineBreakPolicy::KeepAsGiven);
    doc.setText(QString::fromUtf8(page));
    doc.setBuiltInLexer(platform::BuiltInLexer::Html);
    platform::EditView view;
    view.resize(1000, 700);
    view.setEditDocument(&doc);
    view.setCaretOffset(doc.positions().offsetFromPosition(static_cast<intptr_t>(doc.byteLength() * where)));
    return typeInto(&view, [&] { return static_cast<long>(doc.byteLength()); });
}

void print(const char* what, const Typed& t, const Typed& floor) { benchsupport::printTyped(what, t, floor); }

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray page = benchpage::makeDocument(kLines);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size())
            return 1;
    }
    std::printf("typing %d keys at the end of a %.1f MB page of %d lines; accessibility %s\n", kKeys,
                page.size() / 1048576.0, kLines, QAccessible::isActive() ? "active" : "not active");
    // An argument names the setups to run beside the floor ("lexer", "quorin", "mirex2", "start"); none runs all.
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    const Typed floor = qEnvironmentVariableIsSet("BENCH_NO_FLOOR") ? Typed{} : bare(page, false);
    print("bare QScintilla (floor)", floor, floor);
    if (wanted("lexer"))
        print("bare QScintilla with its HTML lexer", bare(page, true), floor);
    if (wanted("quorin"))
        print("quorin's editor (loaded, two views, scheme)", quorinSetup(file), floor);
    if (wanted("mirex2"))
        print("mirex2's editor (HTML lexer)", mirex2Setup(page), floor);
    if (wanted("mxstart"))
        print("mirex2's editor, typing at the start", mirex2Setup(page, 0), floor);
    if (wanted("start")) {
        print("quorin's editor, typing at the start", quorinSetup(file, 0), floor);
        print("quorin's editor, typing in the middle", quorinSetup(file, 0.5), floor);
        print("mirex2's editor, typing at the start", mirex2Setup(page, 0), floor);
    }
    return 0;
}
