// The validator engine binding.
#include "Htmlquick.h"

#include "AddressSetting.h"

#include "WindowServices.h"
#include "NetworkConfigClassW.h"

#include "KvexRegistryExW.h"
#include "KvexTDInfo.h"
#include "Options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <LibraryFile.h>

#include <dlfcn.h>

#include <future>
#include <system_error>

namespace engine {
// One function pointer per export listed by QUORIN_ENGINE_EXPORTS, each starting as nullptr;
// BindEngineFunctions fills them and FreeValidatorLibrary nulls them again once the library is
// really unloaded.
#define QUORIN_ENGINE_DEFINE_POINTER(name, ret, params) name##_fn name = nullptr;
QUORIN_ENGINE_EXPORTS(QUORIN_ENGINE_DEFINE_POINTER)
#undef QUORIN_ENGINE_DEFINE_POINTER
}  // namespace engine

namespace {

// A function-local static, built on first use. SetEngineRuntime overwrites it, and
// FreeValidatorLibrary resets it to an empty runtime when its library goes.
EngineRuntime& runtimeSlot()
{
    static EngineRuntime runtime;
    return runtime;
}

// The export names that the last BindEngineFunctions run failed to resolve. They are cleared at
// the start of each run, so they never pile up across loads.
QStringList& missingSlot()
{
    static QStringList names;
    return names;
}

// Every box of the binding is the program's one message box.
int ShowEngineBox(QWidget* owner, const QString& text, const QString& caption, uint32_t type,
                  const QString& instruction, const QString& footer = QString())
{
    // The footer is attached as text with links only when it is non-empty; otherwise the box has
    // no footer area.
    KvexTDInfo info;
    if (!footer.isEmpty())
        info.SetFooterInfo(reinterpret_cast<const char16_t*>(footer.utf16()), KvexTDInfo::TextLinks);
    // Returns whatever TaskMessageBox answers; callers in this file ignore it.
    return TaskMessageBox(owner, StrStoreW(text), reinterpret_cast<const char16_t*>(caption.utf16()), type,
                          reinterpret_cast<const char16_t*>(instruction.utf16()), &info);
}

QString EngineFooter()
{
    // The address is HTML-escaped before it goes into the href, so a settings value holding a
    // quote or ampersand cannot break the link markup.
    return QStringLiteral("Please <a href=\"%1\">contact Orvane</a> if you believe that you've found a bug or need "
                          "assistance.")
        .arg(SupportFormAddress().toHtmlEscaped());
}

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The engine library mapped ahead of its load: the handle the thread gets (null when no file loaded).
// QLibrary opens the same file with the same flags, which finds this mapping and only counts it again.
// Only the window's thread touches the slot.
std::future<void*>& aheadSlot()
{
    // A default-constructed future is not valid, which is how "no thread was started" is told
    // apart from a thread that returned null.
    static std::future<void*> handle;
    return handle;
}

// Waits for the thread, if one runs, and gives up its hold on the library.
void ReleaseLibraryAhead()
{
    // Moving the future out leaves the slot invalid at once. A second call, or a later
    // LoadValidatorEngine, then finds nothing to wait for or close.
    std::future<void*> pending = std::move(aheadSlot());
    if (!pending.valid())
        return;
    // get() blocks until the thread ends. dlclose only drops the thread's own reference; a
    // QLibrary that loaded the same file keeps it mapped.
    if (void* handle = pending.get())
        dlclose(handle);
}

}  // namespace

void MapValidatorLibraryAhead(const QString& folder, const QString& firstname, const QString& secondname)
{
    // Without a folder there is nothing to try, and any earlier ahead-load is left as it is.
    if (folder.isEmpty())
        return;
    // Any earlier ahead-load is waited for and released first, so the process holds at most one
    // extra reference from this path.
    ReleaseLibraryAhead();
    // The paths are built here on the window's thread and captured by value, so the worker never
    // touches the QStrings passed in.
    QList<QByteArray> paths;
    for (const QString& name : {firstname, secondname})
        paths << QFile::encodeName(QDir(folder).absoluteFilePath(name));
    // The flags are those QLibrary uses with ResolveAllSymbolsHint: every symbol bound now, kept local.
    // Without a thread the load maps the library itself, as it always did.
    try {
        // If std::async cannot start a thread it throws std::system_error. The slot then stays
        // invalid (ReleaseLibraryAhead emptied it), and LoadValidatorEngine maps the file by
        // itself.
        aheadSlot() = std::async(std::launch::async, [paths]() -> void* {
            for (const QByteArray& path : paths) {
                // A file cut short would fault the whole process when mapped: it is no library to take.
                if (!platform::LibraryFileIsWhole(QFile::decodeName(path)))
                    continue;
                // The first file that opens wins, and the second name is not tried. A file that
                // fails to open is simply skipped.
                if (void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
                    return handle;
            }
            return nullptr;
        });
    } catch (const std::system_error&) {
    }
}

void DropValidatorLibraryAhead() { ReleaseLibraryAhead(); }

// The stored value named SupportFormAddress, else kDefaultSupportFormAddress.
QString SupportFormAddress() { return AddressSetting(u"SupportFormAddress", kDefaultSupportFormAddress); }

void SetEngineRuntime(const EngineRuntime& runtime) { runtimeSlot() = runtime; }
const EngineRuntime& CurrentEngineRuntime() { return runtimeSlot(); }
int32_t CurrentEngineHandle()
{
    const EngineRuntime& rt = runtimeSlot();
    // -1 both when the runtime has no handle pointer (nothing set yet, or cleared by
    // FreeValidatorLibrary) and when the session is closed.
    return rt.handle ? *rt.handle : -1;
}

StrStoreW EngineText(QuorinWideText text) { return StrStoreW(text); }
// The engine takes the owner window as a plain integer; null becomes 0.
intptr_t EngineOwner(QWidget* owner) { return reinterpret_cast<intptr_t>(owner); }

int BindEngineFunctions(QLibrary& module)
{
    // Every export is looked up even after one fails, so MissingEngineFunctions lists all absent
    // names, not just the first.
    QStringList& missing = missingSlot();
    missing.clear();
#define QUORIN_ENGINE_BIND(name, ret, params)                                   \
    engine::name = reinterpret_cast<name##_fn>(module.resolve(#name));          \
    if (!engine::name)                                                          \
        missing << QStringLiteral(#name);
    QUORIN_ENGINE_EXPORTS(QUORIN_ENGINE_BIND)
#undef QUORIN_ENGINE_BIND
    return missing.isEmpty() ? 0 : -1;
}

const QStringList& MissingEngineFunctions() { return missingSlot(); }

int FreeValidatorLibrary(const EngineRuntime& rt)
{
    // Both pointer levels are checked: a runtime without a library slot, or with an empty slot,
    // has nothing to unload.
    if (rt.library && *rt.library) {
        // Once the code is gone, its session and its exports are gone with it: nothing may reach them
        // through a stale handle or pointer (while another holder keeps the library loaded, both stay good).
        if ((*rt.library)->unload()) {
#define QUORIN_ENGINE_RESET(name, ret, params) engine::name = nullptr;
            QUORIN_ENGINE_EXPORTS(QUORIN_ENGINE_RESET)
#undef QUORIN_ENGINE_RESET
            if (rt.handle)
                *rt.handle = -1;
        }
        // The QLibrary object is destroyed whether or not unload succeeded, so the slot is empty
        // afterwards in either case.
        rt.library->reset();
    }
    // The runtime in use may belong to a run-time state that is about to go.
    if (rt.library && runtimeSlot().library == rt.library)
        runtimeSlot() = EngineRuntime();
    // Always 0; callers cannot tell from this whether the code was really unmapped.
    return 0;
}

int LoadValidatorEngine(const EngineRuntime& rt, QWidget* owner, int flags)
{
    // Set first so that any error report raised during the load already sees this runtime.
    SetEngineRuntime(rt);
    int result = kEngineLoaded;
    // Reuse needs the flag, a library object, and that object still loaded. Otherwise the whole
    // load runs, which first frees any old library.
    const bool reuse = (flags & kEngineReuseLibrary) && *rt.library && (*rt.library)->isLoaded();
    if (!reuse) {
        windowServices().SetSplashStatus(QStringLiteral("Loading DLL..."));
        FreeValidatorLibrary(rt);
        SetEngineRuntime(rt);  // freeing forgot it
        // A library mapped ahead is taken over by the load below; the thread's hold goes after it.
        struct AheadRelease {
            // The destructor runs on every exit from this block, on success and on each error
            // return alike. So the thread's hold is dropped only after QLibrary has taken its own
            // reference.
            ~AheadRelease() { ReleaseLibraryAhead(); }
        } aheadrelease;
        // Waiting here ensures the worker's dlopen has finished, so QLibrary finds that mapping
        // instead of racing it.
        if (aheadSlot().valid())
            aheadSlot().wait();
        // By absolute path from the program folder only: never the library search path or the working folder.
        for (const QString& name : {rt.firstname, rt.secondname}) {
            const QString path = QDir(rt.folder).absoluteFilePath(name);
            // An empty folder skips both names, so nothing is ever looked up through a relative
            // path.
            if (rt.folder.isEmpty() || !QFileInfo(path).isFile())
                continue;
            // A damaged file counts as missing: mapping a part the file does not hold would end the program.
            if (!platform::LibraryFileIsWhole(path))
                continue;
            // Each attempt gets a fresh QLibrary; one that fails to load is destroyed at the end
            // of the iteration.
            auto library = std::make_unique<QLibrary>(path);
            library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
            // The first name that loads is kept, and the second is tried only when the first is
            // absent, damaged or fails to load.
            if (library->load()) {
                *rt.library = std::move(library);
                break;
            }
        }
        // Reached when neither name gave a loaded library: the slot is still empty after
        // FreeValidatorLibrary.
        if (!*rt.library) {
            ShowEngineBox(owner, QStringLiteral("Cannot load validator DLL. Reinstalling may help."),
                          rt.firstname, platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                          QStringLiteral("Can't load DLL."));
            return kEngineNoLibrary;
        }
        windowServices().SetSplashStatus(QStringLiteral("Initializing DLL pointers..."));
        // The library stays loaded when an export is missing; the pointers that did resolve remain
        // set.
        if (BindEngineFunctions(**rt.library) != 0) {
            ShowEngineBox(
                owner,
                QStringLiteral("Cannot initialize DLL pointers. This is usually caused by an older version "
                               "of ") +
                    Quoted(rt.firstname) + QStringLiteral(" or ") + Quoted(rt.secondname) +
                    QStringLiteral(" on your system.\n\nPlease try reinstalling and/or upgrading to the "
                                   "latest version so that the DLL is updated."),
                QStringLiteral("Tagsmith: DLL Pointer Initialization Error"),
                platform::MB_SETFOREGROUND | platform::MB_ICONERROR,
                QStringLiteral("Can't initialize DLL pointers."));
            return kEngineExportMissing;
        }
    }

    *rt.version = engine::QuorinGetInteger3EZ(quorinid::kEngineVersion);
    // The engine is told the program's version and edition right after its own version is read,
    // before the version check.
    engine::QuorinSetString3W(quorinid::kProgramVersion, kProgramVersionText);
    engine::QuorinSetString3W(quorinid::kProgramEdition, kProgramEditionText);

    // Example: engine 90251 gives 90301, which is not below 90301 and is accepted; 90250 gives
    // 90300 and is refused. The box shows the version divided by 10000 to four places, e.g.
    // "9.0250".
    if (*rt.version + 50 < kProgramEngineVersion) {
        ShowEngineBox(
            owner,
            QStringLiteral("The validator DLL version (") + QString::number(*rt.version / 10000.0, 'f', 4) +
                QStringLiteral(") is too old for this version of the integrated editor (") +
                QString::fromUtf16(kProgramVersionText) + QStringLiteral("). Try reinstalling Tagsmith."),
            QStringLiteral("Tagsmith: DLL Version Is Too Old"),
            platform::MB_SETFOREGROUND | platform::MB_ICONERROR, QStringLiteral("Validator DLL is too old."));
        return kEngineTooOld;
    }

    if (*rt.handle >= 0) {
        // A session left from an earlier load, as with kEngineReuseLibrary, is freed before a new
        // one is made.
        engine::QuorinFreeHandle(*rt.handle, 0);
        *rt.handle = -1;
    }
    *rt.handle = engine::QuorinGetNewHandle(quorinid::kKindSession);
    // Any negative answer is normalised to -1, which CurrentEngineHandle and the error report
    // treat as "no session".
    if (*rt.handle < 0) {
        *rt.handle = -1;
        return kEngineNoSession;
    }

    windowServices().SetSplashStatus(QStringLiteral("Loading configuration..."));
    // A failed configuration keeps the session and yields kEngineConfigFailed (1), a non-negative
    // result, rather than an error.
    if (engine::QuorinHTMLConfiguration(0, *rt.handle, quorinid::kConfigLoadDefault) < 0) {
        ReportEngineError(engineerror::Configuration);
        result = kEngineConfigFailed;
    } else if (rt.configversion) {
        *rt.configversion = EngineText(engine::QuorinGetStringW(*rt.handle, quorinid::kConfigVersion));
    }
    // Runs after both success and failure of the configuration step.
    engine::QuorinSetFlag2(quorinid::kGroupConfigLoaded, 4, 1);
    return result;
}

int32_t FreeHandle(int32_t handle, int32_t reserved)
{
    // A negative handle is treated as already free: 0, with no engine call and no report.
    if (handle < 0)
        return 0;
    const int32_t r = engine::QuorinFreeHandle(handle, reserved);
    if (r < 0)
        ReportEngineError(engineerror::FreeHandle);
    return r;
}

int32_t GetFlag(int32_t handle, int32_t group, int32_t mask)
{
    const int32_t r = engine::QuorinGetFlag(handle, group, mask);
    if (r < 0)
        ReportEngineError(engineerror::GetFlag);
    return r;
}

int32_t GetNewHandle(int32_t flags)
{
    // Only job handles are made here; any other request is a caller's mistake and is reported as such.
    int32_t r = -1;
    // Only bit 2 asks for a job handle. Without it, r stays -1 and the failure is reported without
    // any engine call.
    if (flags & 2) {
        r = engine::QuorinGetNewHandle(quorinid::kKindJob);
        if (r < 0)
            r = -1;
    }
    if (r == -1)
        ReportEngineError(engineerror::NewHandle);
    return r;
}

int32_t RunJob(QWidget* owner, int32_t session, int32_t job, int32_t reserved)
{
    const int32_t r = engine::QuorinRunJob(EngineOwner(owner), session, job, reserved);
    // A cancelled run, and one whose failure the engine has already shown, are returned without a
    // second box.
    if (r < 0 && r != quorinid::kRunCancelled && r != quorinid::kRunFailedShown)
        ReportEngineError(engineerror::RunJob);
    return r;
}

int32_t SetInteger(int32_t job, int32_t id, int32_t value)
{
    const int32_t r = engine::QuorinSetInteger(job, id, value);
    if (r < 0)
        ReportEngineError(engineerror::SetInteger);
    return r;
}

int32_t SetStringW(int32_t job, int32_t id, const char16_t* text)
{
    // A null text is sent as an empty string, so the engine always gets a valid pointer.
    const int32_t r = engine::QuorinSetStringW(job, id, text ? text : u"");
    if (r < 0)
        ReportEngineError(engineerror::SetString);
    return r;
}

int32_t SetFlag(int32_t job, int32_t group, int32_t mask, int32_t value)
{
    const int32_t r = engine::QuorinSetFlag(job, group, mask, value);
    if (r < 0)
        ReportEngineError(engineerror::SetFlag);
    return r;
}

int ReportEngineError(int bits)
{
    QString text, caption;
    // Fills the text and caption for the plain "call() failed." case.
    auto simple = [&](const char* call) {
        text = QStringLiteral("%1() failed.").arg(QLatin1String(call));
        caption = QStringLiteral("Tagsmith: %1() Failed").arg(QLatin1String(call));
    };
    // With several bits, the highest listed wins.
    if (bits & engineerror::SetString3)
        simple("QuorinSetString3");
    else if (bits & engineerror::SetFlag)
        simple("QuorinSetFlag");
    else if (bits & engineerror::GetFlag)
        simple("QuorinGetFlag");
    else if (bits & engineerror::SetString)
        simple("QuorinSetStringW");
    else if (bits & engineerror::FreeHandle)
        simple("QuorinFreeHandle");
    else if (bits & engineerror::RunJob)
        simple("QuorinRunJob");
    else if (bits & engineerror::SetInteger)
        simple("QuorinSetInteger");
    else if (bits & engineerror::NewHandle) {
        text = QStringLiteral("QuorinGetNewHandle() or GetNewHandle() failed.");
        caption = QStringLiteral("Tagsmith: QuorinGetNewHandle() Failed");
    } else if (bits & engineerror::ConfigurationEditor) {
        text = QStringLiteral("The Configuration Editor could not be opened.");
        caption = QStringLiteral("Tagsmith: Error Opening Configuration Editor");
    } else if (bits & engineerror::Configuration) {
        // The file name is asked only when a session exists and the export is still bound, since
        // this report can come after the library is gone; otherwise the quotes are empty.
        const int32_t session = CurrentEngineHandle();
        const QString file = session >= 0 && engine::QuorinGetStringW
                                 ? EngineText(engine::QuorinGetStringW(session, quorinid::kConfigFile)).toQString()
                                 : QString();
        text = QStringLiteral("There was an error opening the configuration file ") + Quoted(file) +
               QStringLiteral(". The configuration could not be loaded.\n\nIf Tagsmith was trying to load the default "
                              "configuration file (for example, at startup) then it may have tried to load an "
                              "incorrect or missing configuration file.\n\nMake sure that the default configuration "
                              "file specifies the correct file with full path information in the General tab of the "
                              "Validator Engine Options.");
        caption = QStringLiteral("Tagsmith: Error Opening Configuration File");
    } else {
        // Bits that match no case show no box.
        return 0;
    }
    windowServices().ShowMessageBox(text, caption, boxflag::Error, QStringLiteral("Function failure."),
                                    EngineFooter());
    return 0;
}

bool OpenValidatorOptions(QWidget* owner, int32_t page)
{
    // True only for an answer of exactly 1; any other value, including other positive ones, counts
    // as failure.
    return engine::QuorinOpenValidatorOptions(EngineOwner(owner), CurrentEngineHandle(), page) == 1;
}

int LoadNetworkConfig(NetworkConfigClassW* config, int flags)
{
    if (!config)
        return -1;
    const int32_t session = CurrentEngineHandle();
    // Read from the current session; with no session the handle is -1, and the engine's answers
    // are stored as they come.
    config->flags = engine::QuorinGetIntegerEZ(session, quorinid::kNetworkFlags);
    config->proxyhost = EngineText(engine::QuorinGetStringW(session, quorinid::kProxyHost));
    config->proxyport = EngineText(engine::QuorinGetStringW(session, quorinid::kProxyPort));
    config->proxyuser = EngineText(engine::QuorinGetStringW(session, quorinid::kProxyUser));
    config->proxypassword = EngineText(engine::QuorinGetStringW(session, quorinid::kProxyPassword));
    // BrowserAgent wins when both flags are set; with neither, useragent keeps whatever the record
    // held.
    if (flags & netconfigflag::BrowserAgent)
        config->useragent = NetworkConfigClassW::GetUserAgent(NetworkConfigClassW::AgentName);
    else if (flags & netconfigflag::UpdateCheckAgent)
        config->useragent = StrStoreW(u"Tagsmith Update Check");
    return 0;
}

int CheckLogFileExists(const QString& path)
{
    // An empty path, a missing path or a directory all lead to the "no log file" box and 0.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return 1;
    const QString text = QStringLiteral("There is currently no log file on disk.");
    const QString caption = QStringLiteral("Tagsmith: No Log File On Disk");
    const QString instruction = QStringLiteral("No log file.");
    windowServices().ShowMessageBox(text, caption, boxflag::Information, instruction, QString());
    return 0;
}
