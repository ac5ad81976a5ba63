// The companion's main window: the document tabs over the one editor, the action list, the menus, and the
// window's life cycle (creation order, files arriving from outside, the close query and the close).
// The file work is files_man's; the configuration is ini_man's. Other units add their actions and
// menu entries through the action list and the menus declared here. The parts below the window reach it
// through the hosts it implements: the documents (TDocumentHost), the side panel (TSidePanelHost) and
// the options dialogs (TOptionsHost).
#pragma once
#include "docs.h"
#include "document_host.h"
#include "options_host.h"
#include "side_panel_host.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include "WrappingTabBar.h"
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace mirex {

class TfrmMain;
class TMainCommands;
class TEditCommands;
class TSidePanel;

// The document-tab control: one tab per open document, each with its close button (tabCloseRequested),
// in as many rows as the tabs need unless the configuration keeps them on one line.
// A right-click activates the tab before its context menu opens.
class TDocumentTabs : public platform::WrappingTabBar {
    Q_OBJECT
public:
    explicit TDocumentTabs(QWidget* parent = nullptr);

    QString DefaultExt = QStringLiteral(".html"); // extension of new documents
    int OpeningTag = 0;                            // 99 while a document is being opened

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class TfrmMain : public QMainWindow, public TDocumentHost, public TSidePanelHost, public TOptionsHost {
    Q_OBJECT
public:
    // Units that add actions, menus, panels or hooks to the window come as installers (main() for the
    // program, a test for itself). They run during creation, after the window's own actions exist and
    // before the configuration is read, so [ShortCuts] reaches them.
    using TFormInstaller = std::function<void(TfrmMain&)>;

    // `arguments`: the command-line parameters without the program name.
    explicit TfrmMain(const QStringList& arguments, std::vector<TFormInstaller> installers = {},
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Components.
    QTabWidget* pcMain = nullptr;   // page 0 "Kod" (tabs and editor), page 1 "Podgląd"
    QWidget* tsCode = nullptr;
    QWidget* tsPreview = nullptr;   // empty; the preview unit fills it
    TDocumentTabs* MultiDoc = nullptr;
    // The editor: files dropped on it go to the window instead of being inserted as text.
    platform::EditView* SciEditor = nullptr;
    QLabel* StatusPanels[6] = {};   // status-bar panels 0..5
    QSystemTrayIcon* ctTray = nullptr; // shown with ShowInTray where the desktop has a tray

    // Top-level menus, in menu-bar order.
    QMenu* mnFile = nullptr;
    QMenu* mnEdit = nullptr;
    QMenu* mnSearching = nullptr;
    QMenu* mnXHTML = nullptr;
    QMenu* mnPHP = nullptr;
    QMenu* mnJavaScript = nullptr;
    QMenu* mnSettings = nullptr;
    QMenu* mnHelp = nullptr;
    QMenu* mnRecent = nullptr;      // "Ostatnio używane", holds recFile1..recFile10
    QMenu* pmMultiDoc = nullptr;    // the document tabs' right-click menu
    QMenu* pmEditor = nullptr;      // the editor's right-click menu

    // --- The action list ---
    // The window's own commands and menus come from the action table (action_table.h); units with
    // tables of their own (the insert actions) add theirs here.
    // Creates an action named `name` (its objectName) in `category`; the name must be new.
    QAction* AddAction(const QString& name, const QString& caption, const QString& category,
                       const QKeySequence& shortcut = {});
    QAction* Action(const QString& name) const override; // nullptr when there is none
    // A menu of the action table by name (mnFile, mnTemplates, mnRecent, ...); nullptr when there is none.
    QMenu* Menu(const QString& name) const override;
    const std::vector<QAction*>& Actions() const override { return m_actions; }
    // The shortcut an action had before the configuration changed it.
    QKeySequence DesignShortcut(const QString& name) const override;

    // --- Documents (one per tab; index = tab position) ---
    int DocumentCount() const override { return int(m_docs.size()); }
    TMirexDocument* Document(int tab) const override;
    TMirexDocument* ActiveDocument() const override { return Document(ActiveTab()); }
    int ActiveTab() const override;
    // Adds an empty untitled document in a new tab (not activated) and returns its index.
    int AddDocumentTab() override;
    // Shows the document of `tab` in the editor (keeps the view state of the one it replaces).
    void ActivateTab(int tab) override;
    // Closes a tab without asking; the last tab is never removed but reset to an empty document.
    void RemoveDocumentTab(int tab) override;
    // Closes a tab the way the user does: asks about unsaved changes first. True when it was closed.
    bool CloseTabAsked(int tab);
    // Refreshes every tab's text, icon state and the window caption.
    void RepaintTabs() override;
    // Puts the editor's state (modified flag, view) into the active record.
    void SyncActiveDocument() override;
    // The text of any tab's document, shown or not, and its replacement (undo history kept).
    QString DocumentText(int tab) const override;
    void SetDocumentText(int tab, const QString& text) override;
    // Marks a tab's document saved: not modified, its editor document at a save point.
    void SetDocumentSaved(int tab) override;
    // Gives a tab's document a language and its highlighter (and loads the language's call tips).
    void SetDocumentLanguage(int tab, const QString& language) override;
    QWidget* DocumentWindow() override { return this; }
    platform::EditView* DocumentEditor() const override { return SciEditor; }
    void ShowCodePage() override;
    QString& NewDocumentExt() override;
    int& OpeningTag() override;
    // Loads the call tips of a language (the call-tip unit fills it in).
    std::function<void(const QString& language)> LoadCallTips = [](const QString&) {};

    // --- Life cycle, as the window runs it ---
    void FormCreate();              // the constructor runs it; separate for readability
    void FormShow();
    // Every setting applied again to the interface (the panels, the results, the tree, the inserts), as
    // after reading the configuration; `reloadTree` also rebuilds the file tree.
    void ApplyConfiguration(bool reloadTree = false) override;
    // Opens the files of a later start or a drop; paths that are not existing files are skipped.
    void OpenFilesFromOutside(const QStringList& paths);
    // The single-instance hand-over: the bytes are a path.
    void ReceiveInstanceMessage(const QByteArray& message);
    // Close query: false keeps the window open.
    bool FormCloseQuery();
    void FormClose();


    // Hooks of other units, called at their places in creation and close.
    std::function<void()> LoadNotesFile = [] {};   // creation: the notes file exists
    std::function<void()> LoadMenuLayout = [] {};  // creation: the menu-layout file exists
    // The notes unit saves its list at exit through this (only with AutoSaveINI and AutoSaveToDo on).
    std::function<void()> SaveNotesFile = [] {};
    // Runs the side panels' follow-up after documents were opened (the side-panel unit fills it in).
    std::function<void()> SyncPanelsWithDocument = [] {};
    // Loader steps run once after the first paint (other units add theirs).
    std::vector<std::function<void()>> LoaderSteps;
    bool LoaderStarted() const { return m_loaderStarted; }

    // The document, preview, Tidy, external-program and insert commands of this window.
    // Enabled, visible and ticked states of the commands are worked out in one place, when something they
    // depend on changes: a document (opened, closed, switched to, edited, saved), the selection, the page,
    // a setting, a command run, a panel's list, the clipboard, the window coming to the front, or a menu
    // about to show. Each command set adds its update here; a request runs them all once, at the next turn
    // of the event loop, so a burst of changes costs one update and an idle window none.
    // States that look at files on disk (the Tidy program, the help file, the external programs) are
    // brought up to date only when a menu opens, the window comes to the front or the settings change, so
    // typing makes no file-system calls.
    void AddCommandUpdater(std::function<void()> update, bool readsFiles = false) override;
    void RequestCommandUpdate() override;
    void UpdateCommandsNow();

    TMainCommands* Commands() const { return m_commands.get(); }
    // The editing and search commands, the status bar and the call tips.
    TEditCommands* EditCommands() const { return m_editCommands.get(); }
    // The side panel on the left: files, elements, snippets, cribs, notes, outline.
    TSidePanel* SidePanel() const { return m_sidePanel.get(); }

    const QStringList& CommandLine() const { return m_arguments; }
    // Preview temporary file (capture of the last preview), removed at exit.
    QString PreviewTempFile;

    // A parameter equal to "-S" in any letter case asks for the splash window.
    static bool SplashRequested(const QStringList& arguments);

    // Program version, four numbers joined by dots.
    static QString GetProgramVersion();
    // "Mirex", the version, the document's path (or "bez_nazwy") and " *" when modified.
    QString WindowCaption() const;

    // Bring the window forward (a later start or an opened document), also back from the tray.
    void BringToFront() override;
    // Shows or hides the tray icon as ShowInTray says (only where the desktop has a tray).
    void ApplyTraySetting() override;

    // --- What the side panel and the options dialogs reach of the window ---
    QMainWindow& PanelWindow() override { return *this; }
    TDocumentHost& PanelDocuments() override { return *this; }
    QString ResultsText() const override;
    bool FindInEditor(const QString& text, const TSearchOptions& options, bool backwards) override;
    QMainWindow& OptionsWindow() override { return *this; }
    platform::EditView& OptionsEditor() override { return *SciEditor; }
    void ReadConfigurationFile() override;
    bool WriteConfigurationFile() override;
    void RebuildProgramMenus() override;
    QIcon ProgramIcon(int slot) override;

    // Document actions of the File menu.
    void actNewFileExecute();
    void actOpenFileExecute();
    void actSaveFileExecute() override;
    void actSaveFileAsExecute();
    void actCloseFileExecute();
    void actCloseAllFilesExecute();
    void RecentFileExecute(int index);
    void RefreshRecentActions() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void CreateComponents();
    void CreateActionsAndMenus();
    void CreatePopupMenus();
    void StartLoader();
    void onEditorModified(bool modified);
    void onTabChanged(int index);
    void AppActivate();
    // Opens the next documents of the start-up queue for a slice of time, says how far it is, and
    // goes on after the events that came meanwhile.
    void OpenPendingDocuments();

    std::vector<std::function<void()>> m_commandUpdaters;
    std::vector<std::function<void()>> m_fileStateUpdaters;
    QTimer* m_commandUpdate = nullptr;
    void WatchForCommandUpdates();
    // What the command states read from the editor and the document shown in it. A key or a caret move
    // that leaves all of it as it was (most keys) asks for no update: the updates walk every action.
    struct TEditorCommandState {
        const void* Document = nullptr;
        int Page = -1;
        bool Selection = false, Undo = false, Redo = false, HasText = false, ReadOnly = false;
        bool operator==(const TEditorCommandState&) const = default;
    };
    TEditorCommandState EditorCommandState() const;
    void RequestEditorCommandUpdate();
    TEditorCommandState m_editorCommandState;

    std::unique_ptr<TMainCommands> m_commands;
    std::unique_ptr<TEditCommands> m_editCommands;
    std::unique_ptr<TSidePanel> m_sidePanel;
    std::vector<TFormInstaller> m_installers;
    QStringList m_arguments;
    std::vector<std::unique_ptr<TMirexDocument>> m_docs;
    std::vector<QAction*> m_actions;
    QHash<QString, QAction*> m_actionByName;
    QHash<QString, QMenu*> m_menuByName;
    QHash<QString, QKeySequence> m_designShortcuts;
    int m_shownTab = -1;          // the tab whose document the editor shows
    bool m_loaderStarted = false;
    bool m_closing = false;
    bool m_switching = false;
    QStringList m_pendingOpens;  // start-up documents not opened yet, in order
    int m_pendingTotal = 0;
    bool m_tabsRepaintDeferred = false;  // inside a slice of start-up documents
    bool m_tabsRepaintWanted = false;
};

} // namespace mirex
