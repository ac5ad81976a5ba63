// The menus' layout: which entries of the main menu and which tool-bar buttons are shown, and the layout
// file (".menu") that keeps it. An entry that is hidden is taken out of its menu and put back in its
// place when it is shown again. A damaged file is skipped with a message.
#pragma once

#include <QString>

#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class QWidget;

namespace mirex {

class IniFile;

// ---------------------------------------------------------------- menu entries

// The name under which a menu entry is kept in the layout file and shown in the options dialog's menu
// tree: "mn" and the command's name without its lower-case prefix ("actSaveAllFiles" -> "mnSaveAllFiles",
// "uBrowser1" -> "mnBrowser1"), or the submenu's own "mn" name. Empty for separators and unnamed entries,
// which the layout does not record.
QString MenuItemName(const QAction* entry);

// The entries of a menu (or of the menu bar) in their design order, hidden ones included. A hidden
// entry is taken out of its menu rather than made invisible: the command keeps its shortcut, its tool
// buttons and its own update handler's say over its visibility.
std::vector<QAction*> MenuEntries(QWidget* menu);
bool MenuEntryShown(QWidget* menu, QAction* entry);
void SetMenuEntryShown(QWidget* menu, QAction* entry, bool shown);

// One entry of the main menu down to `depth` levels below the menu bar, with its path.
struct TMenuNode {
    QAction* Entry = nullptr;
    QWidget* Menu = nullptr;   // the menu (or menu bar) that holds it
    QString Name;              // MenuItemName
    QString Caption;           // without "&"
    int Level = 0;             // 0: a top-level menu
    QAction* TopLevel = nullptr;
};
// The named entries ("mn...") of the main menu, depth first, to `depth` levels (0 the top level only).
// Names are unique: an entry whose MenuItemName an earlier entry has is named "mn" and its whole name.
std::vector<TMenuNode> MainMenuNodes(QMainWindow& window, int depth);

// ---------------------------------------------------------------- layout file

// which: -1 menus and tool bars, 0 menus only, 1 tool bars only.
constexpr int kLayoutBoth = -1;
constexpr int kLayoutMenu = 0;
constexpr int kLayoutToolbars = 1;

// Writes [top-level name] "VisibleMenu" and a key per named entry three levels below it (the name
// without "mn"), 1 shown and 0 hidden, and for every tool bar a key per "tbn" button (the name without
// "tbn"). Shown entries are written too, so an entry shown again stays shown at the next start.
// False when the file cannot be written (the user has been told).
bool SaveMenuLayout(QMainWindow& window, const QString& path, int which, QWidget* owner = nullptr);
// Applies a layout file; missing keys show their entries. False (with a message) when the file exists
// but cannot be read.
bool LoadMenuLayout(QMainWindow& window, const QString& path, int which, QWidget* owner = nullptr);
// The window's own layout file (the ".menu" file beside the configuration).
bool SaveMenuLayout(QMainWindow& window, int which);
bool LoadMenuLayout(QMainWindow& window, int which);

// One tool bar's buttons from the layout file's section, with separators collapsed: a separator shows
// only after a shown button. Returns the length the shown controls take (22 pixels for the handle, and
// the widths) and whether any button was hidden.
struct TToolbarLength {
    int Length = 22;
    bool AnyHidden = false;
};
TToolbarLength ApplyToolbarLayout(QToolBar& bar, const IniFile& layout);

} // namespace mirex
