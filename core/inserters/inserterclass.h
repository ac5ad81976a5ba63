// The five inserters of quorin as the program object holds them: kind, names, the toolbar position values
// and configuration file that the settings keep; the items read from each inserter's configuration file,
// and the menu toolbar built from them in the main window. What a click on an item does belongs to the
// main window, which the toolbars reach through the window services.
#pragma once

#include "ErrorStoreW.h"
#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace inserterkind {
inline constexpr int32_t Tag = 1;
inline constexpr int32_t CSS = 2;
inline constexpr int32_t PHP = 4096;
inline constexpr int32_t User = 8192;
inline constexpr int32_t JavaScript = 0x4000;
} // namespace inserterkind

// Flag bits of an item (the "flags" attribute of a configuration file's tag).
namespace tiflag {
inline constexpr int32_t NewLine = 0x1;            // a new line after the inserted start text
inline constexpr int32_t KeepCase = 0x2;           // never upper-cased
inline constexpr int32_t Separator = 0x4;          // a separator line; a click does nothing
inline constexpr int32_t HidesInserter = 0x8;      // the item hides its inserter
inline constexpr int32_t ImpliesKeepCase = 0x10;   // read as KeepCase too
inline constexpr int32_t XhtmlKeepCase = 0x20;     // KeepCase in an XHTML document
inline constexpr int32_t XhtmlEmptyElement = 0x40; // the last ">" becomes " />" in an XHTML document
inline constexpr int32_t LongPathSeparator = 0x80; // the submenu path is joined by "-->>" instead of "->"
} // namespace tiflag

// The "command" attribute of an item.
namespace ticommand {
inline constexpr int32_t Insert = 0;
inline constexpr int32_t Edit = 1;   // opens the inserter's configuration file
inline constexpr int32_t Reload = 2; // rebuilds the inserter from its file
} // namespace ticommand

// One item of an inserter, as read from its configuration file.
class ticlass {
public:
    StrStoreW caption;     // menu item text
    StrStoreW menu;        // caption of the top-level menu that holds the item
    StrStoreW inserttext;  // a "|" splits it into the parts before and after the selection
    StrStoreW hint;
    StrStoreW submenu;     // the submenu path below the menu
    StrStoreW displaytext; // work text an empty caption is derived from
    int32_t flags = 0;     // tiflag
    int32_t command = 0;   // ticommand
    int32_t image = 0;     // icon choice (InserterIconSource)
};
bool DeleteTiItem(void* item);

// Flags of inserterclass::UpdateToolbar.
namespace toolbarflag {
inline constexpr int Show = 0x1;            // in line with textinserterflags: built or shown, else hidden
inline constexpr int Destroy = 0x4;         // the toolbar freed (textinserterflags kept as it was)
inline constexpr int Hide = 0x10;           // hidden, when it exists
inline constexpr int NoLayoutReload = 0x20; // with Show: the window's toolbar layout is not reloaded
} // namespace toolbarflag

class inserterclass {
public:
    inserterclass();
    ~inserterclass();
    inserterclass(const inserterclass&) = delete;
    inserterclass& operator=(const inserterclass&) = delete;

    int32_t top = 0;
    int32_t left = 0;
    int32_t width = 200;
    StrStoreW configfile;
    StrStoreW key;
    StrStoreW caption;
    StrStoreW toolbarname;
    int32_t kind = -1;
    std::unique_ptr<PointerArrayManagerW> items; // ticlass, once a configuration has been loaded
    QToolBar* toolbar = nullptr;                 // owned by the main window while it exists

    // The default configuration file name of this inserter's kind, empty for an unknown kind.
    const char16_t* DefaultFileName() const;

    // toolbarflag bits, processed in the order Show, Destroy, Hide. -1 when the toolbar could not be
    // made (no main window), else 0; a file that fails to load is reported and also gives 0.
    int UpdateToolbar(int flags);

    // Starts reading the configuration file on a thread of its own; the next toolbar build takes what
    // it read when it still names the same file and no items are loaded yet, else reads the file itself.
    // A failure is reported by that build, as when it reads the file. False when nothing was started.
    bool ReadConfigurationAhead();

private:
    struct ReadAhead;
    std::unique_ptr<ReadAhead> readahead;

    int LoadConfiguration(ErrorStoreW& error);
    int BuildToolbar(int flags);
    void ReportLoadFailure(const ErrorStoreW& error);
};

// The error code of a configuration file without its root element.
inline constexpr int32_t kInserterNoRootError = 2004120701;
// The root element of a configuration file.
inline constexpr const char16_t* kInserterRootElement = u"quorintaginserterconfiguration";

// Reads a configuration file into `items` (made when null, emptied otherwise). 0 on success; -2 the file
// could not be read or parsed (the reader's error in `error`); -3 no root element; -1 no list.
int LoadInserterConfiguration(std::unique_ptr<PointerArrayManagerW>& items, const QString& path, ErrorStoreW* error,
                              int flags);
// The same on text already in memory.
int LoadInserterConfigurationText(std::unique_ptr<PointerArrayManagerW>& items, const QString& text,
                                  ErrorStoreW* error, int flags);
// Flag 1: the derived caption, hint and separator caption of an item just read.
int CompleteInserterItem(ticlass* item, int flags);
// Flag 1: the caption derived from the insert text ("-" for a separator), kept in displaytext.
const char16_t* DeriveItemCaption(ticlass* item, int flags);

// Fills a toolbar's menus from the items. 0; -1 no toolbar or list; -2 a menu could not be made; -3 a
// submenu path could not be built.
int BuildInserterMenu(QToolBar* toolbar, PointerArrayManagerW* items);
// Flag of BuildInserterMenu: the top-level menus (the toolbar's buttons, with what describes them) now,
// the items inside each menu when it is first about to show or FillInserterMenu asks for them. The
// items must outlive the toolbar, as they must for the references the menus keep anyway.
inline constexpr int kInserterMenusOnShow = 0x1;
int BuildInserterMenu(QToolBar* toolbar, PointerArrayManagerW* items, int flags);
// Places the waiting items of a top-level menu built with kInserterMenusOnShow (nothing when none wait):
// for code that looks into a menu without opening it. 0, or -3 when a submenu path could not be built.
int FillInserterMenu(QMenu* menu);
// Walks (and makes) the submenus named by `path` below `container`; the innermost, or null on failure.
// The path is consumed.
QMenu* FindOrAddSubmenuPath(QMenu* container, QString& path, const ticlass* item, int flags);
// The main-window item whose icon an item's "image" value names, empty for none.
QString InserterIconSource(int32_t image);

// The item a menu entry of an inserter refers to, and the inserter a toolbar belongs to; null for none.
ticlass* InserterItemOf(const QAction* action);
inserterclass* InserterOfToolbar(const QToolBar* toolbar);

// Creates the five inserters in their fixed order (Tag, CSS, User, JavaScript, PHP) into `list`, whose
// delete callback deletes inserterclass objects (installed here when missing).
void CreateDefaultInserters(PointerArrayManagerW& list);

// Flags of SetInserterFileNames: 1 every inserter whose configuration file is empty or "\" gets the
// per-user data folder and its default file name; then, unless 8, 2 brings every toolbar in line with
// textinserterflags and 0x10 hides every toolbar; 0x20 is passed on (no layout reload). Returns 0.
inline constexpr int kInserterDefaultNames = 0x1;
inline constexpr int kInserterUpdateToolbars = 0x2;
inline constexpr int kInserterNoToolbars = 0x8;
inline constexpr int kInserterHideToolbars = 0x10;
inline constexpr int kInserterNoLayoutReload = 0x20;
int SetInserterFileNames(PointerArrayManagerW* list, int flags);
// The same with the per-user data folder given (the settings reader of a program object other than
// `theprogram`).
int SetInserterFileNames(PointerArrayManagerW* list, int flags, const QString& datafolder);

// Reads ahead (inserterclass::ReadConfigurationAhead) the files of the inserters whose toolbars the
// textinserterflags word `shown` will show, so that building the window finds them read. Returns how
// many reads were started.
int ReadShownInserterConfigurationsAhead(PointerArrayManagerW* list, uint32_t shown);

// With flag 1, the first inserter of that kind; null otherwise.
inserterclass* FindInserterByKind(PointerArrayManagerW* list, int32_t kind, int flags);

// Deletes an inserterclass; the list callback.
bool DeleteInserterItem(void* item);
