// How every setting moves between the ini file and the running program: the whole configuration read
// into the window and written back from it, and the window-free reading and writing of the key table.
// Where the file lives is config_files'; the keys are declared once, in the table of config_keys.
#pragma once
#include "action_table.h"
#include "config_files.h"
#include "config_keys.h"
#include "dialog_filter.h"
#include "ini_file.h"
#include "settings.h"

namespace mirex {

class TfrmMain;

// Every key from the file into the program (missing keys take their defaults), and back.
void ReadConfiguration(TfrmMain& form);
// The window's normal placement and its maximised state into the settings (while it is shown).
void StoreWindowPlacement(const TfrmMain& form);
// False when writing failed (the user has been told).
bool WriteConfiguration(TfrmMain& form);

// The parts that need no window: the key table between an ini file and the settings.
// `first` marks the first read of a run (the working folder is read only then).
void ReadSettings(const IniFile& ini, TSettings& s);
void WriteSettings(IniFile& ini, const TSettings& s);
// The default settings of this run: the table's, and the running version, the current folder, the
// Tidy program found and the editor settings file; LeaveAttributes as the file holds it.
TSettings DefaultSettings();

// The open/save filter from [DialogExt]; changes the extension lists of the languages it names in
// `languages`.
// Its form is the stored one: "Caption (*.a;*.b)|*.a;*.b|Caption|*.c|...", caption and masks in turns.
QString BuildDialogFilter(const IniFile& ini, std::vector<TLanguageRow>& languages);

} // namespace mirex
