"""What every desktop test and the harness's parts share: skipping where a program is missing, the
failure of a desktop test, and how long a wait may take on a machine as busy as this one now."""
import os
import shutil
import sys
import time

SKIP = 77


def need(*programs):
    missing = [p for p in programs if shutil.which(p) is None]
    if missing:
        print("SKIP: desktop tests need " + ", ".join(missing) + " (scripts/install-deps installs them)")
        sys.exit(SKIP)


# quorin's main window by its caption; the splash screen before it is titled "Tagsmith Lite ..." too.
QUORIN_MAIN = r"^Tagsmith Lite .* - "


class DesktopError(AssertionError):
    pass


def _load_per_own_processor(samples=3):
    """The work waiting for or running on each processor this test may use: the threads in the run state
    last placed on one of them, counted a few times a moment apart. The load average would
    count the whole machine's, and a test held to two processors of a busy machine is not slowed by work
    that runs on the others (its programs, X server and window manager keep to its processors). Where the
    threads cannot be read, the load average stands in."""
    try:
        own = os.sched_getaffinity(0)
    except (AttributeError, OSError):
        return 1.0
    counts = []
    for i in range(samples):
        if i:
            time.sleep(0.05)
        running = 0
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or int(pid) == os.getpid():
                continue
            try:
                tasks = os.listdir("/proc/%s/task" % pid)
            except OSError:
                continue
            for tid in tasks:
                try:
                    with open("/proc/%s/task/%s/stat" % (pid, tid)) as f:
                        fields = f.read().rpartition(")")[2].split()
                except OSError:
                    continue
                # After the name: the state, then the processor last run on as the 37th field.
                if len(fields) > 36 and fields[0] == "R" and int(fields[36]) in own:
                    running += 1
        counts.append(running)
    if not any(counts) and not os.path.isdir("/proc/self/task"):
        try:
            return os.getloadavg()[0] / max(1, len(own))
        except OSError:
            return 1.0
    return sum(counts) / len(counts) / max(1, len(own))


def _slowdown():
    """How many times longer than on a quiet machine every wait of the tests may take: the factor in
    $QUORIN_TEST_SLOWDOWN (1 when unset), three times that for programs built with the sanitizers, and
    up to four times that again while more work runs than there are processors for it (counted on the
    processors this test may use). Waits end as soon as what they wait for happens, so
    a generous limit costs nothing when the test passes."""
    try:
        factor = max(1.0, float(os.environ.get("QUORIN_TEST_SLOWDOWN", "1")))
    except ValueError:
        factor = 1.0
    if "ASAN_OPTIONS" in os.environ or os.environ.get("QUORIN_SANITIZE") == "1":
        factor *= 3
    factor *= min(4.0, max(1.0, _load_per_own_processor()))
    # Bounded, so that a test that waits in vain still says what for before CTest's limit ends it.
    return min(factor, 8.0)


SLOWDOWN = _slowdown()


def limit(seconds):
    """How long a wait of the given seconds on a quiet machine may take now: by SLOWDOWN, or by the load
    of the moment where the machine has become busier since the test started (a load that comes up
    while a test runs would otherwise leave its later waits the limits of a quiet machine)."""
    now = time.monotonic()
    # Counting the work on the processors reads every thread of the machine: once in a few seconds is
    # enough for a load that changes over minutes.
    if now - _LOAD_SEEN[0] > 5:
        _LOAD_SEEN[:] = [now, _slowdown()]
    return seconds * max(SLOWDOWN, _LOAD_SEEN[1])


_LOAD_SEEN = [float("-inf"), 1.0]
