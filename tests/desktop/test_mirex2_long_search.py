"""mirex2's long expression search: past a moment a notice shows while the window goes on answering;
Escape (in the find window too) stops the search and leaves the caret where it was, and a find after it still finds; closing the
window during a search stops it and the program ends as usual."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

MAIN = r"^Mirex "
NOTICE = r"^Wyszukiwanie$"
# Each place reads the rest of its line and never finds "yyy": a search that runs for a long time.
SLOW = "(?=[^<]*[yz]{3})ab"


def slow_page():
    line = "<p>" + "ab " * 3000 + "</p>"
    return "<html><body>\n" + "\n".join([line] * 3000) + "\n<p>MARK</p>\n</body></html>\n"


def start_with(s, name, text):
    path = os.path.join(s.env["HOME"], name)
    with open(path, "w", newline="") as f:
        f.write(text)
    p = s.start_mirex2(path)
    win = s.wait_window(MAIN, timeout=60, proc=p)
    s.focus(win)
    s.wait_active(MAIN)
    s.wait_still(win, "mirex2's window after the deferred loader's first steps")
    return p, win, path


def start_slow_find(s, p, pattern):
    s.key("ctrl+f", delay=0.8)
    s.wait_window(r"^Znajdź$", timeout=20, proc=p)
    # Keys typed before the find window has the keyboard would be lost (a slow machine shows it late).
    s.wait_active(r"^Znajdź$")
    s.key("ctrl+a")
    s.type_text(pattern)
    # The window opens with "Wyrażenie regularne" ticked.
    s.key("Return", delay=0)


def test_escape_cancels_and_a_find_still_works():
    with DesktopSession() as s:
        body = slow_page()
        p, win, path = start_with(s, "slow.html", body)
        # The caret on the second line: the search starts from the top, the cancel puts it back here.
        s.key("ctrl+Home", "Down")
        start_slow_find(s, p, SLOW)
        s.wait_window(NOTICE, timeout=60, proc=p)
        # Escape in the find window that started it stops the search, and that window stays open.
        find = s.wait_window(r"^Znajdź$", timeout=20, proc=p)
        assert s.activate(find), "the find window could not be activated"
        s.key("Escape", delay=0)
        s.wait_no_window(NOTICE, timeout=30)
        assert s.windows(r"^Znajdź$"), "the find window closed: %s" % s.all_titles()
        assert p.poll() is None, "the program ended:\n" + s.log(p)
        s.focus(find)
        s.key("Escape", delay=0.5)
        s.wait_no_window(r"^Znajdź$", timeout=20)
        s.focus(win)
        s.type_text("Q")
        s.key("ctrl+s", delay=0.5)
        lines = body.split("\n")
        want = "\n".join([lines[0], "Q" + lines[1]] + lines[2:]).encode()
        data = s.wait_file(path, lambda d: d.startswith(b"<html><body>\nQ"), timeout=60)
        assert data == want, "saved %d bytes, expected %d" % (len(data), len(want))
        # A quick expression find from the caret still selects its match: typing replaces it.
        s.key("ctrl+f", delay=0.8)
        s.wait_window(r"^Znajdź$", timeout=20, proc=p)
        s.wait_active(r"^Znajdź$")
        s.key("ctrl+a")
        s.type_text("MA[R]K")
        s.key("Return", delay=0)
        # The find reads the whole page, which takes a while on a busy machine: an Escape while it runs
        # would stop it instead of closing the window. The program rests once it has found.
        assert s.wait_idle(p, 60), "the find of MA[R]K never ended"
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Znajdź$", timeout=20)
        s.wait_active(MAIN)
        s.type_text("Z")
        s.key("ctrl+s", delay=0.5)
        want = want.replace(b"<p>MARK</p>", b"<p>Z</p>")
        data = s.wait_file(path, lambda d: b"<p>Z</p>" in d, timeout=60)
        assert data == want, "saved %d bytes, expected %d" % (len(data), len(want))
        assert p.poll() is None, "the program ended:\n" + s.log(p)


def test_closing_during_a_search_ends_the_program():
    with DesktopSession() as s:
        p, win, path = start_with(s, "slow.html", slow_page())
        start_slow_find(s, p, SLOW)
        s.wait_window(NOTICE, timeout=60, proc=p)
        s.focus(win)
        s.key("alt+F4", delay=0)
        s.wait_exit(p, timeout=60)
        assert p.returncode == 0, "exit %s:\n%s" % (p.returncode, s.log(p))


if __name__ == "__main__":
    run([test_escape_cancels_and_a_find_still_works, test_closing_during_a_search_ends_the_program])
