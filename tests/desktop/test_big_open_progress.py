"""Opening one big page in both programs: once the open has taken a while a notice names the file and
how far it got; Escape stops it, leaving no document for the file and the window answering (another
open works); the same file opened again runs to its end, and saved unedited gives its bytes back. A
termination signal during a long open stops it and closes the program as its close button does: the
unsaved edit of another document is asked about and saved."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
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


def stop_with_escape(s, notice_title, main_title, win, kept=None):
    # The notice takes the keyboard when it shows; Escape is its Cancel.
    s.wait_keyboard(notice_title, timeout=60)
    s.key("Escape")
    s.wait_no_window(notice_title, timeout=60)
    name = s.window_name(win)
    if kept is None and "big.html" in name:
        raise DesktopError("the stopped open left a document: %s" % name)
    if kept is not None and kept not in name:
        raise DesktopError("the stopped reload lost the document: %s" % name)


def saved_unedited(s, win, path, data):
    # The save writes a new file in the old one's place: it is seen by the name's new inode.
    before = os.stat(path).st_ino
    s.focus(win, "the main window")
    s.key("ctrl+s")
    try:
        s.wait_until(lambda: os.stat(path).st_ino != before, "the save of " + path, timeout=60, interval=0.2)
    except DesktopError:
        pass  # said by the assertion below
    assert os.stat(path).st_ino != before, "Ctrl+S wrote nothing; windows: %s" % s.all_titles()
    got = s.wait_file(path, lambda d: len(d) == len(data), timeout=60)
    assert got == data, "saved %d bytes, expected %d" % (len(got), len(data))


# What differs between the two programs: how each starts to its main window, its titles, its own line
# break (the page's other one is kept line by line), and its answer "save" to the close question.
QUORIN = {
    "start": lambda s, *files: s.start_quorin(*files, extra_env=SLOW),
    "main": r"^Tagsmith Lite .* - ",
    "open": r"Select File or Files to Open",
    "notice": r"^Tagsmith: Opening$",
    "eol": "\r\n", "other_eol": "\n",
    "modified": r"draft\.html\*\*",
    "question": r"Save Changes\?", "save": ("alt+s",),
    "reload": ("alt+f", "l"),  # File, Reload
}
MIREX2 = {
    "start": lambda s, *files: s.start_mirex2(*files, extra_env=SLOW),
    "main": MIREX,
    "open": r"^Otwórz plik",
    "notice": r"^Otwieranie pliku$",
    "eol": "\n", "other_eol": "\r\n",
    "modified": MIREX + r".*draft\.html \*",
    "question": r"^Zamykanie pliku$", "save": ("shift+Tab", "space"),  # from the default No to Yes
}


def start(s, prog, *files):
    p = prog["start"](s, *files)
    win = settle(s, p, prog["main"])
    s.focus(win, "the main window")
    return p, win


def write_pages(s, prog, other_name, other_text):
    big, other = s.path("home", "big.html"), s.path("home", other_name)
    data = big_page(prog["eol"], prog["other_eol"])
    with open(big, "wb") as f:
        f.write(data)
    with open(other, "wb") as f:
        f.write(other_text + prog["eol"].encode())
    return big, other, data


def stops_a_long_open_and_opens_it_again(prog):
    with DesktopSession() as s:
        big, small, data = write_pages(s, prog, "small.html", b"<p>small</p>")
        p, win = start(s, prog)
        open_by_dialog(s, prog["open"], big)
        stop_with_escape(s, prog["notice"], prog["main"], win)
        # The window answers: another open works, and so does the stopped one again, to its end.
        s.focus(win, "the main window")
        open_by_dialog(s, prog["open"], small)
        s.wait_window(prog["main"] + r".*small\.html", timeout=30, proc=p)
        open_by_dialog(s, prog["open"], big)
        s.wait_window(prog["notice"], timeout=60)
        s.wait_no_window(prog["notice"], timeout=180)
        s.wait_window(prog["main"] + r".*big\.html", timeout=60, proc=p)
        if "reload" in prog:
            # A reload stopped while the file is read again keeps the document's text as it was.
            menu, item = prog["reload"]
            s.open_menu(menu, "the File menu to open")
            s.key(item, delay=0)
            stop_with_escape(s, prog["notice"], prog["main"], win, kept="big.html")
        saved_unedited(s, win, big, data)
        assert p.poll() is None, s.log(p)


def closes_on_sigterm_during_a_long_open(prog):
    with DesktopSession() as s:
        big, draft, data = write_pages(s, prog, "draft.html", b"<p>old</p>")
        p, win = start(s, prog, draft)
        s.type_text("new ")
        s.wait_window(prog["modified"], timeout=10)
        open_by_dialog(s, prog["open"], big)
        s.wait_window(prog["notice"], timeout=60)
        p.send_signal(signal.SIGTERM)
        s.wait_window(prog["question"], timeout=60, proc=p)
        assert not s.windows(prog["notice"]), s.all_titles()
        s.wait_keyboard(prog["question"], proc=p)
        s.key(*prog["save"], delay=0.6)
        s.wait_exit(p, timeout=60)
        with open(draft, "rb") as f:
            assert f.read() == b"new <p>old</p>" + prog["eol"].encode()
        with open(big, "rb") as f:
            assert f.read() == data


def test_quorin_stops_a_long_open_and_opens_it_again():
    stops_a_long_open_and_opens_it_again(QUORIN)


def test_mirex2_stops_a_long_open_and_opens_it_again():
    stops_a_long_open_and_opens_it_again(MIREX2)


def test_quorin_closes_on_sigterm_during_a_long_open():
    closes_on_sigterm_during_a_long_open(QUORIN)


def test_mirex2_closes_on_sigterm_during_a_long_open():
    closes_on_sigterm_during_a_long_open(MIREX2)

if __name__ == "__main__":
    run([test_quorin_stops_a_long_open_and_opens_it_again, test_mirex2_stops_a_long_open_and_opens_it_again,
         test_quorin_closes_on_sigterm_during_a_long_open, test_mirex2_closes_on_sigterm_during_a_long_open])
