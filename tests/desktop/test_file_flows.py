"""File flows of quorin through the real window: Save All by its key saves plainly (no encoding dialog),
and File > Open with a name that does not exist yet asks to create it and opens the new file."""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, DesktopError, run  # noqa: E402


def start_with(s, *files):
    p = s.start_quorin(*files)
    s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
    s.dismiss_startup_windows()
    # The main window (the splash, also titled so, may have come first and gone).
    win = s.wait_window(r"^Tagsmith Lite", timeout=20, proc=p)
    s.focus(win, "quorin's main window")
    s.wait_active(r"^Tagsmith")
    return p, win


def test_save_all_by_its_key_saves_plainly():
    with DesktopSession() as s:
        one, two = s.path("home", "one.html"), s.path("home", "two.html")
        for name in (one, two):
            with open(name, "wb") as f:
                f.write(b"<p>page</p>\n")
        p, win = start_with(s, one, two)
        s.click(600, 400, win=win)  # into the editor
        s.type_text("B")
        s.key("ctrl+Tab")
        s.click(600, 400, win=win)
        s.type_text("A")
        s.key("ctrl+shift+s")
        typed = lambda d: d.replace(b"<p>page</p>\n", b"") in (b"A", b"B")

        def both_saved():
            return all(typed(open(name, "rb").read()) for name in (one, two))

        # The saves, or the encoding dialog that would hold them up.
        s.wait_until(lambda: s.windows(r"with Encoding") or both_saved(), "both pages to be saved")
        if s.windows(r"with Encoding"):
            raise DesktopError("Save All opened the encoding dialog: %s" % s.all_titles())
        got = sorted(s.wait_file(name, typed).replace(b"<p>page</p>\n", b"") for name in (one, two))
        assert got == [b"A", b"B"], got
        assert p.poll() is None, s.log(p)


def test_open_a_new_name_offers_to_create_it():
    with DesktopSession() as s:
        p, win = start_with(s)
        s.key("ctrl+o")
        s.wait_active(r"Select File or Files to Open")
        target = s.path("home", "fresh-page")
        s.type_text(target)
        s.key("Return", delay=0.8)
        s.wait_window(r"Can't Open File", timeout=15)
        s.wait_active(r"Can't Open File")
        s.key("Return", delay=1.0)
        s.wait_until(lambda: glob.glob(target + "*"), "the new file to be created", timeout=10)
        s.wait_window(r"fresh-page", timeout=15)
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_save_all_by_its_key_saves_plainly, test_open_a_new_name_offers_to_create_it])
