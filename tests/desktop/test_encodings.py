"""Files in the encoding they were written in, as a user meets them: quorin opens an undeclared Cyrillic
page as Windows-1251 (a typed Cyrillic letter saves as its byte), undeclared ISO-2022-JP/KR, Thai and
EUC-TW pages in those code pages (likewise), and gives a file of mixed line breaks
back byte for byte on Ctrl+S; mirex2 opens undeclared UTF-8 as UTF-8 and UTF-16 without a signature as
UTF-16 (typed letters save in that form, no signature added), and asks before a save writes over the
bytes of a damaged UTF-16 file."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_file_flows import start_with as start_quorin  # noqa: E402

FIXTURES = os.path.join(os.environ.get("QUORIN_FIXTURES", ""), "encodings")
MIREX = r"^Mirex "


def fixture(s, name):
    """A copy of a fixture in the session's home, dated in the past so that a save shows in its time."""
    path = os.path.join(s.env["HOME"], name)
    shutil.copyfile(os.path.join(FIXTURES, name), path)
    os.utime(path, (946684800, 946684800))
    return path, open(path, "rb").read()


def saved(s, path, timeout=20):
    """The file's bytes once a save has rewritten it (its time moved on) and they no longer change."""
    s.wait_until(lambda: os.stat(path).st_mtime > 946684800 + 1,
                 path + " to be saved", timeout=timeout)
    return s.wait_steady(lambda: open(path, "rb").read(), "the saved bytes of " + path)


def start_mirex2(s, path, box=None):
    p = s.start_mirex2(path)
    if box:
        s.wait_window(box, timeout=40, proc=p)
        s.wait_active(box)
        s.key("Return", delay=0.8)
    win = s.wait_window(MIREX, timeout=40, proc=p)
    s.focus(win, "mirex2's main window")
    s.wait_active(MIREX)
    s.wait_still(win, "mirex2 to finish loading the document")  # the deferred loader's steps
    return p, win


def test_quorin_cyrillic_page_and_mixed_breaks():
    with DesktopSession() as s:
        path, before = fixture(s, "ru-cp1251.html")
        p, win = start_quorin(s, path)
        s.click(600, 400, win=win)
        s.key("ctrl+End")
        s.type_text("ж")
        s.key("ctrl+s", delay=1.0)
        got = saved(s, path)
        # Read as Windows-1252, the letter could not be saved at all.
        assert got == before + b"\xe6", (got[-20:], s.all_titles())
        s.key("alt+F4")
        s.wait_exit(p, timeout=30)

        path, before = fixture(s, "mixed-breaks.txt")
        p, win = start_quorin(s, path)
        s.click(600, 400, win=win)
        s.key("ctrl+s", delay=1.0)
        got = saved(s, path)
        assert got == before == b"a\r\nb\nc\n", got
        s.key("alt+F4")
        s.wait_exit(p, timeout=30)


def test_quorin_undeclared_iso2022_thai_and_euc_tw_pages():
    # The prober names these pages; a letter of their script typed at the end saves as that page's bytes
    # after the file's own, which stay as they were.
    cases = (
        ("ja-iso2022jp.html", "本", b"\x1b$BK\\\x1b(B"),
        ("ko-iso2022kr.html", "한", b"\x0eGQ\x0f"),
        ("th-iso885911.html", "ก", b"\xa1"),
        ("zh-euctw.html", "體", b"\xfc\xd5"),
    )
    with DesktopSession() as s:
        for name, letter, encoded in cases:
            path, before = fixture(s, name)
            p, win = start_quorin(s, path)
            s.click(600, 400, win=win)
            s.key("ctrl+End")
            s.type_text(letter)
            s.key("ctrl+s", delay=1.0)
            got = saved(s, path)
            # Read as Windows-1252, the letter could not be saved at all.
            assert got == before + encoded, (name, got[-20:], s.all_titles())
            s.key("alt+F4")
            s.wait_exit(p, timeout=30)


def test_mirex2_utf8_and_unmarked_utf16():
    # Read as ISO-8859-2 (its letter guess) the "ß" would be saved as the byte DF, read as Windows-1250
    # the "ж" could not be saved at all.
    for name, typed, encoding in (("de-utf8.html", "ß", "utf-8"), ("ru-utf16le.html", "ж", "utf-16-le")):
        with DesktopSession() as s:
            path, before = fixture(s, name)
            p, win = start_mirex2(s, path)
            s.click(600, 400, win=win)
            s.key("ctrl+End")
            s.type_text(typed)
            s.key("ctrl+s", delay=1.0)
            got = saved(s, path)
            assert got == before + typed.encode(encoding), (name, got[-20:])
            s.key("alt+F4")
            s.wait_exit(p, timeout=30)


def test_mirex2_asks_before_writing_over_unreadable_bytes():
    with DesktopSession() as s:
        path, before = fixture(s, "utf16-cut.html")
        p, win = start_mirex2(s, path, box=r"^Nieczytelne bajty")
        s.click(600, 400, win=win)
        s.key("ctrl+s", delay=1.0)
        s.wait_window(r"Zastąpić nieczytelne bajty", timeout=20)
        s.wait_active(r"Zastąpić nieczytelne bajty")
        s.key("Return", delay=1.0)  # No is the default
        s.wait_no_window(r"Zastąpić nieczytelne bajty")
        assert open(path, "rb").read() == before
        assert os.stat(path).st_mtime < 946684800 + 1
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_quorin_cyrillic_page_and_mixed_breaks, test_quorin_undeclared_iso2022_thai_and_euc_tw_pages,
         test_mirex2_utf8_and_unmarked_utf16,
         test_mirex2_asks_before_writing_over_unreadable_bytes])
