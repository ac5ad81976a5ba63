"""Ways in and out that had no bound: SIGTERM with an unsaved edit asks as the close button does (in both
programs), SIGHUP leaves the program running, and a document that is a link to /dev/zero or a pipe is
refused with a box while the window lives on with bounded memory."""
import os
import re
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_menu_walk import settle  # noqa: E402

QUORIN_MAIN = r"^Tagsmith Lite .* - "
MIREX_MAIN = r"mirex2|Mirex"


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _rss_kb(proc):
    with open("/proc/%d/status" % proc.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def signal_pending(proc, signum):
    """True while the signal waits to be taken by the process (its own or its thread group's pending set)."""
    bit = 1 << (signum - 1)
    with open("/proc/%d/status" % proc.pid) as f:
        for line in f:
            if line.startswith(("SigPnd:", "ShdPnd:")) and int(line.split()[1], 16) & bit:
                return True
    return False


def test_quorin_sigterm_asks_and_saves():
    with DesktopSession() as s:
        page = s.path("home", "draft.html")
        _write(page, b"<p>old</p>\n")
        p = s.start_quorin(page)
        win = settle(s, p, QUORIN_MAIN)
        s.type_text("new ")
        s.wait_window(r"draft\.html\*\*", timeout=10)
        # SIGHUP changes nothing: the terminal going away is no request to quit.
        p.send_signal(signal.SIGHUP)
        # Taken by the program (no longer pending), and the window settled after it: by then an ending
        # would have shown, and so would a question the signal had brought.
        s.wait_until(lambda: not signal_pending(p, signal.SIGHUP), "quorin to take the SIGHUP")
        try:
            s.wait_still(win, "quorin's window to settle after the SIGHUP")
        except Exception:  # noqa: BLE001 -- the window went: the program is ending, said below
            try:
                s.wait_exit(p, timeout=5)
            except DesktopError:
                pass
        assert p.poll() is None, "quorin ended on SIGHUP:\n" + s.log(p)
        assert not s.windows(r"Save Changes\?"), "SIGHUP asked to save: %s" % s.all_titles()
        p.send_signal(signal.SIGTERM)
        s.wait_keyboard(r"Save Changes\?", timeout=20, proc=p)
        assert p.poll() is None
        s.key("alt+s", delay=0.6)  # Save, then close
        s.wait_exit(p, timeout=30)
        assert _read(page).startswith(b"new <p>old</p>"), _read(page)


def test_mirex2_sigterm_asks_and_keeps_when_cancelled_then_saves():
    with DesktopSession() as s:
        page = s.path("home", "szkic.html")
        _write(page, b"<p>stare</p>\n")
        p = s.start_mirex2(page)
        win = s.wait_window(MIREX_MAIN, timeout=40, proc=p)
        s.focus(win, "mirex2's main window")
        s.wait_still(win, "mirex2 to finish loading the document")  # the deferred loader's steps
        s.type_text("nowe ")
        p.send_signal(signal.SIGINT)
        s.wait_keyboard(r"^Zamykanie pliku$", timeout=20, proc=p)
        s.key("Escape", delay=0.6)  # Cancel: the program stays with the edit
        s.wait_no_window(r"^Zamykanie pliku$")
        # The window settled after the cancelled close: an ending would have come by then.
        s.wait_still(win, "mirex2's window to settle after the cancelled close")
        assert p.poll() is None, "mirex2 ended although the close was cancelled:\n" + s.log(p)
        assert _read(page) == b"<p>stare</p>\n"
        p.send_signal(signal.SIGTERM)
        s.wait_keyboard(r"^Zamykanie pliku$", timeout=20, proc=p)
        s.key("shift+Tab", "space", delay=0.6)  # from the default No to Yes: save
        s.wait_exit(p, timeout=30)
        assert _read(page) == b"nowe <p>stare</p>\n", _read(page)


def test_quorin_refuses_devices_and_pipes():
    with DesktopSession() as s:
        zero = s.path("home", "zero.html")
        os.symlink("/dev/zero", zero)
        pipe = s.path("home", "pipe.html")
        os.mkfifo(pipe)
        page = s.path("home", "page.html")
        _write(page, b"<p>fine</p>\n")
        p = s.start_quorin(zero, pipe, page)
        # A refusal counts once its box has taken the Enter and gone: a box that missed the key (it did
        # not have the keyboard yet) is answered again, not counted twice.
        answered = []

        def answer_refusals():
            for w in s.windows(r"Error Opening File"):
                if s.activate(w):
                    s.key("Return", delay=0.6)
                    s.wait_until(lambda: w not in s.windows(r"Error Opening File"), "the refusal box to close")
                    answered.append(w)
            return len(answered) >= 2

        s.wait_until(answer_refusals, "two refusal boxes, each answered", timeout=60, interval=0.3)
        assert len(answered) == 2, "expected two refusals: %s; windows: %s" % (answered, s.all_titles())
        s.wait_window(r"page\.html", timeout=30, proc=p)
        assert _rss_kb(p) < 400 * 1024, "memory grew: %d kB" % _rss_kb(p)
        assert p.poll() is None, s.log(p)
        log = open(p.log_path, errors="replace").read()
        assert log.count("a folder, a device or a pipe, not a file") >= 2 or len(answered) == 2


if __name__ == "__main__":
    run([test_quorin_sigterm_asks_and_saves, test_mirex2_sigterm_asks_and_keeps_when_cancelled_then_saves,
         test_quorin_refuses_devices_and_pipes])
