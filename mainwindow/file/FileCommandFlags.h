// The flag words of the main window's closing and reloading commands (CloseFileTab, CloseTabAtIndex,
// CloseAllTabFiles, ReloadFile), for the commands that pass them; the window's header does not need them.
#pragma once

// Flag of ReloadFile: no Cancel button in the question.
inline constexpr int kReloadNoCancel = 0x1;

// Flags of CloseFileTab (and CloseTabAtIndex).
namespace closeflag {
inline constexpr int NoCancel = 0x1;          // no Cancel button in the question
inline constexpr int NeverAsk = 0x2;          // close without saving
inline constexpr int NoNotice = 0x4;          // no status-bar notice
inline constexpr int Remember = 0x8;          // add the file name to the open-files list
inline constexpr int AllPart = 0x10;          // part of closing all: no re-selection of a neighbour
inline constexpr int Batch = 0x20;            // part of a batch (tab removal and re-selection flag 4)
inline constexpr int NoRefill = 0x40;         // no placeholder in an emptied tab control
inline constexpr int Quiet = 0x1000;          // no notice, quiet re-selection and tab removal
inline constexpr int ReselectBehind = 0x2000; // re-selection without activating the editor page
inline constexpr int SaveUnasked = 0x4000;    // save a modified document without asking
inline constexpr int OfferSaveAll = 0x8000;   // a "Save All" button in the question
} // namespace closeflag

// Flags of CloseAllTabFiles.
namespace tabcloseflag {
inline constexpr int NoRefill = 0x1; // no placeholder afterwards
inline constexpr int Remember = 0x2; // the closed files go to the open-files list
inline constexpr int NeverAsk = 0x4; // close without saving
} // namespace tabcloseflag
