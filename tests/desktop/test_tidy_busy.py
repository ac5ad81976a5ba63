"""mirex2's HTML Tidy check on a program that works for seconds: the window goes on painting, the busy
notice with its cancel button shows after a moment, and cancelling ends the program's whole group
before it could finish."""
import os
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import SLOWDOWN, DesktopError, DesktopSession, run  # noqa: E402


def test_tidy_check_can_be_cancelled():
    with DesktopSession() as s:
        tools = s.path("home", "tools")
        os.makedirs(tools)
        marker = s.path("home", "tidy-finished")
        started = s.path("home", "tidy-started")
        tidy = os.path.join(tools, "tidy")
        with open(tidy, "w") as f:
            f.write("#!/bin/sh\necho $$ > '%s'\nsleep 8\necho done > '%s'\n" % (started, marker))
        os.chmod(tidy, os.stat(tidy).st_mode | stat.S_IEXEC)
        page = s.path("home", "page.html")
        with open(page, "w") as f:
            f.write("<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x</p></body></html>\n")
        p = s.start_mirex2(page, extra_env={"PATH": tools + os.pathsep + s.env.get("PATH", "")})
        win = s.wait_window(r"page\.html", timeout=60, proc=p)
        time.sleep(1.0)
        s.activate(win)
        s.key("ctrl+shift+v")
        s.wait_file(started, timeout=10)
        notice = s.wait_window(r"^Uruchomiony program", timeout=10, proc=p)
        s.activate(notice)
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Uruchomiony program", timeout=3)
        with open(started) as f:
            pid = int(f.read().strip())
        deadline = time.time() + 3 * SLOWDOWN
        while time.time() < deadline and os.path.exists("/proc/%d" % pid):
            time.sleep(0.1)
        if os.path.exists("/proc/%d" % pid):
            raise DesktopError("the check's program still runs after the cancel")
        time.sleep(0.5)
        assert not os.path.exists(marker), "the program ran to its end"
        assert p.poll() is None, "mirex2 ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_tidy_check_can_be_cancelled])
