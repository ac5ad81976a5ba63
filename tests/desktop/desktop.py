"""Drives the built programs in a real X session, as a user meets them.

Each test starts its own Xvfb display and a window manager (openbox), starts the built program there
with a fresh settings home, and drives it with real key and mouse events (XTest through xdotool).
Results are read back from files, the settings or a screenshot. Where no X server can be started the
test prints one line saying so and exits with 77, which CTest reports as skipped.

    with DesktopSession() as s:
        p = s.start_quorin(page)
        win = s.wait_window(QUORIN_MAIN)
        s.dismiss_startup_windows()
        s.type_text("hello")
        s.key("ctrl+s")
"""
import os
import re
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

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

# Sessions that start side by side in one test (see run's alongside) take their display numbers in turn.
_DISPLAY_LOCK = threading.Lock()

# Where a desktop test would otherwise reach the programs of the machine it runs on: the desktop's
# opener, its browser and mail client, editors. Each session puts a recording stand-in for each of them
# first on the programs' PATH, so that a help page or a link never starts whatever the machine has
# installed (a window of another program would take the keyboard), and a test can see what was opened.
STAND_INS = ("xdg-open", "xdg-email", "gio", "gvfs-open", "gnome-open", "kde-open", "kde-open5", "kfmclient",
             "exo-open", "x-www-browser", "www-browser", "sensible-browser", "firefox", "firefox-esr",
             "chromium", "chromium-browser", "google-chrome", "epiphany", "konqueror", "thunderbird",
             "icedove", "evolution", "x-terminal-emulator", "sensible-editor", "editor", "gedit", "kate",
             "kwrite", "mousepad", "pluma", "xed", "geany", "bluefish", "emacs", "gvim", "code",
             "kioclient", "kioclient5", "kde-open6", "kioclient6", "gnome-www-browser", "mozilla", "opera",
             "vivaldi", "brave-browser", "kmail", "kontact", "sylpheed", "claws-mail", "konsole", "xterm")

# What the stand-ins do: write one line to the session's launch log (the name it was started as and
# its arguments, tab-separated) and end at once, as an opener does once it has handed the address on.
# xdg-mime answers "query default" from the session's own default, so that a program that asks
# whether the desktop can open a page gets the same answer on every machine.
_STAND_IN = """#!/bin/sh
log="$DESKTOP_STANDIN_LOG"
name=$(basename "$0")
if [ "$name" = xdg-mime ]; then
    if [ "$1" = query ] && [ "$2" = default ]; then
        [ -f "$DESKTOP_STANDIN_DIR/default-app" ] && cat "$DESKTOP_STANDIN_DIR/default-app"
    fi
    exit 0
fi
{ printf '%s' "$name"; for a in "$@"; do printf '\t%s' "$a"; done; printf '\n'; } >> "$log"
exit 0
"""

_STAND_IN_DESKTOP_ENTRY = """[Desktop Entry]
Type=Application
Name=Test browser
Exec=x-www-browser %u
MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;
"""

# What AddressSanitizer and UndefinedBehaviorSanitizer write when they find something in a program we start.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: ")


class DesktopSession:
    """A private X display with a window manager and a fresh home for the programs it starts."""

    def __init__(self, width=1280, height=900, wm=True, first_run=False):
        need("Xvfb", "xdotool", "openbox")
        self.width, self.height, self.with_wm = width, height, wm
        self.procs = []
        self.servers = []
        self._mapped = set()
        self.root = tempfile.mkdtemp(prefix="quorin-desktop.")
        self.env = dict(os.environ)
        for sub in ("home", "config", "data", "cache", "runtime", "tmp", "etc-xdg", "stand-ins",
                    "share/applications"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        os.chmod(os.path.join(self.root, "runtime"), 0o700)
        self.env.update({
            "HOME": os.path.join(self.root, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
            "XDG_CONFIG_DIRS": os.path.join(self.root, "etc-xdg"),
            "TMPDIR": os.path.join(self.root, "tmp"),
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox",
        })
        self._stand_ins()
        if not first_run:
            # quorin asks once, two minutes into its first run, whether to show the Getting Started page;
            # a test that runs that long on a busy machine would have its keys go to that question. The
            # session is a later run unless the test is about the first one.
            self.set_registry_string("Software\\Orvane\\Tagsmith Lite v6", "FirstTimeAfterInstallEditorV90", "0")
        # The programs answer every box themselves under the offscreen tests' switch; here a person does.
        self.env.pop("QUORIN_SCRIPTED_DIALOGS", None)
        self.env.pop("QT_QPA_PLATFORMTHEME", None)
        self.display = None

    def _stand_ins(self):
        """The recording stand-ins (see STAND_INS) first on PATH; the desktop's data folders hold only
        the stand-in browser's entry, made the default for web pages, links and mail; no desktop
        environment is named, so Qt hands addresses to xdg-open (the stand-in) and to nothing else."""
        folder = self.path("stand-ins")
        for name in STAND_INS + ("xdg-mime",):
            path = os.path.join(folder, name)
            with open(path, "w") as f:
                f.write(_STAND_IN)
            os.chmod(path, 0o755)
        self.launch_log = self.path("launched.log")
        open(self.launch_log, "w").close()
        with open(self.path("share", "applications", "test-browser.desktop"), "w") as f:
            f.write(_STAND_IN_DESKTOP_ENTRY)
        defaults = "[Default Applications]\n" + "".join(
            "%s=test-browser.desktop\n" % t for t in ("text/html", "x-scheme-handler/http",
                                                       "x-scheme-handler/https", "x-scheme-handler/mailto"))
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write(defaults)
        self.set_default_opener("test-browser.desktop")
        for var in ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                    "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "DEFAULT_BROWSER", "AT_SPI_BUS_ADDRESS",
                    "QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS", "SESSION_MANAGER"):
            self.env.pop(var, None)
        # No message bus either: on the machine's session bus a program would start whatever the machine
        # has installed for a name it asks for (a keyring, the accessibility bus, a desktop's daemons),
        # outside the test's reach, and a window of theirs could take the keyboard. An address nobody
        # listens on makes every bus request fail at once, the same on every machine (and keeps a bus
        # from being started for the display).
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + self.path("runtime", "no-session-bus")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + self.path("runtime", "no-system-bus")
        # The system's data folder stays after the session's own (icons, fonts, mime types), but the
        # stand-in's entry comes first and is the default the mimeapps list names.
        self.env["XDG_DATA_DIRS"] = self.path("share") + ":/usr/local/share:/usr/share"
        self.env["PATH"] = folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        self.env["BROWSER"] = os.path.join(folder, "x-www-browser")
        self.env["EDITOR"] = self.env["VISUAL"] = os.path.join(folder, "editor")
        self.env["DESKTOP_STANDIN_DIR"] = folder
        self.env["DESKTOP_STANDIN_LOG"] = self.launch_log

    def set_default_opener(self, entry):
        """What the stand-in xdg-mime names as the default program for every type (an entry name), or
        None for a desktop where nothing is set up to open pages."""
        path = os.path.join(self.path("stand-ins"), "default-app")
        if entry:
            with open(path, "w") as f:
                f.write(entry + "\n")
        elif os.path.exists(path):
            os.remove(path)

    def launched(self):
        """What the programs handed to the desktop so far: [(name, [arguments])], in order."""
        with open(self.launch_log) as f:
            return [(l.split("\t")[0], l.rstrip("\n").split("\t")[1:]) for l in f if l.strip()]

    def wait_launched(self, predicate, what, timeout=15):
        """The first launch record (name, arguments) that predicate accepts, once one is made."""
        wait = Limit(timeout)
        while wait.running():
            for record in self.launched():
                if predicate(*record):
                    return record
            time.sleep(0.1)
        raise DesktopError("no stand-in was started for %s within %.0fs; started: %s"
                           % (what, wait.waited, self.launched()))

    # ---------------------------------------------------------------- session
    def __enter__(self):
        with _DISPLAY_LOCK:
            self._start_x()
        return self

    def __exit__(self, *exc):
        reports = self.close()
        if reports and exc[0] is None:
            raise DesktopError("a program reported a sanitizer finding:\n" + "\n".join(reports))
        return False

    def _start_x(self):
        # The server picks a free display itself and names it once it listens (-displayfd): a number
        # chosen here could be taken by another test's server between the look and the start, and
        # this session's programs would then run on that other display and lose it when it ends.
        read_end, write_end = os.pipe()
        x = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                              "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp", "-noreset"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        wait = Limit(10)
        while wait.running() and not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 0.2)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if x.poll() is None and number.strip().isdigit():
            self.display = ":%d" % int(number)
            self.env["DISPLAY"] = self.display
            self.procs.append(x)
        else:
            x.kill()
            x.wait()
        if not self.display:
            print("SKIP: no X server could be started")
            sys.exit(SKIP)
        if self.with_wm:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.procs.append(wm)
            # A window manager that runs says so on the root window; a window mapped before that is
            # left unmanaged (no frame, no focus from the manager). Without xprop to read it, a pause.
            if shutil.which("xprop"):
                self.wait_until(self._wm_running, "the window manager to start", timeout=20)
            else:
                time.sleep(0.5)

    def _wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return "window id #" in out

    def close(self):
        """Ends the session; returns the sanitizer reports the programs wrote to their logs (printed too)."""
        for server, stop in self.servers:
            stop.set()
            server.shutdown()
            server.server_close()
        self.servers = []
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        reports = []
        for p in self.procs:
            path = getattr(p, "log_path", None)
            if not path:
                continue
            try:
                with open(path, errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            if any(mark in text for mark in SANITIZER_MARKS):
                print("---- %s (program log)\n%s" % (os.path.basename(path), text[-20000:]))
                reports.append(path)
        self.procs = []
        shutil.rmtree(self.root, ignore_errors=True)
        return reports

    # ---------------------------------------------------------------- programs
    def start(self, argv, cwd=None, extra_env=None):
        env = dict(self.env)
        if extra_env:
            env.update(extra_env)
        log = open(os.path.join(self.root, "program-%d.log" % len(self.procs)), "w")
        p = subprocess.Popen(argv, env=env, cwd=cwd or self.env["HOME"], stdout=log, stderr=subprocess.STDOUT)
        p.log_path = log.name
        self.procs.append(p)
        return p

    def start_quorin(self, *args, **kw):
        return self.start([program("quorin")] + list(args), **kw)

    def start_mirex2(self, *args, **kw):
        return self.start([program("mirex2")] + list(args), **kw)

    def cpu_seconds(self, proc):
        """The user and system CPU time the process has used so far, in seconds (from /proc)."""
        with open("/proc/%d/stat" % proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def idle_share(self, proc, seconds=5.0):
        """The CPU seconds the process uses while nobody touches it for the given time, beside those a
        reference process that never stops working gets in the same seconds on this machine:
        (used, reference). A program that sleeps uses a small share of the reference's; one that keeps
        working gets about as much as the reference, however busy the machine is, so the test compares
        the two instead of holding the program to a figure that a busy machine would break."""
        return self._idle_share([proc], seconds)

    def _idle_share(self, procs, seconds):
        ref = subprocess.Popen([sys.executable, "-c", "while True: pass"])
        try:
            time.sleep(0.2)
            ref_before, before = self.cpu_seconds(ref), [self.cpu_seconds(p) for p in procs]
            time.sleep(seconds)
            used = sum(self.cpu_seconds(p) - b for p, b in zip(procs, before))
            return used, self.cpu_seconds(ref) - ref_before
        finally:
            ref.kill()
            ref.wait()

    def wait_idle(self, proc, timeout, share=0.1):
        """Waits until the process, and the session's X server that draws for it, spend two seconds in a
        row using less than share of what the reference process gets in them (see idle_share): its work
        is done. (On a busy machine a program that waits for the X server to draw uses nothing for a
        while, with its work not done.) True when it did within the limit."""
        wait = Limit(timeout)
        watched = [proc] + [p for p in self.procs[:1] if p.poll() is None and p is not proc]
        quiet = 0
        while wait.running():
            if proc.poll() is not None:
                return False
            used, reference = self._idle_share(watched, 1.0)
            quiet = quiet + 1 if used < share * reference else 0
            if quiet >= 2:
                return True
        return False

    def wait_exit(self, proc, timeout=20):
        wait = Limit(timeout)
        while True:
            try:
                return proc.wait(min(1.0, wait.left()))
            except subprocess.TimeoutExpired:
                if not wait.running():
                    raise DesktopError("the program %s did not end within %.0fs; windows: %s\n%s" % (
                        os.path.basename(str(proc.args[0])), wait.waited, self.all_titles(), self.log(proc)))

    # ---------------------------------------------------------------- windows
    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and r.returncode != 0:
            raise DesktopError("xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout.strip()

    def windows(self, title_regex):
        out = self.xdotool("search", "--onlyvisible", "--name", title_regex, check=False)
        return [int(w) for w in out.split()] if out else []

    def window_name(self, win):
        return self.xdotool("getwindowname", win, check=False)

    def wait_window(self, title_regex, timeout=30, proc=None):
        """The first visible window whose title matches, once it is mapped."""
        wait = Limit(timeout)
        while wait.running():
            if proc is not None and proc.poll() is not None:
                raise DesktopError("the program ended (exit %s) before a window %r showed:\n%s"
                                   % (proc.returncode, title_regex, self.log(proc)))
            found = self.windows(title_regex)
            if found:
                return found[-1]
            time.sleep(0.1)
        raise DesktopError("no window %r within %.0fs; windows: %s%s" % (
            title_regex, wait.waited, self.all_titles(), self._state(proc)))

    def _state(self, proc):
        """What a program that never showed what a test waited for was doing: its state and what it
        waits in (from /proc), and the end of its log."""
        if proc is None:
            return ""
        try:
            with open("/proc/%d/stat" % proc.pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/wchan" % proc.pid) as f:
                state += ", waiting in " + (f.read().strip() or "nothing")
        except OSError:
            state = "unknown"
        # Only printable text: a stray control byte in a program's log can cut the report short.
        text = "".join(c if c.isprintable() or c in "\n\t" else "?" for c in self.log(proc))
        return "\nthe program (state %s) wrote:\n%s" % (state, text)

    def wait_no_window(self, title_regex, timeout=15):
        wait = Limit(timeout)
        while wait.running():
            if not self.windows(title_regex):
                return
            time.sleep(0.1)
        raise DesktopError("window %r still shown after %.0fs; windows: %s" % (title_regex, wait.waited,
                                                                                 self.all_titles()))

    def wait_title(self, win, predicate, what, timeout=15):
        """The window's title once predicate accepts it (what says what the test waits for)."""
        wait = Limit(timeout)
        title = self.window_name(win)
        while wait.running():
            title = self.window_name(win)
            if predicate(title):
                return title
            time.sleep(0.1)
        raise DesktopError("the window's title never showed %s within %.0fs; last title: %r"
                           % (what, wait.waited, title))

    def all_titles(self):
        out = self.xdotool("search", "--onlyvisible", "--name", ".", check=False)
        return [self.window_name(w) for w in out.split()] if out else []

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False)
        return int(out) if out else 0

    def active_title(self):
        w = self.active_window()
        return self.window_name(w) if w else ""

    def wait_active(self, title_regex, timeout=15):
        wait = Limit(timeout)
        while wait.running():
            if re.search(title_regex, self.active_title() or ""):
                return self.active_window()
            time.sleep(0.1)
        raise DesktopError("window %r never became active within %.0fs; active: %r; windows: %s" % (
            title_regex, wait.waited, self.active_title(), self.all_titles()))

    def activate(self, win, timeout=5):
        """Makes win the active window and waits until the window manager says it is: a window that maps
        late (a notice on a loaded machine) can otherwise take the focus after this returns, and the next
        key would go to it. True when win became active."""
        wait = Limit(timeout)
        while True:
            self.xdotool("windowactivate", "--sync", win, check=False)
            time.sleep(0.2)
            if str(self.active_window()) == str(win):
                return True
            if not wait.running():
                return False
            time.sleep(0.3)

    def focus(self, win, what=None, timeout=5):
        """Makes win the active window (see activate) and gives up with what it waited for when the
        window manager never makes it so: keys sent to a window that lacks the keyboard go to the
        window behind it."""
        if not self.activate(win, timeout=timeout):
            raise DesktopError("%s never got the keyboard within %.0fs; active: %r; windows: %s" % (
                what or "window %s (%r)" % (win, self.window_name(win)), limit(timeout),
                self.active_title(), self.all_titles()))
        return win

    def wait_keyboard(self, title_regex, timeout=30, proc=None):
        """The first visible window whose title matches, once it is shown and has the keyboard: the wait
        before keys for a window that has just come (a dialog, a box, a find window). A window that comes
        up without the keyboard is made active, as a user's click on it would."""
        win = self.wait_window(title_regex, timeout=timeout, proc=proc)
        try:
            return self.wait_active(title_regex, timeout=min(timeout, 5))
        except DesktopError:
            shown = self.windows(title_regex)
            return self.focus(shown[-1] if shown else win, "window %r" % title_regex)

    def menus(self):
        """The pop-up menus shown now (a menu bar's menu, a submenu, a context menu), as window ids: the
        programs' top-level windows that are mapped past the window manager (override-redirect), as a
        menu is, other than tool tips. (The menu type is not told by the window's type alone: a menu
        shown again in a new native window is marked a normal window.)"""
        need("xwininfo", "xprop")
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        found = []
        for line in out.splitlines():
            # 0x40001e "quorin": ("quorin" "quorin")  359x356+240+59  +240+59; a window manager's own
            # windows and the programs' hidden helpers have no class or a 1x1 size.
            m = re.match(r'\s*(0x[0-9a-f]+) .*\("[^"]+" "[^"]+"\)\s+(\d+)x(\d+)', line)
            if not m or int(m.group(2)) < 8 or int(m.group(3)) < 8:
                continue
            info = subprocess.run(["xwininfo", "-id", m.group(1)], env=self.env, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if "IsViewable" not in info or not re.search(r"Override Redirect State:\s*yes", info):
                continue
            kind = subprocess.run(["xprop", "-id", m.group(1), "_NET_WM_WINDOW_TYPE"], env=self.env, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if "TOOLTIP" not in kind and "NOTIFICATION" not in kind:
                found.append(int(m.group(1), 16))
        return found

    def wait_menu(self, what="a menu to open", count=1, timeout=15):
        """Waits until count menus are open at once (2: a menu and its submenu), so that the keys that
        follow go to the menu rather than to the window under it. The menus' ids."""
        return self.wait_until(lambda: (lambda shown: shown if len(shown) >= count else None)(self.menus()),
                               what, timeout=timeout, interval=0.1)

    def open_menu(self, keys, what, count=1, timeout=15):
        """Presses keys (a menu's Alt key, a key that opens a submenu) and waits for the menu they open."""
        self.key(*keys if isinstance(keys, (tuple, list)) else (keys,), delay=0)
        return self.wait_menu(what, count=count, timeout=timeout)

    def stacking(self):
        """The managed windows from the bottom of the stack to its top, as the window manager keeps them."""
        need("xprop")
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()] if "#" in out else []

    def is_above(self, upper, lower):
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def dismiss_startup_windows(self, timeout=10):
        """Closes the start-up tip window (the first window a fresh home shows) with its OK button (the
        default button: Enter), if it comes; True when one was closed."""
        wait = Limit(timeout)
        while wait.running():
            tips = self.windows(r"^Tip")
            if tips:
                # Enter only while the tip is the active window: on a loaded machine the tip can close
                # late, and an Enter sent after it has gone lands in the editor (a changed document
                # then asks to be saved when the test closes the program).
                for attempt in range(3):
                    tips = self.windows(r"^Tip")
                    if not tips:
                        break
                    if not self.activate(tips[-1]):
                        continue
                    self.key("Return")
                    try:
                        # A program busy with a big page at its start takes the Enter late: the wait
                        # ends when the tip goes, and a second Enter only follows a long silence.
                        self.wait_no_window(r"^Tip", timeout=10)
                        break
                    except DesktopError:
                        pass
                else:
                    if self.windows(r"^Tip"):
                        raise DesktopError("the tip window does not close: %s" % self.all_titles())
                time.sleep(0.3)
                return True
            time.sleep(0.1)
        return False

    def geometry(self, win):
        out = self.xdotool("getwindowgeometry", "--shell", win)
        vals = dict(l.split("=", 1) for l in out.splitlines() if "=" in l)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])

    # ---------------------------------------------------------------- input
    def key(self, *keys, delay=0.15):
        """Real key presses (xdotool key names: ctrl+s, Return, Escape, alt+f ...) to the focused window."""
        self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)
        time.sleep(delay * SLOWDOWN)

    def _map_letters(self, text):
        """Letters the keyboard map lacks get keys of their own for the whole session. Left to itself,
        xdotool binds such a letter to a spare key for the one press and takes the binding back at once;
        a program that reads the map late (a busy machine) then sees another letter or none."""
        wanted = sorted({c for c in text if ord(c) > 126} - self._mapped)
        if not wanted:
            return
        need("xmodmap")
        if not hasattr(self, "_spare"):
            self._spare = 255
        lines = []
        for c in wanted:
            lines.append("keycode %d = U%04X" % (self._spare, ord(c)))
            self._spare -= 1
        subprocess.run(["xmodmap", "-"], input="\n".join(lines) + "\n", env=self.env, text=True,
                       check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._mapped |= set(wanted)

    def type_text(self, text, delay=0.2):
        self._map_letters(text)
        self.xdotool("type", "--clearmodifiers", "--delay", "30", text)
        time.sleep(delay * SLOWDOWN)

    def click(self, x, y, button=1, win=None):
        if win is not None:
            self.xdotool("mousemove", "--window", win, "--sync", x, y)
        else:
            self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)
        time.sleep(0.2)

    def double_click(self, x, y, win=None):
        if win is not None:
            self.xdotool("mousemove", "--window", win, "--sync", x, y)
        else:
            self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", "--repeat", "2", "--delay", "80", 1)
        time.sleep(0.2)

    def drag(self, x1, y1, x2, y2, steps=12):
        """A left-button drag from one screen point to another, moved in small steps as a hand would."""
        self.xdotool("mousemove", "--sync", x1, y1)
        self.xdotool("mousedown", 1)
        time.sleep(0.15)
        for i in range(1, steps + 1):
            self.xdotool("mousemove", "--sync", x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
            time.sleep(0.03)
        time.sleep(0.15)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)

    def pixels(self, win=None):
        """The window's (or the whole screen's) pixels as a Picture, read through ImageMagick's import."""
        need("import")
        out = subprocess.run(["import", "-window", str(win) if win else "root", "-depth", "8", "ppm:-"], env=self.env,
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return Picture(out)

    def origin(self, win):
        """Where the window's client area really lies on the screen (xwininfo's absolute corner; under a
        reparenting window manager getwindowgeometry counts the frame's offset twice)."""
        need("xwininfo")
        out = subprocess.run(["xwininfo", "-id", str(win)], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
        x = re.search(r"Absolute upper-left X:\s*(-?\d+)", out)
        y = re.search(r"Absolute upper-left Y:\s*(-?\d+)", out)
        if not x or not y:
            raise DesktopError("no position for window %s" % win)
        return int(x.group(1)), int(y.group(1))

    def window_pixels(self, win):
        """The window's client area as a Picture, with its screen position: (picture, x, y)."""
        x, y = self.origin(win)
        return self.pixels(win), x, y

    def highlight_bands(self, win, share=0.5):
        """Rows of a list's selection colour across the window (a selected row that is as wide as the
        list): [(top, bottom)] in screen coordinates, from the top down. A selected row is told by its
        blue, saturated highlight, which nothing else of the programs paints that wide."""
        pic, wx, wy = self.window_pixels(win)
        bands, start = [], None
        for y in range(pic.height):
            row = pic.data[y * pic.width * 3:(y + 1) * pic.width * 3]
            blue = sum(1 for i in range(0, len(row), 3) if row[i + 2] > row[i] + 60 and row[i + 2] > row[i + 1] + 20)
            if blue >= share * pic.width:
                start = y if start is None else start
            elif start is not None:
                bands.append((wy + start, wy + y - 1))
                start = None
        if start is not None:
            bands.append((wy + start, wy + pic.height - 1))
        return bands

    def changed_runs(self, before, after, min_run=30, gap=15):
        """Where two pictures of one window differ along a row: {y: [(x0, x1)]} in picture coordinates,
        changed pixels less than gap apart joined, only runs of at least min_run pixels (a control that
        changed its look, text on it included; not a blinking caret)."""
        runs = {}
        w = min(before.width, after.width)
        for y in range(min(before.height, after.height)):
            a = before.data[y * before.width * 3:y * before.width * 3 + w * 3]
            b = after.data[y * after.width * 3:y * after.width * 3 + w * 3]
            if a == b:
                continue
            xs = [x for x in range(w) if a[x * 3:x * 3 + 3] != b[x * 3:x * 3 + 3]]
            found, x0, last = [], xs[0], xs[0]
            for x in xs[1:] + [None]:
                if x is not None and x - last < gap:
                    last = x
                    continue
                if last - x0 + 1 >= min_run:
                    found.append((x0, last))
                if x is not None:
                    x0 = last = x
            if found:
                runs[y] = found
        return runs

    def wait_still(self, win, what="the window to stop changing", timeout=30, interval=0.5):
        """Waits until two pictures of the window taken interval seconds apart show no change but a
        blinking caret's (see changed_runs): what it shows is painted and the program's work on it done.
        The last picture."""
        wait = Limit(timeout)
        before = self.pixels(win)
        while True:
            time.sleep(interval)
            after = self.pixels(win)
            if (after.width, after.height) == (before.width, before.height) and not self.changed_runs(before, after):
                return after
            if not wait.running():
                raise DesktopError("waited %.0fs for %s; it still changes" % (wait.waited, what))
            before = after

    def wait_until(self, predicate, what, timeout=15, interval=0.1):
        """Polls predicate until it returns something true, and returns that; what says what the test waits
        for when it gives up."""
        wait = Limit(timeout)
        while True:
            got = predicate()
            if got:
                return got
            if not wait.running():
                raise DesktopError("waited %.0fs for %s; it never came; windows: %s"
                                   % (wait.waited, what, self.all_titles()))
            time.sleep(interval)

    def wait_answering_tips(self, predicate, what, timeout=20):
        """Waits for predicate as wait_until does, and meanwhile closes every tip window that comes (the
        note a first use of a feature shows) with Enter, each once it has the keyboard: an Enter sent
        before would go to the window behind it."""
        def answered():
            got = predicate()
            if got:
                return got
            for tip in self.windows(r"^Tip$"):
                if self.activate(tip):
                    self.key("Return", delay=0.3)
            return None

        return self.wait_until(answered, what, timeout=timeout, interval=0.2)

    def wait_steady(self, read, what, timeout=15, interval=0.5, same=lambda a, b: a == b):
        """Reads read() until two reads interval seconds apart agree (a window placed, a picture painted, a
        value no longer changing), and returns that value; what says what the test waits for; same says
        when two reads agree (a picture with a blinking caret in it agrees with itself less strictly)."""
        wait = Limit(timeout)
        before = read()
        while True:
            time.sleep(interval)
            after = read()
            if same(before, after):
                return after
            if not wait.running():
                raise DesktopError("waited %.0fs for %s to settle; it still changes (last %r)"
                                   % (wait.waited, what, after if not isinstance(after, bytes) else len(after)))
            before = after

    def wait_changed(self, before, what, win=None, timeout=15):
        """Waits until the window's (or the whole screen's) picture differs from before by more than a
        blinking caret (see changed_runs): for what shows without a title of its own (an open menu, a
        panel that comes in). The changed picture."""
        seen = []

        def changed():
            seen[:] = [self.pixels(win)]
            return self.changed_runs(before, seen[0])

        self.wait_until(changed, what, timeout=timeout, interval=0.2)
        return seen[0]

    def drop_files(self, paths, x, y):
        """Drops files at a screen point as another program does: a small helper client starts a real drag
        of their file URLs when the button goes down on it, the pointer moves there and the button comes up.
        True when the drop was taken."""
        helper = os.environ.get("DESKTOP_DRAGSOURCE")
        if not helper or not os.path.exists(helper):
            raise DesktopError("DESKTOP_DRAGSOURCE is not set to the built drag source (the tests' CMake sets it)")
        source = self.start([helper] + list(paths))
        win = self.wait_window(r"^Drag source$", proc=source)
        self.activate(win)
        sx, sy = self.origin(win)
        _, _, sw, sh = self.geometry(win)
        self.xdotool("mousemove", "--sync", sx + sw // 2, sy + sh // 2)
        self.xdotool("mousedown", 1)
        time.sleep(0.4)
        steps = 16
        for i in range(1, steps + 1):
            self.xdotool("mousemove", "--sync", sx + sw // 2 + (x - sx - sw // 2) * i // steps,
                         sy + sh // 2 + (y - sy - sh // 2) * i // steps)
            time.sleep(0.05)
        time.sleep(0.4)
        self.xdotool("mouseup", 1)
        return self.wait_exit(source, timeout=15) == 0

    def screenshot(self, path):
        """The whole screen as a PNG (ImageMagick's import), for the test's artefacts."""
        need("import")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    # ---------------------------------------------------------------- settings and servers
    def set_registry_string(self, key, name, value):
        """Writes a string value into the user's settings before a program starts (HKEY_CURRENT_USER, key
        given as a "\\"-separated path), in the form the programs' registry layer keeps."""
        self._set_registry_value(key, name, 1, (value + "\0").encode("utf-16-le"))

    def set_registry_dword(self, key, name, value):
        """Writes a 32-bit number (REG_DWORD) into the user's settings, as set_registry_string does a text."""
        self._set_registry_value(key, name, 4, int(value).to_bytes(4, "little"))

    def _set_registry_value(self, key, name, kind, data):
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "Orvane")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        db = sqlite3.connect(os.path.join(folder, "registry.db"))
        try:
            db.executescript(
                "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
                " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
                "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                " UNIQUE(key, fold));"
                "INSERT OR IGNORE INTO keys(id,parent,name,fold) VALUES"
                " (1,NULL,'HKEY_CURRENT_USER','hkey_current_user'),"
                " (2,NULL,'HKEY_LOCAL_MACHINE','hkey_local_machine'),"
                " (3,NULL,'HKEY_USERS','hkey_users');")
            parent = 1
            for part in key.split("\\"):
                row = db.execute("SELECT id FROM keys WHERE parent=? AND fold=?", (parent, part.casefold())).fetchone()
                if row:
                    parent = row[0]
                else:
                    parent = db.execute("INSERT INTO keys(parent,name,fold) VALUES(?,?,?)",
                                        (parent, part, part.casefold())).lastrowid
            db.execute("INSERT INTO vals(key,name,fold,type,data) VALUES(?,?,?,?,?) "
                       "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type, data=excluded.data",
                       (parent, name, name.casefold(), kind, data))
            db.commit()
        finally:
            db.close()

    def serve(self, answer):
        """A web server on 127.0.0.1 for the session; answer(handler) gets each GET (path in handler.path)
        and returns (status, body bytes), or None to stall: the request then waits until the session
        ends. Returns the server's base address "http://127.0.0.1:port"."""
        stop = threading.Event()

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                got = answer(self)
                if got is None:
                    stop.wait(120)
                    return
                status, body = got
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.servers.append((server, stop))
        return "http://127.0.0.1:%d" % server.server_address[1]

    # ---------------------------------------------------------------- results
    def log(self, proc):
        try:
            with open(proc.log_path) as f:
                return f.read()[-4000:]
        except OSError:
            return ""

    def wait_file(self, path, predicate=lambda data: True, timeout=15):
        wait = Limit(timeout)
        last = None
        while wait.running():
            try:
                with open(path, "rb") as f:
                    last = f.read()
                if predicate(last):
                    return last
            except OSError:
                pass
            time.sleep(0.1)
        raise DesktopError("file %s never became as expected within %.0fs; last read: %r"
                           % (path, wait.waited, last[:300] if last else last))

    def write_file(self, name, data):
        """A file in the session's home (text is written as UTF-8); its full path."""
        full = os.path.join(self.env["HOME"], name)
        with open(full, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)
        return full

    def path(self, *parts):
        return os.path.join(self.root, *parts)


class Picture:
    """An RGB picture read from a binary PPM: width, height and the colour of each pixel."""

    def __init__(self, ppm):
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise DesktopError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:pos + 1 + self.width * self.height * 3]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y):
        return [self.at(x, y) for x in range(self.width)]

    def column(self, x):
        return [self.at(x, y) for y in range(self.height)]


def program(name):
    """The built program: $QUORIN_PROGRAM_DIR/quorin or $MIREX2_PROGRAM_DIR/mirex2."""
    var = "QUORIN_PROGRAM_DIR" if name == "quorin" else "MIREX2_PROGRAM_DIR"
    folder = os.environ.get(var)
    if not folder:
        raise DesktopError("%s is not set (the tests' CMake sets it)" % var)
    return os.path.join(folder, name)


def _unknown_cases(tests, only):
    """The names asked for on the command line that name no test of the file: a CTest test that runs
    one case by its name must fail when that case is renamed or left out of the list, not pass empty."""
    return [name for name in only if name not in {t.__name__ for t in tests}]


def run(tests, alongside=()):
    """Runs each test function in its own session; prints the plain closing line. The tests in alongside
    run in a thread of their own beside the others, in their own sessions: for a test that mostly waits
    on the program (a question asked minutes after the start), so that the others need not wait too.
    Names on the command line run only those tests."""
    results = []
    only = sys.argv[1:]
    unknown = _unknown_cases(list(tests) + list(alongside), only)
    if unknown:
        print("FAIL: no test named %s in this file" % ", ".join(unknown), flush=True)
        sys.exit(1)

    def one(t):
        start = time.time()
        try:
            t()
            results.append(True)
            print("PASS %s (%.1fs)" % (t.__name__, time.time() - start), flush=True)
        except SystemExit as e:
            results.append(e)
        except Exception as e:  # noqa: BLE001 -- every failure is reported and the rest still run
            results.append(False)
            print("FAIL %s: %s" % (t.__name__, e), flush=True)

    beside = [threading.Thread(target=one, args=(t,)) for t in alongside if not only or t.__name__ in only]
    for thread in beside:
        thread.start()
    for t in tests:
        if t in alongside or (only and t.__name__ not in only):
            continue
        one(t)
    for thread in beside:
        thread.join()
    exits = [r for r in results if isinstance(r, SystemExit)]
    if exits:
        raise exits[0]
    passed, failed = results.count(True), results.count(False)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
