// The editing and search commands of the companion's window for real (offscreen): closing tags while
// typing, the status bar, go to line, find and replace with regular expressions, text tools as one undo
// step, the middle-button selection, call tips, the outline tree and the shortcut list.
#include "code_pages.h"
#include "doc_outline.h"
#include "edit_commands.h"
#include "ini_man.h"
#include "main_commands.h"
#include "main_form.h"
#include "results_panel.h"

#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditLineCommands.h"
#include "EditView.h"

#include "../support/EventCounter.h"
#include "../support/Mnemonics.h"
#include "../support/Painted.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace mirex;
using platform::DialogAnswer;
using platform::IDCANCEL;
using platform::IDOK;
using platform::ScriptedDialogs;

namespace {
// Builds a scripted dialog answer that presses OK with the given text in the input box, for the
// dialogs that ask for a number (go to line, line length).
DialogAnswer typed(const QString& text) {
    DialogAnswer a;
    a.button = IDOK;
    a.inputText = text;
    return a;
}
} // namespace

// Each test slot runs against a freshly built main window over its own temporary configuration
// folder. The helpers below reach that window's editor, its edit commands and the active
// document's text.
class EditCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so the language destroys the window before the temporary folder it was
    // pointed at. Here cleanup resets it earlier anyway.
    std::unique_ptr<TfrmMain> m_form;

    TfrmMain& form() { return *m_form; }
    platform::EditView* editor() { return m_form->SciEditor; }
    TEditCommands& commands() { return *m_form->EditCommands(); }
    // Reads the active document's text model rather than the editor widget. It is the text every
    // comparison below checks.
    QString text() { return m_form->ActiveDocument()->Doc.text(); }

    // Sets the language before the text and puts the caret at the end. A key typed next therefore
    // appends, which is what the close-tag tests expect.
    void setText(const QString& t, const QString& language = QStringLiteral("HTML")) {
        form().SetDocumentLanguage(form().ActiveTab(), language);
        form().ActiveDocument()->Doc.setText(t);
        editor()->setCaretOffset(t.size());
    }
    // Finds the action by object name and refreshes every action's enabled state first, since
    // enabling depends on the current selection and document. A failed QVERIFY2 here returns only
    // from this helper, and the failure is still recorded for the calling test.
    void run(const char* action) {
        QAction* a = form().Action(QString::fromLatin1(action));
        QVERIFY2(a, action);
        commands().UpdateActions();
        QVERIFY2(a->isEnabled(), action);
        a->trigger();
    }

private slots:
    // Resets the global settings to a default TSettings so one test's switches do not leak into
    // the next. The window is pointed at the fresh "conf" folder with the -INI: argument, then
    // shown and waited on until exposed. The key, mouse and paint tests need a window on screen.
    void init() {
        Settings() = TSettings{};
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(m_dir->path() + QStringLiteral("/conf"));
        m_form = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-INI:") + m_dir->path() + QStringLiteral("/conf/")});
        m_form->resize(900, 600);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // Clears both the text model's modified flag and the document's own Modified flag before the
    // window is destroyed.
    void cleanup() {
        m_form->ActiveDocument()->Doc.setModified(false);
        m_form->ActiveDocument()->Modified = false;
        m_form.reset();
    }

    // In "after", "|" marks where the caret must end. A closing tag is added only after a start
    // tag in HTML, PHP or XML, with an upper-case name written in lower case. Self-closing, void
    // and end tags, processing instructions, comment openings, an empty document, CSS, and a ">"
    // in text after a closed tag all get the plain character alone.
    void closesTagsOnGreaterThan_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addRow("div with class") << "HTML" << "<div class=\"x\"" << "<div class=\"x\">|</div>";
        QTest::addRow("upper case name") << "PHP" << "<A HREF=\"x\"" << "<A HREF=\"x\">|</a>";
        QTest::addRow("xml") << "XML" << "<item" << "<item>|</item>";
        QTest::addRow("self-closing") << "HTML" << "<br /" << "<br />|";
        QTest::addRow("void element") << "HTML" << "<img src=\"a.png\"" << "<img src=\"a.png\">|";
        QTest::addRow("end tag") << "HTML" << "</p" << "</p>|";
        QTest::addRow("processing instruction") << "PHP" << "<?php" << "<?php>|";
        QTest::addRow("comment opening") << "HTML" << "<!--" << "<!-->|";
        QTest::addRow("start of document") << "HTML" << "" << ">|";
        QTest::addRow("css") << "CSS" << "<p" << "<p>|";
        QTest::addRow("text after a closed tag") << "HTML" << "<p>if a " << "<p>if a >|";
    }
    void closesTagsOnGreaterThan() {
        QFETCH(QString, language);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Settings().AutoCloseMarks = true;
        setText(before, language);
        editor()->setFocus();
        // The ">" key goes to the editor itself here. The pair tests below send keys to the focus
        // proxy instead.
        QTest::keyClick(editor(), Qt::Key_Greater, Qt::NoModifier);
        QString shown = text();
        // Writing "|" into a copy of the text at the caret offset lets one comparison check both
        // the text and the caret. For example, "<item" becomes "<item>|</item>", with the caret
        // between the tags.
        shown.insert(editor()->caretOffset(), u'|');
        QCOMPARE(shown, after);
    }

    // With AutoCloseSlash on, "/" after "<" completes the end tag of the innermost open element:
    // "li", not "ul". The caret lands after it. With the setting off, the slash is typed alone.
    void closesWithSlashWhenAsked() {
        Settings().AutoCloseSlash = true;
        setText(QStringLiteral("<ul><li>a<"));
        QTest::keyClick(editor(), Qt::Key_Slash, Qt::NoModifier);
        QCOMPARE(text(), QStringLiteral("<ul><li>a</li>"));
        QCOMPARE(editor()->caretOffset(), text().size());
        Settings().AutoCloseSlash = false;
        setText(QStringLiteral("<p>a<"));
        QTest::keyClick(editor(), Qt::Key_Slash, Qt::NoModifier);
        QCOMPARE(text(), QStringLiteral("<p>a</"));
    }

    // "|" marks the caret before and after the typed text ("\b" is Backspace).
    void closesPairsAsTyped_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addRow("parenthesis after a word") << "f|" << "(" << "f(|)";
        QTest::addRow("bracket and brace") << "a|" << "[{" << "a[{|}]";
        QTest::addRow("not before a word") << "|abc" << "(" << "(|abc";
        QTest::addRow("quote after equals") << "a=|" << "\"" << "a=\"|\"";
        QTest::addRow("apostrophe in a word") << "don|" << "'" << "don'|";
        QTest::addRow("closing one typed over") << "f(x|)" << ")" << "f(x)|";
        QTest::addRow("quote typed over") << "a=\"x|\"" << "\"" << "a=\"x\"|";
        QTest::addRow("closing one typed alone") << "x|" << ")" << "x)|";
        QTest::addRow("typed inside the pair") << "|" << "(ab)" << "(ab)|";
        // Trace of the last row: "(" gives "f(|)", "a" gives "f(a|)", and the first Backspace
        // gives "f(|)". Once something was typed inside, the second Backspace removes only the
        // opening bracket, leaving "f|)".
        QTest::addRow("backspace right after removes both") << "f|" << "(\b" << "f|";
        QTest::addRow("backspace later removes one") << "f|" << "(a\b\b" << "f|)";
    }
    void closesPairsAsTyped() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        // As a fresh configuration has them: both on.
        QVERIFY(Settings().AutoCloseQuotes);
        QVERIFY(Settings().AutoCloseBraces);
        // The offset of "|" in "before" equals the caret offset in the text without it, because
        // every character before the marker stays where it is.
        const qsizetype caret = before.indexOf(u'|');
        setText(QString(before).remove(u'|'));
        editor()->setCaretOffset(caret);
        editor()->setFocus();
        // Backspace goes as a key click. Every other character goes through keyClicks so it
        // arrives as typed text, one character at a time, to the focus proxy that takes the
        // editor's keys.
        for (QChar c : typed) {
            if (c == u'\b')
                QTest::keyClick(editor()->focusProxy(), Qt::Key_Backspace);
            else
                QTest::keyClicks(editor()->focusProxy(), QString(c));
        }
        QString shown = text();
        shown.insert(editor()->caretOffset(), u'|');
        QCOMPARE(shown, after);
    }

    // With both settings off, none of the four opening characters gets a partner.
    void pairsStayOpenWhenSwitchedOff() {
        Settings().AutoCloseQuotes = false;
        Settings().AutoCloseBraces = false;
        setText(QString());
        editor()->setFocus();
        QTest::keyClicks(editor()->focusProxy(), QStringLiteral("(\"['"));
        QCOMPARE(text(), QStringLiteral("(\"['"));
    }

    void statusBarShowsSizeAndCaret() {
        // The text is 9 characters long. In UTF-8, "abc", CRLF, the three two-byte letters and "w"
        // make 3 + 2 + 6 + 1 = 12 bytes. In Windows-1250 every character is one byte, so 9. Both
        // sizes round to 0,01 KB, with a comma as the decimal sign.
        setText(QStringLiteral("abc\r\nżółw"));
        editor()->setCaretOffset(7);
        form().ActiveDocument()->CodePage = cpUtf8;
        commands().UpdateStatusBar();
        QCOMPARE(form().StatusPanels[4]->text(), QStringLiteral("Rozmiar: 12 B (0,01 KB)"));
        form().ActiveDocument()->CodePage = cpWin1250;
        commands().UpdateStatusBar();
        QCOMPARE(form().StatusPanels[4]->text(), QStringLiteral("Rozmiar: 9 B (0,01 KB)"));
        QCOMPARE(form().StatusPanels[5]->text(), QStringLiteral("K: 3, W: 2"));
        QCOMPARE(form().StatusPanels[1]->text(), QStringLiteral("INS"));
        // The insert/overwrite panel keeps its "INS" text and shows the mode by its frame: raised
        // in overwrite mode, sunken in insert mode.
        editor()->setOverwriteMode(true);
        commands().UpdateStatusBar();
        QCOMPARE(form().StatusPanels[1]->frameShadow(), QFrame::Raised);
        editor()->setOverwriteMode(false);
        commands().UpdateStatusBar();
        QCOMPARE(form().StatusPanels[1]->frameShadow(), QFrame::Sunken);
        // The caret panel follows the caret without waiting for the timer.
        editor()->setCaretOffset(1);
        QTRY_COMPARE(form().StatusPanels[5]->text(), QStringLiteral("K: 2, W: 1"));
        QVERIFY(form().windowTitle().startsWith(QStringLiteral("Mirex ")));
    }

    // Keys and caret moves whose size and caret texts fit their panels ask nothing of the window's layout
    // (its docks are not set again on every key); a caret text that no longer fits widens its panel,
    // and every panel shows its whole text.
    void statusPanelsFollowWithoutLayingOutTheWindow() {
        setText(QStringLiteral("abc\ndef"));
        editor()->setCaretOffset(1);
        editor()->setFocus();
        QWidget* keys = editor()->focusProxy();
        // A first round shows every text the counted round shows again (the first key also brings the
        // modified marks and enables Undo, which re-lays the tool bar: not what is counted here).
        const auto round = [&] {
            QTest::keyClick(keys, Qt::Key_Y);
            QTRY_COMPARE(form().StatusPanels[5]->text(), QStringLiteral("K: 3, W: 1"));
            QTest::keyClick(keys, Qt::Key_Down);
            QTRY_COMPARE(form().StatusPanels[5]->text(), QStringLiteral("K: 3, W: 2"));
            QTest::keyClick(keys, Qt::Key_Up);
            QTest::keyClick(keys, Qt::Key_Backspace);
            QTRY_COMPARE(form().StatusPanels[5]->text(), QStringLiteral("K: 2, W: 1"));
        };
        round();
        commands().UpdateActions();
        // The window's own idle work may re-lay something once meanwhile: one round of the few asks
        // nothing. Before the panels were held, every key did.
        int requests = -1;
        for (int tries = 0; tries < 3 && requests != 0; ++tries) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            requests = 0;
            testsupport::EventCounter counter(&form(), QEvent::LayoutRequest, &requests);
            round();
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(requests, 0);
        QCOMPARE(text(), QStringLiteral("abc\ndef"));
        setText(QString(200000, QLatin1Char('\n')) + QString(123456, QLatin1Char('a')));
        commands().UpdateStatusBar();
        QCOMPARE(form().StatusPanels[5]->text(), QStringLiteral("K: 123457, W: 200001"));
        for (int i = 1; i < 6; ++i) {
            QLabel* panel = form().StatusPanels[i];
            QTRY_VERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                         qPrintable(panel->text()));
        }
    }

    // A key shows the caret's line first: unfolded when it lay in a folded block, scrolled to when it was
    // off screen. A line that shows already is left as it is, and the key repaints only the rows it
    // changed, not the whole text area.
    void keysShowTheCaretsLineAndRepaintOnlyWhatChanged_data() {
        // Setup 3 builds 31000 lines and turns on word wrap. The other setups use 300 unwrapped
        // lines.
        QTest::addColumn<int>("setup"); // 0 shown, 1 scrolled away, 2 folded away, 3 shown, wrapped lazily
        QTest::addRow("caret's line on screen") << 0;
        QTest::addRow("caret's line scrolled away") << 1;
        QTest::addRow("caret's line folded away") << 2;
        QTest::addRow("caret's line on screen, a long page wrapped") << 3;
    }
    void keysShowTheCaretsLineAndRepaintOnlyWhatChanged() {
        QFETCH(int, setup);
        QString page = QStringLiteral("<html>\n<body>\n<div>\n");
        for (int i = 0; i < (setup == 3 ? 31000 : 300); ++i)
            page += QStringLiteral("<p>line %1</p>\n").arg(i);
        page += QStringLiteral("</div>\n</body>\n</html>\n");
        setText(page);
        platform::EditView* e = editor();
        if (setup == 3) e->setWrap(platform::EditWrap::Word);
        const int last = e->editDocument()->lineCount() - 1;
        const int inFold = 10;
        e->setCaretOffset(
            e->editDocument()->positions().offsetFromLineCharacter(setup == 2 ? inFold : last, 0));
        e->ensureCaretVisible();
        e->setFocus();
        QWidget* keys = e->focusProxy();
        QWidget* area = e->textArea();
        QTRY_VERIFY(e->isLineShown(setup == 2 ? inFold : last));
        // Scrolling to the top after the caret was made visible leaves the caret's line off
        // screen. The comparison below confirms which setups start with the line hidden.
        if (setup == 1) e->setFirstVisibleLine(0);
        if (setup == 2) QVERIFY(e->foldTopAround(inFold));
        const int caretLine = e->caretLineCharacter().line;
        QCOMPARE(e->isLineShown(caretLine), setup == 0 || setup == 3);
        // Let every paint the setting up asked for go, then count those of the key.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        int wholePaints = 0, paints = 0;
        // Counts every paint of the text area and, separately, those whose rectangle is at least
        // half the area's height, taken here as whole-area repaints. It returns false so that
        // every paint still happens.
        struct PaintWatch : QObject {
            QWidget* area;
            int *whole, *all;
            bool eventFilter(QObject* o, QEvent* ev) override {
                if (o == area && ev->type() == QEvent::Paint) {
                    ++*all;
                    if (static_cast<QPaintEvent*>(ev)->rect().height() >= area->height() / 2) ++*whole;
                }
                return false;
            }
        } watch;
        watch.area = area;
        watch.whole = &wholePaints;
        watch.all = &paints;
        area->installEventFilter(&watch);
        // The caret is at character 0, so "z" becomes the first character of the caret's line,
        // which is what the checks below read back.
        QTest::keyClick(keys, Qt::Key_Z);
        QTRY_VERIFY(paints > 0);
        QApplication::processEvents();
        area->removeEventFilter(&watch);
        QCOMPARE(e->caretLineCharacter().line, caretLine);
        QVERIFY(e->isLineShown(caretLine));
        QVERIFY(text().split(u'\n').at(caretLine).startsWith(u'z'));
        // Only when the line was on screen already must no large repaint happen. Scrolling to the
        // line or unfolding it changes what the area shows.
        if (setup == 0 || setup == 3) QCOMPARE(wholePaints, 0);
    }

    // Typing past the right edge of a line that is not wrapped moves the view sideways, and each move
    // repaints the whole text area: the moves come in long steps, far fewer than one every few keys.
    void typingPastTheRightEdgeMovesTheViewInLongSteps() {
        QString page;
        for (int i = 0; i < 300; ++i) page += QStringLiteral("<p>line %1</p>\n").arg(i);
        setText(page);
        platform::EditView* e = editor();
        e->setWrap(platform::EditWrap::None);
        e->setFocus();
        QWidget* keys = e->focusProxy();
        QWidget* area = e->textArea();
        e->setCaretOffset(e->editDocument()->positions().offsetFromLineCharacter(e->editDocument()->lineCount() - 1, 0));
        e->ensureCaretVisible();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        // The number of 'z' characters that fit across the area, with the divisor kept at least 1
        // against a zero-width font. For example, an 800-pixel area with 8-pixel letters gives 100
        // columns.
        const int columns = area->width() / std::max(1, QFontMetrics(area->font()).horizontalAdvance(QLatin1Char('z')));
        QVERIFY(columns > 10);
        // A whole repaint here must cover at least half the area's width and half its height.
        struct PaintWatch : QObject {
            QWidget* area;
            int whole = 0;
            bool eventFilter(QObject* o, QEvent* ev) override {
                if (o == area && ev->type() == QEvent::Paint &&
                    static_cast<QPaintEvent*>(ev)->rect().width() >= area->width() / 2 &&
                    static_cast<QPaintEvent*>(ev)->rect().height() >= area->height() / 2)
                    ++whole;
                return false;
            }
        } watch;
        watch.area = area;
        // Up to the edge first: these keys move nothing.
        for (int i = 0; i < columns; ++i) QTest::keyClick(keys, Qt::Key_Z);
        QApplication::processEvents();
        area->installEventFilter(&watch);
        // Twice the visible columns are typed past the edge, with events processed after each key
        // so that every scroll and paint happens in turn.
        const int pastTheEdge = 2 * columns;
        for (int i = 0; i < pastTheEdge; ++i) {
            QTest::keyClick(keys, Qt::Key_Z);
            QApplication::processEvents();
        }
        area->removeEventFilter(&watch);
        // The last line held nothing, so it must now end with all 3 × columns letters typed.
        QVERIFY(text().endsWith(QString(3 * columns, QLatin1Char('z'))));
        QVERIFY2(watch.whole >= 1, "the view never moved sideways");
        // At most one whole repaint per 8 keys. With 100 columns, the 200 keys past the edge may
        // bring no more than 25.
        QVERIFY2(watch.whole * 8 <= pastTheEdge,
                 qPrintable(QStringLiteral("%1 whole repaints for %2 keys").arg(watch.whole).arg(pastTheEdge)));
    }

    void goesToLine_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("line");
        QTest::addRow("a line") << "2" << 1;
        QTest::addRow("zero") << "0" << 3;
        QTest::addRow("text") << "abc" << 3;
        QTest::addRow("beyond the end") << "99" << 3;
    }
    void goesToLine() {
        QFETCH(QString, answer);
        QFETCH(int, line);
        setText(QStringLiteral("a\nb\nc\nd"));
        editor()->setCaretOffset(0);
        ScriptedDialogs script;
        // The checks sit in a lambda that is called at once because a failing QCOMPARE returns
        // from its enclosing function. The outer lambda must still return its answer.
        script.drive([&](platform::DialogRequest& r) {
            [&] {
                QCOMPARE(r.caption, QStringLiteral("Idź do..."));
                QCOMPARE(r.text, QStringLiteral("Podaj numer linii (1-4)"));
                // The dialog is offered the line count, 4, as its starting text.
                QCOMPARE(r.inputText, QStringLiteral("4"));
            }();
            return typed(answer);
        });
        run("srGoTo");
        QCOMPARE(editor()->caretLineCharacter().line, line == 3 ? 3 : line);
        // Cancel stays.
        ScriptedDialogs cancel;
        // Answering Cancel must leave the caret where it was.
        cancel.answer(IDCANCEL);
        editor()->setCaretOffset(0);
        run("srGoTo");
        QCOMPARE(editor()->caretOffset(), 0);
    }

    void searchesWithRegularExpressions() {
        setText(QStringLiteral("Kot i kot.\nkotek KOT"));
        // A selection of one line becomes the search text; one of two lines does not.
        editor()->setSelectionOffsets(6, 9);
        run("srSearch");
        TfrmFindReplace* find = commands().FindDialog();
        QVERIFY(find);
        QCOMPARE(find->cbFind->currentText(), QStringLiteral("kot"));
        QVERIFY(find->chbRegExp->isChecked());
        find->close();
        editor()->setSelectionOffsets(0, 15);
        run("srSearch");
        QCOMPARE(find->cbFind->currentText(), QStringLiteral("kot"));

        // Case-sensitive and from the start, "k.t\b" skips "Kot" (upper case) and matches "kot" at
        // 6 to 9, before the full stop. "kotek" has no word boundary after its "t", and "KOT"
        // differs in case. F3 therefore finds nothing more and shows the end-of-search box.
        find->cbFind->setCurrentText(QStringLiteral("k.t\\b"));
        find->chbCase->setChecked(true);
        find->chbWholeWords->setChecked(false);
        find->chbFromCaret->setChecked(false);
        find->btnFind->click();
        int64_t a = 0, c = 0;
        editor()->selectionOffsets(a, c);
        QCOMPARE(std::make_pair(a, c), std::make_pair(int64_t(6), int64_t(9)));
        // Running the search stores the window's case option into the settings.
        QVERIFY(Settings().CaseSensitive);
        // F3 goes on, past the end it says so.
        ScriptedDialogs end;
        end.answerIf(QStringLiteral("Zakończono przeszukiwanie dokumentu."), IDOK);
        run("srSearchNext");
        QVERIFY(end.allUsed());
        QCOMPARE(end.seen().back().caption, QStringLiteral("Znajdź/zastąp"));
        // A bad expression is told with its position, and nothing is searched.
        ScriptedDialogs bad;
        // The box for the bad expression is answered only when its text holds the position given.
        // No search runs, so the selection is not checked again.
        bad.answerIf(QStringLiteral("(pozycja 5)"), IDOK);
        find->cbFind->setCurrentText(QStringLiteral("kot("));
        find->btnFind->click();
        QVERIFY(bad.allUsed());
        find->close();
    }

    // The find window over the main window: Enter searches, Escape closes, its Alt keys are its own.
    void findWindowTakesEnterAndEscape() {
        setText(QStringLiteral("alfa beta alfa"));
        editor()->setCaretOffset(0);
        run("srSearchAndReplace");
        TfrmFindReplace* find = commands().FindDialog();
        QVERIFY(find);
        QVERIFY(QTest::qWaitForWindowActive(find));
        // The find window must open centred somewhere over the main window. The message gives its
        // position on failure.
        QVERIFY2(form().frameGeometry().contains(find->frameGeometry().center()),
                 qPrintable(QStringLiteral("%1,%2").arg(find->x()).arg(find->y())));
        QCOMPARE(testsupport::MnemonicFaults(find), QStringList());
        find->cbFind->lineEdit()->clear();
        QTest::keyClicks(find->cbFind->lineEdit(), QStringLiteral("beta"));
        find->chbFromCaret->setChecked(true);
        // Enter in the search box searches from the caret at 0 and selects the first "beta". The
        // window stays open.
        QTest::keyClick(find->cbFind->lineEdit(), Qt::Key_Return);
        QCOMPARE(editor()->selectedText(), QStringLiteral("beta"));
        QVERIFY(find->isVisible());
        QTest::keyClick(find->cbFind->lineEdit(), Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        // Opening the search again brings back the same dialog object. Its mnemonics are checked a
        // second time once shown again.
        run("srSearch");
        QCOMPARE(testsupport::MnemonicFaults(find), QStringList());
        find->close();
    }

    void replacesAllInOneUndoStep() {
        setText(QStringLiteral("a1 b22 c333"));
        run("srSearchAndReplace");
        TfrmFindReplace* find = commands().FindDialog();
        QVERIFY(find->btnReplaceAll->isVisible());
        // "\2\1" writes the digits before the letter, so a1, b22 and c333 become 1a, 22b and 333c.
        // The single undo after it restores all three replacements at once.
        find->cbFind->setCurrentText(QStringLiteral("([a-z])(\\d+)"));
        find->edReplace->setText(QStringLiteral("\\2\\1"));
        find->chbSelectionOnly->setChecked(false);
        find->btnReplaceAll->click();
        QCOMPARE(text(), QStringLiteral("1a 22b 333c"));
        editor()->undo();
        QCOMPARE(text(), QStringLiteral("a1 b22 c333"));
        // One at a time: the match under the caret first.
        editor()->setCaretOffset(0);
        // Searching from the caret at 0, "b2+" selects "b22" at offset 3. Replace puts "X" in its
        // place and then looks for the next match. Finding none, it shows the end-of-search box
        // answered here.
        find->cbFind->setCurrentText(QStringLiteral("b2+"));
        find->edReplace->setText(QStringLiteral("X"));
        find->chbFromCaret->setChecked(true);
        find->btnFind->click();
        ScriptedDialogs end;
        end.answerIf(QStringLiteral("Zakończono przeszukiwanie dokumentu."), IDOK);
        find->btnReplace->click();
        QCOMPARE(text(), QStringLiteral("a1 X c333"));
        QVERIFY(end.allUsed());
        find->close();
    }

    void findNextStepsThroughTheMatches() {
        // Letters of two, three and four bytes before the matches: where the search finds them in the
        // editor's bytes must be where they stand in the text. Plain text and expressions alike, both ways,
        // and again after an edit moved them.
        const QString t = QStringLiteral("\u017C kot \u65E5\u672C kot \U0001F600 Kot kotek");
        // With default options the search ignores case, so "Kot" and "kotek" count as matches. The
        // expected offsets come from QString's own case-insensitive search, in UTF-16 units, where
        // the emoji takes two units.
        for (const bool regex : {false, true}) {
            TSearchOptions o;
            o.RegularExpression = regex;
            for (const QString& prefix : {QString(), QStringLiteral("kot \u0105 ")}) {
                setText(prefix + t);
                const QString all = text();
                QList<qsizetype> want;
                for (qsizetype at = all.indexOf(QStringLiteral("kot"), 0, Qt::CaseInsensitive); at >= 0;
                     at = all.indexOf(QStringLiteral("kot"), at + 3, Qt::CaseInsensitive))
                    want << at;
                for (const bool backwards : {false, true}) {
                    // Backwards, the caret is moved to the start of each found match so the next
                    // search looks before it. The collected offsets are then reversed to compare
                    // with the ascending list.
                    editor()->setCaretOffset(backwards ? all.size() : 0);
                    QList<qsizetype> got;
                    for (qsizetype i = 0; i < want.size(); ++i) {
                        QVERIFY(commands().FindNext(QStringLiteral("kot"), o, backwards));
                        int64_t anchor = 0, caret = 0;
                        editor()->selectionOffsets(anchor, caret);
                        QCOMPARE(std::max(anchor, caret) - std::min(anchor, caret), int64_t(3));
                        got << qsizetype(std::min(anchor, caret));
                        if (backwards)
                            editor()->setCaretOffset(std::min(anchor, caret));
                    }
                    if (backwards)
                        std::reverse(got.begin(), got.end());
                    QCOMPARE(got, want);
                    ScriptedDialogs end;
                    end.answerIf(QStringLiteral("Zako\u0144czono przeszukiwanie dokumentu."), IDOK);
                    // After the last match one more search fails and shows the end-of-search box.
                    // It does not wrap round.
                    QVERIFY(!commands().FindNext(QStringLiteral("kot"), o, backwards));
                    QVERIFY(end.allUsed());
                }
            }
        }
    }

    void foundLinesGoToTheResultsWhileCollecting() {
        setText(QStringLiteral("x\ny kot\nz"));
        editor()->setCaretOffset(0);
        // A nonzero SearchTag makes the search collect found lines into the results panel, as the
        // test name has it.
        commands().SearchTag = 88;
        TSearchOptions o;
        QVERIFY(commands().FindNext(QStringLiteral("kot"), o, false));
        QVERIFY(!commands().FindNext(QStringLiteral("kot"), o, false)); // no box while collecting
        editor()->setCaretOffset(text().size());
        // Searching backwards from the end finds the same match again. Its line must still be
        // listed just once in the results.
        QVERIFY(commands().FindNext(QStringLiteral("kot"), o, true));
        const QStringList lines = form().Commands()->pnValidator()->Lines();
        QCOMPARE(lines.count(QStringLiteral(" -> Linia: 2")), 1);
        // Back to 0, so searches no longer collect.
        commands().SearchTag = 0;
    }

    void farFindStylesThePageWithTheWindowAnswering() {
        // A page just set, styled no further than its top, the one match in its last line: the page is
        // styled through the match before it shows, and the window's timers run meanwhile (the widget
        // would otherwise style all of it in one go as it paints the match).
        QString page;
        for (int i = 0; i < 300000; ++i)
            page += QStringLiteral("<p class=\"x\">line <b>%1</b><!-- c --></p>\n").arg(i);
        page += QStringLiteral("<p>igla</p>\n");
        setText(page);
        editor()->setCaretOffset(0);
        // A zero-interval timer ticks only when events are processed. Because FindNext runs on
        // this thread, any tick counted means the search let the event loop run while it styled
        // the page.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        TSearchOptions o;
        o.RegularExpression = false;
        QVERIFY(commands().FindNext(QStringLiteral("igla"), o, false));
        timer.stop();
        QCOMPARE(editor()->selectedText(), QStringLiteral("igla"));
        QVERIFY2(ticks > 0, "the window ran no event while the page was styled for the match");
    }

    void longFindIsCancelledFromItsNotice() {
        // Each place reads the rest of its line and never finds "yyy": the search would run for hours.
        const QString line = QStringLiteral("<p>") + QStringLiteral("ab ").repeated(3000) + QStringLiteral("</p>\n");
        setText(line.repeated(300) + QStringLiteral("<p>MARK</p>\n"));
        editor()->setSelectionOffsets(5, 9);
        TSearchOptions o;
        o.RegularExpression = true;
        // No answer is scripted, so no message box is expected to appear during the cancelled
        // search.
        ScriptedDialogs none; // no box: neither the end of the search nor an error
        bool secondRefused = false;
        QTimer watch;
        watch.setInterval(20);
        // Every 20 ms the timer looks up the busy notice by its object name. Once the notice
        // shows, the timer stops itself, asks for a second search, and clicks the notice's button.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* notice = form().findChild<QProgressDialog*>(QStringLiteral("SearchBusyNotice"));
            if (!notice || !notice->isVisible())
                return;
            watch.stop();
            // One search at a time: another asked for meanwhile does nothing.
            secondRefused = !commands().FindNext(QStringLiteral("MARK"), o, false);
            auto* cancel = notice->findChild<QPushButton*>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Anuluj"));
            cancel->click();
        });
        watch.start();
        QVERIFY(!commands().FindNext(QStringLiteral("(?=[^<]*[yz]{3})ab"), o, false));
        QVERIFY(secondRefused);
        // A cancelled search returns false, raises the cancelled flag and keeps the old selection,
        // 5 to 9.
        QVERIFY(commands().SearchCancelled());
        int64_t anchor = 0, caret = 0;
        editor()->selectionOffsets(anchor, caret);
        QCOMPARE(anchor, int64_t(5));
        QCOMPARE(caret, int64_t(9));
        // The next search runs as ever.
        QVERIFY(commands().FindNext(QStringLiteral("MA[R]K"), o, false));
        // The next search clears the cancelled flag and selects "MARK".
        QVERIFY(!commands().SearchCancelled());
        QCOMPARE(editor()->selectedText(), QStringLiteral("MARK"));
    }

    void textToolsAreOneUndoStep() {
        setText(QStringLiteral("ala ma kota\r\n"));
        // Offsets 0 to 11 cover the whole line apart from its CRLF. Each word gets an upper-case
        // first letter, and one undo brings the whole change back.
        editor()->setSelectionOffsets(0, 11);
        run("edtToAsName");
        QCOMPARE(text(), QStringLiteral("Ala Ma Kota\r\n"));
        editor()->undo();
        QCOMPARE(text(), QStringLiteral("ala ma kota\r\n"));
        // Selection, else everything.
        setText(QStringLiteral("a  b\r\n\r\nc   d"));
        run("edtDelSpaces");
        QCOMPARE(text(), QStringLiteral("a b\r\n\r\nc d"));
        run("edtDelEmptyLines");
        QCOMPARE(text(), QStringLiteral("a b\r\nc d"));
        // The whole text.
        setText(QStringLiteral("<p class=\"x\">t</p>"));
        // Only tag and attribute names are raised to upper case. The attribute value "x" and the
        // text "t" stay as they are.
        run("edtMarkToUpper");
        QCOMPARE(text(), QStringLiteral("<P CLASS=\"x\">t</P>"));
        // An empty selection changes nothing.
        setText(QStringLiteral("abc"));
        run("edtToUpper");
        QCOMPARE(text(), QStringLiteral("abc"));
    }

    void polishLettersNeedEqualSettings() {
        setText(QStringLiteral("żółw"));
        editor()->setSelectionOffsets(0, 4);
        run("edtDelPolishChar");
        QCOMPARE(text(), QStringLiteral("zolw"));
        // Dropping the last character of the destination string leaves the two conversion strings
        // of unequal length. The action becomes disabled, and calling the command directly shows
        // the box about their lengths.
        Settings().DstCharacters.chop(1);
        commands().UpdateActions();
        QVERIFY(!form().Action(QStringLiteral("edtDelPolishChar"))->isEnabled());
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Ciągi konwertujące mają różną długość. Sprawdź plik konfiguracyjny."), IDOK);
        commands().RemovePolishLetters();
        QVERIFY(script.allUsed());
    }

    void lineLengthAsksAndWraps() {
        setText(QStringLiteral("aaa bbb ccc"));
        {
            ScriptedDialogs script;
            script.answer(typed(QStringLiteral("7")));
            run("edtSetLineLength");
        }
        // A length of 7 breaks "aaa bbb ccc" after "aaa bbb" with CRLF.
        QCOMPARE(text(), QStringLiteral("aaa bbb\r\nccc"));
        // A negative length is refused with the box scripted here.
        ScriptedDialogs bad;
        bad.answer(typed(QStringLiteral("-3")));
        bad.answerIf(QStringLiteral("Podana długość jest nieprawidłowa!"), IDOK);
        run("edtSetLineLength");
        QVERIFY(bad.allUsed());
    }

    void middleButtonSelectsBetweenQuotes() {
        setText(QStringLiteral("<a href=\"page.html\">"));
        QWidget* area = editor()->textArea();
        const int y = editor()->lineMiddleY(0);
        QPoint at;
        for (int x = 0; x < area->width() && at.isNull(); ++x)
            if (platform::offsetAt(*editor(), QPoint(x, y)) == 12)
                at = QPoint(x, y);
        QVERIFY(!at.isNull());
        QTest::mouseClick(area, Qt::MiddleButton, Qt::NoModifier, at);
        QCOMPARE(editor()->selectedText(), QStringLiteral("page.html"));
        // With Ctrl held, the selection takes in the quotes too.
        QTest::mouseClick(area, Qt::MiddleButton, Qt::ControlModifier, at);
        QCOMPARE(editor()->selectedText(), QStringLiteral("\"page.html\""));
        QCOMPARE(text(), QStringLiteral("<a href=\"page.html\">")); // nothing pasted
    }

    void commentsAndBookmarks() {
        setText(QStringLiteral("a\nb\n"), QStringLiteral("PHP"));
        // Offsets 0 to 3 reach into the second line, so both lines get the PHP line comment.
        // Running the command again removes it from both.
        editor()->setSelectionOffsets(0, 3);
        run("commComment");
        QCOMPARE(text(), QStringLiteral("// a\n// b\n"));
        run("commComment");
        QCOMPARE(text(), QStringLiteral("a\nb\n"));
        setText(QStringLiteral(""), QStringLiteral("HTML"));
        // In an empty HTML document the block comment command inserts a comment holding its
        // placeholder word.
        run("commBlock");
        QCOMPARE(text(), QStringLiteral("<!-- Komentarz -->"));

        setText(QStringLiteral("1\n2\n3\n4"));
        editor()->setCaretOffset(2);
        run("srNewBook");
        editor()->setCaretOffset(6);
        run("srNewBook");
        editor()->setCaretOffset(0);
        run("srNextBook");
        QCOMPARE(editor()->caretLineCharacter().line, 1);
        run("srNextBook");
        QCOMPARE(editor()->caretLineCharacter().line, 3);
        run("srPrevBook");
        QCOMPARE(editor()->caretLineCharacter().line, 1);
        run("srClearAll");
        QVERIFY(!platform::hasLineBookmark(*editor(), 1));
    }

    void callTipsShowForTheWordAtTheCaret() {
        Settings().EnableAutoHints = true;
        form().SetDocumentLanguage(form().ActiveTab(), QStringLiteral("CSS"));
        // The CSS property "float" before the caret brings a call tip. The unknown word "nothing"
        // brings none.
        setText(QStringLiteral("p { float"), QStringLiteral("CSS"));
        run("edtShowTips");
        QVERIFY(platform::isCallTipActive(*editor()));
        platform::cancelCallTip(*editor());
        setText(QStringLiteral("p { nothing"), QStringLiteral("CSS"));
        run("edtShowTips");
        QVERIFY(!platform::isCallTipActive(*editor()));
    }

    void shortcutsHaveOneOwner() {
        // Each key runs one action; F6 stays with the entry that comes first in the menus.
        QHash<QKeySequence, QString> owner;
        for (QAction* a : form().Actions()) {
            if (a->shortcut().isEmpty())
                continue;
            QVERIFY2(!owner.contains(a->shortcut()),
                     qPrintable(a->objectName() + QStringLiteral(" and ") + owner.value(a->shortcut())));
            owner.insert(a->shortcut(), a->objectName());
            if (a->shortcutContext() == Qt::WindowShortcut)
                QVERIFY2(!editor()->bindsKey(a->shortcut()[0].toCombined()), qPrintable(a->objectName()));
        }
        QCOMPARE(owner.value(QKeySequence(Qt::Key_F6)), QStringLiteral("actToggleView"));
        // The results action keeps F6 as its design key, yet has no shortcut in use.
        QVERIFY(form().Action(QStringLiteral("actShowResults"))->shortcut().isEmpty());
        // The design-time keys of the actions there are (the side-panel, about, link and image actions
        // come with their own units).
        const std::pair<const char*, const char*> design[] = {
            {"actNewFile", "Ctrl+N"}, {"actOpenFile", "Ctrl+O"}, {"actReOpen", "Ctrl+Shift+O"}, {"actSaveFile", "Ctrl+S"},
            {"actSaveAllFiles", "Ctrl+Shift+S"}, {"actCloseFile", "Ctrl+W"}, {"actCloseAllFiles", "Ctrl+Shift+W"},
            {"edtCopy", "Ctrl+C"}, {"edtCut", "Ctrl+X"}, {"edtPaste", "Ctrl+V"}, {"edtSelectAll", "Ctrl+A"},
            {"edtUndo", "Ctrl+Z"}, {"edtRedo", "Ctrl+Shift+Z"}, {"actCloseProgram", "Alt+F4"}, {"hlpMainHelp", "F1"},
            {"hlpAbout", "Shift+F1"}, {"mkBold", "Ctrl+Shift+B"}, {"mkStrong", "Ctrl+B"}, {"mkEmphasis", "Ctrl+I"},
            {"mkHead1", "Ctrl+1"}, {"mkHead6", "Ctrl+6"}, {"mkPara", "Ctrl+P"}, {"mkDiv", "Ctrl+D"}, {"insBR", "Ctrl+Return"},
            {"entNBSP", "Ctrl+Space"}, {"entCopy", "Ctrl+8"}, {"entLeft", "Ctrl+,"}, {"entRight", "Ctrl+."},
            {"usAddIndent", "Tab"}, {"usDelIndent", "Shift+Tab"}, {"entAmper", "Ctrl+7"}, {"entNdash", "Ctrl+-"},
            {"tabRow", "Ctrl+R"}, {"tabTD", "Ctrl+E"}, {"tabImportTable", "Ctrl+T"}, {"insListItem", "Ctrl+L"},
            {"insAnchor", "Ctrl+J"}, {"insLink", "Ctrl+M"}, {"insGraph", "Ctrl+G"}, {"insColor", "Ctrl+K"},
            {"srSearch", "Ctrl+F"}, {"srSearchAndReplace", "Ctrl+Shift+R"}, {"srSearchNext", "F3"},
            {"actValidate", "Ctrl+Shift+V"}, {"actSetCodePage", "F4"}, {"actShowInExt", "F9"}, {"actShowInInt", "F8"},
            {"usShowTree", "F2"}, {"qtPLQuota", "Ctrl+Shift+'"}, {"actShowCode", "F7"}, {"actRefreshPreview", "F5"},
            {"usNextPage", "Ctrl+Tab"}, {"usPrevPage", "Ctrl+Shift+Tab"}, {"edtShowTips", "Ctrl+Shift+Space"},
            {"actShowResults", "F6"}, {"srAdvSearch", "Ctrl+Shift+F"}, {"insLastInsert", "Ctrl+Y"}, {"actToggleView", "F6"}};
        // Actions this window lacks are skipped. Each one present must report the design key
        // listed.
        for (const auto& [name, key] : design)
            if (form().Action(QString::fromLatin1(name)))
                QVERIFY2(form().DesignShortcut(QString::fromLatin1(name)) == QKeySequence(QString::fromLatin1(key)), name);
        QCOMPARE(form().DesignShortcut(QStringLiteral("actShowResults")), QKeySequence(Qt::Key_F6));
        QCOMPARE(form().DesignShortcut(QStringLiteral("edtShowTips")), QKeySequence(QStringLiteral("Ctrl+Shift+Space")));
        QCOMPARE(form().DesignShortcut(QStringLiteral("srSearchAndReplace")), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
        QCOMPARE(form().DesignShortcut(QStringLiteral("usAddIndent")), QKeySequence(Qt::Key_Tab));
        // Tab stays a typed tab in the editor.
        setText(QStringLiteral("a"));
        editor()->setCaretOffset(0);
        // Tab must insert something before "a" rather than run the indent action that has Tab as
        // its design key.
        QTest::keyClick(editor()->focusProxy(), Qt::Key_Tab);
        QVERIFY2(text().endsWith(QStringLiteral("a")) && text().size() > 1, qPrintable(text()));
        QVERIFY(!form().Action(QStringLiteral("srIncSearch"))->isEnabled());
    }

    void outlineTreeOfAPage() {
        QTreeView tree;
        const QString page = QStringLiteral("<html><body><p>a<br/>b</p><img src=\"x.png\" /></body></html>");
        // The last argument expands the whole outline. With false, only the root row, showing the
        // path passed in, is expanded.
        BuildDocumentOutline(QStringLiteral("/w/index.html"), page, QStringLiteral("HTML"), &tree, false);
        const QAbstractItemModel* model = tree.model();
        QCOMPARE(model->rowCount(), 1);
        const QModelIndex root = model->index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("/w/index.html"));
        QVERIFY(qvariant_cast<QIcon>(root.data(Qt::DecorationRole)).cacheKey() == OutlineImage(oiRoot).cacheKey());
        QVERIFY(tree.isExpanded(root));
        const QModelIndex html = model->index(0, 0, root);
        QVERIFY(!tree.isExpanded(html));
        QCOMPARE(html.parent(), root);
        // The two user roles hold the tag's first and last character, counted from 1: "<html>"
        // spans 1 to 6. The labels show the same range, as for the image at 0-based 26 to 44,
        // shown as "<27 - 45>".
        QCOMPARE(html.data(Qt::UserRole).toLongLong(), 1);
        QCOMPARE(html.data(Qt::UserRole + 1).toLongLong(), 6);
        const QModelIndex body = model->index(0, 0, html);
        // The body's children are the paragraph and the image. The line break nests under the
        // paragraph, whose label also carries the text after its tag.
        QCOMPARE(model->rowCount(body), 2);
        QVERIFY(!model->index(2, 0, body).isValid());
        const QModelIndex img = model->index(1, 0, body);
        QCOMPARE(img.parent(), body);
        QCOMPARE(img.data().toString(), QStringLiteral("<img src=\"x.png\" /> <27 - 45>"));
        QVERIFY(!model->hasChildren(img));
        // A node with children gets the parent icon, and a leaf gets the empty one.
        QVERIFY(qvariant_cast<QIcon>(model->index(0, 0, body).data(Qt::DecorationRole)).cacheKey() == OutlineImage(oiParent).cacheKey());
        QVERIFY(qvariant_cast<QIcon>(img.data(Qt::DecorationRole)).cacheKey() == OutlineImage(oiEmpty).cacheKey());
        // The paragraph and its one child.
        const QModelIndex p = model->index(0, 0, body);
        QCOMPARE(p.data().toString(), QStringLiteral("<p> a <13 - 15>"));
        QCOMPARE(model->index(0, 0, p).data().toString(), QStringLiteral("<br/> b <17 - 21>"));
        BuildDocumentOutline(QStringLiteral("x"), page, QStringLiteral("HTML"), &tree, true);
        // Rebuilding reuses the same model.
        QCOMPARE(tree.model(), model);
        QVERIFY(tree.isExpanded(model->index(0, 0, model->index(0, 0, model->index(0, 0)))));
        // A rebuilt outline starts collapsed but for its top level.
        BuildDocumentOutline(QStringLiteral("x"), page, QStringLiteral("HTML"), &tree, false);
        QVERIFY(!tree.isExpanded(model->index(0, 0, model->index(0, 0))));
        BuildDocumentOutline(QStringLiteral("x"), page, QStringLiteral("PHP"), &tree, true);
        // A PHP document gets an empty outline.
        QCOMPARE(model->rowCount(), 0);
    }

    // Every open "<i>" nests a level deeper: fully expanded and painted, such an outline stops expanding at
    // its depth limit rather than overflowing the view's layout.
    void outlineOfADeepPageExpandsToItsLimit() {
        QString page;
        // 60000 unclosed "<i>" tags nest one level deeper each, so walking the first child goes
        // down one level at every step.
        for (int k = 0; k < 60000; ++k)
            page += QStringLiteral("<i>");
        QTreeView tree;
        tree.resize(300, 200);
        tree.show();
        BuildDocumentOutline(QStringLiteral("x"), page, QStringLiteral("HTML"), &tree, true);
        const QAbstractItemModel* model = tree.model();
        QModelIndex node = model->index(0, 0);
        // Fully expanded, every level above kOutlineExpandDepth is open and the node at the limit
        // is not. Grabbing the tree paints it.
        for (int depth = 0; depth < kOutlineExpandDepth; ++depth) {
            QVERIFY2(tree.isExpanded(node), qPrintable(QString::number(depth)));
            node = model->index(0, 0, node);
        }
        QVERIFY(!tree.isExpanded(node));
        QVERIFY(!tree.grab().isNull());
        // A node below the limit expands alone.
        ExpandOutlineBranch(&tree, node);
        QVERIFY(tree.isExpanded(node));
        QVERIFY(!tree.isExpanded(model->index(0, 0, node)));
        tree.scrollTo(model->index(0, 0, node));
        QVERIFY(!tree.grab().isNull());
    }

    // The window with its status bar and a call tip, for a person to look at.
    void screenshotWithCallTip() {
        Settings().EnableAutoHints = true;
        // The page ends in "<a" so the caret sits on a tag for the tip.
        setText(QStringLiteral("<html>\r\n<head>\r\n<title>Strona</title>\r\n</head>\r\n<body>\r\n<p>Zażółć gęślą jaźń</p>\r\n<a"));
        run("edtShowTips");
        QVERIFY(platform::isCallTipActive(*editor()));
        commands().UpdateStatusBar();
        QImage shot = form().grab().toImage();
        // The call tip is a window of its own: paint it where it shows.
        QPainter p(&shot);
        // Every other visible top-level tooltip window is drawn onto the grabbed image at its own
        // screen position, mapped into the window's coordinates.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_form.get() && w->isVisible() && w->windowType() == Qt::ToolTip) {
                p.drawPixmap(m_form->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab());
            }
        p.end();
        // The image goes to an "artefacts" folder under the directory named by the environment
        // variable, or under the working directory when it is unset.
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR", QStringLiteral(".")) + QStringLiteral("/artefacts");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(shot.save(folder + QStringLiteral("/mirex2_status_calltip.png")));
        // The helper returns an empty reason when the image counts as painted.
        const QString why = testsupport::whyNotPainted(shot);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
};

// QTEST_MAIN creates the application and runs every private slot, each between init and cleanup.
// The class is declared with Q_OBJECT in this .cpp, which is why the generated .moc file is
// included.
QTEST_MAIN(EditCommandsTest)
#include "test_edit_commands.moc"
