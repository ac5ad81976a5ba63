"""A page of one 30 MB line left open in mirex2 with the caret on that line: once the open has settled,
the program uses no processor while nobody touches it (a blinking caret there repainted the line, and
one paint of it took longer than the blink). quorin wraps the line, and a blink repaints one row of it."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import SLOWDOWN, DesktopSession, run  # noqa: E402

LINE_BYTES = 30 * 1024 * 1024
# CPU seconds allowed over five idle seconds: a sleeping program uses a few hundredths; a spinning one five.
LIMIT = 0.5


def write_page(s, name):
    # No line break at the end: the page is the one line, so a click anywhere in the text puts the caret on it.
    path = s.path("home", name)
    word = b"abc def ghi "
    with open(path, "wb") as f:
        f.write(word * (LINE_BYTES // len(word)))
    return path


def settle(s, proc, seconds):
    """Waits until the program spends a whole second without using the processor (the open, the first
    layout of the line), for at most the given time; True when it did."""
    deadline = time.time() + seconds
    last = s.cpu_seconds(proc)
    while time.time() < deadline:
        time.sleep(1.0)
        now = s.cpu_seconds(proc)
        if now - last < 0.1:
            return True
        last = now
    return False


def idle_with_caret_on_the_line(s, proc, title):
    win = s.wait_window(title, timeout=120 * SLOWDOWN, proc=proc)
    # The first layout of the line takes tens of seconds on a loaded machine (more under the sanitizers),
    # and the window answers nothing meanwhile.
    settle(s, proc, 240 * SLOWDOWN)
    s.activate(win)
    _, _, width, height = s.geometry(win)
    s.click(width // 2, height // 2, win=win)
    # A program that never settles is measured all the same, and fails below.
    settled = settle(s, proc, 60 * SLOWDOWN)
    assert proc.poll() is None, "the program ended:\n" + s.log(proc)
    used = s.idle_cpu(proc, 5.0)
    assert used < LIMIT, "%s used %.2f s of CPU in 5 idle seconds with the caret on a 30 MB line (settled: %s)" % (
        title, used, settled)


def test_mirex2_idles_on_a_long_line():
    with DesktopSession() as s:
        path = write_page(s, "longline.html")
        p = s.start_mirex2(path)
        idle_with_caret_on_the_line(s, p, r"longline\.html")


if __name__ == "__main__":
    run([test_mirex2_idles_on_a_long_line])
