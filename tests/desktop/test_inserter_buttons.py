"""quorin's inserter menu buttons are drawn as before once their menu has closed: a menu opened from the Tag
Inserter's buttons and closed by choosing an item or by a click elsewhere leaves no button drawn raised
when the pointer is no longer over it."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

# The Tag Inserter's row (the fourth tool bar row under the menu bar) and its first two menu buttons,
# in the window's own coordinates.
ROW_TOP, ROW_BOTTOM, ROW_RIGHT = 135, 160, 680
DOCUMENT, SECTIONS = (55, 147), (130, 147)


def row_pixels(s, win):
    picture = s.pixels(win)
    return [picture.at(x, y) for y in range(ROW_TOP, ROW_BOTTOM) for x in range(ROW_RIGHT)]


def changed(before, after):
    return sum(1 for a, b in zip(before, after) if a != b)


def test_menu_buttons_are_drawn_plain_after_their_menu_closes():
    with DesktopSession() as s:
        p, win = start_with(s)
        ox, oy = s.origin(win)
        away = (ox + 600, oy + 560)  # inside the editor, far from the tool bars
        s.xdotool("mousemove", "--sync", *away)
        s.wait_still(win, "quorin to settle after its start")
        before = row_pixels(s, win)

        # An item chosen with the mouse closes the menu; the pointer then leaves for the editor.
        s.click(ox + DOCUMENT[0], oy + DOCUMENT[1])
        s.wait_still(win, "the Document menu to open")
        s.click(ox + DOCUMENT[0] + 30, oy + DOCUMENT[1] + 111)  # its "<title>" item
        s.xdotool("mousemove", "--sync", *away)
        s.wait_still(win, "the tool bars to be drawn after the chosen item")
        assert changed(before, row_pixels(s, win)) < 20, \
            "the Document button is still drawn raised after its menu closed on a chosen item"

        # A click elsewhere closes the next menu.
        s.click(ox + SECTIONS[0], oy + SECTIONS[1])
        s.wait_still(win, "the Sections menu to open")
        s.click(*away)
        s.wait_still(win, "the tool bars to be drawn after the menu closed")
        assert changed(before, row_pixels(s, win)) < 20, \
            "an inserter button is still drawn raised after its menu was closed by a click elsewhere"
        # The chosen item went into the untitled document: closing asks, and its changes go.
        s.key("alt+F4", delay=1.0)
        s.wait_keyboard(r"Save Changes\?", timeout=20, proc=p)
        s.key("alt+n", delay=0.6)  # Don't Save
        if s.wait_exit(p, timeout=30) != 0:
            raise DesktopError("quorin did not end: %s" % s.log(p))


if __name__ == "__main__":
    run([test_menu_buttons_are_drawn_plain_after_their_menu_closes])
