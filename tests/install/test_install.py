"""Both programs installed the Linux way, then started from the installed files only.

`cmake --install` of the build folder into a fresh DESTDIR; the layout (program folders whole, the commands
in bin, desktop entries, icons, metadata) is checked; the desktop entries and the metadata validate; and
the installed programs run with nothing of the build tree reachable: no build-tree path in their
environment, their run paths or among the files they map.
  - quorin, offscreen, started as its desktop entry's Validate action says, validates the page with the
    installed engine (the engine's log shows the page and its counts) and ends with 0 when told to quit;
  - in a real X session, quorin and mirex2 started as their desktop entries say open the page, save it
    after an edit made with real keys, and end with 0 when their window is closed.
"""
import os
import re
import shlex
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
from desktop import DesktopError, DesktopSession, run  # noqa: E402

BUILD = os.environ["QUORIN_BUILD_DIR"]
SOURCE = os.environ["QUORIN_SOURCE_DIR"]
PREFIX = "/usr"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
IDS = {"quorin": "org.orvane.quorin", "mirex2": "org.orvane.mirex2"}
PAGE = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Installed</title></head>
<body>
<p>One <b>two <i>three</b></i> and <zork>four</zork>.
</body>
</html>
"""


class Installed:
    """One install into a fresh DESTDIR, shared by the tests of this file."""

    root = None

    @classmethod
    def get(cls):
        if cls.root is None:
            cls.root = tempfile.mkdtemp(prefix="quorin-install.")
            env = dict(os.environ, DESTDIR=os.path.join(cls.root, "dest"))
            r = subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0:
                raise AssertionError("cmake --install failed:\n" + r.stdout[-3000:])
        return os.path.join(cls.root, "dest")

    @classmethod
    def path(cls, *parts):
        return os.path.join(cls.get(), PREFIX.lstrip("/"), *parts)


def build_tree_paths():
    return [os.path.realpath(BUILD), os.path.realpath(SOURCE)]


def under_build_tree(text):
    return [p for p in build_tree_paths() if p in text]


def clean_env(home_root, platform):
    """The environment of a user who installed the package: no test or build-tree variable, the installed
    commands first on PATH, a fresh home."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QUORIN_", "MIREX2_", "QT_", "LD_", "XDG_")) and not under_build_tree(v)}
    for sub in ("home", "config", "data", "cache", "runtime", "tmp", "etc-xdg"):
        os.makedirs(os.path.join(home_root, sub), exist_ok=True)
    os.chmod(os.path.join(home_root, "runtime"), 0o700)
    env.update({
        "HOME": os.path.join(home_root, "home"),
        "XDG_CONFIG_HOME": os.path.join(home_root, "config"),
        "XDG_DATA_HOME": os.path.join(home_root, "data"),
        "XDG_CACHE_HOME": os.path.join(home_root, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home_root, "runtime"),
        "XDG_CONFIG_DIRS": os.path.join(home_root, "etc-xdg"),
        "TMPDIR": os.path.join(home_root, "tmp"),
        "PATH": Installed.path("bin") + ":/usr/bin:/bin",
        "QT_QPA_PLATFORM": platform,
        "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox",
    })
    return env


def desktop_exec(program, action=None, files=()):
    """The command line of the installed desktop entry (or one of its actions), its field codes filled."""
    group = "Desktop Action %s" % action if action else "Desktop Entry"
    current, line = None, None
    with open(Installed.path("share", "applications", IDS[program] + ".desktop"), encoding="utf-8") as f:
        for raw in f:
            raw = raw.strip()
            if raw.startswith("["):
                current = raw[1:-1]
            elif current == group and raw.startswith("Exec="):
                line = raw[5:]
    assert line, "no Exec in [%s] of %s's entry" % (group, program)
    argv = []
    for word in shlex.split(line):
        if word in ("%f", "%F", "%u", "%U"):
            argv.extend(files)
        else:
            argv.append(word)
    return argv


def check_maps(proc):
    """No file of the build tree is mapped into the running program."""
    with open("/proc/%d/maps" % proc.pid) as f:
        mapped = sorted({line.split()[-1] for line in f if "/" in line})
    bad = [m for m in mapped if under_build_tree(m)]
    assert not bad, "the installed program maps build-tree files: %s" % bad
    assert any(m.startswith(Installed.path("lib")) for m in mapped), "the installed program is not what runs"


def enable_engine_log(config_home):
    """The engine's own setting "Logging" in the settings database, as its options window would store it."""
    folder = os.path.join(config_home, "Orvane")
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "registry.db"))
    db.executescript(
        "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER REFERENCES keys(id) ON DELETE"
        " CASCADE, name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
        "CREATE TABLE vals(key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE, name TEXT NOT NULL,"
        " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
        "INSERT INTO keys(id,parent,name,fold) VALUES (1,NULL,'HKEY_CURRENT_USER','hkey_current_user'),"
        " (2,NULL,'HKEY_LOCAL_MACHINE','hkey_local_machine'), (3,NULL,'HKEY_USERS','hkey_users');")
    parent = 1
    for name in ("Software", "Orvane", "Validator Engine v9"):
        cur = db.execute("INSERT INTO keys(parent,name,fold) VALUES(?,?,?)", (parent, name, name.casefold()))
        parent = cur.lastrowid
    db.execute("INSERT INTO vals(key,name,fold,type,data) VALUES(?,?,?,4,?)",
               (parent, "Logging", "logging", struct.pack("<I", 1)))
    db.commit()
    db.close()
    os.chmod(os.path.join(folder, "registry.db"), 0o600)


def wait_exit(proc, timeout, what):
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise AssertionError("%s did not end within %ss" % (what, timeout))


# ---------------------------------------------------------------------------------------------- tests

def test_layout():
    lib_q, lib_m = Installed.path("lib", "quorin"), Installed.path("lib", "mirex2")
    for program, folder in (("quorin", lib_q), ("mirex2", lib_m)):
        link = Installed.path("bin", program)
        assert os.path.islink(link), "bin/%s is not a link" % program
        assert os.path.realpath(link) == os.path.join(folder, program), "bin/%s leads elsewhere" % program
        assert os.access(os.path.join(folder, program), os.X_OK), "%s is not executable" % program
    for name in ("quorinvalidatorliteV90.so", "quorinvalidator.so", "httpclient.so", "validator/default.qvcfg",
                 "Documentation/getting_started.htm"):
        assert os.path.isfile(os.path.join(lib_q, name)), "quorin's folder lacks " + name
    if os.path.exists(os.path.join(BUILD, "mirex2", "mirex2_preview.so")):
        assert os.path.isfile(os.path.join(lib_m, "mirex2_preview.so")), "mirex2's folder lacks its preview module"
    # Every shipped data file stands in the program folder as it does in the source tree.
    shipped = os.path.join(SOURCE, "data", "quorin")
    for base, _dirs, files in os.walk(shipped):
        for f in files:
            rel = os.path.relpath(os.path.join(base, f), shipped)
            with open(os.path.join(base, f), "rb") as a, open(os.path.join(lib_q, rel), "rb") as b:
                assert a.read() == b.read(), "installed %s differs from the shipped one" % rel
    for program, ident in IDS.items():
        assert os.path.isfile(Installed.path("share", "applications", ident + ".desktop"))
        assert os.path.isfile(Installed.path("share", "metainfo", ident + ".metainfo.xml"))
        assert os.path.isfile(Installed.path("share", "icons", "hicolor", "scalable", "apps", ident + ".svg"))
        for size in ICON_SIZES:
            png = Installed.path("share", "icons", "hicolor", "%dx%d" % (size, size), "apps", ident + ".png")
            with open(png, "rb") as f:
                head = f.read(24)
            assert head[:8] == b"\x89PNG\r\n\x1a\n", png + " is no PNG file"
            assert struct.unpack(">II", head[16:24]) == (size, size), "%s is not %d pixels" % (png, size)
    # The run paths of what was installed lead nowhere into the build tree.
    for folder in (lib_q, lib_m):
        for base, _dirs, files in os.walk(folder):
            for f in files:
                path = os.path.join(base, f)
                with open(path, "rb") as fh:
                    if fh.read(4) != b"\x7fELF":
                        continue
                dyn = subprocess.run(["readelf", "-d", path], stdout=subprocess.PIPE, text=True).stdout
                paths = [l for l in dyn.splitlines() if "RPATH" in l or "RUNPATH" in l]
                assert not paths, "%s keeps a run path: %s" % (path, paths)


def test_metadata_validates():
    for ident in IDS.values():
        entry = Installed.path("share", "applications", ident + ".desktop")
        r = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        assert r.returncode == 0 and "error" not in r.stdout, "%s: %s" % (entry, r.stdout)
        if shutil.which("appstreamcli"):
            meta = Installed.path("share", "metainfo", ident + ".metainfo.xml")
            r = subprocess.run(["appstreamcli", "validate", "--no-net", meta],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            assert r.returncode == 0, "%s: %s" % (meta, r.stdout)
        else:
            print("note: appstreamcli is not installed, the metadata is not validated")
        # Both are text editors in the menu's sense; every file named is opened, not the first only.
        fields = entry_fields(program_of(ident))
        assert "TextEditor" in fields["Categories"].split(";"), "%s: no TextEditor category" % entry
        assert fields["Exec"].split()[1:] == ["%F"], "%s: Exec does not take every file: %s" % (entry, fields["Exec"])


def entry_fields(program):
    """The keys of the [Desktop Entry] group of the program's installed desktop entry."""
    fields, current = {}, None
    with open(Installed.path("share", "applications", IDS[program] + ".desktop"), encoding="utf-8") as f:
        for raw in f:
            raw = raw.strip()
            if raw.startswith("["):
                current = raw[1:-1]
            elif current == "Desktop Entry" and "=" in raw:
                key, value = raw.split("=", 1)
                fields[key] = value
    return fields


def program_of(ident):
    return next(p for p, i in IDS.items() if i == ident)


def release_version(program):
    """The version of the program's (one) AppStream release."""
    with open(Installed.path("share", "metainfo", IDS[program] + ".metainfo.xml"), encoding="utf-8") as f:
        versions = re.findall(r'<release version="([^"]+)"', f.read())
    assert len(versions) == 1, "%s's metadata holds %d releases" % (program, len(versions))
    return versions[0]


def run_quorin_offscreen(argv, ready, setup=None, answers=""):
    """Starts the installed quorin offscreen with a fresh home, waits until ready(env) gives a true result
    (while checking what it maps), has a second start hand it "-Quit" and expects both ends: 7 for the
    second start, 0 for the first. Returns what ready gave."""
    root = tempfile.mkdtemp(prefix="quorin-installed.")
    try:
        env = clean_env(root, "offscreen")
        env["QUORIN_SCRIPTED_DIALOGS"] = "1"  # a box nobody answers offscreen is answered with Cancel
        env["QUORIN_DIALOG_LOG"] = os.path.join(root, "boxes.log")
        env["QUORIN_DIALOG_ANSWERS"] = answers
        if setup:
            setup(env)
        log = open(os.path.join(root, "quorin.log"), "w")
        p = subprocess.Popen(argv(env), env=env, cwd=env["HOME"], stdout=log, stderr=subprocess.STDOUT)

        def output():
            boxes = open(env["QUORIN_DIALOG_LOG"]).read() if os.path.exists(env["QUORIN_DIALOG_LOG"]) else ""
            return "boxes: %s\n%s" % (boxes[-2000:], open(log.name).read()[-3000:])
        try:
            deadline, result = time.time() + 60, None
            while time.time() < deadline and p.poll() is None and not result:
                result = ready(env)
                time.sleep(0.2)
            assert p.poll() is None, "quorin ended (%s):\n%s" % (p.returncode, output())
            assert result, "quorin never got there:\n" + output()
            check_maps(p)
            # A second start hands "-Quit" to the running one, which ends without questions.
            q = subprocess.run([Installed.path("bin", "quorin"), "-Quit"], env=env, cwd=env["HOME"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            assert q.returncode == 7, "the second start ended with %s: %s" % (q.returncode, q.stdout[-2000:])
            assert wait_exit(p, 60, "quorin") == 0, "quorin ended with %s:\n%s" % (p.returncode, output())
            return result
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
    finally:
        shutil.rmtree(root, ignore_errors=True)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def test_quorin_validates_offscreen():
    def page(env):
        path = os.path.join(env["HOME"], "page.html")
        with open(path, "w") as f:
            f.write(PAGE)
        return path

    def logged(env):
        text = read(os.path.join(env["XDG_DATA_HOME"], "Orvane", "Tagsmith Lite", "9.0", "validator.log"))
        return re.search(r"page\.html\t(\d+) errors, (\d+) warnings", text)

    m = run_quorin_offscreen(lambda env: desktop_exec("quorin", "Validate", [page(env)]), logged,
                             setup=lambda env: enable_engine_log(env["XDG_CONFIG_HOME"]))
    assert int(m.group(1)) >= 1, "the page's faults were not found: " + m.group(0)


def test_registration_names_installed_program():
    """The shell registration ("-6", answered Yes) writes the user's own entry and mimeapps.list rows that
    start the installed program."""
    def registered(env):
        entry = read(os.path.join(env["XDG_DATA_HOME"], "applications", "orvane-quorin.desktop"))
        apps = read(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"))
        return (entry, apps) if entry and "orvane-quorin.desktop" in apps else None

    entry, apps = run_quorin_offscreen(lambda env: [Installed.path("bin", "quorin"), "-6"], registered, answers="6")
    execs = [l for l in entry.splitlines() if l.startswith("Exec=")]
    installed = Installed.path("lib", "quorin", "quorin")
    assert execs and all(installed in l for l in execs), "the entry does not start %s:\n%s" % (installed, entry)
    assert not under_build_tree(entry + apps), "the registration names the build tree:\n" + entry
    assert re.search(r"^text/html=.*orvane-quorin\.desktop", apps, re.M), "no row for HTML pages:\n" + apps


def edit_save_close(program, title, save_keys, editor_point=None, version_in_title=None):
    with DesktopSession() as s:
        s.env = clean_env(s.root, "xcb")
        s.env["DISPLAY"] = s.display
        page = os.path.join(s.env["HOME"], "page.html")
        with open(page, "w") as f:
            f.write(PAGE)
        p = s.start(desktop_exec(program, files=[page]))
        win = s.wait_window(title, timeout=60, proc=p)
        check_maps(p)
        # Whatever greets a first start (the tip of the day) goes first; then the page's editor has the keys.
        time.sleep(2)
        deadline = time.time() + 20
        while time.time() < deadline:
            others = [w for w in s.windows(".") if not re.search(title, s.window_name(w) or "")]
            if not others:
                break
            s.activate(others[-1])
            s.key("Escape", delay=0.5)
        win = s.wait_window(title, timeout=10, proc=p)  # the main window, not a splash that had the title
        if version_in_title:  # the version the window shows is the one the package's metadata gives
            shown = re.search(version_in_title, s.window_name(win) or "")
            assert shown and shown.group(1) == release_version(program), \
                "%s shows %r, its metadata says %s" % (program, s.window_name(win), release_version(program))
        s.activate(win)
        if editor_point:  # a click into the text gives the editor the focus, as a user would
            s.click(*editor_point, win=win)
        s.key("ctrl+Home")
        s.type_text("<!-- saved -->")
        s.key(*save_keys, delay=1.0)
        s.wait_file(page, lambda data: data.startswith(b"<!-- saved -->") and b"<zork>four</zork>" in data,
                    timeout=20)
        s.activate(s.wait_window(title, timeout=10, proc=p))
        s.key("alt+F4", delay=0.5)
        try:
            code = p.wait(30)
        except subprocess.TimeoutExpired:
            raise DesktopError("%s did not end when its window was closed; windows: %s"
                               % (program, s.all_titles()))
        assert code == 0, "%s ended with %s:\n%s" % (program, code, s.log(p))


def test_quorin_from_desktop_entry():
    edit_save_close("quorin", r"^Tagsmith", ["ctrl+s"], editor_point=(600, 400))


def test_mirex2_from_desktop_entry():
    edit_save_close("mirex2", r"mirex2|Mirex", ["ctrl+s"], version_in_title=r"^Mirex (\S+) - ")


if __name__ == "__main__":
    try:
        run([test_layout, test_metadata_validates, test_quorin_validates_offscreen, test_registration_names_installed_program,
             test_quorin_from_desktop_entry, test_mirex2_from_desktop_entry])
    finally:
        if Installed.root:
            shutil.rmtree(Installed.root, ignore_errors=True)
