"""A box comes up above every window of its program, the ones that stay on top included, and takes the
keyboard: with the start-up tip window still open, a message box is above it and answers keys."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

VALID = """<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>Valid</title>
</head>
<body>
<p>Nothing wrong here.</p>
</body>
</html>
"""


def test_box_above_the_tip_window_takes_the_keyboard():
    with DesktopSession() as s:
        page = s.write_file("valid.html", VALID)
        p = s.start_quorin(page)
        main = s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        tip = s.wait_window(r"^Tip", timeout=20)
        # The tip window stays open; the user goes on in the main window.
        s.activate(main)
        s.key("F6", delay=4.0)
        s.activate(main)
        s.key("ctrl+Down", delay=1.0)  # next message of a page without any: "No Messages"
        box = s.wait_window(r"No Messages", timeout=15)
        s.wait_active(r"No Messages")
        assert s.windows(r"^Tip"), "the tip window went away by itself"
        assert s.is_above(box, tip), "the box is below the tip window (stacking %s, box %s, tip %s)" % (
            s.stacking(), box, tip)
        s.screenshot(s.path("box-over-tip.png"))
        s.key("Return", delay=0.5)  # the box has the keyboard: Enter answers it
        s.wait_no_window(r"No Messages", timeout=10)
        assert p.poll() is None


if __name__ == "__main__":
    run([test_box_above_the_tip_window_takes_the_keyboard])
