"""With no keyring to keep a password, the "Password not stored" box comes up above the transfer's
progress window and takes the keyboard, and stays on top when the transfer ends while it is open."""
import http.server
import os
import sqlite3
import struct
import sys
import threading

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, run  # noqa: E402

NO_KEYRING = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent-bus"}


class SlowPage(http.server.BaseHTTPRequestHandler):
    """The page comes once the test lets it (release), while the box is up; answered is set once it has
    been sent. Bounded, so that a test that gives up never leaves the request waiting."""
    release = threading.Event()
    answered = threading.Event()

    def do_GET(self):
        SlowPage.release.wait(120)
        body = b"<p>page</p>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        SlowPage.answered.set()

    def log_message(self, *args):
        pass


def keep_passwords(db_path):
    """Turns the "keep no passwords" option off in the settings database, as the options dialog would."""
    db = sqlite3.connect(db_path)
    key = 1  # HKEY_CURRENT_USER
    for part in ("software", "orvane", "tagsmith lite v6", "editor", "interface"):
        row = db.execute("SELECT id FROM keys WHERE parent=? AND fold=?", (key, part)).fetchone()
        assert row, "no settings key " + part
        key = row[0]
    row = db.execute("SELECT data FROM vals WHERE key=? AND fold='flags3'", (key,)).fetchone()
    assert row and len(row[0]) == 4, "no Flags3 value"
    flags = struct.unpack("<I", row[0])[0] & ~0x40
    db.execute("UPDATE vals SET data=? WHERE key=? AND fold='flags3'", (struct.pack("<I", flags), key))
    db.commit()
    db.close()


def test_password_box_above_the_progress_window():
    SlowPage.release.clear()
    SlowPage.answered.clear()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SlowPage)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/page.html" % server.server_address[1]
    try:
        with DesktopSession() as s:
            # A first run writes the settings; the option is switched off between the runs.
            p = s.start_quorin(extra_env=NO_KEYRING)
            main = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
            s.dismiss_startup_windows()
            s.focus(main)
            s.key("alt+F4")
            s.wait_exit(p, timeout=30)
            keep_passwords(s.path("config", "Orvane", "registry.db"))

            p = s.start_quorin(extra_env=NO_KEYRING)
            main = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
            s.dismiss_startup_windows()
            s.focus(main)
            s.key("ctrl+shift+o", delay=1.0)
            s.wait_active(r"^Open From the Web$", timeout=15)
            s.key("ctrl+a")
            s.type_text(url)
            s.key("alt+s", "alt+u")
            s.type_text("me")
            s.key("alt+p")
            s.type_text("secret")
            s.key("Return")
            box = s.wait_window(r"Password Not Stored", timeout=20, proc=p)
            progress = s.wait_window(r"^Tagsmith: Open Progress", timeout=20)
            s.wait_active(r"Password Not Stored")
            # The transfer ends while the box is up: the page arrives and the progress window completes
            # (its bar stops moving) meanwhile.
            SlowPage.release.set()
            s.wait_until(SlowPage.answered.is_set, "the page to be sent")
            s.wait_until(lambda: s.windows(r"^Tagsmith: Open Progress"), "the progress window after the transfer")
            s.wait_still(s.windows(r"^Tagsmith: Open Progress")[-1], "the progress window to show the transfer done")
            # Looked up again: a window whose flags change gets a new native window.
            shown = s.windows(r"^Tagsmith: Open Progress")
            assert shown, "the progress window went away"
            progress = shown[-1]
            s.screenshot(s.path("password-box.png"))
            if os.environ.get("DESKTOP_SHOTS"):
                s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "password-box.png"))
            assert s.is_above(box, progress), "the box is below the progress window (stacking %s, box %s, " \
                "progress %s)" % (s.stacking(), box, progress)
            assert "Password Not Stored" in s.active_title(), "the box lost the keyboard to %r" % s.active_title()
            s.key("Return", delay=0.5)  # the box has the keyboard: Enter answers it
            s.wait_no_window(r"Password Not Stored", timeout=10)
            assert p.poll() is None, "quorin ended:\n" + s.log(p)
    finally:
        SlowPage.release.set()
        server.shutdown()


if __name__ == "__main__":
    run([test_password_box_above_the_progress_window])
