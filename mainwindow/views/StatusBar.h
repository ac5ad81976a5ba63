// The status bar's flag words and results (UpdateStatusBar, ShowStatusMessage, the modified-state tag)
// and the pure texts of the status bar and the caption, for the commands and tests that use them.
#pragma once

#include <QString>

// Results of ShowStatusMessage.
inline constexpr int kNoticeShown = 1;
inline constexpr int kNoticeHeld = 2;

// Flags of UpdateStatusBar.
namespace statusflag {
inline constexpr int Changed = 0x01;
inline constexpr int Unchanged = 0x02;
inline constexpr int ModifiedState = 0x04;  // one of the three from the two booleans
inline constexpr int InsertMode = 0x08;
inline constexpr int Position = 0x10;
inline constexpr int ReadOnly = 0x20;
inline constexpr int CurrentDocument = 0x40;
inline constexpr int NoDocument = 0x80;
} // namespace statusflag

// Bits of the status bar's record of the modified-state text shown.
namespace statustag {
inline constexpr int ReadOnly = 1;
inline constexpr int Changed = 2;
inline constexpr int Unchanged = 4;
} // namespace statustag

// The caption text for a shown document (full name, modified, read-only), or the product alone.
QString ComposeCaption(const QString* fullname, bool modified, bool readonly);
// SetStatusText's one-line form of a notice.
QString OneLineNotice(const QString& text);
