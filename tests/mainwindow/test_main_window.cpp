// The main window on the offscreen platform with the real engine and the dialog seam: the window built
// from the action table (its menus filled when first opened, its keys live before), start-up to the first idle time (with and without documents to reopen), lines
// from a later start, "-Quit" with and without unsaved changes, the guards of the close, notices with their
// hold, the message box's flag word, the caption, the status bar, the mouse X buttons, and a validation
// that puts the caret on the first message.
#include "CommandQueue.h"
#include "Htmlquick.h"
#include "IdleDispatcher.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "StatusBarState.h"
#include "ValidationFlags.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"
#include "Settings.h"
#include "StatusBarPopup.h"
#include "Startup.h"
#include "WindowServices.h"

#include <Clock.h>
#include <DialogSeam.h>
#include <SingleInstance.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyle>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Whether a notice's style sheet gives it a red text: a red hue, whatever lightness the palette's
// background asked for.
bool ShowsRed(const QString& sheet)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("color: *([#0-9a-zA-Z]+)")).match(sheet);
    if (!m.hasMatch())
        return false;
    const QColor c(m.captured(1));
    const int hue = c.toHsl().hslHue();
    return c.isValid() && c.toHsl().hslSaturation() > 100 && (hue <= 10 || hue >= 350);
}

const char16_t* const kLastOpenFilesKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\LastOpenFiles";

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

QStringList Queue()
{
    QStringList out;
    StringArrayStoreW& q = theprogram->volatileinfo->commandqueue;
    for (uint32_t i = 0; i < q.getCount(); ++i)
        out << QString::fromUtf16(q.getText(int32_t(i)));
    return out;
}

// Runs idle time until the condition holds; the limit only matters on a failure, so it is generous.
bool IdleUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// What a menu shows as it opens: each item's name ("-" for an unnamed separator), caption, key, hint,
// picture and states, and under a submenu's item what that submenu shows as it opens in turn. A submenu
// without items of the table (the recent files, the bookmarks) is told by its item alone.
QStringList Shown(QMenu* menu, const QSet<QString>& withItems, const QString& indent = QString())
{
    QStringList out;
    menu->popup(QPoint(20, 20));
    for (QAction* a : menu->actions()) {
        out << indent + QStringLiteral("%1|%2|%3|%4|%5%6%7%8%9")
                            .arg(a->isSeparator() && a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName(),
                                 a->text(), a->shortcut().toString(QKeySequence::PortableText), a->statusTip())
                            .arg(a->isEnabled() ? 'e' : '_')
                            .arg(a->isCheckable() ? (a->isChecked() ? 'X' : 'o') : '_')
                            .arg(a->isVisible() ? 'v' : '_')
                            .arg(a->icon().isNull() ? '_' : 'i')
                            .arg(a->isSeparator() ? 's' : '_');
        if (a->menu() && withItems.contains(a->menu()->objectName()))
            out << Shown(a->menu(), withItems, indent + QStringLiteral("  "));
    }
    menu->hide();
    return out;
}

// The table's menus that hold items of the table.
QSet<QString> MenusWithItems()
{
    QSet<QString> out;
    for (const ActionRow& s : MainWindowActionTable())
        if (s.parent && s.kind != ActionKind::Hidden)
            out.insert(QString::fromLatin1(s.parent));
    return out;
}

// Every menu a user opens first: the menu bar's, the pop-ups and the toolbar buttons' drop-downs.
QStringList FirstMenus()
{
    QStringList out;
    for (const ActionRow& s : MainWindowActionTable())
        if ((s.kind == ActionKind::Menu && QByteArray(s.parent) == "EditorMainMenuSPX") || s.kind == ActionKind::Popup ||
            s.kind == ActionKind::MenuButton)
            out << QString::fromLatin1(s.name);
    return out;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;

    void NewProgram()
    {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
        // No test reopens what an earlier one left in the last session's list.
        StringArrayStoreW(-1).saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey,
                                              StringArrayStoreW::CountStored);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
    }
    void init() { NewProgram(); }
    void cleanupTestCase()
    {
        // The documents free their results through the engine: they go before it.
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    // The table as built into a bare window: each key reaches its item, read as a user's key text
    // would be, and each named item sits in the menu, toolbar or menu bar the table gives it.
    void actionTableBuiltAsWritten()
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
    void actionTableBuiltForConnecting()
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
    void menusFilledWhenFirstShownAsBuiltAtOnce()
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
    void windowMenusFilledWhenFirstOpened()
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
    void everyMenuHasItsOwnMnemonics()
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
    void windowFromTheActionTable()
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

    void startupTokens_data()
    {
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<QStringList>("queue");
        QTest::addRow("normal") << false << QStringList{"-ShowStartupTips"};
        QTest::addRow("full screen") << true << QStringList{"-IFACETIPFLAGFULLSCREEN", "-ShowStartupTips"};
    }
    void startupTokens()
    {
        QFETCH(bool, fullscreen);
        if (fullscreen)
            theprogram->interfaceinfo->interfaceflags40 |= 0x800;
        else
            theprogram->interfaceinfo->interfaceflags40 &= ~0x800u;
        TQuorinQEForm form;
        QTEST(Queue(), "queue");
    }

    // Without documents to reopen: the first idle time completes start-up once, runs the queue and
    // leaves no tab; with reopening on and an empty list the notice still appears,
    // and goes when nothing was reopened.
    void firstIdleWithoutDocuments()
    {
        theprogram->prgconfig->configflags40 |= 0x400000;
        theprogram->volatileinfo->lastopenfiles.clear(true);
        theprogram->volatileinfo->lastopenfiles.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey,
                                                                StringArrayStoreW::CountStored);
        TQuorinQEForm form;
        form.show();
        QCoreApplication::processEvents();
        QCOMPARE(theprogram->volatileinfo->startupcomplete, uint8_t(0));  // no idle before it is started
        form.StartIdleProcessing();
        QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
        QVERIFY(IdleUntil([&] { return Queue().isEmpty(); }));
        // Only the placeholder that keeps a tab control from being empty.
        QCOMPARE(form.LMDTabControl1->count(), 1);
        QVERIFY(form.GetTabDocument(form.LMDTabControl1, 0)->stateflags & docstate::Placeholder);
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Reopening last opened documents..."));
        // Nothing was reopened: the notice goes once its hold is over, it does not stay for minutes.
        QTRY_VERIFY_WITH_TIMEOUT(form.StatusTextStatusBarLabel->text().isEmpty(), 10000);
        QCOMPARE(form.actions->action("TagsMediaBGSOUND")->statusTip(),
                 QStringLiteral("Play music or sound (Internet Explorer specific)."));
        QCOMPARE(form.actions->action("ValidateBtn")->statusTip(), form.actions->action("ToolsValidate")->statusTip());
        // Without any input the idle handler stays quiet.
        const int runs = form.Idle()->runs();
        QTest::qWait(300);
        QVERIFY2(form.Idle()->runs() - runs <= 3, qPrintable(QString::number(form.Idle()->runs() - runs)));
    }

    // The program's own command line is queued before the window exists and opened by the first idle time.
    void firstIdleOpensTheCommandLine()
    {
        QTemporaryDir dir;
        const QString a = WriteFile(dir, "one.html", "<p>1</p>\n");
        const QString b = WriteFile(dir, "two words.css", "p {}\n");
        QueueCommandLine(QStringLiteral("%1 \"%2\"").arg(a, b), true);
        TQuorinQEForm form;
        QCOMPARE(Queue().size(), 2);  // the line, then the start-up tips
        form.show();
        form.StartIdleProcessing();
        QVERIFY(IdleUntil([&] { return form.LMDTabControl1->count() == 2; }));
        QCOMPARE(form.TabDocumentName(form.LMDTabControl1, 1), b);
        QVERIFY(Queue().isEmpty());
    }

    // What the first screen does not need waits until a moment after the first idle time has opened the
    // command line's documents: the first look at the clipboard (which Paste follows) comes then, and the
    // put-off work runs once, also when later idle times come before it.
    void putOffWorkFollowsTheFirstIdleTime()
    {
        QTemporaryDir dir;
        const QString a = WriteFile(dir, "one.html", "<p>1</p>\n");
        QueueCommandLine(a, true);
        QGuiApplication::clipboard()->setText(QStringLiteral("to paste"));
        TQuorinQEForm form;
        form.show();
        int started = 0;
        const std::function<void()> check = form.quickupdatecheck;
        form.quickupdatecheck = [&] {
            ++started;
            if (check) check();
        };
        QVERIFY(!form.PutOffWorkPending());
        form.ApplicationEvents1Idle();
        QCOMPARE(form.TabDocumentName(form.LMDTabControl1, 0), a);
        QVERIFY(form.PutOffWorkPending());
        QVERIFY(!form.PutOffWorkDone());
        QCOMPARE(started, 0);
        QVERIFY(!form.ClipboardAsked());
        QVERIFY(form.actions->action("EditorPopupPaste")->isEnabled());  // offered until the clipboard is asked
        form.ApplicationEvents1Idle();
        QVERIFY(!form.PutOffWorkDone());
        QVERIFY(QTest::qWaitFor([&] { return form.PutOffWorkDone(); }, 10000));
        QCOMPARE(started, 1);
        QVERIFY(!form.PutOffWorkPending());
        QVERIFY(form.ClipboardAsked());
        QVERIFY(form.actions->action("EditorPopupPaste")->isEnabled());
        // Once asked, Paste follows what the clipboard holds.
        QGuiApplication::clipboard()->clear();
        QTRY_VERIFY((form.ApplicationEvents1Idle(), !form.actions->action("EditorPopupPaste")->isEnabled()));
        form.ApplicationEvents1Idle();
        form.StartPutOffWork();
        QCOMPARE(started, 1);
    }

    // Every idle run leaves each command as it found it when nothing changed: with the keyboard outside
    // the text and nothing on the clipboard, Paste in the menu (on) and in the editor pop-up (off) follow
    // rules of their own, and a run that set the pop-up item one way and back changed it each time; each
    // change brought the next run, and the program stayed busy for good.
    void idleRunsChangeNoCommandWhenNothingChanged()
    {
        TQuorinQEForm form;
        auto* outside = new QLineEdit(&form);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ApplicationEvents1Idle();
        form.StartPutOffWork();
        QGuiApplication::clipboard()->clear();
        outside->show();
        outside->setFocus();
        QTRY_VERIFY(outside->hasFocus());
        form.ApplicationEvents1Idle();
        int changes = 0;
        for (const char* name : {"EditPaste", "EditorPopupPaste", "EditCut", "EditorPopupCut", "EditCopy",
                                 "EditorPopupCopy", "EditUndo", "FileSave", "ToolsValidate"})
            connect(form.actions->action(name), &QAction::changed, this, [&changes] { ++changes; });
        form.ApplicationEvents1Idle();
        form.ApplicationEvents1Idle();
        QCOMPARE(changes, 0);
        QVERIFY(form.actions->action("EditPaste")->isEnabled());
        QVERIFY(!form.actions->action("EditorPopupPaste")->isEnabled());
    }

    // The idle handler runs on activity only, never inside itself: a nested loop it runs (a modal box)
    // gets no run of its own, and one more run follows once it is done.
    void idleNeverRunsInsideItself()
    {
        int runs = 0, nested = 0;
        bool inside = false;
        IdleDispatcher* dispatcher = nullptr;
        IdleDispatcher idle([&] {
            ++runs;
            if (inside)
                ++nested;
            if (runs == 1) {
                inside = true;
                QEventLoop loop;
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                QTimer::singleShot(10, [&] { dispatcher->requestIdle(); });
                loop.exec();
                inside = false;
            }
        });
        dispatcher = &idle;
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);  // not started: never
        idle.start();
        QVERIFY(QTest::qWaitFor([&] { return runs >= 2; }, 10000));
        QCOMPARE(nested, 0);
        idle.stop();
        const int stopped = runs;
        idle.requestIdle();
        QTest::qWait(50);
        QCOMPARE(runs, stopped);
    }

    // The documents of the last session come back in their order, with their code page; one that is
    // gone is reported and the rest still open; the first tab is selected.
    void firstIdleReopensTheLastDocuments()
    {
        QTemporaryDir dir;
        const QString a = WriteFile(dir, "a.html", "<p>a</p>\n");
        const QString b = WriteFile(dir, "b b.html", "<p>\xe9</p>\n");  // Windows-1252 e acute
        StringArrayStoreW list(-1);
        for (const QString& p : {a, dir.filePath("gone.html"), b}) {
            const std::u16string w = p.toStdU16String();
            int32_t index = -1;
            list.addString(w.c_str(), &index, StringArrayStoreW::AddAtEnd);
            list.setIntValue(index, 0, p == b ? 1252 : -5);
        }
        QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
        theprogram->prgconfig->configflags40 |= 0x400000;
        platform::ScriptedDialogs dialogs;
        dialogs.answerIf(QStringLiteral("gone.html"), platform::IDOK);
        TQuorinQEForm form;
        form.show();
        form.StartIdleProcessing();
        QVERIFY(IdleUntil([&] { return form.LMDTabControl1->count() == 2; }));
        QCOMPARE(dialogs.seen().at(0).caption, QStringLiteral("Tagsmith: Error Opening File"));
        QCOMPARE(form.LMDTabControl1->tabText(0), QStringLiteral("a.html"));
        QCOMPARE(form.LMDTabControl1->tabText(1), QStringLiteral("b b.html"));
        QCOMPARE(form.LMDTabControl1->currentIndex(), 0);
        form.SelectTabWithIndex(form.LMDTabControl1, 1, 0);
        QCOMPARE(form.CurrentEditDocument()->lineText(0), QString::fromUtf8("<p>\xc3\xa9</p>"));
    }

    // The window is made with the colour scheme only; a file type's syntax scheme is read when its first
    // document opens, whether at start-up or later, and that document is coloured with it.
    void schemesReadWhenTheirFirstDocumentOpens()
    {
        QTemporaryDir dir;
        const QString page = WriteFile(dir, "a.html", "<p>a</p>\n");
        const QString sheet = WriteFile(dir, "b.css", "p { color: red }\n");
        StringArrayStoreW list(-1);
        const std::u16string w = page.toStdU16String();
        list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
        QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
        theprogram->prgconfig->configflags40 |= 0x400000 | 0x200000;
        TQuorinQEForm form;
        platform::SchemeCollection& syntax = form.MasterEditDocument->syntaxSchemes();
        QCOMPARE(syntax.count(), 0);
        QVERIFY(form.MasterEditDocument->colorSchemes().find(QStringLiteral("default"))->isLoaded());
        form.show();
        form.StartIdleProcessing();
        QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
        QVERIFY(syntax.find(QStringLiteral("HTML")) && syntax.find(QStringLiteral("HTML"))->isLoaded());
        QVERIFY(!syntax.find(QStringLiteral("CSS")));
        QCOMPARE(form.CurrentEditDocument()->syntaxSchemeName(), QStringLiteral("HTML"));
        QVERIFY(form.CurrentEditDocument()->activeSyntaxScheme());

        QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(sheet), 0, 0), 0);
        QVERIFY(syntax.find(QStringLiteral("CSS")) && syntax.find(QStringLiteral("CSS"))->isLoaded());
        platform::EditDocument* css = form.CurrentEditDocument();
        QCOMPARE(css->syntaxSchemeName(), QStringLiteral("CSS"));
        QCOMPARE(css->activeSyntaxScheme(), syntax.find(QStringLiteral("CSS"))->syntax());
        QCOMPARE(syntax.count(), 2);
    }

    // The last session comes back with every tab, title and unmodified state at once; only the shown
    // document's text goes into the editor before the first screen, the others follow one a turn.
    void reopenHandsTheHiddenTextsOverAfterTheFirstScreen()
    {
        QTemporaryDir dir;
        StringArrayStoreW list(-1);
        QStringList texts;
        for (int n = 0; n < 3; ++n) {
            const QByteArray page = "<p>" + QByteArray::number(n) + "</p>\n<p>end</p>\n";
            texts << QString::fromUtf8(page).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            const std::u16string w = WriteFile(dir, QStringLiteral("r%1.html").arg(n), page).toStdU16String();
            list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
        }
        QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
        theprogram->prgconfig->configflags40 |= 0x400000;
        // All three in the start's first slice, however slow the machine.
        qputenv("QUORIN_TEST_OPENING_SLICE_MS", "600000");
        TQuorinQEForm form;
        form.show();
        form.CompleteStartup();
        qunsetenv("QUORIN_TEST_OPENING_SLICE_MS");
        QTabBar* tabs = form.LMDTabControl1;
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(form.CurrentEditDocument()->text(), texts[0]);
        for (int n = 1; n < 3; ++n) {
            fileinfoclass* d = form.GetTabDocument(tabs, n);
            QCOMPARE(tabs->tabText(n), QStringLiteral("r%1.html").arg(n));
            QVERIFY(d->editdocument->isTextPending());
            QVERIFY(!d->editdocument->isModified());
        }
        QVERIFY(IdleUntil([&] { return !form.GetTabDocument(tabs, 2)->editdocument->isTextPending(); }));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(form.GetTabDocument(tabs, n)->editdocument->text(), texts[n]);
        QCOMPARE(form.LMDTabControl1->currentIndex(), 0);
    }

    // A long last session opens in slices of time like the command line's documents: the start-up goes
    // on after the first slice, the status bar says how far the reopening got, and says so when it ends;
    // a big document among them goes into the editor while it opens (not later, in one step).
    void reopenGoesOnInLaterTurnsWhenItTakesLong()
    {
        // Each slice of a big file's open takes a moment more: the first document takes more than a slice.
        qputenv("QUORIN_TEST_OPEN_SLICE_MS", "300");
        QTemporaryDir dir;
        QByteArray big;
        while (big.size() < 9 * 1024 * 1024)
            big += "<p>Zażółć gęślą jaźń</p>\r\n";
        StringArrayStoreW list(-1);
        for (const QString& p : {WriteFile(dir, "big.html", big), WriteFile(dir, "small.html", "<p>small</p>\n")}) {
            const std::u16string w = p.toStdU16String();
            list.addString(w.c_str(), nullptr, StringArrayStoreW::AddAtEnd);
        }
        QVERIFY(list.saveStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
        theprogram->prgconfig->configflags40 |= 0x400000;
        TQuorinQEForm form;
        form.show();
        form.CompleteStartup();
        QTabBar* tabs = form.LMDTabControl1;
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Reopening last opened documents: 1 of 2..."));
        QVERIFY(!form.GetTabDocument(tabs, 0)->editdocument->isTextPending());
        QVERIFY(IdleUntil([&] { return tabs->count() == 2; }));
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Opened 2 documents."));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(1), QStringLiteral("small.html"));
        QVERIFY(form.GetTabDocument(tabs, 0)->editdocument->utf8Text() == QByteArrayView(big));
        qunsetenv("QUORIN_TEST_OPEN_SLICE_MS");
    }

    // Documents opened behind the others (as the last session's are) get their text into the editor
    // when first shown or asked for, or in idle time: every way to them finds the whole text.
    void documentsOpenedBehindHaveTheirWholeText_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* p : {"tab switch", "validation", "save of a copy", "close all", "idle time",
                              "validate all", "save", "file renamed, then shown"})
            QTest::addRow("%s", p) << QString::fromLatin1(p);
    }
    void documentsOpenedBehindHaveTheirWholeText()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QStringList files;
        QList<QByteArray> contents;
        for (int n = 0; n < 3; ++n) {
            QByteArray page = "<!DOCTYPE html>\n<html><head><title>t" + QByteArray::number(n) + "</title></head><body>\n";
            for (int i = 0; i < 200; ++i)
                page += "<p>page " + QByteArray::number(n) + " line " + QByteArray::number(i) + "</p>\n";
            page += "<zork>\n</body></html>\n";
            contents << page;
            files << WriteFile(dir, QStringLiteral("p%1.html").arg(n), page);
        }
        const auto whole = [&](int n) { return QString::fromUtf8(contents[n]).replace(QStringLiteral("\n"), QStringLiteral("\r\n")); };
        TQuorinQEForm form;
        form.show();
        form.StartIdleProcessing();
        QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));
        const int32_t behind = openflag::NoTypeQuestion | openflag::NoValidation | openflag::MoreFollow |
                               openflag::NotSelected | openflag::NoRecent;
        QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(files[0]), 0, 0), 0);
        for (int n = 1; n < 3; ++n)
            QCOMPARE(form.OpenDocumentInNewTab(StrStoreW(files[n]), 0, behind), 0);
        QTabBar* tabs = form.LMDTabControl1;
        QCOMPARE(tabs->count(), 3);
        fileinfoclass* last = form.GetTabDocument(tabs, 2);
        QVERIFY(!form.GetTabDocument(tabs, 0)->editdocument->isTextPending());
        QVERIFY(last->editdocument->isTextPending());
        QVERIFY(!last->editdocument->isModified());
        QCOMPARE(tabs->tabText(2), QStringLiteral("p2.html"));

        if (path == "tab switch") {
            form.SelectTabWithIndex(tabs, 2, 0);
            QCOMPARE(form.CurrentEditDocument()->text(), whole(2));
            QCOMPARE(form.LMDEdit1->editDocument()->lineCount(), 205);
        } else if (path == "validation") {
            // The engine is handed every line of it.
            QCOMPARE(form.ValidateIt(nullptr, last, validateitflag::Given, -1), 0);
            QVERIFY(!last->editdocument->isTextPending());
            QCOMPARE(last->editdocument->lineCount(), 205);
            QCOMPARE(last->editdocument->text(), whole(2));
        } else if (path == "save of a copy") {
            const QString copy = dir.filePath(QStringLiteral("copy.html"));
            QCOMPARE(last->SaveToFile(StrStoreW(copy), last->loadcodepage, last->loadbom, 2), 0);
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), contents[2]);  // with the file's own line breaks
        } else if (path == "close all") {
            theprogram->volatileinfo->lastopenfiles.clear(true);
            form.CloseALLFiles(closeallflag::Remember | closeallflag::NeverAsk | closeallflag::NoPlaceholders);
            QCOMPARE(tabs->count(), 0);
            QCOMPARE(theprogram->volatileinfo->lastopenfiles.getCount(), 3u);
            QCOMPARE(QString::fromUtf16(theprogram->volatileinfo->lastopenfiles.getText(2)), QFileInfo(files[2]).absoluteFilePath());
        } else if (path == "idle time") {
            QVERIFY(IdleUntil([&] { return !last->editdocument->isTextPending(); }));
            QCOMPARE(last->editdocument->text(), whole(2));
            QVERIFY(!last->editdocument->isModified());
        } else if (path == "validate all") {
            form.ValidateAll(nullptr, kValidateAllNoBox);
            for (int n = 0; n < 3; ++n)
                QCOMPARE(form.GetTabDocument(tabs, n)->editdocument->text(), whole(n));
        } else if (path == "save") {
            // Saved back whole, in its own code page and with its own line breaks.
            QCOMPARE(last->Save(), 0);
            QFile f(files[2]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), contents[2]);
            QVERIFY(!last->editdocument->isModified());
        } else if (path == "file renamed, then shown") {
            // What was checked at the open is what the tab shows (and the user hears the file is gone).
            QVERIFY(QFile::rename(files[2], files[2] + QStringLiteral(".moved")));
            platform::ScriptedDialogs dialogs;
            dialogs.answerIf(QStringLiteral("appears to no longer exist"), platform::IDOK);
            form.SelectTabWithIndex(tabs, 2, 0);
            QCOMPARE(dialogs.seen().size(), size_t(1));
            QCOMPARE(form.CurrentEditDocument()->text(), whole(2));
        }
    }

    // A later start hands its line over the instance socket: it is queued at the end, its relative names
    // resolved against the sender's folder, and opened on idle time; nothing is queued once shutting down.
    void secondStartLineQueuedAndOpened()
    {
        QTemporaryDir dir;
        WriteFile(dir, "x y.html", "<p>x</p>\n");
        TQuorinQEForm form;
        form.show();
        form.StartIdleProcessing();
        QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->startupcomplete == 1; }));

        platform::SingleInstance primary(QStringLiteral("quorin-test-handover"));
        QCOMPARE(primary.start(), platform::SingleInstance::Role::Primary);
        StartupContext context;
        context.shuttingdown = &theprogram->volatileinfo->shuttingdown;
        connect(&primary, &platform::SingleInstance::messageReceived, &form,
                [&](const QByteArray& m) { ReceiveHandOver(context, m); });

        // The later start waits for the running one's receipt: it runs beside this thread's event loop.
        std::atomic<int> sent{0};
        std::thread later([&] {
            platform::SingleInstance second(QStringLiteral("quorin-test-handover"));
            const bool ok = second.start() == platform::SingleInstance::Role::Secondary &&
                            second.sendMessage(EncodeHandOver(QStringLiteral("\"x y.html\""), dir.path()));
            sent = ok ? 1 : 2;
        });
        const bool delivered = QTest::qWaitFor([&] { return sent != 0; }, 10000);
        later.join();
        QVERIFY(delivered);
        QCOMPARE(int(sent), 1);
        // The document takes the place of the empty window's placeholder.
        QVERIFY(IdleUntil([&] { return form.TabDocumentName(form.LMDTabControl1, 0) == dir.filePath("x y.html"); }));
        QCOMPARE(form.LMDTabControl1->count(), 1);
        QVERIFY(form.windowTitle().endsWith(dir.filePath("x y.html")));
    }

    void quit_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addRow("no unsaved changes") << false;
        QTest::addRow("unsaved changes are not asked about") << true;
    }
    // "-Quit" closes without a question (any box would fail the test), tells the user in red, and saves
    // the session's documents for reopening; a modal box open at the time makes it wait.
    void quit()
    {
        QFETCH(bool, unsaved);
        QTemporaryDir dir;
        const QString page = WriteFile(dir, "p.html", "<p>p</p>\n");
        theprogram->prgconfig->configflags40 |= 0x400000;
        platform::ScriptedDialogs noBoxes;
        TQuorinQEForm form;
        int closed = 0;
        form.onclosed = [&] { ++closed; };
        form.show();
        form.StartIdleProcessing();
        form.QueueHandedOverLine(page, false);
        QVERIFY(IdleUntil([&] { return form.TabDocumentName(form.LMDTabControl1, 0) == page; }));
        if (unsaved) {
            form.CurrentEditDocument()->insertText(0, QStringLiteral("changed "));
            QVERIFY(form.CurrentEditDocument()->isModified());
        }
        QCOMPARE(form.Timer1->interval(), 2000);
        QVERIFY(form.Timer1->isActive());

        QDialog modal(&form);
        modal.setModal(true);
        modal.show();
        form.QueueHandedOverLine(QStringLiteral("-Quit"), false);
        QVERIFY(IdleUntil([&] { return theprogram->volatileinfo->stateflags & stateflag::QuitRequested; }));
        form.Timer1Timer();
        QVERIFY(!form.CloseAccepted());
        modal.close();
        form.Timer1Timer();
        QVERIFY(form.CloseAccepted());
        QCOMPARE(closed, 1);
        QVERIFY(!form.Timer1->isActive());
        QCOMPARE(theprogram->volatileinfo->shuttingdown, uint8_t(1));
        // The red quit notice holds; "Exiting..." (green) comes too soon after it to replace it.
        QCOMPARE(form.StatusTextStatusBarLabel->text(),
                 QStringLiteral("Quit signal received--exiting--unsaved changes will be lost."));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tagsmith - Exiting..."));
        form.Timer1Timer();  // a later tick does nothing more
        QCOMPARE(closed, 1);

        StringArrayStoreW saved(-1);
        QVERIFY(saved.loadStringArray(platform::HKEY_CURRENT_USER, kLastOpenFilesKey, StringArrayStoreW::CountStored));
        QCOMPARE(saved.getCount(), 1u);
        QCOMPARE(QString::fromUtf16(saved.getText(0)), page);
    }

    // A close asked for while the close runs (from a box inside it) is refused; a close the user cancels
    // leaves everything running and unwritten, and the next close goes through.
    void closeGuards()
    {
        // The close of every document is the test's: it asks for a close inside the running one.
        struct GuardedForm : TQuorinQEForm {
            std::function<int(int)> closeall;
            int CloseALLFiles(int flags) override
            {
                return closeall ? closeall(flags) : TQuorinQEForm::CloseALLFiles(flags);
            }
        } form;
        int closed = 0, asked = 0, answer = 1, given = 0;
        form.onclosed = [&] { ++closed; };
        form.show();
        form.closeall = [&](int flags) -> int {
            ++asked;
            given = flags;
            form.close();  // inside the running close
            return answer;
        };
        QVERIFY(!form.close());
        QCOMPARE(asked, 1);
        QCOMPARE(given, 9);
        QCOMPARE(closed, 0);
        QCOMPARE(theprogram->volatileinfo->shuttingdown, uint8_t(0));
        QVERIFY(form.isVisible());
        answer = 0;
        QVERIFY(form.close());
        QCOMPARE(asked, 2);
        QCOMPARE(closed, 1);
        QVERIFY(form.CloseAccepted());
        QCOMPARE(theprogram->volatileinfo->shuttingdown, uint8_t(1));
    }

    // A window that goes while a newer one is open must leave the newer one's part of the core in place:
    // the newer window's close still closes (and asks about) its documents, and its master document is
    // still the one new documents copy their schemes from.
    void anOlderWindowGoingLeavesTheNewerOneConnected()
    {
        struct CountingForm : TQuorinQEForm {
            int closes = 0;
            int CloseALLFiles(int flags) override
            {
                ++closes;
                return TQuorinQEForm::CloseALLFiles(flags);
            }
        };
        auto older = std::make_unique<CountingForm>();
        CountingForm newer;
        older.reset();
        QCOMPARE(&windowServices(), static_cast<WindowServices*>(&newer));
        QCOMPARE(windowServices().MasterDocument(), newer.MasterEditDocument);
        newer.onclosed = [] {};
        newer.show();
        QVERIFY(newer.close());
        QCOMPARE(newer.closes, 1);
    }

    // The hold, as sequences of notices with the time between them: result, and the text then shown.
    void noticeHold_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QList<int>>("afterMs");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QString>("shown");
        QTest::addRow("green one second after red is dropped")
            << QList<int>{2, 4} << QList<int>{0, 1000} << QList<int>{1, 2} << "n0";
        QTest::addRow("green one second after navy replaces it")
            << QList<int>{8, 4} << QList<int>{0, 1000} << QList<int>{1, 1} << "n1";
        QTest::addRow("red always replaces and holds again")
            << QList<int>{2, 2, 0} << QList<int>{0, 500, 1800} << QList<int>{1, 1, 2} << "n1";
        QTest::addRow("uncoloured after the hold")
            << QList<int>{4, 0} << QList<int>{0, 2100} << QList<int>{1, 1} << "n1";
        QTest::addRow("clear during a hold keeps the notice")
            << QList<int>{2, 1} << QList<int>{0, 1000} << QList<int>{1, 2} << "n0";
        QTest::addRow("clear after the hold")
            << QList<int>{2, 1} << QList<int>{0, 2500} << QList<int>{1, 1} << "";
    }
    void noticeHold()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QList<int>, afterMs);
        QFETCH(QList<int>, results);
        platform::ScopedMonotonicClock clock(1000000);
        // The wall clock going back an hour changes nothing: the hold runs on the monotonic clock.
        platform::ScopedClock wall(QDateTime(QDate(2026, 10, 25), QTime(3, 0)));
        TQuorinQEForm form;
        for (int i = 0; i < flags.size(); ++i) {
            clock.advanceMs(afterMs[i]);
            wall.advanceMs(-3600 * 1000);
            const std::u16string text = QStringLiteral("n%1").arg(i).toStdU16String();
            QCOMPARE(form.ShowStatusMessage(text.c_str(), flags[i]), results[i]);
        }
        QTEST(form.StatusTextStatusBarLabel->text(), "shown");
    }

    // A notice the hold drops is shown when the hold is over (unless another came first): a red refusal
    // typed during a validation never stays over the results summary, nor a "Validating" over its clear.
    void heldNoticeShowsWhenTheHoldEnds()
    {
        platform::ScopedMonotonicClock clock(1000000);
        TQuorinQEForm form;
        QLabel* label = form.StatusTextStatusBarLabel;
        form.ShowStatusMessage(u"The document cannot be changed while it is being validated.", noticeflag::Red);
        clock.advanceMs(1000);
        QCOMPARE(form.ShowStatusMessage(u"1 error.", noticeflag::Green), kNoticeHeld);
        QCOMPARE(label->text(), QStringLiteral("The document cannot be changed while it is being validated."));
        clock.advanceMs(1500);
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("1 error."), 10000);

        clock.advanceMs(2500);
        form.ShowStatusMessage(u"Validating t3.html...", noticeflag::Green);
        clock.advanceMs(100);
        QCOMPARE(form.ShowStatusMessage(nullptr, noticeflag::Clear), kNoticeHeld);
        clock.advanceMs(2500);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().isEmpty(), 10000);

        // A red notice only puts the held one off; a notice shown meanwhile takes its place.
        clock.advanceMs(2500);
        form.ShowStatusMessage(u"red one", noticeflag::Red);
        QCOMPARE(form.ShowStatusMessage(u"summary", noticeflag::Green), kNoticeHeld);
        form.ShowStatusMessage(u"red two", noticeflag::Red);
        clock.advanceMs(2500);
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("summary"), 10000);
        form.ShowStatusMessage(u"red three", noticeflag::Red);
        QCOMPARE(form.ShowStatusMessage(u"dropped", noticeflag::Green), kNoticeHeld);
        clock.advanceMs(2500);
        QCOMPARE(form.ShowStatusMessage(u"newer", 0), kNoticeShown);
        QTest::qWait(3000);
        QCOMPARE(label->text(), QStringLiteral("newer"));
    }

    // Closing an untitled document names it as its tab does, never as "".
    void closingAnUntitledDocumentNamesIt()
    {
        TQuorinQEForm form;
        theprogram->volatileinfo->startupcomplete = 1;
        form.UpdateTabControls();
        fileinfoclass* placeholder = form.GetTabDocument(form.LMDTabControl1, 0);
        QVERIFY(placeholder);
        QVERIFY(placeholder->filename.isEmpty());
        platform::ScriptedDialogs quiet;
        form.CloseFileTab(form.LMDTabControl1, placeholder, 0);
        QVERIFY2(!form.StatusTextStatusBarLabel->text().contains(QStringLiteral("\"\"")),
                 qPrintable(form.StatusTextStatusBarLabel->text()));
    }

    void noticeLooks()
    {
        platform::ScopedMonotonicClock clock(0);
        TQuorinQEForm form;
        form.ShowStatusMessage(u"first\n\n\nsecond\r\nthird", noticeflag::Red);
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("first second third"));
        QVERIFY(ShowsRed(form.StatusTextStatusBarLabel->styleSheet()));
        QVERIFY(form.StatusTextStatusBarLabel->styleSheet().contains("bold"));
        clock.advanceMs(2001);
        QCOMPARE(form.ShowStatusMessage(u"plain", 0), kNoticeShown);
        QVERIFY(form.StatusTextStatusBarLabel->styleSheet().isEmpty());
        QCOMPARE(form.ShowStatusMessage(nullptr, 0), kNoticeShown);
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("plain"));
        // A menu hint goes to the notice item, and Qt's own status message never covers the items.
        QStatusTipEvent tip(QStringLiteral("Create a new document."));
        QCoreApplication::sendEvent(&form, &tip);
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Create a new document."));
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        // A pop-up note keeps its links (only safe ones live) and the status bar shows the text without markup.
        form.ShowStatusMessage(u"see <a href=\"https://example.org/\">the page</a> <script>x</script>",
                               noticeflag::Popup);
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("see the page x"));
        QVERIFY(form.PopupNotifier() && !form.PopupNotifier()->isHidden());
        const QString rich = NoticePopup::SafeRichText(form.PopupNotifier()->Text());
        QVERIFY(rich.contains("href=\"https://example.org/\""));
        QVERIFY(!rich.contains("<script>"));
        // The emphasis the notices use shows as emphasis; a tag with attributes stays as typed.
        form.ShowStatusMessage(u"Version 7 is <b>available</b>.<br>See <i>news</i> <b onclick=\"x\">here</b>",
                               noticeflag::Popup);
        const QString looks = NoticePopup::SafeRichText(form.PopupNotifier()->Text());
        QVERIFY2(looks.contains("<b>available</b>.<br>See <i>news</i>"), qPrintable(looks));
        QVERIFY2(looks.contains("&lt;b onclick=&quot;x&quot;&gt;here</b>"), qPrintable(looks));
        QCOMPARE(form.StatusTextStatusBarLabel->text(), QStringLiteral("Version 7 is available.See news here"));
        // No notifier is made once shutting down.
        TQuorinQEForm other;
        theprogram->volatileinfo->shuttingdown = 1;
        other.ShowStatusMessage(u"late", noticeflag::Popup);
        QVERIFY(!other.PopupNotifier());
        theprogram->volatileinfo->shuttingdown = 0;
    }

    // A notice far longer than the window is cut; the panels before it keep room for their widest texts.
    void longNoticeLeavesThePanelsWhole()
    {
        platform::ScopedMonotonicClock clock(0);
        TQuorinQEForm form;
        form.resize(520, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.DocModifiedStatusBarLabel->setText(QStringLiteral("UNCHANGED"));
        form.ShowStatusMessage(QString(QStringLiteral("A notice that goes on and on. ")).repeated(20).toStdU16String().c_str(), 0);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        for (QLabel* panel : {form.DocModifiedStatusBarLabel, form.EditorStatusBarInsOvrLabel, form.DocLocationStatusBarLabel}) {
            const int needed = panel->fontMetrics().horizontalAdvance(panel->text());
            QVERIFY2(panel->contentsRect().width() >= needed, qPrintable(panel->objectName()));
        }
        QVERIFY(form.StatusTextStatusBarLabel->geometry().right() <= form.statusBar()->width());
    }

    // A command that throws is named in an error box, and the window goes on taking commands.
    void failingCommandIsToldAndTheWindowGoesOn()
    {
        TQuorinQEForm form;
        int later = 0;
        form.actions->Connect("SearchFind", [] { throw std::runtime_error("the disk is full"); });
        form.actions->Connect("SearchFindAgain", [&] { ++later; });
        platform::ScriptedDialogs dialogs;
        dialogs.answerIf([](const platform::DialogRequest& r) {
            return r.text.contains(QLatin1String("the disk is full")) && r.icon == 0x10 &&
                   r.text.contains(QLatin1String("\"Find\""));
        }, platform::DialogAnswer{});
        form.actions->action("SearchFindBtn")->trigger();
        QVERIFY(dialogs.allUsed());
        form.actions->action("SearchFindAgain")->trigger();
        QCOMPARE(later, 1);
    }

    // The same update notification twice shows its box only the first time, also in a later run.
    void updateNotificationOnce()
    {
        {
            platform::ScriptedDialogs dialogs;
            dialogs.answerIf([](const platform::DialogRequest& r) {
                return r.caption == QLatin1String("Tagsmith: New Update Notification") &&
                       r.instruction == QLatin1String("A new update notification is available...") &&
                       r.text == QLatin1String("Version 9.1 is out.") && r.type == 0x10040;
            }, platform::DialogAnswer{});
            TQuorinQEForm form;
            form.ShowStatusMessage(u"Version <b>9.1</b> is out.", 0xE8);
            form.ShowStatusMessage(u"Version <b>9.1</b> is out.", 0xE8);
            QVERIFY(dialogs.allUsed());
            QVERIFY(WriteSettings());
        }
        NewProgram();
        platform::ScriptedDialogs none;
        TQuorinQEForm form;
        form.ShowStatusMessage(u"Version <b>9.1</b> is out.", 0xE8);
        QCOMPARE(theprogram->interfaceinfo->quickupdatechecklastmessage.toQString(),
                 QStringLiteral("Version <b>9.1</b> is out."));
    }

    void messageBox_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("box");
        QTest::addColumn<uint>("type");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("echo");
        QTest::addRow("error, empty caption") << 0x001 << "" << true << 0x10010u << 0 << "red";
        QTest::addRow("information") << 0x002 << "Tagsmith: Info" << true << 0x10040u << 0 << "plain";
        QTest::addRow("question answers") << 0x004 << "Tagsmith: Ask" << true << 0x10024u << int(platform::IDYES)
                                          << "plain";
        QTest::addRow("plain box") << 0 << "Tagsmith: Plain" << true << 0x10000u << 0 << "plain";
        QTest::addRow("button returned") << 0x402 << "Tagsmith: Info" << true << 0x10040u << int(platform::IDYES)
                                         << "plain";
        QTest::addRow("no dialog") << 0x201 << "Tagsmith: Quiet" << false << 0u << 0 << "red";
        QTest::addRow("no echo") << 0x102 << "Tagsmith: Info" << true << 0x10040u << 0 << "none";
    }
    void messageBox()
    {
        QFETCH(int, flags);
        QFETCH(QString, caption);
        QFETCH(bool, box);
        QFETCH(uint, type);
        QFETCH(QString, echo);
        platform::ScriptedDialogs dialogs;
        if (box)
            dialogs.answerIf([&](const platform::DialogRequest& r) {
                return r.type == type && r.caption == (caption.isEmpty() ? QStringLiteral("Tagsmith Lite") : caption) &&
                       r.text == QLatin1String("The text.") && r.instruction == QLatin1String("Instruction.");
            }, platform::DialogAnswer{platform::IDYES, {}, {}});
        TQuorinQEForm form;
        platform::ScopedMonotonicClock clock(0);
        const int result = form.ShowMessageBox(StrStoreW(u"The text."), StrStoreW(caption), nullptr, u"Instruction.", flags);
        QTEST(result, "result");
        QVERIFY(dialogs.allUsed());
        const QString text = form.StatusTextStatusBarLabel->text();
        QCOMPARE(text == QLatin1String("The text."), echo != QLatin1String("none"));
        QCOMPARE(ShowsRed(form.StatusTextStatusBarLabel->styleSheet()), echo == QLatin1String("red"));
    }

    void caption_data()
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
    void caption()
    {
        QFETCH(QString, name);
        QFETCH(bool, modified);
        QFETCH(bool, readonly);
        QTEST(ComposeCaption(name.isNull() ? nullptr : &name, modified, readonly), "caption");
    }

    void captionOfTheWindow()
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

    void statusBar()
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

    void mouseXButtons_data()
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
    void mouseXButtons()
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

    void gettingStarted()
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
    void validatesAndGoesToTheFirstMessage()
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
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
