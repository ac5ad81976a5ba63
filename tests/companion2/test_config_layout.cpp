// The companion's layout files: the menu layout and its page, toolbar separators, the icon strip and the
// program icons, and damaged layout or icon files.
#include "test_config.h"

// ------------------------------------------------------------ the menu layout

void TestConfig::menuLayoutRoundTrip() {
    auto form = MakeForm();
    QMenu* fileMenu = form->mnFile;
    QAction* saveAll = form->Action(QStringLiteral("actSaveAllFiles"));
    // The menu entry of actSaveAllFiles is named mnSaveAllFiles; that name is what the layout file
    // records.
    QCOMPARE(MenuItemName(saveAll), QStringLiteral("mnSaveAllFiles"));
    // Hiding an entry takes the action out of the menu without deleting it.
    SetMenuEntryShown(fileMenu, saveAll, false);
    QVERIFY(!fileMenu->actions().contains(saveAll));
    // The command stays a command: its shortcut still works.
    QVERIFY(saveAll->isVisible());
    QCOMPARE(saveAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    // kLayoutMenu saves only the menu part of the layout.
    QVERIFY(SaveMenuLayout(*form, kLayoutMenu));
    IniFile saved(MenuPath(*form));
    // A hidden entry is written under its menu's section, with its name less "mn" as the key and
    // the value 0.
    QCOMPARE(saved.ReadString(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles"), QString()), QStringLiteral("0"));

    auto second = MakeForm(); // reads the layout file as it starts
    QVERIFY(!second->mnFile->actions().contains(second->Action(QStringLiteral("actSaveAllFiles"))));

    // Shown again and saved: the file keeps the entry's key (it never loses one), which now says it
    // is shown, so the next start shows it.
    SetMenuEntryShown(fileMenu, saveAll, true);
    QVERIFY(SaveMenuLayout(*form, kLayoutMenu));
    IniFile again(MenuPath(*form));
    // After the entry is shown again, its key stays in the file, now with the value 1.
    QVERIFY(again.ValueExists(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles")));
    QCOMPARE(again.ReadString(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles"), QString()), QStringLiteral("1"));
    // An entry never hidden writes nothing.
    QVERIFY(!again.ValueExists(QStringLiteral("mnFile"), QStringLiteral("SaveFile")));
    const QList<QAction*> entries = fileMenu->actions();
    const qsizetype at = entries.indexOf(saveAll);
    QVERIFY(at > 0);
    // The re-shown entry is put back where it was, right after actReOpen.
    QCOMPARE(entries[at - 1], form->Action(QStringLiteral("actReOpen"))); // back in its place
    // The second window reads the file again and shows the entry again.
    QVERIFY(LoadMenuLayout(*second, kLayoutMenu));
    QVERIFY(second->mnFile->actions().contains(second->Action(QStringLiteral("actSaveAllFiles"))));

    // A hidden top-level menu.
    QAction* help = second->mnHelp->menuAction();
    // A top-level menu is hidden through its menu action on the menu bar.
    SetMenuEntryShown(second->menuBar(), help, false);
    QVERIFY(SaveMenuLayout(*second, kLayoutMenu));
    // Both windows use the same menu file: the file saved by the second window is the one read
    // through the first window's path. A hidden top-level menu is stored under its own section
    // with the key VisibleMenu.
    QCOMPARE(IniFile(MenuPath(*form)).ReadString(QStringLiteral("mnHelp"), QStringLiteral("VisibleMenu"), QString()),
             QStringLiteral("0"));
    // The first window takes the hidden Help menu from the file the second window saved.
    QVERIFY(LoadMenuLayout(*form, kLayoutMenu));
    QVERIFY(!form->menuBar()->actions().contains(form->mnHelp->menuAction()));
}

void TestConfig::menuEntryNamesAreUnique() {
    auto form = MakeForm();
    QStringList names;
    // The names of the menu nodes are collected; the list has to include the top-level menu, the
    // template entries and the program entries.
    for (const TMenuNode& n : MainMenuNodes(*form, 3))
        names << n.Name;
    QVERIFY(names.contains(QStringLiteral("mnFile")));
    QVERIFY(names.contains(QStringLiteral("mnTemplates")));
    QVERIFY(names.contains(QStringLiteral("mnBrowser1")));
    QStringList twice;
    // Each name that appears more than once is reported a single time.
    for (const QString& n : names)
        if (names.count(n) > 1 && !twice.contains(n))
            twice << n;
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));
}

void TestConfig::damagedLayoutFileIsSkipped() {
    auto form = MakeForm();
    // A file that starts well but has three NUL bytes after its entries counts as damaged as a
    // whole.
    WriteFile(MenuPath(*form), QByteArray("[mnFile]\nSaveAllFiles=0\n") + QByteArray(3, '\0'));
    ScriptedDialogs boxes;
    boxes.answerIf(QStringLiteral("uszkodzony"), IDOK);
    // The damaged file is reported and refused: LoadMenuLayout returns false, and SaveAllFiles=0
    // from its first lines is not applied.
    QVERIFY(!LoadMenuLayout(*form, kLayoutBoth));
    QVERIFY(boxes.allUsed());
    QVERIFY(form->mnFile->actions().contains(form->Action(QStringLiteral("actSaveAllFiles"))));
}

void TestConfig::toolbarSeparatorsCollapse_data() {
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("shown");
    // In "shown", "|" stands for a visible separator and letters for visible buttons.
    QTest::newRow("nothing hidden") << "" << "A|BC|D";
    // With B and C hidden, the two separators meet and only one of them stays.
    QTest::newRow("two between separators") << "B,C" << "A|D";
    // Separators are not removed at the ends of the bar: with A hidden, the leading separator is
    // still shown.
    QTest::newRow("the first") << "A" << "|BC|D";
    // With every button hidden, the two separators that meet collapse to one, which stays visible.
    QTest::newRow("all") << "A,B,C,D" << "|";
}

void TestConfig::toolbarSeparatorsCollapse() {
    QFETCH(QString, hidden);
    QFETCH(QString, shown);
    QMainWindow window;
    auto* bar = window.addToolBar(QStringLiteral("Edycja"));
    // The toolbar's object name is the section name in the layout file.
    bar->setObjectName(QStringLiteral("ToolbarEdit"));
    QList<QAction*> controls;
    for (const char* name : {"A", "|", "B", "C", "|", "D"}) {
        if (qstrcmp(name, "|") == 0) {
            controls << bar->addSeparator();
            continue;
        }
        auto* button = new QToolButton(bar);
        // Buttons are named "tbn" plus a letter; the layout key is the letter, so the check below
        // removes the first three characters.
        button->setObjectName(QStringLiteral("tbn") + QLatin1String(name));
        button->setText(QLatin1String(name));
        controls << bar->addWidget(button);
    }
    const QString path = file(QStringLiteral("layout.menu"));
    IniFile ini(path);
    // Each hidden button is written as 0 under the toolbar's section; buttons that are not listed
    // have no key.
    for (const QString& h : hidden.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ini.WriteInteger(QStringLiteral("ToolbarEdit"), h, 0);
    QVERIFY(ini.UpdateFile());
    // Only the toolbar part of the file is applied to the window.
    QVERIFY(LoadMenuLayout(window, path, kLayoutToolbars));
    QString seen;
    // Visible controls are listed in bar order, a separator as "|" and a button by its letter.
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

void TestConfig::menuPageHidesAndRestores() {
    auto form = MakeForm();
    TfrmConfig dialog(*form);
    dialog.FillMenuTree();
    // Nodes are found by the command's caption as it appears in the menu.
    QTreeWidgetItem* node = FindItem(dialog.tvMenu, QStringLiteral("Zapisz wszystkie pliki"));
    QVERIFY(node);
    QVERIFY(dialog.MenuNodeShown(node));
    dialog.tvMenu->setCurrentItem(node);
    // The toggle button changes only the node in the tree; the menu is changed when the page is
    // applied.
    dialog.btnToggleMenu->click();
    QVERIFY(!dialog.MenuNodeShown(node));
    // Applying the page hides the entry in the menu and writes 0 for it to the layout file.
    dialog.btnApplyMenuClick();
    QVERIFY(!form->mnFile->actions().contains(form->Action(QStringLiteral("actSaveAllFiles"))));
    QCOMPARE(IniFile(MenuPath(*form)).ReadString(QStringLiteral("mnFile"), QStringLiteral("SaveAllFiles"), QString()),
             QStringLiteral("0"));
    // Filled again from the menu, the node shows the hidden image.
    dialog.FillMenuTree();
    QVERIFY(!dialog.MenuNodeShown(FindItem(dialog.tvMenu, QStringLiteral("Zapisz wszystkie pliki"))));
    ScriptedDialogs boxes;
    // Restoring the default layout first asks this question, answered with Yes; it shows the entry
    // in the menu and in the tree again.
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
    // Clicks go to the row's left edge, where the node's image is drawn.
    const QRect row = dialog.tvMenu->visualItemRect(again);
    // The image is at least 16 pixels wide, so offsets 1, 8 and 15 all land on it.
    QVERIFY(dialog.tvMenu->iconSize().width() >= 16);
    // Each click at these offsets flips the state, so three clicks leave it the opposite of where
    // it started.
    for (int dx : {1, 8, 15}) {
        const bool before = dialog.MenuNodeShown(again);
        QTest::mouseClick(dialog.tvMenu->viewport(), Qt::LeftButton, {}, QPoint(row.left() + dx, row.center().y()));
        QVERIFY2(dialog.MenuNodeShown(again) != before, qPrintable(QString::number(dx)));
    }
    const bool before = dialog.MenuNodeShown(again);
    // 60 pixels in is on the node's text, which does not toggle the node.
    QTest::mouseClick(dialog.tvMenu->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
    QCOMPARE(dialog.MenuNodeShown(again), before);
    // The root is not a command.
    dialog.tvMenu->setCurrentItem(dialog.tvMenu->topLevelItem(0));
    // With the root selected, the toggle button is disabled.
    QVERIFY(!dialog.btnToggleMenu->isEnabled());
}

// ------------------------------------------------------------ icons

void TestConfig::iconStripRowsSideBySide() {
    // 2 rows of 5 icons; each icon filled with its own colour, its top-left pixel magenta.
    QImage strip(80, 32, QImage::Format_RGB32);
    const QRgb magenta = qRgb(255, 0, 255);
    // Icon k = r × 5 + c gets red 20 × k; for example row 1, column 3 is icon 8, with red 160.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    strip.setPixel(c * 16 + x, r * 16 + y, qRgb(20 * (r * 5 + c), 100, 50));
    strip.setPixel(0, 0, magenta);
    // (53, 21) is pixel (5, 5) of icon 8, in column 3 of row 1.
    strip.setPixel(16 * 3 + 5, 16 + 5, magenta); // inside icon 8
    const QString path = file(QStringLiteral("icons.bmp"));
    QVERIFY(strip.save(path, "BMP"));
    // The strip is cut into 16 × 16 icons, row by row: row 0 gives icons 0–4 and row 1 gives 5–9.
    const std::vector<QImage> icons = SplitIconStripImages(QImage(path));
    QCOMPARE(int(icons.size()), 10);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(QColor(icons[size_t(k)].pixel(8, 8)).red(), 20 * k);
    // The magenta pixels become transparent, even one inside an icon, while the pixel at (6, 6)
    // next to it stays opaque.
    QCOMPARE(qAlpha(icons[0].pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icons[8].pixel(5, 5)), 0);
    QCOMPARE(qAlpha(icons[8].pixel(6, 6)), 255);
    TIconList list;
    QVERIFY(LoadUserIcons(list, path));
    QCOMPARE(list.Count(), 10);
    // Tag records how many icons came from the strip; icons added after Tag follow them.
    QCOMPARE(list.Tag, 10);
    // No full icon: ignored. Not a picture: refused with a reason.
    QImage small(15, 15, QImage::Format_RGB32);
    small.fill(Qt::red);
    QVERIFY(small.save(file(QStringLiteral("small.bmp")), "BMP"));
    // A 15 × 15 picture contains no full icon, so it adds nothing, yet the load still succeeds and
    // the ten icons stay.
    QVERIFY(LoadUserIcons(list, file(QStringLiteral("small.bmp"))));
    QCOMPARE(list.Count(), 10);
    WriteFile(file(QStringLiteral("broken.bmp")), "BM this is no picture");
    QString error;
    // A file that cannot be read as a picture is refused, with its name in the error, and the list
    // is left unchanged.
    QVERIFY(!LoadUserIcons(list, file(QStringLiteral("broken.bmp")), &error));
    QVERIFY(error.contains(QStringLiteral("broken.bmp")));
    QCOMPARE(list.Count(), 10);
}

void TestConfig::programIconsAtTagPlusSlot() {
    auto form = MakeForm();
    const QString program = file(QStringLiteral("prog"));
    WriteFile(program, "#!/bin/sh\n", true);
    TSettings& s = Settings();
    // Every program slot is emptied; then only slots 0 and 2 get a program.
    for (TExtBrowser& b : s.Browsers)
        b = TExtBrowser{};
    s.Browsers[0].Path = program;
    s.Browsers[2].Path = program;
    s.Browsers[2].Name = QStringLiteral("Trzeci");
    s.ShowProgramsIcons = true;
    s.CacheIcons = true;
    TIconList& list = IconList(*form);
    // Ten empty icons with Tag 10 stand for the user strip, so a program's icon goes at index Tag
    // + slot.
    list.Icons.assign(10, QIcon());
    list.Tag = 10;
    const QString cache = CompanionFile(QStringLiteral(".ck"));
    QFile::remove(cache);
    BuildExternalProgramMenus(*form, true);
    for (const char* name : {"uBrowser3", "uExternal3"}) {
        QAction* a = form->Action(QString::fromLatin1(name));
        // Slot 2 gives 10 + 2 = 12; the uBrowser3 and uExternal3 commands share that icon and the
        // program's name.
        QCOMPARE(a->property("imageIndex").toInt(), 12);
        QCOMPARE(a->icon().cacheKey(), list.Icon(12).cacheKey());
        QCOMPARE(a->text(), QStringLiteral("Trzeci"));
    }
    // Slot 1 has no program, so its command has no image index.
    QCOMPARE(form->Action(QStringLiteral("uBrowser2"))->property("imageIndex").toInt(), -1);
    QCOMPARE(form->Action(QStringLiteral("uBrowser1"))->property("imageIndex").toInt(), 10);
    QVERIFY(QFileInfo::exists(cache));
    const QByteArray written = ReadAll(cache);
    // The cache holds one 16-pixel icon for each slot up to the last one used, 0 to 2, so it is 48
    // × 16 including the empty slot 1.
    QCOMPARE(QImage(cache).size(), QSize(48, 16));
    // Written once: a later build leaves the file as it is.
    s.Browsers[5].Path = program;
    BuildExternalProgramMenus(*form, true);
    // The cache already exists, so adding a program in slot 5 does not rewrite it.
    QCOMPARE(ReadAll(cache), written);
    // Read back after Tag.
    QVERIFY(LoadProgramIconCache(list, cache));
    // The three cached icons are added after the ten already in the list: 10 + 3 = 13.
    QCOMPARE(list.Count(), 13);
    WriteFile(cache, "not a bitmap");
    QString error;
    // A cache that is not an image is refused, with a reason given.
    QVERIFY(!LoadProgramIconCache(list, cache, &error));
    QVERIFY(!error.isEmpty());
}

// The strip beside the configuration gives the tool bars' commands their pictures, in the bars'
// order, on the buttons and in the menus; its icons come before the programs' (Tag).
void TestConfig::iconStripChangesToolbarAndMenuPictures() {
    auto form = MakeForm();
    const QStringList commands = ImageListActions();
    // The strip order follows the tool bars, starting with edtUndo.
    QCOMPARE(commands.value(0), QStringLiteral("edtUndo"));
    QVERIFY(commands.contains(QStringLiteral("actNewFile")));
    // removeDuplicates returned 0, so no command appears twice.
    QCOMPARE(QStringList(commands).removeDuplicates(), qsizetype(0));
    // Two rows of three: the second row follows the first.
    QImage strip(48, 32, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    // Icon k is at column k % 3 and row k / 3, with a magenta frame around a 12 × 12 centre of red
    // 40 × k; for example icon 4 is in column 1, row 1, with red 160.
    for (int k = 0; k < 6; ++k)
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                strip.setPixel((k % 3) * 16 + x, (k / 3) * 16 + y, qRgb(40 * k, 200, 10));
    QVERIFY(strip.save(CompanionFile(QStringLiteral(".bmp")), "BMP"));
    // The cache is off, so only the strip is loaded.
    Settings().CacheIcons = false;
    QAction* undo = form->Action(commands[0]);
    QAction* sixth = form->Action(commands[5]);
    QAction* seventh = form->Action(commands[6]);
    const qint64 seventhBefore = seventh->icon().cacheKey();
    // Finds the toolbar button that carries the action, skipping any tool button that is not on a
    // tool bar.
    auto buttonOf = [&](QAction* a) -> QToolButton* {
        for (QToolButton* b : form->findChildren<QToolButton*>())
            if (b->defaultAction() == a && qobject_cast<QToolBar*>(b->parentWidget()))
                return b;
        return nullptr;
    };
    QVERIFY(buttonOf(undo));
    // With no pictures loaded, the button shows only its text.
    QCOMPARE(buttonOf(undo)->toolButtonStyle(), Qt::ToolButtonTextOnly);
    LoadProgramIcons(*form);
    // Tag is 6, one for each icon in the two rows of three.
    QCOMPARE(IconList(*form).Tag, 6);
    for (int k : {0, 5}) {
        QAction* a = form->Action(commands[k]);
        const QImage shown = a->icon().pixmap(16, 16).toImage();
        // Icons 0 and 5 are checked through the action's own icon; the magenta corner shows as
        // transparent, and the button switches to icon only.
        QCOMPARE(QColor(shown.pixel(8, 8)).red(), 40 * k);
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
        QCOMPARE(buttonOf(a)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    // The sixth command, index 5, shows icon 5, whose red is 40 × 5 = 200.
    QCOMPARE(QColor(sixth->icon().pixmap(16, 16).toImage().pixel(8, 8)).red(), 200);
    QCOMPARE(seventh->icon().cacheKey(), seventhBefore); // past the strip's end: its own
    // The menus show the action's picture: the entry of the file menu is the action itself.
    QVERIFY(form->mnEdit->actions().contains(undo));
    // The Edit menu holds the same undo action as the bar, so the menu entry shows the strip's
    // picture too.
    QVERIFY(!undo->icon().isNull());
}

void TestConfig::damagedIconFilesAtStartAreReported() {
    auto form = MakeForm();
    // Both files next to the configuration are unreadable, and each one has its own message, which
    // is answered with OK.
    WriteFile(CompanionFile(QStringLiteral(".bmp")), "garbage");
    Settings().CacheIcons = true;
    WriteFile(CompanionFile(QStringLiteral(".ck")), "garbage");
    ScriptedDialogs boxes;
    boxes.answerIf(QStringLiteral("nie jest czytelnym obrazem"), IDOK);
    boxes.answerIf(QStringLiteral("jest uszkodzony"), IDOK);
    LoadProgramIcons(*form);
    // Both messages have been shown and answered.
    QVERIFY(boxes.allUsed());
    // The cache is ours: made again from the programs.
    QVERIFY(QImage(CompanionFile(QStringLiteral(".ck"))).height() == 16);
}
