// The validator engine binding: loading the engine library from the program folder, binding its 51
// exports, the version check, the session and the default configuration, the call wrappers that report
// failures, the options window, the network settings taken from the engine and the log-file check.
#pragma once

#include "StrStoreW.h"
#include "abi/QuorinEngineAbi.h"

#include <QString>

#include <cstdint>
#include <memory>

class NetworkConfigClassW;
class QLibrary;
class QWidget;

// One pointer per engine export, set by BindEngineFunctions. They live in a namespace so that their
// names can never be mistaken for the library's own symbols.
namespace engine {
#define QUORIN_ENGINE_DECLARE_POINTER(name, ret, params) extern name##_fn name;
QUORIN_ENGINE_EXPORTS(QUORIN_ENGINE_DECLARE_POINTER)
#undef QUORIN_ENGINE_DECLARE_POINTER
}  // namespace engine

// The oldest engine this program works with: its version, times 10000, plus 50 must reach 90301.
inline constexpr int32_t kProgramEngineVersion = 90301;
inline constexpr const char16_t* kProgramVersionText = u"9.0301";
inline constexpr const char16_t* kProgramEditionText = u"Lite";

// LoadValidatorEngine results.
inline constexpr int kEngineLoaded = 0;
inline constexpr int kEngineConfigFailed = 1;
inline constexpr int kEngineNoLibrary = -1;
inline constexpr int kEngineExportMissing = -2;
inline constexpr int kEngineTooOld = -3;
inline constexpr int kEngineNoSession = -4;
// LoadValidatorEngine flag: a library already loaded is kept; only the later steps run again.
inline constexpr int kEngineReuseLibrary = 2;

// ReportEngineError bits.
namespace engineerror {
inline constexpr int Configuration = 0x1;
inline constexpr int ConfigurationEditor = 0x2;
inline constexpr int NewHandle = 0x4;
inline constexpr int SetInteger = 0x8;
inline constexpr int RunJob = 0x10;
inline constexpr int FreeHandle = 0x20;
inline constexpr int SetString = 0x40;
inline constexpr int GetFlag = 0x80;
inline constexpr int SetFlag = 0x100;
inline constexpr int SetString3 = 0x200;
}  // namespace engineerror

// The engine members of the run-time state, by reference, so the binding serves whoever keeps them.
struct EngineRuntime {
    std::unique_ptr<QLibrary>* library = nullptr;
    int32_t* handle = nullptr;
    int32_t* version = nullptr;
    StrStoreW* configversion = nullptr;  // may be null
    QString folder;                      // the program folder: the only place the library is loaded from
    QString firstname = QStringLiteral("quorinvalidatorliteV90.so");
    QString secondname = QStringLiteral("quorinvalidator.so");
};

// The runtime the wrappers, reports and options use (the one LoadValidatorEngine last ran on).
void SetEngineRuntime(const EngineRuntime& runtime);
const EngineRuntime& CurrentEngineRuntime();
int32_t CurrentEngineHandle();

int LoadValidatorEngine(const EngineRuntime& runtime, QWidget* owner, int flags);
// Maps the engine library on a thread of its own while the start goes on, trying the same files in the
// same order as LoadValidatorEngine (the folder's firstname, then secondname, by absolute path), so that
// the load finds it mapped, relocated and initialised. Nothing is reported from here: the load itself
// still decides, and still reports a library that cannot be loaded. The next LoadValidatorEngine waits
// for the thread and drops its hold once the library is loaded (or not); so does
// DropValidatorLibraryAhead, which the program calls when its start ends before the engine's step.
void MapValidatorLibraryAhead(const QString& folder, const QString& firstname, const QString& secondname);
void DropValidatorLibraryAhead();
int FreeValidatorLibrary(const EngineRuntime& runtime);
// 0 when all 51 exports were found, else -1 (every name is looked up first).
int BindEngineFunctions(QLibrary& module);
// The names BindEngineFunctions could not find in its last run.
const QStringList& MissingEngineFunctions();

// Wrappers: the engine's answer; a failure is reported with the wrapper's bit.
int32_t FreeHandle(int32_t handle, int32_t reserved);
int32_t GetFlag(int32_t handle, int32_t group, int32_t mask);
int32_t GetNewHandle(int32_t flags);
int32_t RunJob(QWidget* owner, int32_t session, int32_t job, int32_t reserved);
int32_t SetInteger(int32_t job, int32_t id, int32_t value);
int32_t SetStringW(int32_t job, int32_t id, const char16_t* text);
int32_t SetFlag(int32_t job, int32_t group, int32_t mask, int32_t value);

int ReportEngineError(int bits);
bool OpenValidatorOptions(QWidget* owner, int32_t page);
// Flags of LoadNetworkConfig: which user agent the record gets.
namespace netconfigflag {
inline constexpr int BrowserAgent = 0x1;     // the program's agent with its version
inline constexpr int UpdateCheckAgent = 0x2; // "Tagsmith Update Check"
} // namespace netconfigflag

int LoadNetworkConfig(NetworkConfigClassW* config, int flags);
int CheckLogFileExists(const QString& path);

// An engine text copied at once; null is empty.
StrStoreW EngineText(QuorinWideText text);
intptr_t EngineOwner(QWidget* owner);

// The address of the maker's support form, named in the footer of every engine error report: the value
// "SupportFormAddress" of the settings key, else this default.
inline constexpr const char16_t* kDefaultSupportFormAddress = u"https://www.orvane.com/support/";
QString SupportFormAddress();
