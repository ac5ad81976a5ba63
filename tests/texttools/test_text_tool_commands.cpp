// The Selection submenu's text tools on the real window (offscreen): a tool replaces the selection as one
// undoable edit and says what it did; without a selection nothing happens; a tool that changes nothing
// leaves the undo history alone; a read-only document refuses; the custom element is asked for.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "../support/OpenInTab.h"
#include "../support/ShippedWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using platform::DialogAnswer;
using platform::ScriptedDialogs;

class TextToolCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TQuorinQEForm> form;
    fileinfoclass* doc = nullptr;

    QString Status() const { return form->StatusTextStatusBarLabel->text(); }
    platform::EditDocument* Text() const { return doc->editdocument.get(); }
    platform::EditView* View() const { return form->activeview.data(); }
    void Run(const char* command) {
        QAction* a = form->actions->action(QString::fromLatin1(command));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
    }
    // Opens a document with the text and selects the units [from, to).
    void OpenWith(const QByteArray& bytes, int64_t from, int64_t to, const QString& name = QStringLiteral("page.html")) {
        const QString path = dir.filePath(name);
        QString why;
        doc = testsupport::OpenInTab(*form, path, bytes, &why);
        QVERIFY2(doc, qPrintable(why));
        QVERIFY(View());
        QCOMPARE(View()->editDocument(), Text());
        QVERIFY(!Text()->canUndo());
        View()->setSelectionOffsets(from, to);
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        form = testsupport::NewShippedWindow();
        QVERIFY(form);
    }
    void cleanup() {
        testsupport::CloseShippedWindow(form);
        doc = nullptr;
    }

    // A tool over a part of the document changes only that part; one undo brings all of it back.
    void toolRunThenUndoRestores_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("notice");
        QTest::newRow("lowercase") << "EditorPopupLowercase" << "<P>x\r\nc\r\nb\r\na\r\n</P>\r\n"
                                   << "3 characters changed to lowercase.";
        QTest::newRow("sort") << "EditPopupSortLinesCaseAscending" << "<P>x\r\nA\r\nB\r\nC\r\n</P>\r\n"
                              << "3 lines sorted.";
        QTest::newRow("enclose") << "EditorPopupEncloseInLI" << "<P>x\r\n<li>C</li>\r\n<li>B</li>\r\n<li>A</li>\r\n</P>\r\n"
                                 << "3 out of 3 lines enclosed.";
        QTest::newRow("line breaks") << "EditorPopupRemoveLineBreaks" << "<P>x\r\nC B A\r\n</P>\r\n"
                                     << "2 line breaks removed (changed to spaces).";
    }
    void toolRunThenUndoRestores() {
        QFETCH(QString, command);
        QFETCH(QString, expect);
        QFETCH(QString, notice);
        const QString original = QStringLiteral("<P>x\r\nC\r\nB\r\nA\r\n</P>\r\n");
        OpenWith(original.toUtf8(), 6, 15); // "C\r\nB\r\nA\r\n"
        Run(command.toLatin1().constData());
        QCOMPARE(Text()->text(), expect);
        QCOMPARE(Status(), notice);
        QVERIFY(Text()->canUndo());
        Text()->undo();
        QCOMPARE(Text()->text(), original);
        QVERIFY(!Text()->canUndo());
    }

    void noSelectionDoesNothing() {
        OpenWith("<P>ABC</P>\r\n", 2, 2);
        const QString before = Status();
        Run("EditorPopupLowercase");
        QCOMPARE(Text()->text(), QStringLiteral("<P>ABC</P>\r\n"));
        QVERIFY(!Text()->canUndo());
        QCOMPARE(Status(), before);
    }

    void nothingChangedLeavesTheHistory() {
        OpenWith("abc\r\n", 0, 5);
        Run("EditorPopupLowercase");
        QCOMPARE(Text()->text(), QStringLiteral("abc\r\n"));
        QVERIFY(!Text()->canUndo());
        QVERIFY(!Text()->isModified());
        QCOMPARE(Status(), QStringLiteral("No characters were changed to lowercase."));
    }

    void readOnlyDocumentRefuses() {
        OpenWith("ABC\r\n", 0, 3);
        Text()->setReadOnly(true);
        Run("EditorPopupLowercase");
        QCOMPARE(Text()->text(), QStringLiteral("ABC\r\n"));
        QCOMPARE(Status(), QStringLiteral("Cannot do this with a read-only document or view."));
    }

    // White space before the selection's end goes only when the line ends there.
    void whitespaceAtTheSelectionsEnd() {
        OpenWith("a  \r\nb  c\r\n", 0, 8); // ends after "b  "
        Run("EditorPopupWhitespaceAtLineEnds");
        QCOMPARE(Text()->text(), QStringLiteral("a\r\nb  c\r\n"));
        QCOMPARE(Status(), QStringLiteral("Whitespace characters removed."));
        Text()->insertText(7, QStringLiteral("  "));
        View()->setSelectionOffsets(3, 9); // "b  c  " up to the line's end
        Run("EditorPopupWhitespaceAtLineEnds");
        QCOMPARE(Text()->text(), QStringLiteral("a\r\nb  c\r\n"));
    }

    // The element is asked for, offered again next time; Cancel changes nothing.
    void customElementIsAskedFor() {
        OpenWith("a\r\nb", 0, 4);
        {
            ScriptedDialogs script;
            DialogAnswer ok;
            ok.inputText = QStringLiteral("span");
            script.answer(ok);
            Run("EditorPopupEncloseInCustomElement");
        }
        QCOMPARE(Text()->text(), QStringLiteral("<span>a</span>\r\n<span>b</span>"));
        QCOMPARE(Status(), QStringLiteral("2 out of 2 lines enclosed."));
        {
            ScriptedDialogs script;
            script.drive([](platform::DialogRequest& r) {
                DialogAnswer cancel;
                cancel.button = r.inputText == QLatin1String("span") ? platform::IDCANCEL : platform::IDOK;
                cancel.inputText = QStringLiteral("wrong");
                return cancel;
            });
            Run("EditorPopupEncloseInCustomElement");
        }
        QCOMPARE(Text()->text(), QStringLiteral("<span>a</span>\r\n<span>b</span>"));
        QCOMPARE(Status(), QStringLiteral("Cancelled."));
    }

    // A name that is no element name changes nothing; brackets typed around a name are dropped.
    void customElementNameIsChecked() {
        const struct {
            const char* typed;
            const char* text;
        } cases[] = {
            {"", "a\r\nb"},
            {"   ", "a\r\nb"},
            {"<>", "a\r\nb"},
            {"my span", "a\r\nb"},
            {"<li>", "<li>a</li>\r\n<li>b</li>"},
            {" em ", "<em>a</em>\r\n<em>b</em>"},
        };
        int n = 0;
        for (const auto& c : cases) {
            OpenWith("a\r\nb", 0, 4, QStringLiteral("page%1.html").arg(++n));
            ScriptedDialogs script;
            DialogAnswer ok;
            ok.inputText = QString::fromLatin1(c.typed);
            script.answer(ok);
            Run("EditorPopupEncloseInCustomElement");
            QVERIFY2(Text()->text() == QLatin1String(c.text), c.typed);
        }
    }
};

QTEST_MAIN(TextToolCommandsTest)
#include "test_text_tool_commands.moc"
