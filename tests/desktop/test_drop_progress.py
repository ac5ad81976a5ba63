"""Files dropped on quorin's window open with their progress shown: while twelve dropped pages load one after
the other, the status bar's text changes ("[n<>12] name"), and afterwards all twelve are open."""
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"


def status_text_area(s, win):
    """The screen rectangle of the status bar's text: the right part of the window's last 20 pixels."""
    x, y = s.origin(win)
    _, _, w, h = s.geometry(win)
    return x + w // 2, y + h - 20, w // 2 - 30, 18


def grab(s, area):
    x, y, w, h = area
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "ppm:-"],
                          env=s.env, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def test_dropped_files_show_their_progress():
    with DesktopSession() as s:
        # Pages big enough that each takes a moment to open.
        body = "".join("<p>Paragraph %d of a page that takes a moment to open and colour.</p>\n" % i
                       for i in range(30000))
        pages = [s.write_file("drop%02d.html" % i, "<html><body>\n" + body + "</body></html>\n") for i in range(12)]
        p, win = start_with(s)
        s.wait_still(win, "quorin to settle after its start")
        area = status_text_area(s, win)
        before = grab(s, area)
        samples = []
        done = threading.Event()

        def sample():
            while not done.is_set():
                samples.append(grab(s, area))

        sampler = threading.Thread(target=sample, daemon=True)
        x, y = s.origin(win)
        _, _, w, h = s.geometry(win)
        sampler.start()
        try:
            if not s.drop_files(pages, x + w // 2, y + h // 2):
                raise DesktopError("the drop was not taken")
            s.wait_window(r"drop11\.html", timeout=120, proc=p)
        finally:
            done.set()
            sampler.join(timeout=30)
        # The last page's text in the status bar once it no longer changes.
        after = s.wait_steady(lambda: grab(s, area), "the status bar after the last page opened")
        shown = [one for one in samples if one != before and one != after]
        assert shown, "the status bar's text never changed while %d files opened (%d looks)" % (len(pages),
                                                                                               len(samples))
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_dropped_files_show_their_progress])
