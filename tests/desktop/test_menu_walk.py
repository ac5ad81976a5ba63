"""quorin as a web author meets it in a real X session: boxes that take the keyboard, boxes that close on
Escape, the status bar's items under the mouse and a tool window that keeps clear of the menus."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

MAIN = r"^Tagsmith Lite .* - "


def write(s, name, data):
    path = s.path("home", name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def settle(s, proc, main=MAIN, timeout=40):
    """Waits for the main window and what a start shows over it: quorin's tip window, closed once it has
    the keyboard; then the main window with the keyboard, painted and at rest (a document still being
    loaded repaints it). The keyboard goes in the editor with a click, as after any box."""
    s.wait_window(main, timeout=timeout, proc=proc)
    if os.path.basename(str(proc.args[0])) == "quorin":
        s.dismiss_startup_windows()
    # Looked up again: what showed first under the title may have been the splash screen.
    win = s.focus(s.wait_window(main, timeout=timeout, proc=proc), "the main window")
    s.wait_active(main)
    s.wait_still(win, "the program to finish its start")
    x, y, w, h = s.geometry(win)
    s.click(x + w // 2, y + h // 2)
    # What the test types next reaches the program after this click and key, in their order.
    s.key("ctrl+Home")
    return win


def menus_closed(s, what):
    """Waits until no menu is open any more: the item chosen has been taken and the keyboard is back in
    the window."""
    s.wait_until(lambda: not s.menus(), what)


def test_custom_element_name_takes_the_keyboard():
    with DesktopSession() as s:
        page = write(s, "list.html", b"one\ntwo\n")
        p = s.start_quorin(page)
        win = settle(s, p)
        s.key("ctrl+a")
        # The editor's pop-up menu under the mouse, then Selection > Enclose Lines in Custom Element...
        s.wait_still(None, "the screen to show the selection")
        s.click(300, 320, button=3, win=win)
        s.wait_menu("the editor's pop-up menu to open")
        s.open_menu("s", "the Selection submenu to open", count=2)
        s.key(*(["Down"] * 7), "Return", delay=0)
        s.wait_window(r"Specify Element Name", timeout=10, proc=p)
        # Nothing is clicked: the box takes the keyboard itself, and what is typed must land in the name
        # field.
        s.wait_active(r"Specify Element Name")
        s.type_text("li")
        s.key("Return", delay=0)
        s.wait_no_window(r"Specify Element Name")
        s.focus(win, "the main window")
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(page, lambda d: b"<li>" in d or b"<>" in d)
        assert data == b"<li>one</li>\n<li>two</li>\n", data


def test_save_changes_box_closes_on_escape_and_keeps_the_document():
    with DesktopSession() as s:
        page = write(s, "draft.html", b"<p>old</p>\n")
        p = s.start_quorin(page)
        settle(s, p)
        s.type_text("new ")
        s.key("ctrl+w", delay=0)
        s.wait_keyboard(r"Save Changes\?", timeout=10, proc=p)
        s.key("Escape", delay=0)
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
        s.focus(win, "the main window")
        s.type_text("X")
        # "1: 1": a click opens Go to Line.
        x, y = status_item(s, win, "position")
        s.click(x, y, win=win)
        s.wait_keyboard(r"Go To Line", timeout=10, proc=p)
        s.key("Escape", delay=0)
        s.wait_no_window(r"Go To Line")
        s.focus(win, "the main window")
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
        s.wait_menu("the View menu to open")
        s.open_menu("m", "the Menus submenu to open", count=2)
        s.key("d", delay=0)
        menus_closed(s, "the View menu to close")
        # The menu bar painted with its new menu before the click on it.
        s.wait_still(None, "the menu bar to show the Drag and Drop menu")
        s.click(345, 10, win=win)
        s.wait_menu("the Drag and Drop menu to open")
        s.key("w", delay=0)
        tool = s.wait_window(r"Drag and Drop", timeout=10, proc=p)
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
        s.key("F1", delay=0)
        s.wait_keyboard(r"^Tagsmith: Help$", timeout=15, proc=p)
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Tagsmith: Help$")
        assert p.poll() is None
        assert s.launched() == [], "with no browser set up something was started: %s" % s.launched()
        # Ended at once after the box (the session's end asks it to close), the program ends cleanly: the
        # box came from the validator's library, which the program unloads on its way out.
        p.terminate()
        s.wait_exit(p, timeout=60)
        assert p.returncode == 0, "quorin ended with %s after the box:\n%s" % (p.returncode, s.log(p))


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
        s.open_menu("alt+v", "the View menu to open")
        s.open_menu("e", "the Editor submenu to open", count=2)
        s.key("m", delay=0)
        menus_closed(s, "the View menu to close")
        s.focus(win, "the main window")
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
        s.focus(win, "the main window")
        s.key("alt+F4", delay=0)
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
