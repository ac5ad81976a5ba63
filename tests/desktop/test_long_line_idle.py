"""A page of one 30 MB line, open and left alone: mirex2 sleeps. The caret stops blinking a few seconds
after the last key, since every blink repaints its line and on such a line that is a costly layout; a key
or a click starts it again, and once more the program goes quiet."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

# CPU seconds allowed over five idle seconds: a sleeping program uses a few hundredths.
LIMIT = 0.5
# The caret blinks for this long after the last input (the edit layer's kCaretBlinkMs), with a margin.
CARET_SETTLES = 7.0


def write_long_line(s):
    path = s.path("home", "longline.html")
    with open(path, "wb") as f:
        f.write(b"<html><body><p>")
        f.write(b"abc def ghi " * (30 * 1024 * 1024 // 12))
        f.write(b"</p></body></html>\n")
    return path


def test_mirex2_sleeps_beside_a_long_line():
    with DesktopSession() as s:
        path = write_long_line(s)
        p = s.start_mirex2(path)
        win = s.wait_window(r"longline\.html", timeout=90, proc=p)
        s.activate(win)
        _, _, width, height = s.geometry(win)
        s.click(width // 2, height // 3, win=win)  # the editor has the focus, its caret on the long line
        time.sleep(CARET_SETTLES)
        used = s.idle_cpu(p, 5.0)
        assert used < LIMIT, "mirex2 used %.2f s of CPU in 5 idle seconds beside a 30 MB line" % used
        # A key wakes the caret; it rests again and the program with it.
        s.key("End")
        time.sleep(CARET_SETTLES)
        used = s.idle_cpu(p, 5.0)
        assert used < LIMIT, "mirex2 used %.2f s of CPU in 5 idle seconds after a key" % used
        assert p.poll() is None, "mirex2 ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_mirex2_sleeps_beside_a_long_line])
