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

from desktop_base import SKIP, QUORIN_MAIN, SLOWDOWN, DesktopError, Limit, limit, need  # noqa: F401
from desktop_input import DesktopInput, Picture  # noqa: F401
from desktop_windows import DesktopWindows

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


class DesktopSession(DesktopWindows, DesktopInput):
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
