// An inserter's menu toolbar in the main window: the menus built from its items (top-level menus, nested
// submenus by path, separators, hints and borrowed icons), and the toolbar's life: built on first show,
// shown and hidden after that, destroyed for a rebuild. The toolbar is an ordinary toolbar of the main
// window named after the inserter, so the window's saved toolbar layout covers it.
#include "inserterclass.h"

#include "Options.h"
#include "WindowControl.h"
#include "WindowServices.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kItemProperty = "inserteritem";
constexpr const char* kInserterProperty = "inserter";

QMainWindow* MainWindow() {
    return qobject_cast<QMainWindow*>(windowServices().MainWindow());
}

void Refer(QAction* action, const ticlass* item) {
    action->setProperty(kItemProperty, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(item))));
}

// A menu of the toolbar: its hover shows the item's hint, and leaving it puts the caption back.
QMenu* NewMenu(const QString& caption, QWidget* owner) {
    auto* menu = new QMenu(caption, owner);
    QObject::connect(menu, &QMenu::hovered, menu, [](QAction* a) { windowServices().InserterItemSelect(a, true); });
    QObject::connect(menu, &QMenu::aboutToHide, menu,
                     [menu] { windowServices().InserterItemSelect(menu->menuAction(), false); });
    return menu;
}

QMenu* TopLevelMenu(QToolBar* toolbar, const QString& caption) {
    for (QAction* a : toolbar->actions())
        if (a->menu() && a->text() == caption) return a->menu();
    QMenu* menu = NewMenu(caption, toolbar);
    QAction* a = menu->menuAction();
    toolbar->addAction(a);
    // The menu opens on a plain click, as a menu bar's would.
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a))) {
        button->setPopupMode(QToolButton::InstantPopup);
        // The open menu holds the pointer, so the button never hears that the pointer left it and stays
        // drawn raised after the menu closes; once the menu has gone it is told where the pointer is.
        QObject::connect(menu, &QMenu::aboutToHide, button, [button = QPointer<QToolButton>(button)] {
            QTimer::singleShot(0, button, [button] {
                if (!button || button->rect().contains(button->mapFromGlobal(QCursor::pos()))) return;
                button->setAttribute(Qt::WA_UnderMouse, false);
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(button, &leave);
                QHoverEvent hoverleave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1));
                QCoreApplication::sendEvent(button, &hoverleave);
                button->update();
            });
        });
    }
    return menu;
}

bool SameNoCase(const StrStoreW& a, const StrStoreW& b) {
    return a.toQString().compare(b.toQString(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString InserterIconSource(int32_t image) {
    switch (image) {
    case 1: return QStringLiteral("FileExit");
    case 2: return QStringLiteral("FileNewFromTemplate");
    case 21: return QStringLiteral("ViewEditorSubmenu");
    case 41: return QStringLiteral("TagsComment");
    default: return {};
    }
}

ticlass* InserterItemOf(const QAction* action) {
    return action ? static_cast<ticlass*>(action->property(kItemProperty).value<void*>()) : nullptr;
}

inserterclass* InserterOfToolbar(const QToolBar* toolbar) {
    return toolbar ? static_cast<inserterclass*>(toolbar->property(kInserterProperty).value<void*>()) : nullptr;
}

QMenu* FindOrAddSubmenuPath(QMenu* container, QString& path, const ticlass* item, int) {
    // Walked level by level rather than by recursion, so a path of any length (the file is the user's)
    // cannot run the stack out.
    const QString separator = (item && (item->flags & tiflag::LongPathSeparator)) ? QStringLiteral("-->>")
                                                                                  : QStringLiteral("->");
    while (container && !path.isEmpty()) {
        const qsizetype at = path.indexOf(separator, 0, Qt::CaseInsensitive);
        if (at == 0) {
            path.remove(0, separator.size());
            continue;
        }
        QString caption;
        if (at < 0) {
            caption = path;
            path.clear();
        } else {
            caption = path.left(at);
            path.remove(0, at + separator.size());
        }
        QMenu* next = nullptr;
        for (QAction* a : container->actions())
            if (a->menu() && a->text() == caption) {
                next = a->menu();
                break;
            }
        if (!next) {
            // Owned by the toolbar that owns the container, so the toolbar frees them all.
            QWidget* owner = container->parentWidget() ? container->parentWidget() : container;
            next = NewMenu(caption, owner);
            container->addMenu(next);
        }
        container = next;
    }
    return container;
}

namespace {

constexpr const char* kPendingProperty = "inserterpending";

// Whether an item's submenu path names its top-level menu itself (nothing but separators).
bool PathIsTop(const ticlass* item) {
    const QString separator = (item->flags & tiflag::LongPathSeparator) ? QStringLiteral("-->>")
                                                                        : QStringLiteral("->");
    // The view needs a string that outlives it: a view straight into toQString()'s result would read
    // freed memory once that temporary is gone at the end of the statement.
    const QString path = item->submenu.toQString();
    QStringView rest(path);
    while (rest.startsWith(separator, Qt::CaseInsensitive)) rest = rest.mid(separator.size());
    return rest.isEmpty();
}

// Whether an item changes only its container's own entry (an item without caption describing its menu).
bool DescribesContainer(const ticlass* item) {
    return !(item->flags & tiflag::Separator) && item->caption.getStringLength() == 0;
}

// One item in its container: its borrowed icon, then a separator, an entry, or what it tells of the
// container itself.
void PlaceItem(QMenu* container, const ticlass* item) {
    // 2. The icon, borrowed from a main-window item.
    const QString source = InserterIconSource(item->image);
    const QIcon icon = source.isEmpty() ? QIcon() : windowServices().MenuItemIcon(source);
    // 3. - 5.
    if (item->flags & tiflag::Separator) {
        container->addSeparator();
    } else if (item->caption.getStringLength() > 0) {
        QAction* a = container->addAction(item->caption.toQString());
        a->setStatusTip(item->hint.toQString());
        Refer(a, item);
        if (!icon.isNull()) a->setIcon(icon);
        QObject::connect(a, &QAction::triggered, a, [a] { windowServices().InserterItemClick(a); });
    } else if (item->hint.getStringLength() > 0) {
        // A tag without caption and text describes its submenu.
        QAction* a = container->menuAction();
        a->setStatusTip(item->hint.toQString());
        Refer(a, item);
        if (!icon.isNull()) a->setIcon(icon);
    } else if (!icon.isNull()) {
        container->menuAction()->setIcon(icon);
    }
}

// The items of one top-level menu, waiting until the menu is first about to show or asked for. Each
// entry knows whether its container is found anew (as the whole build would) or is the one of the item
// before it, so the menu comes out as a build of all items at once makes it. Entries that describe the
// top-level menu itself were applied when the toolbar was built: its button shows them.
class PendingMenu : public QObject {
public:
    struct Entry {
        const ticlass* item;
        bool anew;
        bool applied;
    };
    PendingMenu(QMenu* top) : QObject(top), top_(top) {}
    std::vector<Entry> entries;

    // -3 when a submenu path could not be built, else 0.
    int Fill() {
        const std::vector<Entry> todo = std::move(entries);
        entries.clear();
        QMenu* container = nullptr;
        for (const Entry& e : todo) {
            if (e.anew || !container) {
                QString path = e.item->submenu.toQString();
                container = FindOrAddSubmenuPath(top_, path, e.item, 0);
                if (!container) return -3;
            }
            if (!e.applied) PlaceItem(container, e.item);
        }
        return 0;
    }

private:
    QMenu* top_;
};

PendingMenu* PendingOf(const QMenu* menu) {
    return menu ? static_cast<PendingMenu*>(menu->property(kPendingProperty).value<void*>()) : nullptr;
}

} // namespace

int BuildInserterMenu(QToolBar* toolbar, PointerArrayManagerW* items, int flags) {
    if (!toolbar || !items) return -1;
    toolbar->clear();
    for (QMenu* m : toolbar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete m;
    const bool onshow = flags & kInserterMenusOnShow;
    QMenu* container = nullptr;
    QMenu* top = nullptr;
    bool containeristop = false;
    const ticlass* previous = nullptr;
    PendingMenu* pending = nullptr;  // the top-level menu's waiting items, looked up when the menu changes
    for (uint32_t i = 0; i < items->count; ++i) {
        const auto* item = items->item<ticlass>(int32_t(i));
        if (!item) continue;
        // 1. The container: found anew when the menu or the submenu path changes.
        const bool anew = !container || !previous || !SameNoCase(item->menu, previous->menu) ||
                          !SameNoCase(item->submenu, previous->submenu);
        if (anew) {
            top = TopLevelMenu(toolbar, item->menu.toQString());
            if (!top) return -2;
            if (onshow) {
                container = top;
                containeristop = PathIsTop(item);
                pending = PendingOf(top);
            } else {
                QString path = item->submenu.toQString();
                container = FindOrAddSubmenuPath(top, path, item, 0);
                if (!container) return -3;
            }
        }
        previous = item;
        if (!onshow) {
            PlaceItem(container, item);
            continue;
        }
        if (!pending) {
            pending = new PendingMenu(top);
            top->setProperty(kPendingProperty, QVariant::fromValue(static_cast<void*>(pending)));
            QObject::connect(top, &QMenu::aboutToShow, pending, [pending] { pending->Fill(); });
        }
        const bool applied = containeristop && DescribesContainer(item);
        if (applied) PlaceItem(top, item);
        pending->entries.push_back({item, anew, applied});
    }
    return 0;
}

int BuildInserterMenu(QToolBar* toolbar, PointerArrayManagerW* items) {
    return BuildInserterMenu(toolbar, items, 0);
}

int FillInserterMenu(QMenu* menu) {
    PendingMenu* pending = PendingOf(menu);
    return pending ? pending->Fill() : 0;
}

int inserterclass::UpdateToolbar(int flags) {
    int result = 0;
    if (flags & toolbarflag::Show) {
        if (kind <= 0 || !theprogram || !theprogram->interfaceinfo) return 0;
        if (theprogram->interfaceinfo->textinserterflags & uint32_t(kind)) {
            if (toolbar)
                toolbar->show();
            else
                result = BuildToolbar(flags);
        } else {
            flags |= toolbarflag::Hide;
        }
    }
    if ((flags & toolbarflag::Destroy) && toolbar && theprogram && theprogram->interfaceinfo) {
        WindowControl busy(WindowControl::GuardScreenCursor, MainWindow());
        uint32_t& word = theprogram->interfaceinfo->textinserterflags;
        const uint32_t kept = word;
        windowServices().SaveToolbarLayout(0);
        QToolBar* old = toolbar;
        toolbar = nullptr;
        // The toolbar may be freed from inside one of its own menus (a reload item): it leaves the window
        // now and is deleted once control is back in the event loop.
        if (QMainWindow* window = MainWindow()) window->removeToolBar(old);
        old->setProperty(kInserterProperty, QVariant());
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
        word = kept;
    }
    if ((flags & toolbarflag::Hide) && toolbar) toolbar->hide();
    return result;
}

int inserterclass::BuildToolbar(int flags) {
    QMainWindow* window = MainWindow();
    WindowControl busy(WindowControl::GuardScreenCursor, window);
    // 1.
    ErrorStoreW error;
    if (LoadConfiguration(error) != 0) {
        ReportLoadFailure(error);
        return 0;
    }
    // 2. - 3.
    if (!window) return -1;
    window->setUpdatesEnabled(false);
    bool rowstarted = false;
    for (QToolBar* t : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (InserterOfToolbar(t) && window->toolBarArea(t) == Qt::TopToolBarArea) rowstarted = true;
    auto* bar = new QToolBar(caption.toQString(), window);
    bar->setObjectName(toolbarname.toQString());
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setFloatable(true);
    bar->setMovable(true);
    bar->setProperty(kInserterProperty, QVariant::fromValue(static_cast<void*>(this)));
    // Each inserter has a row of its own below the window's toolbars: its menus all show, none behind a
    // row's extension arrow, however many inserters are shown at once.
    window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, bar);
    toolbar = bar;
    // 4. The drop-down menus' items are placed when each menu first opens.
    BuildInserterMenu(bar, items.get(), kInserterMenusOnShow);
    // The close button, at the end of the bar; closing from the window's toolbar menu counts the same.
    QAction* close = bar->addAction(QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                                    QStringLiteral("Close"));
    close->setObjectName(bar->objectName() + QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close the %1").arg(caption.toQString()));
    QObject::connect(close, &QAction::triggered, bar, [bar] {
        bar->hide();
        windowServices().InserterToolbarClose(bar);
    });
    QObject::connect(bar->toggleViewAction(), &QAction::triggered, bar,
                     [bar] { windowServices().InserterToolbarClose(bar); });
    // 5. - 6.
    if (!(flags & toolbarflag::NoLayoutReload)) windowServices().LoadToolbarLayout(0);
    window->setUpdatesEnabled(true);
    if (toolbar) toolbar->show();
    return 0;
}

void inserterclass::ReportLoadFailure(const ErrorStoreW& error) {
    if (!theprogram || !theprogram->interfaceinfo) return;
    uint32_t& word = theprogram->interfaceinfo->textinserterflags;
    if (!(word & uint32_t(kind))) return;
    // The bit goes first: the failure is told once and the inserter stays off.
    word &= ~uint32_t(kind);
    QString text = QStringLiteral("Failed to load inserter configuration file \"") + configfile.toQString() +
                   QStringLiteral("\". Make sure that the file exists and that it is in the correct format.");
    if (error.getHasError()) {
        StrStoreW detail;
        error.getErrorString(detail);
        text += QStringLiteral("\n\nError(s): ") + detail.toQString();
    }
    windowServices().ShowMessageBox(text, QStringLiteral("Tagsmith: Failed to Load Inserter Configuration"),
                                    boxflag::Error | boxflag::NoStatusEcho,
                                    QStringLiteral("Error loading inserter configuration file."), QString());
    windowServices().UpdateMenuChecks();
}
