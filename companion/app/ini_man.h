// Where the companion's configuration lives and how every setting moves between the ini file and the
// running program. The settings are declared once, in the key table of ini_man.cpp.
#pragma once
#include "action_table.h"
#include "dialog_filter.h"
#include "ini_file.h"
#include "settings.h"

#include <QKeySequence>
#include <span>
#include <variant>

namespace platform { class EditView; }

namespace mirex {

class TfrmMain;

// Sets ExeFolder and the configuration folder: $XDG_CONFIG_HOME/mirex2/ unless a "-INI:" parameter
// (the last one) names an existing folder.
void ParseConfigDirSwitch(const QStringList& arguments);
// The ini file's full path in the configuration folder: "mirex2_" + user name + ".ini", or
// ExeFolder + "mirex2.ini" when the folder cannot take a new file.
QString GetConfigFileName();
// The ini file's path with its extension replaced (".mirex", ".todo", ".menu", ".sci", ".bmp", ".ck").
QString CompanionFile(const QString& extension);

// The editor's look in the editor settings file (".sci"): font, colours, wrapping, caret line and line
// numbers. Saving keeps the file's other lines; false when it cannot be written.
bool SaveEditorSettings(const TfrmMain& form, const QString& path);
void LoadEditorSettings(TfrmMain& form, const QString& path);

// The settings Scintilla keeps per document (tab and indent width, tabs or blanks, indent keys, white
// space shown), for the document the view shows now; run whenever the view is given another document.
void ApplyDocumentSettings(platform::EditView& view, const TSettings& s);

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


// Shortcut text as the configuration stores it ("Ctrl+Shift+O", "Ctrl+Enter", "BkSp") and back.
QString ShortCutToText(const QKeySequence& key);
QKeySequence TextToShortCut(const QString& text);

// The user's name as the file name uses it (trimmed; "/" and NUL cannot appear in a file name).
QString ConfigUserName();

// One plain key of the configuration: where it lives, the setting it fills, its default, and when it
// is written.
using TSettingField = std::variant<bool TSettings::*, int TSettings::*, QString TSettings::*>;
// A text default is UTF-8; std::monostate marks a default worked out at run time (DefaultSettings).
using TSettingDefault = std::variant<std::monostate, bool, int, const char*>;
enum class TWritten {
    No,       // read only
    Yes,
    Shell,    // unless DontSaveShell
    SitePath, // when the tree has a site root (AsExplorer off), unless DontSaveShell
    Toolbars, // with the tool bars, when ConfigureToolbars in the file is on
};
struct TConfigKey {
    const char* Section;
    const char* Key;
    TSettingField Field;
    TSettingDefault Default;
    TWritten Written;
};
// Every plain key in file order ([Main] Version is written as the running version). Templates,
// browsers, history, shortcuts and [DialogExt] have rules of their own.
std::span<const TConfigKey> ConfigKeys();

} // namespace mirex
