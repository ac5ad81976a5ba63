// The Edit commands on the real window (offscreen): typing then undo and redo through the window's keys,
// a read-only document refusing, Undo with nothing to undo asking nothing, Tab with a selection in the
// first view, the hidden line commands, keep blanks on Enter, the clipboard's retries, the pop-up menus'
// enabling, and the keys of the action table.
#include "ClipboardState.h"
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "../support/EventCounter.h"
#include "../support/OpenInTab.h"
#include "../support/ShippedWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using platform::DialogAnswer;
using platform::ScriptedDialogs;

class EditCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TQuorinQEForm> form;
    fileinfoclass* doc = nullptr;

    QString Status() const { return form->StatusTextStatusBarLabel->text(); }
    platform::EditDocument* Text() const { return doc->editdocument.get(); }
    platform::EditView* View() const { return form->activeview.data(); }
    QWidget* Editor() const { return QApplication::focusWidget(); }
    bool Enabled(const char* name) const {
        QAction* a = form->actions->action(QString::fromLatin1(name));
        if (!a)
            if (QMenu* m = form->actions->menu(QString::fromLatin1(name))) a = m->menuAction();
        return a && a->isEnabled();
    }
    void Run(const char* command) {
        QAction* a = form->actions->action(QString::fromLatin1(command));
        QVERIFY(a);
        a->setEnabled(true);
        a->trigger();
    }
    void OpenWith(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("page%1.html").arg(++opened));
        QString why;
        doc = testsupport::OpenInTab(*form, path, bytes, &why);
        QVERIFY2(doc, qPrintable(why));
        QCOMPARE(View()->editDocument(), Text());
        View()->setFocus();
        QTRY_VERIFY(View()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == View());
    }
    int opened = 0;

private slots:
    void init() {
        QVERIFY(dir.isValid());
        form = testsupport::NewShippedWindow();
        QVERIFY(form);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() {
        testsupport::CloseShippedWindow(form);
        doc = nullptr;
    }

    // The status bar's caret position opens Go to Line; its insert item switches overwrite on and off.
    void statusBarItemsAnswerClicks() {
        OpenWith("abc\r\n");
        QLabel* position = form->DocLocationStatusBarLabel;
        QLabel* mode = form->EditorStatusBarInsOvrLabel;
        QTest::mouseClick(mode, Qt::LeftButton);
        QVERIFY(View()->overwriteMode());
        QCOMPARE(mode->text(), QStringLiteral("OVR"));
        QTest::mouseClick(mode, Qt::LeftButton);
        QVERIFY(!View()->overwriteMode());
        QCOMPARE(mode->text(), QStringLiteral("INS"));
        QStringList asked;
        ScriptedDialogs script;
        script.drive([&](platform::DialogRequest& r) {
            asked << r.source;
            return DialogAnswer{platform::IDCANCEL, {}, {}};
        });
        QTest::mouseClick(position, Qt::LeftButton);
        QCOMPARE(asked, QStringList{QStringLiteral("TGoToLineForm")});
    }

    // Keys and caret moves whose line and column fit their panel ask nothing of the window's layout (its
    // docks are not set again on every key); a position that no longer fits widens the panel, and its
    // text shows whole.
    void caretPanelFollowsWithoutLayingOutTheWindow() {
        OpenWith(QByteArray(200000, '\n') + QByteArray(123456, 'a'));
        QLabel* position = form->DocLocationStatusBarLabel;
        // A first round shows every text the counted round shows again (the first key also brings the
        // modified marks and enables Undo and Save, which re-lays the tool bar: not what is counted here).
        const auto round = [&] {
            QTest::keyClick(Editor(), Qt::Key_Y);
            QTRY_COMPARE(position->text(), QStringLiteral("1: 2"));
            QTest::keyClick(Editor(), Qt::Key_Down);
            QTRY_COMPARE(position->text(), QStringLiteral("2: 1"));
            QTest::keyClick(Editor(), Qt::Key_Up);
            QTest::keyClick(Editor(), Qt::Key_Backspace);
            QTRY_COMPARE(position->text(), QStringLiteral("1: 1"));
        };
        round();
        QTRY_VERIFY(Enabled("EditUndo"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->PutOffWorkPending(), 30000);
        // The window's own idle work may re-lay something once meanwhile: one round of the few asks
        // nothing. Before the panels were held, every key did.
        int requests = -1;
        for (int tries = 0; tries < 3 && requests != 0; ++tries) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            requests = 0;
            testsupport::EventCounter counter(form.get(), QEvent::LayoutRequest, &requests);
            round();
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(requests, 0);
        QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(position->text(), QStringLiteral("200001: 123457"));
        QTRY_VERIFY(position->contentsRect().width() >= position->fontMetrics().horizontalAdvance(position->text()));
        QVERIFY(position->isVisible());
    }

    // Printer Setup only keeps the printer chosen: its accept button says OK, not Print.
    void printerSetupSaysWhatItDoes() {
        QString accept;
        ScriptedDialogs script;
        script.drive([&](platform::DialogRequest& r) {
            if (r.dialog)
                for (auto* box : r.dialog->findChildren<QDialogButtonBox*>())
                    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) accept = ok->text();
            return DialogAnswer{platform::IDCANCEL, {}, {}};
        });
        Run("FilePrinterSetup");
        QCOMPARE(accept, QStringLiteral("OK"));
    }

    // The window's keys reach its commands, not the editor's own undo: a read-only document refuses them.
    void typingThenUndoAndRedoByKeys() {
        OpenWith("");
        QTest::keyClicks(Editor(), QStringLiteral("abc"));
        QCOMPARE(Text()->text(), QStringLiteral("abc"));
        ScriptedDialogs none; // no question may be asked
        QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text()->text(), QString());
        QTest::keyClick(Editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Text()->text(), QStringLiteral("abc"));
        QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Text()->text(), QStringLiteral("abc"));
        // Nothing left to redo and no stored major change: nothing happens, nothing is asked.
        QTest::keyClick(Editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Text()->text(), QStringLiteral("abc"));
        Text()->setReadOnly(true);
        QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text()->text(), QStringLiteral("abc"));
        QCOMPARE(Status(), QStringLiteral("Cannot do this with a read-only document or view."));
    }

    // A tool run is one step back; with the editor's history empty Undo asks about the stored copy.
    void toolRunThenUndoAndTheStoredCopy() {
        OpenWith("B\r\nA\r\n");
        View()->setSelectionOffsets(0, 6);
        Run("EditPopupSortLinesNoCaseAscending");
        QCOMPARE(Text()->text(), QStringLiteral("A\r\nB\r\n"));
        Run("EditUndo");
        QCOMPARE(Text()->text(), QStringLiteral("B\r\nA\r\n"));
        Run("EditRedo");
        QCOMPARE(Text()->text(), QStringLiteral("A\r\nB\r\n"));
        Text()->clearUndoHistory();
        auto copy = std::make_unique<fileinfoclass>(nullptr);
        copy->changedescription = StrStoreW(QStringLiteral("Quick Lowercase Tags"));
        doc->undocopy = std::move(copy);
        ScriptedDialogs script;
        script.answer(platform::IDNO);
        Run("EditUndo");
        QVERIFY(script.allUsed());
        QCOMPARE(script.seen().at(0).caption, QStringLiteral("Tagsmith: Undo?"));
        QCOMPARE(script.seen().at(0).text, QStringLiteral("Are you sure you want to undo \"Quick Lowercase Tags\"?"));
        QCOMPARE(Text()->text(), QStringLiteral("A\r\nB\r\n"));
    }

    // Tab with a selection indents the block in the first view; Shift+Tab unindents it.
    void tabIndentsASelectedBlock() {
        theprogram->prgconfig->indentwidth = 2;
        OpenWith("a\r\nb\r\n");
        View()->setIndentationWidth(2);
        // Indents of spaces: the view keeps the tab width of the settings (4), where tabs would fill them.
        View()->setIndentationsUseTabs(false);
        View()->setSelectionOffsets(0, 1); // within one line
        QTest::keyClick(Editor(), Qt::Key_Tab);
        QCOMPARE(Text()->text(), QStringLiteral("  a\r\nb\r\n"));
        View()->setSelectionOffsets(0, 7);
        QTest::keyClick(Editor(), Qt::Key_Tab);
        QCOMPARE(Text()->text(), QStringLiteral("    a\r\n  b\r\n"));
        QTest::keyClick(Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Text()->text(), QStringLiteral("  a\r\nb\r\n"));
        Run("IndentBtn");
        QCOMPARE(Text()->text(), QStringLiteral("    a\r\n  b\r\n"));
    }

    void lineCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expect");
        QTest::newRow("delete line") << "EditDeleteLine" << 5 << "one\r\nthree";
        QTest::newRow("delete to line end") << "EditDeleteToEndOfLine" << 6 << "one\r\nt\r\nthree";
        QTest::newRow("plain line break") << "EditHiddenShiftPlusEnter" << 6 << "one\r\nt\r\nwo\r\nthree";
    }
    void lineCommands() {
        QFETCH(QString, command);
        QFETCH(int, caret);
        QFETCH(QString, expect);
        OpenWith("one\r\ntwo\r\nthree");
        View()->setCaretOffset(caret);
        Run(command.toLatin1().constData());
        QCOMPARE(Text()->text(), expect);
    }

    // Keep blanks off: the spaces before the caret do not stay at the end of the line Enter leaves.
    void enterAndKeepBlanks_data() {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("expect");
        QTest::newRow("stripped") << false << "a\r\nb\r\n";
        QTest::newRow("kept") << true << "a  \r\nb\r\n";
    }
    void enterAndKeepBlanks() {
        QFETCH(bool, keep);
        QFETCH(QString, expect);
        OpenWith("a  b\r\n");
        View()->setAutoIndent(false);
        View()->setKeepBlanks(keep);
        View()->setCaretOffset(3);
        QTest::keyClick(Editor(), Qt::Key_Return);
        QCOMPARE(Text()->text(), expect);
        Text()->undo();
        QCOMPARE(Text()->text(), QStringLiteral("a  b\r\n"));
    }

    // A clipboard another program holds for a while is waited for; one that stays locked gives the box.
    void clipboardRetries_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("box");
        QTest::newRow("free after three tries") << 3 << false;
        QTest::newRow("locked") << 1000 << true;
    }
    void clipboardRetries() {
        QFETCH(int, failures);
        QFETCH(bool, box);
        OpenWith("abc");
        View()->setSelectionOffsets(0, 3);
        int tries = 0;
        bool done = false;
        form->Clipboard().clipboardretrywait = 0;
        form->Clipboard().clipboardoperation = [&](int, QWidget*) {
            if (++tries <= failures) throw std::runtime_error("clipboard locked");
            done = true;
        };
        ScriptedDialogs script;
        if (box) script.answer(platform::IDOK);
        Run("EditCopy");
        QCOMPARE(done, !box);
        QCOMPARE(tries, box ? 11 : failures + 1);
        QVERIFY(script.allUsed());
        if (box) {
            QCOMPARE(script.seen().at(0).instruction, QStringLiteral("There's a problem with the clipboard."));
            QCOMPARE(script.seen().at(0).caption, QStringLiteral("Error"));
        }
    }

    void cutCopyPasteAndSelectAll() {
        OpenWith("one two");
        View()->setSelectionOffsets(0, 4);
        Run("EditCut");
        QCOMPARE(Text()->text(), QStringLiteral("two"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one "));
        View()->setCaretOffset(3);
        Run("EditPaste");
        QCOMPARE(Text()->text(), QStringLiteral("twoone "));
        Run("EditSelectAll");
        QVERIFY(View()->hasSelectedText());
        QCOMPARE(View()->selectedText(), QStringLiteral("twoone "));
    }

    // The editor pop-up's items follow the view: empty, read-only, with a selection.
    void editorPopupEnabling_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readonly");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("empty") << QByteArray() << false << false << QStringList{"EditorPopupPaste"}
                               << QStringList{"EditorPopupSelectAll", "EditorPopupValidate", "EditorPopupCut",
                                              "EditorPopupCopy", "EditorPopupToggleBookmark", "EditorPopupSelection"};
        QTest::newRow("read-only") << QByteArray("text") << true << true
                                   << QStringList{"EditorPopupSelectAll", "EditorPopupCopy", "EditorPopupValidate"}
                                   << QStringList{"EditorPopupPaste", "EditorPopupCut", "EditorPopupSelection"};
        QTest::newRow("selected") << QByteArray("text") << false << true
                                  << QStringList{"EditorPopupSelectAll", "EditorPopupCut", "EditorPopupCopy",
                                                 "EditorPopupPaste", "EditorPopupSelection", "EditorPopupGotoBookmark"}
                                  << QStringList{};
    }
    void editorPopupEnabling() {
        QFETCH(QByteArray, text);
        QFETCH(bool, readonly);
        QFETCH(bool, select);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasText());
        OpenWith(text);
        if (select) View()->setSelectionOffsets(0, 2);
        Text()->setReadOnly(readonly);
        QMenu* menu = form->actions->menu(QStringLiteral("EditorPopupMenu"));
        QVERIFY(menu);
        emit menu->aboutToShow();
        for (const QString& name : enabled) QVERIFY2(Enabled(name.toLatin1().constData()), qPrintable(name));
        for (const QString& name : disabled) QVERIFY2(!Enabled(name.toLatin1().constData()), qPrintable(name));
    }

    // The read-only message view refuses text changes and hands the command to the active view.
    void readOnlyViewGivesWayToTheActiveView() {
        OpenWith("abc");
        platform::EditView* view = form->LMDResultsMessageEdit;
        QVERIFY(view->isReadOnly());
        QCOMPARE(form->CheckViewWritable(view, 1), 1);
        QCOMPARE(view, View());
        Text()->setReadOnly(true);
        view = form->LMDResultsMessageEdit;
        QCOMPARE(form->CheckViewWritable(view, 1), 0);
        QCOMPARE(Status(), QStringLiteral("Cannot do this with a read-only document or view."));
    }

    // Wrapping at the margin needs word wrap: it is turned on too, with a notice.
    void wrapAtMarginTurnsOnWordWrap() {
        theprogram->interfaceinfo->interfaceflags40 &= ~(0x2u | 0x200000u);
        Run("OptionsWrapAtMargin");
        QCOMPARE(theprogram->interfaceinfo->interfaceflags40 & (0x2u | 0x200000u), 0x200002u);
        QCOMPARE(Status(), QStringLiteral("Turning on word wrap too."));
        QVERIFY(form->actions->action(QStringLiteral("OptionsWordWrap"))->isChecked());
    }

    // The keys of the window's commands as the program's documentation gives them.
    void actionTableKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        const std::pair<const char*, const char*> keys[] = {
            {"FileNew", "Ctrl+N"}, {"FileOpen", "Ctrl+O"}, {"FileOpenFromTheWeb", "Ctrl+Shift+O"},
            {"FileSave", "Ctrl+S"}, {"FileClose", "Ctrl+W"}, {"FilePrint", "Ctrl+P"},
            {"EditUndo", "Ctrl+Z"}, {"EditRedo", "Ctrl+Y"}, {"EditRedoHidden", "Ctrl+Shift+Z"},
            {"EditCut", "Ctrl+X"}, {"EditHiddenCut", "Shift+Del"}, {"EditCopy", "Ctrl+C"}, {"EditPaste", "Ctrl+V"},
            {"EditIndent", "Ctrl+Shift+I"}, {"EditUnindent", "Ctrl+Shift+U"},
            {"EditHiddenShiftPlusEnter", "Shift+Return"},
            {"SearchFind", "Ctrl+F"}, {"SearchReplace", "Ctrl+R"}, {"SearchFindAgain", "F3"},
            {"EditGoToLine", "Ctrl+G"}, {"SearchFindMatchingTag", "Ctrl+M"},
            {"ViewSplitView", "F11"}, {"ViewFullScreen", "F10"}, {"ViewExternal", "Alt+F8"},
            {"ViewNextDocument", "Ctrl+Tab"}, {"ViewPreviousDocument", "Ctrl+Shift+Tab"},
            // Ctrl+B and Ctrl+I insert strong and em while that option is on, as it is by default.
            {"TagsTextSTRONG", "Ctrl+B"}, {"TagsTextEM", "Ctrl+I"}, {"TagsBold", ""}, {"TagsItalic", ""},
            {"TagsColor", "Alt+I"},
            {"TagsDateTimeDateTime", "Ctrl+Alt+D"}, {"TagsDateTimeTimeDate", "Ctrl+D"},
            {"ToolsValidate", "F6"}, {"ToolsValidateAll", ""}, {"RevalidateLastDocument1", "F12"},
            {"ToolsLowercase", "Ctrl+F6"}, {"ToolsUppercase", ""}, {"ToolsStrip", "Ctrl+F8"},
            {"ToolsTemplate", "Ctrl+F7"}, {"ToolsQuote", "Ctrl+F10"}, {"ToolsConvert", "Ctrl+F9"},
            {"ToolsSpellCheck", "F7"}, {"ToolsSpellCheckAll", "Shift+F7"},
            {"OptionsLoggingEnable", "Alt+F5"}, {"OptionsLoggingView", "Alt+F6"}, {"OptionsLoggingDelete", "Alt+F7"},
            {"DragDropUseTool", "Ctrl+F1"}, {"DragDropUseValidator", "Ctrl+F2"}, {"DragDropOptions", "Ctrl+F3"},
            {"HelpContents", "F1"},
        };
        for (const auto& [name, key] : keys)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(key);
    }
    void actionTableKeys() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QAction* a = form->actions->action(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->shortcut(), QKeySequence(key));
    }

    // The Drag and Drop menu's Revalidate item shows the key of the command it repeats (the key itself
    // stays the command's alone) and runs that command.
    void dragAndDropMenuShowsTheRevalidateKey() {
        QAction* item = form->actions->action(QStringLiteral("DragDropRevalidate"));
        QAction* command = form->actions->action(QStringLiteral("RevalidateLastDocument1"));
        QVERIFY(item && command);
        QCOMPARE(item->text().section(u'\t', 1), command->shortcut().toString(QKeySequence::NativeText));
        QVERIFY(item->shortcut().isEmpty());
        QCOMPARE(form->actions->row(QStringLiteral("DragDropRevalidate"))->same, "RevalidateLastDocument1");
    }

    // No two commands share a key.
    void actionTableKeysAreUnique() {
        QHash<QKeySequence, QString> seen;
        for (const QString& name : form->actions->Names()) {
            QAction* a = form->actions->action(name);
            if (!a || a->shortcut().isEmpty()) continue;
            const ActionRow* row = form->actions->row(name);
            if (row && row->same) continue; // a repeating item shows its command's key
            QVERIFY2(!seen.contains(a->shortcut()),
                     qPrintable(name + " and " + seen.value(a->shortcut()) + " share " + a->shortcut().toString()));
            seen.insert(a->shortcut(), name);
        }
    }
};

QTEST_MAIN(EditCommandsTest)
#include "test_edit_commands.moc"
