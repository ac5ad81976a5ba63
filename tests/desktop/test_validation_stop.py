"""A long validation in quorin: its busy notice shows, Escape on it stops the check at once (the
window goes on), and closing the window during another ends the program long before the check would
have ended."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402


def slow_page(path):
    # Bold runs that the markup check repairs in quadratic time: it would run until its time limit
    # (3 s and 1 ms a kilobyte, about 8 s here).
    line = "<b>" * 9000 + "x" + "</b>" * 9000 + "\r\n"
    with open(path, "w", newline="") as f:
        f.write("<!DOCTYPE html>\r\n<html><head><title>slow</title></head><body>\r\n")
        f.write(line * 80)
        f.write("</body></html>\r\n")


def main_window(s, p):
    win = s.wait_window(r"^Tagsmith.*slow\.html", timeout=60, proc=p)
    time.sleep(1.5)  # the first idle time ends the start-up; commands wait for it
    s.dismiss_startup_windows()
    s.activate(win)
    return win


def test_escape_stops_a_long_validation():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        win = main_window(s, p)
        s.key("F6")
        s.wait_window(r"^Tagsmith: Validating", timeout=20, proc=p)
        pressed = time.time()
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Tagsmith: Validating", timeout=3)
        took = time.time() - pressed
        assert took < 3, "the check went on for %.1fs after Escape" % took
        assert p.poll() is None, "quorin ended:\n" + s.log(p)
        # The window answers at once, and a second check can be started and stopped the same way.
        s.activate(win)
        s.key("F6")
        s.wait_window(r"^Tagsmith: Validating", timeout=20, proc=p)
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Tagsmith: Validating", timeout=3)
        assert p.poll() is None


def test_closing_the_window_during_a_validation_ends_the_program():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        win = main_window(s, p)
        s.key("F6")
        s.wait_window(r"^Tagsmith: Validating", timeout=20, proc=p)
        # The close goes to the main window: on the notice it would only stop the check.
        assert s.activate(win), "the main window could not be made active: " + s.active_title()
        closed = time.time()
        s.key("alt+F4", delay=0)  # the window manager's close, as the title bar's button sends it
        code = s.wait_exit(p, timeout=20)
        took = time.time() - closed
        if took >= 4:
            raise DesktopError("quorin took %.1fs to end after its window was closed" % took)
        assert code == 0, "exit %s:\n%s" % (code, s.log(p))


if __name__ == "__main__":
    run([test_escape_stops_a_long_validation, test_closing_the_window_during_a_validation_ends_the_program])
