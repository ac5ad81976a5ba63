"""Saving as a user meets it: Save All writes the file it asks a name for (also for an untouched new
document), a copy saved in another encoding declares that encoding, while the document keeps its own, and
Save with Encoding refuses a code page that cannot hold the text (the file stays as it was) and writes
one that can, its declaration following."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"


def start_quorin(s, *files):
    p, win = start_with(s, *files)
    x, y, w, h = s.geometry(win)
    s.click(x + w // 2, y + h // 2)  # the keyboard in the editor
    return p, win


def choose_with_shift(s, letter, dialog):
    """File menu's item under letter chosen with Shift held, once the menu is open (a letter that came
    before would go into the text); Shift goes up once the dialog it asks for has the keyboard."""
    s.open_menu("alt+f", "the File menu to open")
    s.xdotool("keydown", "shift")
    try:
        s.xdotool("key", letter)
        s.wait_active(dialog, timeout=15)
    finally:
        s.xdotool("keyup", "shift")


def test_save_all_writes_an_untouched_new_document():
    with DesktopSession() as s:
        page = s.write_file("a.html", "<p>a</p>\n")
        p, win = start_quorin(s, page)
        s.key("ctrl+End")
        s.type_text("B")
        s.key("ctrl+n", delay=1.0)  # a new document, left as it is
        s.key("ctrl+shift+s", delay=0.8)
        s.wait_active(r"^Save As$", timeout=15)
        target = s.path("home", "new.html")
        s.type_text(target)
        s.key("Return", delay=1.0)
        s.wait_file(page, lambda d: d == b"<p>a</p>\nB")
        try:
            s.wait_until(lambda: os.path.exists(target), "the new document's file", timeout=15)
        except DesktopError:
            raise DesktopError("Save All named the new document new.html but wrote no file; windows: %s"
                               % s.all_titles())
        s.wait_window(r"new\.html", timeout=15)
        assert p.poll() is None, s.log(p)


PAGE_1250 = (b'<html><head><meta http-equiv="Content-Type" content="text/html; charset=windows-1250">'
             b'<title>t</title></head>\n<body>\xb9</body></html>\n')


def test_save_copy_with_encoding_declares_the_copy_encoding():
    with DesktopSession() as s:
        page = s.write_file("p.html", PAGE_1250)
        p, win = start_quorin(s, page)
        # Shift held over "Save Copy/Backup..." asks for the encoding too.
        choose_with_shift(s, "y", r"^Save Copy/Backup with Encoding$")
        copy = s.path("home", "copy.html")
        s.key("alt+f")
        s.key("ctrl+a")
        s.type_text(copy)
        s.key("alt+e")
        # The blank opens the list on the entry typed so far; Return takes it, a second Return is OK.
        s.type_text("Unicode (UTF-8", delay=0.6)
        s.key("Return", delay=0.6)
        s.key("Return", delay=1.0)
        got = s.wait_file(copy, lambda d: b"</html>" in d)
        assert b"charset=utf-8" in got and b"\xc4\x85" in got and b"windows-1250" not in got, got
        s.wait_active(MAIN)
        # The document itself still says and is Windows-1250: saved again, it writes the same bytes.
        before = os.stat(page).st_mtime_ns
        # A moment for the file system's clock to move on, so that the save shows in the file's time.
        time.sleep(0.05)
        s.key("ctrl+s")
        s.wait_until(lambda: os.stat(page).st_mtime_ns != before, "the document to be saved again")
        with open(page, "rb") as f:
            assert f.read() == PAGE_1250
        assert p.poll() is None, s.log(p)


PAGE_UTF8 = '<html><head><meta charset="utf-8"><title>t</title></head>\r\n<body>żółw 日本</body></html>\r\n'


def save_with_encoding(s, encoding):
    """File > Save with Shift held asks for the encoding; the file's own name is kept."""
    choose_with_shift(s, "s", r"^Save File with Encoding$")
    s.key("alt+e")
    s.type_text(encoding, delay=0.6)
    s.key("Return", delay=0.6)
    s.key("Return", delay=1.0)


def test_save_with_encoding_refuses_or_converts():
    with DesktopSession() as s:
        page = s.write_file("enc.html", PAGE_UTF8.encode())
        p, win = start_quorin(s, page)
        # Windows-1250 holds the Polish letters but not the Japanese ones: the save says so, nothing is
        # written.
        save_with_encoding(s, "Central European (Windows")
        s.wait_active(r"^Tagsmith: Can't Save$", timeout=30)
        s.key("Return", delay=0.6)
        s.wait_active(MAIN)
        with open(page, "rb") as f:
            assert f.read() == PAGE_UTF8.encode()
        # UTF-16 holds everything: the file is the text in it, its declaration naming it.
        save_with_encoding(s, "Unicode")
        got = s.wait_file(page, lambda d: d[:2] == b"\xff\xfe" or d[1:2] == b"\x00", timeout=30)
        text = got[2:].decode("utf-16-le") if got[:2] == b"\xff\xfe" else got.decode("utf-16-le")
        assert text == PAGE_UTF8.replace('charset="utf-8"', 'charset="utf-16le"'), text
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_save_all_writes_an_untouched_new_document, test_save_copy_with_encoding_declares_the_copy_encoding,
         test_save_with_encoding_refuses_or_converts])
