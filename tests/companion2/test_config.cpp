// The companion's configuration for real: the options dialog against the configuration table (each
// control changes exactly its key, closing applies, "Przywróć" gives the defaults), the shortcut page's
// conflict rule, the menu page and the layout file, the icon strip and cache, the program menus, cribs
// and snippets, the external-program dialog, the about box and the editor options; screenshots of
// every page in build/artefacts.
#include "test_config.h"

// ------------------------------------------------------------ the options dialog and its keys

void TestConfig::eachControlChangesExactlyItsKey() {
    auto form = MakeForm();
    const QString existing = file(QStringLiteral("program"));
    WriteFile(existing, "#!/bin/sh\n", true);
    // Snapshot of the settings before any change. Each pass restores it first, so every control is
    // judged against the same starting values and no earlier pass leaks into the next.
    const TSettings before = Settings();
    for (const TConfigControl& c : ConfigControls()) {
        Settings() = before;
        // A new dialog for each control, loaded from the restored settings, so its controls show
        // the snapshot's values.
        TfrmConfig dialog(*form);
        dialog.LoadSettings();
        QWidget* w = dialog.Control(QString::fromLatin1(c.Control));
        // A control named in the table but missing from the dialog fails here, with its name as
        // the message.
        QVERIFY2(w, c.Control);
        // Each kind of control gets its own change. A check box is inverted, and an edit gets new
        // text: the executable file made above for ExistingFile edits, "href,src" for Attributes
        // edits, "x1" otherwise. A combo moves to the next item and wraps from the last to index
        // 0, so with 3 items index 2 goes to 0.
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(!box->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(c.Bind == TBind::ExistingFile ? existing
                          : c.Bind == TBind::Attributes ? QStringLiteral("href,src")
                                                        : QStringLiteral("x1"));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        // StoreSettings writes the controls back into Settings(), and the comparison below sees
        // only what it wrote.
        dialog.StoreSettings();
        const QHash<QString, QString> was = KeyValues(before), now = KeyValues(Settings());
        QStringList changed;
        // Only keys whose text differs from the snapshot count. A key missing from was reads as an
        // empty string through value().
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (was.value(it.key()) != it.value())
                changed << it.key();
        // Exactly one key must change, written as "Section/Key" the way KeyValues names it. A
        // control that changes another key too, or no key, fails with the list of keys it changed.
        const QStringList expected{QString::fromLatin1(c.Section) + QLatin1Char('/') + QString::fromLatin1(c.Key)};
        QVERIFY2(changed == expected, qPrintable(QString::fromLatin1(c.Control) + QStringLiteral(" changed ") +
                                                 changed.join(QStringLiteral(", "))));
    }
}

void TestConfig::conversionsOfTheStoredForms_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shownAgain");
    // Each row holds the edit's object name, the typed text, the form stored in the settings
    // field, and the text shown after loading again. For example, "href,src" is stored as
    // "href=src=" and shown again as "href,src".
    QTest::newRow("attributes end with =") << "edLeaveAttrib" << "href,src" << "href=src=" << "href,src";
    QTest::newRow("masks lose a final ;") << "edUserMasks" << "*.htm*;*.css;" << "*.htm*;*.css" << "*.htm*;*.css";
    QTest::newRow("a folder gets its /") << "edServerPath" << "/srv/www" << "/srv/www/" << "/srv/www/";
    QTest::newRow("drives in upper case") << "edDisabledDrives" << "ab" << "AB" << "AB";
}

void TestConfig::conversionsOfTheStoredForms() {
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shownAgain);
    auto form = MakeForm();
    TfrmConfig dialog(*form);
    dialog.LoadSettings();
    // The rows name only line edits, so the cast finds the control each row types into.
    qobject_cast<QLineEdit*>(dialog.Control(control))->setText(typed);
    dialog.StoreSettings();
    const TSettings& s = Settings();
    // Maps each control name to the settings field it writes, so a row checks just its own field.
    // A name not in the map would give an empty string.
    const QHash<QString, QString> field = {{"edLeaveAttrib", s.LeaveAttributes},
                                           {"edUserMasks", s.UserMasks},
                                           {"edServerPath", s.ServerPath},
                                           {"edDisabledDrives", s.DisabledDrives}};
    QCOMPARE(field.value(control), stored);
    // Loading from the stored form shows the conversion back: the masks stay without their final
    // ';' and the folder keeps its '/'.
    dialog.LoadSettings();
    QCOMPARE(qobject_cast<QLineEdit*>(dialog.Control(control))->text(), shownAgain);
}

void TestConfig::closingAppliesAlsoWithEscape() {
    auto form = MakeForm();
    const QString tidyBefore = Settings().TidyPath;
    const bool autoSaveBefore = Settings().AutoSaveINI;
    // While boxes lives, every dialog that opens goes to the lambda. Anything but the options
    // dialog is cancelled untouched.
    ScriptedDialogs boxes;
    boxes.drive([](DialogRequest& r) {
        auto* dialog = qobject_cast<TfrmConfig*>(r.dialog.data());
        if (!dialog || r.source != QLatin1String("TfrmConfig"))
            return DialogAnswer{IDCANCEL, {}, {}};
        // Toggling the auto-save flag gives a key whose new value is known, so the test can see
        // that Escape still stores the page.
        qobject_cast<QCheckBox*>(dialog->Control(QStringLiteral("chbAutoSaveINI")))->toggle();
        // An emptied Tidy path keeps the program that was set.
        qobject_cast<QLineEdit*>(dialog->Control(QStringLiteral("edTidy")))->clear();
        // Escape goes to the dialog itself, as a key press would. The lambda still returns
        // IDCANCEL, yet the toggled flag is expected in Settings().
        QTest::keyClick(dialog, Qt::Key_Escape);
        return DialogAnswer{IDCANCEL, {}, {}};
    });
    // sciActions opens the options dialog, and the lambda runs while it is shown.
    form->Action(QStringLiteral("sciActions"))->trigger();
    QVERIFY(boxes.allUsed());
    QCOMPARE(Settings().AutoSaveINI, !autoSaveBefore);
    QCOMPARE(Settings().TidyPath, tidyBefore);
}

// "Zamknij" applies every option to the window as "Wczytaj" does: the tabs' single line, the
// default extension of new documents.
void TestConfig::closingAppliesToTheWindow() {
    auto form = MakeForm();
    // The tabs start on several lines, so the single line checked at the end can only come from
    // the dialog.
    QVERIFY(!form->MultiDoc->isSingleLine());
    ScriptedDialogs boxes;
    boxes.drive([](DialogRequest& r) {
        auto* dialog = qobject_cast<TfrmConfig*>(r.dialog.data());
        if (!dialog || r.source != QLatin1String("TfrmConfig"))
            return DialogAnswer{IDCANCEL, {}, {}};
        qobject_cast<QCheckBox*>(dialog->Control(QStringLiteral("chbSingleLine")))->setChecked(true);
        auto* lang = qobject_cast<QComboBox*>(dialog->Control(QStringLiteral("cbLang")));
        // findText gives the index of the "CSS" entry, and the test then expects new documents to
        // get ".css".
        lang->setCurrentIndex(lang->findText(QStringLiteral("CSS")));
        // btnClose is clicked from inside the lambda while the dialog is still open.
        dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        return DialogAnswer{IDOK, {}, {}};
    });
    form->Action(QStringLiteral("sciActions"))->trigger();
    QVERIFY(boxes.allUsed());
    QVERIFY(form->MultiDoc->isSingleLine());
    QCOMPARE(form->NewDocumentExt(), QStringLiteral(".css"));
}

void TestConfig::restoreGivesTheDefaults_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << IDYES;
    QTest::newRow("no") << IDNO;
}

void TestConfig::restoreGivesTheDefaults() {
    QFETCH(int, answer);
    auto form = MakeForm();
    // Three values set away from the defaults in different places: two settings fields and an
    // action's shortcut. Together they show whether restoring reaches the settings, the dialog's
    // controls and the window.
    Settings().TidyParams = QStringLiteral("-q");
    Settings().PrintMono = true;
    QAction* newFile = form->Action(QStringLiteral("actNewFile"));
    newFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // The configuration file must exist before restoring. With Yes it is expected to be gone, with
    // No still there.
    QVERIFY(WriteConfiguration(*form));
    TfrmConfig dialog(*form);
    dialog.LoadSettings();
    ScriptedDialogs boxes;
    // The question whose text contains this phrase gets the row's answer.
    boxes.answerIf(QStringLiteral("przywrócić domyślną konfigurację"), answer);
    dialog.btnRestoreClick();
    QVERIFY(boxes.allUsed());
    // The restore question must have No as its default button.
    QCOMPARE(boxes.seen().front().defaultButton, IDNO);
    const bool restored = answer == IDYES;
    // With Yes the defaults come back: TidyParams "-asxhtml -raw -e", PrintMono unticked in the
    // dialog, no file, and Ctrl+N on actNewFile.
    QCOMPARE(Settings().TidyParams, restored ? QStringLiteral("-asxhtml -raw -e") : QStringLiteral("-q"));
    QCOMPARE(qobject_cast<QCheckBox*>(dialog.Control(QStringLiteral("chbPrintMono")))->isChecked(), !restored);
    QCOMPARE(QFileInfo::exists(Settings().ConfigFileName), !restored);
    QCOMPARE(newFile->shortcut(), QKeySequence(restored ? QStringLiteral("Ctrl+N") : QStringLiteral("Ctrl+Shift+N")));
}

// "Wczytaj" and "Przywróć" apply every key to the window again, except the working folder.
void TestConfig::loadAndRestoreApplyToTheWindow() {
    // The conf folder is made before the form is built on it.
    QDir().mkpath(file(QStringLiteral("conf")));
    auto form = MakeForm();
    form->show();
    // The window is shown and exposed before the panels are checked.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    ResultsPanel* results = form->Commands()->pnValidator();
    TSidePanel* side = form->SidePanel();
    // Two window-level keys are set away from their defaults, written to the file and applied. The
    // file then holds the state "Wczytaj" must bring back.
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
    // WorkPath is set after the file was written, so the file holds another value. It is expected
    // to survive both "Wczytaj" and "Przywróć".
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

void TestConfig::recentDocumentsSwitchMakesOrRemovesTheFile() {
    auto form = MakeForm();
    // The companion ".mirex" file is removed first, so the switch starts unticked.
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

void TestConfig::programsPageEditsTheSlots() {
    auto form = MakeForm();
    const QString program = file(QStringLiteral("viewer"));
    WriteFile(program, "#!/bin/sh\n", true);
    // All slots are emptied first, so every row of the page is built from a blank record.
    for (TExtBrowser& b : Settings().Browsers)
        b = TExtBrowser{};
    Settings().Browsers[4].ShowMode = 9; // out of range: taken to the last mode and kept so
    TfrmConfig dialog(*form);
    dialog.LoadSettings();
    QCOMPARE(dialog.lvBrowsers->topLevelItemCount(), 8);
    // Loading clamps the mode in the settings themselves, not only in the list.
    QCOMPARE(Settings().Browsers[4].ShowMode, 3);
    // An empty slot is listed as "<nieznany>".
    QCOMPARE(dialog.lvBrowsers->topLevelItem(0)->text(0), QStringLiteral("<nieznany>"));
    // Row 1 is selected, so btnChangeClick edits slot 1.
    dialog.lvBrowsers->setCurrentItem(dialog.lvBrowsers->topLevelItem(1));
    ScriptedDialogs boxes;
    boxes.drive([&](DialogRequest& r) {
        auto* props = qobject_cast<TfrmProgsProps*>(r.dialog.data());
        if (!props)
            return DialogAnswer{IDCANCEL, {}, {}};
        // QCOMPARE returns from the function it sits in. Wrapping it in a lambda that is called at
        // once keeps that plain return out of the outer lambda, which must return a DialogAnswer.
        [&] { QCOMPARE(props->cbShowMode->count(), 4); }();
        props->edPath->setText(program);
        // The '&' in the name tests the menu action: its text is expected with "&&", as Qt writes
        // a literal ampersand, so no mnemonic is made from it.
        props->edName->setText(QStringLiteral("Podgląd & druk"));
        props->cbShowMode->setCurrentIndex(3);
        props->findChild<QPushButton*>(QStringLiteral("actDone"))->click();
        return DialogAnswer{IDOK, {}, {}};
    });
    dialog.btnChangeClick();
    QCOMPARE(Settings().Browsers[1].Path, program);
    QCOMPARE(Settings().Browsers[1].ShowMode, 3);
    QCOMPARE(dialog.lvBrowsers->topLevelItem(1)->text(3), QStringLiteral("Jako nowy dokument"));
    // Slot 1 appears in the menu as uBrowser2, one above its index.
    QCOMPARE(form->Action(QStringLiteral("uBrowser2"))->text(), QStringLiteral("Podgląd && druk"));
    // Deleting the selected slot empties its path and sets its mode back to 0.
    dialog.btnDeleteClick();
    QVERIFY(Settings().Browsers[1].Path.isEmpty());
    QCOMPARE(Settings().Browsers[1].ShowMode, 0);
    boxes.answerIf(QStringLiteral("usunąć wszystkie programy"), IDYES);
    // Slot 6 gets a path just before the clear, so the clear is seen to reach a slot that is not
    // selected.
    Settings().Browsers[6].Path = program;
    dialog.btnClearClick();
    QVERIFY(Settings().Browsers[6].Path.isEmpty());
    QVERIFY(boxes.allUsed());
}

void TestConfig::programDialogShowsAndStores_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shownParams");
    QTest::addColumn<int>("shownMode");
    // An empty path gets "$FILENAME$" as its parameters. A set path keeps empty parameters empty,
    // and mode -1 selects index 0.
    QTest::newRow("empty slot offers the file name") << "" << "" << 2 << "$FILENAME$" << 2;
    QTest::newRow("mode -1 shows the first") << "/usr/bin/x" << "-a" << -1 << "-a" << 0;
    QTest::newRow("a set slot keeps its parameters") << "/usr/bin/x" << "" << 1 << "" << 1;
}

void TestConfig::programDialogShowsAndStores() {
    QFETCH(QString, path);
    QFETCH(QString, params);
    QFETCH(int, mode);
    QFETCH(QString, shownParams);
    QFETCH(int, shownMode);
    TfrmProgsProps dialog;
    // The dialog is made with no form. Its mode combo is refilled with ShowModeNames, so the
    // expected indexes have items to land on.
    dialog.cbShowMode->clear();
    dialog.cbShowMode->addItems(ShowModeNames());
    dialog.Prog.Path = path;
    dialog.Prog.Params = params;
    dialog.Prog.ShowMode = mode;
    // FormShow copies Prog into the controls that are compared below.
    dialog.FormShow();
    QCOMPARE(dialog.edPath->text(), path);
    QCOMPARE(dialog.edParams->text(), shownParams);
    QCOMPARE(dialog.cbShowMode->currentIndex(), shownMode);
    // chbReload must start unticked in every row.
    QVERIFY(!dialog.chbReload->isChecked());
}

void TestConfig::programDialogRefusesTheProgramItself() {
    const QString own = QCoreApplication::applicationFilePath();
    const QString link = file(QStringLiteral("alias"));
    // The test program's own path and a symbolic link to it.
    QVERIFY(QFile::link(own, link));
    // The upper-cased path and the link both differ from the own path as plain text, yet each is
    // refused: Prog.Path stays empty while the typed name is still stored.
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
    // The chooser that actBrowseExecute opens gets the test program's own path as its chosen text.
    boxes.drive([own](DialogRequest&) {
        DialogAnswer a;
        a.inputText = own;
        return a;
    });
    // The message box that refuses the choice is answered OK.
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

void TestConfig::shortcutConflictAsksAndMoves_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes takes the key") << IDYES;
    QTest::newRow("no keeps both") << IDNO;
}

void TestConfig::shortcutConflictAsksAndMoves() {
    QFETCH(int, answer);
    auto form = MakeForm();
    QAction* newFile = form->Action(QStringLiteral("actNewFile"));
    QAction* open = form->Action(QStringLiteral("actOpenFile"));
    const QKeySequence ctrlN(QStringLiteral("Ctrl+N"));
    // Ctrl+N starts on actNewFile, and the test moves it to actOpenFile.
    QCOMPARE(newFile->shortcut(), ctrlN);
    TfrmConfig dialog(*form);
    dialog.LoadSettings();
    // Categories are found by their data, the English name, while the combo shows the Polish
    // caption, "Plik" for "File".
    dialog.cbCat->setCurrentIndex(dialog.cbCat->findData(QStringLiteral("File")));
    QCOMPARE(dialog.cbCat->currentText(), QStringLiteral("Plik"));
    // Selecting "Otwórz plik..." loads its shortcut Ctrl+O into the Ctrl box and the key combo.
    dialog.lvSC->setCurrentItem(FindItem(dialog.lvSC, QStringLiteral("Otwórz plik...")));
    QVERIFY(dialog.chbCtrl->isChecked());
    QCOMPARE(dialog.cbKey->currentText(), QStringLiteral("O"));
    // The key N makes Ctrl+N, which actNewFile already holds.
    dialog.cbKey->setCurrentIndex(dialog.cbKey->findText(QStringLiteral("N")));
    ScriptedDialogs boxes;
    // The conflict question names the action that holds the key.
    boxes.answerIf(QStringLiteral("Nowy plik"), answer);
    dialog.btnSetShortcutClick();
    QVERIFY(boxes.allUsed());
    QCOMPARE(boxes.seen().front().defaultButton, IDNO);
    QCOMPARE(boxes.seen().front().caption, QStringLiteral("Definiowanie skrótu"));
    // Yes moves the key: actOpenFile gets Ctrl+N and actNewFile has none left.
    QCOMPARE(open->shortcut(), answer == IDYES ? ctrlN : QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(newFile->shortcut(), answer == IDYES ? QKeySequence() : ctrlN);
    // "(usuń skrót)" removes it without a question.
    dialog.cbKey->setCurrentIndex(0);
    dialog.btnSetShortcutClick();
    QVERIFY(open->shortcut().isEmpty());
}

void TestConfig::everyKeyOfTheListMakesAShortcut() {
    // mid(1) skips the first name, the removal entry that is checked at the end.
    for (const QString& key : ShortcutKeyNames().mid(1)) {
        // Shift and Ctrl are on and Alt is off, and the text puts Shift first. For the key N that
        // gives "Shift+Ctrl+N".
        const QString text = ComposeShortcutText(true, true, false, key);
        QVERIFY2(text.startsWith(QLatin1String("Shift+Ctrl+")), qPrintable(text));
        const QKeySequence seq = TextToShortCut(text);
        QVERIFY2(!seq.isEmpty(), qPrintable(text));
        // seq[0] is a key combination, and its modifiers must be exactly Shift and Ctrl.
        QCOMPARE(seq[0].keyboardModifiers(), Qt::ShiftModifier | Qt::ControlModifier);
        // The list shows the key again from the action's shortcut.
        QCOMPARE(ShortCutToText(QKeySequence(seq[0].key())), key);
    }
    // With the removal entry the text is empty even with a modifier ticked.
    QVERIFY(ComposeShortcutText(true, false, false, QStringLiteral("(usuń skrót)")).isEmpty());
}

void TestConfig::categoriesInActionOrderWithPolishNames() {
    auto form = MakeForm();
    TfrmConfig dialog(*form);
    QStringList seen;
    // Collects each category's data in combo order. removeDuplicates returning 0 shows that no
    // category is listed twice.
    for (int i = 0; i < dialog.cbCat->count(); ++i)
        seen << dialog.cbCat->itemData(i).toString();
    QCOMPARE(seen.first(), QStringLiteral("File"));
    QCOMPARE(seen.removeDuplicates(), 0);
    QVERIFY(seen.contains(QStringLiteral("Configuration")));
    // Known categories get a Polish caption, while "Tidy" keeps its name.
    QCOMPARE(CategoryCaption(QStringLiteral("Browsers")), QStringLiteral("Programy zewnętrzne"));
    QCOMPARE(CategoryCaption(QStringLiteral("Tidy")), QStringLiteral("Tidy"));
}

// QTEST_MAIN makes the main function, which creates the application and runs every private slot of
// TestConfig, with init before each.
QTEST_MAIN(TestConfig)
