"""A big page opened from the command line: Ctrl+End and keys typed there go in at its end, in quorin
(words wrapped, its default) and in mirex2; Ctrl+S writes them to the file."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

LINES = 60000


def write_page(s, name):
    path = s.path("home", name)
    with open(path, "wb") as f:
        f.write(b"<!DOCTYPE html>\r\n<html><body>\r\n")
        for n in range(LINES):
            if n % 7 == 3:
                f.write(b"<p>" + b"long words wrapped onto more rows " * 12 + b"</p>\r\n")
            else:
                f.write(b"<p>line %d</p>\r\n" % n)
        f.write(b"</body></html>\r\n")
    return path


def type_at_end_and_save(s, proc, title, path, tip=False):
    win = s.wait_window(title, timeout=60, proc=proc)
    if tip:
        # The tip of the day of a first start comes over the window.
        assert s.dismiss_startup_windows(timeout=20), "no tip window came"
    s.focus(win)
    # A click in the text gives the editor the focus.
    _, _, width, height = s.geometry(win)
    s.click(width // 2, height // 2, win=win)
    s.key("ctrl+End", "Up", "Down", "End")
    s.type_text("zq")
    s.key("ctrl+s", delay=0.5)
    data = s.wait_file(path, lambda d: d.endswith(b"</body></html>\r\nzq"), timeout=30)
    assert data.count(b"\r\n") == LINES + 3, "lines lost or added"
    assert proc.poll() is None, "the program ended:\n" + s.log(proc)


def test_quorin_types_at_the_end_of_a_big_wrapped_page():
    with DesktopSession() as s:
        path = write_page(s, "bigpage.html")
        p = s.start_quorin(path)
        type_at_end_and_save(s, p, r"bigpage\.html", path, tip=True)


def test_mirex2_types_at_the_end_of_a_big_page():
    with DesktopSession() as s:
        path = write_page(s, "bigpage2.html")
        p = s.start_mirex2(path)
        type_at_end_and_save(s, p, r"bigpage2\.html", path)


if __name__ == "__main__":
    run([test_quorin_types_at_the_end_of_a_big_wrapped_page, test_mirex2_types_at_the_end_of_a_big_page])
