// The main editor window of quorin: its life (construction from the action table, showing, the timers,
// the mouse X buttons, the guarded close and the shutdown steps it owns), the status bar with its notices,
// the main-window message box and the caption, the idle processing with the first-idle start-up and the
// command queue's host. What the documents, tabs, validation and results do is in the blocks the other
// parts of the window fill (marked below); this file declares them all, so the core reaches one window.
#pragma once

#include "Actions.h"
#include "WindowServices.h"
#include "StrStoreW.h"
#include "StringArrayStoreW.h"

#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class KvexTDInfo;
class QDockWidget;
class QLabel;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTimer;
class QTreeView;
class IdleDispatcher;
class NoticeHold;
class NoticePopup;
enum class NoticeOwner : int;
class fileinfoclass;
class AddNewFileTabParmClass;
class QMouseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class TFileDialog;
class TFileEncodingDlg;
namespace filecommands {
struct State;
}
namespace texttools {
struct Result;
}
namespace platform {
class EditDocument;
class EditView;
class EditPrinter;
class SpellChecker;
class LiveSpelling;
class SpellCheckRun;
enum class EditKeyCommand;
} // namespace platform

// Flags of ApplyViewOptions.
namespace viewflag {
inline constexpr int NoBoundsUpdate = 0x1; // no UpdateInterface(uiflag::WindowBounds)
inline constexpr int UpdateAll = 0x2;      // UpdateInterface(uiflag::All) at the end
inline constexpr int EditViewsOnly = 0x4;  // only the edit-view settings and the menu checks
inline constexpr int KeepFileType = 0x10;  // do not re-apply the current document's file type
} // namespace viewflag

// The built-in start-up tips, ending with an empty text.
QStringList StartupTipsTable();

// The find dialog's options kept for the run.
struct SearchOptionsRecord {
    StringArrayStoreW findtexts{-1};
    StringArrayStoreW replacetexts{-1};
    // Option bits, direction, scope and origin (searchbyte in FindReplaceDialog.h); searches wrap
    // around unless the stored setting says otherwise.
    std::array<uint8_t, 4> options{0x10, 0, 0, 0};
    QString searchtext;
    QString replacetext;
    // Replacements the last dialog made (0 when it made none).
    int replacecount = 0;
};

class TQuorinQEForm : public QMainWindow, public WindowServices {
    Q_OBJECT
public:
    explicit TQuorinQEForm(QWidget* parent = nullptr);
    ~TQuorinQEForm() override;

    // --- life cycle -------------------------------------------------------------------------------
    void FormShow();
    void FormActivate();
    // The close query: canclose is the shutdown sequence's answer.
    void FormCloseQuery(bool& canclose);
    void FileExitClick();
    void Timer1Timer();
    void UpdateDragDropWindow();
    void ShowApplicationHint(const QString& hint);
    // Mouse X buttons with the focus in the editors or the results: next or previous message, or with
    // Ctrl the previous or next document. handled tells whether the press was used.
    void HandleMouseXButtons(QObject* receiver, QEvent* event, bool& handled);
    // The first-run question, from the Getting Started timer only.
    void OfferGettingStarted(QObject* sender) override;
    // Called once the close has been accepted (the entry ends the message loop here).
    std::function<void()> onclosed;
    // True from the moment the close was accepted.
    bool CloseAccepted() const { return closeaccepted; }

    // --- idle processing --------------------------------------------------------------------------
    void ApplicationEvents1Idle();
    void CompleteStartup();
    // The last session's documents, a slice of time at a time (a long list goes on in later turns of the
    // event loop, as the command line's documents do). True once the list has been opened to its end.
    bool ReopenLastDocumentsStep();
    // Starts idle processing (after the window is built and the start-up has finished).
    void StartIdleProcessing();
    IdleDispatcher* Idle() const { return idle; }
    // Asks for an idle run soon (work was queued behind the window's back).
    void QueueChanged();
    // A line from the command line or a later start: queued (at the front or the end) and run on idle time.
    void QueueHandedOverLine(const QString& line, bool atFront) override;
    // The Tags menu hints and the buttons' copies of their commands' hints.
    void SetMenuHints();
    // Chooses one idle run in a hundred; tests replace it.
    std::function<int(int)> random;
    // The quick update check, started with the put-off work when it is due (the update check's part of
    // the window sets it).
    std::function<void()> quickupdatecheck;
    // The work the first screen does not need, started by a timer the first idle time sets (a moment
    // after the documents it opened): the quick update check, the spelling dictionary, the clipboard.
    void StartPutOffWork();
    bool PutOffWorkPending() const;
    bool PutOffWorkDone() const { return putoffdone; }
    bool ClipboardAsked() const;
    // Frees the quick update check's client when it is done (one idle run in a hundred).
    std::function<void()> freequickcheckclient;
    // How many idle runs acted (tests).
    int IdleRuns() const { return idleruns; }

    // --- status bar, notices, boxes, caption --------------------------------------------------------
    int ShowStatusMessage(const char16_t* text, int flags);
    void ShowStatusMessage(const QString& text, int flags) override;
    void SetStatusText(const QString& text);
    // A notice the hold dropped, shown once the hold is over unless another notice came first.
    void HoldNotice(const char16_t* text, int flags, int64_t nowMs);
    // A notice with its owner (StatusBarState.h): work under way, or a document's summary.
    int ShowOwnedNotice(const char16_t* text, int flags, NoticeOwner owner, int64_t ownerid);
    int BeginWorkNotice(const QString& text, int flags) override;
    void EndWorkNotice(int token) override;
    // The results summary of the document with this number; the summaries of others go first.
    int ShowSummaryNotice(const QString& text, int64_t documentnumber);
    void DropSummariesExcept(int64_t documentnumber);
    // A menu item's or button's hint over the notice; an empty one gives the bar back to the notice.
    void ShowHintNotice(const QString& hint);
    void ClearShownNotice();
    void ApplyNoticeColour(int flags);
    int UpdateStatusBar(int flags, bool unchanged, bool readonly);
    int ShowMessageBox(const StrStoreW& text, const StrStoreW& caption, KvexTDInfo* extras,
                       const char16_t* instruction, int flags);
    int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                       const QString& footer) override;
    void ShowNotice(int flags) override;
    int SearchNotFound(const QString& searchtext, int kind);
    int RefreshCaption(int flags) override;
    int UpdateCaption(QTabBar* tabcontrol, fileinfoclass* document);
    // The caption, or null when the given document is not the one shown (then nothing changes).
    const char16_t* BuildCaption(QTabBar* tabcontrol, fileinfoclass* document);
    QLabel* StatusLabel(int index) const;
    NoticeHold& Notices();
    NoticePopup* PopupNotifier() const;
    // What the status bar and the caption keep (StatusBarState.h), made when first asked for.
    struct StatusBarState& StatusBarRecord() const;

    // --- frame: view options, interface, menus, docks, toolbar layout, help (Frame*.cpp) ---------------
    int ApplyViewOptions(int flags);
    int UpdateInterface(int flags);
    void UpdateMenuChecks() override;
    void SaveNormalWindowBounds() override;
    void LoadToolbarLayout(int flags) override;
    void SaveToolbarLayout(int flags) override;
    // show 1, 0, or -1 for the current state; flag 1 acts even when the state does not change.
    int ShowResultsWindow(int show, int flags);
    int BuildTemplateMenuItems(const QStringList& names, int flags);
    // Connects the View toggles, the submenu check marks, the docks and the help and link commands.
    void ConnectFrameCommands();
    // The View toggles by handler name: flip the bit, then apply (tests run them like the menu does).
    void RunViewToggle(const QString& handler);
    void MainViewSubmenuPopup();
    void ViewEditorSubmenuPopup();
    void ViewToolbarsPopup();
    void ViewMenusPopup();
    void ViewWindowsPopup();
    void ViewFullScreenClick();
    void ViewResultsClick();
    void HideResultsWindowClick();
    // The split view's share of the first edit view, applied again (after a resize) and stored (after
    // the splitter moved).
    void ApplySplitRatio();
    void LMDEditsSplitterMoved();
    // Help topics and addresses through the engine's help export.
    int OpenHelpTopic(const char16_t* topic);
    int OpenHelpAddress(const QString& address);
    // The dock-popup's switch of the menu bar's dragging.
    void SetMenuBarDragging(bool allowed);
    // Toolbars floating in windows of their own are tied to the main window, so they stay above it;
    // `mapagain` maps each again (the tie reaches the window manager when a window is mapped).
    void KeepFloatingToolbarsAbove(bool mapagain);
    // What the New from Template items run (the templates' commands set them).
    std::function<void(const QString& path, int usertemplate)> newfromtemplate;
    std::function<void()> refreshtemplates;
    std::function<void()> templatequickhelp;
    // The one-time notices and the start-up tips (the tip window).
    void ShowTipOnce(const QString& text, uint32_t bit) override;
    void ShowStartupTips(int flags) override;

    // --- command queue host -------------------------------------------------------------------------
    QWidget* MainWindow() override { return this; }
    QWidget* QueueOwnerWindow() override { return this; }
    QWidget* ForegroundWindow() override;
    void RestoreForeground(QWidget* window) override;
    void BringToFront() override;
    void OpenEngineOptions(int32_t page) override;
    int OpenDocument(const StrStoreW& name, int flags) override;

    // --- what the core asks of the window ------------------------------------------------------------
    uint8_t* BringToFrontByte() override { return &bringtofront; }
    uint8_t* TabsReadyByte() override { return &tabsready; }
    platform::EditView* ActiveEditView() override;
    QList<QLabel*> ResultsPlaceholderPanels() override;
    QObject* StatusBarBusyItem() override;
    void ShowEditorPage() override;
    platform::EditDocument* MasterDocument() override { return MasterEditDocument; }
    void DetachViews(platform::EditDocument* document) override;
    // The start-up steps' notices on the splash while it is shown.
    void SetSplashStatus(const QString& text) override;
    // The window's steps of the shutdown sequence (the sequence itself, and its order, is the core's).
    std::optional<std::array<int32_t, 4>> SearchOptions() override;
    void DetachWindow() override;
    void FreeWindowObjects() override;
    std::optional<int32_t> ResultsPanelHeight() override;
    std::optional<QFont> EditViewFont() override;

    // --- the designed parts -------------------------------------------------------------------------
    ActionSet* actions = nullptr;
    QTabWidget* MainPageControl = nullptr;
    QWidget* LMDEditorsSheet = nullptr;
    QWidget* EditorsAndWBPanel = nullptr;
    QSplitter* LMDEditsSplitter = nullptr;  // also BothLMDEditsPanel
    QWidget* LMDEdit1Panel = nullptr;
    QWidget* LMDEdit2Panel = nullptr;
    platform::EditView* LMDEdit1 = nullptr;
    // Null until split view first needs it (SecondEditView makes it), unless the window opens in split view.
    platform::EditView* LMDEdit2 = nullptr;
    QTabBar* LMDTabControl1 = nullptr;
    QTabBar* LMDTabControl2 = nullptr;
    QSplitter* EditorResultsSplitter = nullptr;  // also EditorAndResultsPanel
    QWidget* ResultsPanel = nullptr;
    QTabWidget* ResultsPageControl = nullptr;
    QWidget* MessagesSheet = nullptr;
    // Made when the results first have rows to show (MakeResultsListView), null until then.
    QTreeView* ResultsListView = nullptr;
    QTreeView* MakeResultsListView();
    QLabel* MessagesPanel = nullptr;
    QDockWidget* MessagePanelSPX = nullptr;
    platform::EditView* LMDResultsMessageEdit = nullptr;
    QStatusBar* TBXStatusBar = nullptr;
    QLabel* DocLocationStatusBarLabel = nullptr;
    QLabel* EditorStatusBarInsOvrLabel = nullptr;
    QLabel* DocModifiedStatusBarLabel = nullptr;
    QLabel* StatusTextStatusBarLabel = nullptr;
    QTimer* Timer1 = nullptr;
    // The spell checker both edit views use.
    std::unique_ptr<platform::SpellChecker> AddictSpell;
    // The scheme collections every new edit document copies.
    platform::EditDocument* MasterEditDocument = nullptr;

    // The second edit view, made on the first call with the same settings as the first and showing its
    // tab control's document; every later call returns it.
    platform::EditView* SecondEditView();

    // --- members several parts use ------------------------------------------------------------------
    QPointer<platform::EditView> activeview;
    uint8_t tabsready = 0;
    uint8_t bringtofront = 1;
    uint32_t busyflags = 0;
    std::unique_ptr<TFileDialog> opendialog; // the window's file-open dialog, made with it
    QPointer<QWidget> encodingdialog;
    SearchOptionsRecord searchoptions;
    StrStoreW lastreplaceresults;
    StrStoreW lastcustomelement;

    // --- Validation commands and results views ---
    void ConnectValidationCommands();
    // Flags: 1 the current document, 2 the given one, 4 job flag 0x20, 0x40 no focus to the editor;
    // level -1 is the document's own. -2 when the program is going away, 1 for an empty document, else 0.
    int ValidateIt(QObject* sender, fileinfoclass* document, int flags, int level);
    // Flag 1: no results box.
    void ValidateAll(QObject* sender, int flags);
    void ShowResultsSummary(int flags) override;
    // 0 shown or cleared, 1 nothing done (shutting down), 2 no current document.
    int ShowResultsSummaryNow(int flags);
    // Flags: 2 only errors and warnings, 0x40 no focus. 0; 1 a validation was started; 2 no messages.
    int GoToNextMessage(QObject* sender, int flags);
    // Flags: 8 only make the message current; 0x10 with 2 and no message: the selected row's.
    int GoToMessage(msginfoclass* message, int flags) override;
    int SelectClickedResult(class QAbstractItemView* list);
    // Flags: 2 all messages, 8 the selected one. -1 without a current document.
    int CopyResults(QObject* sender, int flags);
    void ToolsValidateClick(QObject* sender);
    void ToolsValidateAllClick(QObject* sender);
    void RevalidateLastDocument1Click(QObject* sender);
    void ViewNextMessageClick(QObject* sender);
    void ViewPreviousMessageClick(QObject* sender);
    void ResultsListViewSelectItem(int row);
    void ResultsListViewClick();
    void ResultsListViewDblClick();
    void ResultsListViewColumnClick(int column);
    void ResultsListViewKeyPress();
    void ResultsListRefreshClick();
    void ResultsListClearClick();
    void ResultsPopupHideResultsWindowClick();
    void ResultsPopupMenuPopup();
    void ValidateBigBtnPopup();
    void RebuildValidateSubmenu();
    void OptionsValidatorEngineOptionsPopup();
    void OptionsHTMLConfigurationEditorPopup();
    void OptionsLoggingPopup();
    void OptionsLoggingEnableClick();
    void OptionsLoggingViewClick();
    void OptionsLoggingDeleteClick();
    // The results window shown (View > Results), with its height brought into range.
    void ShowResultsWindow();
    void ClampResultsPanelHeight();
    void EditorResultsSplitterMoved();
    // The message-line colours of both edit views, by the line-highlight flag (which follows the "mark
    // message lines" option).
    void ApplyLineColours();
    // View > Message Line Highlighting: the option on or off, and every document's line marks with it.
    void LineHighlightButtonClick();
    // The results toolbar's two toggles show their settings.
    void UpdateResultsToolbarChecks();
    // A document shows its messages in this window's results list.
    void AttachResultsViews(fileinfoclass* document);
    QString LogFilePath() const;
    // The idle time's clean-up of the quick-check client once it is done (the one idle time in a hundred).
    void FreeQuickUpdateCheck();
    class ResultsViews* resultsviews = nullptr;
    class ResultsListModel* resultsmodel = nullptr;
    QPointer<class QuickUpdateCheckClient> quickcheckclient;
private:
    // What the validation commands remember (ValidationState.h), made when first asked for.
    std::shared_ptr<struct ValidationState> validationstate;
    struct ValidationState& Validation();
public:
    // --- end of validation commands and results views ---

    // --- Text tools of the editor's Selection submenu ---
    void ConnectTextToolCommands();
    // Runs a tool on the active view's selection: the selection is replaced as one undoable edit when the
    // tool changed it, and the tool's notice shows in green. Nothing happens without a selection.
    void RunTextTool(const std::function<texttools::Result(const QString&)>& tool);
    // Flag 1 ends each line in an empty element instead of enclosing it.
    void EncloseSelectedLines(const QString& element, int flags);
    void EditorPopupEncloseInCustomElementClick();
    void EditorPopupWhitespaceAtLineEndsClick();
    // --- end of text tools ---

    // --- Editing commands, undo and redo ---
    void ConnectEditCommands();
    // The form's focused control when it is an edit view, else null; with kFocusedDocumentView only
    // when it is one of the two views of the documents (not an inserter's or a dialog's editor).
    static constexpr int kFocusedDocumentView = 1;
    platform::EditView* GetFocusedEditView(int flags = 0) const;
    // 1 when a command may change the view's text, else 0 with the read-only notice. A read-only view that
    // is not the active one gives way to the active view (which gets the focus unless flag 1).
    int CheckViewWritable(platform::EditView*& view, int flags);
    void EditCutClick();
    void EditCopyClick();
    void EditPasteClick();
    void EditSelectAllClick();
    void IndentBtnClick();
    void UnindentBtnClick();
    void EditDeleteLineClick();
    void EditDeleteToEndOfLineClick();
    void EditHiddenShiftPlusEnterClick();
    void EditUndoClick();
    void EditRedoClick();
    void EditorPopupHelpClick();
    void OptionsWordWrapClick();
    void OptionsWrapAtMarginClick();
    void EditorStatusBarLabelClick(QWidget* item);
    // The first edit view's Tab and Shift+Tab with a selection indent and unindent the block.
    bool LMDEdit1BeforeCommand(platform::EditKeyCommand command);
    void Edit1Popup();
    void EditorPopupMenuPopup();
    void GenericEditViewPopupPopup();
    // What the editing commands keep of the clipboard (ClipboardState.h), made when first asked for.
    struct ClipboardState& Clipboard() const;
    // Asks the clipboard whether it holds text (when it changed, and once after the first screen).
    void UpdateClipboardCache();
    // --- end of editing commands ---
    // --- Search, go to line, matching tag, bookmarks and folding ---
    void ConnectSearchCommands();
    void SearchFindClick();
    void SearchReplaceClick();
    void SearchFindAgainClick();
    void SearchReplaceAllOpenClick();
    void SearchReplaceIInAllOptionsPopup();
    void SearchDisplayContinueMessageClick();
    void ViewLastReplaceAllOpenResultsClick();
    void SearchFindMatchingTagClick();
    void EditGoToLineClick();
    void GoToBookmarkClick(int number);
    void ToggleBookmarkClick(int number);
    void EditorPopupToggleBookmarkPopup();
    void EditorPopupGotoBookmarkPopup();
    void EditFoldFoldAllTopFoldsClick();
    void EditFoldUnfoldAllTopFoldsClick();
    void EditFoldFoldAllClick();
    void EditFoldUnfoldAllClick();
    void EditFoldFoldCurrentTopClick();
    void EditFoldFoldTopsHereClick();
    // The bookmark and code-folding bars of both edit views from the interface settings.
    void ApplyGutterBars();
    void ApplyGutterBarsOf(platform::EditView* view);
    // After a character was typed into an edit view: the end tag of a start tag just finished.
    void LMDEdit1AfterCommand(platform::EditView* sender, int character);
    // Copies the view's last search to the other edit view.
    void SyncSearchToOtherView(platform::EditView* view);
private:
    std::shared_ptr<struct SearchState> searchstate;
    struct SearchState& Search();
public:
    // --- end of search ---
    // --- Tags menu and tag insertion ---
    void ConnectTagsCommands();
    // Puts start and end (tagflag bits) around the selection of the edit view that has the focus in this
    // window, as one change. 1 when its document is read only (after the box), else 0; also 0 when no
    // edit view has the focus.
    int InsertTagPair(const QString& start, const QString& end, int flags);
    // Inserts a text at the caret; its CR (with a following LF), TAB and code 8 are performed as the
    // view's new-line, tab and unindent commands. 2 without a document, 1 for a null text, else 0.
    int InsertTextWithCommands(platform::EditView* view, platform::EditDocument* document, const QString* text);
    // Kind 1: the current document exists and its text starts with an XHTML DOCTYPE (refreshed now).
    bool IsXhtmlDocument(int kind);
    // Ctrl+B and Ctrl+I to strong and em, or to bold and italic, as the option says.
    void ApplyTagsShortcuts();
    void TagsColorClick();
    void TagsDateTimeSetFormatClick();
    // The colour dialog's last colour, kept for the run (TagsMenu.cpp), made when first asked for.
    QColor& TagsColour();
private:
    std::shared_ptr<QColor> tagscolour;
public:
    // --- end of Tags menu ---

    // --- Inserter panels ---
    void ConnectInserterCommands();
    // Flags 1 edit the file, 2 rebuild the toolbar from it, 0x10 hide the inserter; returns 0.
    int EditOrReloadInserter(int32_t kind, int flags);
    void InserterItemClick(QAction* item) override;
    void InserterItemSelect(QAction* item, bool selecting) override;
    void InserterToolbarClose(QToolBar* toolbar) override;
    QIcon MenuItemIcon(const QString& name) override;
    // The window's SetupEditView for the core's windows (the transfer progress window).
    void SetupEditView(platform::EditView* view, int32_t kind) override;
    void ViewInsertersPopup();
    // The View commands: the inserters' bits set to `bits`, every inserter brought in line.
    void ShowInserters(uint32_t bits);
    // --- end of inserter panels ---
    // --- Tools: outside programs, quick tools, program information, shell items, drag and drop ---
    void ConnectToolCommands();
    void ViewExternalBtnClick();
    void EditWithTextWrightClick();
    void ValidateStyleSheetwithStylewell1Click();
    // Saves a modified or unnamed document first when the user agrees (or the option says so).
    void AskToSaveBeforeExternal(QObject* sender, fileinfoclass* document, const QString& reason);
    void ToolsConvertClick();
    void OptionsSyntaxHighlightingClick();
    void OptionsPopup();
    void Tools1Popup();
    void CopyProgramInfoToClipboardClick();
    // The text CopyProgramInfoToClipboardClick puts on the clipboard.
    QString ProgramInfoText();
    void DragDropViewDragDropWindowClick();
    void HideDragDropWindowClick();
    void DragDropUseToolClick();
    void DragDropUseValidatorClick();
    void DragDropOptionsClick();
    void DragAndDropMenuPopup();
    QWidget* DragDropWindow() override;
    void ValidateCurrentDocument() override;
    // --- end of tools ---
    // --- editor options and spell checking (OptionsCommands.cpp, SpellCommands.cpp) ---
    void ConnectOptionsCommands();
    void OptionsEditorOptionsClick();
    void EditorOptions() override;
    void FreeEditorOptionsForm() override;
    void ToolsSpellCheckClick();
    void ToolsSpellCheckAllClick();
    void EditorPopupSpellCheckClick();
    void OptionsSpellCheckerClick();
    // Flags: 1 one document, 2 every document of the current tab control, 4 no end message, 8 the
    // selected text only. 2 without a program or while shutting down, -3 without a tab control, -4
    // without a view, -1 without the tab control's record, else 0.
    int SpellCheckDocuments(QObject* sender, int flags);
    // Flag 1: the focused edit view when it is another writable one than the active view, else the
    // active view. Without flag 1 null.
    platform::EditView* GetSpellCheckView(int flags);
    // Flag 1: the view has a document that is writable and not empty; flag 2 judges GetSpellCheckView(1).
    bool CanSpellCheck(platform::EditView* view, int flags);
    // The end message's text.
    QString SpellCheckEndMessage(bool cancelled) const;
    // After a completed check: the user's word list is kept by the checker as words are added.
    void AddictSpellCompleteCheck();
    // Live spelling of both edit views as flags3 0x80 says.
    void ApplyLiveSpelling();
    // Whether live spelling is on now; `tell` lets a missing dictionary be reported.
    bool LiveSpellingOn(bool tell);
    void ApplyLiveSpellingTo(std::unique_ptr<platform::LiveSpelling>& live, platform::EditView* view, bool on);
    // False (after telling the user once) when the spell checker has no dictionary.
    bool SpellCheckerReady();
    // What the spelling commands keep (SpellState.h), made when first asked for.
    struct SpellState& Spelling();
private:
    std::shared_ptr<struct SpellState> spellstate;
public:
    // --- end of options and spelling ---

    // --- Opening, saving, closing and reloading ---
    // Connects the File commands, the tab controls, the edit views' focus and the activation check.
    void ConnectFileCommands();

    // Opening and the tab controls.
    int AddNewFileTab(AddNewFileTabParmClass* parms);
    int UpdateTabControls();
    int SelectTabWithIndex(QTabBar* tabcontrol, int index, int flags) override;
    int SelectTab(QTabBar* tabcontrol, fileinfoclass* document, int flags) override;
    int SelectTabWork(QTabBar* tabcontrol, fileinfoclass* document, int flags);
    int UpdateTabName(QTabBar* tabcontrol, fileinfoclass* document);
    // The tab control of the active edit view.
    QTabBar* GetCurrentTabControl();
    // The document shown in the current tab control's current tab, null for none.
    fileinfoclass* GetCurrentDocument() override;
    // The open document of that file (exact comparison, canonical when the file exists), null for none.
    fileinfoclass* FindOpenDocument(const QString& name, QTabBar** tabcontrol);
    // Flag 1: through the file-encoding dialog. `codepage` in: the encoding offered; out: the one chosen.
    int OpenFiles(QObject* sender, const QString* folder, int flags, int* codepage, const QString* file);
    void UpdateFirstLastTabButtons(QTabBar* tabcontrol);
    int ShowDocumentResults(fileinfoclass* document, int flags);
    // Opens a document of the command line, a later start or the last session in a new tab (a code page
    // of 0 detects it); 2 when the user declined, negative when it could not be opened.
    int OpenDocumentInNewTab(const StrStoreW& name, int32_t codepage, int32_t flags);
    // The texts of documents opened behind the others go into the editor one a turn of the event loop,
    // unless showing or asking for one has put it in first.
    void ScheduleTextHandOver();
    void FileNewClick();
    void FileOpenClick(QObject* sender);
    void TabControlChange(QTabBar* tabcontrol);
    void RzTabControl1MouseDown(QTabBar* tabcontrol, QMouseEvent* event);
    void ViewNextDocumentClick();
    void ViewPreviousDocumentClick();
    void FirstTabBtnClick();
    void LastTabBtnClick();
    void LMDEditEnter(platform::EditView* view);
    void EditorPopupOpenFileClick();

    // Saving, closing, reloading and change detection.
    int SaveFileTab(QTabBar* tabcontrol, fileinfoclass* document, int flags, const QString* folder);
    int SaveTabAtIndex(QTabBar* tabcontrol, int index, int flags, const QString* folder);
    int SaveALLFiles();
    int SaveAllTabFiles(QTabBar* tabcontrol);
    int CloseFileTab(QTabBar* tabcontrol, fileinfoclass* document, int flags);
    int CloseTabAtIndex(QTabBar* tabcontrol, int index, int flags);
    int CloseAllTabFiles(QTabBar* tabcontrol, int flags);
    // Closes every document (mode bits 1 remember, 2 never ask, 8 no placeholders); 1 when cancelled.
    int CloseALLFiles(int mode) override;
    void SetFileSaved(fileinfoclass* document);
    void SetFileChanged(fileinfoclass* document);
    // 0 reloaded, 1 no document, 2 cannot be reloaded, 3 Don't Reload, 4 cancelled, 5 the reload failed.
    int ReloadFile(fileinfoclass* document, int flags);
    int CheckFilesChangedOnDisk(int flags) override;
    void DocumentModifiedNotification(platform::EditDocument* editdocument, bool modified);
    void FileSaveClick(QObject* sender);
    void FileSaveAsClick();
    void FileSaveCopyClick();
    void FileSaveAllClick();
    void FileCloseClick();
    void FileCloseAllClick();
    void FileCloseCompleteClick();
    void FileReloadClick();
    void FileReloadAllClick();
    void EditUndoLastMajorChangeClick();
    void EditRedoLastMajorChangeClick();

    // Modified as every caller must see it: edited, marked changed, or its file vanished from disk.
    bool IsDocumentModified(fileinfoclass* document);
    // The document of a tab, its full name (the path, "[Untitled]" or the web address) and its edit
    // document; null or empty for none.
    fileinfoclass* GetTabDocument(QTabBar* tabcontrol, int index);
    QString TabDocumentName(QTabBar* tabcontrol, int index);
    platform::EditDocument* TabEditDocument(QTabBar* tabcontrol, int index);
    // The current tab's edit document (null without one) and whether any open document is unsaved.
    platform::EditDocument* CurrentEditDocument();
    bool AnyDocumentUnsaved();
    TFileDialog& OpenDialog();
    TFileDialog& SaveDialog();
    TFileEncodingDlg& EncodingDialog();

    // What later parts of the window provide; empty until then. A web address to download into a new
    // tab (0 when the transfer started); adding to the recent files and folders.
    std::function<int(AddNewFileTabParmClass&)> startwebdownload;
    std::function<void(const StrStoreW&, int32_t, uint8_t)> addtorecentlists;

private:
    QTabBar* GetCurrentTabControlQuiet() const;
    fileinfoclass* GetCurrentDocumentQuiet();
    void AttachDocumentToView(platform::EditView* view, fileinfoclass* document);
    int SaveFileAs(QTabBar* tabcontrol, fileinfoclass* document, int flags, const QString* folder,
                   TFileEncodingDlg* encoding);
    // The file dialogs (FileCommandsInternal.h).
    filecommands::State& FileState();
    std::shared_ptr<filecommands::State> filestate;

public:
    // --- end of opening, saving, closing and reloading ---

    // --- Open from the web, the update check and About ---
    void ConnectWebCommands();
    void FileOpenFromTheWebClick();
    // The request's local file becomes the temporary folder's `name`; flag 2 works on a copy (the caller
    // keeps its request), else the request is taken over. 0 started, -1 no request, -2 not started (the
    // request is freed), -3 no copy.
    int StartWebOpen(fileinfoextraclass* request, const QString& name, int flags);
    // Pages opened in new tabs open in the order they were asked for: a finished one waits for those
    // before it (OpenFetchedNow opens one at once).
    int OpenFetchedDocument(fileinfoextraclass* request) override;
    int OpenFetchedNow(fileinfoextraclass* request);
    // At the end: pages still waiting for their turn are not opened, their records go to the finished list.
    void ReleaseWaitingWebOpens();
    int FetchFromWeb(fileinfoextraclass& record) override;
    void CheckForUpdates(int flags) override;
    void CheckForUpdates(QObject* sender, int flags);
    void UpdateCheckFinished(QObject* client);
    void UpdateCheckTimedOut(QObject* timer);
    void HelpAboutQuorinClick(QObject* sender);
    void HelpCheckVersionClick(QObject* sender);
    void FreeUpdateCheck();
    // What the update check keeps while it runs (UpdateCheckState.h), made when first asked for.
    struct UpdateCheckState& UpdateCheck();
private:
    std::shared_ptr<struct UpdateCheckState> updatecheckstate;
public:
    // --- end of open from the web, the update check and About ---

    // --- recent lists, templates, dropped files ---
    void ConnectRecentListCommands();
    void ConnectTemplateCommands();
    // Keeps a file (exact path) and its folder at the front of the recent lists, the code page with the
    // file when above 0; the signature is not kept. An empty name does nothing.
    void AddToRecentLists(const QString& name, int32_t codepage, uint8_t signature);
    // The recent files submenu and the Open button's drop-down; 1 built, 0 not.
    int BuildRecentFilesMenu(const StringArrayStoreW& list);
    int BuildRecentFolderMenu(const StringArrayStoreW& list, bool saving);
    int BuildOpenFromRecentFolderMenu(const StringArrayStoreW& list);
    int BuildSaveAsToRecentFolderMenu(const StringArrayStoreW& list);
    void FileOpenFromRecentFolderPopup();
    void FileSaveAsToRecentFolderPopup();
    // The entry at `index`; through the file-encoding dialog (its code page offered) when asked.
    void OpenRecentFile(int32_t index, bool withEncoding);
    void OpenFromRecentFolder(const QString& folder);
    void SaveAsToRecentFolder(const QString& folder);
    void ClearRecentFiles();
    void ClearRecentFolders();
    // The recent submenus are enabled only with entries to show.
    void UpdateRecentMenuStates();
    void TemplateItemClick(const QString& path);
    void RefreshTemplates();
    void ShowTemplatesHelp();
    // Local files dropped on the window or an edit view: folders passed over, the last one selected.
    void OpenDroppedFiles(const QStringList& files);
    // An edit view opens the files dropped on it as documents.
    void TakeFileDrops(platform::EditView* view);

    // --- printing ---
    void ConnectPrintCommands();
    // What Print and Preview print: the focused edit view when it is one that prints (the two edit views,
    // the results message view) and shows text, else the current document's view.
    platform::EditView* PrintableView();
    // "<document> - Tagsmith Lite", "Message from <document> - Tagsmith Lite" or "Tagsmith Lite"; an
    // address without its user name and password.
    QString PrintTitle(platform::EditView* view);
    platform::EditPrinter& SetUpPrintTask(platform::EditView* view);
    void FilePrintClick();
    void FilePrintPreviewClick();
    void LMDPrintPreviewDialog1Show(QWidget* preview);
    void LMDPrintPreviewDialog1Close(QWidget* preview);
    void FilePrintOptionsSubmenuPopup();
    void FilePrintLineNumbersClick();
    void FilePrintHiddenTextClick();
    void FilePrintSpecialCharsClick();
    void FilePageSetupClick();
    void FilePrinterSetupClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildWidgets();
    void BuildStatusBar();
    void BuildBookmarkItems();
    void ReadSearchOptions();
    void ReleaseEditorKeys();
    // An edit view's caret moved (1) or its modified state changed (2).
    void EditStatusChanged(platform::EditView* view, int changes);
    void EnableCommands();
    bool FocusInEditorsOrResults() const;
    void TriggerIfEnabled(const char* name);
    // The frame's parts of ApplyViewOptions.
    void ApplyEditViewSettings();
    void ApplyEditViewSettingsOf(platform::EditView* view);
    // A document view in an editor panel, below its tab control.
    platform::EditView* NewDocumentView(QWidget* panel, const char* name);
    // What the window's construction gives each document view, for one made after it.
    void SetUpLateDocumentView(platform::EditView* view);
    bool windowbuilt = false;
    // The view options were applied again after the window was built.
    bool editviewsettingsapplied = false;
    // The keys the window's commands took from the edit views when it was built.
    QList<int> releasedkeys;
    void ApplyFullScreen();
    void ApplySplitView();
    void BuildTemplateMenu();
    bool FrameEventFilter(QObject* watched, QEvent* event);
    bool menubardraggable = true;
    // The command whose Alt key a key event is, when the menu bar also has that letter; null otherwise.
    QAction* AcceleratorOverMnemonic(QObject* watched, QEvent* e) const;
    // Fills the shutdown sequence's steps that belong to the window.

    IdleDispatcher* idle = nullptr;
    mutable std::shared_ptr<struct StatusBarState> statusbarstate;
    mutable std::shared_ptr<struct ClipboardState> clipboardstate;
    bool closing = false;       // a close query runs: no second one meanwhile
    bool closeaccepted = false;
    bool shown = false;
    bool layoutrestored = false;
    int idleruns = 0;
    QTimer* putoffwork = nullptr;
    bool putoffdone = false;
    // The start-up benchmark's hooks at the first idle time (environment variables; nothing otherwise).
    void StartupBenchHooks();
};

// The main window once it exists, else null.
extern QPointer<TQuorinQEForm> QuorinQEForm;
