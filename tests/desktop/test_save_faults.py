"""mirex2's Ctrl+S where the save cannot simply go ahead: under a file-size limit the save is refused and
the program lives on with its edits; a file another program changed meanwhile is asked about first."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, need, program, run  # noqa: E402

OLD = b"<p>" + b"o" * 2990 + b"</p>\n"


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def test_size_limit_refuses_the_save():
    need("prlimit")
    with DesktopSession() as s:
        page = s.path("big.html")
        _write(page, OLD)
        # A little more than the file: the saved text passes the limit, the program's own small files do not.
        p = s.start(["prlimit", "--fsize=%d" % (len(OLD) + 8), program("mirex2"), page])
        win = s.wait_window(r"mirex2|Mirex", timeout=40, proc=p)
        s.focus(win, "mirex2's main window")
        s.wait_still(win, "mirex2 to finish loading the page")  # the deferred loader's steps
        s.type_text("more text than fits")
        s.key("ctrl+s")
        s.wait_window(r"d zapisu$", timeout=20, proc=p)
        assert p.poll() is None, "mirex2 ended on the refused save:\n" + s.log(p)
        assert _read(page) == OLD, "the old file was changed"
        assert [n for n in os.listdir(s.path()) if n.startswith(".big.html")] == [], os.listdir(s.path())


def test_changed_file_is_asked_about_before_saving():
    with DesktopSession() as s:
        page = s.path("page.html")
        _write(page, b"<p>old</p>\n")
        p = s.start_mirex2(page)
        win = s.wait_window(r"mirex2|Mirex", timeout=40, proc=p)
        s.focus(win, "mirex2's main window")
        s.wait_still(win, "mirex2 to finish loading the page")  # the deferred loader's steps
        s.type_text("mine")
        # Another program writes the file while mirex2 stays in front.
        _write(page, b"<p>theirs</p>\n")
        s.key("ctrl+s")
        s.wait_keyboard(r"^Zmieniony plik", timeout=20, proc=p)
        s.key("Return")  # Yes: read the new version
        s.wait_no_window(r"^Zmieniony plik", timeout=10)
        # The new version read in and shown: a save that went on anyway would have written by then.
        s.wait_still(win, "mirex2 to show the file's new version")
        assert _read(page) == b"<p>theirs</p>\n", "the other program's change was overwritten: %r" % _read(page)
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_size_limit_refuses_the_save, test_changed_file_is_asked_about_before_saving])
