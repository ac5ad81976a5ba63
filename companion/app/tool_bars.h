// mirex2's six tool bars: five in the container along the window's top (cbarMain, the main window's top
// tool-bar area here) and the document tool bar beside the editor; their "tbn" buttons, which point to
// the window's actions; their places and visibility in the configuration's tool-bar sections; the
// visibility commands and the lock. Which buttons a user hides is the layout file's business
// (layout_files), not this unit's.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class QToolBar;

namespace mirex {

class IniFile;
class TfrmMain;

// The tool bars inside the container, in design order, and the document tool bar outside it.
inline constexpr const char* kContainerToolbars[5] = {"ToolbarEdit", "ToolbarFormat", "ToolbarInsert",
                                                      "ToolbarAdvanced", "ToolbarForms"};
inline constexpr const char* kDocumentToolbar = "ToolbarDocument";

// One button of a tool bar: the action it runs and the short text it shows (null: the action's icon,
// else its caption). A row without an action is a separator.
struct TToolButtonRow {
    const char* Bar;
    const char* Action;
    const char* Text;
};
std::span<const TToolButtonRow> ToolButtonTable();

// The button's name: "tbn" and the action's name without its lower-case prefix ("actNewFile" ->
// "tbnNewFile"); a name that an earlier button of the same bar has takes the action's whole name
// ("entCopy" beside "edtCopy" -> "tbnEntCopy").
QString ToolButtonName(const QString& actionName, const QStringList& takenOnBar);

// The commands that take their pictures from the window's image list, in the list's order: each command
// of the tool bars once, in the order of the table above. The user's icon strip gives its n-th icon to
// the n-th of them, on its buttons and in the menus alike.
QStringList ImageListActions();
// Gives each of those commands the icon of the list at its place (a command past the list's end keeps
// its own); their buttons then show the picture instead of the short text.
void ApplyImageListIcons(TfrmMain& form, const std::vector<QIcon>& icons);

// Builds the six bars and their buttons and connects the visibility commands and the lock. Runs once
// every unit has made its actions; a button whose action does not exist is left out.
void CreateToolBars(TfrmMain& form);

QToolBar* ToolBar(const TfrmMain& form, const QString& name);

// The tool-bar sections ([ToolbarEdit] ... Left, Top, Width, Height, Visible; [ToolbarDocument]
// Visible) and the lock. Reading puts the container's bars into rows by Top and in each row by Left;
// writing covers the container's bars only (the document bar's key is read, never written) and
// happens only when [Main] ConfigureToolbars in the file is on, as the caller checks.
void ReadToolbarSections(TfrmMain& form, const IniFile& ini);
void WriteToolbarSections(const TfrmMain& form, IniFile& ini);

// Locked bars stay where they are: they cannot be dragged, and showing or hiding all of them is off.
void SetToolbarsLocked(TfrmMain& form, bool locked);

} // namespace mirex
