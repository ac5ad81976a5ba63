"""quorin through its window: Find from the top and Find/Replace Next (F3) step to each match in turn, and
from the end backwards (the dialog's Backward) likewise, on
a page whose lines hold letters of two, three and four bytes before the matches, so each typed key replaces
the right one; Ctrl+S then writes every other byte as it was. Pages loaded in UTF-16 and in Windows-1250
are saved back in them, the typed key in front. A long search (an expression that reads the rest of each
line at every place) shows its notice, Escape cancels it, and the window goes on as before."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

LINES = 20000


def page_text(needles):
    rows = ["<!DOCTYPE html>", "<html><head><meta charset=\"utf-8\"><title>t</title></head><body>"]
    for n in range(LINES):
        if n in needles:
            rows.append("<p>Zażółć 日本 \U0001F600 x%d needle here</p>" % n)
        else:
            rows.append("<p>Zażółć gęślą jaźń 日本語 \U0001F600 line %d</p>" % n)
    rows.append("</body></html>")
    return "\r\n".join(rows) + "\r\n"


def open_page(s, path, title):
    p = s.start_quorin(path)
    win = s.wait_window(title, timeout=60, proc=p)
    assert s.dismiss_startup_windows(timeout=20), "no tip window came"
    s.focus(win, "the main window")
    _, _, width, height = s.geometry(win)
    s.click(width // 2, height // 2, win=win)  # the focus into the editor
    return p, win


def test_find_next_steps_to_each_match():
    # Forwards from the top, and backwards from the end (the dialog's Backward, which F3 then keeps).
    for backward in (False, True):
        with DesktopSession() as s:
            needles = [7, LINES // 2, LINES - 3]
            text = page_text(needles)
            path = s.path("home", "find.html")
            with open(path, "wb") as f:
                f.write(text.encode())
            p, win = open_page(s, path, r"find\.html")
            s.key("ctrl+End" if backward else "ctrl+Home")
            s.key("ctrl+f")
            s.wait_keyboard(r"^Find Text", timeout=20, proc=p)
            s.type_text("needle")
            if backward:
                s.key("alt+b")
            s.key("Return")
            s.wait_no_window(r"^Find Text", timeout=20)
            s.focus(win, "the main window after the find")
            # Each match is selected in turn: the key typed replaces it.
            s.type_text("1")
            s.key("F3")
            s.type_text("2")
            s.key("F3")
            s.type_text("3")
            s.key("ctrl+s", delay=0.5)
            want = text
            for i, n in enumerate(needles[::-1] if backward else needles):
                want = want.replace("x%d needle" % n, "x%d %d" % (n, i + 1))
            data = s.wait_file(path, lambda d: b"needle" not in d, timeout=30)
            assert data == want.encode(), "%s: saved %d bytes, expected %d" % (
                "backward" if backward else "forward", len(data), len(want.encode()))
            assert p.poll() is None, "the program ended:\n" + s.log(p)


def test_pages_saved_back_in_their_encodings():
    text = page_text([]).replace("日本語 \U0001F600 ", "").replace("日本 \U0001F600 ", "")
    cases = [
        ("utf16.html", b"\xff\xfe", "utf-16-le", text),
        ("cp1250.html", b"", "cp1250",
         text.replace("<meta charset=\"utf-8\">", "<meta charset=\"windows-1250\">")),
    ]
    for name, mark, codec, body in cases:
        with DesktopSession() as s:
            path = s.path("home", name)
            with open(path, "wb") as f:
                f.write(mark + body.encode(codec))
            p, win = open_page(s, path, name.replace(".", r"\."))
            s.key("ctrl+Home")
            s.type_text("Q")
            s.key("ctrl+s", delay=0.5)
            want = mark + ("Q" + body).encode(codec)
            data = s.wait_file(path, lambda d: d.startswith(mark + "Q".encode(codec)), timeout=30)
            assert data == want, "%s: saved %d bytes, expected %d" % (name, len(data), len(want))
            assert p.poll() is None


def newly_dark(before, after):
    """Whether after has a mark drawn in dark where before was light, over several columns: a tick drawn in
    a box (a box only pressed turns grey, not dark; a blinking text caret is one column)."""
    if (after.width, after.height) != (before.width, before.height):
        return False
    row = before.width * 3
    columns = set()
    for y in range(before.height):
        a, b = before.data[y * row:(y + 1) * row], after.data[y * row:(y + 1) * row]
        if a == b:
            continue
        for i in range(0, row, 3):
            if sum(b[i:i + 3]) < 150 and sum(a[i:i + 3]) > 450:
                columns.add(i)
    return len(columns) >= 4


def test_escape_cancels_a_long_search():
    with DesktopSession() as s:
        path = s.path("home", "slowfind.html")
        line = "<p>" + "ab " * 3000 + "</p>"
        body = "<!DOCTYPE html>\r\n<html><body>\r\n" + "\r\n".join([line] * 3000) + "\r\n</body></html>\r\n"
        with open(path, "wb") as f:
            f.write(body.encode())
        p, win = open_page(s, path, r"slowfind\.html")
        s.key("ctrl+Home")
        s.key("ctrl+f")
        # Keys typed before the dialog has the keyboard would be lost (a slow machine shows it late).
        dialog = s.wait_keyboard(r"^Find Text", timeout=20, proc=p)
        # "Regular expressions" on, first, by its key alone (a second key on the box would tick it off
        # again), and the tick seen before the search starts, with nothing else changing in the window
        # meanwhile: the text is typed after it, the box to find it in given the keyboard back by its
        # label's key.
        before = s.wait_still(dialog, "the find window shown")
        s.key("alt+x", delay=0)
        s.wait_until(lambda: newly_dark(before, s.pixels(dialog)), "the regular expressions box to be ticked")
        s.key("alt+t")
        s.type_text("(?=[^<]*[yz]{3})ab")
        s.key("Return")
        s.wait_no_window(r"^Find Text", timeout=20)
        # Escape stops the search from the notice as from the main window; it goes once either has the keyboard.
        s.wait_keyboard(r"^Tagsmith: Searching", timeout=60, proc=p)
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Tagsmith: Searching", timeout=20)
        # The window goes on: a key goes into the text, nothing selected by the cancelled search.
        s.focus(win, "the main window after the cancelled search")
        s.key("ctrl+Home")
        s.type_text("Q")
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(path, lambda d: d.startswith(b"Q"), timeout=60)
        assert data == b"Q" + body.encode()
        assert p.poll() is None, "the program ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_find_next_steps_to_each_match, test_pages_saved_back_in_their_encodings,
         test_escape_cancels_a_long_search])
