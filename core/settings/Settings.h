// quorin's settings in the registry: one table of every stored value (key, name, type, member, default),
// shared by the reader, the writer, the defaults of the program object and the tests; ReadSettings and
// WriteSettings over it; the first-run and update-reminder decisions; the editor font choice.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>

class prgclass;
class QWidget;

enum class SettingKind {
    Integer,   // 32-bit registry integer; a decimal string is accepted when read
    Flags,     // a flag word, stored as an integer
    Boolean,   // an integer 0 or 1
    String,    // a registry string
    Placement, // window placement text, a string
    IntList,   // integer-list text, a string
    FontName,  // the editor font: name, size and style
    FontSize,
    FontStyle,
};

// Which member object of the program object a row belongs to.
enum class SettingOwner { Volatile, Interface, Config, Tools, Inserter };

// A row's default: a number, a text, or "worked out elsewhere" (screen size, font choice, program folder).
using SettingDefault = std::variant<std::monostate, int64_t, const char16_t*>;

struct SettingDef {
    const char16_t* key;  // below the settings key; u"" is the settings key itself
    const char16_t* name; // for inserter rows: the part after the inserter's key ("Top", "ConfigFileV90")
    SettingKind kind;
    SettingOwner owner;
    // The member inside its owner object: int32_t, uint32_t, StrStoreW (also the text of a StrStoreExW),
    // or for the font rows the prgconfigclass itself.
    void* (*member)(void* owner);
    SettingDefault defaultvalue;
    bool written; // WriteSettings stores it again; the others are only created with their default
    // Applied to a number after it was read (the stored value is left as it is).
    int32_t (*clamp)(int32_t) = nullptr;
};

// Every value ReadSettings handles, in reading order.
std::span<const SettingDef> SettingsTable();

// Gives an owner object the defaults of its rows.
void ApplySettingDefaults(SettingOwner owner, void* object);

// What ReadSettings asks the outside world; tests replace it.
struct SettingsEnvironment {
    std::function<bool(const QString&)> fontinstalled; // default: the font database
};

// The program object's settings from the registry, into `program` (default: theprogram). True when every
// read succeeded; false ends the start-up with exit code 1.
bool ReadSettings();
bool ReadSettings(prgclass& program, const SettingsEnvironment& env = {});

// Stores the settings marked as written and the file-type table, in one transaction. True when every
// write succeeded. After a ReadSettings only the values changed since are stored, and of a flag word only
// the bits changed since (the others as stored now): another running instance's changes stay.
bool WriteSettings();
bool WriteSettings(prgclass& program);

// Drops what ReadSettings recorded for `program` (its destructor does).
void ForgetReadSettings(const prgclass& program);

// Before the settings are stored at the exit: waits a bounded time (shutdownwritewaitms) for another
// process that holds the settings database locked; while it stays locked, a box says so and offers to
// retry or to exit without saving the settings. True when the settings can be stored; false when the user
// chose to go without them (writes of this run then fail at once instead of waiting). Every write of the
// rest of the exit waits no longer than that either.
bool WaitForSettingsDatabase(QWidget* owner, int waitms = 3000);

// WriteSettings for the shutdown: a failure is told to the user once per run (the close goes on).
bool WriteSettingsAtShutdown(QWidget* owner);
bool WriteSettingsAtShutdown(prgclass& program, QWidget* owner);


// The editor font's default: "Consolas" 11 when installed, else "Courier New" 10.
struct FontChoice {
    QString name;
    int32_t size;
};
FontChoice DefaultEditorFont(const std::function<bool(const QString&)>& installed);

// The update reminder is due when today is before the last check or 14 days or more after it.
bool UpdateReminderDue(int32_t today, int32_t lastcheck);
