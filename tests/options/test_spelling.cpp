// Spell checking in the real main window (offscreen) on a small dictionary of the test tree: the check
// dialog driven through the dialog seam on a real view (change, change all, ignore, ignore all, add,
// cancel, the smart order from the caret, markup left alone), the selected-text check of the editor's
// pop-up, Spell Check All with its cancel question and one end message, the refusal for empty and
// read-only documents, a missing dictionary told once, and live spelling marking only the misspelt
// words of the shown lines as the text changes and scrolls. A document with live spelling is pictured
// in build/artefacts.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "LiveSpelling.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "SpellState.h"
#include "SpellCheckDialog.h"
#include "SpellChecker.h"
#include "SpellOptionsForm.h"
#include "StatusBarState.h"
#include "WindowFlags.h"
#include "fileinfoclass.h"
#include "../support/OpenInTab.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"
#include "../support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

DialogAnswer Button(int id)
{
    DialogAnswer a;
    a.button = id;
    return a;
}

QString ReadFile(const QString& path) { return testsupport::FileText(path); }

} // namespace

class SpellingTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;
    std::unique_ptr<TQuorinQEForm> form;
    QTemporaryDir files;
    QString userwords;
    int opened = 0;

    fileinfoclass* Open(const QString& text)
    {
        QString why;
        fileinfoclass* doc = testsupport::OpenInTab(*form, files.filePath(QStringLiteral("page%1.html").arg(++opened)),
                                                    text.toUtf8(), &why);
        if (!doc)
            qWarning() << why;
        return doc;
    }
    void Trigger(const char* name)
    {
        QAction* a = form->actions->action(QString::fromLatin1(name));
        QVERIFY2(a && a->isEnabled(), name);
        a->trigger();
    }
    platform::EditView* View() { return form->activeview.data(); }
    QString Text() { return View()->editDocument()->text(); }

    // One scripted step per dialog: the action is "Change:new", "ChangeAll:new", "Ignore", "IgnoreAll",
    // "Add" or "Cancel"; the word shown (and selected in the view) goes to `seen`.
    QString statusduringcheck; // the status bar's text when the spell check dialog last came up
    void Expect(ScriptedDialogs& script, const QStringList& actions, QStringList& seen)
    {
        for (const QString& step : actions) {
            script.drive([this, step, &seen](DialogRequest& r) {
                auto* d = qobject_cast<platform::SpellCheckDialog*>(r.dialog.data());
                if (!d) {
                    seen << QStringLiteral("<box: %1>").arg(r.text);
                    return Button(platform::IDCANCEL);
                }
                seen << d->word();
                statusduringcheck = form->StatusTextStatusBarLabel->text();
                if (View()->selectedText() != d->word())
                    seen << QStringLiteral("<not selected>");
                const QString action = step.section(QLatin1Char(':'), 0, 0);
                const QString with = step.section(QLatin1Char(':'), 1);
                if (!with.isEmpty())
                    d->ChangeToEdit->setText(with);
                QPushButton* b = action == QStringLiteral("Change")      ? d->ChangeBtn
                                 : action == QStringLiteral("ChangeAll") ? d->ChangeAllBtn
                                 : action == QStringLiteral("Ignore")    ? d->IgnoreBtn
                                 : action == QStringLiteral("IgnoreAll") ? d->IgnoreAllBtn
                                 : action == QStringLiteral("Add")       ? d->AddBtn
                                                                         : d->CancelBtn;
                b->click();
                return Button(d->result() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL);
            });
        }
    }

private slots:
    void initTestCase() { QVERIFY(validator.loadFake()); }
    void init()
    {
        QVERIFY(validator.configure(""));
        validator.handle = engine::QuorinGetNewHandle(quorinid::kKindSession);
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        form = std::make_unique<TQuorinQEForm>();
        form->resize(900, 650);
        theprogram->volatileinfo->startupcomplete = 1;
        form->UpdateTabControls();
        userwords = files.filePath(QStringLiteral("words%1.dic").arg(opened));
        QVERIFY(form->AddictSpell->open({QStringLiteral(TEST_DICTIONARIES)}, QStringLiteral("xx_TEST"), userwords));
    }
    void cleanup()
    {
        theprogram->volatileinfo->ClearDocuments(1);
        form.reset();
        delete theprogram;
        theprogram = nullptr;
    }
    void cleanupTestCase() { validator.unload(); }

    void checkDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("end");
        const QString complete = QStringLiteral("The spell check is complete.");
        QTest::addRow("change once") << "wrold wrold hello" << 0 << QStringList{"Change:world", "Ignore"}
                                     << QStringList{"wrold", "wrold"} << "world wrold hello" << complete;
        QTest::addRow("change all") << "wrold hello wrold naïve wrold" << 0 << QStringList{"ChangeAll:world"}
                                    << QStringList{"wrold"} << "world hello world naïve world" << complete;
        QTest::addRow("change to a longer word moves the next ones") << "zq zq zz" << 0
            << QStringList{"Change:hello", "Change:world", "Ignore"} << QStringList{"zq", "zq", "zz"} << "hello world zz" << complete;
        QTest::addRow("ignore all") << "zzq hello zzq" << 0 << QStringList{"IgnoreAll"} << QStringList{"zzq"}
                                    << "zzq hello zzq" << complete;
        QTest::addRow("add word") << "zzq hello zzq" << 0 << QStringList{"Add"} << QStringList{"zzq"} << "zzq hello zzq"
                                  << complete;
        QTest::addRow("cancel") << "zzq yyq" << 0 << QStringList{"Cancel"} << QStringList{"zzq"} << "zzq yyq"
                                << QStringLiteral("The spell check was cancelled.");
        QTest::addRow("markup, addresses, numbers, entities") << "<p class=\"zzq\">hello &amp; &zzq; http://zzq.example/ zzq1 me@zzq.org</p>"
                                           << 0 << QStringList{} << QStringList{} << "<p class=\"zzq\">hello &amp; &zzq; http://zzq.example/ zzq1 me@zzq.org</p>" << complete;
        QTest::addRow("smart: from the caret, then from the start") << "aaq hello bbq" << 6
                                                  << QStringList{"Ignore", "Ignore"} << QStringList{"bbq", "aaq"}
                                                  << "aaq hello bbq" << complete;
        QTest::addRow("a word around the caret comes first") << "aaq hello bbq" << 11
                                                  << QStringList{"Ignore", "Ignore"} << QStringList{"bbq", "aaq"}
                                                  << "aaq hello bbq" << complete;
    }
    void checkDialog()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, seen);
        QFETCH(QString, after);
        QFETCH(QString, end);
        QVERIFY(Open(text));
        View()->setCaretOffset(caret);
        form->Notices() = NoticeHold(); // as after the opening notice's time has passed
        QStringList got;
        QString message;
        {
            ScriptedDialogs script;
            Expect(script, actions, got);
            script.drive([&](DialogRequest& r) {
                message = r.text;
                return Button(platform::IDOK);
            });
            Trigger("ToolsSpellCheck");
        }
        QCOMPARE(got, seen);
        QCOMPARE(Text(), after);
        QVERIFY2(message.startsWith(end), qPrintable(message));
        // The status bar tells the end too: "Beginning smart spell check..." does not stay after it.
        QVERIFY2(form->StatusTextStatusBarLabel->text().startsWith(end),
                 qPrintable(form->StatusTextStatusBarLabel->text()));
        if (QTest::currentDataTag() == QLatin1String("add word")) {
            QCOMPARE(ReadFile(userwords), QStringLiteral("zzq\n"));
            QVERIFY(form->AddictSpell->check(QStringLiteral("zzq")));
        }
        if (QTest::currentDataTag() == QLatin1String("ignore all")) {
            QVERIFY(form->AddictSpell->check(QStringLiteral("zzq")));
            QVERIFY(!QFileInfo::exists(userwords)); // ignored for the session only
        }
        if (QTest::currentDataTag() == QLatin1String("change once")) {
            View()->undo(); // each change is one undoable edit
            QCOMPARE(Text(), text);
        }
    }

    // The pop-up's check looks at the selected text only and says so.
    void popupChecksTheSelection()
    {
        QVERIFY(Open(QStringLiteral("aaq hello bbq ccq")));
        View()->setSelectionOffsets(4, 13);
        form->Notices() = NoticeHold(); // as after the opening notice's time has passed
        QStringList got;
        {
            ScriptedDialogs script;
            Expect(script, {"Ignore"}, got);
            script.answerIf(QStringLiteral("The spell check is complete."), platform::IDOK);
            Trigger("EditorPopupSpellCheck");
        }
        QCOMPARE(got, QStringList{"bbq"});
        QCOMPARE(statusduringcheck, QStringLiteral("Beginning spell check for selected text only..."));
        // Once over, the status bar no longer says it is beginning.
        QVERIFY2(form->StatusTextStatusBarLabel->text().startsWith(QStringLiteral("The spell check is complete.")),
                 qPrintable(form->StatusTextStatusBarLabel->text()));
    }

    void refusesEmptyAndReadOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readonly");
        QTest::addRow("empty") << "\r\n\r\n" << false;
        QTest::addRow("read only") << "zzq" << true;
    }
    void refusesEmptyAndReadOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, readonly);
        fileinfoclass* doc = Open(text);
        QVERIFY(doc);
        doc->editdocument->setReadOnly(readonly);
        ScriptedDialogs script;
        script.answerIf(QStringLiteral("Cannot spell check an empty or read only document."), platform::IDOK);
        Trigger("ToolsSpellCheck");
        QCOMPARE(int(script.seen().size()), 1);
        QCOMPARE(script.seen().front().caption, QStringLiteral("Tagsmith: Cannot Spell Check"));
    }

    // Three tabs: a cancel in the first with Yes stops the others; checked to the end, one end message
    // comes after the last tab only.
    void spellCheckAll()
    {
        QVERIFY(Open(QStringLiteral("aaq")));
        QVERIFY(Open(QStringLiteral("bbq")));
        QVERIFY(Open(QStringLiteral("ccq")));
        QStringList got;
        {
            ScriptedDialogs script;
            Expect(script, {"Cancel"}, got);
            script.answerIf(QStringLiteral("Cancel all remaining spell checks?"), platform::IDYES);
            Trigger("ToolsSpellCheckAll");
            QCOMPARE(script.seen().back().instruction, QStringLiteral("Cancel spell checks?"));
        }
        QCOMPARE(got, QStringList{"aaq"});
        got.clear();
        {
            ScriptedDialogs script;
            Expect(script, {"Ignore", "Ignore", "Ignore"}, got);
            script.answerIf(QStringLiteral("The spell check is complete."), platform::IDOK);
            Trigger("ToolsSpellCheckAll");
        }
        QCOMPARE(got, (QStringList{"aaq", "bbq", "ccq"}));
        // The last tab stays selected.
        QCOMPARE(Text(), QStringLiteral("ccq"));
    }

    void missingDictionaryIsToldOnce()
    {
        form->AddictSpell->close();
        QVERIFY(Open(QStringLiteral("zzq hello")));
        {
            ScriptedDialogs script;
            script.answerIf(QStringLiteral("No spelling dictionary could be opened"), platform::IDOK);
            Trigger("ToolsSpellCheck");
        }
        ScriptedDialogs none; // a second try shows nothing at all
        Trigger("ToolsSpellCheck");
        theprogram->interfaceinfo->flags3 |= 0x80;
        form->UpdateInterface(uiflag::LiveSpelling);
        QCOMPARE(Text(), QStringLiteral("zzq hello"));
    }

    // A user word list that is a link to /dev/zero (or any list the bounded reader refuses) is told once
    // at F7, naming the file, and the check runs on without it; neither a new word nor the options
    // dialog writes over it.
    void userWordListOfABadKindIsToldOnce()
    {
        const QString zero = files.filePath(QStringLiteral("zero.dic"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        QVERIFY(form->AddictSpell->open({QStringLiteral(TEST_DICTIONARIES)}, QStringLiteral("xx_TEST"), zero));
        QVERIFY(form->AddictSpell->isReady());
        QVERIFY(form->AddictSpell->userDictionaryProblem().contains(zero));
        QVERIFY(Open(QStringLiteral("zzq hello")));
        const auto f7 = [this] {
            QStringList texts;
            ScriptedDialogs script([](const QString&) {}); // the check's own steps vary; each is answered
            for (int i = 0; i < 6; ++i)
                script.drive([&texts](DialogRequest& r) {
                    texts << r.text;
                    return Button(r.dialog ? platform::IDCANCEL : platform::IDOK);
                });
            Trigger("ToolsSpellCheck");
            return texts;
        };
        const QStringList first = f7();
        QVERIFY(!first.isEmpty());
        QVERIFY2(first.front().contains(QStringLiteral("was not read")) && first.front().contains(zero),
                 qPrintable(first.join(QLatin1Char('|'))));
        QVERIFY(first.size() > 1); // the check went on
        const QStringList second = f7();
        QVERIFY(!second.join(QLatin1Char('|')).contains(QStringLiteral("was not read")));
        QVERIFY(!form->AddictSpell->addWord(QStringLiteral("zzq")));
        {
            ScriptedDialogs script;
            script.drive([](DialogRequest& r) {
                auto* d = qobject_cast<TSpellOptionsForm*>(r.dialog.data());
                if (!d)
                    return Button(platform::IDCANCEL);
                [&] {
                    QVERIFY(!d->UserWordsList->isEnabled());
                    QVERIFY(!d->RemoveWordBtn->isEnabled());
                }();
                d->OKBtn->click();
                return Button(platform::IDOK);
            });
            Trigger("OptionsSpellChecker");
        }
        QCOMPARE(QFileInfo(zero).symLinkTarget(), QStringLiteral("/dev/zero"));
    }

    // With live spelling on, the window's construction reads no dictionary (a large part of a start);
    // the first idle time does, and live spelling then works as before.
    void liveSpellingReadsTheDictionaryAfterTheStart()
    {
        form.reset();
        theprogram->volatileinfo->startupcomplete = 0;
        theprogram->interfaceinfo->flags3 |= 0x80;
        form = std::make_unique<TQuorinQEForm>();
        form->resize(900, 650);
        QVERIFY(form->AddictSpell->isOpenPutOff());
        // The shipped program folder may hold no dictionary: the check then reads this one.
        form->AddictSpell->openWhenUsed({QStringLiteral(TEST_DICTIONARIES)}, QStringLiteral("xx_TEST"), userwords);
        // (A box would fail the test: the dictionary is there, so none may come.)
        form->ApplicationEvents1Idle();
        QVERIFY(theprogram->volatileinfo->startupcomplete);
        QTRY_VERIFY(!form->AddictSpell->isOpenPutOff());
        QVERIFY(form->AddictSpell->isReady());
        QVERIFY(Open(QStringLiteral("hello zzq world")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        platform::EditView* view = View();
        QVERIFY(view);
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, 7));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, 1));
    }

    void liveSpellingMarksShownMisspeltWords()
    {
        QString text = QStringLiteral("hello zzq world\r\n");
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("hello world\r\n");
        text += QStringLiteral("yyq\r\n");
        QVERIFY(Open(text));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        platform::EditView* view = View();
        QVERIFY(view);
        const int64_t yyq = text.indexOf(QStringLiteral("yyq"));
        theprogram->interfaceinfo->flags3 |= 0x80;
        form->UpdateInterface(uiflag::LiveSpelling);
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, 7));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, 1));  // hello
        QVERIFY(!platform::LiveSpelling::isMarked(*view, 11)); // world
        QVERIFY(!platform::LiveSpelling::isMarked(*view, yyq)); // not shown, not checked
        platform::LiveSpelling* live = view == form->LMDEdit1 ? form->Spelling().livespelling1.get() : form->Spelling().livespelling2.get();
        QVERIFY(live);
        QVERIFY(live->lastCheckedLine() - live->firstCheckedLine() < 200);

        // Typing a misspelt word marks it; mending one takes its mark away.
        view->editDocument()->insertText(0, QStringLiteral("qqx "));
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, 1));
        view->editDocument()->removeText(0, 4);
        view->editDocument()->removeText(6, 3);
        view->editDocument()->insertText(6, QStringLiteral("check"));
        QTRY_VERIFY(!platform::LiveSpelling::isMarked(*view, 7));
        // Scrolling shows and checks the last line.
        view->setFirstVisibleLine(395);
        const int64_t last = view->editDocument()->text().indexOf(QStringLiteral("yyq"));
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, last));
        // Words added to the dictionary lose their marks.
        form->AddictSpell->ignoreWord(QStringLiteral("yyq"));
        live->checkNow();
        QVERIFY(!platform::LiveSpelling::isMarked(*view, last));
        // Off: every mark goes.
        view->editDocument()->insertText(last, QStringLiteral("zzq "));
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, last));
        theprogram->interfaceinfo->flags3 &= ~0x80u;
        form->UpdateInterface(uiflag::LiveSpelling);
        QVERIFY(!platform::LiveSpelling::isMarked(*view, last));
    }

    // A line that starts inside a tag shown from its middle: its attribute values are not words.
    void liveSpellingStartsAtAnOpenTag()
    {
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("hello\r\n");
        text += QStringLiteral("<p\r\nclass=\"zzq\">yyq</p>\r\n");
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("world\r\n");
        QVERIFY(Open(text));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        platform::EditView* view = View();
        theprogram->interfaceinfo->flags3 |= 0x80;
        form->UpdateInterface(uiflag::LiveSpelling);
        view->setFirstVisibleLine(301);
        const int64_t zzq = text.indexOf(QStringLiteral("zzq")), yyq = text.indexOf(QStringLiteral("yyq"));
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, yyq));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, zzq));
    }

    // A long line is checked where the screen shows it, not whole after every change: its words on the
    // screen are marked whole, a misspelt word far along it only once it is scrolled to, and a tag that
    // starts before the shown part keeps its attribute values out.
    void liveSpellingChecksTheShownPartOfALongLine()
    {
        const QString filler = QStringLiteral("hello world ").repeated(4000);
        const QString text = QStringLiteral("hello zzq world ") + QStringLiteral("hello ").repeated(40) + QStringLiteral("qqzq ") +
                             filler + QStringLiteral("<p class=\"") + QStringLiteral("world ").repeated(200) + QStringLiteral("qzqz\">yyq</p>") +
                             filler + QStringLiteral("xxq world\r\nhello\r\n");
        QVERIFY(Open(text));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        platform::EditView* view = View();
        QVERIFY(view);
        view->setWrap(platform::EditWrap::None);
        theprogram->interfaceinfo->flags3 |= 0x80;
        form->UpdateInterface(uiflag::LiveSpelling);
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, 7));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, 1));
        const int64_t qqzq = text.indexOf(QStringLiteral("qqzq")), yyq = text.indexOf(QStringLiteral("yyq")),
                      xxq = text.indexOf(QStringLiteral("xxq")), attribute = text.indexOf(QStringLiteral("qzqz"));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, xxq));  // far along the line: not checked
        // Scrolled along the line to a misspelt word: all of it is marked.
        view->setCaretOffset(qqzq + 2);
        view->ensureCaretVisible();
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, qqzq));
        QVERIFY(platform::LiveSpelling::isMarked(*view, qqzq + 3));
        // Shown from inside a tag that starts before the screen: its text is checked, its attribute not.
        view->setCaretOffset(yyq);
        view->ensureCaretVisible();
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, yyq));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, attribute));
        // The end of the line, once shown.
        view->setCaretOffset(xxq);
        view->ensureCaretVisible();
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, xxq));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, xxq + 4));  // world
    }

    // The spelling options carry live spelling in and out, and removing a word of the user's list
    // keeps it out after the checker reloads.
    void spellingOptions()
    {
        QVERIFY(form->AddictSpell->addWord(QStringLiteral("zzq")));
        QVERIFY(form->AddictSpell->addWord(QStringLiteral("yyq")));
        theprogram->interfaceinfo->flags3 &= ~0x80u;
        {
            ScriptedDialogs script;
            script.drive([](DialogRequest& r) {
                auto* d = qobject_cast<TSpellOptionsForm*>(r.dialog.data());
                if (!d)
                    return Button(platform::IDCANCEL);
                [&] {
                    QVERIFY(!d->LiveSpellingCheckBox->isChecked());
                    QCOMPARE(d->LanguageComboBox->currentText(), QStringLiteral("xx_TEST"));
                    QCOMPARE(d->UserWordsList->count(), 2);
                }();
                d->LiveSpellingCheckBox->click();
                d->UserWordsList->item(0)->setSelected(true);
                d->RemoveWordBtn->click();
                d->OKBtn->click();
                return Button(platform::IDOK);
            });
            Trigger("OptionsSpellChecker");
        }
        QVERIFY(theprogram->interfaceinfo->flags3 & 0x80);
        QCOMPARE(ReadFile(userwords), QStringLiteral("yyq\n"));
        QVERIFY(!form->AddictSpell->check(QStringLiteral("zzq")));
        QVERIFY(form->AddictSpell->check(QStringLiteral("yyq")));
    }

    void picture()
    {
        const QStringList system = platform::SpellChecker::systemDictionaryFolders();
        if (!form->AddictSpell->open(system, QStringLiteral("en_US"), userwords))
            QSKIP("no system dictionary for the picture");
        QVERIFY(Open(QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<title>Garden notes</title>\r\n</head>\r\n"
                                    "<body>\r\n<h1>Notes from the gardn</h1>\r\n"
                                    "<p class=\"intro\">The tomatos are ripening early this year, and the "
                                    "beens need more water.</p>\r\n<p>See <a href=\"https://example.org/plants\">the "
                                    "plant list</a> or write to gardener@example.org.</p>\r\n"
                                    "<p>Don't forget: &amp; the compost heap wants turnning every weke.</p>\r\n</body>\r\n</html>\r\n")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        theprogram->interfaceinfo->flags3 |= 0x80;
        form->UpdateInterface(uiflag::LiveSpelling);
        platform::EditView* view = View();
        const int64_t gardn = view->editDocument()->text().indexOf(QStringLiteral("gardn"));
        QTRY_VERIFY(platform::LiveSpelling::isMarked(*view, gardn));
        QVERIFY(!platform::LiveSpelling::isMarked(*view, view->editDocument()->text().indexOf(QStringLiteral("intro"))));
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(view->grab().save(folder + QStringLiteral("/live-spelling.png")));
    }
};

QTEST_MAIN(SpellingTest)
#include "test_spelling.moc"
