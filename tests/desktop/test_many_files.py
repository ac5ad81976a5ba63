"""Many documents on the command line: the window shows before the last of them is open, the documents
open in steps after it (the caption moves on to the last one), and the program answers throughout and
at the end holds them all. Both programs."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

COUNT = 1000


def _pages(s):
    folder = s.path("home", "many")
    os.makedirs(folder)
    paths = []
    for i in range(COUNT):
        path = os.path.join(folder, "p%04d.html" % i)
        with open(path, "w") as f:
            f.write("<html><body><p>%d</p></body></html>\n" % i)
        paths.append(path)
    return paths


def _opens_in_steps(s, p, main):
    last = "p%04d.html" % (COUNT - 1)
    win = s.wait_window(main, timeout=120, proc=p)
    first_title = s.window_name(win)
    assert last not in first_title, "the window came only after every document was open: " + first_title
    # The caption follows the documents as they open, up to the last one.
    deadline = time.time() + 400
    while time.time() < deadline and last not in s.window_name(win):
        assert p.poll() is None, s.log(p)
        time.sleep(0.5)
    assert last in s.window_name(win), s.window_name(win)
    return win


def test_quorin_opens_many_files_after_its_window():
    with DesktopSession() as s:
        paths = _pages(s)
        p = s.start_quorin(*paths)
        _opens_in_steps(s, p, r"^Tagsmith Lite .* - ")
        assert p.poll() is None, s.log(p)


def test_mirex2_opens_many_files_after_its_window():
    with DesktopSession() as s:
        paths = _pages(s)
        p = s.start_mirex2(*paths)
        _opens_in_steps(s, p, r"^Mirex ")
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_quorin_opens_many_files_after_its_window, test_mirex2_opens_many_files_after_its_window])
