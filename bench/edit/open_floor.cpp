// The floor the open and start-up benchmarks measure the programs against: a bare Qt window holding one
// QScintilla editor. Given a file, it reads its bytes, hands them to the editor in one piece and names the
// file in its title. With QUORIN_BENCH_TIMES set it writes "firstidle <ns>" (steady clock) to that file
// when its event loop first falls idle, as quorin does; with "-Quit" it ends there.
// For the window benchmarks it is also the floor of a save and a find: the title ends in "*" while the
// text is modified; Ctrl+S writes the editor's bytes as they are through QSaveFile (a bare safe write);
// F3 finds the text of QUORIN_BENCH_FIND from the caret on and selects it; Shift+F3 finds the text of
// QUORIN_BENCH_FIND_BACK (else that of QUORIN_BENCH_FIND) backwards from the caret. With "-Html" the editor
// colours the text with QScintilla's own HTML lexer (the floor of a key in an editor that colours HTML);
// with "-Wrap" it wraps long lines at the window's edge, as an editor that wraps by default does.
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QShortcut>
#include <QTimer>

#include <chrono>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With QUORIN_BENCH_PLAIN_ACCESSIBLE set the editor gets a plain widget's accessibility interface, as
    // the programs' editors have while nothing listens: Qt's own for it counts the characters up to the
    // caret at every key, a quarter of a second at the end of a big page, which no user's editor pays.
    if (qEnvironmentVariableIsSet("QUORIN_BENCH_PLAIN_ACCESSIBLE"))
        QAccessible::installFactory([](const QString& name, QObject* object) -> QAccessibleInterface* {
            if (name == QLatin1String("QsciScintilla") && object && object->isWidgetType())
                return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
            return nullptr;
        });
    QStringList args = app.arguments();
    args.removeFirst();
    const bool quit = args.removeAll(QStringLiteral("-Quit")) > 0;
    const bool html = args.removeAll(QStringLiteral("-Html")) > 0;
    const bool wrap = args.removeAll(QStringLiteral("-Wrap")) > 0;
    QsciScintilla editor;
    editor.setUtf8(true);
    if (html)
        editor.setLexer(new QsciLexerHTML(&editor));
    if (wrap)
        editor.setWrapMode(QsciScintilla::WrapWord);
    editor.resize(1000, 700);
    QString title = QStringLiteral("floor");
    if (!args.isEmpty()) {
        QFile file(args.first());
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                             bytes.constData());
        // Loaded, not typed: unmodified, nothing to undo.
        editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
        title = QFileInfo(args.first()).fileName();
    }
    // Under the same setting the editor reports no change as done, as the programs' editors do while
    // nothing listens: the widget answers each such report by counting the characters from the start
    // of the document (another quarter of a second a key at the end of a big page). Changes are still
    // reported before they happen.
    if (qEnvironmentVariableIsSet("QUORIN_BENCH_PLAIN_ACCESSIBLE")) {
        using SB = QsciScintillaBase;
        constexpr long done = SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT | SB::SC_PERFORMED_USER |
                              SB::SC_PERFORMED_UNDO | SB::SC_PERFORMED_REDO | SB::SC_MULTISTEPUNDOREDO |
                              SB::SC_LASTSTEPINUNDOREDO | SB::SC_MULTILINEUNDOREDO | SB::SC_STARTACTION;
        editor.SendScintilla(SB::SCI_SETMODEVENTMASK, static_cast<unsigned long>(SB::SC_MODEVENTMASKALL & ~done));
    }
    editor.setWindowTitle(title);
    const QString path = args.isEmpty() ? QString() : args.first();
    QObject::connect(&editor, &QsciScintilla::modificationChanged, &editor,
                     [&](bool modified) { editor.setWindowTitle(modified ? title + QLatin1Char('*') : title); });
    QShortcut save(QKeySequence(QStringLiteral("Ctrl+S")), &editor);
    QObject::connect(&save, &QShortcut::activated, &editor, [&] {
        if (path.isEmpty())
            return;
        const auto length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const char* bytes = reinterpret_cast<const char*>(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes, qint64(length)) == qint64(length) && out.commit())
            editor.setModified(false);
    });
    const QByteArray needle = qgetenv("QUORIN_BENCH_FIND");
    QShortcut findNext(QKeySequence(QStringLiteral("F3")), &editor);
    QObject::connect(&findNext, &QShortcut::activated, &editor, [&] {
        if (needle.isEmpty())
            return;
        const auto caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, caret,
                             editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0);
        const auto at = editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()),
                                             needle.constData());
        if (at >= 0) {
            editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, at, at + needle.size());
            editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        }
    });
    QByteArray back = qgetenv("QUORIN_BENCH_FIND_BACK");
    if (back.isEmpty())
        back = needle;
    QShortcut findPrevious(QKeySequence(QStringLiteral("Shift+F3")), &editor);
    QObject::connect(&findPrevious, &QShortcut::activated, &editor, [&] {
        if (back.isEmpty())
            return;
        // A target that ends before it starts is searched backwards, Scintilla's own way.
        const auto caret = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, caret, 0L);
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0);
        const auto at = editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<unsigned long>(back.size()),
                                             back.constData());
        if (at >= 0) {
            editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, at, at + back.size());
            editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        }
    });
    editor.show();
    QTimer::singleShot(0, &app, [&] {
        const QString times = qEnvironmentVariable("QUORIN_BENCH_TIMES");
        if (!times.isEmpty()) {
            QFile out(times);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append)) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                out.write("firstidle " + QByteArray::number(static_cast<qlonglong>(ns)) + "\n");
            }
        }
        if (quit)
            app.quit();
    });
    return app.exec();
}
