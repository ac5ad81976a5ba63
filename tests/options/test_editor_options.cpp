// The editor options dialog in the real main window (offscreen), answered through the dialog seam: every
// check box of the table toggled alone through OK changes exactly its bit of its word, the numbers and
// radio groups keep what they cannot take, Cancel changes nothing, password security deletes the stored
// passwords, the File Types tab only counts when it was shown, the highlight colours offer to switch
// their highlight on, per-tab help, and the settings applied to the views and saved. Pictures of each
// tab go to build/artefacts.
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"
#include "EditViewSetup.h"
#include "Settings.h"
#include "KvexRegistryExW.h"
#include "Options.h"
#include "Parsers.h"
#include "PointerArrayManagerW.h"
#include "QuorinQEForm.h"
#include "Registry.h"
#include "editoroptionsfrm.h"
#include "fileinfoclass.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <array>
#include <functional>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {

using Words = std::array<uint32_t, 5>;

// Copies the five option words in a fixed order: configflags40, interfaceflags40, flags2v45,
// flags3, flags4. The check box test indexes both this array and its own pointer array by
// Index(row.word), so the two orders have to stay the same.
Words Snapshot()
{
    const interfaceclass& ui = *theprogram->interfaceinfo;
    return {theprogram->prgconfig->configflags40, ui.interfaceflags40, ui.flags2v45, ui.flags3, ui.flags4};
}

// Turns an OptionWord into a position in Words and in the check box test's pointer array, so the
// enum's values must run 0 to 4 in Snapshot's order.
int Index(OptionWord w) { return static_cast<int>(w); }

// Builds an answer that carries only a button id; every other DialogAnswer field keeps its
// default.
DialogAnswer Button(int id)
{
    DialogAnswer a;
    a.button = id;
    return a;
}

} // namespace

// Each test gets a fresh program and main window from init and loses them in cleanup, so an option
// changed by one test cannot reach the next. validator is the fake engine, loaded once for the
// whole case.
class EditorOptionsTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;
    std::unique_ptr<TQuorinQEForm> form;

    // Opens the dialog through its menu item; `work` runs on the shown dialog, then `button` answers it
    // (OK is pressed on the dialog itself, as a user would).
    void Run(const std::function<void(TEditorOptionsForm&)>& work, int button = platform::IDOK)
    {
        ScriptedDialogs script;
        // Any dialog that is not the editor options form is answered Cancel. For the options form,
        // work runs first, then OK is clicked on the form when OK was asked, and the same button
        // id is returned as the answer.
        script.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<TEditorOptionsForm*>(r.dialog.data());
            if (!d)
                return Button(platform::IDCANCEL);
            work(*d);
            // Clicking OKBtn lets the form's own OK handler store the settings. For any other
            // button the form is left as work left it, and only the id is returned.
            if (button == platform::IDOK)
                d->OKBtn->click();
            return Button(button);
        });
        // The dialog is reached through the main window's OptionsEditorOptions action, the same
        // path as the menu. The item must exist and be enabled, or the test fails before any
        // dialog shows.
        QAction* item = form->actions->action(QStringLiteral("OptionsEditorOptions"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
    }

private slots:
    void initTestCase() { QVERIFY(validator.loadFake()); }
    // The engine is configured and given a session handle before the shipped program is built, and
    // the handle goes into the program before the window is made. startupcomplete is set before
    // UpdateTabControls runs.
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
    }
    void cleanup()
    {
        // Order matters here. The options form is freed first and must leave the global
        // EditorOptionsForm null. Documents are then cleared while the window still exists, and
        // only after that are the window and the program destroyed.
        form->FreeEditorOptionsForm();
        QVERIFY(!EditorOptionsForm);
        theprogram->volatileinfo->ClearDocuments(1);
        form.reset();
        delete theprogram;
        theprogram = nullptr;
    }
    void cleanupTestCase() { validator.unload(); }

    // One box at a time, from both states: exactly that bit of that word changes, and the box showed the
    // bit's state before it was clicked. Colliding bit values (0x4000000 in three words) cannot cross.
    void eachCheckBoxChangesOnlyItsBit()
    {
        // Each row names a box, its option word and its bit. Both starting states are tried, so a
        // box that only sets, or only clears, its bit fails.
        for (const OptionCheckBoxRow& row : EditorOptionCheckBoxes()) {
            for (const bool startOn : {false, true}) {
                // Pointers to the live words, in Snapshot's order, so row.word picks the word to
                // prepare before the dialog opens.
                uint32_t* word[5] = {&theprogram->prgconfig->configflags40, &theprogram->interfaceinfo->interfaceflags40,
                                     &theprogram->interfaceinfo->flags2v45, &theprogram->interfaceinfo->flags3,
                                     &theprogram->interfaceinfo->flags4};
                *word[Index(row.word)] = startOn ? (*word[Index(row.word)] | row.bit) : (*word[Index(row.word)] & ~row.bit);
                // Shown-disabled options are cleared on every show; keep them out of the comparison.
                theprogram->interfaceinfo->flags2v45 &= ~uint32_t(0x1040);
                // before is taken after the masking, so it holds exactly the state the dialog is
                // shown with.
                const Words before = Snapshot();
                // shown starts opposite to startOn. If work never runs, the check after Run fails
                // instead of passing by default.
                bool shown = !startOn;
                Run([&](TEditorOptionsForm& d) {
                    QCheckBox* box = d.CheckBox(QString::fromLatin1(row.name));
                    QVERIFY2(box && box->isEnabled(), row.name);
                    shown = box->isChecked();
                    box->click();
                });
                QVERIFY2(shown == startOn, row.name);
                const Words after = Snapshot();
                for (int w = 0; w < 5; ++w) {
                    // Only row.bit may flip. For example, before 0x4000010 with bit 0x10 must
                    // become 0x4000000, and every other word must equal its before value.
                    const uint32_t expected = w == Index(row.word) ? (before[w] ^ row.bit) : before[w];
                    QVERIFY2(after[w] == expected, qPrintable(QStringLiteral("%1 (%2): word %3 is %4, expected %5")
                                                                  .arg(QLatin1String(row.name)).arg(startOn).arg(w)
                                                                  .arg(after[w], 0, 16).arg(expected, 0, 16)));
                }
            }
        }
    }

    // Each row names a line edit, the text typed into it, and whether OK should store it; a row
    // with false expects the old value kept. A margin of 0 or 1 is refused but 2 is taken, a tab
    // width of 0 is refused but 1 is taken, and a zero indent or focus time is refused. Letters,
    // empty text and a number beyond int range are refused too.
    void numbersKeepWhatTheyCannotTake_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addRow("margin 1") << "RightMarginEdit" << "1" << false;
        QTest::addRow("margin 0") << "RightMarginEdit" << "0" << false;
        QTest::addRow("margin 2") << "RightMarginEdit" << "2" << true;
        QTest::addRow("margin letters") << "RightMarginEdit" << "ab" << false;
        QTest::addRow("margin empty") << "RightMarginEdit" << "" << false;
        QTest::addRow("tab 0") << "TabWidthEdit" << "0" << false;
        QTest::addRow("tab 1") << "TabWidthEdit" << "1" << true;
        QTest::addRow("tab overflow") << "TabWidthEdit" << "99999999999" << false;
        QTest::addRow("indent 0") << "IndentWidthEdit" << "0" << false;
        QTest::addRow("indent 3") << "IndentWidthEdit" << "3" << true;
        QTest::addRow("focus 0") << "FocusTimeEdit" << "0" << false;
        QTest::addRow("focus 250") << "FocusTimeEdit" << "250" << true;
    }
    // All four fields are set to known values first, so the unedited ones can be compared against
    // before.
    void numbersKeepWhatTheyCannotTake()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        prgconfigclass& c = *theprogram->prgconfig;
        c.rightmargin = 80;
        c.tabwidth = 4;
        c.indentwidth = 2;
        c.editorfocustime = 500;
        const std::array<int32_t*, 4> values = {&c.rightmargin, &c.tabwidth, &c.indentwidth, &c.editorfocustime};
        const QStringList names = {"RightMarginEdit", "TabWidthEdit", "IndentWidthEdit", "FocusTimeEdit"};
        const std::array<int32_t, 4> before = {80, 4, 2, 500};
        Run([&](TEditorOptionsForm& d) {
            auto* edit = d.findChild<QLineEdit*>(field);
            QVERIFY(edit);
            edit->setText(text);
        });
        for (int i = 0; i < 4; ++i) {
            // Since == binds tighter than &&, this reads (names[i] == field) && stored. For "focus
            // 250", editorfocustime must become 250 while the others stay 80, 4 and 2.
            const int32_t expected = names[i] == field && stored ? text.toInt() : before[i];
            QCOMPARE(*values[i], expected);
        }
    }

    // A width QScintilla cannot take reaches the views as something it can, and the window goes on.
    void hugeTabWidthIsClampedAtTheView()
    {
        // Only the view is checked here: whatever the stored width becomes, the editor's tab width
        // must land between 1 and kMaxTabWidth.
        Run([](TEditorOptionsForm& d) { d.TabWidthEdit->setText(QStringLiteral("2000000000")); });
        QVERIFY(form->LMDEdit1->tabWidth() >= 1 && form->LMDEdit1->tabWidth() <= kMaxTabWidth);
        // A normal width afterwards must reach both the stored value and the first view unchanged,
        // so the clamp does not stick.
        Run([](TEditorOptionsForm& d) { d.TabWidthEdit->setText(QStringLiteral("8")); });
        QCOMPARE(theprogram->prgconfig->tabwidth, 8);
        QCOMPARE(form->LMDEdit1->tabWidth(), 8);
        // The split view's second view, made now, takes the width too.
        QVERIFY(!form->LMDEdit2);
        QCOMPARE(form->SecondEditView()->tabWidth(), 8);
    }

    void radioGroups()
    {
        prgconfigclass& c = *theprogram->prgconfig;
        // No save-format radio button stands for 7, so none is checked (checkedId -1). OK with
        // nothing clicked must keep 7. docchangeaction 2 checks the button whose id is 2.
        c.savefileformat = 7;
        c.docchangeaction = 2;
        Run([](TEditorOptionsForm& d) {
            QCOMPARE(d.SaveFormatGroup->checkedId(), -1);
            QCOMPARE(d.DocChangeGroup->checkedId(), 2);
        });
        QCOMPARE(c.savefileformat, 7);
        QCOMPARE(c.docchangeaction, 2);
        Run([](TEditorOptionsForm& d) {
            // The Unix radio stores 2 and the Ignore radio stores 3, as the checks below require.
            d.findChild<QRadioButton*>(QStringLiteral("SaveFormatUnixRadio"))->click();
            d.findChild<QRadioButton*>(QStringLiteral("DocChangeIgnoreRadio"))->click();
        });
        QCOMPARE(c.savefileformat, 2);
        QCOMPARE(c.docchangeaction, 3);
        // The choice is saved.
        c.savefileformat = 0;
        // The field was zeroed in memory, so reading back 2 shows it came from the saved settings.
        QVERIFY(ReadSettings());
        QCOMPARE(c.savefileformat, 2);
    }

    void cancelLeavesEverything()
    {
        const Words before = Snapshot();
        const prgconfigclass& c = *theprogram->prgconfig;
        const int32_t margin = c.rightmargin, format = c.savefileformat;
        const uint32_t color = c.editorselectedlinebgcolor;
        const QString font = theprogram->interfaceinfo->resultswindowfontname.toQString();
        Run(
            [](TEditorOptionsForm& d) {
                for (const OptionCheckBoxRow& row : EditorOptionCheckBoxes())
                    d.CheckBox(QString::fromLatin1(row.name))->click();
                d.RightMarginEdit->setText(QStringLiteral("33"));
                d.findChild<QRadioButton*>(QStringLiteral("SaveFormatMacRadio"))->click();
                d.config.editorselectedlinebgcolor = 0x123456;
                d.ResultsFontComboBox->setEditText(QStringLiteral("Some Other Font"));
            },
            platform::IDCANCEL);
        QVERIFY(Snapshot() == before);
        QCOMPARE(c.rightmargin, margin);
        QCOMPARE(c.savefileformat, format);
        QCOMPARE(c.editorselectedlinebgcolor, color);
        QCOMPARE(theprogram->interfaceinfo->resultswindowfontname.toQString(), font);
    }

    // Turning password security on deletes the stored passwords (not the user names) at OK.
    void passwordSecurityDeletesStoredPasswords()
    {
        // Both lists are created under the settings key's Editor branch with one value each, so
        // their existence can be tested before and after OK.
        const QString base = QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Editor\\");
        for (const char* list : {"OpenFromWebPasswords", "OpenFromWebUsernames"}) {
            platform::RegKey key;
            QCOMPARE(platform::RegKey::createKey(platform::HKEY_CURRENT_USER, base + QLatin1String(list),
                                                 platform::KEY_ALL_ACCESS, key),
                     platform::ERROR_SUCCESS);
            QCOMPARE(key.setString(QStringLiteral("0"), QStringLiteral("entry")), platform::ERROR_SUCCESS);
        }
        const auto exists = [&](const char* list) {
            platform::RegKey key;
            return platform::RegKey::openKey(platform::HKEY_CURRENT_USER, base + QLatin1String(list), platform::KEY_READ,
                                             key) == platform::ERROR_SUCCESS;
        };
        // With the bit cleared, an OK with no change must leave the password list in place.
        // Clicking the box then sets the bit, and that OK must remove only the passwords key.
        theprogram->interfaceinfo->flags3 &= ~kPasswordSecurityBit;
        Run([](TEditorOptionsForm&) {});
        QVERIFY(exists("OpenFromWebPasswords"));
        Run([](TEditorOptionsForm& d) { d.CheckBox(QStringLiteral("PasswordSecurityCheckBox"))->click(); });
        QVERIFY(!exists("OpenFromWebPasswords"));
        QVERIFY(exists("OpenFromWebUsernames"));
    }

    void fileTypesCountOnlyWhenShown()
    {
        prgconfigclass& c = *theprogram->prgconfig;
        // A stored type and extension that OK would overwrite if the File Types tab counted
        // without being shown.
        c.noextensionfiletype = StrStoreW(QStringLiteral("HTML"));
        c.defaultfileextension = StrStoreW(QStringLiteral("htm"));
        Run([](TEditorOptionsForm& d) {
            // While the tab is never shown its list stays empty, and the extension typed here must
            // be ignored at OK.
            QCOMPARE(d.FileTypesListView->topLevelItemCount(), 0);
            d.DefaultExtensionEdit->setText(QStringLiteral("txt"));
        });
        QCOMPARE(c.noextensionfiletype.toQString(), QStringLiteral("HTML"));
        QCOMPARE(c.defaultfileextension.toQString(), QStringLiteral("htm"));

        // Shown: the list holds the visible types, the combo starts on the stored one; "Unrecognized" is none.
        QString selected;
        Run([&](TEditorOptionsForm& d) {
            // Showing the tab fills the list; more than three rows and the "On/Off" header of
            // column 1 show that it was built.
            d.EditorOptionsPageControl->setCurrentIndex(optionstab::FileTypes);
            QVERIFY(d.FileTypesListView->topLevelItemCount() > 3);
            QCOMPARE(d.FileTypesListView->headerItem()->text(1), QStringLiteral("On/Off"));
            selected = d.NoExtensionComboBox->currentText();
            QCOMPARE(d.NoExtensionComboBox->itemText(0), QStringLiteral("Unrecognized"));
            // Index 0, "Unrecognized", is stored as an empty type name, which the check below
            // expects.
            d.NoExtensionComboBox->setCurrentIndex(0);
            d.DefaultExtensionEdit->setText(QStringLiteral("txt"));
        });
        QVERIFY(selected != QStringLiteral("Unrecognized"));
        QCOMPARE(c.noextensionfiletype.toQString(), QString());
        QCOMPARE(c.defaultfileextension.toQString(), QStringLiteral("txt"));
        // A row edited and confirmed shows its file type again, with what was changed.
        Run([](TEditorOptionsForm& d) {
            d.EditorOptionsPageControl->setCurrentIndex(optionstab::FileTypes);
            // The CSS row is found by its first column and made current before the row editor
            // opens.
            QTreeWidgetItem* css = d.FileTypesListView->findItems(QStringLiteral("CSS"), Qt::MatchExactly, 0).value(0);
            QVERIFY(css);
            d.FileTypesListView->setCurrentItem(css);
            ScriptedDialogs inner;
            // The inner script answers the row editor: it fills the extension field and presses
            // that dialog's own OK. It returns IDOK whether or not either child was found.
            inner.drive([](DialogRequest& r) {
                if (auto* extensions = r.dialog ? r.dialog->findChild<QLineEdit*>(QStringLiteral("FileExtEdit")) : nullptr)
                    extensions->setText(QStringLiteral("CSS,CSS3"));
                if (auto* ok = r.dialog ? r.dialog->findChild<QPushButton*>(QStringLiteral("OKBtn")) : nullptr)
                    ok->click();
                return Button(platform::IDOK);
            });
            d.EditRowBtn->click();
            QTreeWidgetItem* row = d.FileTypesListView->findItems(QStringLiteral("CSS"), Qt::MatchExactly, 0).value(0);
            QVERIFY(row);
            QCOMPARE(row->text(2), QStringLiteral("CSS,CSS3"));
            // After the edit, no persistent editor or visible line edit may remain in the list.
            QVERIFY(!d.FileTypesListView->isPersistentEditorOpen(row, 0));
            for (QLineEdit* edit : d.FileTypesListView->findChildren<QLineEdit*>())
                QVERIFY2(!edit->isVisible(), "an edit box is open in the list");
        });
        // The row editor without a selected row says so.
        Run([](TEditorOptionsForm& d) {
            d.EditorOptionsPageControl->setCurrentIndex(optionstab::FileTypes);
            d.FileTypesListView->clearSelection();
            ScriptedDialogs inner;
            inner.answerIf(QStringLiteral("First select a row to edit."), platform::IDOK);
            d.EditRowBtn->click();
        });
    }

    // A highlight colour chosen while its highlight is off offers to switch it on; No keeps only the colour.
    void highlightColourOffersTheHighlight_data()
    {
        // Each row pairs a colour button with the check box of its highlight and the answer given
        // to the offer.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("answer");
        QTest::addRow("current line, no") << "HighlightColorBtn" << "HighlightLineCheckBox" << int(platform::IDNO);
        QTest::addRow("current line, yes") << "HighlightColorBtn" << "HighlightLineCheckBox" << int(platform::IDYES);
        QTest::addRow("focus line, yes") << "FocusColorBtn" << "HighlightFocusCheckBox" << int(platform::IDYES);
    }
    void highlightColourOffersTheHighlight()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(int, answer);
        // Both highlight bits are cleared, so either colour finds its highlight off and must ask.
        // bit is the one tied to this row's box.
        theprogram->interfaceinfo->flags4 &= ~uint32_t(0x100000 | 0x400000);
        const uint32_t bit = box == QStringLiteral("HighlightLineCheckBox") ? 0x100000 : 0x400000;
        QString question;
        Run([&](TEditorOptionsForm& d) {
            ScriptedDialogs inner;
            DialogAnswer colour;
            colour.inputText = QStringLiteral("#102030");
            // The colour dialog is matched by its source and answered "#102030". Every other
            // dialog falls through to drive, which keeps its caption as the question and gives the
            // row's answer.
            inner.answerIf([](const DialogRequest& r) { return r.source == QStringLiteral("ColorDialog"); }, colour, "colour");
            inner.drive([&](DialogRequest& r) {
                question = r.caption;
                return Button(answer);
            });
            d.findChild<QPushButton*>(button)->click();
        });
        QVERIFY(question.startsWith(QStringLiteral("Tagsmith: Enable ")));
        // "#102030" has red 0x10, green 0x20 and blue 0x30. Stored with blue in the high byte,
        // that reads 0x302010.
        const uint32_t colour = button == QStringLiteral("HighlightColorBtn") ? theprogram->prgconfig->editorselectedlinebgcolor
                                                                              : theprogram->prgconfig->editorfocuslinebgcolor;
        QCOMPARE(colour, uint32_t(0x302010)); // 0x00BBGGRR
        // Yes must set the highlight bit; No must leave it clear while the colour is still stored.
        QCOMPARE(bool(theprogram->interfaceinfo->flags4 & bit), answer == platform::IDYES);
    }

    void helpOpensTheTabsTopic()
    {
        // Help is pressed on two tabs in turn. The fake engine logs each call, and each log line
        // must carry 35002 and that tab's own page.
        Run([](TEditorOptionsForm& d) {
            d.EditorOptionsPageControl->setCurrentIndex(optionstab::Editor2);
            d.HelpBtn->click();
            d.EditorOptionsPageControl->setCurrentIndex(optionstab::FileOptions);
            d.HelpBtn->click();
        });
        const QString calls = validator.calls();
        QVERIFY2(calls.contains(QStringLiteral("QuorinDisplayHelpW 35002 0 editor_editor_2_tab.htm")), qPrintable(calls));
        QVERIFY(calls.contains(QStringLiteral("QuorinDisplayHelpW 35002 0 editor_fileoptions_tab.htm")));
    }

    // OK saves every setting: a fresh program reads back what the dialog stored.
    void okSavesTheSettings()
    {
        // A box and the margin change through OK. Every word and the margin are then zeroed in
        // memory, and ReadSettings must restore the snapshot and 100, which only a save at OK can
        // supply.
        Run([](TEditorOptionsForm& d) {
            d.CheckBox(QStringLiteral("StrongEmCheckBox"))->click();
            d.RightMarginEdit->setText(QStringLiteral("100"));
        });
        const Words stored = Snapshot();
        interfaceclass& ui = *theprogram->interfaceinfo;
        theprogram->prgconfig->configflags40 = ui.interfaceflags40 = ui.flags2v45 = ui.flags3 = ui.flags4 = 0;
        theprogram->prgconfig->rightmargin = 0;
        QVERIFY(ReadSettings());
        QVERIFY(Snapshot() == stored);
        QCOMPARE(theprogram->prgconfig->rightmargin, 100);
    }

    // The results font names a real family: with none of its own, the interface font's family (never a
    // list entry picked for an empty name); a family the list tells by its foundry ("C059 [UKWN]") is
    // shown and kept by its family name; leaving the shown default as it is keeps "none of its own".
    void resultsFontNamesARealFamily()
    {
        // stored is a reference, so what the dialog writes at each OK is seen through it.
        StrStoreW& stored = theprogram->interfaceinfo->resultswindowfontname;
        const QString interfaceFamily = QFontInfo(QApplication::font()).family();
        QVERIFY(!interfaceFamily.isEmpty());

        // An empty name means none of its own. The combo must then show PlainFontFamily of the
        // interface font, and OK must leave the name empty.
        stored = StrStoreW(QString());
        QString shown;
        QStringList foundryForms;
        // Entries containing "[" are collected, so a foundry form known on this machine can be
        // chosen below.
        Run([&](TEditorOptionsForm& d) {
            shown = d.ResultsFontComboBox->currentText();
            for (int i = 0; i < d.ResultsFontComboBox->count(); ++i)
                if (d.ResultsFontComboBox->itemText(i).contains(u'['))
                    foundryForms << d.ResultsFontComboBox->itemText(i);
        });
        QCOMPARE(shown, PlainFontFamily(interfaceFamily));
        QVERIFY2(!shown.contains(u'['), qPrintable(shown));
        QCOMPARE(stored.toQString(), QString());

        // Chosen from the list: an entry with its foundry when this machine's fonts have one.
        const QString entry = foundryForms.isEmpty() ? QStringLiteral("C059 [UKWN]") : foundryForms.first();
        // family is the text before "[", trimmed: "C059 [UKWN]" gives "C059".
        const QString family = entry.left(entry.indexOf(u'[')).trimmed();
        Run([&](TEditorOptionsForm& d) {
            const int index = d.ResultsFontComboBox->findText(entry);
            // findText selects the list entry when it exists; otherwise setEditText types the
            // entry into the combo's edit.
            if (index >= 0)
                d.ResultsFontComboBox->setCurrentIndex(index);
            else
                d.ResultsFontComboBox->setEditText(entry);
        });
        QCOMPARE(stored.toQString(), family);
        // Reopened, the combo must show the plain family, and OK must keep it.
        Run([&](TEditorOptionsForm& d) { shown = d.ResultsFontComboBox->currentText(); });
        QCOMPARE(shown, family);
        QCOMPARE(stored.toQString(), family);

        const struct {
            const char* name;
            const char* family;
        } names[] = {{"C059 [UKWN]", "C059"}, {"DejaVu Sans", "DejaVu Sans"}, {"Nimbus Sans [URW] ", "Nimbus Sans"}, {"", ""}};
        for (const auto& n : names)
            QCOMPARE(PlainFontFamily(QString::fromLatin1(n.name)), QString::fromLatin1(n.family));
    }

    // The "-4" token opens the same dialog.
    void commandTokenOpensTheDialog()
    {
        int shown = 0;
        ScriptedDialogs script;
        // EditorOptions is called directly, not through the action. The handler counts dialogs
        // whose source is TEditorOptionsForm and cancels each, so exactly one must come up.
        script.drive([&](DialogRequest& r) {
            shown += r.source == QStringLiteral("TEditorOptionsForm");
            return Button(platform::IDCANCEL);
        });
        form->EditorOptions();
        QCOMPARE(shown, 1);
    }

    void pictures()
    {
        const QString folder = qEnvironmentVariable("QUORIN_BINARY_DIR") + QStringLiteral("/artefacts");
        // mkpath creates the folder when it is missing and also succeeds when it already exists.
        QVERIFY(QDir().mkpath(folder));
        // Each tab is shown and grabbed in turn, then the dialog is cancelled, so the pictures
        // change no setting.
        Run(
            [&](TEditorOptionsForm& d) {
                // The dialog is made at least 760 by 560, or larger if its size hint asks for
                // more.
                d.resize(d.sizeHint().expandedTo(QSize(760, 560)));
                for (int i = 0; i < d.EditorOptionsPageControl->count(); ++i) {
                    d.EditorOptionsPageControl->setCurrentIndex(i);
                    // Tab text is lower-cased with spaces turned to hyphens; a tab titled "File
                    // Types" would be saved as editor-options-file-types.png.
                    const QString name = d.EditorOptionsPageControl->tabText(i).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
                    QVERIFY(d.grab().save(folder + QStringLiteral("/editor-options-") + name + QStringLiteral(".png")));
                }
            },
            platform::IDCANCEL);
    }
};

// QTEST_MAIN makes the application and runs every private slot in order, with init and cleanup
// around each test.
QTEST_MAIN(EditorOptionsTest)
#include "test_editor_options.moc"
