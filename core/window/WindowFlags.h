// Flag words of the main window's operations that the core and the window's own parts pass: the status
// notice, the message box, the interface refresh, opening and selecting tabs, closing all documents and
// going to a validator message. They live here so that every caller, in the core as in the window, names
// the same bits.
#pragma once

#include <cstdint>

// Flags of ShowStatusMessage.
namespace noticeflag {
inline constexpr int Clear = 0x01;
inline constexpr int Red = 0x02;
inline constexpr int Green = 0x04;
inline constexpr int Navy = 0x08;
inline constexpr int Beep = 0x10;
inline constexpr int Popup = 0x20;
inline constexpr int UpdateNotice = 0x40;  // remember as the last update notification
inline constexpr int UpdateBox = 0x80;     // with UpdateNotice: a box when it is new
inline constexpr int Colours = Red | Green | Navy;
} // namespace noticeflag

// Flags of ShowMessageBox.
namespace boxflag {
inline constexpr int Error = 0x001;  // also echoed in red on the status bar
inline constexpr int Information = 0x002;
inline constexpr int Question = 0x004;
inline constexpr int NoStatusEcho = 0x100;
inline constexpr int NoDialog = 0x200;
inline constexpr int ReturnButton = 0x400;
} // namespace boxflag

// Flags of UpdateInterface: which parts of the menus, toolbars and buttons follow the settings again.
namespace uiflag {
inline constexpr int All = 0x1;                 // every bit of AllParts
inline constexpr int WrapRuler = 0x2;           // right-margin width of both edit views
inline constexpr int Documents = 0x4;           // the documents' update
inline constexpr int FontsAndColours = 0x8;     // the edit views' and the message view's fonts and colours
inline constexpr int ToolbarState = 0x10;       // the toolbar state after a tab opened or closed
inline constexpr int ValidateMenu = 0x20;       // rebuild the Validate submenu
inline constexpr int LineHighlight = 0x80;      // the message-line highlight and the menu checks
inline constexpr int SingleClickButton = 0x200; // the results panel's single-click button
inline constexpr int WindowBounds = 0x800;      // remember the normal window bounds
inline constexpr int SelectButton = 0x1000;     // the results panel's select-text button
inline constexpr int TemplateMenu = 0x2000;     // build the New from Template submenu
inline constexpr int ResetFonts = 0x4000;       // with FontsAndColours: the edit views start afresh
inline constexpr int ToolbarIcons = 0x8000;     // toolbar icon size
inline constexpr int Shortcuts = 0x40000;       // the bold and italic shortcuts
inline constexpr int Menus = 0x80000;           // the Drag and Drop and Tags menus shown or hidden
inline constexpr int TabControls = 0x100000;    // both document tab controls set up again
inline constexpr int ResultsFont = 0x200000;    // the results font and tree look
inline constexpr int Docks = 0x400000;          // the docks locked or unlocked as the setting says
inline constexpr int LiveSpelling = 0x1000000;  // the spell checker's live-spelling option
inline constexpr int MessageButton = 0x2000000; // the results panel's message-window button
inline constexpr int Repaint = 0x4000000;       // repaint both edit views
inline constexpr int UnlockDocks = 0x8000000;   // with Docks: the docks may be dragged whatever the setting
// What All stands for; 0x40, 0x100, 0x400, 0x10000 and 0x800000 are part of it but do nothing.
inline constexpr int AllParts = 0x3FF9FCE;
} // namespace uiflag

// Flags of AddNewFileTab (AddNewFileTabParmClass::flags).
namespace openflag {
inline constexpr uint32_t Untitled = 0x1;
inline constexpr uint32_t TypeFromAddress = 0x2;
inline constexpr uint32_t TakePendingWebData = 0x4;
inline constexpr uint32_t NoTypeQuestion = 0x8;
inline constexpr uint32_t DownloadHttp = 0x10;
inline constexpr uint32_t WebRequest = 0x20; // the block carries a finished web request in `webdata`
inline constexpr uint32_t NoValidation = 0x40;
inline constexpr uint32_t RetypeOnSave = 0x80;
inline constexpr uint32_t MoreFollow = 0x100;
inline constexpr uint32_t NotSelected = 0x200;
inline constexpr uint32_t NoRecent = 0x400;
inline constexpr uint32_t UntitledSaved = 0x800;
inline constexpr uint32_t Quiet = 0x1000;
inline constexpr uint32_t Placeholder = 0x2000;
inline constexpr uint32_t StayBehind = 0x4000;
} // namespace openflag

// Flags of SelectTab, SelectTabWork and SelectTabWithIndex.
namespace selectflag {
inline constexpr int ReportOnly = 0x1;        // passed on to the on-disk check that ends the selection
inline constexpr int AnswerIfCurrent = 0x2;   // answer 2 when the document's tab is already current
inline constexpr int Batch = 0x4;             // part of a batch of closes or opens; the selection itself ignores it
inline constexpr int NoActivate = 0x40;       // leave the editor page and the active control alone
inline constexpr int Quiet = 0x1000;          // no results summary, no modified-state notice
inline constexpr int KeepIndex = 0x2000;      // the tab control's index is already right
inline constexpr int Hide = 0x4000;           // hide the tab instead of showing it (implies NoActivate)
inline constexpr int AllowNesting = 0x8000;   // run even while another selection is in progress
inline constexpr int Changed = 0x10000;       // count the selection as a change of the current tab
inline constexpr int ThroughZero = 0x20000;   // go to tab 0 first
} // namespace selectflag

// Flags of ShowNotice: which box it shows.
namespace noticebox {
inline constexpr int NoMessages = 0x1;   // "There are no messages available."
inline constexpr int NotAvailable = 0x2; // "This feature is not yet implemented."
} // namespace noticebox

// Flag of CheckFilesChangedOnDisk: answer 1 for a changed file without asking the user.
inline constexpr int kDiskCheckReportOnly = 0x1;

// Modes of CloseALLFiles (the shutdown passes Remember | NoPlaceholders, plus NeverAsk to discard).
namespace closeallflag {
inline constexpr int Remember = 0x1;       // every closed file goes to the open-files list
inline constexpr int NeverAsk = 0x2;       // close without saving and without questions
inline constexpr int NoPlaceholders = 0x8; // leave the tab controls empty afterwards
} // namespace closeallflag

// Flags of LoadToolbarLayout and SaveToolbarLayout.
namespace layoutflag {
inline constexpr int KeepDocksUnlocked = 0x1; // do not lock the docks again as the setting says
} // namespace layoutflag

// Flags of GoToMessage.
namespace gotoflag {
inline constexpr int SelectedRow = 0x02;  // with FromList and no message: the selected row of the results list
inline constexpr int MakeCurrent = 0x08;  // only make the message current
inline constexpr int FromList = 0x10;
} // namespace gotoflag

// Kinds of SetupEditView.
namespace editviewkind {
inline constexpr int32_t Document = 0;     // the document views
inline constexpr int32_t Structure = 1;    // structure views (none in this edition)
inline constexpr int32_t ReadOnly = 2;     // views that show text to read (the results message view)
inline constexpr int32_t Progress = 0x20;  // the transfer progress window's view
} // namespace editviewkind
