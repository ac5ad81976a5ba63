"""quorin's transfer progress window opens whole on the screen, and each later open puts it where the
user left it (moved by the user, it comes back there, not a title bar's height up and to the left)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

PROGRESS = r"^Tagsmith: Open Progress"


def open_from_the_web(s, p, address):
    s.key("ctrl+shift+o", delay=1.0)
    s.wait_keyboard(r"^Open From the Web", timeout=20, proc=p)
    s.key("ctrl+a")
    s.type_text(address)
    s.key("Return")
    # The first open shows a tip (about stored passwords) before the transfer starts.
    s.wait_answering_tips(lambda: s.windows(PROGRESS), "the progress window", timeout=30)
    win = s.wait_window(PROGRESS, timeout=5, proc=p)
    # Where the window stays once the program and the window manager have placed it.
    s.wait_steady(lambda: s.geometry(win), "the progress window's place")
    return win


def close_progress(s, win):
    # Escape is Cancel while the transfer runs, then Close; a box may say the transfer was cancelled.
    for attempt in range(6):
        if not s.windows(PROGRESS):
            return
        if s.activate(win):
            s.key("Escape", delay=1.0)
        for box in s.windows(r"^Tagsmith: Open From The Web (Failed|Cancelled)"):
            if s.activate(box):
                s.key("Return", delay=0.5)
    s.wait_no_window(PROGRESS, timeout=10)


def test_progress_window_opens_where_it_was_left():
    with DesktopSession() as s:
        base = s.serve(lambda handler: None)  # the transfer stalls: the window stays up
        page = s.write_file("one.html", "<p>one</p>\n")
        p = s.start_quorin(page)
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"one\.html")

        win = open_from_the_web(s, p, base + "/a.html")
        x, y, w, h = s.geometry(win)
        assert x >= 0 and y >= 15 and x + w <= s.width and y + h <= s.height, \
            "the window is not whole on the screen: %s" % ((x, y, w, h),)
        placed = s.geometry(win)[:2]
        s.xdotool("windowmove", win, 300, 250)
        s.wait_until(lambda: s.geometry(win)[:2] != placed, "the progress window to move")
        moved = s.wait_steady(lambda: s.geometry(win)[:2], "the moved progress window's place")
        close_progress(s, win)

        for attempt in range(2):
            s.focus(s.wait_window(r"one\.html", proc=p), "the main window")
            win = open_from_the_web(s, p, base + "/b%d.html" % attempt)
            again = s.geometry(win)[:2]
            assert abs(again[0] - moved[0]) <= 2 and abs(again[1] - moved[1]) <= 2, \
                "left at %s, opened at %s" % (moved, again)
            close_progress(s, win)
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_progress_window_opens_where_it_was_left])
