"""A page of one 30 MB line left open in mirex2 with the caret on that line: once the open has settled,
the program uses no processor while nobody touches it (a blinking caret there repainted the line, and
one paint of it took longer than the blink). quorin wraps the line, and a blink repaints one row of it."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, Limit, run  # noqa: E402

LINE_BYTES = 30 * 1024 * 1024
# The share of a never-sleeping reference process's CPU that the idle program may use in the same
# seconds: a sleeping program uses a few hundredths of a second in five, one that keeps repainting gets
# about as much as the reference (the figures themselves are in bench/README.md).
SHARE = 0.25


def write_page(s, name):
    # No line break at the end: the page is the one line, so a click anywhere in the text puts the caret on it.
    path = s.path("home", name)
    word = b"abc def ghi "
    with open(path, "wb") as f:
        f.write(word * (LINE_BYTES // len(word)))
    return path


def idle_with_caret_on_the_line(s, proc, title):
    win = s.wait_window(title, timeout=90, proc=proc)
    # The first layout of the line takes tens of seconds on a loaded machine (more under the sanitizers),
    # and the window answers nothing meanwhile.
    s.wait_idle(proc, 120)
    s.focus(win)
    _, _, width, height = s.geometry(win)
    s.click(width // 2, height // 2, win=win)
    # The caret's line is laid out again after the click, which on a loaded machine takes as long as
    # the first layout. A program that never settles is measured all the same, and fails below.
    settled = s.wait_idle(proc, 120)
    # On a loaded machine the layout can go on in pieces past that; what counts is that the program comes
    # to rest, which one whose blinking caret repaints the line never does: five untouched seconds in
    # which it uses a small share of what the reference gets, within the limit.
    wait = Limit(60)
    while True:
        assert proc.poll() is None, "the program ended:\n" + s.log(proc)
        used, reference = s.idle_share(proc, 5.0)
        print("%s: %.2f s of CPU in 5 idle seconds; the reference process got %.2f s" % (title, used, reference))
        if used < SHARE * reference:
            return
        assert wait.running(), (
            "%s used %.2f s of CPU in 5 idle seconds with the caret on a 30 MB line, against the %.2f s a "
            "never-sleeping process got in them, and never came to rest (settled: %s)"
            % (title, used, reference, settled))


def test_mirex2_idles_on_a_long_line():
    with DesktopSession() as s:
        path = write_page(s, "longline.html")
        p = s.start_mirex2(path)
        idle_with_caret_on_the_line(s, p, r"longline\.html")


if __name__ == "__main__":
    run([test_mirex2_idles_on_a_long_line])
