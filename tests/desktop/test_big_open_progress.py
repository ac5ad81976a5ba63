"""Opening one big page in both programs: once the open has taken a while a notice names the file and
how far it got; Escape stops it, leaving no document for the file and the window answering (another
open works); the same file opened again runs to its end, and saved unedited gives its bytes back. A
termination signal during a long open stops it and closes the program as its close button does: the
unsaved edit of another document is asked about and saved."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import SLOWDOWN, DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402
from test_menu_walk import settle  # noqa: E402

# Each slice of an open takes a second more, so the notice surely comes and can be met before the end.
SLOW = {"QUORIN_TEST_OPEN_SLICE_MS": "1000"}
MIREX = r"^Mirex "


def big_page(eol, other_eol):
    # Over 40 MB: many slices of the read and of the hand-off to the editor. Characters of two, three and
    # four bytes everywhere, so that a slice ends inside one somewhere, and now and then a line of the
    # other break, kept as it is by the program.
    rows = []
    for i in range(700000):
        rows.append("<p class=\"r%d\">Zażółć gęślą jaźń %d 日本語 \U0001F600</p>" % (i % 7, i))
        rows.append(other_eol if i % 50000 == 0 else eol)
    data = ("<!DOCTYPE html>" + eol + "<html><body>" + eol + "".join(rows) + "</body></html>" + eol).encode()
    assert len(data) > 40 * 1024 * 1024
    return data


def open_by_dialog(s, title, path):
    s.key("ctrl+o")
    s.wait_active(title, timeout=20)
    s.type_text(path)
    s.key("Return", delay=0.5)


def stop_with_escape(s, notice_title, main_title, win):
    notice = s.wait_window(notice_title, timeout=60)
    s.activate(notice)
    s.key("Escape")
    s.wait_no_window(notice_title, timeout=60)
    name = s.window_name(win)
    if "big.html" in name:
        raise DesktopError("the stopped open left a document: %s" % name)


def saved_unedited(s, win, path, data):
    # The save writes a new file in the old one's place: it is seen by the name's new inode.
    before = os.stat(path).st_ino
    s.activate(win)
    s.key("ctrl+s")
    deadline = time.time() + 60 * SLOWDOWN
    while os.stat(path).st_ino == before and time.time() < deadline:
        time.sleep(0.2)
    assert os.stat(path).st_ino != before, "Ctrl+S wrote nothing; windows: %s" % s.all_titles()
    got = s.wait_file(path, lambda d: len(d) == len(data), timeout=60)
    assert got == data, "saved %d bytes, expected %d" % (len(got), len(data))


def test_quorin_stops_a_long_open_and_opens_it_again():
    with DesktopSession() as s:
        big, small = s.path("home", "big.html"), s.path("home", "small.html")
        data = big_page("\r\n", "\n")
        with open(big, "wb") as f:
            f.write(data)
        with open(small, "wb") as f:
            f.write(b"<p>small</p>\r\n")
        p = s.start_quorin(extra_env=SLOW)
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        s.dismiss_startup_windows()
        win = s.wait_window(r"^Tagsmith Lite", timeout=20, proc=p)
        s.activate(win)
        open_by_dialog(s, r"Select File or Files to Open", big)
        stop_with_escape(s, r"^Tagsmith: Opening$", r"^Tagsmith Lite", win)
        # The window answers: another open works, and so does the stopped one again, to its end.
        s.activate(win)
        open_by_dialog(s, r"Select File or Files to Open", small)
        s.wait_window(r"^Tagsmith.*small\.html", timeout=30, proc=p)
        open_by_dialog(s, r"Select File or Files to Open", big)
        s.wait_window(r"^Tagsmith: Opening$", timeout=60)
        s.wait_no_window(r"^Tagsmith: Opening$", timeout=180)
        s.wait_window(r"^Tagsmith.*big\.html", timeout=60, proc=p)
        saved_unedited(s, win, big, data)
        assert p.poll() is None, s.log(p)


def test_mirex2_stops_a_long_open_and_opens_it_again():
    with DesktopSession() as s:
        big, small = s.path("home", "big.html"), s.path("home", "small.html")
        data = big_page("\n", "\r\n")
        with open(big, "wb") as f:
            f.write(data)
        with open(small, "wb") as f:
            f.write(b"<p>small</p>\n")
        p = s.start_mirex2(extra_env=SLOW)
        win = s.wait_window(MIREX, timeout=40, proc=p)
        s.activate(win)
        open_by_dialog(s, r"^Otwórz plik", big)
        stop_with_escape(s, r"^Otwieranie pliku$", MIREX, win)
        s.activate(win)
        open_by_dialog(s, r"^Otwórz plik", small)
        s.wait_window(MIREX + r".*small\.html", timeout=30, proc=p)
        open_by_dialog(s, r"^Otwórz plik", big)
        s.wait_window(r"^Otwieranie pliku$", timeout=60)
        s.wait_no_window(r"^Otwieranie pliku$", timeout=180)
        s.wait_window(MIREX + r".*big\.html", timeout=60, proc=p)
        saved_unedited(s, win, big, data)
        assert p.poll() is None, s.log(p)


def test_quorin_closes_on_sigterm_during_a_long_open():
    with DesktopSession() as s:
        big, draft = s.path("home", "big.html"), s.path("home", "draft.html")
        data = big_page("\r\n", "\n")
        with open(big, "wb") as f:
            f.write(data)
        with open(draft, "wb") as f:
            f.write(b"<p>old</p>\n")
        p = s.start_quorin(draft, extra_env=SLOW)
        win = settle(s, p, r"^Tagsmith Lite .* - ")
        s.type_text("new ")
        s.wait_window(r"draft\.html\*\*", timeout=10)
        open_by_dialog(s, r"Select File or Files to Open", big)
        s.wait_window(r"^Tagsmith: Opening$", timeout=60)
        p.send_signal(signal.SIGTERM)
        box = s.wait_window(r"Save Changes\?", timeout=60, proc=p)
        assert not s.windows(r"^Tagsmith: Opening$"), s.all_titles()
        s.activate(box)
        s.key("alt+s", delay=0.6)  # Save, then close
        s.wait_exit(p, timeout=60)
        with open(draft, "rb") as f:
            assert f.read().startswith(b"new <p>old</p>")
        with open(big, "rb") as f:
            assert f.read() == data


def test_mirex2_closes_on_sigterm_during_a_long_open():
    with DesktopSession() as s:
        big, draft = s.path("home", "big.html"), s.path("home", "szkic.html")
        data = big_page("\n", "\r\n")
        with open(big, "wb") as f:
            f.write(data)
        with open(draft, "wb") as f:
            f.write(b"<p>stare</p>\n")
        p = s.start_mirex2(draft, extra_env=SLOW)
        win = s.wait_window(MIREX + r".*szkic\.html", timeout=40, proc=p)
        s.activate(win)
        s.type_text("nowe ")
        s.wait_window(MIREX + r".*szkic\.html \*", timeout=10)
        open_by_dialog(s, r"^Otwórz plik", big)
        s.wait_window(r"^Otwieranie pliku$", timeout=60)
        p.send_signal(signal.SIGTERM)
        box = s.wait_window(r"^Zamykanie pliku$", timeout=60, proc=p)
        assert not s.windows(r"^Otwieranie pliku$"), s.all_titles()
        s.activate(box)
        s.key("shift+Tab", "space", delay=0.6)  # from the default No to Yes: save
        s.wait_exit(p, timeout=60)
        with open(draft, "rb") as f:
            assert f.read() == b"nowe <p>stare</p>\n"
        with open(big, "rb") as f:
            assert f.read() == data


if __name__ == "__main__":
    run([test_quorin_stops_a_long_open_and_opens_it_again, test_mirex2_stops_a_long_open_and_opens_it_again,
         test_quorin_closes_on_sigterm_during_a_long_open, test_mirex2_closes_on_sigterm_during_a_long_open])
