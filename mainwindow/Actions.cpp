// Builds the window's menus, toolbars and commands from the action table.
#include "Actions.h"

#include "WindowFlags.h"
#include "WindowServices.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <string_view>
#include <unordered_map>

namespace {

// Table texts are UTF-8; a null pointer gives a null QString.
QString Text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

void ActionSet::Build(QMainWindow* window, std::span<const ActionRow> table) {
    BuildItems(window, table, true);
}

void ActionSet::BuildForConnecting(QMainWindow* window, std::span<const ActionRow> table) {
    BuildItems(window, table, false);
}

// Only items built by BuildForConnecting are in undecided_; items deleted since read null and are
// skipped. Clearing makes a second call do nothing.
void ActionSet::DisableUnconnected() {
    for (const QPointer<QAction>& a : std::as_const(undecided_))
        if (a && !built_.value(a->objectName())) a->setEnabled(false);
    undecided_.clear();
}

// The maps' keys are views into the table's own strings and live only for this call. A parent is
// found only if its row comes earlier in the table; otherwise the item is added to the window.
// With duplicate names, kinds keeps the first row's kind, while later maps keep the last.
void ActionSet::BuildItems(QMainWindow* window, std::span<const ActionRow> table, bool disabled) {
    // Which items repeat which command, known before any item is made, so a repeating button can take
    // its command's check-mark kind. The table's own names serve as keys while it is built: a parent is
    // looked up for every row, and none of these lookups needs a string of its own.
    std::unordered_map<std::string_view, ActionKind> kinds;
    std::unordered_map<std::string_view, QMenu*> menus;
    std::unordered_map<std::string_view, QToolBar*> bars;
    kinds.reserve(table.size());
    for (const ActionRow& s : table)
        if (s.name) kinds.emplace(s.name, s.kind);
    rows_.reserve(qsizetype(kinds.size()));
    actions_.reserve(qsizetype(kinds.size()));
    order_.reserve(qsizetype(kinds.size()));

    QMenuBar* const menuBar = window->menuBar();
    // Empty until the MenuBar row is seen, so a row naming the menu bar as parent before that row
    // falls back to the window.
    std::string_view menuBarName;

    for (const ActionRow& s : table) {
        const QString name = Text(s.name);
        // Unnamed rows get an empty name and are left out of rows_ and order_.
        if (s.name) {
            rows_.insert(name, &s);
            order_ << name;
        }
        // Keyed by the repeated command's name, so a command's repeaters are known even when they
        // come before it in the table.
        if (s.same) repeaters_[Text(s.same)] << name;

        QMenu* parentMenu = nullptr;
        QToolBar* parentBar = nullptr;
        QMenuBar* bar = nullptr;
        // Menus are searched before toolbars, so a name used by both resolves to the menu. A null
        // or unknown parent adds the item to the window itself, where it appears in no menu or
        // bar.
        if (s.parent) {
            const std::string_view parent(s.parent);
            if (const auto m = menus.find(parent); m != menus.end())
                parentMenu = m->second;
            else if (const auto t = bars.find(parent); t != bars.end())
                parentBar = t->second;
            else if (!menuBarName.empty() && parent == menuBarName)
                bar = menuBar;
        }
        auto place = [&](QAction* a) {
            if (parentMenu)
                parentMenu->addAction(a);
            else if (parentBar)
                parentBar->addAction(a);
            else if (bar)
                bar->addAction(a);
            else
                window->addAction(a);
        };

        switch (s.kind) {
        case ActionKind::MenuBar:
            // The MenuBar row only names the window's existing menu bar; nothing is created.
            menuBar->setObjectName(name);
            menuBarName = s.name ? std::string_view(s.name) : std::string_view();
            break;
        case ActionKind::Menu:
        // Both kinds are registered under their name, but only a Menu has its menu action placed.
        // A Popup's action is in actions_ and attached nowhere.
        case ActionKind::Popup: {
            auto* m = new QMenu(Text(s.caption), window);
            m->setObjectName(name);
            m->setToolTipsVisible(false);
            menus_.insert(name, m);
            if (s.name) menus[s.name] = m;
            QAction* a = m->menuAction();
            a->setObjectName(name);
            if (s.hint) a->setStatusTip(Text(s.hint));
            actions_.insert(name, a);
            if (s.kind == ActionKind::Menu) place(a);
            break;
        }
        case ActionKind::Toolbar: {
            auto* t = new QToolBar(Text(s.caption), window);
            t->setObjectName(name);
            toolbars_.insert(name, t);
            if (s.name) bars[s.name] = t;
            // Toolbars go to the top area in table order.
            window->addToolBar(Qt::TopToolBarArea, t);
            break;
        }
        // A separator without a name is not in actions_ and cannot be looked up later.
        case ActionKind::Separator: {
            auto* a = new QAction(window);
            a->setSeparator(true);
            if (s.name) {
                a->setObjectName(name);
                actions_.insert(name, a);
            }
            place(a);
            break;
        }
        case ActionKind::Item:
        case ActionKind::Check:
        case ActionKind::Hidden:
        case ActionKind::Button:
        case ActionKind::MenuButton: {
            auto* a = new QAction(Text(s.caption), window);
            a->setObjectName(name);
            if (s.shortcut) {
                // The table's keys are written in the portable form ("Ctrl+Shift+O").
                a->setShortcut(QKeySequence::fromString(Text(s.shortcut), QKeySequence::PortableText));
                // Shortcuts of pop-up and hidden items act in the whole window, not only in their menu.
                a->setShortcutContext(Qt::WindowShortcut);
            }
            if (s.hint) a->setStatusTip(Text(s.hint));
            // kinds was filled before this loop, so a Button whose command row (kind Check) comes
            // later in the table is still checkable.
            bool checkable = s.kind == ActionKind::Check;
            if (!checkable && s.same)
                if (const auto k = kinds.find(s.same); k != kinds.end()) checkable = k->second == ActionKind::Check;
            a->setCheckable(checkable);
            // Disabled before any menu or button holds it: a change later reaches every one of them.
            if (disabled)
                a->setEnabled(false);
            else
                undecided_ << a;
            // With a duplicate name, the later row's action replaces the earlier one here.
            actions_.insert(name, a);
            // The drop-down menu shares the action's name and is entered in menus, so later rows
            // can name it as their parent.
            if (s.kind == ActionKind::MenuButton) {
                auto* m = new QMenu(Text(s.caption), window);
                m->setObjectName(name);
                menus_.insert(name, m);
                if (s.name) menus[s.name] = m;
                a->setMenu(m);
            }
            // A Hidden item goes to the window whatever parent its row names.
            if (s.kind == ActionKind::Hidden)
                window->addAction(a);
            else
                place(a);
            // widgetForAction returns a button only after the action has been placed on the bar.
            // MenuButtonPopup lets a click run the command, while the arrow opens the menu.
            if (s.kind == ActionKind::MenuButton && parentBar) {
                if (auto* button = qobject_cast<QToolButton*>(parentBar->widgetForAction(a)))
                    button->setPopupMode(QToolButton::MenuButtonPopup);
            }
            break;
        }
        }
    }
}

// Each lookup returns null, an empty list or false for an unknown name; a destroyed object reads
// null through its QPointer.
QAction* ActionSet::action(const QString& name) const {
    return actions_.value(name);
}
QMenu* ActionSet::menu(const QString& name) const {
    return menus_.value(name);
}
QToolBar* ActionSet::toolbar(const QString& name) const {
    return toolbars_.value(name);
}
const ActionRow* ActionSet::row(const QString& name) const {
    return rows_.value(name);
}
QStringList ActionSet::Repeaters(const QString& name) const {
    return repeaters_.value(name);
}
bool ActionSet::IsBuilt(const QString& name) const {
    return built_.value(name);
}

// A command that fails with an exception tells the user which command it was and what went wrong, and
// the program goes on; letting the exception reach the event loop would only write it to the error output.
void ActionSet::RunCommand(QAction* action, const std::function<void()>& handler) {
    QString what;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        what = QString::fromLocal8Bit(e.what());
    } catch (...) {
        what = QStringLiteral("an unknown error");
    }
    // Connect passes the command's own action when it exists, so an error raised from a repeating
    // button names the command.
    QString command = action->text();
    // Single ampersands (mnemonics) are removed, and a doubled one becomes one; for example
    // "&Open..." becomes "Open...", and then "Open" once the ellipsis is cut.
    command.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    command.replace(QLatin1String("&&"), QLatin1String("&"));
    if (command.endsWith(QLatin1String("...")))
        command.chop(3);
    windowServices().ShowMessageBox(
        QStringLiteral("The command \"%1\" stopped because of an error: %2").arg(command, what),
        QString(), boxflag::Error, QString(), QString());
}

void ActionSet::Connect(const QString& name, std::function<void()> handler) {
    // One handler copy is shared by the command and all of its repeaters.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    // Held as a QPointer, so if the command's action is gone, each item reports its own text.
    const QPointer<QAction> command = actions_.value(name);
    const auto connectOne = [&](const QString& n) {
        QAction* a = actions_.value(n);
        if (!a) return;
        // The connection's context is a itself, so the connection ends when a is destroyed.
        QMetaObject::Connection connection = QObject::connect(a, &QAction::triggered, a, [shared, a, command] {
            // An empty std::function runs nothing, yet its items are still marked built and
            // enabled below.
            if (*shared) RunCommand(command ? command.data() : a, *shared);
        });
        // The earlier connection is disconnected, so the item runs only the newest handler.
        if (const auto old = connections_.find(n); old != connections_.end()) {
            QObject::disconnect(*old);
            *old = connection;
        } else {
            connections_.insert(n, connection);
        }
        // Marked per item name, repeaters included, so SetEnabled works on a repeater by its own
        // name.
        built_.insert(n, true);
        a->setEnabled(true);
    };
    connectOne(name);
    if (const auto r = repeaters_.constFind(name); r != repeaters_.cend())
        for (const QString& n : *r) connectOne(n);
}

void ActionSet::SetEnabled(const QString& name, bool enabled) {
    // Touches only the named action; repeaters keep their state until they are set by name too.
    if (QAction* a = actions_.value(name)) a->setEnabled(enabled && built_.value(name));
}

void ActionSet::SetChecked(const QString& name, bool checked) {
    QStringList names{name};
    names << repeaters_.value(name);
    // Items that are not checkable are skipped, including unknown names.
    for (const QString& n : names)
        if (QAction* a = actions_.value(n); a && a->isCheckable()) a->setChecked(checked);
}
