"""quorin as a web author meets it in a real X session: boxes that take the keyboard, boxes that close on
Escape, the status bar's items under the mouse and a tool window that keeps clear of the menus."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import SLOWDOWN, DesktopSession, run  # noqa: E402

MAIN = r"^Tagsmith Lite .* - "


def write(s, name, data):
    path = s.path("home", name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def settle(s, proc, main=MAIN, timeout=40):
    """Waits for the main window and closes what a first start shows over it (the tip of the day, a
    question) with Escape, until for two seconds nothing else shows and the main window is active."""
    win = s.wait_window(main, timeout=timeout, proc=proc)
    deadline = time.time() + 30 * SLOWDOWN
    quiet_since = time.time()
    while time.time() < deadline:
        others = [w for w in s.windows(r".") if w != win and s.window_name(w) and
                  not re.search(main, s.window_name(w)) and "Drag and Drop" not in s.window_name(w)]
        if others:
            s.activate(others[-1])
            s.key("Escape", delay=0.5)
            quiet_since = time.time()
        elif time.time() - quiet_since > 2.0:
            break
        time.sleep(0.2)
    s.activate(win)
    s.wait_active(main)
    # The user puts the keyboard in the editor with a click, as after any box.
    x, y, w, h = s.geometry(win)
    s.click(x + w // 2, y + h // 2)
    # What the test types next reaches the program after this click and key, in their order.
    s.key("ctrl+Home")
    return win


def test_custom_element_name_takes_the_keyboard():
    with DesktopSession() as s:
        page = write(s, "list.html", b"one\ntwo\n")
        p = s.start_quorin(page)
        win = settle(s, p)
        s.key("ctrl+a")
        # The editor's pop-up menu under the mouse, then Selection > Enclose Lines in Custom Element...
        screen = s.wait_still(None, "the screen to show the selection")
        s.click(300, 320, button=3, win=win)
        s.wait_changed(screen, "the editor's pop-up menu to open")
        s.key("s", delay=0.4)
        s.key(*(["Down"] * 7), "Return", delay=0.6)
        s.wait_window(r"Specify Element Name", timeout=10)
        # Nothing is clicked: what is typed must land in the name field.
        s.type_text("li")
        s.key("Return", delay=0.5)
        s.wait_no_window(r"Specify Element Name")
        s.activate(win)
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(page, lambda d: b"<li>" in d or b"<>" in d)
        assert data == b"<li>one</li>\n<li>two</li>\n", data


def test_save_changes_box_closes_on_escape_and_keeps_the_document():
    with DesktopSession() as s:
        page = write(s, "draft.html", b"<p>old</p>\n")
        p = s.start_quorin(page)
        settle(s, p)
        s.type_text("new ")
        s.key("ctrl+w", delay=0.6)
        s.wait_window(r"Save Changes\?", timeout=10)
        s.key("Escape", delay=0.6)
        s.wait_no_window(r"Save Changes\?")
        # The document is still open with its change, and the file is as it was.
        s.wait_window(r"draft\.html\*\*")
        with open(page, "rb") as f:
            assert f.read() == b"<p>old</p>\n"
        assert p.poll() is None


def status_item(s, win, which):
    """A point of a status-bar item in the window: the caret position comes first, the insert mode after."""
    x, y, w, h = s.geometry(win)
    return (20 if which == "position" else 110), h - 10


def test_status_bar_items_answer_clicks():
    with DesktopSession() as s:
        page = write(s, "status.html", b"abc\ndef\n")
        p = s.start_quorin(page)
        win = settle(s, p)
        # "INS": one click turns overwrite on; typing then replaces the letter under the caret.
        s.key("ctrl+Home")
        x, y = status_item(s, win, "insert")
        s.click(x, y, win=win)
        s.activate(win)
        s.type_text("X")
        # "1: 1": a click opens Go to Line.
        x, y = status_item(s, win, "position")
        s.click(x, y, win=win)
        s.wait_window(r"Go To Line", timeout=10)
        s.key("Escape", delay=0.5)
        s.wait_no_window(r"Go To Line")
        s.activate(win)
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(page, lambda d: d.startswith(b"X"))
        assert data == b"Xbc\ndef\n", data


def test_drag_and_drop_window_opens_clear_of_the_menus():
    with DesktopSession() as s:
        p = s.start_quorin()
        win = settle(s, p)
        # View > Menus > Drag and Drop puts the menu on the menu bar (before Help); then its first item,
        # View Drag and Drop Window.
        s.click(152, 10, win=win)
        s.key("m", delay=0.4)
        s.key("d", delay=0.6)
        screen = s.wait_still(None, "the View menu to close")
        s.click(345, 10, win=win)
        s.wait_changed(screen, "the Drag and Drop menu to open")
        s.key("w", delay=0.8)
        tool = s.wait_window(r"Drag and Drop", timeout=10)
        mx, my, mw, mh = s.geometry(win)
        tx, ty, tw, th = s.geometry(tool)
        # The menu bar and the four rows of tool bars are the main window's top; the tool window must not cover them.
        bars_bottom = my + 140
        overlaps = tx < mx + mw and tx + tw > mx and ty < bars_bottom and ty + th > my
        assert not overlaps, "tool window at %s over the main window's bars at %s" % ((tx, ty, tw, th), (mx, my, mw))
        # Nor the document tabs' row below them, whose scroll arrows end it on the right: the row ends about 190
        # pixels below the top of the main window's inside.
        _, inside_top = s.origin(win)
        tool_x, tool_y = s.origin(tool)
        assert tool_y >= inside_top + 188 or tool_x >= mx + mw, \
            "tool window at %s over the document tabs (main window's inside from y=%d)" % ((tool_x, tool_y), inside_top)


def test_help_without_a_browser_says_so():
    with DesktopSession() as s:
        # This session's desktop has no program set up for web pages.
        s.set_default_opener(None)
        p = s.start_quorin(extra_env={"BROWSER": ""})
        win = settle(s, p)
        # Help > Help Contents (F1) tells the user instead of doing nothing.
        s.key("F1", delay=1.0)
        box = s.wait_window(r"^Tagsmith: Help$", timeout=15)
        s.activate(box)
        s.key("Escape", delay=0.5)
        s.wait_no_window(r"^Tagsmith: Help$")
        assert p.poll() is None
        assert s.launched() == [], "with no browser set up something was started: %s" % s.launched()


def test_help_goes_to_the_desktops_opener():
    with DesktopSession() as s:
        p = s.start_quorin()
        settle(s, p)
        # F1 hands the help page's own file to the desktop's opener, which starts the browser; the
        # session's stand-in records it (a program of the machine would take the keyboard).
        s.key("F1")
        name, args = s.wait_launched(lambda name, args: name == "xdg-open", "the help page")
        assert len(args) == 1 and args[0].startswith("file://") and args[0].endswith(".htm"), args
        assert os.path.exists(args[0][len("file://"):]), args
        assert not s.windows(r"^Tagsmith: Help$"), s.all_titles()
        assert p.poll() is None


def test_wrap_at_the_margin_line_wraps_at_its_column():
    with DesktopSession() as s:
        # One line of 300 characters (words of four letters), then a short one.
        page = write(s, "long.html", b"wwww " * 60 + b"\nend\n")
        p = s.start_quorin(page)
        win = settle(s, p)
        # View > Editor > Wrap at Right Margin Line (word wrap comes on with it); the margin is at 80.
        s.key("alt+v", delay=0.5)
        s.key("e", delay=0.5)
        s.key("m", delay=0.8)
        s.activate(win)
        # Down from the top goes to the next row of the screen: with the line wrapped at the margin that
        # row starts at most 80 characters into the first line (the window's width holds about 150).
        s.key("ctrl+Home", "Down", delay=0.3)
        s.type_text("X")
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(page, lambda d: b"X" in d)
        first = data.split(b"\n")[0]
        at = first.index(b"X")
        assert 60 <= at <= 80, "Down went %d characters into the line" % at
        # The next start wraps at the margin from its first screen (the setting applied before the
        # window had its size).
        s.activate(win)
        s.key("alt+F4", delay=0.5)
        s.wait_exit(p)
        p = s.start_quorin(page)
        win = settle(s, p)
        s.key("ctrl+Home", "Down", delay=0.3)
        s.type_text("Y")
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(page, lambda d: b"Y" in d)
        at = data.split(b"\n")[0].index(b"Y")
        assert 60 <= at <= 81, "after a restart Down went %d characters into the line" % at


if __name__ == "__main__":
    run([test_custom_element_name_takes_the_keyboard,
         test_save_changes_box_closes_on_escape_and_keeps_the_document,
         test_status_bar_items_answer_clicks,
         test_drag_and_drop_window_opens_clear_of_the_menus,
         test_help_without_a_browser_says_so,
         test_help_goes_to_the_desktops_opener,
         test_wrap_at_the_margin_line_wraps_at_its_column])
