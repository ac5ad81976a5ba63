"""Document tabs are dragged into a new order with the mouse; the next-document command follows it, and so
does the list of documents reopened at the next start."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopError, DesktopSession, run  # noqa: E402
from test_keyboard_focus import started, typed_and_saved  # noqa: E402


def tab_strip(s, win):
    """The document tabs' row and the first and last tab's span, in screen coordinates: found by what
    changes when the next-document command moves the current tab from the last tab to the first (the look
    of those two tabs; the rest of the window stays as it is). Leaves the first tab current."""
    before, wx, wy = s.window_pixels(win)
    title = s.window_name(win)
    s.key("ctrl+Tab", delay=0)
    # The caption follows the current document; the tabs are drawn anew once the window is still.
    s.wait_title(win, lambda t: t != title, "the caption to follow the next document")
    after = s.wait_still(win, "the tabs to be drawn for the next document")
    # The tabs start at the window's left edge; tool-bar buttons that follow the current document (first,
    # previous, next, last) change their look too, but stand further right.
    rows = {y: r for y, r in s.changed_runs(before, after).items() if len(r) == 2 and r[0][0] < 10}
    if not rows:
        raise DesktopError("no tab row changed with the current tab")
    # The topmost band of such rows is the tab strip; its middle row is where the mouse takes a tab.
    ys = sorted(rows)
    band = [ys[0]]
    for y in ys[1:]:
        if y != band[-1] + 1:
            break
        band.append(y)
    row = band[len(band) // 2]
    (a0, a1), (b0, b1) = rows[row]
    return wy + row, (wx + a0, wx + a1), (wx + b0, wx + b1)


def drag_last_tab_before_the_middle_one(s, win):
    """Three tabs: the last one is dragged onto the left part of the middle one, which it then passes."""
    row, first, last = tab_strip(s, win)
    middle_left = first[1] + 1
    start = last[0] + 20
    s.drag(start, row, start - (last[0] - middle_left) - (first[1] - first[0]) // 4, row)
    if os.environ.get("DESKTOP_SHOTS"):
        s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "tab-dragged.png"))


def three_pages_dragged(s):
    """quorin on one, two and three.html with three.html dragged between the other two (it stays current)."""
    p, win, pages = started(s, "one.html", "two.html", "three.html")
    drag_last_tab_before_the_middle_one(s, s.wait_window(r"three\.html"))
    s.wait_window(r"three\.html")
    return p, pages


def walk_order(s, first_title, count):
    """The titles met by the next-document command from the current document on."""
    seen = [first_title]
    win = s.active_window()
    for _ in range(count - 1):
        s.key("ctrl+Tab", delay=0)
        seen.append(s.wait_title(win, lambda t, before=seen[-1]: t != before, "the caption to follow the next document"))
    return seen


def test_drag_a_tab_between_two_others():
    with DesktopSession() as s:
        p, pages = three_pages_dragged(s)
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


def test_reopened_in_the_dragged_order():
    with DesktopSession() as s:
        p, pages = three_pages_dragged(s)
        s.key("alt+F4", delay=1.0)
        s.wait_exit(p, timeout=30)
        # A start without names reopens the documents of the last exit, in their tabs' order.
        q = s.start_quorin()
        s.wait_window(QUORIN_MAIN, timeout=40, proc=q)
        s.dismiss_startup_windows(timeout=5)
        win = s.wait_window(r"(one|two|three)\.html", timeout=30, proc=q)
        s.focus(win)
        s.key("ctrl+Home", delay=0.3)  # no tab change: the editor takes it
        names = [t.rsplit("/", 1)[-1] for t in walk_order(s, s.active_title(), 4)]
        # Whichever is current, the walk goes one -> three -> two -> one.
        cycle = ["one.html", "three.html", "two.html"]
        at = cycle.index(names[0])
        assert names == [cycle[(at + i) % 3] for i in range(4)], names
        assert q.poll() is None, s.log(q)


if __name__ == "__main__":
    run([test_drag_a_tab_between_two_others, test_reopened_in_the_dragged_order])
