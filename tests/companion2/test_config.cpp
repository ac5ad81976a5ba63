// The companion's configuration for real: the options dialog against the configuration table (each
// control changes exactly its key, closing applies, "Przywróć" gives the defaults), the shortcut page's
// conflict rule, the menu page and the layout file, the icon strip and cache, the program menus, cribs
// and snippets, the external-program dialog, the about box and the editor options; screenshots of
// every page in build/artefacts.
#include "config_commands.h"
#include "config_form.h"
#include "editor_options.h"
#include "frmAbout.h"
#include "frmSetProgram.h"
#include "ini_file.h"
#include "ini_man.h"
#include "layout_files.h"
#include "panel_lists.h"
#include "main_commands.h"
#include "main_form.h"
#include "results_panel.h"
#include "side_panel.h"
#include "tool_bars.h"

#include "DialogSeam.h"
#include "EditView.h"
#include "../support/Mnemonics.h"
#include "../support/Painted.h"
#include "../support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <variant>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QVERIFY(testsupport::WriteBytes(path, bytes, executable));
}

QByteArray ReadAll(const QString& path) { return testsupport::FileBytes(path); }

// Every plain key's setting as text, straight from the settings (what the file holds may depend on
// other keys).
QHash<QString, QString> KeyValues(const TSettings& s) {
    QHash<QString, QString> out;
    for (const TConfigKey& k : ConfigKeys()) {
        const QString value = std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    return s.*member;
                else
                    return QString::number(int(s.*member));
            },
            k.Field);
        out.insert(QString::fromLatin1(k.Section) + QLatin1Char('/') + QString::fromLatin1(k.Key), value);
    }
    return out;
}

QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QString MenuPath(TfrmMain&) { return CompanionFile(QStringLiteral(".menu")); }

} // namespace

class TestConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<TfrmMain> MakeForm() {
        auto form = std::make_unique<TfrmMain>(QStringList{QStringLiteral("-INI:") + file(QStringLiteral("conf/"))});
        form->resize(900, 650);
        return form;
    }

    // Opens every dialog and input box the commands show, each answered with Cancel after `look` saw it;
    // the captions of those seen, in order.
    QStringList openEveryCommandDialog(TfrmMain& form, const std::function<void(QWidget*)>& look) {
        form.show();
        Settings().EnableMetaCreator = true;
        form.ApplyConfiguration();
        QStringList opened;
        for (const char* name : {"sciActions", "sciOptions", "hlpAbout", "insLink", "insGraph", "tabImportTable", "insMeta",
                                 "actSetCodePage", "srAdvSearch", "usSwaps", "insAnchor", "srGoTo", "edtSetLineLength",
                                 "usSetServerPath"}) {
            QAction* a = form.Action(QString::fromLatin1(name));
            if (!a) {
                QTest::qFail(name, __FILE__, __LINE__);
                return opened;
            }
            a->setEnabled(true);
            ScriptedDialogs boxes;
            boxes.drive([&](DialogRequest& r) {
                if (QWidget* d = r.dialog.data()) {
                    opened << r.caption;
                    look(d);
                }
                return DialogAnswer{IDCANCEL, {}, {}};
            });
            a->trigger();
            if (!boxes.allUsed())
                QTest::qFail(name, __FILE__, __LINE__);
        }
        return opened;
    }

private slots:
    void init() {
        Settings() = TSettings{};
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(file(QStringLiteral("conf")));
    }

    // ------------------------------------------------------------ the options dialog and its keys

    void eachControlChangesExactlyItsKey() {
        auto form = MakeForm();
        const QString existing = file(QStringLiteral("program"));
        WriteFile(existing, "#!/bin/sh\n", true);
        const TSettings before = Settings();
        for (const TConfigControl& c : ConfigControls()) {
            Settings() = before;
            TfrmConfig dialog(*form);
            dialog.LoadSettings();
            QWidget* w = dialog.Control(QString::fromLatin1(c.Control));
            QVERIFY2(w, c.Control);
            if (auto* box = qobject_cast<QCheckBox*>(w))
                box->setChecked(!box->isChecked());
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(c.Bind == TBind::ExistingFile ? existing
                              : c.Bind == TBind::Attributes ? QStringLiteral("href,src")
                                                            : QStringLiteral("x1"));
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
            dialog.StoreSettings();
            const QHash<QString, QString> was = KeyValues(before), now = KeyValues(Settings());
            QStringList changed;
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (was.value(it.key()) != it.value())
                    changed << it.key();
            const QStringList expected{QString::fromLatin1(c.Section) + QLatin1Char('/') + QString::fromLatin1(c.Key)};
            QVERIFY2(changed == expected, qPrintable(QString::fromLatin1(c.Control) + QStringLiteral(" changed ") +
                                                     changed.join(QStringLiteral(", "))));
        }
    }

    void conversionsOfTheStoredForms_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownAgain");
        QTest::newRow("attributes end with =") << "edLeaveAttrib" << "href,src" << "href=src=" << "href,src";
        QTest::newRow("masks lose a final ;") << "edUserMasks" << "*.htm*;*.css;" << "*.htm*;*.css" << "*.htm*;*.css";
        QTest::newRow("a folder gets its /") << "edServerPath" << "/srv/www" << "/srv/www/" << "/srv/www/";
        QTest::newRow("drives in upper case") << "edDisabledDrives" << "ab" << "AB" << "AB";
    }
    void conversionsOfTheStoredForms() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shownAgain);
        auto form = MakeForm();
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        qobject_cast<QLineEdit*>(dialog.Control(control))->setText(typed);
        dialog.StoreSettings();
        const TSettings& s = Settings();
        const QHash<QString, QString> field = {{"edLeaveAttrib", s.LeaveAttributes},
                                               {"edUserMasks", s.UserMasks},
                                               {"edServerPath", s.ServerPath},
                                               {"edDisabledDrives", s.DisabledDrives}};
        QCOMPARE(field.value(control), stored);
        dialog.LoadSettings();
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.Control(control))->text(), shownAgain);
    }

    void closingAppliesAlsoWithEscape() {
        auto form = MakeForm();
        const QString tidyBefore = Settings().TidyPath;
        const bool autoSaveBefore = Settings().AutoSaveINI;
        ScriptedDialogs boxes;
        boxes.drive([](DialogRequest& r) {
            auto* dialog = qobject_cast<TfrmConfig*>(r.dialog.data());
            if (!dialog || r.source != QLatin1String("TfrmConfig"))
                return DialogAnswer{IDCANCEL, {}, {}};
            qobject_cast<QCheckBox*>(dialog->Control(QStringLiteral("chbAutoSaveINI")))->toggle();
            // An emptied Tidy path keeps the program that was set.
            qobject_cast<QLineEdit*>(dialog->Control(QStringLiteral("edTidy")))->clear();
            QTest::keyClick(dialog, Qt::Key_Escape);
            return DialogAnswer{IDCANCEL, {}, {}};
        });
        form->Action(QStringLiteral("sciActions"))->trigger();
        QVERIFY(boxes.allUsed());
        QCOMPARE(Settings().AutoSaveINI, !autoSaveBefore);
        QCOMPARE(Settings().TidyPath, tidyBefore);
    }

    // "Zamknij" applies every option to the window as "Wczytaj" does: the tabs' single line, the
    // default extension of new documents.
    void closingAppliesToTheWindow() {
        auto form = MakeForm();
        QVERIFY(!form->MultiDoc->isSingleLine());
        ScriptedDialogs boxes;
        boxes.drive([](DialogRequest& r) {
            auto* dialog = qobject_cast<TfrmConfig*>(r.dialog.data());
            if (!dialog || r.source != QLatin1String("TfrmConfig"))
                return DialogAnswer{IDCANCEL, {}, {}};
            qobject_cast<QCheckBox*>(dialog->Control(QStringLiteral("chbSingleLine")))->setChecked(true);
            auto* lang = qobject_cast<QComboBox*>(dialog->Control(QStringLiteral("cbLang")));
            lang->setCurrentIndex(lang->findText(QStringLiteral("CSS")));
            dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            return DialogAnswer{IDOK, {}, {}};
        });
        form->Action(QStringLiteral("sciActions"))->trigger();
        QVERIFY(boxes.allUsed());
        QVERIFY(form->MultiDoc->isSingleLine());
        QCOMPARE(form->NewDocumentExt(), QStringLiteral(".css"));
    }

    void restoreGivesTheDefaults_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << IDYES;
        QTest::newRow("no") << IDNO;
    }
    void restoreGivesTheDefaults() {
        QFETCH(int, answer);
        auto form = MakeForm();
        Settings().TidyParams = QStringLiteral("-q");
        Settings().PrintMono = true;
        QAction* newFile = form->Action(QStringLiteral("actNewFile"));
        newFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
        QVERIFY(WriteConfiguration(*form));
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("przywrócić domyślną konfigurację"), answer);
        dialog.btnRestoreClick();
        QVERIFY(boxes.allUsed());
        QCOMPARE(boxes.seen().front().defaultButton, IDNO);
        const bool restored = answer == IDYES;
        QCOMPARE(Settings().TidyParams, restored ? QStringLiteral("-asxhtml -raw -e") : QStringLiteral("-q"));
        QCOMPARE(qobject_cast<QCheckBox*>(dialog.Control(QStringLiteral("chbPrintMono")))->isChecked(), !restored);
        QCOMPARE(QFileInfo::exists(Settings().ConfigFileName), !restored);
        QCOMPARE(newFile->shortcut(), QKeySequence(restored ? QStringLiteral("Ctrl+N") : QStringLiteral("Ctrl+Shift+N")));
    }

    // "Wczytaj" and "Przywróć" apply every key to the window again, except the working folder.
    void loadAndRestoreApplyToTheWindow() {
        QDir().mkpath(file(QStringLiteral("conf")));
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ResultsPanel* results = form->Commands()->pnValidator();
        TSidePanel* side = form->SidePanel();
        Settings().TidyVisible = true;
        Settings().ShellTab = 3;
        QVERIFY(WriteConfiguration(*form));
        form->ApplyConfiguration();
        QVERIFY(!results->isHidden());
        QCOMPARE(side->pcShell->currentIndex(), 3);
        // The user changes the window; "Wczytaj" puts back what the file says.
        form->Action(QStringLiteral("actShowResults"))->trigger();
        side->pcShell->setCurrentIndex(0);
        QVERIFY(results->isHidden());
        const QString work = file(QStringLiteral("work/"));
        Settings().WorkPath = work;
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        dialog.btnLoadClick();
        QVERIFY(!results->isHidden());
        QCOMPARE(side->pcShell->currentIndex(), 3);
        QCOMPARE(Settings().WorkPath, work);
        // "Przywróć": the defaults, on the window too (no results panel, the first page).
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("przywrócić domyślną konfigurację"), IDYES);
        dialog.btnRestoreClick();
        QVERIFY(results->isHidden());
        QCOMPARE(side->pcShell->currentIndex(), 0);
        QCOMPARE(Settings().WorkPath, work);
    }

    void recentDocumentsSwitchMakesOrRemovesTheFile() {
        auto form = MakeForm();
        const QString recent = CompanionFile(QStringLiteral(".mirex"));
        QFile::remove(recent);
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        QVERIFY(!dialog.chbMIREXProject->isChecked());
        dialog.chbMIREXProject->click(); // ticked: the file is made
        QVERIFY(QFileInfo::exists(recent));
        {
            ScriptedDialogs boxes;
            boxes.answerIf(QStringLiteral("zostanie za chwilę usunięta"), IDNO);
            dialog.chbMIREXProject->click(); // unticked, answered No: kept
            QVERIFY(boxes.allUsed());
        }
        QVERIFY(dialog.chbMIREXProject->isChecked());
        QVERIFY(QFileInfo::exists(recent));
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("zostanie za chwilę usunięta"), IDYES);
        dialog.chbMIREXProject->click();
        QVERIFY(!dialog.chbMIREXProject->isChecked());
        QVERIFY(!QFileInfo::exists(recent));
    }

    // ------------------------------------------------------------ external programs

    void programsPageEditsTheSlots() {
        auto form = MakeForm();
        const QString program = file(QStringLiteral("viewer"));
        WriteFile(program, "#!/bin/sh\n", true);
        for (TExtBrowser& b : Settings().Browsers)
            b = TExtBrowser{};
        Settings().Browsers[4].ShowMode = 9; // out of range: taken to the last mode and kept so
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        QCOMPARE(dialog.lvBrowsers->topLevelItemCount(), 8);
        QCOMPARE(Settings().Browsers[4].ShowMode, 3);
        QCOMPARE(dialog.lvBrowsers->topLevelItem(0)->text(0), QStringLiteral("<nieznany>"));
        dialog.lvBrowsers->setCurrentItem(dialog.lvBrowsers->topLevelItem(1));
        ScriptedDialogs boxes;
        boxes.drive([&](DialogRequest& r) {
            auto* props = qobject_cast<TfrmProgsProps*>(r.dialog.data());
            if (!props)
                return DialogAnswer{IDCANCEL, {}, {}};
            [&] { QCOMPARE(props->cbShowMode->count(), 4); }();
            props->edPath->setText(program);
            props->edName->setText(QStringLiteral("Podgląd & druk"));
            props->cbShowMode->setCurrentIndex(3);
            props->findChild<QPushButton*>(QStringLiteral("actDone"))->click();
            return DialogAnswer{IDOK, {}, {}};
        });
        dialog.btnChangeClick();
        QCOMPARE(Settings().Browsers[1].Path, program);
        QCOMPARE(Settings().Browsers[1].ShowMode, 3);
        QCOMPARE(dialog.lvBrowsers->topLevelItem(1)->text(3), QStringLiteral("Jako nowy dokument"));
        QCOMPARE(form->Action(QStringLiteral("uBrowser2"))->text(), QStringLiteral("Podgląd && druk"));
        dialog.btnDeleteClick();
        QVERIFY(Settings().Browsers[1].Path.isEmpty());
        QCOMPARE(Settings().Browsers[1].ShowMode, 0);
        boxes.answerIf(QStringLiteral("usunąć wszystkie programy"), IDYES);
        Settings().Browsers[6].Path = program;
        dialog.btnClearClick();
        QVERIFY(Settings().Browsers[6].Path.isEmpty());
        QVERIFY(boxes.allUsed());
    }

    void programDialogShowsAndStores_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("params");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shownParams");
        QTest::addColumn<int>("shownMode");
        QTest::newRow("empty slot offers the file name") << "" << "" << 2 << "$FILENAME$" << 2;
        QTest::newRow("mode -1 shows the first") << "/usr/bin/x" << "-a" << -1 << "-a" << 0;
        QTest::newRow("a set slot keeps its parameters") << "/usr/bin/x" << "" << 1 << "" << 1;
    }
    void programDialogShowsAndStores() {
        QFETCH(QString, path);
        QFETCH(QString, params);
        QFETCH(int, mode);
        QFETCH(QString, shownParams);
        QFETCH(int, shownMode);
        TfrmProgsProps dialog;
        dialog.cbShowMode->clear();
        dialog.cbShowMode->addItems(ShowModeNames());
        dialog.Prog.Path = path;
        dialog.Prog.Params = params;
        dialog.Prog.ShowMode = mode;
        dialog.FormShow();
        QCOMPARE(dialog.edPath->text(), path);
        QCOMPARE(dialog.edParams->text(), shownParams);
        QCOMPARE(dialog.cbShowMode->currentIndex(), shownMode);
        QVERIFY(!dialog.chbReload->isChecked());
    }

    void programDialogRefusesTheProgramItself() {
        const QString own = QCoreApplication::applicationFilePath();
        const QString link = file(QStringLiteral("alias"));
        QVERIFY(QFile::link(own, link));
        for (const QString& typed : {own.toUpper(), link}) {
            TfrmProgsProps dialog;
            dialog.FormShow();
            dialog.edPath->setText(typed);
            dialog.edName->setText(QStringLiteral("Ja"));
            dialog.actDoneExecute();
            QVERIFY2(dialog.Prog.Path.isEmpty(), qPrintable(typed));
            QCOMPARE(dialog.Prog.Name, QStringLiteral("Ja"));
        }
        // Chosen in the file dialog: refused on the spot, the path box keeps its text.
        TfrmProgsProps dialog;
        dialog.edPath->setText(QStringLiteral("/bin/true"));
        ScriptedDialogs boxes;
        boxes.drive([own](DialogRequest&) {
            DialogAnswer a;
            a.inputText = own;
            return a;
        });
        boxes.answerIf(QStringLiteral("Nie możesz wywoływać Rivido!"), IDOK);
        dialog.actBrowseExecute();
        QVERIFY(boxes.allUsed());
        QCOMPARE(dialog.edPath->text(), QStringLiteral("/bin/true"));
        // Anuluj leaves the record as it was.
        dialog.Prog.Name = QStringLiteral("stary");
        dialog.FormShow();
        dialog.edName->setText(QStringLiteral("nowy"));
        dialog.findChild<QPushButton*>(QStringLiteral("actCancel"))->click();
        QCOMPARE(dialog.Prog.Name, QStringLiteral("stary"));
    }

    // ------------------------------------------------------------ shortcuts

    void shortcutConflictAsksAndMoves_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes takes the key") << IDYES;
        QTest::newRow("no keeps both") << IDNO;
    }
    void shortcutConflictAsksAndMoves() {
        QFETCH(int, answer);
        auto form = MakeForm();
        QAction* newFile = form->Action(QStringLiteral("actNewFile"));
        QAction* open = form->Action(QStringLiteral("actOpenFile"));
        const QKeySequence ctrlN(QStringLiteral("Ctrl+N"));
        QCOMPARE(newFile->shortcut(), ctrlN);
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        dialog.cbCat->setCurrentIndex(dialog.cbCat->findData(QStringLiteral("File")));
        QCOMPARE(dialog.cbCat->currentText(), QStringLiteral("Plik"));
        dialog.lvSC->setCurrentItem(FindItem(dialog.lvSC, QStringLiteral("Otwórz plik...")));
        QVERIFY(dialog.chbCtrl->isChecked());
        QCOMPARE(dialog.cbKey->currentText(), QStringLiteral("O"));
        dialog.cbKey->setCurrentIndex(dialog.cbKey->findText(QStringLiteral("N")));
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("Nowy plik"), answer);
        dialog.btnSetShortcutClick();
        QVERIFY(boxes.allUsed());
        QCOMPARE(boxes.seen().front().defaultButton, IDNO);
        QCOMPARE(boxes.seen().front().caption, QStringLiteral("Definiowanie skrótu"));
        QCOMPARE(open->shortcut(), answer == IDYES ? ctrlN : QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(newFile->shortcut(), answer == IDYES ? QKeySequence() : ctrlN);
        // "(usuń skrót)" removes it without a question.
        dialog.cbKey->setCurrentIndex(0);
        dialog.btnSetShortcutClick();
        QVERIFY(open->shortcut().isEmpty());
    }

    void everyKeyOfTheListMakesAShortcut() {
        for (const QString& key : ShortcutKeyNames().mid(1)) {
            const QString text = ComposeShortcutText(true, true, false, key);
            QVERIFY2(text.startsWith(QLatin1String("Shift+Ctrl+")), qPrintable(text));
            const QKeySequence seq = TextToShortCut(text);
            QVERIFY2(!seq.isEmpty(), qPrintable(text));
            QCOMPARE(seq[0].keyboardModifiers(), Qt::ShiftModifier | Qt::ControlModifier);
            // The list shows the key again from the action's shortcut.
            QCOMPARE(ShortCutToText(QKeySequence(seq[0].key())), key);
        }
        QVERIFY(ComposeShortcutText(true, false, false, QStringLiteral("(usuń skrót)")).isEmpty());
    }

    void categoriesInActionOrderWithPolishNames() {
        auto form = MakeForm();
        TfrmConfig dialog(*form);
        QStringList seen;
        for (int i = 0; i < dialog.cbCat->count(); ++i)
            seen << dialog.cbCat->itemData(i).toString();
        QCOMPARE(seen.first(), QStringLiteral("File"));
        QCOMPARE(seen.removeDuplicates(), 0);
        QVERIFY(seen.contains(QStringLiteral("Configuration")));
        QCOMPARE(CategoryCaption(QStringLiteral("Browsers")), QStringLiteral("Programy zewnętrzne"));
        QCOMPARE(CategoryCaption(QStringLiteral("Tidy")), QStringLiteral("Tidy"));
    }

    // ------------------------------------------------------------ the menu layout

    void menuLayoutRoundTrip() {
        auto form = MakeForm();
        QMenu* fileMenu = form->mnFile;
        QAction* saveAll = form->Action(QStringLiteral("actSaveAllFiles"));
        QCOMPARE(MenuItemName(saveAll), QStringLiteral("mnSaveAllFiles"));
        SetMenuEntryShown(fileMenu, saveAll, false);
        QVERIFY(!fileMenu->actions().contains(saveAll));
        // The command stays a command: its shortcut still works.
        QVERIFY(saveAll->isVisible());
        QCOMPARE(saveAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QVERIFY(SaveMenuLayout(*form, kLayoutMenu));
        IniFile saved(MenuPath(*form));
        QCOMPARE(saved.ReadString(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles"), QString()), QStringLiteral("0"));

        auto second = MakeForm(); // reads the layout file as it starts
        QVERIFY(!second->mnFile->actions().contains(second->Action(QStringLiteral("actSaveAllFiles"))));

        // Shown again and saved: the file keeps the entry's key (it never loses one), which now says it
        // is shown, so the next start shows it.
        SetMenuEntryShown(fileMenu, saveAll, true);
        QVERIFY(SaveMenuLayout(*form, kLayoutMenu));
        IniFile again(MenuPath(*form));
        QVERIFY(again.ValueExists(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles")));
        QCOMPARE(again.ReadString(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles"), QString()), QStringLiteral("1"));
        // An entry never hidden writes nothing.
        QVERIFY(!again.ValueExists(QStringLiteral("mnFile"), QStringLiteral("SaveFile")));
        const QList<QAction*> entries = fileMenu->actions();
        const qsizetype at = entries.indexOf(saveAll);
        QVERIFY(at > 0);
        QCOMPARE(entries[at - 1], form->Action(QStringLiteral("actReOpen"))); // back in its place
        QVERIFY(LoadMenuLayout(*second, kLayoutMenu));
        QVERIFY(second->mnFile->actions().contains(second->Action(QStringLiteral("actSaveAllFiles"))));

        // A hidden top-level menu.
        QAction* help = second->mnHelp->menuAction();
        SetMenuEntryShown(second->menuBar(), help, false);
        QVERIFY(SaveMenuLayout(*second, kLayoutMenu));
        QCOMPARE(IniFile(MenuPath(*form)).ReadString(QStringLiteral("mnHelp"), QStringLiteral("VisibleMenu"), QString()),
                 QStringLiteral("0"));
        QVERIFY(LoadMenuLayout(*form, kLayoutMenu));
        QVERIFY(!form->menuBar()->actions().contains(form->mnHelp->menuAction()));
    }

    void menuEntryNamesAreUnique() {
        auto form = MakeForm();
        QStringList names;
        for (const TMenuNode& n : MainMenuNodes(*form, 3))
            names << n.Name;
        QVERIFY(names.contains(QStringLiteral("mnFile")));
        QVERIFY(names.contains(QStringLiteral("mnTemplates")));
        QVERIFY(names.contains(QStringLiteral("mnBrowser1")));
        QStringList twice;
        for (const QString& n : names)
            if (names.count(n) > 1 && !twice.contains(n))
                twice << n;
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));
    }

    void damagedLayoutFileIsSkipped() {
        auto form = MakeForm();
        WriteFile(MenuPath(*form), QByteArray("[mnFile]\nSaveAllFiles=0\n") + QByteArray(3, '\0'));
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("uszkodzony"), IDOK);
        QVERIFY(!LoadMenuLayout(*form, kLayoutBoth));
        QVERIFY(boxes.allUsed());
        QVERIFY(form->mnFile->actions().contains(form->Action(QStringLiteral("actSaveAllFiles"))));
    }

    void toolbarSeparatorsCollapse_data() {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing hidden") << "" << "A|BC|D";
        QTest::newRow("two between separators") << "B,C" << "A|D";
        QTest::newRow("the first") << "A" << "|BC|D";
        QTest::newRow("all") << "A,B,C,D" << "|";
    }
    void toolbarSeparatorsCollapse() {
        QFETCH(QString, hidden);
        QFETCH(QString, shown);
        QMainWindow window;
        auto* bar = window.addToolBar(QStringLiteral("Edycja"));
        bar->setObjectName(QStringLiteral("ToolbarEdit"));
        QList<QAction*> controls;
        for (const char* name : {"A", "|", "B", "C", "|", "D"}) {
            if (qstrcmp(name, "|") == 0) {
                controls << bar->addSeparator();
                continue;
            }
            auto* button = new QToolButton(bar);
            button->setObjectName(QStringLiteral("tbn") + QLatin1String(name));
            button->setText(QLatin1String(name));
            controls << bar->addWidget(button);
        }
        const QString path = file(QStringLiteral("layout.menu"));
        IniFile ini(path);
        for (const QString& h : hidden.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ini.WriteInteger(QStringLiteral("ToolbarEdit"), h, 0);
        QVERIFY(ini.UpdateFile());
        QVERIFY(LoadMenuLayout(window, path, kLayoutToolbars));
        QString seen;
        for (QAction* a : controls)
            if (a->isVisible())
                seen += a->isSeparator() ? QStringLiteral("|") : bar->widgetForAction(a)->objectName().mid(3);
        QCOMPARE(seen, shown);
        // Saved back as it stands: shown buttons 1, hidden 0; separators are not recorded.
        QVERIFY(SaveMenuLayout(window, path, kLayoutToolbars));
        IniFile back(path);
        for (const char* name : {"A", "B", "C", "D"})
            QCOMPARE(back.ReadBool(QStringLiteral("ToolbarEdit"), QLatin1String(name), false),
                     !hidden.split(QLatin1Char(',')).contains(QLatin1String(name)));
    }

    void menuPageHidesAndRestores() {
        auto form = MakeForm();
        TfrmConfig dialog(*form);
        dialog.FillMenuTree();
        QTreeWidgetItem* node = FindItem(dialog.tvMenu, QStringLiteral("Zapisz wszystkie pliki"));
        QVERIFY(node);
        QVERIFY(dialog.MenuNodeShown(node));
        dialog.tvMenu->setCurrentItem(node);
        dialog.btnToggleMenu->click();
        QVERIFY(!dialog.MenuNodeShown(node));
        dialog.btnApplyMenuClick();
        QVERIFY(!form->mnFile->actions().contains(form->Action(QStringLiteral("actSaveAllFiles"))));
        QCOMPARE(IniFile(MenuPath(*form)).ReadString(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles"), QString()),
                 QStringLiteral("0"));
        // Filled again from the menu, the node shows the hidden image.
        dialog.FillMenuTree();
        QVERIFY(!dialog.MenuNodeShown(FindItem(dialog.tvMenu, QStringLiteral("Zapisz wszystkie pliki"))));
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("przywrócić domyślny układ menu"), IDYES);
        dialog.btnRestoreMenuClick();
        QVERIFY(boxes.allUsed());
        QVERIFY(form->mnFile->actions().contains(form->Action(QStringLiteral("actSaveAllFiles"))));
        QVERIFY(dialog.MenuNodeShown(FindItem(dialog.tvMenu, QStringLiteral("Zapisz wszystkie pliki"))));
        // A click anywhere on the node's image toggles it; a click on its text does not.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidgetItem* again = FindItem(dialog.tvMenu, QStringLiteral("Zapisz wszystkie pliki"));
        dialog.tvMenu->scrollToItem(again);
        const QRect row = dialog.tvMenu->visualItemRect(again);
        QVERIFY(dialog.tvMenu->iconSize().width() >= 16);
        for (int dx : {1, 8, 15}) {
            const bool before = dialog.MenuNodeShown(again);
            QTest::mouseClick(dialog.tvMenu->viewport(), Qt::LeftButton, {}, QPoint(row.left() + dx, row.center().y()));
            QVERIFY2(dialog.MenuNodeShown(again) != before, qPrintable(QString::number(dx)));
        }
        const bool before = dialog.MenuNodeShown(again);
        QTest::mouseClick(dialog.tvMenu->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
        QCOMPARE(dialog.MenuNodeShown(again), before);
        // The root is not a command.
        dialog.tvMenu->setCurrentItem(dialog.tvMenu->topLevelItem(0));
        QVERIFY(!dialog.btnToggleMenu->isEnabled());
    }

    // ------------------------------------------------------------ icons

    void iconStripRowsSideBySide() {
        // 2 rows of 5 icons; each icon filled with its own colour, its top-left pixel magenta.
        QImage strip(80, 32, QImage::Format_RGB32);
        const QRgb magenta = qRgb(255, 0, 255);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c)
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        strip.setPixel(c * 16 + x, r * 16 + y, qRgb(20 * (r * 5 + c), 100, 50));
        strip.setPixel(0, 0, magenta);
        strip.setPixel(16 * 3 + 5, 16 + 5, magenta); // inside icon 8
        const QString path = file(QStringLiteral("icons.bmp"));
        QVERIFY(strip.save(path, "BMP"));
        const std::vector<QImage> icons = SplitIconStripImages(QImage(path));
        QCOMPARE(int(icons.size()), 10);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(QColor(icons[size_t(k)].pixel(8, 8)).red(), 20 * k);
        QCOMPARE(qAlpha(icons[0].pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icons[8].pixel(5, 5)), 0);
        QCOMPARE(qAlpha(icons[8].pixel(6, 6)), 255);
        TIconList list;
        QVERIFY(LoadUserIcons(list, path));
        QCOMPARE(list.Count(), 10);
        QCOMPARE(list.Tag, 10);
        // No full icon: ignored. Not a picture: refused with a reason.
        QImage small(15, 15, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(file(QStringLiteral("small.bmp")), "BMP"));
        QVERIFY(LoadUserIcons(list, file(QStringLiteral("small.bmp"))));
        QCOMPARE(list.Count(), 10);
        WriteFile(file(QStringLiteral("broken.bmp")), "BM this is no picture");
        QString error;
        QVERIFY(!LoadUserIcons(list, file(QStringLiteral("broken.bmp")), &error));
        QVERIFY(error.contains(QStringLiteral("broken.bmp")));
        QCOMPARE(list.Count(), 10);
    }

    void programIconsAtTagPlusSlot() {
        auto form = MakeForm();
        const QString program = file(QStringLiteral("prog"));
        WriteFile(program, "#!/bin/sh\n", true);
        TSettings& s = Settings();
        for (TExtBrowser& b : s.Browsers)
            b = TExtBrowser{};
        s.Browsers[0].Path = program;
        s.Browsers[2].Path = program;
        s.Browsers[2].Name = QStringLiteral("Trzeci");
        s.ShowProgramsIcons = true;
        s.CacheIcons = true;
        TIconList& list = IconList(*form);
        list.Icons.assign(10, QIcon());
        list.Tag = 10;
        const QString cache = CompanionFile(QStringLiteral(".ck"));
        QFile::remove(cache);
        BuildExternalProgramMenus(*form, true);
        for (const char* name : {"uBrowser3", "uExternal3"}) {
            QAction* a = form->Action(QString::fromLatin1(name));
            QCOMPARE(a->property("imageIndex").toInt(), 12);
            QCOMPARE(a->icon().cacheKey(), list.Icon(12).cacheKey());
            QCOMPARE(a->text(), QStringLiteral("Trzeci"));
        }
        QCOMPARE(form->Action(QStringLiteral("uBrowser2"))->property("imageIndex").toInt(), -1);
        QCOMPARE(form->Action(QStringLiteral("uBrowser1"))->property("imageIndex").toInt(), 10);
        QVERIFY(QFileInfo::exists(cache));
        const QByteArray written = ReadAll(cache);
        QCOMPARE(QImage(cache).size(), QSize(48, 16));
        // Written once: a later build leaves the file as it is.
        s.Browsers[5].Path = program;
        BuildExternalProgramMenus(*form, true);
        QCOMPARE(ReadAll(cache), written);
        // Read back after Tag.
        QVERIFY(LoadProgramIconCache(list, cache));
        QCOMPARE(list.Count(), 13);
        WriteFile(cache, "not a bitmap");
        QString error;
        QVERIFY(!LoadProgramIconCache(list, cache, &error));
        QVERIFY(!error.isEmpty());
    }

    // The strip beside the configuration gives the tool bars' commands their pictures, in the bars'
    // order, on the buttons and in the menus; its icons come before the programs' (Tag).
    void iconStripChangesToolbarAndMenuPictures() {
        auto form = MakeForm();
        const QStringList commands = ImageListActions();
        QCOMPARE(commands.value(0), QStringLiteral("edtUndo"));
        QVERIFY(commands.contains(QStringLiteral("actNewFile")));
        QCOMPARE(QStringList(commands).removeDuplicates(), qsizetype(0));
        // Two rows of three: the second row follows the first.
        QImage strip(48, 32, QImage::Format_RGB32);
        strip.fill(qRgb(255, 0, 255));
        for (int k = 0; k < 6; ++k)
            for (int y = 2; y < 14; ++y)
                for (int x = 2; x < 14; ++x)
                    strip.setPixel((k % 3) * 16 + x, (k / 3) * 16 + y, qRgb(40 * k, 200, 10));
        QVERIFY(strip.save(CompanionFile(QStringLiteral(".bmp")), "BMP"));
        Settings().CacheIcons = false;
        QAction* undo = form->Action(commands[0]);
        QAction* sixth = form->Action(commands[5]);
        QAction* seventh = form->Action(commands[6]);
        const qint64 seventhBefore = seventh->icon().cacheKey();
        auto buttonOf = [&](QAction* a) -> QToolButton* {
            for (QToolButton* b : form->findChildren<QToolButton*>())
                if (b->defaultAction() == a && qobject_cast<QToolBar*>(b->parentWidget()))
                    return b;
            return nullptr;
        };
        QVERIFY(buttonOf(undo));
        QCOMPARE(buttonOf(undo)->toolButtonStyle(), Qt::ToolButtonTextOnly);
        LoadProgramIcons(*form);
        QCOMPARE(IconList(*form).Tag, 6);
        for (int k : {0, 5}) {
            QAction* a = form->Action(commands[k]);
            const QImage shown = a->icon().pixmap(16, 16).toImage();
            QCOMPARE(QColor(shown.pixel(8, 8)).red(), 40 * k);
            QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
            QCOMPARE(buttonOf(a)->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        QCOMPARE(QColor(sixth->icon().pixmap(16, 16).toImage().pixel(8, 8)).red(), 200);
        QCOMPARE(seventh->icon().cacheKey(), seventhBefore); // past the strip's end: its own
        // The menus show the action's picture: the entry of the file menu is the action itself.
        QVERIFY(form->mnEdit->actions().contains(undo));
        QVERIFY(!undo->icon().isNull());
    }

    void damagedIconFilesAtStartAreReported() {
        auto form = MakeForm();
        WriteFile(CompanionFile(QStringLiteral(".bmp")), "garbage");
        Settings().CacheIcons = true;
        WriteFile(CompanionFile(QStringLiteral(".ck")), "garbage");
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("nie jest czytelnym obrazem"), IDOK);
        boxes.answerIf(QStringLiteral("jest uszkodzony"), IDOK);
        LoadProgramIcons(*form);
        QVERIFY(boxes.allUsed());
        // The cache is ours: made again from the programs.
        QVERIFY(QImage(CompanionFile(QStringLiteral(".ck"))).height() == 16);
    }

    // ------------------------------------------------------------ cribs and snippets

    void cribTextReadsAsATree_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree"); // depth:text, joined with " "
        QTest::newRow("levels") << "a\n\tb\n\t\tc\nd" << "0:a 1:b 2:c 0:d";
        QTest::newRow("too deep hangs under the deepest") << "a\n\t\t\tb\n\tc" << "0:a 1:b 1:c";
        QTest::newRow("first line indented") << "\t\ta\n\tb" << "0:a 1:b";
        QTest::newRow("broken lines skipped, CR LF") << "a\r\n\t\r\n\n   \n\tb\r\n" << "0:a 1:b";
        QTest::newRow("blanks are no level") << "a\n  b" << "0:a 0:b";
    }
    void cribTextReadsAsATree() {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        QStringList seen;
        for (const TCribLine& l : ParseCribText(text))
            seen << QStringLiteral("%1:%2").arg(l.Depth).arg(l.Text);
        QCOMPARE(seen.join(QLatin1Char(' ')), tree);
    }

    void cribsFromFilesAndResources() {
        QTreeWidget tree;
        QVERIFY(LoadCribTree(tree, QStringLiteral("MARKS_RC")));
        QVERIFY(FindItem(&tree, QStringLiteral("<table>")));
        QVERIFY(FindItem(&tree, QStringLiteral("<html>"))->childCount() > 0);
        for (const char* name : kBuiltInCribs) {
            QTreeWidget t;
            QVERIFY2(LoadCribTree(t, QLatin1String(name)), name);
            QVERIFY(t.topLevelItemCount() >= 5);
        }
        const QString crib = file(QStringLiteral("moje.crib"));
        WriteFile(crib, "Moja ściąga\nrozdział\n\tpunkt\n");
        QVERIFY(LoadCribTree(tree, crib + QStringLiteral("\tMoja ściąga")));
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("rozdział"));
        QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("punkt"));
        // Neither a file nor a resource: the user is told, the tree stays.
        ScriptedDialogs boxes;
        boxes.answerIf(QStringLiteral("Nie można odnaleźć"), IDOK);
        QVERIFY(!LoadCribTree(tree, file(QStringLiteral("gone.crib")) + QStringLiteral("\tstara")));
        QVERIFY(boxes.allUsed());
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("rozdział"));
    }

    void userCribsAndSnippetsFromTheDataFolder() {
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY(!data.isEmpty());
        const QString cribs = data + QStringLiteral("/mirex2/cribs");
        const QString scripts = data + QStringLiteral("/mirex2/scripts");
        QDir(cribs).removeRecursively();
        QDir(scripts).removeRecursively();
        QComboBox box;
        box.addItems(BuiltInCribCaptions());
        LoadUserCribs(box); // no folder: the box keeps its items
        QCOMPARE(box.count(), 3);
        QDir().mkpath(cribs);
        WriteFile(cribs + QStringLiteral("/b.crib"), "Beta\n\tx\n");
        WriteFile(cribs + QStringLiteral("/a.crib"), "Alfa\r\nx\r\n");
        WriteFile(cribs + QStringLiteral("/pusta.crib"), "");
        WriteFile(cribs + QStringLiteral("/inny.txt"), "Nie\n");
        LoadUserCribs(box);
        QCOMPARE(box.count(), 5);
        QCOMPARE(box.itemText(3), cribs + QStringLiteral("/a.crib\tAlfa"));
        QCOMPARE(box.itemText(4), cribs + QStringLiteral("/b.crib\tBeta"));
        QCOMPARE(box.currentIndex(), 0);
        QDir().mkpath(scripts + QStringLiteral("/folder"));
        WriteFile(scripts + QStringLiteral("/2.js"), "x");
        WriteFile(scripts + QStringLiteral("/1.php"), "y");
        QListWidget list;
        list.addItem(QStringLiteral("stary"));
        LoadScriptsList(list);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.item(0)->text(), scripts + QStringLiteral("/1.php"));
    }

    // ------------------------------------------------------------ about, editor options, commands

    void aboutListsOnlyExistingFiles_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << QStringList{} << 2 << 240;
        QTest::newRow("menu only") << QStringList{".menu"} << 3 << 251;
        QTest::newRow("all three") << QStringList{".mirex", ".menu", ".todo"} << 5 << 283;
    }
    void aboutListsOnlyExistingFiles() {
        QFETCH(QStringList, present);
        QFETCH(int, rows);
        QFETCH(int, height);
        const QString ini = file(QStringLiteral("conf/mirex2_u.ini"));
        for (const QString& ext : present)
            WriteFile(file(QStringLiteral("conf/mirex2_u") + ext), "");
        const std::vector<TAboutRow> list = AboutConfigRows(ini);
        QCOMPARE(int(list.size()), rows);
        QCOMPARE(list[0].Text, ini + QStringLiteral("  "));
        QVERIFY(list[1].Text.endsWith(QStringLiteral(".sci  ")));
        if (rows == 3)
            QVERIFY(list[2].Text.endsWith(QStringLiteral(".menu  ")));
        TAboutForm about;
        about.IniPath = ini;
        QCOMPARE(about.NeededClientHeight(), height);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTRY_VERIFY(about.height() >= height);
    }

    void commandsOpenTheirDialogs() {
        auto form = MakeForm();
        for (const char* name : {"sciActions", "sciOptions", "hlpAbout"})
            QVERIFY2(form->Action(QString::fromLatin1(name))->isEnabled(), name);
        ScriptedDialogs boxes;
        boxes.answerIf([](const DialogRequest& r) { return r.source == QLatin1String("TAboutForm"); },
                       DialogAnswer{IDCANCEL, {}, {}}, QStringLiteral("about"));
        form->Action(QStringLiteral("hlpAbout"))->trigger();
        QVERIFY(boxes.allUsed());
        QCOMPARE(boxes.seen().back().caption, QStringLiteral("Informacje o programie"));
    }

    // Every dialog the commands open: each Alt key is drawn and leads to one control only.
    void everyDialogHasUniqueDrawnAltKeys() {
        auto form = MakeForm();
        QStringList faults;
        const QStringList opened = openEveryCommandDialog(*form, [&](QWidget* d) {
            for (const QString& f : testsupport::MnemonicFaults(d))
                faults << QString::fromLatin1(d->metaObject()->className()) + QStringLiteral(": ") + f;
        });
        QVERIFY2(opened.size() >= 13, qPrintable(opened.join(u' ')));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every dialog and input box the commands open is wide enough for its whole title: the title in the
    // title bar's bold face beside the window icon and the minimise, maximise and close buttons (about
    // 22 pixels each) and the frame. ("Wstawianie kotwicy" was cut to "Wstaw… twicy".)
    void everyDialogIsAsWideAsItsTitle() {
        constexpr int kTitleBarButtons = 4 * 22 + 12;
        auto form = MakeForm();
        QStringList faults;
        const QStringList opened = openEveryCommandDialog(*form, [&](QWidget* d) {
            d->adjustSize();
            QFont bold = d->font();
            bold.setBold(true);
            const int need = QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + kTitleBarButtons;
            if (d->width() < need)
                faults << QStringLiteral("%1: %2 < %3").arg(d->windowTitle()).arg(d->width()).arg(need);
        });
        QVERIFY2(opened.contains(QStringLiteral("Wstawianie kotwicy")), qPrintable(opened.join(u' ')));
        QVERIFY2(opened.size() >= 13, qPrintable(opened.join(u' ')));
        // The find window is no modal dialog: it is widened where it is shown.
        for (const char* name : {"srSearch", "srSearchAndReplace"}) {
            form->Action(QString::fromLatin1(name))->trigger();
            QWidget* find = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Znajdź")))
                    find = w;
            QVERIFY2(find, name);
            QFont bold = find->font();
            bold.setBold(true);
            const QFontMetrics fm(bold);
            QVERIFY2(find->width() >= fm.horizontalAdvance(find->windowTitle()) + kTitleBarButtons, name);
            find->close();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void editorOptionsApplyAndWriteTheSciFile() {
        auto form = MakeForm();
        platform::EditView* e = form->SciEditor;
        const int tabBefore = e->tabWidth();
        {
            // Anuluj: nothing changes.
            ScriptedDialogs boxes;
            boxes.drive([](DialogRequest& r) {
                if (auto* d = qobject_cast<TfrmEditorOptions*>(r.dialog.data()))
                    d->seTabWidth->setValue(7);
                return DialogAnswer{IDCANCEL, {}, {}};
            });
            form->Action(QStringLiteral("sciOptions"))->trigger();
        }
        QCOMPARE(e->tabWidth(), tabBefore);
        ScriptedDialogs boxes;
        boxes.drive([](DialogRequest& r) {
            auto* d = qobject_cast<TfrmEditorOptions*>(r.dialog.data());
            if (!d)
                return DialogAnswer{IDCANCEL, {}, {}};
            d->seTabWidth->setValue(7);
            d->chbUseTabs->setChecked(true);
            d->chbLineNumbers->setChecked(false);
            d->cbWrap->setCurrentIndex(1);
            d->btnBackColor->click(); // the colour dialog, next step
            return DialogAnswer{IDOK, {}, {}};
        });
        boxes.drive([](DialogRequest& r) {
            DialogAnswer a;
            a.inputText = r.source == QLatin1String("ColorDialog") ? QStringLiteral("#ffffe0") : QString();
            return a;
        });
        form->Action(QStringLiteral("sciOptions"))->trigger();
        QVERIFY(boxes.allUsed());
        QCOMPARE(e->tabWidth(), 7);
        QCOMPARE(Settings().TabWidth, 7);
        QVERIFY(e->indentationsUseTabs());
        QVERIFY(!e->lineNumbersVisible());
        QCOMPARE(e->wrap(), platform::EditWrap::Word);
        QCOMPARE(e->baseBackground(), QColor(QStringLiteral("#ffffe0")));
        // The editor settings file holds the look, and a new window reads it back.
        const QString sci = CompanionFile(QStringLiteral(".sci"));
        IniFile saved(sci);
        QCOMPARE(saved.ReadString(QStringLiteral("Editor"), QStringLiteral("BackColor"), QString()), QStringLiteral("#ffffe0"));
        QCOMPARE(saved.ReadString(QStringLiteral("Editor"), QStringLiteral("LineNumbers"), QString()), QStringLiteral("false"));
        auto second = MakeForm();
        QCOMPARE(second->SciEditor->baseBackground(), QColor(QStringLiteral("#ffffe0")));
        QCOMPARE(second->SciEditor->wrap(), platform::EditWrap::Word);
    }

    void screenshots() {
        auto form = MakeForm();
        const QString program = file(QStringLiteral("przegladarka"));
        WriteFile(program, "#!/bin/sh\n", true);
        Settings().Browsers[0] = TExtBrowser{program, QStringLiteral("Przeglądarka"), QStringLiteral("$FILENAME$"), 2, false};
        WriteFile(CompanionFile(QStringLiteral(".menu")), "[mnFile]\n");
        WriteFile(CompanionFile(QStringLiteral(".todo")), "");
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        dialog.FillMenuTree();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const char* names[] = {"ogolne", "zaawansowane", "programy", "skroty", "menu"};
        for (int i = 0; i < dialog.pcConfig->count(); ++i) {
            dialog.pcConfig->setCurrentIndex(i);
            if (i == 3)
                dialog.lvSC->setCurrentItem(dialog.lvSC->topLevelItem(0));
            if (i == 4)
                dialog.tvMenu->expandToDepth(1);
            QTest::qWait(0);
            testsupport::saveShot(&dialog, QStringLiteral("mirex2-options-%1-%2.png").arg(i + 1).arg(QLatin1String(names[i])));
        }
        dialog.hide();
        TAboutForm about(form.get());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        testsupport::saveShot(&about, QStringLiteral("mirex2-about.png"));
        TfrmProgsProps props(form.get());
        props.cbShowMode->clear();
        props.cbShowMode->addItems(ShowModeNames());
        props.Prog = Settings().Browsers[0];
        props.FormShow();
        props.show();
        QVERIFY(QTest::qWaitForWindowExposed(&props));
        props.edParams->setFocus();
        QTRY_VERIFY(props.lblParam->isVisible());
        testsupport::saveShot(&props, QStringLiteral("mirex2-program-properties.png"));
        TfrmEditorOptions editor(*form);
        editor.FormShow();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        testsupport::saveShot(&editor, QStringLiteral("mirex2-editor-options.png"));
    }
};

QTEST_MAIN(TestConfig)
#include "test_config.moc"
