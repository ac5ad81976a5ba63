"""mirex2's HTML Tidy check on a program that works for seconds: the window goes on painting, the busy
notice with its cancel button shows after a moment, and cancelling ends the program's whole group
before it could finish."""
import os
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, Limit, run  # noqa: E402


def running(pid):
    """True while the process lives (a zombie, ended but not yet reaped by its parent, counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def test_tidy_check_can_be_cancelled():
    with DesktopSession() as s:
        tools = s.path("home", "tools")
        os.makedirs(tools)
        marker = s.path("home", "tidy-finished")
        started = s.path("home", "tidy-started")
        child = s.path("home", "tidy-child")
        tidy = os.path.join(tools, "tidy")
        with open(tidy, "w") as f:
            # The shell and the sleep it waits for: cancelling must end both (the program's whole group).
            f.write("#!/bin/sh\nsleep 8 &\necho $! > '%s'\necho $$ > '%s'\nwait\necho done > '%s'\n"
                    % (child, started, marker))
        os.chmod(tidy, os.stat(tidy).st_mode | stat.S_IEXEC)
        page = s.path("home", "page.html")
        with open(page, "w") as f:
            f.write("<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n")
        p = s.start_mirex2(page, extra_env={"PATH": tools + os.pathsep + s.env.get("PATH", "")})
        win = s.wait_window(r"page\.html", timeout=60, proc=p)
        s.wait_still(win, "mirex2 to finish loading the page")
        s.focus(win, "mirex2's main window")
        s.key("ctrl+shift+v")
        s.wait_file(started, timeout=10)
        s.wait_keyboard(r"^Uruchomiony program", timeout=10, proc=p)
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Uruchomiony program", timeout=3)
        pids = []
        for name in (started, child):
            with open(name) as f:
                pids.append(int(f.read().strip()))
        wait = Limit(3)
        while wait.running() and any(running(pid) for pid in pids):
            time.sleep(0.1)
        if running(pids[0]):
            raise DesktopError("the check's program still runs after the cancel")
        if running(pids[1]):
            raise DesktopError("the check's program ended, but the program it started still runs")
        # The shell that would write the marker has ended: nothing can write it later.
        assert not os.path.exists(marker), "the program ran to its end"
        assert p.poll() is None, "mirex2 ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_tidy_check_can_be_cancelled])
