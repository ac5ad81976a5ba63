// The files beside the configuration that shape the window: the menu and tool-bar layout (".menu"), the
// user's icon strip (".bmp"), the cache of the external programs' icons (".ck"), the crib trees (built in
// or "*.crib" files) and the snippet list, and the binding of the eight program slots to their actions.
// A damaged file is skipped with a message; nothing here ends the program.
#pragma once

#include "data_folders.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QComboBox;
class QListWidget;
class QMainWindow;
class QMenu;
class QToolBar;
class QTreeWidget;
class QWidget;

namespace mirex {

class IniFile;
class TfrmMain;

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
// The window's own layout file (the ".menu" companion file).
bool SaveMenuLayout(TfrmMain& form, int which);
bool LoadMenuLayout(TfrmMain& form, int which);

// One tool bar's buttons from the layout file's section, with separators collapsed: a separator shows
// only after a shown button. Returns the length the shown controls take (22 pixels for the handle, and
// the widths) and whether any button was hidden.
struct TToolbarLength {
    int Length = 22;
    bool AnyHidden = false;
};
TToolbarLength ApplyToolbarLayout(QToolBar& bar, const IniFile& layout);

// ---------------------------------------------------------------- icons

// The window's image list: the built-in (or strip) icons, then the external programs' icons from Tag on.
class TIconList : public QObject {
    Q_OBJECT
public:
    explicit TIconList(QObject* parent = nullptr) : QObject(parent) { setObjectName(QStringLiteral("imIcons")); }
    std::vector<QIcon> Icons;
    int Tag = 0;                                   // where the external programs' icons begin
    QColor BackgroundColor = QColor(0xFF, 0x00, 0xFF); // the cache file's transparent colour
    int Count() const { return int(Icons.size()); }
    QIcon Icon(int index) const { return index >= 0 && index < Count() ? Icons[size_t(index)] : QIcon(); }
};
// The image list of a window (made on first use, owned by the window).
TIconList& IconList(QObject& window);

// The 16 x 16 icons of a strip, its rows laid side by side, the top-left pixel's colour transparent.
// Empty when the picture holds no full icon.
std::vector<QImage> SplitIconStripImages(const QImage& strip);
std::vector<QIcon> SplitIconStrip(const QImage& strip);
// Replaces the image list with the strip's icons and sets Tag to their number. A strip without a full
// icon is ignored (true); a file that is no readable picture gives false, with `error` set.
bool LoadUserIcons(TIconList& list, const QString& path, QString* error = nullptr);

// The program icons from Tag on, side by side in a picture 16 pixels high whose top-left pixel holds
// the list's background colour; written only when the file does not exist yet.
bool SaveProgramIconCache(const TIconList& list, const QString& path);
// Adds the cache's icons after Tag. False (with `error`) when the file is no readable picture.
bool LoadProgramIconCache(TIconList& list, const QString& path, QString* error = nullptr);

// Binds slot i to uBrowser(i+1) and uExternal(i+1): caption, and the icon at Tag + i when its program
// file exists and ShowProgramsIcons is on (taken from the program file unless the cache is in use and
// `extractIcons` is false). Writes the cache when CacheIcons is on.
void BuildExternalProgramMenus(TfrmMain& form, bool extractIcons);
// The loader's first step: the icon strip when its file exists, then the cache or the program menus.
// A damaged strip or cache is reported in Polish and skipped.
void LoadProgramIcons(TfrmMain& form);

// ---------------------------------------------------------------- cribs and snippets

// The built-in cribs, as the mode box lists them.
inline const char* const kBuiltInCribs[3] = {"MARKS_RC", "CSS_RC", "PHP_RC"};
QStringList BuiltInCribCaptions();

// One line of a TAB-indented tree: its depth and text.
struct TCribLine {
    int Depth = 0;
    QString Text;
};
// Lines of a TAB-indented text; empty lines are skipped, a line indented deeper than one level below
// the line before it hangs under the deepest node there is.
std::vector<TCribLine> ParseCribText(const QString& text);
void FillCribTree(QTreeWidget& tree, const std::vector<TCribLine>& lines);

// Fills the tree from a crib: the part before a TAB names a "*.crib" file (its title line is dropped),
// otherwise the whole name a built-in crib. False (tree unchanged, the user told) when neither exists.
bool LoadCribTree(QTreeWidget& tree, const QString& name, QWidget* owner = nullptr);

// The mode box: the three built-in cribs, then "path TAB title" for every "*.crib" file with a line;
// item 0 selected. Without a cribs folder the box is left as it is.
void LoadUserCribs(QComboBox& box);
// The snippet list: the full path of every file in the scripts folders.
void LoadScriptsList(QListWidget& list);

} // namespace mirex
