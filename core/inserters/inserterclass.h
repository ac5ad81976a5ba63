// The five inserters of quorin as the program object holds them: kind, names, the toolbar position values
// and configuration file that the settings keep. Reading the configuration files and building the menus
// and toolbars are separate work that builds on this record.
#pragma once

#include "PointerArrayManagerW.h"
#include "StrStoreW.h"

#include <cstdint>
#include <memory>

class QToolBar;

namespace inserterkind {
inline constexpr int32_t Tag = 1;
inline constexpr int32_t CSS = 2;
inline constexpr int32_t PHP = 4096;
inline constexpr int32_t User = 8192;
inline constexpr int32_t JavaScript = 0x4000;
} // namespace inserterkind

class inserterclass {
public:
    inserterclass();
    ~inserterclass();
    inserterclass(const inserterclass&) = delete;
    inserterclass& operator=(const inserterclass&) = delete;

    int32_t top = 0;
    int32_t left = 0;
    int32_t width = 200;
    StrStoreW configfile;
    StrStoreW key;
    StrStoreW caption;
    StrStoreW toolbarname;
    int32_t kind = -1;
    std::unique_ptr<PointerArrayManagerW> items; // ticlass, once a configuration has been loaded
    QToolBar* toolbar = nullptr;                 // owned by the main window while it exists

    // The default configuration file name of this inserter's kind, empty for an unknown kind.
    const char16_t* DefaultFileName() const;
};

// Creates the five inserters in their fixed order (Tag, CSS, User, JavaScript, PHP) into `list`, whose
// delete callback deletes inserterclass objects (installed here when missing).
void CreateDefaultInserters(PointerArrayManagerW& list);

// Flag of SetInserterFileNames: every inserter whose configuration file is empty or "\" gets the
// per-user data folder and its default file name. Returns 0. (Toolbar flags belong to the main window's part.)
inline constexpr int kInserterDefaultNames = 0x1;
int SetInserterFileNames(PointerArrayManagerW* list, int flags);
// The same with the per-user data folder given (the settings reader of a program object other than
// `theprogram`).
int SetInserterFileNames(PointerArrayManagerW* list, int flags, const QString& datafolder);

// With flag 1, the first inserter of that kind; null otherwise.
inserterclass* FindInserterByKind(PointerArrayManagerW* list, int32_t kind, int flags);

// Deletes an inserterclass; the list callback.
bool DeleteInserterItem(void* item);
