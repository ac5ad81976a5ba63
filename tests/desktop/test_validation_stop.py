"""A long validation in quorin: its busy notice shows, Escape stops the check (the window goes on),
and closing the window during another ends the program, in each case long before the check would have
ended by itself: the same check run to its end in the same session is the measure, so a busy machine,
which slows both alike, does not change the outcome."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

NOTICE = r"^Tagsmith: Validating"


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
    s.dismiss_startup_windows()
    s.focus(win, "the main window")
    return win


def whole_check(s, p, win):
    """Runs the check to its end, untouched: the seconds from its notice showing to the notice going."""
    s.focus(win, "the main window")
    s.key("F6")
    s.wait_window(NOTICE, timeout=20, proc=p)
    shown = time.time()
    s.wait_no_window(NOTICE, timeout=120)
    return time.time() - shown


def start_check(s, p, win):
    # What the last check left (its results, the cancelled work ending on its thread) is done first: a
    # key pressed meanwhile would find the program still busy with it.
    s.wait_idle(p, 60)
    assert s.activate(win), "the main window could not be made active: " + s.active_title()
    s.key("F6")
    s.wait_window(NOTICE, timeout=20, proc=p)


def test_escape_stops_a_long_validation():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        win = main_window(s, p)
        whole = whole_check(s, p, win)
        assert p.poll() is None, "quorin ended:\n" + s.log(p)
        # Twice: the window answers after the first stop, and a second check is stopped the same way.
        for round in (1, 2):
            # The notice never takes the keyboard (its Cancel is the mouse's): the Escape goes to the main
            # window, made active by start_check, as a user's would.
            start_check(s, p, win)
            pressed = time.time()
            s.key("Escape", delay=0)
            s.wait_no_window(NOTICE, timeout=60)
            took = time.time() - pressed
            print("round %d: the check ended %.1fs after Escape; run to its end it took %.1fs" % (round, took, whole))
            assert took < whole / 2, "the check went on for %.1fs after Escape; untouched it took %.1fs" % (
                took, whole)
            assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_closing_the_window_during_a_validation_ends_the_program():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        win = main_window(s, p)
        whole = whole_check(s, p, win)
        start_check(s, p, win)
        # The close goes to the main window: on the notice it would only stop the check.
        assert s.activate(win), "the main window could not be made active: " + s.active_title()
        closed = time.time()
        s.key("alt+F4", delay=0)  # the window manager's close, as the title bar's button sends it
        code = s.wait_exit(p, timeout=60)
        took = time.time() - closed
        print("quorin ended %.1fs after its window was closed; the check run to its end took %.1fs" % (took, whole))
        assert took < whole / 2, "quorin took %.1fs to end after its window was closed; the check alone takes %.1fs" % (
            took, whole)
        assert code == 0, "exit %s:\n%s" % (code, s.log(p))


if __name__ == "__main__":
    run([test_escape_stops_a_long_validation, test_closing_the_window_during_a_validation_ends_the_program])
