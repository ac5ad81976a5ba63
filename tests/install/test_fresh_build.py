"""What `make run` and `make mirex2` give on a fresh clone: a copy of the source tree with a new build folder
that builds only the quorin and mirex2 targets must hold both whole program folders, and each program
must start from there, reach its main window and end with 0. The copy's build folder has the same name
as this one, so that the compiler cache (whose paths are relative to the source folder) serves the
objects this build made."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
from desktop import DesktopError, DesktopSession, run  # noqa: E402

BUILD = os.environ["QUORIN_BUILD_DIR"]
SOURCE = os.environ["QUORIN_SOURCE_DIR"]
COPY = tempfile.mkdtemp(prefix="quorin-fresh-clone.")
_name = os.path.basename(os.path.normpath(BUILD))
if os.path.dirname(os.path.realpath(BUILD)) != os.path.realpath(SOURCE):
    _name = "build"
FRESH = os.path.join(COPY, "src", _name)
WITH_PREVIEW = os.environ.get("QUORIN_WITH_PREVIEW") == "1"


class Fresh:
    built = False

    @classmethod
    def build(cls):
        if cls.built:
            return
        # What a clone holds: the source tree without build folders and without the repository itself.
        top = os.path.realpath(SOURCE)
        shutil.copytree(top, os.path.join(COPY, "src"), symlinks=True,
                        ignore=lambda folder, names: [n for n in names if os.path.realpath(folder) == top and
                                                      (n == ".git" or n.startswith("build"))])
        configure = ["cmake", "-S", os.path.join(COPY, "src"), "-B", FRESH, "-G", "Ninja", "-DQUORIN_BUILD_TESTS=OFF"]
        # The same compiler and flags as this build folder, so the compiler cache serves the objects.
        for var in ("CMAKE_BUILD_TYPE", "CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER", "CMAKE_CXX_FLAGS",
                    "CMAKE_EXE_LINKER_FLAGS", "CMAKE_SHARED_LINKER_FLAGS", "CMAKE_MODULE_LINKER_FLAGS"):
            value = os.environ.get("QUORIN_FRESH_" + var, "")
            if value:
                configure.append("-D%s=%s" % (var, value))
        jobs = str(max(1, min(4, os.cpu_count() or 1)))
        for argv in (configure, ["cmake", "--build", FRESH, "-j", jobs, "--target", "quorin", "mirex2"]):
            r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0:
                raise AssertionError("%s failed:\n%s" % (" ".join(argv), r.stdout[-4000:]))
        cls.built = True


def isolated_env(root, platform):
    env = dict(os.environ)
    for sub in ("home", "config", "data", "cache", "runtime", "tmp", "etc-xdg"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    os.chmod(os.path.join(root, "runtime"), 0o700)
    env.update({"HOME": root + "/home", "XDG_CONFIG_HOME": root + "/config", "XDG_DATA_HOME": root + "/data",
                "XDG_CACHE_HOME": root + "/cache", "XDG_RUNTIME_DIR": root + "/runtime",
                "XDG_CONFIG_DIRS": root + "/etc-xdg", "TMPDIR": root + "/tmp", "QT_QPA_PLATFORM": platform})
    return env


def test_program_folders_whole():
    Fresh.build()
    want = {"quorin": ["quorin", "quorinvalidatorliteV90.so", "quorinvalidator.so", "httpclient.so",
                       "validator/default.qvcfg", "ParserSchemes", "NewTemplates", "taginsertercfg.txt",
                       "Documentation/getting_started.htm"],
            "mirex2": ["mirex2"] + (["mirex2_preview.so"] if WITH_PREVIEW else [])}
    missing = [os.path.join(program, f) for program, files in want.items() for f in files
               if not os.path.exists(os.path.join(FRESH, program, f))]
    assert not missing, "building only the programs left out: %s" % missing


def test_quorin_starts_and_ends():
    Fresh.build()
    root = tempfile.mkdtemp(prefix="quorin-fresh.")
    try:
        env = isolated_env(root, "offscreen")
        env["QUORIN_SCRIPTED_DIALOGS"] = "1"
        env["QUORIN_DIALOG_LOG"] = os.path.join(root, "boxes.log")
        # "-Quit" is acted on at the main window's first idle time, so an end with 0 means it got there.
        r = subprocess.run([os.path.join(FRESH, "quorin", "quorin"), "-Quit"], env=env, cwd=env["HOME"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        boxes = open(env["QUORIN_DIALOG_LOG"]).read() if os.path.exists(env["QUORIN_DIALOG_LOG"]) else ""
        assert r.returncode == 0, "quorin ended with %s; boxes: %s\n%s" % (r.returncode, boxes, r.stdout[-2000:])
    finally:
        shutil.rmtree(root, ignore_errors=True)


def test_mirex2_starts_and_ends():
    Fresh.build()
    with DesktopSession() as s:
        p = s.start([os.path.join(FRESH, "mirex2", "mirex2")])
        s.activate(s.wait_window(r"mirex2|Mirex", timeout=60, proc=p))
        s.key("alt+F4", delay=0.5)
        try:
            code = p.wait(30)
        except subprocess.TimeoutExpired:
            raise DesktopError("mirex2 did not end when its window was closed; windows: %s" % s.all_titles())
        assert code == 0, "mirex2 ended with %s:\n%s" % (code, s.log(p))


if __name__ == "__main__":
    try:
        run([test_program_folders_whole, test_quorin_starts_and_ends, test_mirex2_starts_and_ends])
    finally:
        shutil.rmtree(COPY, ignore_errors=True)
