// A validator engine for the program's tests: every export is there (unless a build variant hides one),
// and what it answers is chosen by the test, either through the file named by QUORIN_FAKE_ENGINE_CONFIG
// (for the program run as a process) or through FakeEngineConfigure (in the test's own process).
// Every call is recorded, so tests can check what the program asked for.
//
// Configuration lines, "key=value":
//   version=90250          answer of QuorinGetInteger3EZ(16000)
//   session=-1             QuorinGetNewHandle(9) fails
//   job=-1                 QuorinGetNewHandle(2) fails
//   config=-1              answer of QuorinHTMLConfiguration
//   fail=QuorinSetFlag     that export answers -1 (may repeat)
//   failcall=text          every call whose recorded line holds the text answers -1 (may repeat)
//   runjob=-10             answer of QuorinRunJob instead of a results handle
//   message=1|3|5|text     a message of every result: type|line|character|text (may repeat); its
//                          mark length (15003) and flags (15013) answer 0
//   messagex=1|3|5|4|2|text  the same with mark length and flags: type|line|character|length|flags|text
//   resultflags=32         the result flag word (QuorinGetFlag with 3002, mask 0) of every result
//   string.7001=v1         the session string of that identifier
//   integer.4003=1         the session integer of that identifier
//   log=/path              also append each call to this file
//   runjobgate=/path       QuorinRunJob returns only once this file exists (at most 30 s), so a test can
//                          act while a validation is under way; a stop asked meanwhile (QuorinSetInteger3
//                          16012 1) ends the run at once with -10, as the engine's own check does
// What a tool job's results say (job results; kept apart from the messages):
//   resultflag.3000=16     QuorinGetFlag(results, 3000, mask) answers 1 where the value has a mask bit
//   quoted=3               QuorinGetInteger2EZ(results, 15016, 0)
//   output=text            one line of tool output (may repeat): 6002 counts them, 12000 gives each
//   outputcount=5          6002 answers this (more than there are: the rest are missing; may be negative)
//   displaymessage=1       answer of QuorinDisplayMessage
#include "abi/QuorinEngineAbi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Gives each export C linkage and default visibility, so it keeps its plain, unmangled name and
// can be found in the built library.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

// One configured validation message. Every results handle reports this same list, numbered from 1
// by messageAt. Length and flags stay 0 unless the line was given as messagex.
struct FakeMessage {
    int32_t type, line, character;
    std::u16string text;
    int32_t length = 0, flags = 0;
};

// The answers the test chose, filled by parse. With no configuration a test gets version 90301,
// sessions and jobs granted, a configuration answer of 0, and a fresh results handle from each
// QuorinRunJob.
struct Config {
    int32_t version = 90301;
    int32_t session = 0;
    int32_t job = 0;
    int32_t config = 0;
    // hasRunJob separates a missing runjob line from runjob=0, so a test can make QuorinRunJob
    // answer 0 instead of a new results handle.
    bool hasRunJob = false;
    int32_t runJob = 0;
    // failing holds whole export names matched exactly, so fail=QuorinSetInteger leaves
    // QuorinSetInteger2 alone. failingCalls holds fragments searched for in each recorded line,
    // arguments included.
    std::set<std::string> failing;
    std::vector<std::string> failingCalls;
    std::vector<FakeMessage> messages;
    std::map<int32_t, std::u16string> strings;
    std::map<int32_t, int32_t> integers;
    std::string logPath;
    std::string runJobGate;
    int32_t resultFlags = 0;
    struct JobResults {
        std::map<int32_t, int32_t> flags;
        int32_t quoted = 0;
        std::vector<std::u16string> output;
        bool claimsCount = false;  // outputcount given: 6002 answers it, even a negative one
        int32_t outputCount = 0;
        int32_t displayMessage = 0;
    } jobResults;
};

// A running job's stop, asked from the window's thread while the job runs on its own.
std::atomic<bool> stopAsked{false};

// Process-wide state. FakeEngineConfigure replaces it whole, while configured() fills it from the
// environment file on first use.
struct State {
    Config config;
    bool configured = false;
    // Sessions, jobs and results share this counter. QuorinFreeHandle never moves it back, so
    // after handles 1 and 2, freeing 2 and asking again yields 3.
    int32_t nextHandle = 1;
    // Handles missing from this map, including freed ones, fail every isKind check, so calls on
    // them answer -1, 0 or null.
    std::map<int32_t, int32_t> kinds;  // handle -> 9 session, 2 job, 100 results
    std::vector<std::string> calls;
    // callText and text back the pointers handed out. Each pointer stays valid only until the next
    // FakeEngineCalls or the next string answer.
    std::string callText;
    std::u16string text;
};

State& state()
{
    // A function-local static, built on first use, so the state exists before any export reads it.
    static State s;
    return s;
}

// Each byte becomes one char16_t, so ASCII maps exactly; a byte above 127 becomes the code point
// of the same value.
std::u16string widen(const std::string& s)
{
    std::u16string out;
    for (unsigned char c : s)
        out.push_back(c);  // tests write ASCII
    return out;
}

// A null pointer gives an empty string. Characters outside ASCII become '?', so u"é" is recorded
// as "?" and recorded lines stay ASCII.
std::string narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(*s < 128 ? static_cast<char>(*s) : '?');
    return out;
}

// Answers false for a key it does not own, so parse then tries its own keys. For
// "resultflag.3000=16" the offset 11 skips "resultflag." and stores flags[3000] = 16.
bool parseJobResults(Config::JobResults& r, const std::string& key, const std::string& value)
{
    // atoi gives 0 for text that is not a number, so "quoted=x" sets 0.
    const int32_t number = std::atoi(value.c_str());
    if (key.rfind("resultflag.", 0) == 0) r.flags[std::atoi(key.c_str() + 11)] = number;
    else if (key == "quoted") r.quoted = number;
    else if (key == "output") r.output.push_back(widen(value));
    else if (key == "outputcount") { r.claimsCount = true; r.outputCount = number; }
    else if (key == "displaymessage") r.displayMessage = number;
    else return false;
    return true;
}

// Lines without '=' and unknown keys are ignored. For single-value keys a later line overrides an
// earlier one, while message, fail, failcall and output accumulate.
Config parse(const std::string& text)
{
    Config c;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The key ends at the first '=', so "failcall=a=b" searches for the fragment "a=b".
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        const int32_t number = std::atoi(value.c_str());
        if (parseJobResults(c.jobResults, key, value))
            continue;
        if (key == "version") c.version = number;
        else if (key == "session") c.session = number;
        else if (key == "job") c.job = number;
        else if (key == "config") c.config = number;
        else if (key == "runjob") { c.hasRunJob = true; c.runJob = number; }
        else if (key == "fail") c.failing.insert(value);
        else if (key == "failcall") c.failingCalls.push_back(value);
        else if (key == "log") c.logPath = value;
        else if (key == "runjobgate") c.runJobGate = value;
        else if (key == "resultflags") c.resultFlags = number;
        else if (key.rfind("string.", 0) == 0) c.strings[std::atoi(key.c_str() + 7)] = widen(value);
        else if (key.rfind("integer.", 0) == 0) c.integers[std::atoi(key.c_str() + 8)] = number;
        else if (key == "message" || key == "messagex") {
            FakeMessage m{};
            std::istringstream parts(value);
            std::string t, l, ch, len, fl, rest;
            std::getline(parts, t, '|');
            std::getline(parts, l, '|');
            std::getline(parts, ch, '|');
            if (key == "messagex") {
                std::getline(parts, len, '|');
                std::getline(parts, fl, '|');
            }
            std::getline(parts, rest);
            m.type = std::atoi(t.c_str());
            m.line = std::atoi(l.c_str());
            m.character = std::atoi(ch.c_str());
            // For a plain message len and fl stay empty, and atoi of an empty string is 0.
            m.length = std::atoi(len.c_str());
            m.flags = std::atoi(fl.c_str());
            m.text = widen(rest);
            c.messages.push_back(m);
        }
    }
    return c;
}

State& configured()
{
    State& s = state();
    // configured is set before reading, so the file is read at most once. Without the environment
    // variable the defaults stay.
    if (!s.configured) {
        s.configured = true;
        if (const char* path = std::getenv("QUORIN_FAKE_ENGINE_CONFIG")) {
            std::ifstream in(path);
            std::stringstream all;
            all << in.rdbuf();
            s.config = parse(all.str());
        }
    }
    return s;
}

// Records a call; true when the test made this export fail.
bool call(const char* name, const std::string& args = std::string())
{
    State& s = configured();
    // Arguments follow the name after one space. QuorinGetFlag on handle 3, group 3002, mask 0 is
    // recorded as "QuorinGetFlag 3 3002 0".
    std::string entry = args.empty() ? std::string(name) : std::string(name) + " " + args;
    if (!s.config.logPath.empty()) {
        // The log is opened, appended and closed on each call, so every line is in the file as
        // soon as the call returns.
        if (FILE* f = std::fopen(s.config.logPath.c_str(), "a")) {
            std::fprintf(f, "%s\n", entry.c_str());
            std::fclose(f);
        }
    }
    s.calls.push_back(std::move(entry));
    // The call is recorded even when it then fails. Fragments are checked first:
    // "failcall=QuorinSetInteger 1 4003" fails only that call, not other QuorinSetInteger calls.
    for (const std::string& text : s.config.failingCalls)
        if (s.calls.back().find(text) != std::string::npos)
            return true;
    return s.config.failing.count(name) > 0;
}

std::string join(std::initializer_list<long long> values)
{
    std::string out;
    // Single spaces between numbers and none at the end: {2, 16000} gives "2 16000".
    for (long long v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

bool isKind(int32_t handle, int32_t kind)
{
    auto it = state().kinds.find(handle);
    return it != state().kinds.end() && it->second == kind;
}

QuorinWideText give(const std::u16string& s)
{
    // Copies into the one shared buffer, so each string answer overwrites the previous one; a
    // caller must copy a result before asking for the next.
    state().text = s;
    return state().text.c_str();
}

const FakeMessage* messageAt(int32_t results, int32_t index)
{
    const auto& all = state().config.messages;
    // Messages are numbered from 1, and only a live results handle has them. With two messages,
    // index 2 is the second, while 0 and 3 give null.
    if (!isKind(results, 100) || index < 1 || static_cast<size_t>(index) > all.size())
        return nullptr;
    return &all[static_cast<size_t>(index - 1)];
}

// Counts over all configured messages, whatever the handle.
int32_t count(int32_t type)
{
    int32_t n = 0;
    for (const auto& m : state().config.messages)
        n += m.type == type ? 1 : 0;
    return n;
}

}  // namespace

// Test controls, beside the engine's own exports.
FAKE_API void FakeEngineConfigure(const char* text)
{
    State& s = state();
    // Clears recorded calls, handles and the counter, and marks the state configured so the
    // environment file is never read afterwards. Null text gives the defaults.
    s = State{};
    s.configured = true;
    s.config = parse(text ? text : "");
}

FAKE_API const char* FakeEngineCalls()
{
    State& s = state();
    s.callText.clear();
    // One line per recorded call, in order, each ending with a newline.
    for (const auto& c : s.calls)
        s.callText += c + "\n";
    return s.callText.c_str();
}

FAKE_API int32_t QuorinFreeHandle(int32_t handle, int32_t)
{
    if (call("QuorinFreeHandle", join({handle})))
        return -1;
    // erase returns the number removed, so an unknown or already freed handle answers -1.
    return state().kinds.erase(handle) ? 0 : -1;
}

FAKE_API int32_t QuorinGetNewHandle(int32_t kind)
{
    if (call("QuorinGetNewHandle", join({kind})))
        return -1;
    State& s = state();
    // Only kinds 9 and 2 are granted. Only the sign of session and job matters: 0 or 5 allow the
    // kind, and any negative value refuses it. Results handles come only from QuorinRunJob.
    if ((kind == 9 && s.config.session < 0) || (kind == 2 && s.config.job < 0) || (kind != 9 && kind != 2))
        return -1;
    s.kinds[s.nextHandle] = kind;
    return s.nextHandle++;
}

FAKE_API int32_t QuorinHTMLConfiguration(intptr_t, int32_t session, int32_t flags)
{
    // Answers the configured value only for a live session handle.
    if (call("QuorinHTMLConfiguration", join({session, flags})) || !isKind(session, 9))
        return -1;
    return state().config.config;
}

FAKE_API int32_t QuorinOpenValidatorOptions(intptr_t, int32_t session, int32_t page)
{
    return call("QuorinOpenValidatorOptions", join({session, page})) ? -1 : 1;
}

FAKE_API int32_t QuorinRunJob(intptr_t, int32_t session, int32_t job, int32_t)
{
    // The call is recorded before the handles are checked, so a refused run still appears in
    // FakeEngineCalls.
    if (call("QuorinRunJob", join({session, job})) || !isKind(session, 9) || !isKind(job, 2))
        return -1;
    State& s = state();
    if (!s.config.runJobGate.empty()) {
        const std::string gate = s.config.runJobGate;
        // waited counts milliseconds in 2 ms polls, so after about 30 s the loop gives up and the
        // run carries on as if the gate had appeared. The stop flag is read only while the gate is
        // missing, so without runjobgate a stop has no effect here.
        for (int waited = 0; waited < 30000; waited += 2) {
            if (FILE* f = std::fopen(gate.c_str(), "r")) {
                std::fclose(f);
                break;
            }
            if (stopAsked.load())
                return -10;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // With runjob given, no handle of kind 100 is created, so results queries on the answered
    // value get -1 unless it happens to match another results handle.
    if (s.config.hasRunJob)
        return s.config.runJob;
    s.kinds[s.nextHandle] = 100;
    return s.nextHandle++;
}

FAKE_API int32_t QuorinGetIntegerEZ(int32_t handle, int32_t id)
{
    if (call("QuorinGetIntegerEZ", join({handle, id})))
        return -1;
    State& s = state();
    // A session reads integer.N, and an unknown identifier answers 0. A results handle counts
    // messages: with types 1, 1 and 2, 6000 answers 2, 6001 answers 1 and 6003 answers 3.
    if (isKind(handle, 9)) {
        auto it = s.config.integers.find(id);
        return it == s.config.integers.end() ? 0 : it->second;
    }
    if (!isKind(handle, 100))
        return -1;
    switch (id) {
    case 6000: return count(1);
    case 6001: return count(2);
    case 6007: return count(3);
    case 6008: return count(4);
    case 6003: return static_cast<int32_t>(s.config.messages.size());
    // Without outputcount this is the number of output lines. With two lines and outputcount=5 it
    // answers 5, while 12000 gives only indexes 0 and 1.
    case 6002: return s.config.jobResults.claimsCount ? s.config.jobResults.outputCount
                                                           : static_cast<int32_t>(s.config.jobResults.output.size());
    default: return -1;
    }
}

FAKE_API int32_t QuorinGetInteger2EZ(int32_t results, int32_t id, int32_t index)
{
    if (call("QuorinGetInteger2EZ", join({results, id, index})))
        return -1;

    // 15016 is handled before messageAt because it ignores the index and needs only a results
    // handle.
    if (id == 15016)
        return isKind(results, 100) ? state().config.jobResults.quoted : -1;

    const FakeMessage* m = messageAt(results, index);
    if (!m)
        return -1;
    switch (id) {
    case 15000: return m->type;
    case 15001: return m->line;
    case 15002: return m->character;
    case 15003: return m->length;
    case 15013: return m->flags;
    default: return -1;
    }
}

FAKE_API int32_t QuorinGetInteger3EZ(int32_t id)
{
    if (call("QuorinGetInteger3EZ", join({id})))
        return -1;
    // Every identifier other than 16000 answers 0.
    return id == 16000 ? state().config.version : 0;
}

FAKE_API int32_t QuorinGetInteger4EZW(int32_t results, int32_t id, QuorinWideText name)
{
    // Recorded, but always answers -1 whether or not the test made it fail.
    call("QuorinGetInteger4EZW", join({results, id}) + " " + narrow(name));
    return -1;
}

FAKE_API int32_t QuorinGetFlag(int32_t handle, int32_t group, int32_t mask)
{
    if (call("QuorinGetFlag", join({handle, group, mask})))
        return -1;
    // Group 3002 with mask 0 answers the whole word, such as 32, rather than 0 or 1.
    if (isKind(handle, 100) && group == 3002 && mask == 0)
        return state().config.resultFlags;
    const auto& flags = state().config.jobResults.flags;
    auto it = flags.find(group);
    // With resultflag.3000=16, a mask of 16 or 48 answers 1 and a mask of 8 answers 0. A handle
    // that is not a live results handle always answers 0.
    return isKind(handle, 100) && it != flags.end() && (it->second & mask) ? 1 : 0;
}

FAKE_API int32_t QuorinGetFlag2(int32_t group, int32_t mask)
{
    return call("QuorinGetFlag2", join({group, mask})) ? -1 : 0;
}

FAKE_API QuorinWideText QuorinGetStringW(int32_t handle, int32_t id)
{
    if (call("QuorinGetStringW", join({handle, id})))
        return nullptr;
    // The handle is not checked: any identifier with a string.N line answers it, and others answer
    // null.
    auto it = state().config.strings.find(id);
    return it == state().config.strings.end() ? nullptr : give(it->second);
}

FAKE_API QuorinWideText QuorinGetString2W(int32_t handle, int32_t id, int32_t index)
{
    if (call("QuorinGetString2W", join({handle, id, index})))
        return nullptr;
    // Output lines are indexed from 0, unlike messages, which start at 1.
    if (id == 12000) {
        const auto& output = state().config.jobResults.output;
        return isKind(handle, 100) && index >= 0 && static_cast<size_t>(index) < output.size()
                   ? give(output[static_cast<size_t>(index)])
                   : nullptr;
    }
    // Only 12001 gives message text, through messageAt's 1-based index.
    const FakeMessage* m = id == 12001 ? messageAt(handle, index) : nullptr;
    return m ? give(m->text) : nullptr;
}

FAKE_API QuorinWideText QuorinGetString3W(int32_t id)
{
    call("QuorinGetString3W", join({id}));
    return id == 17000 ? give(u"fake engine") : nullptr;
}

FAKE_API QuorinWideText QuorinGetString4W(int32_t results, int32_t id, int32_t index, int32_t)
{
    call("QuorinGetString4W", join({results, id, index}));
    return nullptr;
}

FAKE_API QuorinWideText QuorinGetString6W(int32_t id, int32_t index)
{
    static const char16_t* const types[] = {u"Error", u"Warning", u"Message", u"Comment"};
    call("QuorinGetString6W", join({id, index}));
    // Index 1 to 4 names a message type, so index 2 gives "Warning"; 0 or 5 give null.
    if (id == 27000 && index >= 1 && index <= 4)
        return give(types[index - 1]);
    return id == 27002 ? give(u"Fake Tool") : nullptr;
}

FAKE_API int32_t QuorinSetInteger(int32_t job, int32_t id, int32_t value)
{
    // The conditional binds after ||, so this answers -1 when the call fails or the handle is not
    // a live job.
    return call("QuorinSetInteger", join({job, id, value})) || !isKind(job, 2) ? -1 : 0;
}

FAKE_API int32_t QuorinSetInteger2(int32_t results, int32_t id, int32_t index, int32_t value)
{
    return call("QuorinSetInteger2", join({results, id, index, value})) ? -1 : 0;
}

FAKE_API int32_t QuorinSetInteger3(int32_t id, intptr_t value)
{
    // The stop flag changes before the call is recorded and even if the call fails; any nonzero
    // value sets it and 0 clears it.
    if (id == 16012)
        stopAsked = value != 0;
    // The value is recorded as 1 or 0, so the log does not depend on what a caller passed beyond
    // zero or nonzero.
    return call("QuorinSetInteger3", join({id, value != 0 ? 1 : 0})) ? -1 : 0;
}

FAKE_API int32_t QuorinSetFlag(int32_t handle, int32_t group, int32_t mask, int32_t value)
{
    return call("QuorinSetFlag", join({handle, group, mask, value})) ? -1 : 0;
}

FAKE_API int32_t QuorinSetFlag2(int32_t group, int32_t mask, int32_t value)
{
    return call("QuorinSetFlag2", join({group, mask, value})) ? -1 : 0;
}

FAKE_API int32_t QuorinSetStringW(int32_t job, int32_t id, QuorinWideText text)
{
    return call("QuorinSetStringW", join({job, id}) + " " + narrow(text)) || !isKind(job, 2) ? -1 : 0;
}

FAKE_API int32_t QuorinSetString3W(int32_t id, QuorinWideText text)
{
    return call("QuorinSetString3W", join({id}) + " " + narrow(text)) ? -1 : 0;
}

FAKE_API int32_t QuorinSetString8W(int32_t job, int32_t id, QuorinWideText name, QuorinWideText value)
{
    return call("QuorinSetString8W", join({job, id}) + " " + narrow(name) + " " + narrow(value)) ? -1 : 0;
}

FAKE_API int32_t QuorinSetPointer(int32_t id, void* pointer)
{
    // Only whether a pointer was given is recorded, as 1 or 0, so no address enters the log.
    return call("QuorinSetPointer", join({id, pointer ? 1 : 0})) ? -1 : 0;
}

FAKE_API int32_t QuorinDisplayHelpW(intptr_t, int32_t command, QuorinWideText text, int32_t flags)
{
    // Success answers 1 here, unlike the setters, which answer 0.
    return call("QuorinDisplayHelpW", join({command, flags}) + " " + narrow(text)) ? -1 : 1;
}

FAKE_API int32_t QuorinDisplayHelp(intptr_t, int32_t command, const char* text, int32_t flags)
{
    return call("QuorinDisplayHelp", join({command, flags}) + " " + (text ? text : "")) ? -1 : 1;
}

FAKE_API int32_t QuorinDisplayMessage(intptr_t, int32_t id, int32_t flag)
{
    // Answers displaymessage, 0 when not configured.
    return call("QuorinDisplayMessage", join({id, flag})) ? -1 : state().config.jobResults.displayMessage;
}

FAKE_API int32_t QuorinWriteToRegistry(intptr_t, int32_t session, int32_t)
{
    return call("QuorinWriteToRegistry", join({session})) ? -1 : 0;
}

// Defines a parameterless export that records its name and answers -1.
#define FAKE_UNUSED(name)                 \
    FAKE_API int32_t name(void)           \
    {                                     \
        call(#name);                      \
        return -1;                        \
    }
FAKE_UNUSED(QuorinHandle)
FAKE_UNUSED(QuorinGetInteger)
FAKE_UNUSED(QuorinGetInteger2)
FAKE_UNUSED(QuorinGetInteger3)
FAKE_UNUSED(QuorinGetInteger4W)
FAKE_UNUSED(QuorinGetInteger5W)
FAKE_UNUSED(QuorinGetInteger5EZW)
FAKE_UNUSED(QuorinGetInteger6)
FAKE_UNUSED(QuorinGetInteger6EZ)
FAKE_UNUSED(QuorinGetNumberOfHandles)
FAKE_UNUSED(QuorinOpenConfigurationEditor)
FAKE_UNUSED(QuorinReadFromRegistry)
FAKE_UNUSED(QuorinSetFlag6)
FAKE_UNUSED(QuorinSetInteger6)
FAKE_UNUSED(QuorinSetString2W)
FAKE_UNUSED(QuorinSetString7W)
FAKE_UNUSED(QuorinSpellCheck)
FAKE_UNUSED(QuorinSpellCheck2)
FAKE_UNUSED(QuorinSpellCheckW)
FAKE_UNUSED(QuorinSpellCheck2W)
FAKE_API QuorinWideText QuorinGetString5W(void) { call("QuorinGetString5W"); return nullptr; }
// Parameterless string exports that record the call and give null.
FAKE_API QuorinWideText QuorinGetString8W(void) { call("QuorinGetString8W"); return nullptr; }

// For each export listed by QUORIN_ENGINE_EXPORTS, asserts that the definition here has the
// header's name_fn type, so a signature mismatch stops the build.
#define FAKE_CHECK_TYPE(name, ret, params) \
    static_assert(std::is_same_v<decltype(&name), name##_fn>, #name " has the wrong type");
QUORIN_ENGINE_EXPORTS(FAKE_CHECK_TYPE)
