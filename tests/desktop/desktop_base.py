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


def _processor_share(spin=0.03):
    """The share of a processor that work on this test's processors gets now: how much of a short busy
    spell this thread actually ran. It sees what the count of running threads cannot: work of other
    containers or a processor quota (the thread count sees only the threads in this machine's view)."""
    start, ran = time.monotonic(), time.thread_time()
    while time.monotonic() - start < spin:
        pass
    return max(0.01, min(1.0, (time.thread_time() - ran) / max(1e-6, time.monotonic() - start)))


def _slowdown():
    """How many times longer than on a quiet machine every wait of the tests may take now: the factor in
    $QUORIN_TEST_SLOWDOWN (1 when unset), three times that for programs built with the sanitizers, and
    more again while more work runs than there are processors for it: by the work counted on the
    processors this test may use, or by the share of a processor a busy thread gets there, whichever
    says slower. Waits end as soon as what they wait for happens, so a generous limit costs nothing when
    the test passes."""
    try:
        factor = max(1.0, float(os.environ.get("QUORIN_TEST_SLOWDOWN", "1")))
    except ValueError:
        factor = 1.0
    if "ASAN_OPTIONS" in os.environ or os.environ.get("QUORIN_SANITIZE") == "1":
        factor *= 3
    factor *= min(16.0, max(1.0, _load_per_own_processor(), 1.0 / _processor_share()))
    # Bounded, so that a test that waits in vain still says what for before CTest's limit ends it.
    return min(factor, 32.0)


SLOWDOWN = _slowdown()


def slowdown_now():
    """SLOWDOWN as it is now: read again every few seconds, for a load that comes or goes while a test
    runs. (Counting the work on the processors reads every thread of the machine: not at every poll.)"""
    now = time.monotonic()
    if now - _LOAD_SEEN[0] > 3:
        _LOAD_SEEN[:] = [now, _slowdown()]
    return _LOAD_SEEN[1]


_LOAD_SEEN = [time.monotonic(), SLOWDOWN]


class Limit:
    """A wait of `seconds` on a quiet machine, as long as it takes on this one: each stretch of the wait
    counts for as much of the quiet machine's time as the load of that moment allows (slowdown_now),
    so a wait that meets a load after it started grows with it. Every wait of the harness and the tests
    is one of these:

        wait = Limit(15)
        while wait.running():
            if done(): return
            time.sleep(0.1)
        raise DesktopError("waited %.0fs for ..." % wait.waited)

    most, when given, bounds the wait's own time whatever the load (a test that must end before
    CTest's limit)."""

    def __init__(self, seconds, most=None):
        self.seconds = seconds
        self.most = most
        self.start = self._last = time.monotonic()
        self.used = 0.0

    def running(self):
        """False once the wait has used up its time."""
        now = time.monotonic()
        self.used += (now - self._last) / slowdown_now()
        self._last = now
        if self.most is not None and now - self.start >= self.most:
            return False
        return self.used < self.seconds

    def left(self):
        """The wait's time still left, at the pace of the load of now (at least a moment)."""
        self.running()
        return max(0.05, (self.seconds - self.used) * slowdown_now())

    @property
    def waited(self):
        """How long the wait has taken so far, in seconds of the clock."""
        return time.monotonic() - self.start


def limit(seconds):
    """How long a wait of the given seconds on a quiet machine may take at the load of now. A wait that
    polls should be a Limit, which follows the load as it goes on."""
    return seconds * slowdown_now()
