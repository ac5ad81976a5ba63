// The configuration's plain keys, declared once: the section and key, the setting each fills, its
// default and when it is written; and the text form in which [ShortCuts] keeps a shortcut. The reading
// and writing (ini_man) and the options dialog's controls all go by this table.
#pragma once
#include "settings.h"

#include <QKeySequence>
#include <QString>
#include <span>
#include <variant>

namespace mirex {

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

// Shortcut text as the configuration stores it ("Ctrl+Shift+O", "Ctrl+Enter", "BkSp") and back.
QString ShortCutToText(const QKeySequence& key);
QKeySequence TextToShortCut(const QString& text);

} // namespace mirex
