/*
 * Keeps each menu's design order in a hidden child object, so that entries can be taken out of a
 * menu and later put back where they were. It also saves and applies the ".menu" layout file,
 * which records which main-menu entries and "tbn" tool-bar buttons are shown. designOf creates or
 * refreshes that record on every query, and MenuEntries, MenuEntryShown and SetMenuEntryShown all
 * go through it. MainMenuNodes walks the menu bar through the recorded order, so hidden entries
 * are still listed, saved and loaded. Saving reads the existing file first and rewrites it through
 * IniFile.
 */
#include "menu_layout.h"

#include "config_files.h"
#include "ini_file.h"
#include "msg_box.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QToolBar>

namespace mirex {

namespace {

// What a menu held as it was built: hidden entries are taken out of the menu and put back in place.
class TMenuDesign : public QObject {
public:
    // The menu's actions at the first query become the design order; the object is parented to the
    // menu, so it goes away with it.
    explicit TMenuDesign(QWidget* menu) : QObject(menu) {
        for (QAction* a : menu->actions())
            order << a;
    }
    // QPointer lets an action deleted elsewhere read as null, so merge drops it and MenuEntries
    // skips it.
    QList<QPointer<QAction>> order;
    QSet<QAction*> hidden;

    // Entries added to the menu since: each goes after the entry it follows in the menu now.
    void merge(QWidget* menu) {
        const QList<QAction*> now = menu->actions();
        for (int i = 0; i < now.size(); ++i) {
            if (order.contains(now[i]))
                continue;
            // An unrecorded entry goes right after the nearest earlier entry of the live menu that
            // is recorded, or first when none is. Example: order [A,B,C] with B hidden leaves the
            // menu [A,C]; a new D appended makes it [A,C,D], D follows C at index 2, so order
            // becomes [A,B,C,D].
            qsizetype at = 0;
            for (int j = i - 1; j >= 0; --j)
                if (const qsizetype k = order.indexOf(now[j]); k >= 0) {
                    at = k + 1;
                    break;
                }
            order.insert(at, now[i]);
        }
        // Deleted actions leave the design only after the new ones are placed.
        order.removeIf([](const QPointer<QAction>& a) { return a.isNull(); });
    }
};

TMenuDesign* designOf(QWidget* menu) {
    // Not a meta-object class of its own, so looked for by type rather than through qobject_cast.
    TMenuDesign* d = nullptr;
    for (QObject* child : menu->children())
        if ((d = dynamic_cast<TMenuDesign*>(child)))
            break;
    // Only the first query builds the record; every later one merges, so actions added to the menu
    // afterwards are taken in.
    if (!d)
        d = new TMenuDesign(menu);
    else
        d->merge(menu);
    return d;
}

// "&&" is a literal ampersand: it is parked as \x01 while the single accelerator marks are
// removed, then restored. Example: "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01
// Quit", then "Save & Quit".
QString withoutAccelerators(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Depth first, each entry before its submenu's entries. Unnamed entries are not listed, but their
// submenus are still walked. With depth 3, entries of levels 0 to 3 are listed. `top` is the
// level-0 entry the walk is under.
void walkMenu(QWidget* menu, int level, int depth, QAction* top, std::vector<TMenuNode>& out) {
    for (QAction* entry : MenuEntries(menu)) {
        if (entry->isSeparator())
            continue;
        QAction* topLevel = level == 0 ? entry : top;
        const QString name = MenuItemName(entry);
        if (!name.isEmpty())
            out.push_back({entry, menu, name, withoutAccelerators(entry->text()), level, topLevel});
        if (level < depth)
            if (QMenu* sub = entry->menu())
                walkMenu(sub, level + 1, depth, topLevel, out);
    }
}

} // namespace

// ---------------------------------------------------------------- menu entries

QString MenuItemName(const QAction* entry) {
    if (!entry || entry->isSeparator())
        return {};
    QString name = entry->objectName();
    if (name.isEmpty())
        if (const QMenu* sub = entry->menu())
            name = sub->objectName();
    // A name that already starts with "mn" is kept as it is.
    if (name.startsWith(QLatin1String("mn")))
        return name;
    // The leading run of lower-case letters is dropped. With no such run (i is 0) or nothing after
    // it (i reaches the end), the entry has no layout name. Example: "actSaveAllFiles" stops at
    // i=3 and gives "mnSaveAllFiles", while "File" gives an empty name.
    qsizetype i = 0;
    while (i < name.size() && name[i].isLower())
        ++i;
    if (i == 0 || i == name.size())
        return {};
    return QStringLiteral("mn") + name.mid(i);
}

// designOf merges the live menu in first; hidden entries are included because they stay in the
// design order.
std::vector<QAction*> MenuEntries(QWidget* menu) {
    std::vector<QAction*> out;
    for (const QPointer<QAction>& a : designOf(menu)->order)
        if (a)
            out.push_back(a);
    return out;
}

// Shown means only "not taken out by this layout"; an entry never hidden counts as shown whatever
// its visibility.
bool MenuEntryShown(QWidget* menu, QAction* entry) { return !designOf(menu)->hidden.contains(entry); }

void SetMenuEntryShown(QWidget* menu, QAction* entry, bool shown) {
    TMenuDesign* d = designOf(menu);
    // When nothing changes, the menu is not rebuilt.
    if (shown == !d->hidden.contains(entry))
        return;
    if (shown)
        d->hidden.remove(entry);
    else
        d->hidden.insert(entry);
    // The whole menu is rebuilt from the design order minus the hidden set, so an entry shown
    // again returns to its old place among its neighbours.
    QList<QAction*> wanted;
    for (const QPointer<QAction>& a : d->order)
        if (a && !d->hidden.contains(a))
            wanted << a;
    for (QAction* a : menu->actions())
        menu->removeAction(a);
    menu->addActions(wanted);
}

std::vector<TMenuNode> MainMenuNodes(QMainWindow& window, int depth) {
    std::vector<TMenuNode> out;
    walkMenu(window.menuBar(), 0, depth, nullptr, out);
    // Two commands may end in the same name ("edtCopy", "entCopy"): the first keeps it, a later one is
    // kept under its whole name ("mnEntCopy"), so every key of the layout file names one entry.
    QSet<QString> used;
    for (TMenuNode& n : out) {
        if (used.contains(n.Name)) {
            QString own = n.Entry->objectName();
            if (own.isEmpty() && n.Entry->menu())
                own = n.Entry->menu()->objectName();
            if (!own.isEmpty())
                n.Name = QStringLiteral("mn") + own.left(1).toUpper() + own.mid(1);
        }
        // A renamed name is recorded too, so it also counts as taken for later entries.
        used.insert(n.Name);
    }
    return out;
}

// ---------------------------------------------------------------- layout file

bool SaveMenuLayout(QMainWindow& window, const QString& path, int which, QWidget* owner) {
    // Reading the existing file first means its other sections, comments and keys are written back
    // with it.
    IniFile ini(path);
    if (which != kLayoutToolbars) {
        for (const TMenuNode& n : MainMenuNodes(window, 3)) {
            // A top-level menu uses its own section with the key "VisibleMenu". A deeper entry
            // uses its top-level menu's section, keyed by its name without "mn". Example:
            // "mnSaveAllFiles" under a top menu named "mnFile" is written to [mnFile] as
            // "SaveAllFiles".
            const QString section = n.Level == 0 ? n.Name : MenuItemName(n.TopLevel);
            const QString key = n.Level == 0 ? QStringLiteral("VisibleMenu") : n.Name.mid(2);
            // The file grows only by hidden entries and keeps every key it has: an entry shown again keeps
            // its key, which then says it is shown, so the next start shows it too.
            if (!MenuEntryShown(n.Menu, n.Entry))
                ini.WriteInteger(section, key, 0);
            else if (ini.ValueExists(section, key))
                ini.WriteInteger(section, key, 1);
        }
    }
    if (which != kLayoutMenu) {
        for (QToolBar* bar : window.findChildren<QToolBar*>()) {
            if (bar->objectName().isEmpty())
                continue;
            // A button's name is its widget's object name, or the action's when the widget has
            // none. Each "tbn" button of each named tool bar is written on every save, 1 or 0 from
            // the action's visibility.
            for (QAction* a : bar->actions()) {
                const QWidget* w = bar->widgetForAction(a);
                const QString name = w && !w->objectName().isEmpty() ? w->objectName() : a->objectName();
                if (name.startsWith(QLatin1String("tbn")))
                    ini.WriteInteger(bar->objectName(), name.mid(3), a->isVisible() ? 1 : 0);
            }
        }
    }
    QString error;
    // On failure the box names the path and, when there is one, the error text; it goes over
    // `owner`, or the window when none is given.
    if (ini.UpdateFile(&error))
        return true;
    MessageBox(owner ? owner : &window,
               QStringLiteral("Nie można zapisać układu menu do pliku:\n") + path +
                   (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error),
               QStringLiteral("Układ menu"), MsgIcon::Error);
    return false;
}

TToolbarLength ApplyToolbarLayout(QToolBar& bar, const IniFile& layout) {
    TToolbarLength out;
    // Length is measured along the bar: heights on a vertical bar, widths on a horizontal one. An
    // action without a widget adds nothing.
    const bool vertical = bar.orientation() == Qt::Vertical;
    auto extent = [&](QAction* a) {
        const QWidget* w = bar.widgetForAction(a);
        if (!w)
            return 0;
        return vertical ? w->sizeHint().height() : w->sizeHint().width();
    };
    // A separator is hidden while the last control shown was a separator, so a run left by hidden
    // buttons collapses to one. Example: [A, |, B, |, C] with B hidden shows A, shows the first
    // separator, hides B, hides the second separator and shows C.
    bool afterSeparator = false; // the last control shown is a separator
    for (QAction* a : bar.actions()) {
        if (a->isSeparator()) {
            a->setVisible(!afterSeparator);
            if (!afterSeparator)
                out.Length += extent(a);
            afterSeparator = true;
            continue;
        }
        const QWidget* w = bar.widgetForAction(a);
        const QString name = w && !w->objectName().isEmpty() ? w->objectName() : a->objectName();
        // A control without a "tbn" name keeps its current visibility and counts only when
        // visible. A "tbn" button whose key is missing reads as shown.
        bool shown = a->isVisible();
        if (name.startsWith(QLatin1String("tbn"))) {
            shown = layout.ReadBool(bar.objectName(), name.mid(3), true);
            a->setVisible(shown);
            if (!shown)
                out.AnyHidden = true;
        }
        if (shown) {
            out.Length += extent(a);
            afterSeparator = false;
        }
    }
    return out;
}

bool LoadMenuLayout(QMainWindow& window, const QString& path, int which, QWidget* owner) {
    IniFile ini(path);
    // Only a file that stands at the path but could not be read stops the load. A missing file
    // loads as empty, so every key falls back to shown.
    if (ini.unreadable()) {
        ReportUnreadFile(owner ? owner : &window, path, ini.readResult(),
                         QStringLiteral("Menu i paski narzędzi mają układ domyślny."));
        return false;
    }
    // A file that holds a NUL byte is no text file: a layout file must be one.
    if (ini.hadNul()) {
        MessageBox(owner ? owner : &window,
                   QStringLiteral("Plik układu menu jest uszkodzony i został pominięty:\n") + path,
                   QStringLiteral("Układ menu"), MsgIcon::Warning);
        return false;
    }
    if (which != kLayoutToolbars) {
        for (const TMenuNode& n : MainMenuNodes(window, 3)) {
            const QString section = n.Level == 0 ? n.Name : MenuItemName(n.TopLevel);
            const QString key = n.Level == 0 ? QStringLiteral("VisibleMenu") : n.Name.mid(2);
            // Every listed entry is set, so one hidden earlier is shown again when its key is
            // missing or non-zero.
            SetMenuEntryShown(n.Menu, n.Entry, ini.ReadBool(section, key, true));
        }
    }
    if (which != kLayoutMenu)
        for (QToolBar* bar : window.findChildren<QToolBar*>())
            if (!bar->objectName().isEmpty() && bar->objectName() != QLatin1String("ConsoleToolbar"))
                ApplyToolbarLayout(*bar, ini); // Qt's tool bars take the length of what they show
    return true;
}

// These overloads use the companion's ".menu" file and no owner, so any message goes over the
// window.
bool SaveMenuLayout(QMainWindow& window, int which) {
    return SaveMenuLayout(window, CompanionFile(QStringLiteral(".menu")), which);
}

bool LoadMenuLayout(QMainWindow& window, int which) {
    return LoadMenuLayout(window, CompanionFile(QStringLiteral(".menu")), which);
}

} // namespace mirex
