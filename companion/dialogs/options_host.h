// What the options dialogs need of the window whose settings they edit: the window itself (they stand
// over it, and the menu page shows and hides the entries of its main menu), the editor whose look they
// set, the window's commands and their shortcuts, the configuration file read again or written, the
// settings applied again, and the external programs' menu entries with their icons. The main window
// implements it.
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>

#include <vector>

class QAction;
class QMainWindow;

namespace platform {
class EditView;
}

namespace mirex {

class TOptionsHost {
public:
    virtual ~TOptionsHost() = default;

    virtual QMainWindow& OptionsWindow() = 0;
    virtual platform::EditView& OptionsEditor() = 0;

    // A command by name (nullptr when there is none), every command in the window's order, and the
    // shortcut a command had before the configuration changed it.
    virtual QAction* Action(const QString& name) const = 0;
    virtual const std::vector<QAction*>& Actions() const = 0;
    virtual QKeySequence DesignShortcut(const QString& name) const = 0;

    // Every key from the configuration file into the program again, and the program's settings into the
    // file (false when writing failed; the user has been told).
    virtual void ReadConfigurationFile() = 0;
    virtual bool WriteConfigurationFile() = 0;
    // Every setting applied again to the interface; `reloadTree` also rebuilds the file tree.
    virtual void ApplyConfiguration(bool reloadTree) = 0;
    // The tray icon shown or hidden as ShowInTray says.
    virtual void ApplyTraySetting() = 0;

    // The external programs' menu entries made again from the settings, their icons taken from the
    // program files; and the icon the entries of a program slot (0..7) show (null for none).
    virtual void RebuildProgramMenus() = 0;
    virtual QIcon ProgramIcon(int slot) = 0;
};

} // namespace mirex
