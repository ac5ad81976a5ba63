// The launcher: templates become argument lists, file names stay one argument, outputs arrive whole,
// and limits and cancels end the whole process group.
#include "ProcessLauncher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cerrno>

using platform::LaunchRequest;
using platform::LaunchStatus;
using platform::ProcessLauncher;

namespace {

// Writes an executable shell script into the folder and returns its path.
QString WriteScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    // Creates the script with a shebang line and owner-only read, write and execute bits, so it
    // can be run directly as a program. A failed open is recorded as a test failure, but the path
    // is still returned.
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// True once the process is gone (or only a zombie that nobody reaps in this container).
bool ProcessGone(qint64 pid)
{
    // Signal 0 only tests whether the process exists. A failure counts as gone only when errno is
    // ESRCH, so any other error leaves the process counted as present.
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == ESRCH;
    // The state letter sits two characters after the last ')' of the stat line. For example, in
    // "123 (sleep) Z", the ')' is at index 10 and 'Z' is at index 12. Searching from the end copes
    // with a name that itself contains ')'.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // An unreadable stat file means the process vanished between the signal check and the open.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line.at(close + 2) == 'Z';
}

} // namespace

// Holds one template, the value put in place of the placeholder, and the argument list that should
// result.
struct TemplateCase {
    const char *templ;
    const char *value;
    QStringList expected;
};

TEST(ProcessLauncherTemplate, SplitsFirstThenReplacesInsideEachArgument)
{
    // Quoted runs in the template stay one argument and lose their quotes. The placeholder matches
    // in any letter case. A value with spaces, quotes or shell syntax comes through verbatim, and
    // an empty template gives no arguments.
    const TemplateCase cases[] = {
        {"$FILENAME$", "/a b/c.html", {"/a b/c.html"}},
        {"$filename$", "/x", {"/x"}},
        {"-q $FiLeNaMe$", "/x", {"-q", "/x"}},
        {"--no-path", "/x", {"--no-path"}},
        {"$FILENAME$ $FILENAME$", "/x y", {"/x y", "/x y"}},
        {"--file=$FILENAME$", "/p q", {"--file=/p q"}},
        {"\"$FILENAME$\"", "/p q", {"/p q"}},
        {"-e \"a b\" $FILENAME$", "/f", {"-e", "a b", "/f"}},
        {"$FILENAME$", "/it's \"q\" $(id) `id`; rm -rf x", {"/it's \"q\" $(id) `id`; rm -rf x"}},
        {"$FILENAME$", "/$FILENAME$.html", {"/$FILENAME$.html"}}, // a value is never expanded again
        {"", "/x", {}},
    };
    for (const TemplateCase &c : cases) {
        EXPECT_EQ(ProcessLauncher::ExpandTemplate(QString::fromUtf8(c.templ), QStringLiteral("$FILENAME$"),
                                                  QString::fromUtf8(c.value)),
                  c.expected)
            << c.templ << " with " << c.value;
    }
}

class ProcessLauncherRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(ProcessLauncherRun, HostileFileNameArrivesAsExactlyOneArgument)
{
    // Each argument is printed inside brackets on its own line. A file name split into pieces
    // would therefore show up as extra bracketed lines.
    const QString echo = WriteScript(dir, "echo-args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done");
    const QString name = dir.filePath(QStringLiteral("it's \"a\" $HOME; touch pwned `touch pwned2`.html"));
    LaunchRequest req;
    req.program = echo;
    req.arguments = ProcessLauncher::ExpandTemplate(QStringLiteral("-x $FILENAME$"),
                                                    QStringLiteral("$FILENAME$"), name);
    req.workFolder = dir.path();
    // If the name passed through a shell, its backquotes or "; touch" would create the pwned files
    // in the work folder, which is what the checks below look for.
    const auto res = ProcessLauncher::RunAndCapture(req);
    ASSERT_EQ(res.status, LaunchStatus::Finished);
    EXPECT_EQ(res.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(res.output), "[-x]\n[" + name + "]\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned2")));
}

TEST_F(ProcessLauncherRun, ChannelsFolderInputAndExitCode)
{
    // Standard error joins standard output, the folder is the one asked for, standard input is
    // closed (cat ends at once) and the exit code comes back.
    const QString prog = WriteScript(dir, "mixed", "echo out; echo err >&2; pwd; cat; exit 3");
    QDir(dir.path()).mkdir("work");
    LaunchRequest req;
    req.program = prog;
    req.workFolder = dir.filePath("work");
    const auto res = ProcessLauncher::RunAndCapture(req);
    ASSERT_EQ(res.status, LaunchStatus::Finished);
    EXPECT_EQ(res.exitCode, 3);
    // The script's pwd is compared with the canonical path, so a folder reached through a symbolic
    // link still matches. The "err" line is expected between "out" and the folder, which is where
    // it falls when the two channels are merged.
    EXPECT_EQ(QString::fromUtf8(res.output), "out\nerr\n" + QDir(dir.filePath("work")).canonicalPath() + "\n");
    EXPECT_FALSE(res.passedFirstLimit);

    // With the channels kept apart, standard error lands in errorOutput. Standard output is only
    // checked by its start, because the folder line follows "out".
    req.mergeChannels = false;
    const auto separate = ProcessLauncher::RunAndCapture(req);
    EXPECT_EQ(separate.errorOutput, QByteArray("err\n"));
    EXPECT_TRUE(separate.output.startsWith("out\n"));
}

TEST_F(ProcessLauncherRun, OutputLargerThanAPipeArrivesWholeWithoutReachingTheLimit)
{
    // 3 MiB is many times what a pipe holds; a launcher that read only after waiting would hit the limit.
    const QString prog = WriteScript(dir, "big", "head -c 3145728 /dev/zero | tr '\\0' 'x'; echo; echo done");
    LaunchRequest req;
    req.program = prog;
    req.firstLimitMs = 60000;
    const auto res = ProcessLauncher::RunAndCapture(req);
    ASSERT_EQ(res.status, LaunchStatus::Finished);
    EXPECT_FALSE(res.passedFirstLimit);
    // 3145728 bytes (3 MiB) of 'x', plus 1 for the echoed newline, plus 5 for "done\n".
    EXPECT_EQ(res.output.size(), 3145728 + 1 + 5);
    EXPECT_TRUE(res.output.endsWith("x\ndone\n"));
}

TEST_F(ProcessLauncherRun, RunPastTheFirstLimitIsStillRunningAndReadingGoesOn)
{
    const QString prog = WriteScript(dir, "slow", "echo start; sleep 0.4; echo end");
    LaunchRequest req;
    req.program = prog;
    // 50 ms is far below the script's 0.4 s sleep, so the first limit passes mid-run and the whole
    // output must still be collected.
    req.firstLimitMs = 50;
    const auto res = ProcessLauncher::RunAndCapture(req);
    ASSERT_EQ(res.status, LaunchStatus::Finished);
    EXPECT_TRUE(res.passedFirstLimit);
    EXPECT_EQ(res.output, QByteArray("start\nend\n"));
}

TEST_F(ProcessLauncherRun, LastLimitAndCancelEndTheWholeProcessGroup)
{
    // The program leaves a child behind that holds the output open; both must go.
    const QString prog = WriteScript(dir, "stuck", "sleep 60 & echo $! > child.pid; echo hi; wait");
    // The first pass has to end in TimedOut through the 2000 ms last limit. The cancel pass sets
    // -1 and expects Cancelled, so its ending comes from the callback.
    for (const bool cancel : {false, true}) {
        QFile::remove(dir.filePath("child.pid"));
        LaunchRequest req;
        req.program = prog;
        req.workFolder = dir.path();
        req.firstLimitMs = 10;
        req.lastLimitMs = cancel ? -1 : 2000; // long enough for a slow machine to start the script
        bool sawFirstLimit = false;
        // Returning false asks for the cancel. Here it is returned only after the first limit has
        // passed and child.pid exists, so the background sleep is sure to be running before the
        // group is ended.
        const auto res = ProcessLauncher::RunAndCapture(req, [&](qint64, bool passed) {
            sawFirstLimit = sawFirstLimit || passed;
            return !(cancel && passed && QFile::exists(dir.filePath("child.pid")));
        });
        EXPECT_EQ(res.status, cancel ? LaunchStatus::Cancelled : LaunchStatus::TimedOut);
        EXPECT_TRUE(sawFirstLimit);
        EXPECT_EQ(res.output, QByteArray("hi\n"));
        QFile pidFile(dir.filePath("child.pid"));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        // The pid comes from the script's $!, which is the background sleep it started.
        const qint64 child = pidFile.readAll().trimmed().toLongLong();
        ASSERT_GT(child, 0);
        QElapsedTimer waited;
        waited.start();
        // Polls for up to 30 s, because the group may take time to die. ProcessGone also accepts a
        // zombie that nobody reaps.
        while (!ProcessGone(child) && waited.elapsed() < 30000)
            QThread::msleep(10);
        EXPECT_TRUE(ProcessGone(child)) << "cancel=" << cancel;
    }
}

TEST_F(ProcessLauncherRun, MissingProgramFailsToStartWithAReason)
{
    LaunchRequest req;
    // The path is inside the temporary folder and never created, so the start has to fail.
    req.program = dir.filePath("no-such-program");
    const auto res = ProcessLauncher::RunAndCapture(req);
    EXPECT_EQ(res.status, LaunchStatus::FailedToStart);
    EXPECT_FALSE(res.errorText.isEmpty());
    EXPECT_TRUE(res.output.isEmpty());
}

TEST_F(ProcessLauncherRun, DetachedStartPassesArgumentsAndReturnsAtOnce)
{
    const QString prog = WriteScript(dir, "writer", "printf '%s' \"$1\" > out.txt");
    qint64 pid = 0;
    // printf '%s' "$1" writes the argument with no newline. So "a b;c" arriving as one argument
    // gives exactly 5 bytes.
    ASSERT_TRUE(ProcessLauncher::StartDetached(prog, {QStringLiteral("a b;c")}, dir.path(), &pid));
    EXPECT_GT(pid, 0);
    QFile out(dir.filePath("out.txt"));
    QElapsedTimer waited;
    waited.start();
    // The call returns before the script runs, so the loop waits until the file reaches those 5
    // bytes.
    while (waited.elapsed() < 30000 && !(out.exists() && out.size() == 5))
        QThread::msleep(10);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("a b;c"));
    // A program that does not exist makes StartDetached return false. This call omits the folder
    // and the pid pointer.
    EXPECT_FALSE(ProcessLauncher::StartDetached(dir.filePath("missing"), {}));
}
