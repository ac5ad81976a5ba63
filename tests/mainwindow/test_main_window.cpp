// The main window on the offscreen platform with the real engine and the dialog seam: the window built
// from the action table (its menus filled when first opened, its keys live before), start-up to the first idle time (with and without documents to reopen), lines
// from a later start, "-Quit" with and without unsaved changes, the guards of the close, notices with their
// hold, the message box's flag word, the caption, the status bar, the mouse X buttons, and a validation
// that puts the caret on the first message.
#include "test_main_window.h"

// The table as built into a bare window: each key reaches its item, read as a user's key text
// would be, and each named item sits in the menu, toolbar or menu bar the table gives it.
void MainWindowTest::actionTableBuiltAsWritten()
{
    QMainWindow window;
    ActionSet set;
    set.Build(&window, MainWindowActionTable());
    for (const ActionRow& s : MainWindowActionTable()) {
        if (!s.name)
            continue;
        QAction* a = set.action(QString::fromLatin1(s.name));
        if (s.shortcut) {
            QVERIFY2(a && !a->shortcut().isEmpty(), s.name);
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(s.shortcut)));
        }
        if (s.parent && s.kind != ActionKind::Hidden) {
            const QString parent = QString::fromLatin1(s.parent);
            QList<QAction*> siblings;
            if (QMenu* m = set.menu(parent))
                siblings = m->actions();
            else if (QToolBar* t = set.toolbar(parent))
                siblings = t->actions();
            else if (parent == window.menuBar()->objectName())
                siblings = window.menuBar()->actions();
            QVERIFY2(a && siblings.contains(a), s.name);
        }
        if (s.kind == ActionKind::Hidden)
            QVERIFY2(window.actions().contains(a), s.name);
        if (s.kind == ActionKind::MenuButton) {
            auto* button = qobject_cast<QToolButton*>(
                set.toolbar(QString::fromLatin1(s.parent))->widgetForAction(a));
            QVERIFY2(button && button->popupMode() == QToolButton::MenuButtonPopup, s.name);
            QCOMPARE(a->menu(), set.menu(QString::fromLatin1(s.name)));
        }
    }
}

// Made enabled for connecting, then the unconnected ones disabled: every item ends as a table built
// disabled and enabled by its connection does, with commands set on and off on the way and one
// shown again after.
void MainWindowTest::actionTableBuiltForConnecting()
{
    QMainWindow plainWindow, connectingWindow;
    ActionSet plain, connecting;
    plain.Build(&plainWindow, MainWindowActionTable());
    connecting.BuildForConnecting(&connectingWindow, MainWindowActionTable());
    int i = 0;
    for (ActionSet* set : {&plain, &connecting}) {
        set->SetEnabled("FileSave", false);
        set->SetEnabled("FileClose", true);
        set->action("ToolsBatchWizard")->setVisible(false);
    }
    for (const ActionRow& s : MainWindowActionTable()) {
        if (!s.name || s.same || ++i % 3)
            continue;
        plain.Connect(QString::fromLatin1(s.name), [] {});
        connecting.Connect(QString::fromLatin1(s.name), [] {});
    }
    connecting.DisableUnconnected();
    int enabled = 0, disabled = 0;
    for (const QString& name : plain.Names()) {
        if (!plain.action(name))
            continue; // the menu bar and the toolbars
        QVERIFY2(connecting.action(name)->isEnabled() == plain.action(name)->isEnabled(), qPrintable(name));
        ++(plain.action(name)->isEnabled() ? enabled : disabled);
    }
    QVERIFY(enabled > 0 && disabled > 0);
    for (ActionSet* set : {&plain, &connecting})
        set->action("ToolsBatchWizard")->setVisible(true);
    QCOMPARE(connecting.action("ToolsBatchWizard")->isEnabled(), plain.action("ToolsBatchWizard")->isEnabled());
    // A connection made later enables its item and the buttons repeating it, as before.
    connecting.Connect("EditUndo", [] {});
    QVERIFY(connecting.action("EditUndo")->isEnabled() && connecting.action("EditUndoBtn")->isEnabled());
}

// Menus filled when first about to show come out as a build placing every item at once, with what
// was set on their items before (in submenus not made yet too), an item code added after the build
// still last, and FillMenu for code that looks in without opening.
void MainWindowTest::menusFilledWhenFirstShownAsBuiltAtOnce()
{
    QMainWindow atOnceWindow, onShowWindow;
    ActionSet atOnce, onShow;
    atOnce.BuildForConnecting(&atOnceWindow, MainWindowActionTable());
    onShow.BuildForConnecting(&onShowWindow, MainWindowActionTable(), MenuItems::OnShow);
    QVERIFY(onShow.menu("FileMenu")->actions().isEmpty() && onShow.menu("EditorPopupMenu")->actions().isEmpty());
    QCOMPARE(onShowWindow.menuBar()->actions().size(), atOnceWindow.menuBar()->actions().size());
    for (ActionSet* set : {&atOnce, &onShow}) {
        for (const char* name : {"FileSave", "TagsHeadingsH2", "ViewLineNumbers", "EditorPopupRemoveTags"})
            set->Connect(QString::fromLatin1(name), [] {});
        set->DisableUnconnected();
        set->SetChecked("ViewLineNumbers", true);
        set->action("TagsHeadingsH3")->setVisible(false);
        set->action("LinksSpecs")->setVisible(false);   // a submenu's own item, two levels down
        set->action("EditorPopupSortLines")->setEnabled(false);
        set->action("OptionsLoggingView")->setText(QStringLiteral("&View the Log"));
        set->action("ToolsValidate")->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
        set->menu("HelpMenu")->addAction(QStringLiteral("Added Later"));
    }
    const QSet<QString> withItems = MenusWithItems();
    onShow.FillMenu("Tools1");
    QCOMPARE(onShow.menu("Tools1")->actions().size(), atOnce.menu("Tools1")->actions().size());
    int items = 0;
    for (const QString& name : FirstMenus()) {
        const QStringList shown = Shown(onShow.menu(name), withItems);
        QCOMPARE(shown, Shown(atOnce.menu(name), withItems));
        items += int(shown.size());
    }
    QVERIFY(items > 400);
    QVERIFY(Shown(onShow.menu("HelpMenu"), withItems).last().startsWith(QStringLiteral("|Added Later|")));
}

// The window's menus wait until first opened: the commands' keys work before any menu opened (and,
// as from a menu, not while the menu bar is disabled), a submenu reached by the keyboard is full, and
// every menu shows as a build placing its items at once would, with the states the window set.
void MainWindowTest::windowMenusFilledWhenFirstOpened()
{
    TQuorinQEForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (QAction* top : form.menuBar()->actions())
        QVERIFY2(top->menu() && top->menu()->actions().isEmpty(), qPrintable(top->objectName()));

    const struct {
        const char* name;
        QKeyCombination key;
    } keys[] = {
        {"FileSave", Qt::CTRL | Qt::Key_S},                   // a menu of the menu bar
        {"SearchFindMatchingTag", Qt::CTRL | Qt::Key_M},
        {"TagsHeadingsH1", Qt::ALT | Qt::Key_1},               // a submenu
        {"OptionsLoggingEnable", Qt::ALT | Qt::Key_F5},
        {"EditRedoHidden", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},  // a hidden command
    };
    for (const auto& k : keys) {
        int runs = 0;
        form.actions->Connect(QString::fromLatin1(k.name), [&] { ++runs; });
        form.actions->SetEnabled(QString::fromLatin1(k.name), true);
        QTest::keyClick(QApplication::focusWidget(), k.key.key(), k.key.keyboardModifiers());
        QVERIFY2(runs == 1, k.name);
        form.menuBar()->setEnabled(false);
        QTest::keyClick(QApplication::focusWidget(), k.key.key(), k.key.keyboardModifiers());
        form.menuBar()->setEnabled(true);
        QVERIFY2(runs == (QByteArray(k.name) == "EditRedoHidden" ? 2 : 1), k.name);
        form.actions->Connect(QString::fromLatin1(k.name), [] {});
    }
    // A key given later to an item the table gives none (the Tags keys follow an option).
    int strong = 0;
    form.actions->SetShortcut("TagsTextSTRONG", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F9));
    form.actions->Connect("TagsTextSTRONG", [&] { ++strong; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(strong, 1);
    for (QAction* top : form.menuBar()->actions())
        QVERIFY2(top->menu()->actions().isEmpty(), qPrintable(top->objectName()));

    // Alt+V opens the View menu on its first item, Toolbars; Right opens it, Up goes to its last item,
    // Inserters, and Right opens that.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), form.actions->menu("MainViewSubmenu"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    QTRY_COMPARE(QApplication::activePopupWidget(), form.actions->menu("ViewToolbars"));
    QCOMPARE(form.actions->menu("ViewToolbars")->actions().size(), 11);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Up);
    QCOMPARE(form.actions->menu("ViewToolbars")->activeAction(), form.actions->action("ViewInserters"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    QTRY_COMPARE(QApplication::activePopupWidget(), form.actions->menu("ViewInserters"));
    QStringList inserters;
    for (QAction* a : form.actions->menu("ViewInserters")->actions())
        inserters << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(inserters, (QStringList{"&CSS", "&JavaScript", "&PHP", "&Tag", "&User", "-", "All", "None"}));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Every menu as first shown, beside a build placing its items at once given the window's states
    // (which the menus' own handlers set as they open).
    const QSet<QString> withItems = MenusWithItems();
    QMap<QString, QStringList> shown;
    for (const QString& name : FirstMenus())
        shown[name] = Shown(form.actions->menu(name), withItems);
    QMainWindow atOnceWindow;
    ActionSet atOnce;
    atOnce.Build(&atOnceWindow, MainWindowActionTable());
    for (const QString& name : atOnce.Names()) {
        QAction* from = form.actions->action(name);
        QAction* to = atOnce.action(name);
        if (!from || !to)
            continue;
        to->setText(from->text());
        to->setStatusTip(from->statusTip());
        to->setIcon(from->icon());
        to->setCheckable(from->isCheckable());
        to->setChecked(from->isChecked());
        to->setEnabled(from->isEnabled());
        to->setVisible(from->isVisible());
        to->setShortcut(from->shortcut());
    }
    for (const QString& name : FirstMenus())
        if (withItems.contains(name)) // the drop-downs hold the window's own items only
            QCOMPARE(shown.value(name), Shown(atOnce.menu(name), withItems));
    // What the window hid shows hidden: a submenu of a pop-up, an item of a menu of the menu bar.
    const auto visible = [&](const QString& menu, const QString& item) {
        const QStringList lines = shown.value(menu).filter(QRegularExpression(QStringLiteral("^ *") + item + QStringLiteral("\\|")));
        return lines.size() == 1 ? int(lines[0].section(u'|', 4).at(2) == u'v') : -1;
    };
    QCOMPARE(visible("ResultsPopupMenu", "ResultsPopupLinks"), 0);
    QCOMPARE(visible("Tools1", "ToolsBatchWizard"), 0);
    QCOMPARE(visible("Tools1", "ToolsValidate"), 1);
}

// In every menu of the started window (the menu bar's with all their submenus, the pop-ups, the
// toolbar drop-downs, and the menus filled from the inserters' files and the templates), no two
// items share an Alt letter: a shared one makes the letter cycle between them instead of choosing.
void MainWindowTest::everyMenuHasItsOwnMnemonics()
{
    TQuorinQEForm form;
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
    const auto mnemonic = [](const QString& text) -> QChar {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&')
                continue;
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
        return QChar();
    };
    QStringList clashes;
    QSet<QMenu*> seen;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        if (!menu || seen.contains(menu))
            return;
        seen.insert(menu);
        // A menu places its items (and runs its update handler) as it opens.
        menu->popup(QPoint(20, 20));
        menu->hide();
        QMap<QChar, QStringList> byLetter;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (const QChar c = mnemonic(a->text()); !c.isNull())
                byLetter[c] << a->text();
            if (a->menu())
                walk(a->menu(), path + u'>' + a->text());
        }
        for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
            if (it.value().size() > 1)
                clashes << path + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    };
    for (QAction* top : form.menuBar()->actions())
        walk(top->menu(), top->text());
    for (const QString& name : FirstMenus())
        walk(form.actions->menu(name), name);
    QVERIFY(seen.size() > 40);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
}

// Every item of the table is made once with its name; repeating items and parents name real items;
// an item without a command is disabled; the bookmark items carry their digit and shortcuts.
void MainWindowTest::windowFromTheActionTable()
{
    TQuorinQEForm form;
    QSet<QString> names;
    for (const ActionRow& s : MainWindowActionTable()) {
        if (!s.name)
            continue;
        QVERIFY2(!names.contains(QString::fromLatin1(s.name)), s.name);
        names.insert(QString::fromLatin1(s.name));
    }
    for (const ActionRow& s : MainWindowActionTable()) {
        if (s.same)
            QVERIFY2(names.contains(QString::fromLatin1(s.same)), s.same);
        if (s.parent)
            QVERIFY2(names.contains(QString::fromLatin1(s.parent)), s.parent);
        if (s.name && s.kind == ActionKind::Item)
            QVERIFY2(form.findChild<QAction*>(QString::fromLatin1(s.name)), s.name);
    }
    QCOMPARE(form.menuBar()->objectName(), QStringLiteral("EditorMainMenuSPX"));
    QVERIFY(form.findChild<QToolBar*>("MainToolbarSPX"));
    QVERIFY(form.findChild<QMenu*>("EditorPopupMenu"));
    // Built: the search commands are connected.
    QVERIFY(form.actions->IsBuilt("SearchFind") && form.actions->action("SearchFind")->isEnabled());
    // Not built yet: declared, and inactive (a command with a toolbar button that has no handler yet).
    QString unbuilt, button;
    for (const ActionRow& s : MainWindowActionTable())
        if (unbuilt.isEmpty() && s.kind == ActionKind::Button && s.same && !form.actions->IsBuilt(s.same) &&
            form.actions->row(s.same) && form.actions->row(s.same)->kind == ActionKind::Item) {
            unbuilt = QString::fromLatin1(s.same);
            button = QString::fromLatin1(s.name);
        }
    // Once every command with a button is connected, any command still without a handler shows the same.
    for (const ActionRow& s : MainWindowActionTable())
        if (unbuilt.isEmpty() && s.kind == ActionKind::Item && s.name && !form.actions->IsBuilt(s.name))
            unbuilt = QString::fromLatin1(s.name);
    QVERIFY(!unbuilt.isEmpty());
    // Every command left without a handler is disabled, and stays so when it is shown again (the
    // hidden items of what this edition lacks among them); the connected ones are enabled.
    int unconnected = 0, hidden = 0;
    for (const ActionRow& s : MainWindowActionTable()) {
        if (!s.name || s.kind == ActionKind::Menu || s.kind == ActionKind::Popup || s.kind == ActionKind::MenuBar ||
            s.kind == ActionKind::Toolbar || s.kind == ActionKind::Separator)
            continue;
        QAction* a = form.actions->action(QString::fromLatin1(s.name));
        QVERIFY2(a, s.name);
        if (form.actions->IsBuilt(QString::fromLatin1(s.name)))
            continue;
        ++unconnected;
        QVERIFY2(!a->isEnabled(), s.name);
        if (!a->isVisible()) {
            ++hidden;
            a->setVisible(true);
            QVERIFY2(!a->isEnabled(), s.name);
            a->setVisible(false);
        }
    }
    QVERIFY(unconnected > 0 && hidden > 0);
    QVERIFY(form.actions->action("FileOpen")->isEnabled() && form.actions->action("EditUndo") &&
            form.actions->IsBuilt("EditUndo"));
    QAction* print = form.actions->action(unbuilt);
    QVERIFY(print && !print->isEnabled());
    form.actions->SetEnabled(unbuilt, true);
    QVERIFY(!print->isEnabled());
    // Connected: the command and the button that repeats it run the handler.
    int runs = 0;
    form.actions->Connect(unbuilt, [&] { ++runs; });
    if (!button.isEmpty())
        form.actions->action(button)->trigger();
    print->trigger();
    QCOMPARE(runs, button.isEmpty() ? 1 : 2);
    QVERIFY(form.actions->action("FileExit")->isEnabled());

    QMenu* toggle = form.actions->menu("EditorPopupToggleBookmark");
    QMenu* go = form.actions->menu("EditorPopupGotoBookmark");
    QCOMPARE(toggle->actions().size(), 10);
    QCOMPARE(go->actions().size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(toggle->actions()[i]->text(), QStringLiteral("Bookmark &%1").arg(i));
        QCOMPARE(toggle->actions()[i]->data().toInt(), i);
        QCOMPARE(toggle->actions()[i]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_0 + i)));
        QCOMPARE(go->actions()[i]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + i)));
    }
    // What this edition lacks is hidden and disabled; the results keep only their message page.
    for (const char* name : {"ToolsBatchWizard", "ViewWebBrowser", "ViewShell1Btn", "ResultsPopupLinks"}) {
        QAction* a = form.actions->action(QString::fromLatin1(name));
        QVERIFY2(a && !a->isVisible() && !a->isEnabled(), name);
    }
    QCOMPARE(form.ResultsPageControl->count(), 1);
    QCOMPARE(form.ResultsPageControl->currentWidget(), form.MessagesSheet);
    QCOMPARE(form.tabsready, uint8_t(1));
    QCOMPARE(theprogram->volatileinfo->stateflags & stateflag::BuildingMainWindow, 0u);
    QCOMPARE(form.MessagePanelSPX->windowTitle(), QStringLiteral("Message Window"));
    QVERIFY(theprogram->volatileinfo->parsers->getCount() > 0);
    QCOMPARE(&windowServices(), static_cast<WindowServices*>(&form));
}

void MainWindowTest::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("readonly");
    QTest::addColumn<QString>("caption");
    QTest::addRow("none") << QString() << false << false << "Tagsmith Lite v9.03";
    QTest::addRow("modified") << "/site/index.html" << true << false << "Tagsmith Lite v9.03 - /site/index.html**";
    QTest::addRow("read-only") << "/site/index.html" << false << true
                               << "Tagsmith Lite v9.03 - /site/index.html - [READ-ONLY]";
    QTest::addRow("untitled") << "[Untitled]" << false << false << "Tagsmith Lite v9.03 - [Untitled]";
}

void MainWindowTest::caption()
{
    QFETCH(QString, name);
    QFETCH(bool, modified);
    QFETCH(bool, readonly);
    QTEST(ComposeCaption(name.isNull() ? nullptr : &name, modified, readonly), "caption");
}

void MainWindowTest::captionOfTheWindow()
{
    QTemporaryDir dir;
    const QString page = WriteFile(dir, "c.html", "<p>c</p>\n");
    TQuorinQEForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Tagsmith Lite v9.03"));
    QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(page), 0, 0), 0);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tagsmith Lite v9.03 - ") + page);
    form.CurrentEditDocument()->insertText(0, QStringLiteral("x"));
    QCOMPARE(form.RefreshCaption(0), 1);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tagsmith Lite v9.03 - ") + page + QStringLiteral("**"));
    form.setWindowTitle(QStringLiteral("kept"));
    QCOMPARE(form.RefreshCaption(2), 1);
    QCOMPARE(form.windowTitle(), QStringLiteral("kept"));
    theprogram->volatileinfo->shuttingdown = 1;
    QCOMPARE(QString::fromUtf16(form.BuildCaption(nullptr, nullptr)), QStringLiteral("[shutting down]"));
    theprogram->volatileinfo->shuttingdown = 0;
}

void MainWindowTest::statusBar()
{
    QTemporaryDir dir;
    const QString page = WriteFile(dir, "s.html", "ab\ncd\n");
    TQuorinQEForm form;
    QCOMPARE(form.DocLocationStatusBarLabel->text(), QStringLiteral("1: 1"));
    QCOMPARE(form.EditorStatusBarInsOvrLabel->text(), QStringLiteral("INS"));
    QCOMPARE(form.DocModifiedStatusBarLabel->text(), QStringLiteral("CHANGED"));
    QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Status bar text."));
    // Nothing before start-up is complete.
    QCOMPARE(form.UpdateStatusBar(statusflag::Unchanged, true, false), 1);
    QCOMPARE(form.DocModifiedStatusBarLabel->text(), QStringLiteral("CHANGED"));
    theprogram->volatileinfo->startupcomplete = 1;
    struct Case {
        int flags;
        bool unchanged, readonly;
        const char* text;
        int tag;
    };
    const Case cases[] = {
        {statusflag::ModifiedState, false, true, "READ ONLY", statustag::ReadOnly},
        {statusflag::ModifiedState, true, false, "UNCHANGED", statustag::Unchanged},
        {statusflag::ModifiedState, false, false, "CHANGED", statustag::Changed},
        {statusflag::CurrentDocument, false, false, "", 0},  // no document
    };
    for (const Case& c : cases) {
        QCOMPARE(form.UpdateStatusBar(c.flags, c.unchanged, c.readonly), 0);
        QCOMPARE(form.DocModifiedStatusBarLabel->text(), QString::fromLatin1(c.text));
        QCOMPARE(form.StatusBarRecord().statusbartag, c.tag);
    }
    form.OpenDocumentInNewTab(StrStoreW(page), 0, 0);
    form.LMDEdit1->setCaretOffset(5);  // "cd": line 2, after "c"
    form.LMDEdit1->setOverwriteMode(true);
    form.UpdateStatusBar(statusflag::CurrentDocument | statusflag::InsertMode | statusflag::Position, false, false);
    QCOMPARE(form.DocLocationStatusBarLabel->text(), QStringLiteral("2: 2"));
    QCOMPARE(form.EditorStatusBarInsOvrLabel->text(), QStringLiteral("OVR"));
    QCOMPARE(form.DocModifiedStatusBarLabel->text(), QStringLiteral("UNCHANGED"));
    // Then the items follow the active view by themselves.
    form.show();
    form.LMDEdit1->setCaretOffset(1);
    QVERIFY(QTest::qWaitFor([&] { return form.DocLocationStatusBarLabel->text() == QLatin1String("1: 2"); }, 10000));
    form.CurrentEditDocument()->insertText(0, QStringLiteral("x"));
    QVERIFY(QTest::qWaitFor([&] { return form.DocModifiedStatusBarLabel->text() == QLatin1String("CHANGED"); }, 10000));
    QVERIFY(form.windowTitle().endsWith(QLatin1String("**")));
}

void MainWindowTest::mouseXButtons_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("command");
    QTest::addRow("editor, first") << "LMDEdit1" << int(Qt::BackButton) << false << "ViewNextMessage";
    QTest::addRow("editor, second") << "LMDEdit1" << int(Qt::ForwardButton) << false << "ViewPreviousMessage";
    QTest::addRow("editor, Ctrl first") << "LMDEdit1" << int(Qt::BackButton) << true << "ViewPreviousDocument";
    QTest::addRow("results, Ctrl second") << "MessagesPanel" << int(Qt::ForwardButton) << true
                                          << "ViewNextDocument";
    QTest::addRow("status bar, Ctrl first: nothing") << "TBXStatusBar" << int(Qt::BackButton) << true << "";
}

void MainWindowTest::mouseXButtons()
{
    QFETCH(QString, focus);
    QFETCH(int, button);
    QFETCH(bool, ctrl);
    TQuorinQEForm form;
    QStringList ran;
    for (const char* c : {"ViewNextMessage", "ViewPreviousMessage", "ViewNextDocument", "ViewPreviousDocument"})
        form.actions->Connect(QString::fromLatin1(c), [&ran, c] { ran << QString::fromLatin1(c); });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* target = form.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocusPolicy(Qt::StrongFocus);
    target->setFocus();
    // An edit view's focus goes to the editor inside it (its focus proxy).
    QVERIFY(IdleUntil([&] { return target->hasFocus(); }));
    QWidget* under = target->childAt(target->rect().center());
    QTest::mousePress(under ? under : target, Qt::MouseButton(button), ctrl ? Qt::ControlModifier : Qt::NoModifier,
                      (under ? under : target)->rect().center());
    QFETCH(QString, command);
    QCOMPARE(ran, command.isEmpty() ? QStringList() : QStringList{command});
}

void MainWindowTest::gettingStarted()
{
    TQuorinQEForm form;
    auto* timer = new QTimer(&form);
    timer->start(120000);
    form.OfferGettingStarted(&form);  // not from the timer: nothing
    QVERIFY(timer->isActive());
    platform::ScriptedDialogs dialogs;
    dialogs.answerIf([](const platform::DialogRequest& r) {
        return r.caption == QLatin1String("Tagsmith: View Getting Started Page?") && r.type == 0x10024 &&
               r.text.isEmpty() && r.footer.contains(QLatin1String("asked only once"));
    }, platform::DialogAnswer{platform::IDNO, {}, {}});
    form.OfferGettingStarted(timer);
    QVERIFY(!timer->isActive());
}

// The minimal validation: the engine's messages listed, the caret on the first one; Validate is
// disabled on idle time while there is no document.
void MainWindowTest::validatesAndGoesToTheFirstMessage()
{
    QTemporaryDir dir;
    const QString path = WriteFile(
        dir, "page.html",
        "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n\t\xc3\xa9<zork>\n</body></html>\n");
    TQuorinQEForm form;
    form.show();
    form.StartIdleProcessing();
    QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
    QVERIFY(IdleUntil([&] { return !form.actions->action("ToolsValidate")->isEnabled(); }));
    QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(path), 0, 0), 0);
    form.QueueChanged();
    QVERIFY(IdleUntil([&] { return form.actions->action("ToolsValidate")->isEnabled(); }));
    form.actions->action("ToolsValidate")->trigger();
    QVERIFY(form.ResultsListView->model()->rowCount() >= 1);
    // The message's span is selected from its character on.
    int64_t anchor = 0, caret = 0;
    form.LMDEdit1->selectionOffsets(anchor, caret);
    const platform::LineCharacter at =
        form.LMDEdit1->editDocument()->positions().lineCharacterFromOffset(std::min(anchor, caret));
    QCOMPARE(at.line, 2);
    QCOMPARE(at.character, 2);  // tab and accented letter count one each
}

QTEST_MAIN(MainWindowTest)
