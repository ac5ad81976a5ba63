"""mirex2's question boxes answered with the keyboard alone: a changed document closed with Ctrl+W asks
"Zamykanie pliku"; Escape keeps the document open and changed, Alt+N closes it without saving, Alt+T
saves it and closes it. Read back from the files and the window's title."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

MAIN = r"^Mirex "
QUESTION = r"^Zamykanie pliku$"


def active_path(s, paths):
    title = s.window_name(s.wait_window(MAIN))
    found = [p for p in paths if p in title]
    assert found, "the title %r names none of %s" % (title, paths)
    return found[0]


def change_and_ask(s, win, marker):
    s.click(400, 300, win=win)
    s.key("ctrl+End")
    s.type_text(marker)
    s.key("ctrl+w", delay=0.8)
    s.wait_window(QUESTION, timeout=15)
    s.wait_active(QUESTION)


def test_question_box_letters_and_escape():
    with DesktopSession() as s:
        paths = []
        for name in ("one.html", "two.html"):
            paths.append(s.write_file(name, "<p>%s</p>\n" % name))
        p = s.start_mirex2(*paths)
        win = s.wait_window(MAIN + r".*(one|two)\.html", timeout=40, proc=p)
        s.activate(win)
        s.wait_active(MAIN)
        time.sleep(1.0)  # the deferred loader's first steps

        # Alt+N: closed, nothing written.
        first = active_path(s, paths)
        change_and_ask(s, win, "NNN")
        s.key("alt+n", delay=0.8)
        s.wait_no_window(QUESTION)
        other = [x for x in paths if x != first][0]
        s.wait_window(MAIN + ".*" + re.escape(os.path.basename(other)), timeout=15)
        with open(first) as f:
            assert "NNN" not in f.read(), "Alt+N saved the document"

        # Escape: the question goes, the document stays open with its change.
        change_and_ask(s, win, "EEE")
        s.key("Escape", delay=0.8)
        s.wait_no_window(QUESTION)
        assert os.path.basename(other) in s.window_name(s.wait_window(MAIN)), "Escape closed the document"

        # Alt+T: saved (both changes), then closed.
        s.key("ctrl+w", delay=0.8)
        s.wait_window(QUESTION, timeout=15)
        s.wait_active(QUESTION)
        s.key("alt+t", delay=0.8)
        s.wait_file(other, lambda data: b"EEE" in data, timeout=15)
        s.wait_no_window(QUESTION)
        s.wait_window(MAIN + ".*bez_nazwy", timeout=15)


if __name__ == "__main__":
    run([test_question_box_letters_and_escape])
