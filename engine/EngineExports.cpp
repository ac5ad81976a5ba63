// The 51 C exports of the validator engine. Calls come from the program's UI thread, except that a
// validation's run may come from a thread of the program's own while the UI thread goes on calling: one
// lock guards the handle table and the engine's state, and a run holds it only to look up its job and
// session and to hand in its results. Texts handed back live in one engine-owned buffer until the next
// call that returns a text (the UI thread's calls only). Windows and boxes are shown without the lock.
#include "abi/QuorinEngineAbi.h"

#include "EngineObjects.h"
#include "EngineRun.h"
#include "EngineUi.h"
#include "HtmlValidator.h"
#include "MarkupTools.h"

#include "ProcessLauncher.h"

#include <DialogSeam.h>
#include <StandardDialogs.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <tidy/tidy.h>

#include <map>
#include <mutex>

// Gives each export C linkage, so its name is not mangled. It also gives default visibility, so
// the export is visible even when the rest is built hidden.
#define QUORIN_ENGINE_API extern "C" __attribute__((visibility("default")))

using namespace qengine;

namespace {

// Reported by QuorinGetInteger3EZ for kEngineVersion.
constexpr int32_t kEngineVersionNumber = 90301;

// Holds everything the exports share across calls; it is touched with the engine lock held.
// integers3 keeps what QuorinSetInteger3 stores. flags2 keeps the flag words of QuorinSetFlag2 and
// starts with one group already set to 1.
struct EngineState {
    HandleTable handles;
    std::u16string textBuffer;
    std::u16string programVersion, programEdition;
    std::map<int32_t, intptr_t> integers3;  // 16004, 16006, 16008
    std::map<int32_t, uint32_t> flags2{{26001, 1}};
    QuorinSpellCheckCallback spellCheck = nullptr;
};

// Recursive, so a thread that already holds it can lock it again without blocking. It is built on
// first use, which C++ makes safe across threads.
std::recursive_mutex& engineLock()
{
    static std::recursive_mutex m;
    return m;
}
using EngineLock = std::unique_lock<std::recursive_mutex>;

EngineState& state()
{
    // One process-wide state, also built on first use.
    static EngineState s;
    return s;
}

QuorinWideText text(const std::u16string& s)
{
    // Each call overwrites the one buffer, so a text handed out earlier is no longer valid once
    // another text is returned. A caller must copy it before the next such call.
    state().textBuffer = s;
    return state().textBuffer.c_str();
}
QuorinWideText text(const QString& s) { return text(s.toStdU16String()); }
// A null text stays null instead of becoming an empty one.
QuorinWideText text(const char16_t* s) { return s ? text(std::u16string(s)) : nullptr; }

// A null text from the caller is read as empty.
std::u16string fromWide(QuorinWideText s) { return s ? std::u16string(s) : std::u16string(); }

int32_t boolResult(bool on) { return on ? 1 : 0; }

const EngineMessage* messageAt(EngineResults* r, int32_t index)
{
    // Message indexes start at 1: with 3 messages, 1 to 3 are valid and 3 gives messages[2], while
    // 0 or 4 give null.
    if (!r || index < 1 || static_cast<size_t>(index) > r->messages.size())
        return nullptr;
    return &r->messages[static_cast<size_t>(index - 1)];
}

}  // namespace

QUORIN_ENGINE_API int32_t QuorinFreeHandle(int32_t handle, int32_t)
{
    EngineLock lock(engineLock());
    EngineState& s = state();
    // Asked before removing, since the handle can no longer be looked up afterwards. Freeing the
    // last session closes the engine's windows.
    const bool wasSession = s.handles.session(handle) != nullptr;
    if (!s.handles.remove(handle))
        return -1;
    if (wasSession && s.handles.sessionCount() == 0)
        closeEngineWindows();
    return 0;
}

QUORIN_ENGINE_API int32_t QuorinGetNewHandle(int32_t kind)
{
    EngineLock lock(engineLock());
    // A new session starts from the stored settings and a job starts empty. Any other kind gives
    // -1.
    if (kind == quorinid::kKindSession) {
        auto session = std::make_unique<EngineSession>();
        loadSessionSettings(session->settings);
        return state().handles.add(std::move(session));
    }
    if (kind == quorinid::kKindJob)
        return state().handles.add(std::make_unique<EngineJob>());
    return -1;
}

QUORIN_ENGINE_API int32_t QuorinHTMLConfiguration(intptr_t owner, int32_t session, int32_t flags)
{
    EngineLock lock(engineLock());
    EngineSession* s = state().handles.session(session);
    if (!s)
        return -1;
    // kConfigLetUserLoad wins when both bits are given.
    if (flags & quorinid::kConfigLetUserLoad) {
        // The file dialog runs without the lock; its choice goes to the session if that is still there.
        EngineSettings settings = s->settings;
        lock.unlock();
        const int32_t rc = letUserLoadConfiguration(ownerWidget(owner), settings);
        lock.lock();
        // The session is looked up again because it may have been freed while the dialog ran
        // without the lock.
        if (EngineSession* still = state().handles.session(session))
            still->settings = settings;
        return rc;
    }
    // Reloads the session's current configuration file into its settings with the lock held.
    if (flags & quorinid::kConfigLoadDefault)
        return loadConfiguration(s->settings, s->settings.configFile);
    return -1;
}

QUORIN_ENGINE_API int32_t QuorinOpenValidatorOptions(intptr_t owner, int32_t session, int32_t page)
{
    EngineLock lock(engineLock());
    EngineSession* s = state().handles.session(session);
    if (!s)
        return -1;
    // A copy, so the dialog works on values no other call can change under it.
    const EngineSettings current = s->settings;
    lock.unlock();  // the window runs without the lock
    EngineOptionsDialog dialog(ownerWidget(owner), current, page);
    // A cancelled dialog returns 0 with nothing changed.
    if (!platform::runModalDialog(&dialog, QStringLiteral("EngineOptionsDialog")))
        return 0;
    lock.lock();
    // Looked up again after the dialog. A session freed meanwhile drops the choice and returns 0.
    s = state().handles.session(session);
    if (!s)
        return 0;
    s->settings = dialog.result();
    const EngineSettings chosen = s->settings;
    // The keyring and the message box run without the lock.
    lock.unlock();
    if (!storeProxyPassword(chosen.proxyPassword)) {
        platform::MessageBoxSetup box;
        box.source = QStringLiteral("EngineOptions");
        box.caption = QStringLiteral("Validator Engine Options");
        box.text = QStringLiteral("No keyring could store the proxy password. It is kept until the program ends "
                                  "and has to be entered again next time.");
        box.icon = 0x40;
        box.escapeResult = platform::IDOK;
        platform::messageBox(ownerWidget(owner), box);
    }
    // The settings are saved whether or not the password reached a keyring.
    saveSessionSettings(chosen);
    return 1;
}

QUORIN_ENGINE_API int32_t QuorinRunJob(intptr_t owner, int32_t session, int32_t job, int32_t)
{
    EngineLock lock(engineLock());
    EngineState& st = state();
    EngineSession* s = st.handles.session(session);
    EngineJob* j = st.handles.job(job);
    if (!s || !j)
        return -1;
    // The run works on its own copy of the settings and on the job, which its caller keeps until the run
    // returns; the lock is free meanwhile (a file-mode job may show its report).
    const EngineSettings settings = s->settings;
    lock.unlock();
    std::unique_ptr<EngineResults> results;
    // A negative code from the run is passed on as it is, and no results handle is made.
    const int32_t rc = runJob(ownerWidget(owner), settings, *j, results);
    if (rc < 0)
        return rc;
    lock.lock();
    // The results become a new handle, added under the lock since the table is shared with the UI
    // thread's calls. That handle is the return value.
    return st.handles.add(std::move(results));
}

QUORIN_ENGINE_API int32_t QuorinGetIntegerEZ(int32_t handle, int32_t id)
{
    EngineLock lock(engineLock());
    EngineState& st = state();
    // A session answers only the network flag and the level count. Any other id on a session gives
    // -1, and so does any id on a job.
    if (EngineSession* s = st.handles.session(handle)) {
        if (id == quorinid::kNetworkFlags)
            return s->settings.useProxy ? 1 : 0;
        if (id == quorinid::kLevelCount)
            return kLevelCount;
        return -1;
    }
    EngineResults* r = st.handles.results(handle);
    if (!r)
        return -1;
    // Counts kept in a results handle. Any other id gives -1.
    switch (id) {
    case quorinid::kErrorCount: return r->errors;
    case quorinid::kWarningCount: return r->warnings;
    case quorinid::kToolOutputLineCount: return static_cast<int32_t>(r->toolOutput.size());
    case quorinid::kListCount: return static_cast<int32_t>(r->messages.size());
    case quorinid::kMessageCount: return r->notes;
    case quorinid::kCommentCount: return r->comments;
    case quorinid::kShownMessageCount: return r->shownMessages;
    case quorinid::kFoundMessageCount: return r->foundMessages;
    default: return -1;
    }
}

QUORIN_ENGINE_API int32_t QuorinGetInteger2EZ(int32_t results, int32_t id, int32_t index)
{
    EngineLock lock(engineLock());
    EngineResults* r = state().handles.results(results);
    if (!r)
        return -1;
    // Part 0 is the link list and part 1 the base address. -1 reports a part that is absent.
    if (id == quorinid::kPartItemCount) {
        if (index == 0)
            return r->linkCount;
        if (index == 1)
            return r->hasBase ? 1 : -1;
        return -1;
    }
    if (id == quorinid::kQuotedCount)
        return index == 0 ? r->quotedCount : -1;
    // Any other id reads a field of the message at an index counted from 1.
    const EngineMessage* m = messageAt(r, index);
    if (!m)
        return -1;
    switch (id) {
    case quorinid::kMsgType: return m->type;
    case quorinid::kMsgLine: return m->line;
    case quorinid::kMsgChar: return m->character;
    case quorinid::kMsgLength: return m->length;
    case quorinid::kMsgFlags: return m->flags;
    default: return -1;
    }
}

QUORIN_ENGINE_API int32_t QuorinGetInteger3EZ(int32_t id)
{
    EngineLock lock(engineLock());
    if (id == quorinid::kEngineVersion)
        return kEngineVersionNumber;
    if (id == quorinid::kHelpCookie)
        return 0;  // no help system to end
    auto it = state().integers3.find(id);
    // A stored value is reported only as 1 for non-zero and 0 for zero. An id never set gives -1.
    return it == state().integers3.end() ? -1 : static_cast<int32_t>(it->second != 0);
}

QUORIN_ENGINE_API int32_t QuorinGetInteger4EZW(int32_t results, int32_t id, QuorinWideText name)
{
    EngineLock lock(engineLock());
    EngineResults* r = state().handles.results(results);
    if (!r || id != quorinid::kNamedPartIndex || !name)
        return -1;
    // The names give the same part numbers that QuorinGetString4W takes: links is 0 and basehref
    // is 1.
    const std::u16string n(name);
    if (n == u"links")
        return r->linkCount >= 0 ? 0 : -1;
    if (n == u"basehref")
        return r->hasBase ? 1 : -1;
    return -1;
}

QUORIN_ENGINE_API int32_t QuorinGetFlag(int32_t handle, int32_t group, int32_t mask)
{
    EngineLock lock(engineLock());
    EngineState& st = state();
    // A handle is tried as a session, then as results, then as a job.
    if (EngineSession* s = st.handles.session(handle)) {
        if (group == quorinid::kGroupLogging && mask == quorinid::kMaskLogging)
            return boolResult(s->settings.logging);
        if (group == quorinid::kGroupDropPause && mask == 1)
            return boolResult(s->settings.dropPause);
        // Group flags are answered only for groups the settings know; other groups give -1.
        if (!s->settings.groups.count(group))
            return -1;
        return boolResult(s->settings.groupFlag(group, static_cast<uint32_t>(mask)));
    }
    if (EngineResults* r = st.handles.results(handle)) {
        if (group == quorinid::kResultToolFlags && (mask == 1 || mask == 16))
            return boolResult(r->toolUnchanged);
        if (group == quorinid::kResultToolError && mask == 2)
            return boolResult(r->toolFailed);
        // The whole flag word with its top bit cleared, so it stays non-negative and cannot be
        // mistaken for -1.
        if (group == quorinid::kResultFlagWord && mask == 0)
            return static_cast<int32_t>(r->flagWord & 0x7fffffff);
        return -1;
    }
    if (EngineJob* j = st.handles.job(handle)) {
        if (group != quorinid::kGroupJob)
            return -1;
        // Reports 1 only when every bit of the mask is set. A mask of 0 gives 0.
        return boolResult(mask != 0 && (j->flags & static_cast<uint32_t>(mask)) == static_cast<uint32_t>(mask));
    }
    return -1;
}

QUORIN_ENGINE_API int32_t QuorinGetFlag2(int32_t group, int32_t mask)
{
    EngineLock lock(engineLock());
    auto it = state().flags2.find(group);
    if (it == state().flags2.end())
        return 0;
    // Mask 0 asks whether any bit of the group is set; otherwise it asks whether any bit of the
    // mask is.
    return boolResult(mask == 0 ? it->second != 0 : (it->second & static_cast<uint32_t>(mask)) != 0);
}

QUORIN_ENGINE_API QuorinWideText QuorinGetStringW(int32_t handle, int32_t id)
{
    EngineLock lock(engineLock());
    EngineSession* s = state().handles.session(handle);
    if (!s)
        return nullptr;
    const EngineSettings& e = s->settings;
    switch (id) {
    // An empty configuration file reports the default file's path instead.
    case quorinid::kConfigFile: return text(e.configFile.isEmpty() ? defaultConfigurationFile() : e.configFile);
    case quorinid::kConfigVersion: return text(e.configVersion);
    case quorinid::kProxyHost: return text(e.proxyHost);
    case quorinid::kProxyPort: return text(e.proxyPort);
    case quorinid::kProxyUser: return text(e.proxyUser);
    case quorinid::kProxyPassword: return text(e.proxyPassword);
    case quorinid::kLogFile: return text(e.effectiveLogFile());
    case quorinid::kDateFormat: return text(e.dateFormat);
    case quorinid::kTimeFormat: return text(e.timeFormat);
    default: return nullptr;
    }
}

QUORIN_ENGINE_API QuorinWideText QuorinGetString2W(int32_t handle, int32_t id, int32_t index)
{
    EngineLock lock(engineLock());
    EngineState& st = state();
    // On a session only level names are answered.
    if (st.handles.session(handle))
        return id == quorinid::kLevelName ? text(levelName(index)) : nullptr;
    EngineResults* r = st.handles.results(handle);
    if (!r)
        return nullptr;
    // Tool output lines are indexed from 0, unlike messages: index 0 is the first line.
    if (id == quorinid::kToolOutputLine)
        return index >= 0 && static_cast<size_t>(index) < r->toolOutput.size()
                   ? text(r->toolOutput[static_cast<size_t>(index)])
                   : nullptr;
    if (id == quorinid::kMsgText) {
        const EngineMessage* m = messageAt(r, index);
        return m ? text(m->text) : nullptr;
    }
    return nullptr;
}

QUORIN_ENGINE_API QuorinWideText QuorinGetString3W(int32_t id)
{
    EngineLock lock(engineLock());
    EngineState& st = state();
    switch (id) {
    case quorinid::kEngineInfoText:
        // Built on each call from the version string Tidy reports.
        return text(QStringLiteral("Validator engine 9.03 with HTML Tidy %1").arg(QString::fromUtf8(tidyLibraryVersion())));
    case quorinid::kProgramVersion: return text(st.programVersion);
    case quorinid::kProgramEdition: return text(st.programEdition);
    default: return nullptr;
    }
}

QUORIN_ENGINE_API QuorinWideText QuorinGetString4W(int32_t results, int32_t id, int32_t index, int32_t)
{
    EngineLock lock(engineLock());
    EngineResults* r = state().handles.results(results);
    if (!r || id != quorinid::kNamedPartText)
        return nullptr;
    // Part 1 is the base address. Part 0 is the links joined by line breaks with none at the end:
    // links a and b give "a", a break, then "b". A link list that is present but empty gives an
    // empty text, not null.
    if (index == 1 && r->hasBase)
        return text(r->baseHref);
    if (index == 0 && r->linkCount >= 0) {
        std::u16string all;
        for (const auto& l : r->links)
            all.append(all.empty() ? u"" : u"\n").append(l);
        return text(all);
    }
    return nullptr;
}

QUORIN_ENGINE_API QuorinWideText QuorinGetString6W(int32_t id, int32_t index)
{
    EngineLock lock(engineLock());
    static const char16_t* const types[] = {u"Error", u"Warning", u"Message", u"Comment"};
    if (id == quorinid::kTypeName)
        return index >= 1 && index <= 4 ? text(types[index - 1]) : nullptr;
    if (id == quorinid::kToolName)
        return text(toolName(index));
    return nullptr;
}

QUORIN_ENGINE_API int32_t QuorinSetInteger(int32_t job, int32_t id, int32_t value)
{
    EngineLock lock(engineLock());
    EngineJob* j = state().handles.job(job);
    if (!j)
        return -1;
    switch (id) {
    case quorinid::kJobKind:
        // Besides the four built-in kinds, any value toolName knows is accepted as a tool job.
        if (value != quorinid::kJobValidate && value != quorinid::kJobValidateQuick && value != quorinid::kJobCss &&
            value != quorinid::kJobJavaScript && !toolName(value))
            return -1;
        j->kind = value;
        return 0;
    case quorinid::kJobLinesBegin:
        // The value, when above 0, is about how long the text will be: room made once, not by doubling.
        j->clearLines();
        if (value > 0)
            j->text.reserve(static_cast<size_t>(value));
        return 0;
    case quorinid::kJobLevel:
        // Levels run from 0 to kLevelCount - 1.
        if (value < 0 || value >= kLevelCount)
            return -1;
        j->level = value;
        return 0;
    // The code page is stored as given.
    case quorinid::kJobCodePage: j->codePage = value; return 0;
    default: return -1;
    }
}

QUORIN_ENGINE_API int32_t QuorinSetInteger2(int32_t results, int32_t id, int32_t index, int32_t value)
{
    EngineLock lock(engineLock());
    EngineResults* r = state().handles.results(results);
    // Only message line numbers can be changed, and only to 1 or more, at a message index counted
    // from 1.
    if (!r || id != quorinid::kMsgLine || value < 1)
        return -1;
    if (index < 1 || static_cast<size_t>(index) > r->messages.size())
        return -1;
    r->messages[static_cast<size_t>(index - 1)].line = value;
    return 0;
}

QUORIN_ENGINE_API int32_t QuorinSetInteger3(int32_t id, intptr_t value)
{
    // Asked from the window's thread while a run works on another; it takes no lock.
    if (id == quorinid::kStopRunningValidation) {
        setValidationStopRequested(value != 0);
        return 0;
    }
    EngineLock lock(engineLock());
    // Only these three ids are stored. QuorinGetInteger3EZ reads them back as 0 or 1.
    if (id != quorinid::kUpdateReply && id != quorinid::kAfterValidateAll && id != quorinid::kApplicationWindow)
        return -1;
    state().integers3[id] = value;
    return 0;
}

QUORIN_ENGINE_API int32_t QuorinSetFlag(int32_t handle, int32_t group, int32_t mask, int32_t value)
{
    EngineLock lock(engineLock());
    EngineState& st = state();
    const bool on = value != 0;
    if (EngineJob* j = st.handles.job(handle)) {
        // A mask of 0 is refused for jobs and sessions alike.
        if (group != quorinid::kGroupJob || mask == 0)
            return -1;
        // Sets or clears every bit of the mask at once.
        j->flags = on ? (j->flags | static_cast<uint32_t>(mask)) : (j->flags & ~static_cast<uint32_t>(mask));
        return 0;
    }
    if (EngineSession* s = st.handles.session(handle)) {
        if (mask == 0)
            return -1;
        if (group == quorinid::kGroupLogging && mask == quorinid::kMaskLogging)
            s->settings.logging = on;
        else if (group == quorinid::kGroupDropPause && mask == 1)
            s->settings.dropPause = on;
        else if (s->settings.groups.count(group))
            s->settings.setGroupFlag(group, static_cast<uint32_t>(mask), on);
        else
            return -1;
        return 0;
    }
    return -1;
}

QUORIN_ENGINE_API int32_t QuorinSetFlag2(int32_t group, int32_t mask, int32_t value)
{
    EngineLock lock(engineLock());
    // Any group is accepted; a group starts at 0 the first time it is set.
    uint32_t& word = state().flags2[group];
    word = value ? (word | static_cast<uint32_t>(mask)) : (word & ~static_cast<uint32_t>(mask));
    return 0;
}

QUORIN_ENGINE_API int32_t QuorinSetStringW(int32_t job, int32_t id, QuorinWideText value)
{
    EngineLock lock(engineLock());
    EngineJob* j = state().handles.job(job);
    if (!j)
        return -1;
    switch (id) {
    case quorinid::kJobName: j->name = fromWide(value); return 0;
    // A null line is added as an empty line.
    case quorinid::kJobLine: j->addLine(value ? std::u16string_view(value) : std::u16string_view()); return 0;
    case quorinid::kJobAddress: j->address = fromWide(value); return 0;
    case quorinid::kJobCharset: j->charset = fromWide(value); return 0;
    case quorinid::kJobContentType: j->contentType = fromWide(value); return 0;
    default: return -1;
    }
}

QUORIN_ENGINE_API int32_t QuorinSetString3W(int32_t id, QuorinWideText value)
{
    EngineLock lock(engineLock());
    // A null value stores an empty text.
    if (id == quorinid::kProgramVersion)
        state().programVersion = fromWide(value);
    else if (id == quorinid::kProgramEdition)
        state().programEdition = fromWide(value);
    else
        return -1;
    return 0;
}

QUORIN_ENGINE_API int32_t QuorinSetString8W(int32_t job, int32_t id, QuorinWideText name, QuorinWideText value)
{
    EngineLock lock(engineLock());
    EngineJob* j = state().handles.job(job);
    // A name is required and must not be empty. Setting a name again replaces its value, and a
    // null value is stored as empty.
    if (!j || id != quorinid::kJobNamedText || !name || !*name)
        return -1;
    j->named[name] = fromWide(value);
    return 0;
}

QUORIN_ENGINE_API int32_t QuorinSetPointer(int32_t id, void* pointer)
{
    EngineLock lock(engineLock());
    if (id != quorinid::kSpellCallback)
        return -1;
    // Kept for a spell checker in the engine; this engine checks no spelling itself.
    state().spellCheck = reinterpret_cast<QuorinSpellCheckCallback>(pointer);
    return 0;
}

namespace {
// The desktop would not open a page or address (no browser or opener is set up): the user is told so,
// with what was to be opened, instead of the command doing nothing visible.
int32_t notOpened(intptr_t owner, const QString& what)
{
    // Always returns -1, so callers can return its result directly.
    platform::MessageBoxSetup box;
    box.source = QStringLiteral("EngineHelp");
    box.caption = QStringLiteral("Tagsmith: Help");
    box.text = QStringLiteral("This could not be shown: no web browser or program to open it is set up on this "
                              "desktop.\n\n") + what;
    box.icon = 0x30;
    box.escapeResult = platform::IDOK;
    platform::messageBox(ownerWidget(owner), box);
    return -1;
}

// Whether the desktop has a program for the address: the desktop's opener starts either way and only
// says on its standard error that nothing takes the address, so the user would see nothing happen. A
// desktop without the query tool, or with $BROWSER set, is believed to have one; so is every test run.
bool desktopCanOpen(const QUrl& url)
{
    if (platform::DialogSeam::underTest() || !qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    const QString scheme = url.scheme().toLower();
    // A local file is asked about the HTML handler. Any other address is asked about its scheme's
    // handler, such as x-scheme-handler/https for an https address.
    const QString type = url.isLocalFile() ? QStringLiteral("text/html") : QStringLiteral("x-scheme-handler/") + scheme;
    platform::LaunchRequest query;
    query.program = QStringLiteral("xdg-mime");
    query.arguments = {QStringLiteral("query"), QStringLiteral("default"), type};
    query.lastLimitMs = 3000;
    query.mergeChannels = false;
    const platform::LaunchResult r = platform::ProcessLauncher::RunAndCapture(query);
    // Any end of the query other than Finished counts as the desktop having a handler.
    if (r.status != platform::LaunchStatus::Finished)
        return true;
    // Empty output means no default program is set.
    return !r.output.trimmed().isEmpty();
}

// The opener is started only when the desktop has a handler.
bool openInBrowser(const QUrl& url) { return desktopCanOpen(url) && QDesktopServices::openUrl(url); }
} // namespace

QUORIN_ENGINE_API int32_t QuorinDisplayHelpW(intptr_t owner, int32_t command, QuorinWideText value, int32_t)
{
    // Surrounding spaces are dropped, and an empty target is refused at once.
    const QString target = QString::fromStdU16String(fromWide(value)).trimmed();
    if (target.isEmpty())
        return -1;
    if (command == quorinid::kHelpOpenAddress) {
        const QUrl url(target);
        const QString scheme = url.scheme().toLower();
        // Web and mail addresses go to the browser. A failure tells the user, showing the address.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
            return openInBrowser(url) ? 1 : notOpened(owner, target);
        // Any other text is a file address or a plain path. A file that does not exist gives -1
        // without a message.
        const QString path = scheme == QLatin1String("file") ? url.toLocalFile() : target;
        if (!QFileInfo::exists(path))
            return -1;
        // The desktop's opener gets the file's own path, never a command line.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        return platform::ProcessLauncher::OpenWithDesktop(absolute) ? 1 : notOpened(owner, absolute);
    }
    if (command == quorinid::kHelpTopic) {
        // A topic names a page of the help folder; one that would leave it is refused. A topic whose page
        // this edition does not ship opens the contents page, so a Help button never does nothing.
        if (target.contains(QLatin1Char('/')) || target.contains(QLatin1Char('\\')) || target.contains(QLatin1String("..")))
            return -1;
        QString file = helpTopicPath(target);
        // getting_started.htm is the fallback page; if even that is missing, the call gives -1.
        if (file.isEmpty())
            file = helpTopicPath(QStringLiteral("getting_started.htm"));
        if (file.isEmpty())
            return -1;
        return openInBrowser(QUrl::fromLocalFile(file)) ? 1 : notOpened(owner, file);
    }
    return -1;
}

QUORIN_ENGINE_API int32_t QuorinDisplayHelp(intptr_t owner, int32_t command, const char* value, int32_t flags)
{
    // The narrow form reads its text in the local 8-bit encoding and treats null as empty, which
    // the wide form then refuses.
    const std::u16string wide = QString::fromLocal8Bit(value ? value : "").toStdU16String();
    return QuorinDisplayHelpW(owner, command, wide.c_str(), flags);
}

QUORIN_ENGINE_API int32_t QuorinDisplayMessage(intptr_t owner, int32_t id, int32_t)
{
    // Each message runs without the engine lock. An unknown id gives -1.
    switch (id) {
    case quorinid::kMessageQuickHelp: return showQuickHelp(ownerWidget(owner));
    case quorinid::kMessageAbout: return showAboutBox(ownerWidget(owner));
    case quorinid::kMessageConfirmRewrite: return confirmRewrite(ownerWidget(owner));
    default: return -1;
    }
}

QUORIN_ENGINE_API int32_t QuorinWriteToRegistry(intptr_t, int32_t session, int32_t)
{
    EngineLock lock(engineLock());
    EngineSession* s = state().handles.session(session);
    if (!s)
        return -1;
    // Returns 0 when the settings were saved, and -1 when they were not or the session is unknown.
    return saveSessionSettings(s->settings) ? 0 : -1;
}

// Always -1, with no lock taken.
QUORIN_ENGINE_API int32_t QuorinGetNumberOfHandles(void) { return -1; }

// Bound by the program and never called: present so that binding succeeds.
#define QUORIN_ENGINE_UNUSED_EXPORT(name) \
    QUORIN_ENGINE_API int32_t name(void) { return -1; }
// Each name becomes a function of no parameters that returns -1.
QUORIN_ENGINE_UNUSED_EXPORT(QuorinHandle)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger2)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger3)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger4W)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger5W)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger5EZW)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger6)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinGetInteger6EZ)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinOpenConfigurationEditor)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinReadFromRegistry)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSetFlag6)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSetInteger6)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSetString2W)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSetString7W)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSpellCheck)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSpellCheck2)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSpellCheckW)
QUORIN_ENGINE_UNUSED_EXPORT(QuorinSpellCheck2W)
QUORIN_ENGINE_API QuorinWideText QuorinGetString5W(void) { return nullptr; }
// Like QuorinGetString5W above, it returns null.
QUORIN_ENGINE_API QuorinWideText QuorinGetString8W(void) { return nullptr; }

// Every export keeps the type the program binds it with.
#define QUORIN_ENGINE_CHECK_TYPE(name, ret, params) \
    static_assert(std::is_same_v<decltype(&name), name##_fn>, #name " has the wrong type");
// QUORIN_ENGINE_EXPORTS applies the check to each export it lists, so an export whose type differs
// from its name##_fn type fails to compile.
QUORIN_ENGINE_EXPORTS(QUORIN_ENGINE_CHECK_TYPE)
