"""The files the programs read for themselves go through one bounded reader. mirex2's start files (the
configuration, notes, menu layout and editor settings) as a pipe, a link to /dev/zero, a 10 GB sparse
file or a folder: the window still comes up, a box names each file and what was wrong, memory stays
small, and the exit writes nothing over them. A folder, pipe or device on mirex2's command line, or
handed over by a second start, gets the open-error box. quorin's F7 with its user word list linked to
/dev/zero says so and checks on without it."""
import os
import pwd
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, SLOWDOWN, DesktopError, DesktopSession, run  # noqa: E402
from test_menu_walk import settle  # noqa: E402

MIREX_MAIN = r"^Mirex "
UNREAD = r"^Błąd odczytu pliku$"
REFUSED = r"^Błąd odczytu$"


def _rss_kb(proc):
    with open("/proc/%d/status" % proc.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def config_base(s):
    conf = os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2")
    os.makedirs(conf, exist_ok=True)
    return os.path.join(conf, "mirex2_%s" % pwd.getpwuid(os.geteuid()).pw_name)


def make_bad(path, kind):
    if kind == "pipe":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    elif kind == "sparse":
        with open(path, "wb") as f:
            f.truncate(10 << 30)
    elif kind == "folder":
        os.makedirs(path)


def still_bad(path, kind):
    if kind == "pipe":
        return os.path.exists(path) and not os.path.isfile(path) and not os.path.isdir(path)
    if kind == "zero":
        return os.path.islink(path) and os.readlink(path) == "/dev/zero"
    if kind == "sparse":
        return os.path.getsize(path) == 10 << 30
    return os.path.isdir(path)


def answer_boxes(s, p, title, until, what, timeout=90):
    """Answers each box titled `title` with Return (once it has taken the key and gone it counts) until
    `until()` holds; the boxes answered, in order."""
    answered = []

    def step():
        if p.poll() is not None:
            raise DesktopError("the program ended:\n" + s.log(p))
        for w in s.windows(title):
            if s.activate(w):
                s.key("Return", delay=0.6)
                # On a loaded machine the key can come before the box takes the keyboard: a box still
                # there is asked again on the next round, and counts once it has gone.
                try:
                    s.wait_until(lambda: w not in s.windows(title), "the box to close", timeout=10)
                except DesktopError:
                    continue
                answered.append(w)
        return until()

    s.wait_until(step, what, timeout=timeout, interval=0.3)
    return answered


def mirex2_start_files(kind):
    with DesktopSession() as s:
        base = config_base(s)
        files = [base + ext for ext in (".ini", ".todo", ".menu", ".sci")]
        strip = base + ".bmp"  # the icon strip, read by the loader after the first paint
        for f in files + [strip]:
            make_bad(f, kind)
        p = s.start_mirex2()
        boxes = r"^(Błąd odczytu pliku|Ikony)$"
        answered = answer_boxes(s, p, boxes, lambda: s.windows(MIREX_MAIN) and not s.windows(boxes),
                                "mirex2's window with every unread file told (%s)" % kind)
        win = s.wait_window(MIREX_MAIN, timeout=40, proc=p)
        s.wait_until(lambda: answered.extend(answer_boxes(s, p, boxes, lambda: True, "a box answered")) or
                     len(answered) >= len(files) + 1, "a box for each file (%s)" % kind, timeout=90)
        s.wait_still(win, "mirex2 to finish loading")
        log = open(p.log_path, errors="replace").read()
        for f in files:
            assert "nie wczytano pliku %s:" % f in log, "%s (%s) not told:\n%s" % (f, kind, log)
        assert len(answered) == len(files) + 1, "boxes: %d" % len(answered)
        assert _rss_kb(p) < 400 * 1024, "memory grew: %d kB" % _rss_kb(p)
        # The exit writes nothing over them, and says that the configuration was not written.
        assert s.activate(win), s.active_title()
        s.key("alt+F4")
        answer_boxes(s, p, r"^Błąd zapisu konfiguracji$", lambda: p.poll() is not None,
                     "mirex2 to end, its refused write told", timeout=60)
        for f in files + [strip]:
            assert still_bad(f, kind), "%s (%s) was changed at exit" % (f, kind)


def test_mirex2_start_files_as_a_pipe():
    mirex2_start_files("pipe")


def test_mirex2_start_files_as_a_link_to_dev_zero():
    mirex2_start_files("zero")


def test_mirex2_start_files_as_a_sparse_10_gb_file():
    mirex2_start_files("sparse")


def test_mirex2_start_files_as_folders():
    mirex2_start_files("folder")


def test_mirex2_command_line_refuses_folder_pipe_and_device():
    with DesktopSession() as s:
        folder = s.path("home", "folder.html")
        os.makedirs(folder)
        pipe = s.path("home", "pipe.html")
        os.mkfifo(pipe)
        page = s.write_file("page.html", "<p>fine</p>\n")
        # Relative names too: they are the command line's, resolved in its folder.
        p = s.start_mirex2("folder.html", pipe, "/dev/zero", page, cwd=s.path("home"))
        seen = []

        def three():
            return len(seen) >= 3

        def step():
            if p.poll() is not None:
                raise DesktopError("mirex2 ended:\n" + s.log(p))
            for w in s.windows(REFUSED):
                if s.activate(w):
                    s.key("Return", delay=0.6)
                    s.wait_until(lambda: w not in s.windows(REFUSED), "the open-error box to close")
                    seen.append(w)
            return three()

        s.wait_until(step, "an open-error box for the folder, the pipe and the device", timeout=90, interval=0.3)
        win = s.wait_window(r"page\.html", timeout=40, proc=p)
        log = open(p.log_path, errors="replace").read()
        assert p.poll() is None, log
        assert len(seen) == 3, "boxes: %d; windows: %s" % (len(seen), s.all_titles())
        # A second start hands a folder over: the running instance says it cannot open it.
        other = s.path("home", "other-folder")
        os.makedirs(other)
        q = s.start_mirex2(other)
        assert s.wait_exit(q, timeout=30) == 0, s.log(q)
        handed = []

        def one():
            for w in s.windows(REFUSED):
                if s.activate(w):
                    s.key("Return", delay=0.6)
                    s.wait_until(lambda: w not in s.windows(REFUSED), "the open-error box to close")
                    handed.append(w)
            return handed

        s.wait_until(one, "the running instance's open-error box for the handed-over folder", timeout=60,
                     interval=0.3)
        assert p.poll() is None, s.log(p)
        assert s.activate(win), s.active_title()
        s.key("alt+F4")
        s.wait_exit(p, timeout=30)


def test_quorin_f7_with_user_words_linked_to_dev_zero():
    with DesktopSession() as s:
        folder = os.path.join(s.env["XDG_DATA_HOME"], "Orvane", "Tagsmith Lite", "9.0", "Dictionary")
        os.makedirs(folder, exist_ok=True)
        words = os.path.join(folder, "userwords.dic")
        os.symlink("/dev/zero", words)
        page = s.path("home", "words.html")
        with open(page, "wb") as f:
            f.write(b"<p>Helo wrold, this is a test.</p>\n")
        p = s.start_quorin(page)
        win = settle(s, p, QUORIN_MAIN)
        s.focus(win, "quorin's main window")
        s.key("F7")
        s.wait_keyboard(r"User Word List Not Read", timeout=60, proc=p)
        assert _rss_kb(p) < 400 * 1024, "memory grew: %d kB" % _rss_kb(p)
        s.key("Return", delay=0.6)
        s.wait_no_window(r"User Word List Not Read")
        # The check goes on without the list: its dialog comes (the page has misspelt words) and is
        # cancelled, and the end message says so.
        s.wait_keyboard(r"^Spell Check$", timeout=60, proc=p)
        s.key("Escape", delay=0.6)
        s.wait_keyboard(r"^Tagsmith: Spell Check$", timeout=60, proc=p)
        s.key("Return", delay=0.6)
        s.wait_active(QUORIN_MAIN, timeout=30)
        assert p.poll() is None, s.log(p)
        assert _rss_kb(p) < 400 * 1024, "memory grew: %d kB" % _rss_kb(p)
        assert os.readlink(words) == "/dev/zero"


def test_mirex2_exit_on_a_full_disk_says_what_was_not_written():
    """The configuration folder on a small file system that fills while mirex2 runs: at exit the list of
    open documents, the configuration and the notes each fail to be written, and each says so; the old
    files stay as they were."""
    import subprocess
    with DesktopSession() as s:
        conf = os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2")
        os.makedirs(conf, exist_ok=True)
        if os.geteuid() != 0 or subprocess.call(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", conf]) != 0:
            print("SKIP: cannot mount a small file system here")
            return
        try:
            base = config_base(s)
            with open(base + ".ini", "w") as f:
                f.write("[Main]\nAutoSaveINI=1\nAutoSaveToDo=1\n")
            with open(base + ".todo", "w") as f:
                f.write("stara notatka\n")
            page = s.write_file("page.html", "<p>x</p>\n")
            with open(base + ".mirex", "w") as f:
                f.write(page + "\n")
            before = {ext: open(base + ext, "rb").read() for ext in (".ini", ".todo", ".mirex")}
            p = s.start_mirex2()
            win = s.wait_window(r"page\.html", timeout=40, proc=p)
            s.focus(win, "mirex2's main window")
            s.wait_still(win, "mirex2 to finish loading")
            try:
                with open(os.path.join(conf, "fill"), "wb") as f:
                    while True:
                        f.write(b"x" * 4096)
                        f.flush()
            except OSError:
                pass
            s.key("alt+F4")
            told = []

            def step():
                for title in (r"^Błąd zapisu$", r"^Błąd zapisu konfiguracji$"):
                    for w in s.windows(title):
                        if s.activate(w):
                            told.append(s.window_name(w))
                            s.key("Return", delay=0.6)
                            s.wait_until(lambda: w not in s.windows(title), "the box to close")
                return p.poll() is not None

            s.wait_until(step, "mirex2 to end, each failed write told", timeout=90, interval=0.3)
            assert told == ["Błąd zapisu", "Błąd zapisu konfiguracji", "Błąd zapisu"], told
            for ext, data in before.items():
                assert open(base + ext, "rb").read() == data, "%s changed" % ext
        finally:
            subprocess.call(["umount", "-l", conf])


if __name__ == "__main__":
    run([test_mirex2_start_files_as_a_pipe, test_mirex2_start_files_as_a_link_to_dev_zero,
         test_mirex2_start_files_as_a_sparse_10_gb_file, test_mirex2_start_files_as_folders,
         test_mirex2_command_line_refuses_folder_pipe_and_device, test_quorin_f7_with_user_words_linked_to_dev_zero,
         test_mirex2_exit_on_a_full_disk_says_what_was_not_written])
