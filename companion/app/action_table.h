// The main window's menus and commands as data (action_table.cpp), built into the window's action list
// and menus by TfrmMain. Each command keeps its name as objectName: [ShortCuts] and the tests find it by
// that name. The window and its commands connect handlers by name; the insert actions come from their
// own table (insert_actions.cpp) and join the list after these.
#pragma once

#include <QStringList>

#include <span>

namespace mirex {

enum class TActionKind {
    Menu,      // a menu: on the menu bar without a parent, a submenu of its parent, or a pop-up with "-"
    Item,      // a command of the action list, in its parent menu (none without a parent)
    Check,     // a command with a check mark
    Separator, // a line in its parent menu
};

struct TActionRow {
    TActionKind Kind;
    const char* Name;     // objectName; null for a separator
    const char* Parent;   // the menu it belongs to; null for a menu-bar menu or a command without a menu
    const char* Caption;  // UTF-8
    const char* ShortCut; // portable key text, or null
    const char* Category; // the command's category, or null for menus and separators
    const char* Opens;    // the menu an item opens, or null
};

// Every row, in menu order; a menu comes before its entries.
std::span<const TActionRow> MainActionTable();

// The eight template commands, by number - 1 ([Templates] Template01 ... Template08).
inline constexpr const char* kTemplateActionNames[8] = {"tplHTML",    "tplXHTMLS", "tplXHTMLT", "tplXHTMLF",
                                                        "tplXHTML11", "tplWML",    "tplCSS",    "tplRSS"};
// Their built-in captions, from the table.
const QStringList& TemplateCaptions();

} // namespace mirex
