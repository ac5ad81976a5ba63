"""An idle program uses no CPU: after a validation, and after a click on a results row, quorin sleeps."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

# A page with a few faults, so that the results list has rows and the text has message lines.
PAGE = """<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html>
<head><title>Idle</title></head>
<body>
<p>One <b>two</i> three
<p>Four <blink>five</blink>
<table><tr><td>six</td></table>
</body>
</html>
"""

# CPU seconds allowed over five idle seconds: a sleeping program uses a few hundredths; a spinning one five.
LIMIT = 0.5


def validated_session(s):
    page = s.write_file("page.html", PAGE)
    p = s.start_quorin(page)
    win = s.wait_window(r"^Tagsmith", timeout=40, proc=p)
    s.dismiss_startup_windows()
    s.activate(win)
    s.key("F6", delay=4.0)  # validation and the results list filling
    return p, win


def test_idle_after_validation():
    with DesktopSession() as s:
        p, win = validated_session(s)
        time.sleep(1.0)
        used = s.idle_cpu(p, 5.0)
        assert used < LIMIT, "quorin used %.2f s of CPU in 5 idle seconds after a validation" % used


def test_idle_after_clicking_a_results_row():
    with DesktopSession() as s:
        p, win = validated_session(s)
        x, y, w, h = s.geometry(s.wait_window(r"^Tagsmith"))
        # The results list lies above the Message Window dock along the bottom of the window: a click on
        # its second row shows that message's text in the dock.
        s.click(x + w // 4, y + h - 219)
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "results-row-clicked.png"))
        time.sleep(1.0)
        used = s.idle_cpu(p, 5.0)
        assert used < LIMIT, "quorin used %.2f s of CPU in 5 idle seconds after a click on a results row" % used


if __name__ == "__main__":
    run([test_idle_after_validation, test_idle_after_clicking_a_results_row])
