// The main window's menus, toolbars, pop-up menus and commands, declared once as data (ActionsTable.cpp)
// and built into Qt objects by ActionSet. Every item keeps its name as objectName, so the saved toolbar
// layout, the hiding of unavailable items and the tests find it. An item is disabled until a command is
// connected to it: items of features not built yet are there, and stay inactive.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

enum class ActionKind {
    MenuBar,    // the main menu (one)
    Menu,       // a submenu of a menu, the menu bar or a pop-up menu
    Item,       // a command
    Check,      // a command with a check mark
    Separator,  // named or not
    Hidden,     // a command with a shortcut and no menu item
    Toolbar,    // a toolbar of the window
    Button,     // a toolbar button; `same` names the command it repeats
    MenuButton, // a toolbar button with a drop-down menu of its own
    Popup,      // a context menu
};

struct ActionRow {
    ActionKind kind;
    const char* name;   // objectName; null for an unnamed separator
    const char* parent; // the menu, toolbar or pop-up it belongs to; null for top-level containers
    const char* caption;
    const char* shortcut; // QKeySequence text, or null
    const char* same;     // the command this item repeats (buttons and pop-up items), or null
    const char* hint;     // the status-bar hint, or null
};

// The table, in menu order.
std::span<const ActionRow> MainWindowActionTable();

// When a build places the items of the menus (the menu bar's, submenus', pop-ups' and drop-downs').
enum class MenuItems {
    AtOnce, // every menu holds its items when the build returns
    // The menu bar's menus, the pop-ups, the toolbars and every command now; a menu's items (and the
    // submenus among them, made then) when the menu is first about to show or FillMenu asks for them.
    // A submenu asked for by name (menu, action) is made at once, its own items still waiting. The
    // commands' keys work from the start. A native menu bar gets its items at once.
    OnShow,
};

class ActionSet : public QObject {
    Q_OBJECT
public:
    explicit ActionSet(QObject* parent = nullptr) : QObject(parent) {}

    // Builds every item of the table into the window: the menu bar, toolbars, hidden commands (added to
    // the window so their shortcuts work) and pop-up menus (owned by the window, shown by their handlers).
    void Build(QMainWindow* window, std::span<const ActionRow> table, MenuItems items = MenuItems::AtOnce);
    // The same for a window whose commands are all connected right after: the items are made enabled,
    // so a connection changes nothing the menus and buttons holding them must follow, and
    // DisableUnconnected disables the ones left without a command. Until then an item nobody connected
    // reads as enabled (it has no handler to run).
    void BuildForConnecting(QMainWindow* window, std::span<const ActionRow> table,
                            MenuItems items = MenuItems::AtOnce);
    void DisableUnconnected();
    // Places the waiting items of a menu built with MenuItems::OnShow, before any item code added to it
    // since, as a build placing them at once would have; its submenus are made and keep theirs waiting.
    // For code that looks into a menu without opening it; nothing when none wait.
    void FillMenu(const QString& name);

    // By name; null when the table has no such item. A menu's items may still be waiting (FillMenu).
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QToolBar* toolbar(const QString& name) const;
    // The table row of an item, null when there is none.
    const ActionRow* row(const QString& name) const;

    // Connects a command: the item and every item that repeats it (buttons, pop-up items) run the handler
    // and become enabled. A second connection replaces the first.
    void Connect(const QString& name, std::function<void()> handler);
    // Whether a command was connected.
    bool IsBuilt(const QString& name) const;
    // Enables or disables a connected command; an item without a command stays disabled.
    void SetEnabled(const QString& name, bool enabled);
    // Sets the check mark of an item and of its repeating buttons.
    void SetChecked(const QString& name, bool checked);
    // Gives an item a key (an empty one takes it away) acting in the whole window, as the table's keys
    // do; the key works at once also for an item whose menu has not placed its items yet.
    void SetShortcut(const QString& name, const QKeySequence& key);
    // The first enabled item, in table order, whose key is `key`; null when none is.
    QAction* EnabledWithKey(const QKeySequence& key) const;
    // The names that repeat an item.
    QStringList Repeaters(const QString& name) const;
    // Every item's name, in table order.
    QStringList Names() const { return order_; }

private:
    static void RunCommand(QAction* action, const std::function<void()>& handler);
    void BuildItems(QMainWindow* window, std::span<const ActionRow> table, bool disabled, MenuItems items);
    // A menu of the table: its QMenu and the item named as the menu; it places its waiting items when it
    // is first about to show.
    QMenu* MakeMenu(const ActionRow& row) const;
    // Whether the menus above an item (named by its parent) lead up to the menu bar: the key of an item
    // there acts wherever the window has the focus, while the menu bar is shown and enabled; a pop-up
    // item's does not. Rows are known from the build's start down to the row being built.
    bool InMenuBarMenus(const char* parent) const;
    // An item by name; a submenu not made yet is made.
    QAction* Find(const QString& name) const;
    void Fill(const ActionRow& menu);

    QList<QPointer<QAction>> undecided_; // commands made enabled, not yet disabled when unconnected

    QPointer<QMainWindow> window_;
    // Holds the keyed items waiting in the menu bar's menus, so their keys work before those fill.
    QPointer<QWidget> keys_;
    const char* menuBarName_ = nullptr;
    // The rows each menu holds and has not placed yet, in table order, by the menu's name in the table
    // (the table outlives the set: rows_ points into it too).
    std::unordered_map<std::string_view, std::vector<const ActionRow*>> waiting_;
    // The submenus not made yet: made when their menu places its items or when asked for by name.
    mutable std::unordered_set<const ActionRow*> unmade_;
    mutable QHash<QString, QPointer<QAction>> actions_;
    mutable QHash<QString, QPointer<QMenu>> menus_;
    QHash<QString, QPointer<QToolBar>> toolbars_;
    QHash<QString, const ActionRow*> rows_;
    QHash<QString, QStringList> repeaters_;
    QHash<QString, QMetaObject::Connection> connections_;
    QHash<QString, bool> built_;
    QStringList order_;
};

// Gives the commands with common pictures (and the items repeating them) their icons.
void ApplyActionIcons(const ActionSet& actions);
