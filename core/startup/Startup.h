// The program's start-up steps before the main window exists, the single-instance hand-over (sender
// side and the receiver's decoding), the command-line pre-processing and the exit codes of the process.
// The steps reach the rest of the program (settings, command queue, shell associations, splash) through
// the hooks of StartupContext, so they run the same in the program and in tests.
#pragma once

#include "Htmlquick.h"
#include "Options.h"
#include "StrStoreW.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class SingleInstance;
struct CrashRecord;
}
class NetworkConfigClassW;
class QTimer;
class QWidget;

// Exit codes of the process.
namespace exitcode {
inline constexpr int Normal = 0;
inline constexpr int SettingsFailed = 1;
inline constexpr int AssociationsRemoved = 6;
inline constexpr int HandedOver = 7;
inline constexpr int NoEngineLibrary = 8;
inline constexpr int EngineExportMissing = 9;
inline constexpr int EngineWindowOpen = 10;
inline constexpr int EngineTooOld = 11;
}  // namespace exitcode


// The name of the main program's per-user instance socket.
inline constexpr const char* kInstanceName = "quorin-editor";
// "Ask before running another instance", in the interface flags word "Flags2V45".
inline constexpr uint32_t kAskRunAnotherInstance = 0x10000000;

struct StartupContext {
    StrStoreW commandline;
    uint32_t* stateflags = nullptr;
    uint8_t* hascommandline = nullptr;
    int32_t* programruns = nullptr;
    const uint8_t* shuttingdown = nullptr;  // the receiver ignores hand-overs once it is set
    platform::SingleInstance* instance = nullptr;
    QWidget* applicationwindow = nullptr;

    std::function<bool()> readsettings;                              // false: exit code 1
    std::function<void(const QString& line, bool atFront)> queue;    // the command queue
    std::function<bool(uint32_t& value)> readflags2v45;             // the one value read before the settings
    // "-x" on the command line. Shell registration fills it; until it does, "-x" removes nothing and the
    // program still ends with exit code 6.
    std::function<void(QWidget* owner)> removeassociations;
    std::function<void()> showsplash;
};

// Joins main()'s arguments into the one command-line text the program parses: an argument holding a
// blank or a tab is wrapped in double quotes. An argument holding a double quote cannot be carried: it
// is left out and added to refused, so the caller can name it.
QString BuildCommandLine(const QStringList& arguments, QStringList* refused);

// Takes "-quietstart" (with the token after it) out of the command line and reads the batch switches.
void PreprocessCommandLine(StartupContext& context);

// Exit code for a LoadValidatorEngine result; stop is set when start-up ends there.
int ExitCodeForEngineResult(int result, bool& stop);

int PrepareStartup(StartupContext& context, bool& stop);
// 1 queued, 0 the shell associations were removed (the program then ends with 6).
int ProcessCommandLine(StartupContext& context, QWidget* owner, const QString& line);
// False when no instance is given or the line could not be delivered (then this start goes on).
bool PassCommandLineToInstance(platform::SingleInstance* instance, const QString& line);
// The engine's options window or configuration editor is open (asks it forward when raise is set).
bool EngineWindowOpen(bool raise);

// What travels over the instance socket: the sender's working folder and the line.
QByteArray EncodeHandOver(const QString& line, const QString& workingFolder);
bool DecodeHandOver(const QByteArray& message, QString& line, QString& workingFolder);
// A line of document names from another start, with relative names made absolute against its working
// folder; a line that begins with a switch is left as it is.
QString ResolveHandedOverLine(const QString& line, const QString& workingFolder);
// The receiver: decodes, resolves and queues (at the end) unless the program is shutting down.
void ReceiveHandOver(StartupContext& context, const QByteArray& message);

// The crash reporter's notify filter: an exception whose message is exactly "There is no default printer
// currently selected." or "Cannot open clipboard." is no crash; handled is cleared so it takes the ordinary
// handling. All others are left to the reporter.
void FilterCrashReport(const platform::CrashRecord& record, bool& handled);
// Installs FilterCrashReport as the crash reporter's notify filter (the entry does this first).
void InstallCrashFilter();

// The engine's spell-check entry point (identifier 30002); it lives with the spell checking (SpellCheck.h).
intptr_t SpellCheckCallback(const char16_t* text, int32_t flags);
// Hands the callback to the engine and fills the run-time state's network settings from it, which the
// update check then shares.
int ConnectEngineCallbacks(prgclass& program, bool& stop);
// The window's part of the last start-up step, run once the main window exists. Unset steps are skipped.
struct FinishStartupSteps {
    std::function<void(int flags)> refreshcaption;  // TQuorinQEForm::RefreshCaption, called with 0
    std::function<void()> updatemenuchecks;
    std::function<void()> clearformpointers;        // the editor-options and drag-and-drop window pointers
    // The first-run ("Getting Started") timer's handler, given the timer that fired.
    std::function<void(QTimer* timer)> firstruntimer;
    // Adds a line at the end of the command queue; unset: straight into the run-time state's queue.
    std::function<void(const QString& line)> queueatend;
};
// The interval of the first-run timer.
inline constexpr int kFirstRunTimerInterval = 120000;
// "Ask to check for updates periodically", in prgconfigclass::configflags40.
inline constexpr uint32_t kAskForUpdateChecks = 0x08000000;

// The last start-up step: caption and menu checks, the results views' images (from "ResultsPageControl" and
// "MessagesSheet" below the window), dropped files accepted, the first-run timer (bit 1 of stateflags; a
// child of the window named "FirstRunTimer", fired once) and "-CheckForUpdates" queued at the end when an
// update reminder is due, asked for and the start is not quiet. The instance socket already listens (it
// was opened before the settings were read), so nothing is created for it here. Returns 0.
int FinishStartup(prgclass& program, QWidget* mainwindow, const FinishStartupSteps& steps);

// The steps of the shutdown that belong to the main window and to other parts of the program.
// ShutDownEditor runs them in its one order; a step left unset is skipped (tests, parts not built yet).
struct ShutdownSteps {
    // Closes every document: flags 9, or 11 when a quit was requested (no questions). 1 when the user
    // cancelled, which stops the shutdown with nothing written.
    std::function<int(int flags)> closeallfiles;
    // The search dialog's four option values, in its order.
    std::function<std::array<int32_t, 4>()> searchoptions;
    std::function<void(int flags)> savetoolbarlayout;  // called with flag 1
    std::function<void()> freedeferredobjects;         // finished web requests, closed progress windows
    std::function<void()> saveprinteroptions;
    // The window's part of "Exiting...": its main menu disabled and its handlers detached from the edit
    // views (the notice, the caption and the disabled window are done here).
    std::function<void()> detachwindow;
    // Flash lines, the tip window, the update checks' clients and their timer.
    std::function<void()> freewindowobjects;
    std::function<void()> freemajorchangecopies;       // the undo and redo copies of every document
    // The results panel's height while it is visible, else nothing.
    std::function<std::optional<int32_t>()> resultspanelheight;
    std::function<std::optional<QFont>()> editviewfont; // the edit view's font, copied into the options
    std::function<void()> savenormalwindowbounds;
    std::function<QWidget*()> dragdropwindow;           // null when there is none
    std::function<void()> freeeditoroptionsform;
    // Ends the spell-check session; unset: the engine's callback is told with a null text and flag 0x10.
    std::function<void()> endspellsession;
    // Ends the help system with the engine's cookie (called only when the cookie is not 0).
    std::function<void(intptr_t cookie)> endhelp;
};
// The steps the main window fills in; ShutDownEditor uses them unless it is given others.
extern ShutdownSteps shutdownsteps;

// Bits the shutdown reads.
inline constexpr uint32_t kReopenLastSession = 0x400000;   // prgconfigclass::configflags40
inline constexpr uint32_t kKeepInitialGeometry = 0x800;    // interfaceclass::interfaceflags40
inline constexpr uint32_t kKeepDragDropPosition = 0x1000;  // interfaceclass::interfaceflags40
inline constexpr uint32_t kMainFormMaximized = 0x4000;     // interfaceclass::interfaceflags40

// The close of the main window, run from its close query: documents closed (the user may cancel), the
// window's state, the lists and all settings written, the engine's own settings saved, documents freed.
// 1 when shutdown went through, 0 when the user cancelled while documents were being closed.
int ShutDownEditor(prgclass& program, QWidget* mainwindow, const ShutdownSteps& steps = shutdownsteps);
