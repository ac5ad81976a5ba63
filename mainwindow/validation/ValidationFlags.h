// The flag words of the main window's validation commands (ValidateIt, GoToNextMessage, CopyResults,
// ValidateAll), for the commands and tests that pass them; the window's header does not need them.
#pragma once

// Flags of ValidateIt.
namespace validateitflag {
inline constexpr int Current = 0x01; // validate the current document
inline constexpr int Given = 0x02;   // validate the given document
inline constexpr int JobFlag = 0x04; // the engine job clears its bit 0x40000 (validateflag::Clear40000)
inline constexpr int NoFocus = 0x40; // leave the focus where it is afterwards
} // namespace validateitflag

// Flags of GoToNextMessage.
namespace nextflag {
inline constexpr int AllMessages = 0x01;       // every kind of message (the same as not ErrorsAndWarnings)
inline constexpr int ErrorsAndWarnings = 0x02; // only errors and warnings
inline constexpr int AfterValidation = 0x04;   // passed after a validation; changes nothing
inline constexpr int NoFocus = 0x40;           // leave the focus where it is
} // namespace nextflag

// Flags of CopyResults.
namespace copyflag {
inline constexpr int AllMessages = 0x2;
inline constexpr int SelectedMessage = 0x8;
} // namespace copyflag

// Flag of ValidateAll: no results box afterwards.
inline constexpr int kValidateAllNoBox = 0x1;
