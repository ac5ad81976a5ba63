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

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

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

class ActionSet : public QObject {
    Q_OBJECT
public:
    explicit ActionSet(QObject* parent = nullptr) : QObject(parent) {}

    // Builds every item of the table into the window: the menu bar, toolbars, hidden commands (added to
    // the window so their shortcuts work) and pop-up menus (owned by the window, shown by their handlers).
    void Build(QMainWindow* window, std::span<const ActionRow> table);
    // The same for a window whose commands are all connected right after: the items are made enabled,
    // so a connection changes nothing the menus and buttons holding them must follow, and
    // DisableUnconnected disables the ones left without a command. Until then an item nobody connected
    // reads as enabled (it has no handler to run).
    void BuildForConnecting(QMainWindow* window, std::span<const ActionRow> table);
    void DisableUnconnected();

    // By name; null when the table has no such item.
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
    // The names that repeat an item.
    QStringList Repeaters(const QString& name) const;
    // Every item's name, in table order.
    QStringList Names() const { return order_; }

private:
    static void RunCommand(QAction* action, const std::function<void()>& handler);
    void BuildItems(QMainWindow* window, std::span<const ActionRow> table, bool disabled);

    QList<QPointer<QAction>> undecided_; // commands made enabled, not yet disabled when unconnected

    QHash<QString, QPointer<QAction>> actions_;
    QHash<QString, QPointer<QMenu>> menus_;
    QHash<QString, QPointer<QToolBar>> toolbars_;
    QHash<QString, const ActionRow*> rows_;
    QHash<QString, QStringList> repeaters_;
    QHash<QString, QMetaObject::Connection> connections_;
    QHash<QString, bool> built_;
    QStringList order_;
};

// Gives the commands with common pictures (and the items repeating them) their icons.
void ApplyActionIcons(const ActionSet& actions);
