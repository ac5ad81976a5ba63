"""Boxes and dialogs with the keyboard alone. mirex2's question boxes: a changed document closed with
Ctrl+W asks "Zamykanie pliku"; Escape keeps the document open and changed, Alt+N closes it without saving,
Alt+T saves it and closes it. Dialogs filled with Tab and Alt letters: mirex2's link dialog, quorin's Go
To Line form. Read back from the files and the window's title."""
import os
import re
import sys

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
        s.focus(win, "mirex2's main window")
        s.wait_active(MAIN)
        s.wait_still(win, "mirex2 to finish loading its documents")  # the deferred loader's steps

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


def test_mirex2_link_dialog_with_tab_and_alt():
    with DesktopSession() as s:
        page = s.write_file("links.html", "<p></p>\n")
        p = s.start_mirex2(page)
        win = s.wait_window(MAIN + r".*links\.html", timeout=40, proc=p)
        s.focus(win, "mirex2's main window")
        s.wait_active(MAIN)
        s.wait_still(win, "mirex2 to finish loading the document")
        s.click(400, 300, win=win)
        s.key("ctrl+End")
        s.key("ctrl+m", delay=1.0)  # the link dialog; the address is chosen, typing replaces it
        s.wait_active(r"^Wstaw odnośnik$")
        s.type_text("next.html")
        s.key("alt+t")  # "Treść odnośnika", the link's text
        s.type_text("Next")
        s.key("Tab")  # on to "Opis (title)"
        s.type_text("Tip")
        s.key("Return", delay=1.0)
        s.wait_no_window(r"^Wstaw odnośnik$")
        s.wait_active(MAIN)
        s.key("ctrl+s", delay=1.0)
        data = s.wait_file(page, lambda d: b"next.html" in d, timeout=15).decode("utf-8", "replace")
        assert 'href="next.html"' in data and 'title="Tip"' in data and ">Next</a>" in data, data


def test_quorin_go_to_line_with_tab_and_alt():
    with DesktopSession() as s:
        page = s.write_file("lines.html", "".join("<p>line %d</p>\n" % i for i in range(1, 7)))
        p = s.start_quorin(page)
        s.wait_window(r"^Tagsmith.*lines\.html", timeout=60, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"^Tagsmith")
        # Line 3 typed in the line field, Tab to the position field.
        s.key("ctrl+g", delay=1.0)
        s.wait_active(r"^Go To Line$")
        s.type_text("3")
        s.key("Tab")
        s.type_text("1")
        s.key("Return", delay=1.0)
        s.wait_active(r"^Tagsmith")
        s.type_text("#")
        # Alt+C to the position field first, Alt+L back to the line field.
        s.key("ctrl+g", delay=1.0)
        s.wait_active(r"^Go To Line$")
        s.key("alt+c")
        s.type_text("1")
        s.key("alt+l")
        s.type_text("5")
        s.key("Return", delay=1.0)
        s.wait_active(r"^Tagsmith")
        s.type_text("@")
        s.key("ctrl+s", delay=1.0)
        data = s.wait_file(page, lambda d: b"@" in d, timeout=15).decode().splitlines()
        assert data[2].startswith("#<p>line 3") and data[4].startswith("@<p>line 5"), data


if __name__ == "__main__":
    run([test_question_box_letters_and_escape, test_mirex2_link_dialog_with_tab_and_alt,
         test_quorin_go_to_line_with_tab_and_alt])
