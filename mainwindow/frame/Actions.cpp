// Builds the window's menus, toolbars and commands from the action table.
#include "Actions.h"
#include "FileDialogs.h"

#include "WindowFlags.h"
#include "WindowServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <string_view>
#include <unordered_map>

namespace {

QString Text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// How many commands given by their key are being delivered now (a command may start another).
int givenbykey = 0;

// A key reaches its item as a shortcut event; delivering it here, inside a mark, lets the command know how
// it was given.
class KeyMark : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut || !qobject_cast<QAction*>(watched))
            return QObject::eventFilter(watched, event);
        ++givenbykey;
        struct Unmark {
            ~Unmark() { --givenbykey; }
        } unmark;
        static_cast<QObject*>(watched)->event(event);
        return true;
    }
};

KeyMark* TheKeyMark() {
    static KeyMark* mark = new KeyMark(QCoreApplication::instance());
    return mark;
}

} // namespace

bool CommandGivenByKey() {
    return givenbykey > 0;
}

void ActionSet::Build(QMainWindow* window, std::span<const ActionRow> table, MenuItems items) {
    BuildItems(window, table, true, items);
}

void ActionSet::BuildForConnecting(QMainWindow* window, std::span<const ActionRow> table, MenuItems items) {
    BuildItems(window, table, false, items);
}

void ActionSet::DisableUnconnected() {
    for (const QPointer<QAction>& a : std::as_const(undecided_))
        if (a && !built_.value(a->objectName())) a->setEnabled(false);
    undecided_.clear();
}

void ActionSet::BuildItems(QMainWindow* window, std::span<const ActionRow> table, bool disabled, MenuItems items) {
    // Which items repeat which command, known before any item is made, so a repeating button can take
    // its command's check-mark kind. The table's own names serve as keys while it is built: a parent is
    // looked up for every row, and none of these lookups needs a string of its own.
    std::unordered_map<std::string_view, const ActionRow*> named;
    std::unordered_map<std::string_view, QMenu*> menus;
    std::unordered_map<std::string_view, QToolBar*> bars;
    named.reserve(table.size());
    for (const ActionRow& s : table)
        if (s.name) named.emplace(s.name, &s);
    rows_.reserve(qsizetype(named.size()));
    actions_.reserve(qsizetype(named.size()));
    order_.reserve(qsizetype(named.size()));

    QMenuBar* const menuBar = window->menuBar();
    std::string_view menuBarName;
    window_ = window;
    // A native menu bar hands the menus as they stand to the platform, which shows them itself.
    const bool onshow = items == MenuItems::OnShow && !menuBar->isNativeMenuBar();
    const auto isMenu = [&](std::string_view name) {
        const auto r = named.find(name);
        return r != named.end() && (r->second->kind == ActionKind::Menu || r->second->kind == ActionKind::Popup ||
                                    r->second->kind == ActionKind::MenuButton);
    };
    // The keys of commands waiting in their menus: their items join an empty child of the menu bar
    // (keys_), so each key works under the same conditions as from the menu, before the menu is filled.

    for (const ActionRow& s : table) {
        const QString name = Text(s.name);
        if (s.name) {
            rows_.insert(name, &s);
            order_ << name;
        }
        if (s.same) repeaters_[Text(s.same)] << name;

        QMenu* parentMenu = nullptr;
        QToolBar* parentBar = nullptr;
        QMenuBar* bar = nullptr;
        bool waits = false; // placed when its menu fills
        if (s.parent) {
            const std::string_view parent(s.parent);
            if (onshow && isMenu(parent))
                waits = true;
            else if (const auto m = menus.find(parent); m != menus.end())
                parentMenu = m->second;
            else if (const auto t = bars.find(parent); t != bars.end())
                parentBar = t->second;
            else if (!menuBarName.empty() && parent == menuBarName)
                bar = menuBar;
        }
        auto place = [&](QAction* a) {
            if (waits)
                waiting_[s.parent].push_back(&s);
            else if (parentMenu)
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
            menuBar->setObjectName(name);
            menuBarName = s.name ? std::string_view(s.name) : std::string_view();
            menuBarName_ = s.name;
            break;
        case ActionKind::Menu:
        case ActionKind::Popup: {
            if (waits) {
                // A submenu is made when its menu places it, or when asked for by name.
                unmade_.insert(&s);
                place(nullptr);
                break;
            }
            QMenu* m = MakeMenu(s);
            if (s.name) menus[s.name] = m;
            if (s.kind == ActionKind::Menu) place(m->menuAction());
            break;
        }
        case ActionKind::Toolbar: {
            auto* t = new QToolBar(Text(s.caption), window);
            t->setObjectName(name);
            toolbars_.insert(name, t);
            if (s.name) bars[s.name] = t;
            window->addToolBar(Qt::TopToolBarArea, t);
            break;
        }
        case ActionKind::Separator: {
            if (waits && !s.name) {
                place(nullptr); // made when placed
                break;
            }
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
            bool checkable = s.kind == ActionKind::Check;
            if (!checkable && s.same)
                if (const auto k = named.find(s.same); k != named.end())
                    checkable = k->second->kind == ActionKind::Check;
            a->setCheckable(checkable);
            // Disabled before any menu or button holds it: a change later reaches every one of them.
            if (disabled)
                a->setEnabled(false);
            else
                undecided_ << a;
            actions_.insert(name, a);
            if (s.kind == ActionKind::MenuButton) {
                auto* m = new QMenu(Text(s.caption), window);
                m->setObjectName(name);
                menus_.insert(name, m);
                if (s.name) menus[s.name] = m;
                a->setMenu(m);
            }
            if (s.kind == ActionKind::Hidden) {
                window->addAction(a);
            } else {
                place(a);
                if (waits && s.shortcut && InMenuBarMenus(s.parent)) {
                    if (!keys_) {
                        keys_ = new QWidget(menuBar);
                        keys_->setAttribute(Qt::WA_TransparentForMouseEvents);
                        keys_->resize(0, 0);
                    }
                    keys_->addAction(a);
                }
            }
            if (s.kind == ActionKind::MenuButton && parentBar) {
                if (auto* button = qobject_cast<QToolButton*>(parentBar->widgetForAction(a)))
                    button->setPopupMode(QToolButton::MenuButtonPopup);
            }
            break;
        }
        }
    }
    // The menus made now place their items when first about to show; the ones made later do so from
    // MakeMenu.
    for (const auto& [menuName, rows] : waiting_)
        if (const auto m = menus.find(menuName); m != menus.end())
            connect(m->second, &QMenu::aboutToShow, this, [this, row = named.at(menuName)] { Fill(*row); });
}

QMenu* ActionSet::MakeMenu(const ActionRow& s) const {
    const QString name = Text(s.name);
    auto* m = new QMenu(Text(s.caption), window_);
    m->setObjectName(name);
    m->setToolTipsVisible(false);
    menus_.insert(name, m);
    QAction* a = m->menuAction();
    a->setObjectName(name);
    if (s.hint) a->setStatusTip(Text(s.hint));
    actions_.insert(name, a);
    if (s.name && waiting_.count(s.name)) {
        auto* self = const_cast<ActionSet*>(this);
        connect(m, &QMenu::aboutToShow, self, [self, row = &s] { self->Fill(*row); });
    }
    return m;
}

QAction* ActionSet::Find(const QString& name) const {
    if (const auto a = actions_.constFind(name); a != actions_.cend()) return a->data();
    if (!unmade_.empty())
        if (const ActionRow* r = rows_.value(name); r && unmade_.erase(r)) return MakeMenu(*r)->menuAction();
    return nullptr;
}

void ActionSet::FillMenu(const QString& name) {
    if (const ActionRow* r = rows_.value(name)) Fill(*r);
}

void ActionSet::Fill(const ActionRow& row) {
    const auto w = row.name ? waiting_.find(row.name) : waiting_.end();
    if (w == waiting_.end()) return;
    const std::vector<const ActionRow*> rows = std::move(w->second);
    waiting_.erase(w);
    QMenu* m = menu(Text(row.name));
    if (!m) return;
    // Before what code added to the menu since the build: a build placing the items at once put them first.
    const QList<QAction*> present = m->actions();
    QAction* const before = present.isEmpty() ? nullptr : present.first();
    for (const ActionRow* s : rows) {
        QAction* a = nullptr;
        if (s->kind == ActionKind::Separator && !s->name) {
            a = new QAction(window_);
            a->setSeparator(true);
        } else {
            a = Find(Text(s->name)); // a submenu is made here
        }
        if (a) m->insertAction(before, a);
    }
}

QAction* ActionSet::action(const QString& name) const {
    return Find(name);
}
QMenu* ActionSet::menu(const QString& name) const {
    if (const auto m = menus_.constFind(name); m != menus_.cend()) return m->data();
    return Find(name) ? menus_.value(name) : nullptr;
}
QToolBar* ActionSet::toolbar(const QString& name) const {
    return toolbars_.value(name);
}
const ActionRow* ActionSet::row(const QString& name) const {
    return rows_.value(name);
}
void ActionSet::SetShortcut(const QString& name, const QKeySequence& key) {
    QAction* a = Find(name);
    if (!a) return;
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    if (!keys_ || key.isEmpty() || !menuBarName_ || keys_->actions().contains(a)) return;
    // An item of the menu bar's menus (at any depth) keeps its key live before its menu fills.
    if (const ActionRow* r = rows_.value(name); r && InMenuBarMenus(r->parent)) keys_->addAction(a);
}

bool ActionSet::InMenuBarMenus(const char* parent) const {
    while (parent && menuBarName_) {
        if (qstrcmp(parent, menuBarName_) == 0) return true;
        const ActionRow* p = rows_.value(Text(parent));
        if (!p || p->kind != ActionKind::Menu) return false;
        parent = p->parent;
    }
    return false;
}

QAction* ActionSet::EnabledWithKey(const QKeySequence& key) const {
    // A submenu not made yet has had nothing set, no key either.
    for (const QString& name : order_)
        if (QAction* a = actions_.value(name); a && a->isEnabled() && a->shortcut() == key) return a;
    return nullptr;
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
    QString command = action->text();
    command.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    command.replace(QLatin1String("&&"), QLatin1String("&"));
    if (command.endsWith(QLatin1String("...")))
        command.chop(3);
    windowServices().ShowMessageBox(
        QStringLiteral("The command \"%1\" stopped because of an error: %2").arg(command, what),
        QString(), boxflag::Error, QString(), QString());
}

void ActionSet::Connect(const QString& name, std::function<void()> handler) {
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    const QPointer<QAction> command = Find(name);
    const auto connectOne = [&](const QString& n) {
        QAction* a = Find(n);
        if (!a) return;
        QMetaObject::Connection connection = QObject::connect(a, &QAction::triggered, a, [shared, a, command] {
            if (*shared) RunCommand(command ? command.data() : a, *shared);
        });
        if (const auto old = connections_.find(n); old != connections_.end()) {
            QObject::disconnect(*old);
            *old = connection;
        } else {
            connections_.insert(n, connection);
        }
        built_.insert(n, true);
        a->removeEventFilter(TheKeyMark());
        a->installEventFilter(TheKeyMark());
        a->setEnabled(true);
    };
    connectOne(name);
    if (const auto r = repeaters_.constFind(name); r != repeaters_.cend())
        for (const QString& n : *r) connectOne(n);
}

void ActionSet::SetEnabled(const QString& name, bool enabled) {
    if (QAction* a = Find(name)) a->setEnabled(enabled && built_.value(name));
}

void ActionSet::SetChecked(const QString& name, bool checked) {
    QStringList names{name};
    names << repeaters_.value(name);
    for (const QString& n : names)
        if (QAction* a = Find(n); a && a->isCheckable()) a->setChecked(checked);
}
