"""Where the main window comes up after a question at start: mirex2 asks about a backup when its ini
file was written by another version; answered "Tak" or "Nie", its window's frame stands where Left and
Top say (30, 30 by default), Alt+F4 writes that place, and the next start comes up there again. quorin,
started on a settings store it has not seen, answers its first-start box and comes up, start after
start, at the place it saved."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopError, DesktopSession, need, run  # noqa: E402
from test_mirex2_window_flows import MAIN, close_main, ini_path, ini_value, started, write_ini  # noqa: E402

QUESTION = r"^Uwaga! Nowa wersja programu$"


def frame_origin(s, win):
    """Where the window manager's frame of a client window stands: the absolute corner of the client's
    parent (the frame) under a reparenting window manager."""
    need("xwininfo")
    tree = subprocess.run(["xwininfo", "-tree", "-id", str(win)], env=s.env, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
    parent = re.search(r"Parent window id:\s*(0x[0-9a-fA-F]+)", tree)
    if not parent:
        raise DesktopError("no parent for window %s" % win)
    return s.origin(int(parent.group(1), 16))


def test_mirex2_window_place_after_the_version_question():
    for answer, backup_made in (("alt+t", True), ("alt+n", False)):
        with DesktopSession() as s:
            write_ini(s, "[Main]\nVersion=2.0.1.0\n")
            p = s.start_mirex2()
            box = s.wait_window(QUESTION, timeout=40, proc=p)
            s.focus(box, "the version question")
            s.key(answer)
            s.wait_no_window(QUESTION)
            win = s.wait_window(MAIN, timeout=40, proc=p)
            s.focus(win, "mirex2's main window")
            s.wait_still(win, "mirex2 to finish loading")
            first = s.wait_steady(lambda: frame_origin(s, win), "the frame's place")
            print("answer %s: frame at %s, client at %s" % (answer, first, s.origin(win)), flush=True)
            assert first == (30, 30), "the frame stands at %s, not at Left=30 Top=30" % (first,)
            backups = [n for n in os.listdir(os.path.dirname(ini_path(s))) if n.endswith("_2010.bak")]
            assert bool(backups) == backup_made, backups
            close_main(s, p)
            assert (ini_value(s, "Main", "Left"), ini_value(s, "Main", "Top")) == ("30", "30"), \
                (ini_value(s, "Main", "Left"), ini_value(s, "Main", "Top"))
            # No question now (the version was written); the window comes up at the same place.
            for _ in range(2):
                p, win = started(s)
                again = s.wait_steady(lambda: frame_origin(s, win), "the frame's place")
                assert again == first, "the frame moved from %s to %s" % (first, again)
                close_main(s, p)
                assert (ini_value(s, "Main", "Left"), ini_value(s, "Main", "Top")) == ("30", "30")


def test_quorin_window_place_after_its_start_up_windows():
    with DesktopSession() as s:
        places = []
        for _ in range(3):
            p = s.start_quorin()
            win = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
            s.dismiss_startup_windows()
            s.focus(win, "quorin's main window")
            places.append(s.wait_steady(lambda: frame_origin(s, win), "the frame's place"))
            s.key("alt+F4")
            s.wait_exit(p, timeout=30)
        print("quorin's frame at %s" % places, flush=True)
        assert places[1] == places[0] and places[2] == places[0], places


if __name__ == "__main__":
    run([test_mirex2_window_place_after_the_version_question, test_quorin_window_place_after_its_start_up_windows])
