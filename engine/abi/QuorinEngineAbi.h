// The validator engine's C interface: every export the program binds, with its Linux types, and the
// identifiers both sides use. Shared by the engine library, the test fake and the program's binder, so
// the three can never disagree about a signature. Plain C types only; no Qt in here.
#pragma once

#include <cstdint>

// Wide texts are UTF-16, NUL-terminated, owned by the engine and valid until the next call into it.
// Owner windows travel as intptr_t holding a QWidget* (0 for none).
using QuorinWideText = const char16_t*;

// The program's spell-check entry point that the engine may call during a job (identifier 30002).
using QuorinSpellCheckCallback = intptr_t (*)(const char16_t* text, int32_t flags);

// X(name, return type, parameter list) for all 51 exports, in the order the program binds them.
#define QUORIN_ENGINE_EXPORTS(X)                                                                      \
  X(QuorinFreeHandle, int32_t, (int32_t handle, int32_t reserved))                                    \
  X(QuorinHandle, int32_t, (void))                                                                    \
  X(QuorinDisplayHelpW, int32_t, (intptr_t owner, int32_t command, QuorinWideText text, int32_t flags)) \
  X(QuorinDisplayMessage, int32_t, (intptr_t owner, int32_t id, int32_t flag))                        \
  X(QuorinDisplayHelp, int32_t, (intptr_t owner, int32_t command, const char* text, int32_t flags))   \
  X(QuorinGetFlag, int32_t, (int32_t handle, int32_t group, int32_t mask))                            \
  X(QuorinGetFlag2, int32_t, (int32_t group, int32_t mask))                                           \
  X(QuorinGetInteger4W, int32_t, (void))                                                              \
  X(QuorinGetInteger4EZW, int32_t, (int32_t results, int32_t id, QuorinWideText name))                \
  X(QuorinGetInteger5W, int32_t, (void))                                                              \
  X(QuorinGetInteger5EZW, int32_t, (void))                                                            \
  X(QuorinGetInteger, int32_t, (void))                                                                \
  X(QuorinGetIntegerEZ, int32_t, (int32_t handle, int32_t id))                                        \
  X(QuorinGetInteger2, int32_t, (void))                                                               \
  X(QuorinGetInteger2EZ, int32_t, (int32_t results, int32_t id, int32_t index))                       \
  X(QuorinGetInteger3, int32_t, (void))                                                               \
  X(QuorinGetInteger3EZ, int32_t, (int32_t id))                                                       \
  X(QuorinGetInteger6, int32_t, (void))                                                               \
  X(QuorinGetInteger6EZ, int32_t, (void))                                                             \
  X(QuorinGetNewHandle, int32_t, (int32_t kind))                                                      \
  X(QuorinGetNumberOfHandles, int32_t, (void))                                                        \
  X(QuorinGetStringW, QuorinWideText, (int32_t handle, int32_t id))                                   \
  X(QuorinGetString2W, QuorinWideText, (int32_t handle, int32_t id, int32_t index))                   \
  X(QuorinGetString3W, QuorinWideText, (int32_t id))                                                  \
  X(QuorinGetString4W, QuorinWideText, (int32_t results, int32_t id, int32_t index, int32_t reserved)) \
  X(QuorinGetString5W, QuorinWideText, (void))                                                        \
  X(QuorinGetString6W, QuorinWideText, (int32_t id, int32_t index))                                   \
  X(QuorinGetString8W, QuorinWideText, (void))                                                        \
  X(QuorinHTMLConfiguration, int32_t, (intptr_t owner, int32_t session, int32_t flags))               \
  X(QuorinOpenConfigurationEditor, int32_t, (void))                                                   \
  X(QuorinOpenValidatorOptions, int32_t, (intptr_t owner, int32_t session, int32_t page))             \
  X(QuorinReadFromRegistry, int32_t, (void))                                                          \
  X(QuorinRunJob, int32_t, (intptr_t owner, int32_t session, int32_t job, int32_t reserved))          \
  X(QuorinSetFlag, int32_t, (int32_t handle, int32_t group, int32_t mask, int32_t value))             \
  X(QuorinSetFlag2, int32_t, (int32_t group, int32_t mask, int32_t value))                            \
  X(QuorinSetFlag6, int32_t, (void))                                                                  \
  X(QuorinSetInteger, int32_t, (int32_t job, int32_t id, int32_t value))                              \
  X(QuorinSetInteger2, int32_t, (int32_t results, int32_t id, int32_t index, int32_t value))          \
  X(QuorinSetInteger3, int32_t, (int32_t id, intptr_t value))                                         \
  X(QuorinSetInteger6, int32_t, (void))                                                               \
  X(QuorinSetPointer, int32_t, (int32_t id, void* pointer))                                           \
  X(QuorinSetStringW, int32_t, (int32_t job, int32_t id, QuorinWideText text))                        \
  X(QuorinSetString2W, int32_t, (void))                                                               \
  X(QuorinSetString3W, int32_t, (int32_t id, QuorinWideText text))                                    \
  X(QuorinSetString7W, int32_t, (void))                                                               \
  X(QuorinSetString8W, int32_t, (int32_t job, int32_t id, QuorinWideText name, QuorinWideText value)) \
  X(QuorinSpellCheck, int32_t, (void))                                                                \
  X(QuorinSpellCheck2, int32_t, (void))                                                               \
  X(QuorinSpellCheckW, int32_t, (void))                                                               \
  X(QuorinSpellCheck2W, int32_t, (void))                                                              \
  X(QuorinWriteToRegistry, int32_t, (intptr_t owner, int32_t session, int32_t reserved))

// Function-pointer types, one per export: QuorinFreeHandle_fn and so on.
#define QUORIN_ENGINE_DECLARE_FN_TYPE(name, ret, params) using name##_fn = ret(*) params;
QUORIN_ENGINE_EXPORTS(QUORIN_ENGINE_DECLARE_FN_TYPE)
#undef QUORIN_ENGINE_DECLARE_FN_TYPE

inline constexpr int kQuorinEngineExportCount = 51;

// Identifiers. The names say what the program relies on; the engine gives each its meaning.
namespace quorinid {
// handle kinds (QuorinGetNewHandle)
inline constexpr int32_t kKindJob = 2;
inline constexpr int32_t kKindSession = 9;
// QuorinHTMLConfiguration flags
inline constexpr int32_t kConfigLoadDefault = 1;
inline constexpr int32_t kConfigLetUserLoad = 0x80;
// QuorinRunJob ends that the engine has already told the user about
inline constexpr int32_t kRunCancelled = -10;
inline constexpr int32_t kRunFailedShown = -20;
// session integers (QuorinGetIntegerEZ)
inline constexpr int32_t kNetworkFlags = 4003;
inline constexpr int32_t kLevelCount = 4005;
// results integers (QuorinGetIntegerEZ)
inline constexpr int32_t kErrorCount = 6000;
inline constexpr int32_t kWarningCount = 6001;
inline constexpr int32_t kToolOutputLineCount = 6002;
inline constexpr int32_t kListCount = 6003;
inline constexpr int32_t kMessageCount = 6007;
inline constexpr int32_t kCommentCount = 6008;
// when the message cap cut the list: the messages it shows and those found; -1 when nothing was cut
inline constexpr int32_t kShownMessageCount = 6009;
inline constexpr int32_t kFoundMessageCount = 6010;
// per message (QuorinGetInteger2EZ / QuorinSetInteger2)
inline constexpr int32_t kMsgType = 15000;
inline constexpr int32_t kMsgLine = 15001;
inline constexpr int32_t kMsgChar = 15002;
inline constexpr int32_t kMsgLength = 15003;
inline constexpr int32_t kPartItemCount = 15008;
inline constexpr int32_t kMsgFlags = 15013;
inline constexpr int32_t kQuotedCount = 15016;
// message types
inline constexpr int32_t kTypeError = 1;
inline constexpr int32_t kTypeWarning = 2;
inline constexpr int32_t kTypeMessage = 3;
inline constexpr int32_t kTypeComment = 4;
// engine-wide integers (QuorinGetInteger3EZ / QuorinSetInteger3)
inline constexpr int32_t kEngineVersion = 16000;
inline constexpr int32_t kUpdateReply = 16004;
inline constexpr int32_t kAfterValidateAll = 16006;
inline constexpr int32_t kApplicationWindow = 16008;
inline constexpr int32_t kHelpCookie = 16010;
// 1 asks a running validation to stop (its run ends with kRunCancelled); 0 before the next run
inline constexpr int32_t kStopRunningValidation = 16012;
// named parts (QuorinGetInteger4EZW / QuorinGetString4W)
inline constexpr int32_t kNamedPartIndex = 23000;
inline constexpr int32_t kNamedPartText = 20000;
// flag groups (QuorinGetFlag / QuorinSetFlag)
inline constexpr int32_t kGroupDropPause = 1003;
inline constexpr int32_t kGroup1004 = 1004;
inline constexpr int32_t kGroupLogging = 1006;
inline constexpr int32_t kMaskLogging = 8;
inline constexpr int32_t kGroupAccessibility = 1021;
inline constexpr int32_t kMaskAccessibility = 0x100000;
inline constexpr int32_t kGroupCss = 1022;
inline constexpr int32_t kGroupTidy = 1029;
inline constexpr int32_t kGroupSgml = 1030;
inline constexpr int32_t kGroupPhp = 1031;
inline constexpr int32_t kGroupJavaScript = 1032;
inline constexpr int32_t kMaskJavaScript = 0x10000;
inline constexpr int32_t kGroupJob = 2000;
inline constexpr int32_t kResultToolFlags = 3000;   // mask 1 / 16: the tool changed nothing
inline constexpr int32_t kResultToolError = 3001;   // mask 2: the tool failed
inline constexpr int32_t kResultFlagWord = 3002;    // mask 0: the whole word
inline constexpr int32_t kResultHasUncheckedPhp = 0x20;
inline constexpr int32_t kGroupConfigLoaded = 26000;
inline constexpr int32_t kGroupEngineInfo = 26001;
// job flag bits of group 2000
inline constexpr int32_t kJobFile2 = 0x2;
inline constexpr int32_t kJobFile10 = 0x10;
inline constexpr int32_t kJobFileMode = 0x800;
inline constexpr int32_t kJobText = 0x2000;
inline constexpr int32_t kJobValidate4000 = 0x4000;
inline constexpr int32_t kJobValidate8000 = 0x8000;
inline constexpr int32_t kJob40000 = 0x40000;
inline constexpr int32_t kJobUnicode = 0x800000;
// session strings (QuorinGetStringW)
inline constexpr int32_t kConfigFile = 7000;
inline constexpr int32_t kConfigVersion = 7001;
inline constexpr int32_t kProxyHost = 7002;
inline constexpr int32_t kProxyPort = 7003;
inline constexpr int32_t kProxyUser = 7006;
inline constexpr int32_t kProxyPassword = 7007;
inline constexpr int32_t kLogFile = 7008;
inline constexpr int32_t kTimeFormat = 7013;
inline constexpr int32_t kDateFormat = 7014;
// indexed strings (QuorinGetString2W)
inline constexpr int32_t kLevelName = 11000;
inline constexpr int32_t kToolOutputLine = 12000;
inline constexpr int32_t kMsgText = 12001;
// engine-wide strings
inline constexpr int32_t kEngineInfoText = 17000;
inline constexpr int32_t kProgramVersion = 17006;
inline constexpr int32_t kProgramEdition = 17007;
inline constexpr int32_t kTypeName = 27000;
inline constexpr int32_t kToolName = 27002;
// job integers and strings
inline constexpr int32_t kJobKind = 5001;
inline constexpr int32_t kJobLinesBegin = 5003;
inline constexpr int32_t kJobLevel = 5004;
inline constexpr int32_t kJobCodePage = 5008;
inline constexpr int32_t kJobName = 8000;
inline constexpr int32_t kJobLine = 8002;
inline constexpr int32_t kJobAddress = 8004;
inline constexpr int32_t kJobCharset = 8006;
inline constexpr int32_t kJobContentType = 8008;
inline constexpr int32_t kJobNamedText = 37000;
// job kinds besides the tool types
inline constexpr int32_t kJobValidate = 6;
inline constexpr int32_t kJobValidateQuick = 8;
inline constexpr int32_t kJobCss = 10;
inline constexpr int32_t kJobJavaScript = 14;
// pointers, help and messages
inline constexpr int32_t kSpellCallback = 30002;
inline constexpr int32_t kMessageQuickHelp = 34000;
inline constexpr int32_t kMessageAbout = 34001;
inline constexpr int32_t kMessageConfirmRewrite = 34003;
inline constexpr int32_t kHelpOpenAddress = 35001;
inline constexpr int32_t kHelpTopic = 35002;
inline constexpr int32_t kHelpExternal = 16;
}  // namespace quorinid

// The engine's options window and configuration editor hold this per-user local socket while they are
// open; the program's start-up tests it (exit code 10) and asks the window forward over it. The name is
// joined to the user's runtime folder by EngineOptionsLock.h.
inline constexpr const char* kQuorinEngineOptionsSocket = "quorin-engine-options";
