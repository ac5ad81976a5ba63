"""Both built programs start with their shipped data (inserter files, schemes, templates, cribs) to their
main window in a real X session, finish their start-up work, and end with exit code 0 when their window
is closed as a user closes it. In the sanitizer tree this is the programs' real start and exit under
AddressSanitizer and UndefinedBehaviorSanitizer; any finding in the program's log fails the test."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, run  # noqa: E402


def close_and_wait(s, p, win):
    assert p.poll() is None, "the program ended early:\n" + s.log(p)
    assert s.activate(win), "the main window could not be made active: " + s.active_title()
    s.key("alt+F4", delay=0)  # the window manager's close, as the title bar's button sends it
    code = s.wait_exit(p, timeout=30)
    assert code == 0, "exit %s:\n%s" % (code, s.log(p))


def test_quorin_starts_and_closes():
    with DesktopSession() as s:
        p = s.start_quorin()
        # The main window by its caption (the splash screen is titled too).
        main = QUORIN_MAIN
        s.wait_window(main, timeout=40, proc=p)
        # The tip of the day comes with the put-off start-up work, the last step of the start.
        assert s.dismiss_startup_windows(timeout=30), "no tip window; windows: %s" % s.all_titles()
        s.wait_idle(p, 60)
        close_and_wait(s, p, s.wait_window(main, proc=p))


def test_mirex2_starts_and_closes():
    with DesktopSession() as s:
        p = s.start_mirex2()
        win = s.wait_window(r"mirex2|Mirex", timeout=40, proc=p)
        s.wait_idle(p, 60)
        close_and_wait(s, p, win)


if __name__ == "__main__":
    run([test_quorin_starts_and_closes, test_mirex2_starts_and_closes])
