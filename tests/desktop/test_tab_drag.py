"""Document tabs are dragged into a new order with the mouse, and the next-document command follows it."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_keyboard_focus import started, typed_and_saved  # noqa: E402


def test_drag_a_tab_between_two_others():
    with DesktopSession() as s:
        p, win, pages = started(s, "one.html", "two.html", "three.html")
        x, y, w, h = s.geometry(s.wait_window(r"three\.html"))
        # The tab strip lies right below the four toolbar rows, its tabs from the left edge; the third tab
        # (three.html, the current one) goes between the other two.
        row = y + 160
        s.drag(x + 196, row, x + 100, row)
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "tab-dragged.png"))
        # The order is one, three, two now: the next document after three.html is two.html (it was
        # one.html before the drag), and the one after it one.html.
        s.key("ctrl+Tab", delay=0.5)
        s.wait_window(r"two\.html")
        typed_and_saved(s, pages[1], "Tf2")
        s.key("ctrl+Tab", delay=0.5)
        s.wait_window(r"one\.html")
        typed_and_saved(s, pages[0], "Tf1")
        s.key("ctrl+Tab", delay=0.5)
        s.wait_window(r"three\.html")


if __name__ == "__main__":
    run([test_drag_a_tab_between_two_others])
