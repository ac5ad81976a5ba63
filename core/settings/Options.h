// The program object of quorin and its members: user-interface settings, run-time state, editor
// configuration, tool settings, the update-check state and the two locks, reached through `theprogram`.
// Loading and saving the stored members is Settings.h; this file holds only the state and its defaults.
#pragma once

#include "NetworkConfigClassW.h"
#include "PointerArrayManagerW.h"
#include "StrStoreExW.h"
#include "StrStoreW.h"
#include "StringArrayStoreW.h"

#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {
class EditPrinter;
}

class QLibrary;
class AccessControlW;
struct EngineRuntime;
class fileinfoextraclass;

// The settings key of quorin below HKEY_CURRENT_USER.
inline constexpr const char16_t* kSettingsKey = u"Software\\Orvane\\Tagsmith Lite v6";

// An owning pointer to a type that another part of the program defines; whoever creates the object hands
// over the deleter with it, so the owner can be compiled without the type.
template <class T>
using LaterOwned = std::unique_ptr<T, void (*)(T*)>;

template <class T>
LaterOwned<T> laterOwnedNull() {
    return LaterOwned<T>(nullptr, nullptr);
}

// Bits of `volatileclass::stateflags`.
namespace stateflag {
inline constexpr uint32_t FirstRun = 0x1;            // first run after installation
inline constexpr uint32_t UpdateReminderDue = 0x2;   // queue the update question at start-up
inline constexpr uint32_t TemplateMenuBuilt = 0x4;   // the new-from-template submenu exists
inline constexpr uint32_t QuitRequested = 0x8;       // close without questions
inline constexpr uint32_t BuildingMainWindow = 0x10; // the main window's constructor is running
inline constexpr uint32_t QuietStart = 0x40;         // quiet or batch start: no update question or check
} // namespace stateflag

// Bits of the interface words used by the program object and the settings.
namespace interfaceflag {
inline constexpr uint32_t UseWebLogin = 0x80000;     // interfaceflags40: use user name and password
inline constexpr uint32_t KeepNoPasswords = 0x40;    // flags3: forget web passwords at shutdown
inline constexpr uint32_t FirstRunCleared = 0x2000;  // flags3: cleared on the first run
inline constexpr uint32_t ResultsShown = 0x400;      // interfaceflags40: the results panel is shown
inline constexpr uint32_t FullScreen = 0x800; // interfaceflags40: full screen (the normal bounds are kept)
inline constexpr uint32_t KeepDragDropPosition =
    0x1000;                                   // interfaceflags40: the drag-and-drop window's place is saved
inline constexpr uint32_t Maximized = 0x4000; // interfaceflags40: the main window starts maximised
// flags2v45: going to a message selects its span with the caret at the span's start (the results
// panel's select button shows it); clear, the span is selected the normal way.
inline constexpr uint32_t GoToSelectsText = 0x2000;
} // namespace interfaceflag

// Bits of `prgconfigclass::configflags40` (the message line marks' bits are linemarkflag).
namespace configflag {
inline constexpr uint32_t ReopenLastFiles = 0x400000; // reopen the documents of the last session
} // namespace configflag

// The screen the default window bounds are worked out for: its full size and its work area (without
// panels). An empty size (no screen) counts as a small screen.
struct ScreenInfo {
    QSize size;
    QRect workarea;
};
ScreenInfo PrimaryScreenInfo();

// The main window's default bounds (left, top, width, height) on a screen.
QRect DefaultMainFormBounds(const ScreenInfo& screen);

// One entry of the element-name list.
class etcclass {
public:
    StrStoreW text;
};

// User-interface settings and history lists.
class interfaceclass {
public:
    explicit interfaceclass(const ScreenInfo& screen = PrimaryScreenInfo());
    ~interfaceclass();
    interfaceclass(const interfaceclass&) = delete;
    interfaceclass& operator=(const interfaceclass&) = delete;

    // Members read and written by the settings take their defaults from the settings table (Settings.cpp);
    // the window bounds depend on the screen.
    int32_t mainformleft = 0;
    int32_t mainformtop = 0;
    int32_t mainformheight = 0;
    int32_t mainformwidth = 0;
    int32_t horzsplit1position = 0;
    float splitviewratio = 0.5f;
    uint32_t interfaceflags40 = 0; // "Flags40" of Editor\Interface
    uint32_t flags2v45 = 0;
    uint32_t flags3 = 0;
    uint32_t flags4 = 0;
    uint32_t textinserterflags = 0;
    int32_t dragdropwindowtop = 0;
    int32_t dragdropwindowleft = 0;
    StringArrayStoreW reopenfiles;
    StringArrayStoreW openfromweburls;
    StringArrayStoreW openfromwebagents;
    StringArrayStoreW openfromwebacceptlanguages;
    StringArrayStoreW openfromwebusernames;
    StringArrayStoreW openfromwebpasswords; // entries are references into the secret store
    StringArrayStoreW reopenfolders;
    int32_t webfilesfilterindex = 1;
    StrStoreW filefilter;
    StringArrayStoreW filefilters;
    StrStoreW lastopenfilefolder;
    StrStoreW lastsavefilefolder;
    StrStoreW resultswindowfontname;
    uint32_t tipflags = 0;
    int32_t tipcurrentindex = 0;
    int32_t quickupdatechecklastdate = 0;
    int32_t quickupdatecheckdays = 0;
    StrStoreW quickupdatechecklastmessage;
    StrStoreW updateserveraddress; // scheme and host of the update server (a setting of this port)
    StrStoreExW openfromwebprogressformposition;
    StrStoreExW openfromwebformposition; // the open-from-the-web dialog's placement, for the run only
    StrStoreExW printpreviewformposition;
    StrStoreExW tipformposition; // the tip window's placement, shared by every tip window
    StrStoreExW editorsearchdlgoptions;
    int32_t editormaxlinelengthtoparse = 0;
    int32_t editorprecisescrollbarsmaxsize = 0;

    // Loads the stored filter list, adds the default filters and saves it back, then builds `filefilter`
    // and `webfilesfilterindex`. The constructor runs it; tests run it again on a prepared registry.
    void BuildFileFilters();
    // Only the text and index, from the list as it stands.
    void BuildFileFilterText();
    // `filefilter` in the form of Qt's file dialogs ("Text (*.a *.b);;..."): patterns split at ";" and ","
    // (a stored list may hold either), and "*.*" as "*" so that names without a dot are listed too.
    QString FileDialogFilter() const;
};

// Editor configuration; the editor-options dialog edits a copy and assigns it back.
class prgconfigclass {
public:
    prgconfigclass();
    ~prgconfigclass();
    prgconfigclass(const prgconfigclass&) = delete;
    prgconfigclass& operator=(const prgconfigclass&) = delete;

    // Copies every member; the font is copied by value, so each object keeps its own font.
    void Assign(const prgconfigclass& source);

    // Defaults from the settings table (Settings.cpp).
    uint32_t configflags40 = 0; // "Flags40" of Editor\Options
    uint32_t printflags = 0;
    int32_t rightmargin = 0;
    int32_t savefileformat = 0; // 1 CR LF, 2 LF, 3 CR
    int32_t docchangeaction = 0;
    int32_t editorfocustime = 0;
    StrStoreW defaultfileextension;
    int32_t tabwidth = 0;
    int32_t indentwidth = 0;
    // The font the edit views use, and the name stored for it. They differ when the stored name is not
    // installed: the name is kept (so the setting survives), the font falls back to the system's fixed font.
    std::unique_ptr<QFont> editorfont;
    StrStoreW editorfontname;
    uint32_t editorbackgroundcolor = 0; // colours are 0x00BBGGRR
    uint32_t editorfontcolor = 0;
    uint32_t editorlinenumbercolor = 0;
    uint32_t editorselectedlinebgcolor = 0;
    uint32_t editorfocuslinebgcolor = 0;
    StrStoreW noextensionfiletype;

    // Sets the editor font from a stored name, point size and style bits (1 bold, 2 italic, 4 underline,
    // 8 strike-out); `installed` tells whether a family exists (default: the system's font database).
    void SetEditorFont(const QString& name, int32_t pointsize, int32_t style,
                       const std::function<bool(const QString&)>& installed = {});
    int32_t EditorFontStyle() const;
};

// Tool settings (Editor\Tools).
class toolsclass {
public:
    toolsclass();
    // Defaults from the settings table (Settings.cpp).
    int32_t defaultdragdroptool = 0;
    uint32_t toolsflags40 = 0; // "Flags40" of Editor\Tools
    StrStoreW lasttoolfile;
    StrStoreW lastvalidatetoolfile;
};

// Where the run-time state looks for its folders; the defaults ask the system, tests give their own.
struct FolderSources {
    QString programfolder;  // empty: the executable's folder
    QString appdataroot;    // empty: $XDG_DATA_HOME (or ~/.local/share)
    QString temproot;       // empty: $XDG_RUNTIME_DIR, else the system's temporary folder
};

// Run-time state: folders, the engine, the lists of documents, tabs, inserters and file types, the command
// queue and the run flags. Nothing of it is stored except where the settings say so.
class volatileclass {
public:
    explicit volatileclass(const FolderSources& sources = FolderSources());
    ~volatileclass();
    volatileclass(const volatileclass&) = delete;
    volatileclass& operator=(const volatileclass&) = delete;

    // Flags of ClearDocuments.
    static constexpr int DeleteDocuments = 0x1; // empty `documents`, deleting every document
    static constexpr int AtShutdown = 0x2;      // passed by the shutdown; asks for nothing more
    // Returns 0.
    int ClearDocuments(int flags);
    // Releases the engine library and clears the engine members.
    int FreeValidatorLibrary();
    // The engine members as the engine binding works on them.
    EngineRuntime Engine();

    // Works out the folders that hang on `programfolder` and `appdatafolder` (the settings reader calls it
    // after "InstallDirV90" has been read).
    void DeriveFolders();

    // Files an installer would put in the per-user data folder ship in the program folder: copies `name`
    // there when the per-user folder is in use and lacks it. True when the per-user file exists afterwards.
    bool ProvideUserDataFile(const QString& name);

    // The private temporary folder, created (mode 0700, owned by the user) when missing, with the folders
    // above it. Empty when it cannot be made safe, with the reason in `error`.
    QString EnsureTempFolder(QString* error = nullptr);
    // Writes `data` as `name` in the temporary folder: an old file or link of that name is removed first and
    // the file is created exclusively, so nothing is ever written through a link. The path, or empty (with
    // the reason in `error`).
    QString WriteTempFile(const QString& name, const QByteArray& data, QString* error = nullptr);

    uint8_t layoutpending = 0;
    int32_t fullscreenstate = -1;
    uint8_t savedwindowstate = 0;
    StrStoreW programfolder;
    StrStoreW documentationfolder;
    StrStoreW tempfolder;
    StrStoreW templatesfolder;
    StrStoreW usertemplatesfolder;
    StrStoreW appdatafolder;
    StrStoreW appdataroot;
    uint8_t useappdata = 0;
    StrStoreW jobfile;
    uint8_t hascommandline = 0;
    uint8_t geometryread = 0;
    int32_t initialgeometry[4] = {0, 0, 0, 0}; // left, top, width, height
    int32_t enginehandle = -1;
    NetworkConfigClassW networkconfig;
    StringArrayStoreW commandqueue;
    uint8_t startupcomplete = 0;
    std::unique_ptr<QLibrary> enginelibrary;
    int32_t engineversion = 0;
    std::unique_ptr<PointerArrayManagerW> documents; // fileinfoclass
    std::unique_ptr<PointerArrayManagerW> tabinfos;  // tabinfoclass
    uint8_t shuttingdown = 0;
    // The results row and tree node last selected. Persistent indexes become invalid by themselves when
    // the results view is emptied or refilled, so a stale row is never selected again.
    QPersistentModelIndex lastresultsitem;
    QPersistentModelIndex lastresultsnode;
    uint8_t selectingresult = 0;
    LaterOwned<fileinfoextraclass> pendingwebdata = laterOwnedNull<fileinfoextraclass>();
    StringArrayStoreW lastopenfiles;
    QPointer<QWidget> tooldialogowner;
    std::unique_ptr<PointerArrayManagerW> inserters; // inserterclass
    uint32_t stateflags = stateflag::BuildingMainWindow;
    std::unique_ptr<PointerArrayManagerW> parsers; // parserclass
    StrStoreW enginedllname;
    StrStoreW enginedllfallback;
    QString osversion; // for the program information only
    PointerArrayManagerW tagnames; // etcclass
    int32_t programruns = 0;
    PointerArrayManagerW finishedwebdata; // fileinfoextraclass, deleted by its owner's callback
    PointerArrayManagerW deferredfree;    // QObject-derived objects (progress windows)
    // Deletes the finished web requests and the closed progress windows of the two lists above.
    void FreeDeferredObjects();

    // The printer with its page setup, made on first use with the stored "PrinterOptions" read over its
    // defaults (a stored text that does not read is passed over). It also prints the edit views, so the
    // print task is the same object.
    platform::EditPrinter& GetPrinter();
    platform::EditPrinter& GetPrintTask() { return GetPrinter(); }
    bool HasPrinter() const { return bool(printer); }
    // Writes the page setup as "PrinterOptions" when a printer was made in this run; nothing otherwise.
    void SavePrinterOptions();

private:
    QString temproot_;
    std::unique_ptr<platform::EditPrinter> printer;
};

// The program object. Create it after the QApplication: the defaults need the screen and the fonts.
class prgclass {
public:
    explicit prgclass(const FolderSources& sources = FolderSources(),
                      const ScreenInfo& screen = PrimaryScreenInfo());
    ~prgclass();
    prgclass(const prgclass&) = delete;
    prgclass& operator=(const prgclass&) = delete;

    std::unique_ptr<volatileclass> volatileinfo;
    std::unique_ptr<toolsclass> tools;
    std::unique_ptr<prgconfigclass> prgconfig;
    std::unique_ptr<interfaceclass> interfaceinfo;
    std::unique_ptr<std::recursive_mutex> generallock; // created and deleted, not otherwise used
    std::unique_ptr<std::recursive_mutex> queuelock;   // held while the command queue is drained
    std::unique_ptr<AccessControlW> accesscontrol;
    uint8_t valid = 0;
};

// The one program object: null before the entry function creates it and after it is deleted.
extern prgclass* theprogram;
