// The window's configuration commands: the options dialog, the editor options, the about box, and the
// layout and icon files read while the window starts.
#pragma once

namespace mirex {

class TfrmMain;

// Connects sciActions, sciOptions and hlpAbout, and gives the window its menu-layout hook and the
// loader step that reads the icon strip, the icon cache and the program menus.
void InstallConfigCommands(TfrmMain& form);

} // namespace mirex
