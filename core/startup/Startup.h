// The program's start-up steps before the main window exists, the single-instance hand-over (sender
// side and the receiver's decoding), the command-line pre-processing and the exit codes of the process.
// The steps read the settings through the hooks of StartupContext and reach the window's side (command
// queue, shell associations, splash) through the window services, so they run the same in the program and
// in tests.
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

    std::function<bool()> readsettings;                  // false: exit code 1
    std::function<bool(uint32_t& value)> readflags2v45; // the one value read before the settings
};

// Joins main()'s arguments into the one command-line text the program parses: an argument holding any
// white space (a blank, a tab, a line break) or none at all is wrapped in double quotes. An argument
// holding a double quote cannot be carried: it is left out and added to refused, so the caller can name it.
QString BuildCommandLine(const QStringList& arguments, QStringList* refused);
// The one way back: the tokens of such a line (StrStoreW::takeFirstToken with these flags), as the start,
// a second start's hand-over and the command queue read it.
// (8: the quoted run holds every white space, not only blanks.)
inline constexpr int32_t kCommandLineTokenFlags =
    StrStoreW::TokenCutSource | StrStoreW::TokenQuotedSpaces | StrStoreW::TokenRemoveQuotes | 8;
QStringList SplitCommandLine(const QString& line);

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
// The interval of the first-run timer.
inline constexpr int kFirstRunTimerInterval = 120000;
// "Ask to check for updates periodically", in prgconfigclass::configflags40.
inline constexpr uint32_t kAskForUpdateChecks = 0x08000000;

// The last start-up step: caption and menu checks, the results views' images (from "ResultsPageControl" and
// "MessagesSheet" below the window), dropped files accepted, the first-run timer (bit 1 of stateflags; a
// child of the window named "FirstRunTimer", fired once) and "-CheckForUpdates" queued at the end when an
// update reminder is due, asked for and the start is not quiet. The window's parts are its services'
// RefreshCaption (with 0), UpdateMenuChecks, ClearFormPointers, OfferGettingStarted and QueueHandedOverLine.
// The instance socket already listens (it was opened before the settings were read), so nothing is created
// for it here. Returns 0.
int FinishStartup(prgclass& program, QWidget* mainwindow);

// The close of the main window, run from its close query: documents closed (the user may cancel), the
// window's state, the lists and all settings written, the engine's own settings saved, documents freed.
// 1 when shutdown went through, 0 when the user cancelled while documents were being closed. The window's
// steps are its services' (CloseALLFiles first), run in this function's one order.
int ShutDownEditor(prgclass& program, QWidget* mainwindow);
