// The one launcher for outside programs of both programs (checkers, user tools, external editors).
// Programs always start from a program path and an argument list, never through a shell, so a file
// name is exactly one argument whatever characters it holds. A user's parameter template is split into
// arguments first and the placeholder is replaced inside each argument afterwards.
// Captured runs read the output while they wait (a large output never stalls the child), report a
// caller's first time limit as "still running" and go on reading; only the last limit or the caller's
// cancel ends the child, together with its whole process group.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// What a captured run is asked to do.
struct LaunchRequest {
    QString program;           // path of the program file (or a name looked up on PATH)
    QStringList arguments;     // passed as they stand, one entry one argument
    QString workFolder;        // the child's current folder; empty keeps ours
    int firstLimitMs = -1;     // after this the run counts as "still running"; reading goes on; <0: none
    int lastLimitMs = 600000;  // after this the process group is ended; <0: no limit
    bool mergeChannels = true; // standard error interleaved with standard output, as one pipe would give
};

// How a captured run ended.
enum class LaunchStatus {
    Finished,      // the program ended by itself (exit code valid)
    Crashed,       // the program ended through a signal
    TimedOut,      // the last limit passed; the process group was ended
    Cancelled,     // the caller's progress callback asked to stop; the process group was ended
    FailedToStart, // the program could not be started (missing, not executable, ...)
};

struct LaunchResult {
    LaunchStatus status = LaunchStatus::FailedToStart;
    int exitCode = -1;            // valid for Finished
    int signal = 0;               // valid for Crashed: the signal that ended the program
    bool passedFirstLimit = false; // the program was still running when the first limit passed
    QByteArray output;            // everything read (standard output, then or interleaved standard error)
    QByteArray errorOutput;       // standard error when the channels are not merged
    QString errorText;            // why it failed to start, for messages
    qint64 elapsedMs = 0;
};

// Called about every 50 ms while a run waits, with the time waited and whether the first limit has
// passed; returning false cancels the run. A caller that shows a "still running" window processes its
// events here.
using LaunchProgress = std::function<bool(qint64 elapsedMs, bool passedFirstLimit)>;

class ProcessLauncher {
public:
    // Splits a user's parameter template into arguments: blanks separate, double quotes group, a
    // tripled double quote stands for a literal one.
    static QStringList SplitTemplate(const QString &templateText);

    // Splits the template first, then replaces every occurrence of the placeholder (compared without
    // case) inside each argument by the value as it stands. A template without the placeholder passes
    // no value.
    static QStringList ExpandTemplate(const QString &templateText, const QString &placeholder,
                                      const QString &value);

    // Runs one program hidden with standard input closed and captures what it writes.
    static LaunchResult RunAndCapture(const LaunchRequest &request, const LaunchProgress &progress = {});

    // Starts a program in its own window and returns at once; nothing is captured. The child gets a
    // session of its own, so it outlives us and a terminal signal to us does not reach it.
    static bool StartDetached(const QString &program, const QStringList &arguments,
                              const QString &workFolder = {}, qint64 *pid = nullptr,
                              QString *errorText = nullptr);

    // Opens a local file or an address with the desktop's associated program.
    static bool OpenWithDesktop(const QString &fileOrUrl);
};

// What a detached start or a desktop open would have done, as a test records it.
struct LaunchRecord {
    QString program;       // the program path; empty for a desktop open
    QStringList arguments; // for a desktop open: the one file or address
    QString workFolder;
};

// Installed by a test for its lifetime: detached starts and desktop opens are recorded and answered with
// `succeed` instead of starting anything (captured runs still run for real). Nested recorders replace the
// outer one until they go.
class LaunchRecorder {
public:
    explicit LaunchRecorder(bool succeed = true);
    ~LaunchRecorder();
    LaunchRecorder(const LaunchRecorder &) = delete;
    LaunchRecorder &operator=(const LaunchRecorder &) = delete;

    bool succeed;
    std::vector<LaunchRecord> records;

    // The recorder in force, or null.
    static LaunchRecorder *current();

private:
    LaunchRecorder *outer_ = nullptr;
};

} // namespace platform
