// The document dialogs in the real window (offscreen): replacement lists edited, filed and applied as
// one undo step; the meta section read into the form and written back; the search and replace across
// the ticked documents with its results lines and the jump back. Screenshots in build/artefacts.
#include "doc_dialogs.h"
#include "frm_meta.h"
#include "main_commands.h"
#include "main_form.h"
#include "results_panel.h"
#include "search_ex.h"
#include "settings.h"
#include "swaps.h"
#include "code_pages.h"

#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"

#include "../support/Painted.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

// An answer that presses only a button, for message boxes.
DialogAnswer press(int button) {
    DialogAnswer a;
    a.button = button;
    return a;
}

// An OK answer carrying typed text, for the name prompts.
DialogAnswer typed(const QString& text) {
    DialogAnswer a;
    a.button = IDOK;
    a.inputText = text;
    return a;
}

// The window must be exposed before the shot, or the grab may be blank. Hiding it afterwards
// leaves it as the caller had it. On failure QVERIFY returns from this helper only.
void SaveShot(QWidget* w, const QString& name) {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    testsupport::saveShot(w, name);
    w->hide();
}

// qobject_cast gives null for any other dialog type, so the scripted handlers use it to tell which
// dialog is asking.
template <typename T> T* dialogOf(DialogRequest& r) { return qobject_cast<T*>(r.dialog.data()); }

} // namespace

// init gives each test reset settings, a fresh temporary folder and a new main form. cleanup
// clears the modified marks so that destroying the form does not ask to save.
class DocDialogsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;

    TfrmMain& form() { return *m_form; }
    TDocumentDialogs& dialogs() { return *DocumentDialogsOf(*m_form); }
    // A tab of -1 means the active tab.
    QString text(int tab = -1) { return form().Document(tab < 0 ? form().ActiveTab() : tab)->Doc.text(); }
    void setText(int tab, const QString& t) { form().Document(tab)->Doc.setText(t); }
    // A misspelled action name fails the test with that name instead of crashing on a null
    // pointer.
    void trigger(const char* name) {
        QAction* a = form().Action(QString::fromLatin1(name));
        QVERIFY2(a, name);
        a->trigger();
    }
    // The results lines of the cross-document search are read from the commands' pnValidator
    // panel.
    ResultsPanel* panel() { return form().Commands()->pnValidator(); }

private slots:
    void init() {
        Settings() = TSettings{};
        m_dir = std::make_unique<QTemporaryDir>();
        // XDG_DATA_HOME points per-user data into the temporary folder, so tests neither see nor
        // leave files outside it.
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toUtf8());
        QDir().mkpath(m_dir->path() + QStringLiteral("/conf"));
        // The "-INI:" argument points the form at the conf folder created just above, so settings
        // files stay in the temporary folder too.
        m_form = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-INI:") + m_dir->path() + QStringLiteral("/conf/")});
        m_form->resize(900, 600);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup() {
        // Both the editor document's flag and the tab's Modified field are cleared before the form
        // is destroyed.
        for (int tab = 0; tab < m_form->DocumentCount(); ++tab) {
            m_form->Document(tab)->Doc.setModified(false);
            m_form->Document(tab)->Modified = false;
        }
        m_form.reset();
    }

    void actionsHaveTheirKeysAndMenus() {
        QCOMPARE(form().Action(QStringLiteral("srAdvSearch"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
        QVERIFY(form().mnSearching->actions().contains(form().Action(QStringLiteral("srAdvSearch"))));
        QVERIFY(form().Action(QStringLiteral("usSwaps")));
        // The meta editor shows only when the options turn it on.
        QVERIFY(!form().Action(QStringLiteral("insMeta"))->isVisible());
        // The hidden action is still triggered, to prove it opens nothing.
        trigger("insMeta"); // a hidden action does nothing: no dialog is expected
        QVERIFY(!dialogs().MetaDialog());
    }

    // ------------------------------------------------------------ replacement lists

    void swapsApplyToSelectionOrDocumentAsOneStep() {
        // ScriptedDialogs answers the dialogs the code opens instead of showing them.
        ScriptedDialogs script;
        setText(0, QStringLiteral("a b a\nb"));
        // Any dialog other than the swap list is cancelled, so a surprise prompt cannot change the
        // text. Rows 0 and 2 are filled and row 1 stays empty. Tracing the result: "a b a\nb"
        // becomes "b b b\nb" after a→b, then every b becomes c and CR LF.
        script.drive([](DialogRequest& r) {
            auto* d = dialogOf<TfrmSwap>(r);
            if (!d)
                return press(IDCANCEL);
            d->sgSwaps->item(0, 0)->setText(QStringLiteral("a"));
            d->sgSwaps->item(0, 1)->setText(QStringLiteral("b"));
            d->sgSwaps->item(2, 0)->setText(QStringLiteral("b"));
            d->sgSwaps->item(2, 1)->setText(QStringLiteral("c/P"));
            return press(IDOK);
        });
        trigger("usSwaps");
        QCOMPARE(text(), QStringLiteral("c\r\n c\r\n c\r\n\nc\r\n"));
        // A single undo brings back the original, so every replacement went in as one undo step.
        form().ActiveDocument()->Doc.undo();
        QCOMPARE(text(), QStringLiteral("a b a\nb"));
        // With a selection only the selection; the pairs stay in the kept dialog.
        form().SciEditor->setSelectionOffsets(0, 3);
        // A bare OK is enough because the kept dialog still holds the pairs typed before.
        script.answer(IDOK);
        trigger("usSwaps");
        QCOMPARE(text(), QStringLiteral("c\r\n c\r\n a\nb"));
        // The pairs were never saved, so the dialog still counts as changed.
        QVERIFY(dialogs().SwapDialog()->Changed());
    }

    void swapListsAreFiledAndAskBeforeLosingChanges() {
        ScriptedDialogs script;
        // The form is the parent, so the form owns this heap dialog and deletes it.
        TfrmSwap& d = *new TfrmSwap(&form());
        const QString folder = SwapsSaveFolder();
        d.sgSwaps->item(0, 0)->setText(QStringLiteral("ą"));
        d.sgSwaps->item(0, 1)->setText(QStringLiteral("ę"));
        d.sgSwaps->item(1, 0)->setText(QStringLiteral("x"));
        QVERIFY(d.Changed());
        QCOMPARE(d.sbModified->text(), QStringLiteral("Zmodyfikowana"));

        // The typed name gets ".swa" in the lists folder. Row 1 has no after text and is still
        // written, as "x" and a tab.
        script.answer(typed(QStringLiteral("polskie")));
        QVERIFY(d.SaveList());
        const QString path = folder + QStringLiteral("/polskie.swa");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), encodeWin1250(QStringLiteral("ą\tę\r\nx\t\r\n")));
        // The saved path is remembered in the settings; a new dialog uses it at the end of this
        // test.
        QCOMPARE(Settings().SwapsFileName, path);
        QVERIFY(!d.Changed());
        QCOMPARE(d.cbSwaps->currentText(), QStringLiteral("polskie"));
        QCOMPARE(d.sbFile->text(), QStringLiteral("polskie.swa"));

        // An existing file is replaced only on Yes; a name with a folder is refused.
        script.answer(typed(QStringLiteral("polskie"))).answerIf(QStringLiteral("już istnieje"), IDNO);
        QVERIFY(!d.SaveList());
        // The name with a folder brings a message instead of a file, which the check below
        // confirms.
        script.answer(typed(QStringLiteral("../poza"))).answerIf(QStringLiteral("ścieżki"), IDOK);
        QVERIFY(!d.SaveList());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/../poza.swa")));

        // Closing with changes: Cancel keeps the dialog; Yes whose save is cancelled too; No closes.
        QSignalSpy closed(&d, &QDialog::finished);
        d.sgSwaps->item(3, 0)->setText(QStringLiteral("y"));
        script.answerIf(QStringLiteral("Nie zapisałeś"), IDCANCEL);
        d.reject();
        // Yes starts a save whose name prompt is then cancelled, and the dialog must stay open.
        script.answerIf(QStringLiteral("Nie zapisałeś"), IDYES).answer(IDCANCEL);
        d.reject();
        QCOMPARE(closed.count(), 0);
        script.answerIf(QStringLiteral("Nie zapisałeś"), IDNO);
        d.reject();
        QCOMPARE(closed.count(), 1);

        // Loading: a missing file changes nothing; the saved one fills the rows again.
        script.answerIf(QStringLiteral("nie istnieje"), IDOK);
        QVERIFY(!d.LoadList(folder + QStringLiteral("/brak.swa")));
        QCOMPARE(d.sgSwaps->item(3, 0)->text(), QStringLiteral("y"));
        // Loading replaces every row, so the "y" row disappears and only the two saved pairs
        // remain.
        QVERIFY(d.LoadList(path));
        QCOMPARE(d.Pairs(), (std::vector<TSwapPair>{{QStringLiteral("ą"), QStringLiteral("ę")}, {QStringLiteral("x"), QString()}}));

        // Rows move with the selection, never past the ends.
        d.sgSwaps->setCurrentCell(0, 1);
        d.MoveRow(-1);
        QCOMPARE(d.sgSwaps->item(0, 0)->text(), QStringLiteral("ą"));
        d.MoveRow(1);
        QCOMPARE(d.sgSwaps->item(1, 0)->text(), QStringLiteral("ą"));
        QCOMPARE(d.sgSwaps->currentRow(), 1);
        // The escape is appended to the current cell, which is the after text of the moved row.
        d.AppendEscape(QStringLiteral("/P"));
        QCOMPARE(d.sgSwaps->item(1, 1)->text(), QStringLiteral("ę/P"));
        d.sgSwaps->setCurrentCell(TfrmSwap::kPairRows - 1, 0);
        d.MoveRow(1);
        QCOMPARE(d.sgSwaps->currentRow(), TfrmSwap::kPairRows - 1);

        // The confirmation is answered Yes. The cleared list differs from the loaded file, so the
        // dialog becomes changed.
        script.answerIf(QStringLiteral("wyczyścić"), IDYES);
        d.ClearList();
        QVERIFY(d.Pairs().empty());
        QVERIFY(d.Changed());

        // Deleting removes the file and its combo entry. With no file left there is nothing to
        // differ from, so the dialog is not changed.
        script.answerIf(QStringLiteral("usunąć wskazaną"), IDYES);
        QVERIFY(d.DeleteList());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(d.cbSwaps->count(), 0);
        QVERIFY(!d.Changed());

        d.sgSwaps->item(0, 0)->setText(QStringLiteral("Przed"));
        d.sgSwaps->item(0, 1)->setText(QStringLiteral("Po/P"));
        // Saved under a second name, both for the screenshot and so the next dialog has a list to
        // remember.
        script.answer(typed(QStringLiteral("zrzut")));
        QVERIFY(d.SaveList());
        d.sgSwaps->setCurrentCell(0, 1);
        SaveShot(&d, QStringLiteral("mirex2-swaps.png"));
        // A new dialog starts with the remembered list.
        TfrmSwap again(&form());
        QCOMPARE(again.CurrentFile(), folder + QStringLiteral("/zrzut.swa"));
        QCOMPARE(again.sgSwaps->item(0, 1)->text(), QStringLiteral("Po/P"));
    }

    // ------------------------------------------------------------ meta section

    void metaEditorRewritesTheHeadOnlyOnInsert() {
        // The meta action appears only after the configuration is applied again with the option
        // set.
        Settings().EnableMetaCreator = true;
        dialogs().ApplyConfiguration();
        QVERIFY(form().Action(QStringLiteral("insMeta"))->isVisible());
        // The tab width is set before the dialog runs, and the head expected below is indented by
        // two spaces.
        form().SciEditor->setTabWidth(2);
        const QString page = QStringLiteral("<html>\n<head>\n<title>Stara</title>\n<meta name=\"description\" content=\"Opis\">\n"
                                            "<link rel=\"stylesheet\" href=\"s.css\">\n</head>\n<body>\n<p>treść</p>\n</body>\n</html>\n");
        setText(0, page);
        ScriptedDialogs script;
        // Any unmet expectation answers Cancel, which leaves the document untouched and makes the
        // comparison after the trigger fail.
        script.drive([](DialogRequest& r) {
            auto* d = dialogOf<TfrmMeta>(r);
            if (!d)
                return press(IDCANCEL);
            // The head is out of the text while the dialog is open.
            if (!d->DocumentText.contains(kHeadPlaceholder) || d->DocumentText.contains(QStringLiteral("Stara")))
                return press(IDCANCEL);
            // Title and description were read from the head. The author edit stays disabled until
            // its box is ticked.
            if (d->edTitle->text() != QStringLiteral("Stara") || !d->chbTitle->isChecked() || !d->chbDesc->isChecked() ||
                !d->edTitle->isEnabled() || d->edAuthor->isEnabled())
                return press(IDCANCEL);
            d->chbAuthor->setChecked(true);
            d->edAuthor->setText(QStringLiteral("Jan"));
            // The link type is picked by its display text. indexOf returns qsizetype, so it is
            // cast to the int the combo box takes.
            d->cbRel->setCurrentIndex(int(MetaLinkTypes().indexOf(QStringLiteral("Alternate (Kanał RSS)"))));
            d->edHref->setText(QStringLiteral("kanal.xml"));
            d->AddNavigationRow();
            d->edHref->setText(QStringLiteral("nowy.xml"));
            d->AddNavigationRow(); // the same type: its address is replaced
            SaveShot(d, QStringLiteral("mirex2-meta.png"));
            // Each page of the dialog is shot in turn, and the first page is restored before OK.
            d->pcMeta->setCurrentIndex(1);
            SaveShot(d, QStringLiteral("mirex2-meta-extra.png"));
            d->pcMeta->setCurrentIndex(2);
            SaveShot(d, QStringLiteral("mirex2-meta-navigation.png"));
            d->pcMeta->setCurrentIndex(0);
            return press(IDOK);
        });
        trigger("insMeta");
        // The written head holds description, the new author and the one RSS link with the second
        // address, then the title. The stylesheet link is kept last, with its original ending.
        QCOMPARE(text(), QStringLiteral("<html>\n<head>\n"
                                        "  <meta name=\"description\" content=\"Opis\" />\n"
                                        "  <meta name=\"author\" content=\"Jan\" />\n"
                                        "  <link rel=\"alternate\" type=\"application/rss+xml\" title=\"RSS\" href=\"nowy.xml\" />\n"
                                        "  <title>Stara</title>\n"
                                        "  <link rel=\"stylesheet\" href=\"s.css\">\n"
                                        "</head>\n<body>\n<p>treść</p>\n</body>\n</html>\n"));
        // One undo restores the page, so the head is rewritten as a single step.
        form().ActiveDocument()->Doc.undo();
        QCOMPARE(text(), page);

        // Cancel leaves the document as it was, whatever was changed in the form.
        script.drive([](DialogRequest& r) {
            auto* d = dialogOf<TfrmMeta>(r);
            if (d) {
                d->edTitle->setText(QStringLiteral("Nowa"));
                // Navigation rows are not read back from the document.
                if (d->lvNav->topLevelItemCount() != 0)
                    d->edTitle->setText(QStringLiteral("rows kept"));
            }
            return press(IDCANCEL);
        });
        trigger("insMeta");
        QCOMPARE(text(), page);
        // After Cancel the head is back in the dialog's copy of the text. The dialog is kept, with
        // the title typed into it.
        QVERIFY(!dialogs().MetaDialog()->DocumentText.contains(kHeadPlaceholder));
        QCOMPARE(dialogs().MetaDialog()->edTitle->text(), QStringLiteral("Nowa"));
    }

    void metaNavigationAndDatePickers() {
        // A stack dialog with the form as parent; it is destroyed at the end of the test, before
        // the form.
        TfrmMeta d(&form());
        ScriptedDialogs script;
        d.cbRel->setCurrentIndex(int(MetaLinkTypes().indexOf(QStringLiteral("Next (Następna)"))));
        d.edHref->setText(QStringLiteral("b.html"));
        d.AddNavigationRow();
        d.cbRel->setCurrentIndex(0);
        d.edHref->setText(QStringLiteral("index.html"));
        d.AddNavigationRow();
        QCOMPARE(d.lvNav->topLevelItemCount(), 2);
        // The rows are kept sorted by their type text, so this row order does not depend on the
        // order they were added.
        QCOMPARE(d.lvNav->topLevelItem(0)->text(0), QStringLiteral("next")); // sorted by type
        d.lvNav->setCurrentItem(d.lvNav->topLevelItem(0));
        // Reading a row fills the type combo and the address edit from the current item.
        d.ReadNavigationRow();
        QCOMPARE(d.cbRel->currentText(), QStringLiteral("Next (Następna)"));
        QCOMPARE(d.edHref->text(), QStringLiteral("b.html"));
        d.lvNav->topLevelItem(0)->setSelected(true);
        // No keeps the selected row. Yes on the second question removes every row.
        script.answerIf(QStringLiteral("zaznaczone pozycje"), IDNO);
        d.DeleteNavigationRows();
        QCOMPARE(d.lvNav->topLevelItemCount(), 2);
        script.answerIf(QStringLiteral("wszystkie pozycje"), IDYES);
        d.ClearNavigation();
        QCOMPARE(d.lvNav->topLevelItemCount(), 0);

        // With the English format on, the text of the expires edit is built from the two pickers.
        Settings().UseEnglishTimeFormat = true;
        d.chbExpires->setChecked(true);
        d.dtExpires->setDate(QDate(2024, 2, 5));
        d.tmExpires->setTime(QTime(13, 1, 2));
        QCOMPARE(d.edExpires->text(), QStringLiteral("Mon, 05 Feb 2024 13:01:02 +0100"));
        // A date read from the document sets the pickers and keeps its own text.
        d.DocumentText = QStringLiteral("<head><meta name=\"creation-date\" content=\"Tue, 06 Feb 2024 14:00:00 +0100\"></head>");
        d.ParseHead();
        QCOMPARE(d.dtCreation->date(), QDate(2024, 2, 6));
        QCOMPARE(d.tmCreation->time(), QTime(14, 0));
        QCOMPARE(d.edCreation->text(), QStringLiteral("Tue, 06 Feb 2024 14:00:00 +0100"));
        // The head has no language, so the combo keeps its default entry.
        QCOMPARE(d.cbLang->currentData().toString(), QStringLiteral("pl|polski"));
    }

    // ------------------------------------------------------------ search across documents

    // Plain searches run over the document's own bytes: the lines and ranges must be those the search
    // over the text read gives, case, whole words (a match may begin inside a candidate that is no word),
    // letters of two to four bytes, marks, and bytes that are no valid UTF-8 included.
    void searchOverTheDocumentsBytesAsOverItsText() {
        // The texts mix CR, LF and CR LF breaks, runs of hyphens, and the byte sequences named in
        // the comment above.
        const char* texts[] = {
            "kot i kot\nnic\r\nKOT\rkot",
            "a---b --- -- a-- --",
            "Kot KOT kOt kotek _kot kot_ 2kot \xC5\xBCkot kot\xCC\x81 \xF0\x90\x90\xA8kot \xE6\x97\xA5kot kot",
            "\xE2\x82kot \xFFkot kot\xC3 \xF0\x9F\x98kot kot\x80 \xF0\x9F\x98\x80kot\xF0\x9F\x98\x80",
            "\xC4\x84\xC5\xBB \xC4\x85\xC5\xBC kot\r\n\xC4\x85\xC5\xBC",
        };
        // The searches include one spanning a line break and one holding a space.
        const char* searches[] = {"kot", "KOT", "--", "a-", "\xC4\x85\xC5\xBC", "t\nn", "kot k", "k"};
        // The four options are every mix of case and whole words, with no regular expressions.
        const TSearchOptions options[] = {{}, {true, false, false}, {false, true, false}, {true, true, false}};
        platform::EditDocument& doc = form().Document(0)->Doc;
        for (const char* t : texts)
            for (const char* search : searches)
                for (const TSearchOptions& o : options) {
                    const QString name = QStringLiteral("%1 in %2, case %3 words %4")
                                             .arg(QString::fromUtf8(search), QString::fromUtf8(t))
                                             .arg(o.CaseSensitive)
                                             .arg(o.WholeWords);
                    // The same editor document is loaded with raw bytes each time, and text()
                    // gives what was read from them.
                    doc.setUtf8Text(QByteArray(t));
                    const TSearchPattern p(QString::fromUtf8(search), o);
                    QVERIFY(p.isValid());
                    const QString read = doc.text();
                    // This is the overload taking the document, compared with the overload taking
                    // its text.
                    QCOMPARE(FoundLines(doc, p), FoundLines(read, p));
                    // The replacement holds CR LF, so the planned lines also check how added line
                    // breaks are counted.
                    const TReplacePlan fromBytes = PlanReplacements(doc, p, QStringLiteral("x\r\n"));
                    const TReplacePlan fromText = PlanReplacements(read, p, QStringLiteral("x\r\n"));
                    QVERIFY2(fromBytes.Lines == fromText.Lines, qPrintable(name));
                    QVERIFY2(fromBytes.Ranges.size() == fromText.Ranges.size(), qPrintable(name));
                    // The ranges are compared field by field, so the message names the text,
                    // search and options that differ.
                    for (size_t i = 0; i < fromText.Ranges.size(); ++i) {
                        QVERIFY2(fromBytes.Ranges[i].offset == fromText.Ranges[i].offset, qPrintable(name));
                        QVERIFY2(fromBytes.Ranges[i].length == fromText.Ranges[i].length, qPrintable(name));
                        QVERIFY2(fromBytes.Ranges[i].text == fromText.Ranges[i].text, qPrintable(name));
                    }
                }
        // The document is emptied so cleanup and later tests do not start from bytes that are not
        // valid text.
        doc.setText(QString());
    }

    void searchAcrossTickedDocumentsListsLinesAndJumps() {
        const QString base = m_dir->path() + QStringLiteral("/");
        const QStringList names = {base + QStringLiteral("a.html"), base + QStringLiteral("b.html"), base + QStringLiteral("c.html")};
        const QStringList texts = {QStringLiteral("kot i kot\nnic\nKot"), QStringLiteral("kot\n"), QStringLiteral("x\nkotek kot")};
        // Tabs are added only until there are three, whatever the form opened with.
        while (form().DocumentCount() < 3)
            form().AddDocumentTab();
        for (int tab = 0; tab < 3; ++tab) {
            // File names are set so the results lines show a path for each document.
            form().Document(tab)->FileName = names[tab];
            setText(tab, texts[tab]);
        }
        form().ActivateTab(0);
        ScriptedDialogs script;
        QStringList activated;
        QObject watch; // the connection goes with this test
        connect(form().MultiDoc, &mirex::TDocumentTabs::currentChanged, &watch,
                [&](int tab) { activated << QString::number(tab); });
        // The search is for whole words only, and b.html is unticked, so its match must not be
        // reported.
        script.drive([](DialogRequest& r) {
            auto* d = dialogOf<TfrmSearchEx>(r);
            if (!d || d->clbFiles->count() != 3)
                return press(IDCANCEL);
            d->memSrchText->setPlainText(QStringLiteral("kot"));
            d->chbWholeWords->setChecked(true);
            d->clbFiles->item(1)->setCheckState(Qt::Unchecked);
            SaveShot(d, QStringLiteral("mirex2-search-ex.png"));
            d->pcPages->setCurrentIndex(1);
            SaveShot(d, QStringLiteral("mirex2-search-ex-files.png"));
            d->pcPages->setCurrentIndex(0);
            return press(IDOK);
        });
        trigger("srAdvSearch");
        // Only tab 2 is activated: tab 0 was already active, and the unticked tab 1 is never
        // visited.
        QCOMPARE(activated, (QStringList{QStringLiteral("2")}));
        QCOMPARE(panel()->Lines(), (QStringList{names[0] + QStringLiteral(" -> Linia: 1"), names[0] + QStringLiteral(" -> Linia: 3"),
                                                names[2] + QStringLiteral(" -> Linia: 2")}));
        QVERIFY(panel()->isVisible());
        QVERIFY(form().SciEditor->isVisible());
        // RunState is back at 0 once the run has finished.
        QCOMPARE(dialogs().SearchDialog()->RunState, 0);

        // A double click on a line follows it into its document.
        emit panel()->resultLineActivated(panel()->FirstLine(), panel()->LineAt(1));
        QCOMPARE(form().ActiveTab(), 0);
        QCOMPARE(form().SciEditor->caretLineCharacter().line, 2);

        // Replace with case and a regular expression; the ticks stay while the documents do.
        script.drive([](DialogRequest& r) {
            auto* d = dialogOf<TfrmSearchEx>(r);
            if (!d || d->clbFiles->item(1)->checkState() != Qt::Unchecked)
                return press(IDCANCEL);
            d->memSrchText->setPlainText(QStringLiteral("k(o)t"));
            d->chbRegEx->setChecked(true);
            d->chbIgnoreCase->setChecked(true);
            d->chbWholeWords->setChecked(false);
            d->chbReplace->setChecked(true);
            d->memRepText->setPlainText(QStringLiteral("l\\1s"));
            return press(IDOK);
        });
        trigger("srAdvSearch");
        QCOMPARE(text(0), QStringLiteral("los i los\nnic\nKot"));
        QCOMPARE(text(1), texts[1]);
        QCOMPARE(text(2), QStringLiteral("x\nlosek los"));
        // The panel now lists only the lines where a replacement was made.
        QCOMPARE(panel()->Lines(), (QStringList{names[0] + QStringLiteral(" -> Linia: 1"), names[2] + QStringLiteral(" -> Linia: 2")}));
        // Undo is per document, and one undo restores all of a.html's changes.
        form().Document(0)->Doc.undo();
        QCOMPARE(text(0), texts[0]);

        // A fourth document: the list is built afresh with the default ticks.
        form().AddDocumentTab();
        // A fresh list with all four files ticked is cancelled. A stale list would answer OK and
        // rerun the replace, and the comparison below would catch the changed text.
        script.drive([](DialogRequest& r) {
            auto* d = dialogOf<TfrmSearchEx>(r);
            const bool fresh = d && d->clbFiles->count() == 4 && d->CheckedFiles().size() == 4;
            return press(fresh ? IDCANCEL : IDOK);
        });
        trigger("srAdvSearch");
        QCOMPARE(text(0), texts[0]);
    }

    void searchExOptionsAndConfirmation() {
        TfrmSearchEx& d = *new TfrmSearchEx(&form());
        d.RefreshFileList({QStringLiteral("/t/a.html")});
        // With two words the whole-words box is disabled, and the request ignores its tick. With
        // one word the tick counts again.
        d.memSrchText->setPlainText(QStringLiteral("dwa słowa"));
        d.chbWholeWords->setChecked(true);
        QVERIFY(!d.chbWholeWords->isEnabled());
        QVERIFY(!d.Request().Options.WholeWords);
        d.memSrchText->setPlainText(QStringLiteral("jedno"));
        QVERIFY(d.Request().Options.WholeWords);
        // The confirm box and the replacement text are available only while Replace is ticked.
        QVERIFY(d.chbConfirmEvery->isHidden());
        QVERIFY(!d.memRepText->isEnabled());
        d.chbReplace->setChecked(true);
        QVERIFY(!d.chbConfirmEvery->isHidden());
        QVERIFY(d.memRepText->isEnabled());
        // With the only file unticked there is nothing to search, so Run is disabled.
        d.clbFiles->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!d.btnRun->isEnabled());

        // Each change confirmed: Yes, No, then Cancel stops the run; the editor stays in view.
        setText(0, QStringLiteral("a\na\na\na"));
        form().Document(0)->FileName = QStringLiteral("/t/a.html");
        ScriptedDialogs script;
        // The three confirmations are answered in order: the first "a" is replaced, the second is
        // kept, and Cancel stops before the third and fourth are asked.
        script.answerIf(QStringLiteral("Zamienić"), IDYES).answerIf(QStringLiteral("Zamienić"), IDNO).answerIf(QStringLiteral("Zamienić"), IDCANCEL);
        TSearchExRequest request;
        request.Text = QStringLiteral("a");
        request.Replacement = QStringLiteral("b");
        request.Replace = true;
        request.ConfirmEvery = true;
        // The request runs directly, with one tick for the one document named in the list.
        dialogs().RunSearchEx(request, {true});
        QCOMPARE(text(0), QStringLiteral("b\na\na\na"));
        // Only the line actually replaced is listed; the refused line is not.
        QCOMPARE(panel()->Lines(), QStringList{QStringLiteral("/t/a.html -> Linia: 1")});

        // A bad expression is told with its position and nothing runs.
        request.Options.RegularExpression = true;
        request.Text = QStringLiteral("a(");
        // The message for the broken expression mentions its position, and after OK nothing is
        // replaced.
        script.answerIf(QStringLiteral("pozycja"), IDOK);
        dialogs().RunSearchEx(request, {true});
        QCOMPARE(text(0), QStringLiteral("b\na\na\na"));

        // In the file list a click on the text of the current entry toggles its tick.
        d.RefreshFileList({QStringLiteral("/t/a.html"), QStringLiteral("/t/b.html")});
        d.pcPages->setCurrentIndex(1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QListWidgetItem* second = d.clbFiles->item(1);
        const QRect r = d.clbFiles->visualItemRect(second);
        // The click lands in the middle of the item, on its text rather than its check box.
        const QPoint onText(r.left() + r.width() / 2, r.center().y());
        QTest::mouseClick(d.clbFiles->viewport(), Qt::LeftButton, {}, onText);
        QCOMPARE(d.clbFiles->currentItem(), second);
        QCOMPARE(second->checkState(), Qt::Checked); // the first click only makes it current
        QTest::mouseClick(d.clbFiles->viewport(), Qt::LeftButton, {}, onText);
        QCOMPARE(second->checkState(), Qt::Unchecked);
        QTest::mouseClick(d.clbFiles->viewport(), Qt::LeftButton, {}, onText);
        QCOMPARE(second->checkState(), Qt::Checked);
        d.hide();
    }
};

QTEST_MAIN(DocDialogsWindowTest)
#include "test_doc_dialogs_window.moc"
