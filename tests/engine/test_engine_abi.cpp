// The engine library through its C interface, loaded from the program folder the way the program
// loads it: real validations of small documents, handles, named parts, tools, logging and settings.
#include "abi/QuorinEngineAbi.h"

#include <DialogSeam.h>
#include <Registry.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// One function pointer per export named by QUORIN_ENGINE_EXPORTS, each of that export's own
// name_fn type and null until bound, plus the dlopen handle and a count of the exports that could
// not be found.
struct Engine {
#define QUORIN_TEST_MEMBER(name, ret, params) name##_fn name = nullptr;
    QUORIN_ENGINE_EXPORTS(QUORIN_TEST_MEMBER)
#undef QUORIN_TEST_MEMBER
    void* module = nullptr;
    // SetUp requires this to be zero, so a library that lacks any export fails every test up front
    // instead of crashing later on a call through a null pointer.
    int missing = 0;
};

// Loads the library once per process: the function-local static is built by the lambda on the
// first call, and C++ runs that initialisation only once. The module is never closed, so one
// loaded copy, with whatever state it keeps, serves every test in the run.
Engine& engine()
{
    static Engine e = [] {
        Engine x;
        // If QUORIN_PROGRAM_DIR is unset, qgetenv gives an empty array and the path is only the
        // file name after a slash, so the load fails and SetUp reports it.
        const QByteArray path = qgetenv("QUORIN_PROGRAM_DIR") + "/quorinvalidatorliteV90.so";
        // RTLD_NOW resolves every undefined symbol at load, so a missing dependency fails here
        // rather than on the first call; RTLD_LOCAL keeps the library's symbols out of the global
        // lookup.
        x.module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        // A failed load returns an Engine with a null module and every pointer null; SetUp's
        // assertion on module then stops each test before any call.
        if (!x.module)
            return x;
// For one export: looks up the symbol by its stringified name, casts it to the export's typed
// pointer and counts it as missing when dlsym finds nothing.
#define QUORIN_TEST_BIND(name, ret, params)                                  \
    x.name = reinterpret_cast<name##_fn>(dlsym(x.module, #name));            \
    if (!x.name)                                                             \
        ++x.missing;
        // Expands the binding once for every export in the list, so adding an export to the header
        // needs no change here.
        QUORIN_ENGINE_EXPORTS(QUORIN_TEST_BIND)
#undef QUORIN_TEST_BIND
        return x;
    }();
    return e;
}

// Turns an engine string into a QString copy; a null pointer becomes a null QString, which
// compares equal to an empty string in the checks below.
QString str(QuorinWideText t) { return t ? QString::fromUtf16(t) : QString(); }

// One row of a result list as messages() reads it. The counts checked against the summaries show
// type 1 as error, 2 as warning, 3 as message and 4 as comment.
struct Message {
    int type, line, character, length;
    QString text;
};

// Each test gets a fresh session handle in SetUp and gives it back in TearDown; jobs and results
// are made per call by run().
class EngineAbi : public ::testing::Test {
protected:
    // Bound when the fixture is constructed, so the first test's construction is what loads the
    // library.
    Engine& e = engine();
    // Stays -1 until SetUp gets a handle; run() and the session-level queries use it.
    int32_t session = -1;

    void SetUp() override
    {
        // ASSERT ends SetUp at once, so no test body runs against a library that did not load.
        ASSERT_NE(e.module, nullptr) << dlerror();
        ASSERT_EQ(e.missing, 0);
        session = e.QuorinGetNewHandle(quorinid::kKindSession);
        ASSERT_GE(session, 0);
    }
    // Frees whatever handle session holds at the end, including the one the logging test swaps in.
    void TearDown() override { e.QuorinFreeHandle(session, 0); }

    // Builds a job, runs it against the session and frees the job at once, returning the results
    // handle, which outlives its job; the caller owns it and must free it. The order is kind,
    // optional level, the line list, the text flag, then the name. A level of -1 leaves the
    // engine's own level.
    int32_t run(const std::vector<std::u16string>& lines, int32_t kind = quorinid::kJobValidate, int32_t level = -1)
    {
        const int32_t job = e.QuorinGetNewHandle(quorinid::kKindJob);
        EXPECT_GE(job, 0);
        EXPECT_EQ(e.QuorinSetInteger(job, quorinid::kJobKind, kind), 0);
        if (level >= 0) {
            EXPECT_EQ(e.QuorinSetInteger(job, quorinid::kJobLevel, level), 0);
        }
        // Opens the line list that the kJobLine calls below then fill, one call per line, in
        // document order.
        EXPECT_EQ(e.QuorinSetInteger(job, quorinid::kJobLinesBegin, 0), 0);
        for (const auto& l : lines)
            EXPECT_EQ(e.QuorinSetStringW(job, quorinid::kJobLine, l.c_str()), 0);
        // Marks the input as the lines just given; the file-mode test instead sets file bits and
        // passes a real path as the name.
        EXPECT_EQ(e.QuorinSetFlag(job, quorinid::kGroupJob, quorinid::kJobText, 1), 0);
        // Only a label for text jobs; the logging test finds this name in each log line.
        EXPECT_EQ(e.QuorinSetStringW(job, quorinid::kJobName, u"test.html"), 0);
        const int32_t results = e.QuorinRunJob(0, session, job, 0);
        // The job is freed before returning; the results handle stays valid on its own.
        EXPECT_EQ(e.QuorinFreeHandle(job, 0), 0);
        return results;
    }

    // Reads every row of a result list. Rows are numbered from 1, not 0, which is why the loop
    // runs from 1 to n inclusive; a clean document gives n = 0 and an empty vector.
    std::vector<Message> messages(int32_t results)
    {
        std::vector<Message> out;
        const int32_t n = e.QuorinGetIntegerEZ(results, quorinid::kListCount);
        for (int32_t i = 1; i <= n; ++i)
            out.push_back({e.QuorinGetInteger2EZ(results, quorinid::kMsgType, i),
                           e.QuorinGetInteger2EZ(results, quorinid::kMsgLine, i),
                           e.QuorinGetInteger2EZ(results, quorinid::kMsgChar, i),
                           e.QuorinGetInteger2EZ(results, quorinid::kMsgLength, i),
                           str(e.QuorinGetString2W(results, quorinid::kMsgText, i))});
        return out;
    }

    // Returns the first message whose text contains the fragment, or null; the pointer points into
    // all and is valid only while that vector lives.
    const Message* find(const std::vector<Message>& all, const char* fragment)
    {
        for (const Message& m : all)
            if (m.text.contains(QLatin1String(fragment)))
                return &m;
        return nullptr;
    }
};

const std::u16string kHead = u"<!DOCTYPE html>";
const std::u16string kOpen = u"<html><head><title>t</title></head><body>";
const std::u16string kClose = u"</body></html>";

// Character and length count UTF-16 units from 1: in "<div><b>x</div>" the "<b>" starts at unit 6
// and is 3 units long. In the third case, tab is 1, the accented letter 2, the emoji 3 and 4, so
// "<zork>" starts at 5 with length 6.
struct FixtureCase {
    const char* name;
    std::u16string problemLine;
    const char* fragment;  // part of the expected message text
    int type, character, length;
};

// Joins the shared session fixture with the parameter list given below.
class EngineFixtures : public EngineAbi, public ::testing::WithParamInterface<FixtureCase> {};

// Besides the one expected message, checks that each summary count equals the number of list rows
// of that type.
TEST_P(EngineFixtures, MessageHasTypeLineAndCharacter)
{
    const FixtureCase& c = GetParam();
    const int32_t r = run({kHead, kOpen, c.problemLine, kClose});
    ASSERT_GE(r, 0);
    const auto all = messages(r);
    const Message* m = find(all, c.fragment);
    ASSERT_NE(m, nullptr) << "no message with \"" << c.fragment << "\"";
    EXPECT_EQ(m->type, c.type);
    EXPECT_EQ(m->line, 3);
    EXPECT_EQ(m->character, c.character);
    EXPECT_EQ(m->length, c.length);
    // The counts agree with the list.
    int counts[5] = {};
    // Slot 0 is unused; types 1 to 4 fill the slots compared with the four summary counts below.
    for (const Message& x : all)
        ++counts[x.type];
    EXPECT_EQ(e.QuorinGetIntegerEZ(r, quorinid::kErrorCount), counts[1]);
    EXPECT_EQ(e.QuorinGetIntegerEZ(r, quorinid::kWarningCount), counts[2]);
    EXPECT_EQ(e.QuorinGetIntegerEZ(r, quorinid::kMessageCount), counts[3]);
    EXPECT_EQ(e.QuorinGetIntegerEZ(r, quorinid::kCommentCount), counts[4]);
    EXPECT_EQ(e.QuorinFreeHandle(r, 0), 0);
}

// Each case's name becomes the test name, so names must stay letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Html, EngineFixtures,
    ::testing::Values(
        // "<b>" at character 6 is never closed before "</div>".
        FixtureCase{"MissingEndTag", u"<div><b>x</div>", "missing </b>", 2, 6, 3},
        FixtureCase{"UnknownAttribute", u"<p zork=\"1\">a</p>", "proprietary attribute \"zork\"", 2, 1, 12},
        // A tab, an accented letter and a character outside the BMP (two UTF-16 units) come first.
        FixtureCase{"TabAndNonAsciiBeforeError", u"\t\u00e9\U0001F600<zork>", "<zork> is not recognized", 1, 5, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid document must leave the list and all four counts at zero.
TEST_F(EngineAbi, CleanDocumentGivesNoMessages)
{
    const int32_t r = run({kHead, kOpen, u"<p>Hello <a href=\"a.html\">there</a></p>", kClose});
    ASSERT_GE(r, 0);
    for (int32_t id : {quorinid::kListCount, quorinid::kErrorCount, quorinid::kWarningCount, quorinid::kMessageCount,
                       quorinid::kCommentCount})
        EXPECT_EQ(e.QuorinGetIntegerEZ(r, id), 0) << id;
    e.QuorinFreeHandle(r, 0);
}

// The XHTML doctype still runs the same check: in "<p><b>x</p>" the "<b>" starts at unit 4.
TEST_F(EngineAbi, XhtmlDocumentIsChecked)
{
    const int32_t r = run({u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                           u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
                           u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>",
                           u"<p><b>x</p>", kClose});
    ASSERT_GE(r, 0);
    const auto all = messages(r);
    const Message* m = find(all, "missing </b>");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->line, 3);
    EXPECT_EQ(m->character, 4);
    e.QuorinFreeHandle(r, 0);
}

// Level 0 reports warnings, level 1 keeps the errors but drops them, and the quick kind also drops
// them. The session reports 4 levels, numbered 0 to 3, so name 4 is null.
TEST_F(EngineAbi, LevelsNarrowTheList)
{
    const std::vector<std::u16string> doc{kHead, kOpen, u"<div><b>x</div><zork>", kClose};
    const int32_t all = run(doc, quorinid::kJobValidate, 0);
    const int32_t errorsOnly = run(doc, quorinid::kJobValidate, 1);
    const int32_t quick = run(doc, quorinid::kJobValidateQuick);
    EXPECT_GT(e.QuorinGetIntegerEZ(all, quorinid::kWarningCount), 0);
    EXPECT_EQ(e.QuorinGetIntegerEZ(errorsOnly, quorinid::kWarningCount), 0);
    EXPECT_EQ(e.QuorinGetIntegerEZ(errorsOnly, quorinid::kErrorCount), e.QuorinGetIntegerEZ(all, quorinid::kErrorCount));
    EXPECT_EQ(e.QuorinGetIntegerEZ(quick, quorinid::kWarningCount), 0);
    EXPECT_EQ(e.QuorinGetIntegerEZ(session, quorinid::kLevelCount), 4);
    EXPECT_EQ(str(e.QuorinGetString2W(session, quorinid::kLevelName, 1)), "Errors only");
    EXPECT_EQ(e.QuorinGetString2W(session, quorinid::kLevelName, 4), nullptr);
    for (int32_t h : {all, errorsOnly, quick})
        e.QuorinFreeHandle(h, 0);
}

// Each call uses a handle of the wrong kind, an unknown kind or level, or a freed handle, and must
// get a negative result. A new handle must differ from the freed one.
TEST_F(EngineAbi, HandlesOfTheWrongKindOrStaleAreRefused)
{
    const int32_t job = e.QuorinGetNewHandle(quorinid::kKindJob);
    EXPECT_EQ(e.QuorinGetNewHandle(5), -1);
    EXPECT_LT(e.QuorinSetInteger(session, quorinid::kJobKind, 6), 0);     // a session is no job
    EXPECT_LT(e.QuorinRunJob(0, job, job, 0), 0);                          // a job is no session
    EXPECT_LT(e.QuorinGetIntegerEZ(job, quorinid::kErrorCount), 0);        // a job has no results
    EXPECT_LT(e.QuorinSetInteger(job, quorinid::kJobKind, 7), 0);          // no such kind
    EXPECT_LT(e.QuorinSetInteger(job, quorinid::kJobLevel, 9), 0);         // no such level
    EXPECT_EQ(e.QuorinFreeHandle(job, 0), 0);
    EXPECT_LT(e.QuorinFreeHandle(job, 0), 0);                              // stale
    EXPECT_LT(e.QuorinSetStringW(job, quorinid::kJobLine, u"x"), 0);
    const int32_t next = e.QuorinGetNewHandle(quorinid::kKindJob);
    EXPECT_NE(next, job);                                                  // never reused
    e.QuorinFreeHandle(next, 0);
}

// The 3 and 6 variants take no handle and answer for the whole engine. Type names 1 to 4 follow
// the same order as the counts.
TEST_F(EngineAbi, EngineWideValues)
{
    EXPECT_EQ(e.QuorinGetInteger3EZ(quorinid::kEngineVersion), 90301);
    EXPECT_EQ(e.QuorinGetInteger3EZ(quorinid::kHelpCookie), 0);
    const char* names[] = {"Error", "Warning", "Message", "Comment"};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(str(e.QuorinGetString6W(quorinid::kTypeName, i)), names[i - 1]);
    EXPECT_EQ(e.QuorinSetString3W(quorinid::kProgramVersion, u"9.0301"), 0);
    EXPECT_EQ(str(e.QuorinGetString3W(quorinid::kProgramVersion)), "9.0301");
    EXPECT_TRUE(str(e.QuorinGetString3W(quorinid::kEngineInfoText)).contains("Tidy"));
    EXPECT_EQ(e.QuorinSetInteger3(quorinid::kApplicationWindow, intptr_t(0x7fff12345678)), 0);
    EXPECT_EQ(e.QuorinSetFlag2(quorinid::kGroupConfigLoaded, 4, 1), 0);
    EXPECT_EQ(e.QuorinGetFlag2(quorinid::kGroupConfigLoaded, 4), 1);
    EXPECT_EQ(e.QuorinGetFlag2(quorinid::kGroupEngineInfo, 1), 1);
    EXPECT_EQ(e.QuorinHandle(), -1);  // bound, never called
}

// A flag reads back as 1 whatever nonzero value was set (8 here) and as 0 after clearing; an
// unknown group is refused.
TEST_F(EngineAbi, FlagsAnswerExactlyOne)
{
    EXPECT_EQ(e.QuorinSetFlag(session, quorinid::kGroupLogging, quorinid::kMaskLogging, 8), 0);
    EXPECT_EQ(e.QuorinGetFlag(session, quorinid::kGroupLogging, quorinid::kMaskLogging), 1);
    EXPECT_EQ(e.QuorinSetFlag(session, quorinid::kGroupJavaScript, quorinid::kMaskJavaScript, 1), 0);
    EXPECT_EQ(e.QuorinGetFlag(session, quorinid::kGroupJavaScript, quorinid::kMaskJavaScript), 1);
    EXPECT_EQ(e.QuorinSetFlag(session, quorinid::kGroupLogging, quorinid::kMaskLogging, 0), 0);
    EXPECT_EQ(e.QuorinGetFlag(session, quorinid::kGroupLogging, quorinid::kMaskLogging), 0);
    EXPECT_LT(e.QuorinGetFlag(session, 4242, 1), 0);
}

// Named parts are found by name and then read by index. A document with neither links nor a base
// gives a negative index for both, and a flag word of 0 without the PHP bit.
TEST_F(EngineAbi, NamedPartsAndPhp)
{
    const int32_t r = run({kHead, u"<html><head><title>t</title><base href=\"http://example.org/d/\"></head><body>",
                           u"<p><a href=\"a.html\">a</a> <a href=\"b.html\">b</a></p><?php echo 1; ?>", kClose});
    ASSERT_GE(r, 0);
    const int32_t links = e.QuorinGetInteger4EZW(r, quorinid::kNamedPartIndex, u"links");
    const int32_t base = e.QuorinGetInteger4EZW(r, quorinid::kNamedPartIndex, u"basehref");
    ASSERT_GE(links, 0);
    ASSERT_GE(base, 0);
    EXPECT_EQ(e.QuorinGetInteger2EZ(r, quorinid::kPartItemCount, links), 2);
    EXPECT_EQ(str(e.QuorinGetString4W(r, quorinid::kNamedPartText, base, 0)), "http://example.org/d/");
    EXPECT_EQ(e.QuorinGetFlag(r, quorinid::kResultFlagWord, 0) & quorinid::kResultHasUncheckedPhp,
              quorinid::kResultHasUncheckedPhp);
    e.QuorinFreeHandle(r, 0);

    const int32_t plain = run({kHead, kOpen, u"<p>x</p>", kClose});
    EXPECT_LT(e.QuorinGetInteger4EZW(plain, quorinid::kNamedPartIndex, u"links"), 0);
    EXPECT_LT(e.QuorinGetInteger4EZW(plain, quorinid::kNamedPartIndex, u"basehref"), 0);
    EXPECT_EQ(e.QuorinGetFlag(plain, quorinid::kResultFlagWord, 0), 0);
    e.QuorinFreeHandle(plain, 0);
}

TEST_F(EngineAbi, StyleSheetsAndScripts)
{
    // An unclosed rule and an unclosed comment give two errors. Braces inside a string or a line
    // comment do not count, an unterminated string gives one error, and an empty line list gives
    // none.
    struct Case {
        int32_t kind;
        std::vector<std::u16string> lines;
        int errors;
    } cases[] = {
        {quorinid::kJobCss, {u"p { color: red; }", u"a:hover { color: blue }"}, 0},
        {quorinid::kJobCss, {u"p { color: red;", u"/* open"}, 2},
        {quorinid::kJobJavaScript, {u"function f(a) {", u"  return a / 2 + \"}\"; // }", u"}"}, 0},
        {quorinid::kJobJavaScript, {u"if (x) {", u"  y = 'abc;", u"}"}, 1},
        {quorinid::kJobCss, {}, 0},
    };
    for (const Case& c : cases) {
        const int32_t r = run(c.lines, c.kind);
        ASSERT_GE(r, 0);
        EXPECT_EQ(e.QuorinGetIntegerEZ(r, quorinid::kErrorCount), c.errors) << c.kind;
        e.QuorinFreeHandle(r, 0);
    }
    // Moving a message to another line after an edit is kept.
    const int32_t r = run({u"p {"}, quorinid::kJobCss);
    EXPECT_EQ(e.QuorinSetInteger2(r, quorinid::kMsgLine, 1, 7), 0);
    EXPECT_EQ(e.QuorinGetInteger2EZ(r, quorinid::kMsgLine, 1), 7);
    EXPECT_LT(e.QuorinSetInteger2(r, quorinid::kMsgLine, 2, 7), 0);
    e.QuorinFreeHandle(r, 0);
}

// The tool number is passed as the job kind. Each case must give exactly one output line, read at
// index 0, unlike message rows, which count from 1. Bit 16 of the tool flags is expected only for
// the input that needs no change.
TEST_F(EngineAbi, TextToolsChangeOnlyWhatTheyAreAbout)
{
    struct Case {
        int32_t tool;
        std::u16string in, out;
        int quoted;
        bool unchanged;
    } cases[] = {
        {1, u"<P CLASS=X>Text IN Caps</P>", u"<p class=X>Text IN Caps</p>", 0, false},
        {2, u"<p class=\"a\">x</p>", u"<P CLASS=\"a\">x</P>", 0, false},
        {11, u"<td width=5 align=left>", u"<td width=\"5\" align=\"left\">", 2, false},
        {11, u"<td width=5>", u"<td width=\"5\">", 1, false},
        {11, u"<td width=\"5\">", u"<td width=\"5\">", 0, true},
        {3, u"<p>a <b>b</b></p><script>x<y</script>", u"a b", 0, false},
        {12, u"a<!-- note -->b", u"ab", 0, false},
    };
    for (const Case& c : cases) {
        const int32_t r = run({c.in}, c.tool);
        ASSERT_GE(r, 0) << c.tool;
        ASSERT_EQ(e.QuorinGetIntegerEZ(r, quorinid::kToolOutputLineCount), 1);
        EXPECT_EQ(str(e.QuorinGetString2W(r, quorinid::kToolOutputLine, 0)), QString::fromStdU16String(c.out));
        EXPECT_EQ(e.QuorinGetInteger2EZ(r, quorinid::kQuotedCount, 0), c.quoted);
        EXPECT_EQ(e.QuorinGetFlag(r, quorinid::kResultToolFlags, 16), c.unchanged ? 1 : 0);
        EXPECT_EQ(e.QuorinGetFlag(r, quorinid::kResultToolError, 2), 0);
        e.QuorinFreeHandle(r, 0);
    }
    EXPECT_EQ(str(e.QuorinGetString6W(quorinid::kToolName, 11)), "Quote Attribute Values");
}

// A file-mode job rewrites the file at the given path. The check is that the non-ASCII UTF-8 bytes
// and the CRLF breaks come through, and that the folder holds only the file afterwards.
TEST_F(EngineAbi, FileModeToolRewritesTheFileAtomically)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<P>caf\xc3\xa9</P>\r\n<BR>\r\n");
    }
    const int32_t job = e.QuorinGetNewHandle(quorinid::kKindJob);
    ASSERT_EQ(e.QuorinSetInteger(job, quorinid::kJobKind, 1), 0);
    const std::u16string wide = path.toStdU16String();
    ASSERT_EQ(e.QuorinSetStringW(job, quorinid::kJobName, wide.c_str()), 0);
    // All three bits must be set for the run below to act on the file rather than on lines.
    for (int32_t bit : {quorinid::kJobFile10, quorinid::kJobFileMode, quorinid::kJobFile2})
        ASSERT_EQ(e.QuorinSetFlag(job, quorinid::kGroupJob, bit, 1), 0);
    const int32_t r = e.QuorinRunJob(0, session, job, 0);
    ASSERT_GE(r, 0);
    EXPECT_EQ(e.QuorinGetFlag(r, quorinid::kResultToolError, 2), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<p>caf\xc3\xa9</p>\r\n<br>\r\n"));  // encoding and line breaks kept
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"page.html"});  // no temporary left
    e.QuorinFreeHandle(r, 0);
    e.QuorinFreeHandle(job, 0);
}

TEST_F(EngineAbi, LoggingWritesOneLinePerValidation)
{
    // The old log is removed first, so the line count checks only this test's two runs.
    const QString log = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/engine-test.log";
    QFile::remove(log);
    // The log file is a setting; set it through the settings file the next session reads.
    e.QuorinSetFlag(session, quorinid::kGroupLogging, quorinid::kMaskLogging, 1);
    // Stores the session's settings with logging on. The log file name is then put into the same
    // key directly, since it is set there rather than on the session.
    ASSERT_EQ(e.QuorinWriteToRegistry(0, session, 0), 0);
    {
        platform::RegKey key;
        ASSERT_EQ(platform::RegKey::openKey(platform::HKEY_CURRENT_USER, "Software\\Orvane\\Validator Engine v9",
                                            platform::KEY_ALL_ACCESS, key),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setString("LogFile", log), platform::ERROR_SUCCESS);
    }
    // A new session reads the key, so the log file name set above only takes effect from here.
    e.QuorinFreeHandle(session, 0);
    session = e.QuorinGetNewHandle(quorinid::kKindSession);
    EXPECT_EQ(str(e.QuorinGetStringW(session, quorinid::kLogFile)), log);
    e.QuorinFreeHandle(run({kHead, kOpen, u"<zork>", kClose}), 0);
    e.QuorinFreeHandle(run({kHead, kOpen, u"<p>x</p>", kClose}), 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("test.html")) << lines[0].toStdString();
    // The first run's document has one unknown element, so its line must report one error.
    EXPECT_TRUE(lines[0].contains("1 errors")) << lines[0].toStdString();
    // Turns logging off and stores that again, so sessions in later tests do not keep writing to
    // this log.
    e.QuorinSetFlag(session, quorinid::kGroupLogging, quorinid::kMaskLogging, 0);
    e.QuorinWriteToRegistry(0, session, 0);
}

// A cleared CSS flag must survive a store and a fresh session. The second session sets it back and
// stores it, so the stored settings return to how they were.
TEST_F(EngineAbi, SettingsPersistWithoutTheProxyPassword)
{
    ASSERT_EQ(e.QuorinSetFlag(session, quorinid::kGroupCss, 1, 0), 0);
    ASSERT_EQ(e.QuorinWriteToRegistry(0, session, 0), 0);
    const int32_t second = e.QuorinGetNewHandle(quorinid::kKindSession);
    EXPECT_EQ(e.QuorinGetFlag(second, quorinid::kGroupCss, 1), 0);
    e.QuorinSetFlag(second, quorinid::kGroupCss, 1, 1);
    e.QuorinWriteToRegistry(0, second, 0);
    e.QuorinFreeHandle(second, 0);
    platform::RegKey key;
    ASSERT_EQ(platform::RegKey::openKey(platform::HKEY_CURRENT_USER, "Software\\Orvane\\Validator Engine v9",
                                        platform::KEY_READ, key),
              platform::ERROR_SUCCESS);
    QStringList names;
    key.valueNames(names);
    EXPECT_TRUE(names.contains("Group1022"));
    // No stored value name may contain "assword" in any case, so no password setting is written to
    // the key.
    for (const QString& n : names)
        EXPECT_FALSE(n.contains("assword", Qt::CaseInsensitive)) << n.toStdString();
}

TEST_F(EngineAbi, DefaultConfigurationLoadsAndAMissingOneFails)
{
    // Loading the default configuration must fill in a version and a file name ending in
    // default.qvcfg; the second call passes a handle the test was never given and must fail.
    EXPECT_EQ(e.QuorinHTMLConfiguration(0, session, quorinid::kConfigLoadDefault), 0);
    EXPECT_FALSE(str(e.QuorinGetStringW(session, quorinid::kConfigVersion)).isEmpty());
    EXPECT_TRUE(str(e.QuorinGetStringW(session, quorinid::kConfigFile)).endsWith("default.qvcfg"));
    EXPECT_LT(e.QuorinHTMLConfiguration(0, session + 1000, quorinid::kConfigLoadDefault), 0);
}

}  // namespace

// The library carries its own copy of the dialog seam; a script installed by the program (here the
// test) still answers the library's boxes, which would otherwise wait for a click nobody gives.
TEST_F(EngineAbi, LibraryBoxesTakeTheProgramsScriptedAnswers)
{
    // Collects each complaint the script raises, such as a box that no answer matched; the test
    // expects none.
    QStringList failures;
    platform::ScriptedDialogs script([&](const QString& why) { failures << why; });
    // Answers are used in order: the first rewrite box gets yes, which the call reports as 1, and
    // the second gets no, reported as 0. allUsed confirms every scripted answer was taken.
    script.answerIf("About the Validator Engine", 100)
        .answerIf("rewrites the document", platform::IDYES)
        .answerIf("rewrites the document", platform::IDNO);
    EXPECT_EQ(e.QuorinDisplayMessage(0, quorinid::kMessageAbout, 0), 1);
    EXPECT_EQ(e.QuorinDisplayMessage(0, quorinid::kMessageConfirmRewrite, 0), 1);
    EXPECT_EQ(e.QuorinDisplayMessage(0, quorinid::kMessageConfirmRewrite, 0), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_TRUE(script.allUsed());
}

// QApplication is built before gtest reads its flags and lives for the whole run, since file-mode
// jobs need it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);  // file-mode jobs show the engine's report window
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
