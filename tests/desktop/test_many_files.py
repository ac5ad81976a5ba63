"""Many documents on the command line: the window shows before the last of them is open, the documents
open in steps after it (the caption moves on to the last one), and the program answers throughout (a new
document or a dialog asked for meanwhile shows before the last file has opened). Both programs."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, Limit, run  # noqa: E402

COUNT = 2000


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


def _opens_in_steps(s, p, main, keys, answer):
    """`keys` asks the window for something that shows in a caption (`answer`, a regex over all window
    titles) while the documents are still opening."""
    last = "p%04d.html" % (COUNT - 1)
    win = s.wait_window(main, timeout=120, proc=p)
    first_title = s.window_name(win)
    assert last not in first_title, "the window came only after every document was open: " + first_title
    # The window answers while the documents open: what the keys ask for shows before the last of the
    # files has opened.
    s.focus(win)
    seen_last = False
    answered = False
    # Opening 2,000 documents takes minutes under the sanitizers on a busy machine: the limit grows with
    # the load, inside the test's own (one case a CTest test).
    wait = Limit(400, most=1300)
    next_press = 0
    while wait.running():
        title = s.window_name(win)
        if last in title:
            seen_last = True
        if any(re.search(answer, t) for t in s.all_titles()):
            answered = True
            break
        if seen_last:
            break
        if time.time() >= next_press:
            s.key(keys, delay=0.05)
            next_press = time.time() + 1.5
        assert p.poll() is None, s.log(p)
        time.sleep(0.1)
    assert answered and not seen_last, "%s was answered only after the last document opened: %s" % (keys, title)
    if answer.startswith("^Go To"):
        s.focus(s.windows(answer)[-1])
        s.key("Escape", delay=0.5)
        s.wait_no_window(answer)
    # The caption follows the documents as they open, up to the last one.
    while wait.running() and last not in s.window_name(win):
        assert p.poll() is None, s.log(p)
        time.sleep(0.5)
    assert last in s.window_name(win), s.window_name(win)
    return win


def test_quorin_opens_many_files_after_its_window():
    with DesktopSession() as s:
        paths = _pages(s)
        p = s.start_quorin(*paths)
        # Go to Line: a window of its own, which stays while the opening waits for it.
        _opens_in_steps(s, p, r"^Tagsmith Lite .* - ", "ctrl+g", r"^Go To Line$")
        assert p.poll() is None, s.log(p)


def test_mirex2_opens_many_files_after_its_window():
    with DesktopSession() as s:
        paths = _pages(s)
        p = s.start_mirex2(*paths)
        # A new document: its caption shows until the slice after it ends.
        _opens_in_steps(s, p, r"^Mirex ", "ctrl+n", r"^Mirex .* - bez_nazwy")
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_quorin_opens_many_files_after_its_window, test_mirex2_opens_many_files_after_its_window])
