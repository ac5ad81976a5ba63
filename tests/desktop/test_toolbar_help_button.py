"""The main toolbar's Help button as a user meets it: its drop-down arrow opens a menu whose "Check for
Updates" asks the update server, as a check from the toolbar (not from the Help menu)."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"
INTERFACE_KEY = "Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface"


def help_button_arrow(s, win):
    """The screen point of the Help button's drop-down arrow on the main toolbar: right of the red life-buoy
    picture, the only red one on the toolbar's row."""
    picture, ox, oy = s.window_pixels(win)
    reds = []
    for y in range(20, 60):
        for x in range(0, min(700, picture.width)):
            r, g, b = picture.at(x, y)
            if r > 170 and g < 90 and b < 90:
                reds.append((x, y))
    if not reds:
        raise DesktopError("no Help button picture on the main toolbar")
    top = min(y for _, y in reds)
    row = [(x, y) for x, y in reds if y < top + 20]
    right = max(x for x, _ in row)
    middle = (min(y for _, y in row) + max(y for _, y in row)) // 2
    return ox + right + 9, oy + middle


def test_help_button_drop_down_checks_for_updates():
    with DesktopSession() as s:
        asked = []

        def answer(request):
            asked.append(request.path)
            return 200, b"\n"

        s.set_registry_string(INTERFACE_KEY, "UpdateServerAddress", s.serve(answer))
        p, win = start_with(s)
        s.wait_still(win, "quorin to settle after its start")
        asked.clear()  # a start-up check may have come first
        x, y = help_button_arrow(s, win)
        s.click(x, y)
        s.wait_menu("the help button's menu to open")
        s.key("u", delay=0)  # "Check for &Updates"
        try:
            # The first check's tip about the connection comes before the request.
            s.wait_answering_tips(lambda: any("updatechecklite" in a for a in asked), "an update check at the server")
        except DesktopError:
            pass  # said below, with what the server was asked
        checks = [a for a in asked if "updatechecklite" in a]
        if not checks:
            raise DesktopError("no update check reached the server (asked %s); windows: %s" % (asked, s.all_titles()))
        flags = int(re.search(r"[?&]flags=(\d+)", checks[0]).group(1))
        assert flags & 0x1000 and not flags & 0x4, checks[0]
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_help_button_drop_down_checks_for_updates])
