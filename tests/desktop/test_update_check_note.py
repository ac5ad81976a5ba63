"""Help > Check for Updates against a local update server: once the check is complete, the pop-up note that
said "Checking for updates..." is gone from above the status bar (it stayed, contradicting it)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"
INTERFACE_KEY = "Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface"


def note_area(s, win):
    """Where the pop-up note shows: above the right end of the status bar."""
    x, y = s.origin(win)
    _, _, w, h = s.geometry(win)
    return x + w - 100, y + h - 58, 85, 30


def grab(s, area):
    x, y, w, h = area
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "ppm:-"],
                          env=s.env, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def test_checking_note_goes_when_the_check_is_complete():
    with DesktopSession() as s:
        asked = []

        def answer(request):
            asked.append(request.path)
            return 200, b"\n"

        s.set_registry_string(INTERFACE_KEY, "UpdateServerAddress", s.serve(answer))
        p, win = start_with(s)
        s.wait_still(win, "quorin to settle after its start")
        area = note_area(s, win)
        before = grab(s, area)
        s.open_menu("alt+h", "the Help menu to open")
        s.key("u", delay=0)  # "Check for &Updates"
        # The first check's tip about the connection comes before the request.
        s.wait_answering_tips(lambda: any("updatechecklite" in a for a in asked), "an update check at the server")
        s.focus(win, "the main window after the check")
        # Once the reply is read the note goes; one that stays is the fault.
        try:
            s.wait_until(lambda: grab(s, area) == before, "the checking note to go after the check")
        except DesktopError:
            raise AssertionError("a note still covers the status bar after the update check")
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_checking_note_goes_when_the_check_is_complete])
