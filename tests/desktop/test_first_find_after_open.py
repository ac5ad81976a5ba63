"""The first find in a big page just opened, the caret still at the top and the one match in the last lines
(the page styled ahead in slices, the rest styled through the match with the window answering): the match
is selected in quorin and in mirex2, a key typed replaces it, and Ctrl+S writes every other byte as it was."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

LINES = 200000


def page():
    rows = [b"<!DOCTYPE html>", b"<html><head><title>t</title></head><body>"]
    for n in range(LINES):
        rows.append(b"<p class=\"x\">line <b>%d</b><!-- c --> <a href=\"#\">link</a></p>" % n)
    rows.append(b"<p>farneedle</p>")
    rows.append(b"</body></html>")
    return b"\r\n".join(rows) + b"\r\n"


def find_at_once_and_replace(s, p, win, dialog, close_dialog):
    s.focus(win)
    s.key("ctrl+f")
    s.wait_active(dialog, timeout=30)
    s.key("ctrl+a")
    s.type_text("farneedle")
    s.key("Return", delay=0)
    if close_dialog:
        # mirex2's find window stays open; the program rests once the match is shown.
        assert s.wait_idle(p, 60), "the find never ended"
        s.key("Escape", delay=0)
    s.wait_no_window(dialog, timeout=60)
    s.focus(win)
    s.type_text("Q")
    s.key("ctrl+s", delay=0.5)


def test_quorin_first_find_after_the_open():
    with DesktopSession() as s:
        body = page()
        path = s.path("home", "far.html")
        with open(path, "wb") as f:
            f.write(body)
        p = s.start_quorin(path)
        win = s.wait_window(r"far\.html", timeout=120, proc=p)
        assert s.dismiss_startup_windows(timeout=30), "no tip window came"
        find_at_once_and_replace(s, p, win, r"^Find Text", False)
        want = body.replace(b"<p>farneedle</p>", b"<p>Q</p>")
        data = s.wait_file(path, lambda d: b"farneedle" not in d, timeout=60)
        assert data == want, "saved %d bytes, expected %d" % (len(data), len(want))
        assert p.poll() is None, "the program ended:\n" + s.log(p)


def test_mirex2_first_find_after_the_open():
    with DesktopSession() as s:
        body = page()
        path = s.path("home", "far2.html")
        with open(path, "wb") as f:
            f.write(body)
        p = s.start_mirex2(path)
        win = s.wait_window(r"^Mirex ", timeout=120, proc=p)
        s.wait_active(r"^Mirex ")
        find_at_once_and_replace(s, p, win, r"^Znajdź$", True)
        want = body.replace(b"<p>farneedle</p>", b"<p>Q</p>")
        data = s.wait_file(path, lambda d: b"farneedle" not in d, timeout=60)
        assert data == want, "saved %d bytes, expected %d" % (len(data), len(want))
        assert p.poll() is None, "the program ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_quorin_first_find_after_the_open, test_mirex2_first_find_after_the_open])
