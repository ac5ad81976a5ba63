// The bits of the interface flag words that the main window's frame reads and the View menu flips: what
// is shown (toolbars, panels, gutter bars), how the edit views behave, split view and full screen. The
// words are stored as they are, so the values never change. Named here once for the frame and its tests.
#pragma once

#include <qnamespace.h>

#include <cstdint>

// interfaceclass::interfaceflags40
namespace view40 {
inline constexpr uint32_t ResultsInFullScreen = 0x1;
inline constexpr uint32_t WordWrap = 0x2;
inline constexpr uint32_t MainToolbar = 0x4;
inline constexpr uint32_t StatusBar = 0x8;
inline constexpr uint32_t LineNumbers = 0x80;
inline constexpr uint32_t Gutter = 0x100;
inline constexpr uint32_t WrapRuler = 0x200; // the right margin line
inline constexpr uint32_t Results = 0x400;
inline constexpr uint32_t FullScreen = 0x800;
inline constexpr uint32_t ResourceWindowTop = 0x2000;
inline constexpr uint32_t SplitView = 0x8000;
inline constexpr uint32_t CursorBoundToChars = 0x20000;
inline constexpr uint32_t WrapAtRuler = 0x200000; // else at the window
inline constexpr uint32_t HorizontalSplit = 0x400000; // views above each other, else side by side
inline constexpr uint32_t AutoIndent = 0x800000;
inline constexpr uint32_t BackspaceUnindents = 0x4000000;
inline constexpr uint32_t UseTabs = 0x20000000;
} // namespace view40

// interfaceclass::flags2v45
namespace view2v45 {
inline constexpr uint32_t SpecialSymbols = 0x8;
inline constexpr uint32_t LinkInfoPanel = 0x10000;
inline constexpr uint32_t EditorToolbar = 0x8000000;
} // namespace view2v45

// interfaceclass::flags3
namespace view3 {
inline constexpr uint32_t KeepBlanks = 0x1;
inline constexpr uint32_t HorizontalRuler = 0x2;
inline constexpr uint32_t VerticalRuler = 0x4;
inline constexpr uint32_t MessageWindow = 0x20;
inline constexpr uint32_t LiveSpelling = 0x80;
inline constexpr uint32_t WrapSymbol = 0x100;
inline constexpr uint32_t LargeIcons = 0x2000;
inline constexpr uint32_t FileToolbar = 0x4000;
inline constexpr uint32_t StrongAndEm = 0x4000000; // Ctrl+B and Ctrl+I insert strong and em
} // namespace view3

// interfaceclass::flags4
namespace view4 {
inline constexpr uint32_t DragDropMenu = 0x1;
inline constexpr uint32_t LockToolbars = 0x4;
inline constexpr uint32_t FoldBar = 0x400;
inline constexpr uint32_t BookmarkBar = 0x800;
inline constexpr uint32_t HighlightLine = 0x100000;
inline constexpr uint32_t TagsMenu = 0x8000000;
} // namespace view4

// The help topics of the frame's commands, files of the program's help folder.
namespace helptopic {
inline constexpr const char16_t* GettingStarted = u"getting_started.htm";
inline constexpr const char16_t* Tools = u"tools.htm";
inline constexpr const char16_t* HtmlTidyTool = u"html_tidy_tool.htm";
} // namespace helptopic

// Which part of the window a dock request is for, and what asks to dock there (DefaultDockedSize).
enum class DockSite { MenuBar, EditorToolbar, EditorsTopBottom, EditorsLeftRight, BesideResults };
enum class DockedBar { Other, EditorToolbar, MessagePanel, WebBrowser, Shell };

// Whether a dock takes a bar.
bool DockAccepts(DockSite site, DockedBar bar);
// The window's areas where a bar may dock, by those rules: for a toolbar the top area is the dock beside
// the menu bar, the bottom one the editors' bottom dock, the sides the editors' side docks; for a panel
// the top and bottom areas are the editors' top and bottom docks.
Qt::ToolBarAreas ToolBarAreasFor(DockedBar bar);
Qt::DockWidgetAreas DockWidgetAreasFor(DockedBar bar);
// The size a dockable panel takes when it is newly docked: `area` is the client height of the form (menu
// bar dock), or the height or width of the editors area, or the width of the results panel.
int DefaultDockedSize(DockSite site, DockedBar bar, int area);

class TQuorinQEForm;
// The help and link commands, the dock popup and the docked panel's default size (FrameDocks.cpp).
void ConnectFrameHelpAndDocks(TQuorinQEForm* form);
