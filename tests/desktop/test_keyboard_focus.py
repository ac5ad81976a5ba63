"""Typed keys land in the document's text after every way a document becomes the current one, and after
every window that took the keyboard for a moment (the tip window, a message box) goes away."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

PAGE = "<html>\n<head><title>Focus</title></head>\n<body>\n<p>text <b>bold</i></p>\n</body>\n</html>\n"


def started(s, *names):
    """quorin started on the given pages of the session's home, its tip window closed."""
    pages = [s.write_file(n, PAGE) for n in names]
    p = s.start_quorin(*pages)
    win = s.wait_window(r"^Tagsmith", timeout=40, proc=p)
    s.dismiss_startup_windows()
    s.wait_active(r"^Tagsmith")
    return p, win, pages


def typed_and_saved(s, page, marker):
    """Types the marker where the keyboard is, saves with Ctrl+S and checks the page's file holds it."""
    s.type_text(marker)
    s.key("ctrl+s", delay=0.5)
    s.wait_file(page, lambda data: marker.encode() in data, timeout=10)


def test_command_line_page_after_tip_window():
    with DesktopSession() as s:
        p, win, pages = started(s, "page.html")
        typed_and_saved(s, pages[0], "Qa1")


def test_after_a_message_box():
    with DesktopSession() as s:
        p, win, pages = started(s, "page.html")
        # Help > About ... any box will do: the Go to Line form is one the keyboard alone can open and close.
        s.key("ctrl+g", delay=1.0)
        s.wait_active(r"Go to|Line")
        s.key("Escape", delay=0.5)
        s.wait_active(r"^Tagsmith")
        typed_and_saved(s, pages[0], "Qb2")


def test_next_document_and_tab_click():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html", "two.html")
        s.key("ctrl+Tab", delay=0.5)
        s.wait_window(r"two\.html|one\.html")
        title = s.active_title()
        current = pages[1] if "two.html" in title else pages[0]
        typed_and_saved(s, current, "Qc3")


def test_closing_another_tab():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html", "two.html")
        s.key("ctrl+F4", delay=1.0)
        title = s.active_title()
        current = pages[1] if "two.html" in title else pages[0]
        typed_and_saved(s, current, "Qd4")


def test_page_handed_over_by_a_second_start():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html")
        second = s.write_file("second.html", PAGE)
        q = s.start_quorin(second)
        s.wait_exit(q, timeout=30)
        s.wait_window(r"second\.html", timeout=20)
        s.wait_active(r"^Tagsmith")
        time.sleep(0.5)
        typed_and_saved(s, second, "Qe5")


VALID = """<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>Valid</title>
</head>
<body>
<p>Nothing wrong here.</p>
</body>
</html>
"""


def test_after_a_validation():
    with DesktopSession() as s:
        p, win, pages = started(s, "page.html")
        s.key("F6", delay=4.0)
        typed_and_saved(s, pages[0], "Qv6")


def test_after_the_no_messages_box():
    with DesktopSession() as s:
        page = s.write_file("valid.html", VALID)
        p = s.start_quorin(page)
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"^Tagsmith")
        s.key("F6", delay=4.0)
        s.key("ctrl+Down", delay=1.0)
        s.wait_active(r"No Messages")
        s.key("Return", delay=0.5)
        s.wait_active(r"^Tagsmith")
        typed_and_saved(s, page, "Qg8")


def test_mirex2_command_line_page():
    with DesktopSession() as s:
        page = s.write_file("page.html", PAGE)
        p = s.start_mirex2(page)
        s.wait_window(r"page\.html", timeout=40, proc=p)
        s.wait_active(r"page\.html")
        time.sleep(0.5)
        typed_and_saved(s, page, "Qm7")


if __name__ == "__main__":
    run([test_command_line_page_after_tip_window, test_after_a_message_box, test_next_document_and_tab_click,
         test_closing_another_tab, test_page_handed_over_by_a_second_start, test_after_a_validation,
         test_after_the_no_messages_box, test_mirex2_command_line_page])
