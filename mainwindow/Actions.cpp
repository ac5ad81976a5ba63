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

namespace {

QString Text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

void ActionSet::Build(QMainWindow* window, std::span<const ActionRow> table) {
    // Which items repeat which command, known before any item is made, so a repeating button can take
    // its command's check-mark kind.
    QHash<QString, ActionKind> kinds;
    for (const ActionRow& s : table)
        if (s.name) kinds.insert(Text(s.name), s.kind);

    for (const ActionRow& s : table) {
        const QString name = Text(s.name);
        const QString parent = Text(s.parent);
        if (s.name) {
            rows_.insert(name, &s);
            order_ << name;
        }
        if (s.same) repeaters_[Text(s.same)] << name;

        QMenu* parentMenu = menus_.value(parent);
        QToolBar* parentBar = toolbars_.value(parent);
        QMenuBar* bar = (s.parent && parent == window->menuBar()->objectName()) ? window->menuBar() : nullptr;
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
            window->menuBar()->setObjectName(name);
            break;
        case ActionKind::Menu:
        case ActionKind::Popup: {
            auto* m = new QMenu(Text(s.caption), window);
            m->setObjectName(name);
            m->setToolTipsVisible(false);
            menus_.insert(name, m);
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
            window->addToolBar(Qt::TopToolBarArea, t);
            break;
        }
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
                a->setShortcut(QKeySequence(Text(s.shortcut)));
                // Shortcuts of pop-up and hidden items act in the whole window, not only in their menu.
                a->setShortcutContext(Qt::WindowShortcut);
            }
            if (s.hint) a->setStatusTip(Text(s.hint));
            const bool checkable =
                s.kind == ActionKind::Check || (s.same && kinds.value(Text(s.same)) == ActionKind::Check);
            a->setCheckable(checkable);
            a->setEnabled(false);
            actions_.insert(name, a);
            if (s.kind == ActionKind::MenuButton) {
                auto* m = new QMenu(Text(s.caption), window);
                m->setObjectName(name);
                menus_.insert(name, m);
                a->setMenu(m);
            }
            if (s.kind == ActionKind::Hidden)
                window->addAction(a);
            else
                place(a);
            if (s.kind == ActionKind::MenuButton && parentBar) {
                if (auto* button = qobject_cast<QToolButton*>(parentBar->widgetForAction(a)))
                    button->setPopupMode(QToolButton::MenuButtonPopup);
            }
            break;
        }
        }
    }
}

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
    const QPointer<QAction> command = actions_.value(name);
    QStringList names{name};
    names << repeaters_.value(name);
    for (const QString& n : names) {
        QAction* a = actions_.value(n);
        if (!a) continue;
        if (connections_.contains(n)) QObject::disconnect(connections_.take(n));
        connections_.insert(n, QObject::connect(a, &QAction::triggered, a, [shared, a, command] {
                                if (*shared) RunCommand(command ? command.data() : a, *shared);
                            }));
        built_.insert(n, true);
        a->setEnabled(true);
    }
}

void ActionSet::SetEnabled(const QString& name, bool enabled) {
    if (QAction* a = actions_.value(name)) a->setEnabled(enabled && built_.value(name));
}

void ActionSet::SetChecked(const QString& name, bool checked) {
    QStringList names{name};
    names << repeaters_.value(name);
    for (const QString& n : names)
        if (QAction* a = actions_.value(n); a && a->isCheckable()) a->setChecked(checked);
}
