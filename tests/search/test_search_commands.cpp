// The Search menu on the real window (offscreen, boxes and dialogs answered through the dialog seam):
// find wrapping and the not-found box, replace all with its count as one undo step that keeps bookmarks,
// message lines and position marks with their text, a bad expression, replace in all open documents,
// go to line, the matching tag, bookmarks, folding, end-tag completion; and the file-type options form.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditParserForm.h"
#include "EditView.h"
#include "FindReplaceDialog.h"
#include "FlashLines.h"
#include "GoToLineForm.h"
#include "Options.h"
#include "Parsers.h"
#include "QuorinQEForm.h"
#include "Registry.h"
#include "SearchDocument.h"
#include "SearchEngine.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "StatusBarState.h"
#include "tabinfoclass.h"
#include "../support/ShippedWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

// Bits in the program's interface flag words. Setting this one turns on the question between
// documents in replace-in-all-open, and clearing the question's check box clears it again.
constexpr uint32_t kContinueMessage = 0x8000;  // flags3
// Set by the end-tag tests to turn completion on for their typing.
constexpr uint32_t kEndTagCompletion = 0x400;  // flags3
// Set in init so that go-to-line and matching-tag moves record flashed lines for FlashedLines to
// read.
constexpr uint32_t kFlashTargetLine = 0x400000; // flags4

// What Fill puts into the find or replace dialog. options replaces only the searchbyte::Options
// byte, and action picks the button pressed.
struct DialogFill {
    QString find;
    QString replace;
    uint8_t options = 0;
    TFindReplaceDialog::Action action = TFindReplaceDialog::Action::Find;
};

// A driver that fills the find or replace dialog and presses the button of the action.
ScriptedDialogs::Driver Fill(DialogFill fill, QString* title = nullptr)
{
    // Captures fill by value and title by pointer, so the string title points to must outlive the
    // script. Any dialog other than the find/replace dialog is answered with Cancel.
    return [fill, title](DialogRequest& r) {
        auto* d = qobject_cast<TFindReplaceDialog*>(r.dialog.data());
        if (!d)
            return DialogAnswer{platform::IDCANCEL, std::nullopt, std::nullopt};
        if (title)
            *title = d->windowTitle();
        d->SetSearchText(fill.find);
        d->SetReplaceText(fill.replace);
        // The other three option bytes are read back and kept, so only the options byte is
        // changed.
        std::array<uint8_t, 4> o = d->Options();
        o[searchbyte::Options] = fill.options;
        d->SetOptions(o);
        // Any action other than Find or Replace presses Replace All.
        QPushButton* button = fill.action == TFindReplaceDialog::Action::Find      ? d->FindBtn
                              : fill.action == TFindReplaceDialog::Action::Replace ? d->ReplaceBtn
                                                                                   : d->ReplaceAllBtn;
        if (!button)
            return DialogAnswer{platform::IDCANCEL, std::nullopt, std::nullopt};
        // The click runs the action inside the dialog. The IDOK returned only tells the seam how
        // the dialog ended.
        button->click();
        return DialogAnswer{platform::IDOK, std::nullopt, std::nullopt};
    };
}

// Fills the go-to-line form's two fields, copying the range label out first, and answers OK so
// that the form's own handling reads the fields.
ScriptedDialogs::Driver GoTo(QString line, QString character, QString* label = nullptr)
{
    return [line, character, label](DialogRequest& r) {
        auto* form = qobject_cast<TGoToLineForm*>(r.dialog.data());
        if (!form)
            return DialogAnswer{platform::IDCANCEL, std::nullopt, std::nullopt};
        if (label)
            *label = form->GoToLineLabel->text();
        form->GoToLineEdit->setText(line);
        form->GoToCharEdit->setText(character);
        return DialogAnswer{platform::IDOK, std::nullopt, std::nullopt};
    };
}

} // namespace

// Each test gets a fresh shipped window from init and closes it in cleanup. The temporary dir
// lives as long as the test object, so a later Open with the same file name overwrites the earlier
// file.
class SearchCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<TQuorinQEForm> form;

    QString Status() const { return form->StatusTextStatusBarLabel->text(); }
    // The active view of the window; Text() is that view's document, so both change when another
    // tab becomes current.
    platform::EditView* View() const { return form->activeview.data(); }
    platform::EditDocument* Text() const { return View()->editDocument(); }
    // The named action must exist and be enabled. A failed QVERIFY2 returns only from Run, and the
    // test continues with the failure already recorded.
    void Run(const char* command)
    {
        QAction* a = form->actions->action(QString::fromLatin1(command));
        QVERIFY2(a, command);
        QVERIFY2(a->isEnabled(), command);
        a->trigger();
    }
    // Writes the bytes to a file in the temporary folder and opens it as a new tab. Returns null
    // if the write is short or AddNewFileTab returns nonzero; otherwise AddNewFileTab fills opened
    // through parms.result.
    fileinfoclass* Open(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return nullptr;
        f.close();
        const StrStoreW file(path);
        fileinfoclass* opened = nullptr;
        AddNewFileTabParmClass parms;
        parms.filename = file.getString();
        parms.flags = 0x400;
        parms.result = &opened;
        if (form->AddNewFileTab(&parms) != 0)
            return nullptr;
        return opened;
    }
    int64_t Caret() const { return View()->caretOffset(); }
    // The lines of the active view that are flashed.
    QList<int> FlashedLines() const
    {
        QList<int> out;
        for (int i = 0; i < int(FlashLineList.getCount()); ++i) {
            const auto* entry = static_cast<const FlashLineClass*>(FlashLineList.getItem(i));
            if (entry->view == View() && !entry->done)
                out << entry->Line();
        }
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        form = testsupport::NewShippedWindow();
        QVERIFY(form);
        theprogram->interfaceinfo->flags4 |= kFlashTargetLine;
        // The flash list is global, so entries from earlier tests are cleared to keep FlashedLines
        // to this test's own moves.
        FlashLineList.clear(true);
    }
    void cleanup()
    {
        testsupport::CloseShippedWindow(form);
    }

    void findWrapsAndRepeatsAndSaysNotFound()
    {
        // The text has "alpha" at 0–5 and 11–16. From caret 13 there is no further match, so a
        // wrapping find starts again from the top and selects 0–5.
        QVERIFY(Open(QStringLiteral("a.html"), "alpha beta alpha\r\nend\r\n"));
        View()->setCaretOffset(13);  // inside the second "alpha"
        QString title;
        {
            ScriptedDialogs script;
            script.drive(Fill({QStringLiteral("alpha"), QString(), searchengine::WrapAround}, &title));
            Run("SearchFind");
        }
        QCOMPARE(title, QStringLiteral("Find Text"));
        // Past the end it went on from the top.
        int64_t anchor = 0, caret = 0;
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(anchor, 0);
        QCOMPARE(caret, 5);
        // Find Again goes on from 5 and reaches the second "alpha", at 11–16.
        Run("SearchFindAgain");
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(anchor, 11);
        QCOMPARE(caret, 16);
        // The other view carries the same search on.
        form->SyncSearchToOtherView(View());

        // Without wrapping the end is the end.
        {
            ScriptedDialogs script;
            // Options 0 leaves wrapping off. From 16 nothing follows, so the not-found box comes
            // up; its caption and instruction are checked through the last request the seam saw.
            script.drive(Fill({QStringLiteral("alpha"), QString(), 0}));
            script.answerIf(QStringLiteral("Search string 'alpha' not found"), platform::IDOK);
            Run("SearchFind");
            QCOMPARE(script.seen().back().caption, QStringLiteral("Tagsmith: Not Found"));
            QCOMPARE(script.seen().back().instruction, QStringLiteral("Search string not found."));
        }
        // Cancel changes nothing and shows nothing.
        {
            ScriptedDialogs script;
            // Cancelling the find dialog runs no search, so the selection from the previous find
            // stays.
            script.answer(platform::IDCANCEL);
            Run("SearchFind");
        }
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(caret, 16);
    }

    // With options 0 the search ignores case, so "Cat" counts too, giving three replacements.
    void replaceAllCountsAndIsOneUndoStepKeepingMarks()
    {
        const QString original = QStringLiteral("cat x\r\nCat y\r\ncat z\r\n");
        QVERIFY(Open(QStringLiteral("r.html"), original.toUtf8()));
        platform::EditDocument* doc = Text();
        QVERIFY(doc->setBookmark(3, 1));
        QVERIFY(doc->setLineMarkKind(2, platform::kLineMarkError));
        // Offset 11 is the "y" on the second line (7 for "cat x\r\n", plus 4). Each "cat" becoming
        // "lion" adds one character before it on its own line and one on the line above, so it
        // moves to 13.
        QVERIFY(doc->setMark(7, 11));  // the "y"
        QString title;
        {
            ScriptedDialogs script;
            script.drive(Fill({QStringLiteral("cat"), QStringLiteral("lion"), 0, TFindReplaceDialog::Action::ReplaceAll},
                              &title));
            script.answerIf(QStringLiteral("3 replacements made."), platform::IDOK);
            Run("SearchReplace");
            QCOMPARE(script.seen().back().caption, QStringLiteral("Tagsmith: Replace Results"));
        }
        QCOMPARE(title, QStringLiteral("Replace Text"));
        QCOMPARE(doc->text(), QStringLiteral("lion x\r\nlion y\r\nlion z\r\n"));
        QCOMPARE(form->searchoptions.replacecount, 3);
        QCOMPARE(doc->bookmarkLine(3), 1);
        QCOMPARE(doc->lineMarkKind(2), platform::kLineMarkError);
        QCOMPARE(doc->markOffset(7), 13);
        // A single undo gives back the original text, and nothing is left to undo, so the whole
        // replace all, including the open, was one undo step.
        doc->undo();
        QCOMPARE(doc->text(), original);
        QVERIFY(!doc->canUndo());
    }

    // A replace all over a document gives exactly the matches of the same search over its text, in UTF-16
    // offsets, inside a part of it too.
    void replaceAllOverADocumentIsTheSearchOfItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("replacement");
        const QString text = QStringLiteral("\U0001F600cat ż cat\r\nłCat cat\U0001F600 日cat\r\n(cat)");
        const QString x = QStringLiteral("x");
        QTest::addRow("plain") << text << QStringLiteral("cat") << 0 << 0 << 999 << x;
        QTest::addRow("whole words") << text << QStringLiteral("CAT") << int(searchengine::WholeWords) << -4 << 999 << x;
        QTest::addRow("case, a part") << text << QStringLiteral("cat") << int(searchengine::CaseSensitive) << 3 << 20 << x;
        // Range 4–13 begins inside the first "cat" (2–5 after the two-unit emoji), so that
        // occurrence is not part of the result, and the range ends at "ł" (13).
        QTest::addRow("part cuts a match") << text << QStringLiteral("cat") << 0 << 4 << 13 << x;
        QTest::addRow("non-ascii") << text << QStringLiteral("ż cat\r\nł") << int(searchengine::CaseSensitive) << 0
                                   << 999 << x;
        QTest::addRow("expression") << text << QStringLiteral("\\bc\\w+") << int(searchengine::RegularExpression)
                                    << 2 << 999 << x;
        // An expression with no expression character is searched in the bytes; a replacement with a group
        // and an escape still gets each match's text.
        QTest::addRow("literal expression") << text << QStringLiteral("cat") << int(searchengine::RegularExpression)
                                            << 0 << 999 << x;
        QTest::addRow("literal expression, groups in the replacement")
            << text << QStringLiteral("cat") << int(searchengine::RegularExpression) << 0 << 999
            << QStringLiteral("<$0>\\t\\0");
    }
    void replaceAllOverADocumentIsTheSearchOfItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(int, options);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, replacement);
        platform::EditDocument doc;
        doc.setText(text);
        // The same compiled pattern runs over the plain QString and over the document. Every
        // match's start, length and replacement text must agree.
        const searchengine::Pattern p = searchengine::compile(search, uint8_t(options));
        const auto expected = searchengine::replaceAll(p, text, replacement, from, to);
        const auto got = searchengine::replaceAll(p, doc, replacement, from, to);
        // A non-empty expected result keeps two empty lists from passing the comparison.
        QVERIFY(!expected.empty());
        QCOMPARE(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].start, expected[i].start);
            QCOMPARE(got[i].length, expected[i].length);
            QCOMPARE(got[i].text, expected[i].text);
        }
    }

    // Replace all that asks at each occurrence names the text found as the document holds it (its own
    // case, next to letters of two bytes), the same whether the search runs over the editor's bytes (plain
    // text) or over the text read (an expression), and replaces only the occurrences chosen.
    void replaceAllAskingNamesEachOccurrence_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("options");
        QTest::addRow("plain") << QStringLiteral("cat") << int(searchengine::PromptOnReplace);
        QTest::addRow("expression") << QStringLiteral("c.t")
                                    << int(searchengine::PromptOnReplace | searchengine::RegularExpression);
    }
    void replaceAllAskingNamesEachOccurrence()
    {
        QFETCH(QString, search);
        QFETCH(int, options);
        // Without CaseSensitive both the plain and the expression search find four occurrences:
        // "Cat", the "cat" after the two-byte "ż", "CAT" and the last "cat". Each question must
        // quote the text as the document holds it.
        QVERIFY(Open(QStringLiteral("a.html"), QStringLiteral("Cat żcat CAT\r\ncat\r\n").toUtf8()));
        {
            ScriptedDialogs script;
            script.drive(Fill({search, QStringLiteral("lion"), uint8_t(options), TFindReplaceDialog::Action::ReplaceAll}));
            script.answerIf(QStringLiteral("Replace this occurrence of 'Cat'?"), platform::IDYES);
            // Both questions about 'cat' have the same text and are answered in turn. The first is
            // answered No, and the second Cancel, which ends the run, so the last "cat" stays and
            // two replacements are reported.
            script.answerIf(QStringLiteral("Replace this occurrence of 'cat'?"), platform::IDNO);
            script.answerIf(QStringLiteral("Replace this occurrence of 'CAT'?"), platform::IDYES);
            script.answerIf(QStringLiteral("Replace this occurrence of 'cat'?"), platform::IDCANCEL);
            script.answerIf(QStringLiteral("2 replacements made."), platform::IDOK);
            Run("SearchReplace");
        }
        QCOMPARE(Text()->text(), QStringLiteral("lion żcat lion\r\ncat\r\n"));
    }

    // Find/Replace Next keeps the text it searched while the document is unchanged; after an edit it must
    // search the new text.
    // A page just opened, the one match in its last line: the page is styled through the match before it
    // shows, with the window's timers running meanwhile (the widget would otherwise style all of it in
    // one go as it paints the match), and the match is selected.
    void farFindStylesThePageWithTheWindowAnswering()
    {
        // 300000 lines, then "farmark" on the last line, so styling through to the match takes
        // long enough to notice.
        QByteArray page;
        for (int i = 0; i < 300000; ++i)
            page += "<p class=\"x\">line <b>" + QByteArray::number(i) + "</b><!-- c --></p>\r\n";
        page += "<p>farmark</p>\r\n";
        QVERIFY(Open(QStringLiteral("far.html"), page));
        View()->setCaretOffset(0);
        // A zero-interval timer counts each event-loop turn. ticks > 0 afterwards shows the window
        // handled events while the find styled the page.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        {
            ScriptedDialogs script;
            script.drive(Fill({QStringLiteral("farmark"), QString(), 0}));
            Run("SearchFind");
        }
        timer.stop();
        int64_t anchor = 0, caret = 0;
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(caret - anchor, int64_t(7));
        QCOMPARE(Text()->text().mid(qsizetype(anchor), 7), QStringLiteral("farmark"));
        QVERIFY2(ticks > 0, "the window ran no event while the page was styled for the match");
    }

    void findNextAfterAnEditSearchesTheNewText()
    {
        // "two" is at 2–5 in "x two". Inserting "two " at 0 gives "two x two", so Find Again from
        // 0 must select 0–3 and then 6–9. Finding at the old offsets would mean the old text was
        // still searched.
        QVERIFY(Open(QStringLiteral("n.html"), "x two\r\n"));
        {
            ScriptedDialogs script;
            script.drive(Fill({QStringLiteral("two"), QString(), 0}));
            Run("SearchFind");
        }
        int64_t anchor = 0, caret = 0;
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(anchor, 2);
        QCOMPARE(caret, 5);
        Text()->insertText(0, QStringLiteral("two "));
        View()->setCaretOffset(0);
        Run("SearchFindAgain");
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(anchor, 0);
        QCOMPARE(caret, 3);
        Run("SearchFindAgain");
        View()->selectionOffsets(anchor, caret);
        QCOMPARE(anchor, 6);
        QCOMPARE(caret, 9);
    }

    void replaceWithGroupsAndSingleReplace()
    {
        QVERIFY(Open(QStringLiteral("g.html"), "<b>one</b> <b>two</b>\r\n"));
        // The green notice of the open would hold the status bar for two seconds.
        form->Notices() = NoticeHold{};
        {
            ScriptedDialogs script;
            // Replace (not Replace All) changes only the first match, with \1 taking the captured
            // tag text.
            script.drive(Fill({QStringLiteral("<b>(\\w+)</b>"), QStringLiteral("<strong>\\1</strong>"),
                               searchengine::RegularExpression, TFindReplaceDialog::Action::Replace}));
            Run("SearchReplace");
        }
        // A single replace tells only the status bar.
        QCOMPARE(Status(), QStringLiteral("1 replacement made."));
        QCOMPARE(Text()->text(), QStringLiteral("<strong>one</strong> <b>two</b>\r\n"));
        // Find/Replace Next repeats the replace.
        Run("SearchFindAgain");
        QCOMPARE(Text()->text(), QStringLiteral("<strong>one</strong> <strong>two</strong>\r\n"));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("Search string '<b>(\\w+)</b>' not found"), platform::IDOK);
            // Both tags are replaced, so the next Find Again finds nothing and shows the not-found
            // box with the pattern.
            Run("SearchFindAgain");
        }
    }

    // "ab(c" has an unclosed group. The box must carry the caption, the position text "at
    // character 5:" and icon 0x10, and the document must not change.
    void badExpressionIsReportedWithItsPosition()
    {
        QVERIFY(Open(QStringLiteral("b.html"), "ab(c\r\n"));
        ScriptedDialogs script;
        script.drive(Fill({QStringLiteral("ab(c"), QStringLiteral("x"), searchengine::RegularExpression,
                           TFindReplaceDialog::Action::ReplaceAll}));
        script.answerIf(
            [](const DialogRequest& r) {
                return r.caption == QStringLiteral("Tagsmith: Invalid Regular Expression") &&
                       r.text.contains(QStringLiteral("at character 5:")) && r.icon == 0x10;
            },
            DialogAnswer{platform::IDOK, std::nullopt, std::nullopt}, QStringLiteral("the bad expression box"));
        Run("SearchReplace");
        QCOMPARE(Text()->text(), QStringLiteral("ab(c\r\n"));
    }

    void readOnlyDocumentRefusesReplace()
    {
        QVERIFY(Open(QStringLiteral("ro.html"), "cat\r\n"));
        // With the document read-only the command refuses at once, and only the status bar tells
        // why.
        Text()->setReadOnly(true);
        Run("SearchReplace");  // no dialog: the script would fail on one
        QCOMPARE(Status(), QStringLiteral("Cannot do this with a read-only document or view."));
        QCOMPARE(Text()->text(), QStringLiteral("cat\r\n"));
    }

    void replaceInAllOpenDocuments_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::newRow("without the continue question") << false;
        QTest::newRow("with the continue question") << true;
    }
    // Three documents, the second current. With the continue question on, the question after
    // one.html is answered Yes. The one after two.html is answered Yes with its check box cleared,
    // which turns the flag off, so three.html gets no question. Either way the results box
    // follows.
    void replaceInAllOpenDocuments()
    {
        QFETCH(bool, ask);
        fileinfoclass* one = Open(QStringLiteral("one.html"), "red red\r\n");
        fileinfoclass* two = Open(QStringLiteral("two.html"), "blue\r\n");
        fileinfoclass* three = Open(QStringLiteral("three.html"), "red\r\n");
        QVERIFY(one && two && three);
        QTabBar* tabs = form->GetCurrentTabControl();
        QVERIFY(tabs);
        // The current tab is set to two.html so the test can confirm that replace in all open
        // documents returns to it afterwards.
        form->SelectTab(tabs, two, 2 | 4);
        QCOMPARE(form->GetCurrentDocument(), two);
        if (ask)
            theprogram->interfaceinfo->flags3 |= kContinueMessage;
        else
            theprogram->interfaceinfo->flags3 &= ~kContinueMessage;
        const QString summary = QStringLiteral(
            "3 open documents\n3 visited documents\n2 documents with replacements\n1 document with no "
            "replacements\n3 total replacements");
        {
            ScriptedDialogs script;
            script.drive(Fill({QStringLiteral("red"), QStringLiteral("green"), 0, TFindReplaceDialog::Action::ReplaceAll}));
            if (ask) {
                script.answerIf(QStringLiteral("2 replacements made in \"one.html\"."), platform::IDYES);
                // The check box cleared: no more questions.
                script.answerIf(
                    [](const DialogRequest& r) {
                        return r.caption == QStringLiteral("Tagsmith: Continue to Next Document?") &&
                               r.verificationText == QStringLiteral("Show these continue/result messages") &&
                               r.text.startsWith(QStringLiteral("0 replacements made in \"two.html\".\n\n"));
                    },
                    DialogAnswer{platform::IDYES, false, std::nullopt}, QStringLiteral("the second question"));
            } else {
                script.answerIf(QStringLiteral("The replace results are..."), platform::IDOK);
            }
            if (ask)
                script.answerIf(QStringLiteral("The replace results are..."), platform::IDOK);
            Run("SearchReplaceAllOpen");
            QCOMPARE(script.seen().back().text, summary);
        }
        QCOMPARE(one->editdocument->text(), QStringLiteral("green green\r\n"));
        QCOMPARE(two->editdocument->text(), QStringLiteral("blue\r\n"));
        QCOMPARE(three->editdocument->text(), QStringLiteral("green\r\n"));
        // The summary is kept on the window, so View Last Replace All Open Results can show the
        // same text again.
        QCOMPARE(form->lastreplaceresults.toQString(), summary);
        QCOMPARE(form->GetCurrentDocument(), two);
        if (ask)
            QVERIFY(!(theprogram->interfaceinfo->flags3 & kContinueMessage));
        // The results can be seen again.
        ScriptedDialogs again;
        again.answerIf(summary, platform::IDOK);
        Run("ViewLastReplaceAllOpenResults");
    }

    void replaceInAllOpenDocumentsCancelledAtTheFirst()
    {
        fileinfoclass* one = Open(QStringLiteral("one.html"), "red\r\n");
        QVERIFY(one && Open(QStringLiteral("two.html"), "red\r\n"));
        {
            ScriptedDialogs script;
            // Cancelling the find dialog replaces nothing; the status bar says so, and no results
            // are stored, so the view command reports that none are available.
            script.answer(platform::IDCANCEL);
            Run("SearchReplaceAllOpen");
        }
        QCOMPARE(Status(), QStringLiteral("Replace in all open documents cancelled."));
        QCOMPARE(one->editdocument->text(), QStringLiteral("red\r\n"));
        QVERIFY(form->lastreplaceresults.isEmpty());
        ScriptedDialogs none;
        none.answerIf(QStringLiteral("No results available."), platform::IDOK);
        Run("ViewLastReplaceAllOpenResults");
    }

    void goToLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("character");
        QTest::addColumn<int64_t>("expect");  // the caret, -1: stays
        QTest::addColumn<QString>("error");   // the error box's text, empty for none
        // Lines: "first" (0-4), "second line" (7-17), "x" (20), "" (23).
        QTest::newRow("a line") << "2" << "" << int64_t(7) << "";
        QTest::newRow("line and character") << "2" << "3" << int64_t(9) << "";
        QTest::newRow("character on the caret's line") << "" << "5" << int64_t(11) << "";
        QTest::newRow("character beyond the line's end") << "" << "500" << int64_t(18) << "";
        // The empty line after the last CRLF counts, so there are four lines, and 0 or 5 gets the
        // range error with the caret left at 8.
        QTest::newRow("line 0") << "0" << "" << int64_t(-1) << "Valid line numbers are 1 to 4.";
        QTest::newRow("beyond the last line") << "5" << "" << int64_t(-1) << "Valid line numbers are 1 to 4.";
        QTest::newRow("character 0") << "3" << "0" << int64_t(20)
                                     << "You've entered an invalid character position.";
        // Both fields empty: no move and no box.
        QTest::newRow("both empty") << "" << "" << int64_t(-1) << "";
    }
    void goToLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, character);
        QFETCH(int64_t, expect);
        QFETCH(QString, error);
        QVERIFY(Open(QStringLiteral("l.html"), "first\r\nsecond line\r\nx\r\n"));
        View()->setCaretOffset(8);  // on "second line"
        QString label;
        {
            ScriptedDialogs script;
            script.drive(GoTo(line, character, &label));
            if (!error.isEmpty())
                script.answerIf(error, platform::IDOK);
            Run("EditGoToLine");
        }
        // The label gives the valid range, the same four lines as the error text.
        QCOMPARE(label, QStringLiteral("Go to &line (1-4):"));
        QCOMPARE(Caret(), expect < 0 ? int64_t(8) : expect);
        // The line gone to is flashed; staying flashes nothing.
        const QList<int> flashed = expect < 0 ? QList<int>() : QList<int>{Text()->positions().lineCharacterFromOffset(expect).line};
        QCOMPARE(FlashedLines(), flashed);
    }

    void goToLineInAnEmptyDocument()
    {
        QVERIFY(Open(QStringLiteral("e.html"), ""));
        ScriptedDialogs script;
        // An empty document gets this box instead of the go-to form, so no driver is set.
        script.answerIf(QStringLiteral("This document is empty. Can't go to a line."), platform::IDOK);
        Run("EditGoToLine");
    }

    void goToLineUnfoldsTheLine()
    {
        QVERIFY(Open(QStringLiteral("f.html"), "<div>\r\n<p>a</p>\r\n<p>b</p>\r\n</div>\r\n"));
        Run("EditFoldFoldAll");
        QVERIFY(!View()->isLineVisible(2));
        ScriptedDialogs script;
        script.drive(GoTo(QStringLiteral("3"), QString()));
        Run("EditGoToLine");
        QVERIFY(View()->isLineVisible(2));
    }

    void matchingTag_data()
    {
        QTest::addColumn<int64_t>("caret");
        QTest::addColumn<int64_t>("expect");
        QTest::addColumn<QString>("notice");
        // "<div>\r\n<div>x</div>\r\n</div>\r\n<p>open\r\n"
        QTest::newRow("outer start tag") << int64_t(1) << int64_t(23)
                                         << "Found possible matching end tag - </div> - skipped 1 contained \"div\" element.";
        // Text offsets: "<div>" 0–4, inner "<div>" 7–11, "</div>" 13–18, outer "</div>" 21–26,
        // "<p>" 29–31. From 1 the caret lands on the outer end tag's name (23), skipping the inner
        // div. From 14 it lands on the inner start tag's name (8).
        QTest::newRow("inner end tag") << int64_t(14) << int64_t(8) << "Found possible matching start tag - <div>.";
        // The p at 29 has no end tag, so the caret stays at 30 and nothing is flashed.
        QTest::newRow("unclosed") << int64_t(30) << int64_t(30)
                                  << "Can't find matching </p> end tag - reached end of document.";
    }
    void matchingTag()
    {
        QFETCH(int64_t, caret);
        QFETCH(int64_t, expect);
        QFETCH(QString, notice);
        QVERIFY(Open(QStringLiteral("m.html"), "<div>\r\n<div>x</div>\r\n</div>\r\n<p>open\r\n"));
        View()->setCaretOffset(caret);
        Run("SearchFindMatchingTag");
        QCOMPARE(Status(), notice);
        QCOMPARE(Caret(), expect);
        // A line is expected to flash only when the caret moved.
        const QList<int> flashed = expect == caret ? QList<int>() : QList<int>{Text()->positions().lineCharacterFromOffset(expect).line};
        QCOMPARE(FlashedLines(), flashed);
    }

    void bookmarksMoveAndFollowEdits()
    {
        QVERIFY(Open(QStringLiteral("k.html"), "a\r\nb\r\nc\r\nd\r\ne\r\n"));
        QMenu* toggle = form->actions->menu(QStringLiteral("EditorPopupToggleBookmark"));
        QMenu* go = form->actions->menu(QStringLiteral("EditorPopupGotoBookmark"));
        QVERIFY(toggle && go);
        QAction* toggle3 = toggle->findChild<QAction*>(QStringLiteral("EditorPopupToggleBookmark3"));
        QAction* go3 = go->findChild<QAction*>(QStringLiteral("EditorPopupGotoBookmark3"));
        QAction* go4 = go->findChild<QAction*>(QStringLiteral("EditorPopupGotoBookmark4"));
        QVERIFY(toggle3 && go3 && go4);
        QCOMPARE(toggle3->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+3")));
        QCOMPARE(go3->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));

        View()->setCaretOffset(3);  // line 1
        toggle3->trigger();
        QCOMPARE(Text()->bookmarkLine(3), 1);
        View()->setCaretOffset(12);  // line 4
        form->Notices() = NoticeHold{};  // the open's green notice holds the status bar
        // Toggling bookmark 3 on another line moves it there and reports the old one deleted, so
        // only bookmark 3 of the ten exists.
        toggle3->trigger();
        QCOMPARE(Status(), QStringLiteral("Deleted old bookmark."));
        QCOMPARE(Text()->bookmarkLine(3), 4);
        for (int n = 0; n < 10; ++n)
            QCOMPARE(Text()->bookmarkLine(n) >= 0, n == 3);

        // The submenus show which bookmarks exist.
        form->EditorPopupGotoBookmarkPopup();
        QVERIFY(go3->isEnabled());
        QVERIFY(!go4->isEnabled());
        form->EditorPopupToggleBookmarkPopup();
        QVERIFY(toggle3->isChecked());

        // Lines put in above move the bookmark along; going to it finds its line.
        Text()->insertText(0, QStringLiteral("new\r\nnew\r\n"));
        QCOMPARE(Text()->bookmarkLine(3), 6);
        View()->setCaretOffset(0);
        go3->trigger();
        QCOMPARE(Caret(), Text()->positions().lineStartOffset(6));
    }

    void foldAndUnfold()
    {
        QVERIFY(Open(QStringLiteral("fold.html"),
                     "<html>\r\n<body>\r\n<div>\r\n<p>x</p>\r\n</div>\r\n</body>\r\n</html>\r\n<p>after</p>\r\n"));
        Run("EditFoldFoldAllTopFolds");
        QVERIFY(!View()->isLineVisible(1));
        QVERIFY(View()->isLineVisible(7));
        Run("EditFoldUnfoldAll");
        QVERIFY(View()->isLineVisible(3));
        View()->setCaretOffset(Text()->positions().lineStartOffset(3));
        Run("EditFoldFoldCurrentTop");
        QVERIFY(!View()->isLineVisible(3));
        Run("EditFoldUnfoldAllTopFolds");
        QVERIFY(View()->isLineVisible(1));
        Run("EditFoldFoldAll");
        Run("EditFoldUnfoldAllTopFolds");  // inner folds stay folded
        QVERIFY(View()->isLineVisible(1));
        QVERIFY(!View()->isLineVisible(3));
        Run("EditFoldUnfoldAll");
        // Outside any fold there is nothing to fold: the lines stay.
        View()->setCaretOffset(Text()->positions().lineStartOffset(7));
        Run("EditFoldFoldCurrentTop");
        QVERIFY(View()->isLineVisible(3));
        // The items without a command stay inactive.
        QVERIFY(!form->actions->action(QStringLiteral("EditFoldUnfoldTopsHere"))->isEnabled());
    }

    void endTagCompletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("expect");
        QTest::newRow("p with an attribute") << "<p class=\"x\">" << false << "<p class=\"x\"></p>";
        QTest::newRow("empty-element form") << "<br/>" << false << "<br/>";
        QTest::newRow("comment end") << "<!-- c -->" << false << "<!-- c -->";
        QTest::newRow("unknown name") << "<custom>" << false << "<custom>";
        QTest::newRow("the second view") << "<p>" << true << "<p>";
    }
    void endTagCompletion()
    {
        QFETCH(QString, typed);
        QFETCH(bool, second);
        QFETCH(QString, expect);
        theprogram->interfaceinfo->flags3 |= kEndTagCompletion;
        QVERIFY(Open(QStringLiteral("t.html"), ""));
        // Both views are given the same document, so the rows compare completion in the first view
        // and in the second on equal text.
        platform::EditView* view = second ? form->SecondEditView() : form->LMDEdit1;
        view->setEditDocument(Text());
        view->setCaretOffset(0);
        // Only the "p" row in the first view gets an end tag. An empty-element tag, a comment end,
        // an unknown name, and typing in the second view add nothing.
        QTest::keyClicks(view, typed);
        QCOMPARE(view->editDocument()->text(), expect);
        // The caret stays before the end tag put in.
        QCOMPARE(view->caretOffset(), int64_t(typed.size()));
    }

    // Typing by hand the end tag that completion put in goes over it; an end tag typed once more than
    // completion put in stays, and so does one that completion never put there.
    void typedEndTagGoesOverCompletedOne_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expect");
        // Completion puts </p> after <p>, and typing "</p>" by hand goes over it, leaving one end
        // tag.
        QTest::newRow("p") << "" << "<p>text</p>" << "<p>text</p>";
        QTest::newRow("nested") << "" << "<ul><li>x</li></ul>" << "<ul><li>x</li></ul>";
        // Two end tags were put in and three are typed: the first two go over them and the third
        // is inserted.
        QTest::newRow("one more than put in") << "" << "<div><div></div></div></div>"
                                              << "<div><div></div></div></div>";
        // The "</b>" already there was not put in by completion, so typing "</b>" at 0 inserts a
        // second one in front.
        QTest::newRow("not put in by completion") << "</b>" << "</b>" << "</b></b>";
    }
    void typedEndTagGoesOverCompletedOne()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, expect);
        theprogram->interfaceinfo->flags3 |= kEndTagCompletion;
        QVERIFY(Open(QStringLiteral("over.html"), before.toUtf8()));
        platform::EditView* view = form->LMDEdit1;
        view->setEditDocument(Text());
        view->setCaretOffset(0);
        QTest::keyClicks(view, typed);
        QCOMPARE(view->editDocument()->text(), expect);
        // In every row the caret ends right after the typed text.
        QCOMPARE(view->caretOffset(), int64_t(typed.size()));
    }

    void editParserForm_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("highlight");
        // Each flag value is tried with highlighting turned on and off in the form. The other bits
        // must come back unchanged and only PARSERFLAG_HIGHLIGHT follows the check box.
        for (int flags : {0, 0x1, 0x4, 0x5, 0xF0})
            for (bool on : {false, true})
                QTest::addRow("flags %x, highlighting %s", flags, on ? "on" : "off") << flags << on;
    }
    void editParserForm()
    {
        QFETCH(int, flags);
        QFETCH(bool, highlight);
        parserclass entry;
        entry.description = StrStoreW(u"HTML");
        entry.fileextensions = StrStoreW(u"HTML,HTM");
        entry.delimiters = StrStoreW(u" <>");
        entry.parserflags = flags;
        TEditParserForm f(form.get());
        f.parser = &entry;
        QCOMPARE(f.LoadFromParser(), 0);
        QCOMPARE(f.windowTitle(), QStringLiteral("Edit Options for HTML Documents"));
        QCOMPARE(f.FileExtEdit->text(), QStringLiteral("HTML,HTM"));
        QCOMPARE(f.DelimitersEdit->text(), QStringLiteral(" <>"));
        QCOMPARE(f.EnableParserCheckBox->isChecked(), bool(flags & PARSERFLAG_HIGHLIGHT));
        // isVisibleTo checks the box against the form itself, so it is hidden even though the form
        // is never shown.
        QVERIFY(!f.LiveSpellCheckBox->isVisibleTo(&f));
        f.EnableParserCheckBox->setChecked(highlight);
        f.FileExtEdit->clear();
        f.OKBtn->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(entry.parserflags, (flags & ~PARSERFLAG_HIGHLIGHT) | (highlight ? PARSERFLAG_HIGHLIGHT : 0));
        // An emptied field stores an empty list.
        QVERIFY(entry.fileextensions.isEmpty());
    }

    void editParserFormCancelAndItsRow()
    {
        PointerArrayManagerW* table = theprogram->volatileinfo->parsers.get();
        QVERIFY(table);
        // The program's own HTML entry in the shared parser table, so the registry write and read
        // below go through the real table.
        parserclass* html = FindParser(table, 1, 0, u"HTML");
        QVERIFY(html);
        const QString before = html->fileextensions.toQString();
        {
            TEditParserForm f(form.get());
            f.parser = html;
            f.LoadFromParser();
            f.FileExtEdit->setText(QStringLiteral("XYZ"));
            // Cancel leaves the entry's extensions as they were.
            f.CancelBtn->click();
            QCOMPARE(html->fileextensions.toQString(), before);
        }
        // OK edits the table's entry; the table writes it to its registry row.
        {
            TEditParserForm f(form.get());
            f.parser = html;
            f.LoadFromParser();
            f.FileExtEdit->setText(QStringLiteral("HTML,HTM,XHT"));
            f.OKBtn->click();
        }
        QVERIFY(WriteProgramParsers());
        // The entry is overwritten in memory, so only a read from the registry row can bring
        // "HTML,HTM,XHT" back.
        html->fileextensions = StrStoreW(u"changed");
        QCOMPARE(ReadParsers(table, kFileTypesAndParsersKey), 0);
        QCOMPARE(html->fileextensions.toQString(), QStringLiteral("HTML,HTM,XHT"));
        // A width the user gave the form holds for the next one.
        {
            TEditParserForm f(form.get());
            f.show();
            f.resize(700, f.height());
            // The new width reaches the global through the resize event, so the check retries
            // until it has been handled.
            QTRY_COMPARE(parserformwidth, 700);
        }
        TEditParserForm next(form.get());
        QCOMPARE(next.width(), 700);
        // Reset to 0 so forms made later in this process do not open at 700.
        parserformwidth = 0;
    }
};

// QTEST_MAIN creates a QApplication, which the windows and dialogs here need.
QTEST_MAIN(SearchCommandsTest)
#include "test_search_commands.moc"
