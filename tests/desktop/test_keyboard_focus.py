"""Typed keys land in the document's text after every way a document becomes the current one, and after
every window that took the keyboard for a moment (the tip window, a message box) goes away."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopError, DesktopSession, Limit, run  # noqa: E402

PAGE = "<html>\n<head><title>Focus</title></head>\n<body>\n<p>text <b>bold</i></p>\n</body>\n</html>\n"


def started(s, *names):
    """quorin started on the given pages of the session's home, its tip window closed."""
    pages = [s.write_file(n, PAGE) for n in names]
    p = s.start_quorin(*pages)
    win = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
    s.dismiss_startup_windows()
    s.wait_active(r"^Tagsmith")
    return p, win, pages


def typed_and_saved(s, page, marker):
    """Types the marker where the keyboard is, saves with Ctrl+S and checks the page's file holds it."""
    s.type_text(marker)
    s.key("ctrl+s", delay=0.5)
    s.wait_file(page, lambda data: marker.encode() in data, timeout=10)


def validate(s, p, win):
    """F6, and the wait until the check is over: its notice or results have changed the window, and the
    program's work is done (keys typed while the check runs are refused)."""
    before = s.pixels(win)
    s.key("F6")
    s.wait_changed(before, "the validation to show in the window", win=win, timeout=30)
    if not s.wait_idle(p, 60):
        raise DesktopError("quorin never went idle after the validation:\n" + s.log(p))


def test_command_line_page_after_tip_window():
    with DesktopSession() as s:
        p, win, pages = started(s, "page.html")
        typed_and_saved(s, pages[0], "Qa1")


def test_after_a_message_box():
    with DesktopSession() as s:
        p, win, pages = started(s, "page.html")
        # Help > About ... any box will do: the Go to Line form is one the keyboard alone can open and close.
        s.key("ctrl+g")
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
        s.wait_window(r"two\.html")
        s.key("ctrl+w")  # File > Close: two.html goes, one.html is current
        s.wait_window(r"one\.html")
        s.wait_active(r"one\.html")
        typed_and_saved(s, pages[0], "Qd4")


def test_page_handed_over_by_a_second_start():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html")
        second = s.write_file("second.html", PAGE)
        q = s.start_quorin(second)
        s.wait_exit(q, timeout=30)
        s.wait_window(r"second\.html", timeout=20)
        s.wait_active(r"^Tagsmith")
        s.wait_still(win, "quorin to show the handed-over page")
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
        validate(s, p, win)
        typed_and_saved(s, pages[0], "Qv6")


def test_after_the_no_messages_box():
    with DesktopSession() as s:
        page = s.write_file("valid.html", VALID)
        p = s.start_quorin(page)
        win = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"^Tagsmith")
        validate(s, p, win)
        s.key("ctrl+Down")
        s.wait_active(r"No Messages")
        s.key("Return", delay=0.5)
        s.wait_active(r"^Tagsmith")
        typed_and_saved(s, page, "Qg8")


def test_mirex2_command_line_page():
    with DesktopSession() as s:
        page = s.write_file("page.html", PAGE)
        p = s.start_mirex2(page)
        win = s.wait_window(r"page\.html", timeout=40, proc=p)
        s.wait_active(r"page\.html")
        s.wait_still(win, "mirex2 to finish loading the page")
        typed_and_saved(s, page, "Qm7")


def results_rows(s, win):
    """After a validation: the first message row of the results list (selected, so drawn in the selection
    colour) and the row under it, as screen y coordinates of their middles."""
    wait = Limit(30)
    while wait.running():
        bands = [b for b in s.highlight_bands(win) if 8 <= b[1] - b[0] <= 40]
        if bands:
            top, bottom = bands[-1]
            height = bottom - top + 1
            return (top + bottom) // 2, bottom + 1 + height // 2
        time.sleep(0.3)
    raise DesktopError("no selected row in the results list")


def validated(s, name):
    """quorin on a page with two messages, validated; its window, page and the results rows."""
    p, _, pages = started(s, name)
    win = s.wait_window(re.escape(name))
    validate(s, p, win)
    first, second = results_rows(s, win)
    x, _ = s.origin(win)
    return p, win, pages[0], x + 300, first, second


def test_double_click_on_a_message():
    with DesktopSession() as s:
        p, win, page, x, first, second = validated(s, "page.html")
        s.double_click(x, second)
        s.wait_still(win, "quorin to go to the message's line")
        # The message's line is line 4: the keys go in there, in the text.
        s.key("Home")
        typed_and_saved(s, page, "Qr9")
        lines = open(page, "rb").read().splitlines()
        assert lines[3].startswith(b"Qr9"), lines


def test_go_to_line_from_the_results_list():
    with DesktopSession() as s:
        p, win, page, x, first, second = validated(s, "page.html")
        s.click(x, second)  # a single click keeps the keyboard in the list
        s.key("ctrl+g")
        s.wait_active(r"Go to|Line")
        s.type_text("2")
        s.key("Return", delay=0.8)
        s.wait_active(r"^Tagsmith")
        typed_and_saved(s, page, "Qt1")
        lines = open(page, "rb").read().splitlines()
        assert lines[1].startswith(b"Qt1"), lines


def test_open_dialog():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html")
        other = s.write_file("other.html", PAGE)
        s.key("ctrl+o")
        s.wait_active(r"Select File or Files to Open")
        s.type_text(other)
        s.key("Return", delay=0.8)
        s.wait_window(r"other\.html", timeout=15)
        s.wait_active(r"other\.html")
        typed_and_saved(s, other, "Qo2")


def test_recent_files_menu():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html", "two.html")
        s.wait_window(r"two\.html")
        s.key("ctrl+w", delay=1.0)  # two.html closes: it heads the recent files
        s.wait_window(r"one\.html")
        s.open_menu("alt+f", "the File menu to open")
        s.open_menu("f", "the Open Recent File submenu to open", count=2)
        s.key("Return")  # its first entry
        s.wait_window(r"two\.html", timeout=15)
        s.wait_active(r"two\.html")
        typed_and_saved(s, pages[1], "Qf3")


def test_dropped_file():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html")
        win = s.wait_window(r"one\.html")
        dropped = s.write_file("dropped.html", PAGE)
        x, y = s.origin(win)
        _, _, w, h = s.geometry(win)
        assert s.drop_files([dropped], x + w // 2, y + h // 3), "the drop was refused; log:\n" + s.log(p)
        s.wait_window(r"dropped\.html", timeout=15)
        s.wait_active(r"dropped\.html")
        typed_and_saved(s, dropped, "Qp4")


TIDY_PAGE = "<html>\n<head><title>Tidy</title></head>\n<body>\n<p>text <b>bold</i></p>\n</body>\n</html>\n"


def text_lines(pic, x0, x1, rows):
    """The lines of dark text within the columns x0..x1 of the given picture rows: [(top, bottom)], runs
    of inked rows at least 6 rows high (a caret or a rule is not a line)."""
    inked = [y for y in rows if sum(1 for x in range(x0, x1) if sum(pic.at(x, y)) < 300) > 1]
    lines = []
    for y in inked:
        if lines and y == lines[-1][1] + 1:
            lines[-1] = (lines[-1][0], y)
        else:
            lines.append((y, y))
    return [l for l in lines if l[1] - l[0] >= 5]


def test_mirex2_double_click_on_a_result_line():
    with DesktopSession() as s:
        page = s.write_file("page.html", TIDY_PAGE)
        p = s.start_mirex2(page)
        win = s.wait_window(r"page\.html", timeout=40, proc=p)
        s.wait_active(r"page\.html")
        s.wait_still(win, "mirex2 to finish loading the page")
        before, wx, wy = s.window_pixels(win)
        s.key("ctrl+shift+v")  # the HTML Tidy check; its findings show in the results panel

        def panel():
            # The panel is what came in the lower part; its text is where its white memo is (the rows whose
            # left edge inside the panel is white), the memo's lines the dark rows there.
            after = s.wait_still(win, "the results panel to settle")
            changed = s.changed_runs(before, after, min_run=40)
            rows = sorted(y for y in changed if y > after.height // 3)
            if not rows:
                return None, []
            left = min(r[0][0] for y, r in changed.items() if y in rows)
            right = max(r[-1][1] for y, r in changed.items() if y in rows)
            memo = [y for y in rows if after.at(left + 3, y) == (255, 255, 255)]
            return left, text_lines(after, left + 3, min(right, left + 300), memo)

        # The check scrolls the memo to "Wyniki walidacji:"; a blank line follows, then tidy's findings in
        # the order of the page: line 1, line 4.
        found = []
        try:
            s.wait_until(lambda: found.append(panel()) or len(found[-1][1]) >= 3, "tidy's findings in the panel",
                         timeout=30, interval=0.3)
        except DesktopError:
            pass  # said below with what the panel showed
        left, lines = found[-1]
        assert left is not None, "no results panel came"
        assert len(lines) >= 3, lines
        top, bottom = lines[2]
        s.double_click(wx + left + 40, wy + (top + bottom) // 2)
        s.wait_still(win, "mirex2 to go to the finding's line")
        s.key("Home")
        typed_and_saved(s, page, "Qm8")
        got = open(page, "rb").read().splitlines()
        assert got[3].startswith(b"Qm8"), got


if __name__ == "__main__":
    run([test_command_line_page_after_tip_window, test_after_a_message_box, test_next_document_and_tab_click,
         test_closing_another_tab, test_page_handed_over_by_a_second_start, test_after_a_validation,
         test_after_the_no_messages_box, test_mirex2_command_line_page, test_double_click_on_a_message,
         test_go_to_line_from_the_results_list, test_open_dialog, test_recent_files_menu, test_dropped_file,
         test_mirex2_double_click_on_a_result_line])
