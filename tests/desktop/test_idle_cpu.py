"""An idle program uses no CPU: after a validation, and after a click on a results row, quorin sleeps."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, run  # noqa: E402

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

# The share of a never-sleeping reference process's CPU that the idle program may use in the same
# seconds: a sleeping program uses a few hundredths of a second in five, a spinning one about as much as
# the reference however busy the machine is (the figures themselves are in bench/README.md).
SHARE = 0.25


def assert_idle(s, p, after):
    # The validation and the results list filling end first (the program stops working), then the
    # program is watched for five seconds in which nobody touches it.
    s.wait_idle(p, 60)
    used, reference = s.idle_share(p, 5.0)
    print("after %s: %.2f s of CPU in 5 idle seconds; the reference process got %.2f s" % (after, used, reference))
    assert used < SHARE * reference, (
        "quorin used %.2f s of CPU in 5 idle seconds after %s, against the %.2f s a never-sleeping "
        "process got in them" % (used, after, reference))


def validated_session(s):
    page = s.write_file("page.html", PAGE)
    p = s.start_quorin(page)
    win = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
    s.dismiss_startup_windows()
    s.focus(win)
    s.key("F6")
    # The validation's results: their list shows under the text.
    s.wait_idle(p, 60)
    return p, win


def test_idle_after_validation():
    with DesktopSession() as s:
        p, win = validated_session(s)
        assert_idle(s, p, "a validation")


def test_idle_after_clicking_a_results_row():
    with DesktopSession() as s:
        p, win = validated_session(s)
        x, y, w, h = s.geometry(s.wait_window(QUORIN_MAIN))
        # The results list lies above the Message Window dock along the bottom of the window: a click on
        # its second row shows that message's text in the dock.
        s.click(x + w // 4, y + h - 219)
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "results-row-clicked.png"))
        assert_idle(s, p, "a click on a results row")


if __name__ == "__main__":
    run([test_idle_after_validation, test_idle_after_clicking_a_results_row])
