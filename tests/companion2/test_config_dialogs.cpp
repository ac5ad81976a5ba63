// Cribs and snippets from files and resources, the about box, the commands that open the small dialogs
// and their keys and widths, the editor options and the .sci file, and screenshots of every page.
#include "test_config.h"

// ------------------------------------------------------------ cribs and snippets

void TestConfig::cribTextReadsAsATree_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree"); // depth:text, joined with " "
    // Each leading tab adds one level of depth, so "\t\tc" sits at depth 2 under b.
    QTest::newRow("levels") << "a\n\tb\n\t\tc\nd" << "0:a 1:b 2:c 0:d";
    // Depth is capped one below the line above: b has three tabs but only one level exists under
    // a, so it takes depth 1.
    QTest::newRow("too deep hangs under the deepest") << "a\n\t\t\tb\n\tc" << "0:a 1:b 1:c";
    // A first line has nothing to hang under, so its two tabs count as depth 0 and the next line,
    // with one tab, becomes depth 1.
    QTest::newRow("first line indented") << "\t\ta\n\tb" << "0:a 1:b";
    // Lines that are empty or only whitespace are dropped, and the CR of CR LF endings never
    // reaches the text.
    QTest::newRow("broken lines skipped, CR LF") << "a\r\n\t\r\n\n   \n\tb\r\n" << "0:a 1:b";
    // Leading spaces add no depth, and they are also gone from the text: "  b" is read as "b" at
    // depth 0.
    QTest::newRow("blanks are no level") << "a\n  b" << "0:a 0:b";
}

// Each parsed line is written as depth:text and the lines are joined with spaces, so a whole tree
// compares as one string against the data row.
void TestConfig::cribTextReadsAsATree() {
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QStringList seen;
    for (const TCribLine& l : ParseCribText(text))
        seen << QStringLiteral("%1:%2").arg(l.Depth).arg(l.Text);
    QCOMPARE(seen.join(QLatin1Char(' ')), tree);
}

void TestConfig::cribsFromFilesAndResources() {
    QTreeWidget tree;
    // A name with no path is looked up as a built-in resource; "MARKS_RC" must give both a <table>
    // entry and an <html> entry that has children.
    QVERIFY(LoadCribTree(tree, QStringLiteral("MARKS_RC")));
    QVERIFY(FindItem(&tree, QStringLiteral("<table>")));
    QVERIFY(FindItem(&tree, QStringLiteral("<html>"))->childCount() > 0);
    // Every built-in crib must load from its resource and give at least five top-level entries.
    for (const char* name : kBuiltInCribs) {
        QTreeWidget t;
        QVERIFY2(LoadCribTree(t, QLatin1String(name)), name);
        QVERIFY(t.topLevelItemCount() >= 5);
    }
    const QString crib = file(QStringLiteral("moje.crib"));
    WriteFile(crib, "Moja ściąga\nrozdział\n\tpunkt\n");
    // A user crib is named as path, a tab, then its caption; the file's first line is that caption
    // and is not part of the tree.
    QVERIFY(LoadCribTree(tree, crib + QStringLiteral("\tMoja ściąga")));
    // Only one top-level item is left, so loading replaces the MARKS_RC entries rather than adding
    // to them: "rozdział" is on top and "punkt" is its child.
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("rozdział"));
    QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("punkt"));
    // Neither a file nor a resource: the user is told, the tree stays.
    ScriptedDialogs boxes;
    // The not-found message is answered with OK, and allUsed below proves that it was really
    // shown.
    boxes.answerIf(QStringLiteral("Nie można odnaleźć"), IDOK);
    QVERIFY(!LoadCribTree(tree, file(QStringLiteral("gone.crib")) + QStringLiteral("\tstara")));
    QVERIFY(boxes.allUsed());
    // The failed load leaves the tree that the earlier crib built.
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("rozdział"));
}

void TestConfig::userCribsAndSnippetsFromTheDataFolder() {
    // The user folders for cribs and scripts are found under XDG_DATA_HOME, so the test
    // environment has to set it.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    QVERIFY(!data.isEmpty());
    const QString cribs = data + QStringLiteral("/mirex2/cribs");
    const QString scripts = data + QStringLiteral("/mirex2/scripts");
    // Both folders are removed first so that every run starts with no user cribs and no scripts.
    QDir(cribs).removeRecursively();
    QDir(scripts).removeRecursively();
    QComboBox box;
    box.addItems(BuiltInCribCaptions());
    LoadUserCribs(box); // no folder: the box keeps its items
    // The three built-in captions are still the only items.
    QCOMPARE(box.count(), 3);
    QDir().mkpath(cribs);
    WriteFile(cribs + QStringLiteral("/b.crib"), "Beta\n\tx\n");
    WriteFile(cribs + QStringLiteral("/a.crib"), "Alfa\r\nx\r\n");
    WriteFile(cribs + QStringLiteral("/pusta.crib"), "");
    WriteFile(cribs + QStringLiteral("/inny.txt"), "Nie\n");
    // Only the .crib files that have a first line are added: pusta.crib is empty and inny.txt has
    // the wrong suffix.
    LoadUserCribs(box);
    QCOMPARE(box.count(), 5);
    // User cribs come after the built-ins, sorted by file name (a before b, whatever order they
    // were written in), as path, tab, caption; the CR of "Alfa\r\n" is dropped.
    QCOMPARE(box.itemText(3), cribs + QStringLiteral("/a.crib\tAlfa"));
    QCOMPARE(box.itemText(4), cribs + QStringLiteral("/b.crib\tBeta"));
    // Adding user cribs leaves the selection on the first built-in.
    QCOMPARE(box.currentIndex(), 0);
    // The subfolder is made so the check can show that folders are not listed as scripts.
    QDir().mkpath(scripts + QStringLiteral("/folder"));
    WriteFile(scripts + QStringLiteral("/2.js"), "x");
    WriteFile(scripts + QStringLiteral("/1.php"), "y");
    QListWidget list;
    list.addItem(QStringLiteral("stary"));
    // The old "stary" entry is replaced; the list holds only the two files, sorted, so 1.php comes
    // before 2.js.
    LoadScriptsList(list);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0)->text(), scripts + QStringLiteral("/1.php"));
}

// ------------------------------------------------------------ about, editor options, commands

void TestConfig::aboutListsOnlyExistingFiles_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    // The ini and .sci rows are always listed, which makes 2 rows in the client height of 240
    // pixels; every companion file found adds one row and raises the height.
    QTest::newRow("none") << QStringList{} << 2 << 240;
    QTest::newRow("menu only") << QStringList{".menu"} << 3 << 251;
    QTest::newRow("all three") << QStringList{".mirex", ".menu", ".todo"} << 5 << 283;
}

void TestConfig::aboutListsOnlyExistingFiles() {
    QFETCH(QStringList, present);
    QFETCH(int, rows);
    QFETCH(int, height);
    // The ini file itself is never written, yet it still heads the list, as row 0.
    const QString ini = file(QStringLiteral("conf/mirex2_u.ini"));
    for (const QString& ext : present)
        WriteFile(file(QStringLiteral("conf/mirex2_u") + ext), "");
    const std::vector<TAboutRow> list = AboutConfigRows(ini);
    QCOMPARE(int(list.size()), rows);
    // Each row's text is the path followed by two spaces.
    QCOMPARE(list[0].Text, ini + QStringLiteral("  "));
    // Row 1 is the .sci file, even though none was written.
    QVERIFY(list[1].Text.endsWith(QStringLiteral(".sci  ")));
    if (rows == 3)
        QVERIFY(list[2].Text.endsWith(QStringLiteral(".menu  ")));
    TAboutForm about;
    about.IniPath = ini;
    // The height is worked out before the window is shown, only from the files found next to
    // IniPath.
    QCOMPARE(about.NeededClientHeight(), height);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The size is polled because the shown window may reach its final height only after layout and
    // exposure.
    QTRY_VERIFY(about.height() >= height);
}

void TestConfig::commandsOpenTheirDialogs() {
    auto form = MakeForm();
    // These three commands are enabled on a window that has just been created.
    for (const char* name : {"sciActions", "sciOptions", "hlpAbout"})
        QVERIFY2(form->Action(QString::fromLatin1(name))->isEnabled(), name);
    ScriptedDialogs boxes;
    // Only a request coming from the about form is answered, with Cancel, under the label "about";
    // any other request leaves allUsed false.
    boxes.answerIf([](const DialogRequest& r) { return r.source == QLatin1String("TAboutForm"); },
                   DialogAnswer{IDCANCEL, {}, {}}, QStringLiteral("about"));
    form->Action(QStringLiteral("hlpAbout"))->trigger();
    QVERIFY(boxes.allUsed());
    // The last dialog request seen carries the about box's title as its caption.
    QCOMPARE(boxes.seen().back().caption, QStringLiteral("Informacje o programie"));
}

// Every dialog the commands open: each Alt key is drawn and leads to one control only.
void TestConfig::everyDialogHasUniqueDrawnAltKeys() {
    auto form = MakeForm();
    QStringList faults;
    // The callback runs once for each dialog that is opened, and each mnemonic fault is reported
    // with the dialog's class name.
    const QStringList opened = openEveryCommandDialog(*form, [&](QWidget* d) {
        for (const QString& f : testsupport::MnemonicFaults(d))
            faults << QString::fromLatin1(d->metaObject()->className()) + QStringLiteral(": ") + f;
    });
    // Fewer than 13 dialogs means some commands opened nothing; the failure message lists the
    // dialogs that were opened.
    QVERIFY2(opened.size() >= 13, qPrintable(opened.join(u' ')));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Every dialog and input box the commands open is wide enough for its whole title: the title in the
// title bar's bold face beside the window icon and the minimise, maximise and close buttons (about
// 22 pixels each) and the frame. ("Wstawianie kotwicy" was cut to "Wstaw… twicy".)
void TestConfig::everyDialogIsAsWideAsItsTitle() {
    // 4 × 22 + 12 = 100 pixels: the window icon and the three buttons at 22 each, plus 12 for the
    // frame.
    constexpr int kTitleBarButtons = 4 * 22 + 12;
    auto form = MakeForm();
    QStringList faults;
    const QStringList opened = openEveryCommandDialog(*form, [&](QWidget* d) {
        // The dialog is first brought to its own preferred size, so the width tested is the one a
        // user would get.
        d->adjustSize();
        QFont bold = d->font();
        bold.setBold(true);
        // For example, a title 150 pixels wide in bold needs a dialog at least 250 pixels wide.
        const int need = QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + kTitleBarButtons;
        if (d->width() < need)
            faults << QStringLiteral("%1: %2 < %3").arg(d->windowTitle()).arg(d->width()).arg(need);
    });
    // "Wstawianie kotwicy" has to be among the dialogs opened, because that is the title that was
    // cut.
    QVERIFY2(opened.contains(QStringLiteral("Wstawianie kotwicy")), qPrintable(opened.join(u' ')));
    QVERIFY2(opened.size() >= 13, qPrintable(opened.join(u' ')));
    // The find window is no modal dialog: it is widened where it is shown.
    for (const char* name : {"srSearch", "srSearchAndReplace"}) {
        form->Action(QString::fromLatin1(name))->trigger();
        QWidget* find = nullptr;
        // The last visible top-level window whose title starts with "Znajdź" is taken as the find
        // window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Znajdź")))
                find = w;
        QVERIFY2(find, name);
        QFont bold = find->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        QVERIFY2(find->width() >= fm.horizontalAdvance(find->windowTitle()) + kTitleBarButtons, name);
        // Closing it hides it again, so in the next pass only the window that pass opened can
        // match.
        find->close();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestConfig::editorOptionsApplyAndWriteTheSciFile() {
    auto form = MakeForm();
    platform::EditView* e = form->SciEditor;
    // The tab width is kept so the Cancel case can be compared with it.
    const int tabBefore = e->tabWidth();
    {
        // Anuluj: nothing changes.
        ScriptedDialogs boxes;
        // The dialog is changed and then cancelled; the check after the block shows that the
        // change was not applied.
        boxes.drive([](DialogRequest& r) {
            if (auto* d = qobject_cast<TfrmEditorOptions*>(r.dialog.data()))
                d->seTabWidth->setValue(7);
            return DialogAnswer{IDCANCEL, {}, {}};
        });
        form->Action(QStringLiteral("sciOptions"))->trigger();
    }
    QCOMPARE(e->tabWidth(), tabBefore);
    ScriptedDialogs boxes;
    // First step: the options dialog is edited and accepted; any other request that comes first is
    // cancelled.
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
    // Second step: the colour dialog, opened by the button click inside step one, answers #ffffe0;
    // any other request gets a default answer.
    boxes.drive([](DialogRequest& r) {
        DialogAnswer a;
        a.inputText = r.source == QLatin1String("ColorDialog") ? QStringLiteral("#ffffe0") : QString();
        return a;
    });
    form->Action(QStringLiteral("sciOptions"))->trigger();
    // Both steps must have been used, so the colour dialog was really reached.
    QVERIFY(boxes.allUsed());
    QCOMPARE(e->tabWidth(), 7);
    // The settings hold the new tab width as well as the editor.
    QCOMPARE(Settings().TabWidth, 7);
    QVERIFY(e->indentationsUseTabs());
    QVERIFY(!e->lineNumbersVisible());
    // Index 1 in the wrap box selects word wrap.
    QCOMPARE(e->wrap(), platform::EditWrap::Word);
    QCOMPARE(e->baseBackground(), QColor(QStringLiteral("#ffffe0")));
    // The editor settings file holds the look, and a new window reads it back.
    const QString sci = CompanionFile(QStringLiteral(".sci"));
    IniFile saved(sci);
    QCOMPARE(saved.ReadString(QStringLiteral("Editor"), QStringLiteral("BackColor"), QString()), QStringLiteral("#ffffe0"));
    // Booleans are stored in the .sci file as the text "false" or "true", not as numbers.
    QCOMPARE(saved.ReadString(QStringLiteral("Editor"), QStringLiteral("LineNumbers"), QString()), QStringLiteral("false"));
    // A new window reads the same .sci file, so the background colour and the wrap mode come back
    // without being set again.
    auto second = MakeForm();
    QCOMPARE(second->SciEditor->baseBackground(), QColor(QStringLiteral("#ffffe0")));
    QCOMPARE(second->SciEditor->wrap(), platform::EditWrap::Word);
}

void TestConfig::screenshots() {
    auto form = MakeForm();
    const QString program = file(QStringLiteral("przegladarka"));
    // The program file is written as executable so that the first program entry points at
    // something that can run.
    WriteFile(program, "#!/bin/sh\n", true);
    Settings().Browsers[0] = TExtBrowser{program, QStringLiteral("Przeglądarka"), QStringLiteral("$FILENAME$"), 2, false};
    WriteFile(CompanionFile(QStringLiteral(".menu")), "[mnFile]\n");
    WriteFile(CompanionFile(QStringLiteral(".todo")), "");
    TfrmConfig dialog(*form);
    dialog.LoadSettings();
    dialog.FillMenuTree();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // One file name per page, in page order.
    const char* names[] = {"ogolne", "zaawansowane", "programy", "skroty", "menu"};
    for (int i = 0; i < dialog.pcConfig->count(); ++i) {
        dialog.pcConfig->setCurrentIndex(i);
        // On the shortcuts page the first row is selected, and on the menu page the tree is opened
        // one level down, so each screenshot shows some content.
        if (i == 3)
            dialog.lvSC->setCurrentItem(dialog.lvSC->topLevelItem(0));
        if (i == 4)
            dialog.tvMenu->expandToDepth(1);
        // A zero wait lets pending events run, so the page just selected is painted before it is
        // captured.
        QTest::qWait(0);
        testsupport::saveShot(&dialog, QStringLiteral("mirex2-options-%1-%2.png").arg(i + 1).arg(QLatin1String(names[i])));
    }
    dialog.hide();
    TAboutForm about(form.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    testsupport::saveShot(&about, QStringLiteral("mirex2-about.png"));
    TfrmProgsProps props(form.get());
    // The show-mode box is filled before FormShow, which reads Prog into the controls.
    props.cbShowMode->clear();
    props.cbShowMode->addItems(ShowModeNames());
    props.Prog = Settings().Browsers[0];
    props.FormShow();
    props.show();
    QVERIFY(QTest::qWaitForWindowExposed(&props));
    // The label is checked only after the parameters field has focus, and the screenshot is taken
    // while that label is visible.
    props.edParams->setFocus();
    QTRY_VERIFY(props.lblParam->isVisible());
    testsupport::saveShot(&props, QStringLiteral("mirex2-program-properties.png"));
    TfrmEditorOptions editor(*form);
    // FormShow fills the controls before the dialog is shown and captured.
    editor.FormShow();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    testsupport::saveShot(&editor, QStringLiteral("mirex2-editor-options.png"));
}
