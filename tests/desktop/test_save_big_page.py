"""Saving a page of a few megabytes after one key, in both programs: Ctrl+S writes the file from the
editor's text in slices, and what lands on the disk is the old bytes with the key in front, line
breaks as each program writes them."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402


def page_bytes(eol):
    rows = []
    for i in range(60000):
        rows.append("<p class=\"r%d\">Zażółć gęślą jaźń %d 日本語 \U0001F600</p>" % (i % 7, i))
    return ("<!DOCTYPE html>" + eol + "<html><body>" + eol + eol.join(rows) + eol + "</body></html>" + eol).encode()


def test_quorin_saves_a_big_page():
    with DesktopSession() as s:
        path = s.path("home", "big.html")
        old = page_bytes("\r\n")
        assert len(old) > 3 * 1024 * 1024
        with open(path, "wb") as f:
            f.write(old)
        p = s.start_quorin(path)
        win = s.wait_window(r"^Tagsmith.*big\.html", timeout=60, proc=p)
        s.wait_still(win, "quorin to finish showing the page")
        s.dismiss_startup_windows()
        s.focus(win)
        x, y, w, h = s.geometry(win)
        s.click(w // 2, h // 2, win=win)  # the focus into the editor
        s.key("ctrl+Home")
        s.type_text("Q")
        s.key("ctrl+s")
        try:
            data = s.wait_file(path, lambda d: d.startswith(b"Q"), timeout=20)
        except Exception:
            if os.environ.get("DESKTOP_SHOTS"):
                s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "quorin-big-save.png"))
            raise
        assert data == b"Q" + old, "saved %d bytes, expected %d" % (len(data), len(old) + 1)
        assert p.poll() is None


def test_mirex2_saves_a_big_page():
    with DesktopSession() as s:
        path = s.path("home", "big.html")
        old = page_bytes("\n")  # mirex2 keeps the file's own line breaks
        with open(path, "wb") as f:
            f.write(old)
        p = s.start_mirex2(path)
        win = s.wait_window(r"big\.html", timeout=60, proc=p)
        s.wait_still(win, "mirex2 to finish loading the page")  # the deferred loader's steps
        s.focus(win)
        s.key("ctrl+Home")
        s.type_text("Q")
        s.key("ctrl+s")
        data = s.wait_file(path, lambda d: d.startswith(b"Q"), timeout=20)
        assert data == b"Q" + old, "saved %d bytes, expected %d" % (len(data), len(old) + 1)
        assert p.poll() is None


if __name__ == "__main__":
    run([test_quorin_saves_a_big_page, test_mirex2_saves_a_big_page])
