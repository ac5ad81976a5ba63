"""A Tag Inserter bar the user dragged off into a window of its own comes back floating after a restart, above
the main window (it came back behind it, out of sight)."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, Limit, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"
BAR = r"^Tag Inserter$"


def start(s):
    p, win = start_with(s)
    s.wait_still(win, "quorin to settle after its start")
    return p, win


def test_floating_inserter_comes_back_above():
    with DesktopSession() as s:
        p, win = start(s)
        # The Tag Inserter's handle starts its row, the fourth toolbar row under the menu bar.
        ox, oy = s.origin(win)
        s.drag(ox + 7, oy + 147, 640, 500)
        bar = s.wait_window(BAR, timeout=10)
        assert s.is_above(bar, win), s.stacking()
        s.focus(win)
        s.key("alt+F4", delay=1.0)
        if s.wait_exit(p, timeout=30) != 0:
            raise DesktopError("quorin did not end: %s" % s.log(p))

        p, win = start(s)
        bar = s.wait_window(BAR, timeout=15, proc=p)
        wait = Limit(10)
        while not s.is_above(bar, win) and wait.running():
            time.sleep(0.3)
        assert s.is_above(bar, win), "the floating bar is behind the main window (stacking %s, bar %s, main %s)" % (
            s.stacking(), bar, win)
        # Clicking into the main window does not send it under.
        x, y, w, h = s.geometry(win)
        s.click(x + 100, y + h // 2)
        # The click has made the main window the active one, and the window manager's stack has settled.
        s.wait_until(lambda: s.active_window() == win, "the clicked main window to become active")
        s.wait_steady(s.stacking, "the windows' stacking after the click")
        assert s.is_above(bar, win), s.stacking()
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_floating_inserter_comes_back_above])
