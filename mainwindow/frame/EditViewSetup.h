// The edit views' look and behaviour from the settings, in one place: what every view gets when it is
// made (SetupEditView), the gutter, special characters and tab widths (ApplyEditViewOptions), the font and
// colours (ApplyEditViewFontAndColors), binding a document to a view, the tab controls' and results
// views' looks, the new-document templates of a folder and sorting the selected lines. The window calls
// these at construction, whenever the settings change and when it shows another document.
#pragma once

#include "StrStoreW.h"
#include "TextTools.h"
#include "WindowFlags.h"

#include <cstdint>
#include <functional>

class PointerArrayManagerW;
class QTabBar;
class QTabWidget;
class QTreeView;
class QWidget;
namespace platform {
class EditDocument;
class EditView;
} // namespace platform

// Which settings ApplyEditViewOptions applies.
namespace editviewpart {
inline constexpr int32_t All = 0;
inline constexpr int32_t Gutter = 1;
inline constexpr int32_t SpecialCharacters = 2;
inline constexpr int32_t TabsAndIndents = 3;
} // namespace editviewpart

// Flags of ApplyEditViewFontAndColors.
namespace editviewlook {
inline constexpr int32_t Document = 0x1;       // the document views' font and colours
inline constexpr int32_t ResultsMessage = 0x4; // the results message view's (wins over Document)
} // namespace editviewlook

// Setting bits the view setup reads.
namespace editviewbit {
inline constexpr uint32_t LineNumbers = 0x80;      // interfaceflags40: line-number bar
inline constexpr uint32_t Gutter = 0x100;          // interfaceflags40: the gutter with all its bars
inline constexpr uint32_t FoldBar = 0x400;         // flags4: fold bar (and no right padding of the numbers)
inline constexpr uint32_t BookmarkBar = 0x800;     // flags4: bookmark bar
inline constexpr uint32_t SpecialChars = 0x8;      // flags2v45: tabs, spaces and line breaks shown
inline constexpr uint32_t WrapSigns = 0x100;       // flags3: wrap signs in the line-number bar
inline constexpr uint32_t KeepBlanks = 0x1;        // flags3: Enter keeps white space at the line's end
inline constexpr uint32_t AutoIndent = 0x800000;   // interfaceflags40: Enter indents as the line above
inline constexpr uint32_t BackspaceUnindents = 0x4000000; // interfaceflags40
inline constexpr uint32_t UseTabs = 0x20000000;    // interfaceflags40: indentation with tab characters
} // namespace editviewbit

// Widths a view takes; others are refused and the settings fall back to 4 and 1.
inline constexpr int32_t kMaxTabWidth = 64;

void SetupEditView(platform::EditView* view, int32_t kind);
// -1 for a null view or without the program object, else 0.
int ApplyEditViewOptions(platform::EditView* view, int32_t part);
void ApplyEditViewFontAndColors(platform::EditView* view, int32_t flags);
// Binds a document to a view; a document of more characters than the precise-scroll-bar limit gets a
// view without precise scroll bars.
void AttachDocumentToView(platform::EditView* view, platform::EditDocument* document);

// Flags of SetupDocumentTabControl and SetTabControlLook.
namespace tablook {
inline constexpr int32_t Construct = 0x1;     // a document tab control when the window is built
inline constexpr int32_t Colours = 0x2;       // its colours (also after a settings change)
inline constexpr int32_t ResultsPages = 0x8;  // the results page control
inline constexpr int32_t MainPages = 0x10;    // the main page control
} // namespace tablook
int SetupDocumentTabControl(QTabBar* tabcontrol, int32_t flags);
int SetTabControlLook(QTabWidget* pages, int32_t flags);
// A results tree's look: row selection, single selection, indent 19, rows of `itemheight` (18 when it is
// not positive). -1 for a null tree.
int SetupResultsTreeView(QTreeView* tree, int32_t flags, int32_t itemheight);

// The names (without ".txt") of the template files a pattern such as "<folder>/*.txt" finds, as StrStoreExW
// entries inserted in order without regard to case; folders are skipped. Returns 0.
int ListDocumentTemplates(PointerArrayManagerW& sorted, const StrStoreW& pattern);

// Flags of SortSelectedLines.
namespace sortflag {
inline constexpr int32_t CaseSensitive = 0x1;
inline constexpr int32_t Descending = 0x2;
} // namespace sortflag
// Runs a text tool on the view's selection: the tool sees the selected text once, the selection is
// replaced as one undoable edit when the tool changed it (and stays selected), and the tool's notice shows
// in green. The busy cursor shows meanwhile. False without a view or a selection.
bool RunTextToolOnView(platform::EditView* view, const std::function<texttools::Result(const QString&)>& tool);
// Sorts the view's selected lines as one edit and shows the count in green; nothing without a selection.
void SortSelectedLines(platform::EditView* view, int32_t flags);
