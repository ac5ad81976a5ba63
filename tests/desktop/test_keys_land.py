"""Where the keyboard goes, in both programs. A find or replace field searches and puts in what was typed,
never a remembered entry that starts with it; an Alt chord that opens no menu types nothing; after a box
the keys land in the document again; a dialog opens with the keyboard in its first field, so a typed word
goes there and a Space presses no button; Return in mirex2's code-page dialog converts nothing the user
did not choose. Each read back from the saved file."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_find_replace_case import (MAIN, answer_boxes, mirex2_find, quorin_find,  # noqa: E402
                                    start_mirex2_at_top, start_quorin)

MIREX = r"^Mirex "


def saved(s, path, marker, want):
    """Types the marker at the end of the text, saves with Ctrl+S and checks the file is `want`."""
    s.key("ctrl+End")
    s.type_text(marker)
    s.key("ctrl+s", delay=0.8)
    got = s.wait_file(path, lambda d: marker.encode() in d or marker.encode("utf-16-le") in d)
    assert got == want, got
    return got


def test_quorin_find_searches_the_typed_text():
    with DesktopSession() as s:
        page = s.write_file("w.html", "Web Website\n")
        p, win = start_quorin(s, page)
        quorin_find(s, "Website")  # now in the history
        s.key("ctrl+Home")
        quorin_find(s, "Web")
        s.type_text("X")  # over the match: the typed "Web" at the start, not "Website"
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(page, lambda d: b"X" in d)
        assert got == b"X Website\n", got
        assert p.poll() is None, s.log(p)


def test_quorin_replace_puts_in_the_typed_text():
    with DesktopSession() as s:
        page = s.write_file("r.html", "a b\n")
        p, win = start_quorin(s, page)
        for find, replace in (("a", "WebX"), ("WebX", "Web")):
            s.key("ctrl+Home")
            s.key("ctrl+r")
            s.wait_active(r"^Replace Text$")
            s.key("ctrl+a")
            s.type_text(find)
            s.key("alt+w")
            s.key("ctrl+a")
            s.type_text(replace)  # "Web" with "WebX" in the replacement history
            s.key("alt+a", delay=0)
            answer_boxes(s, r"^Tagsmith: Replace Results$")
            s.wait_active(MAIN)
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(page, lambda d: d != b"a b\n" and b"WebX" not in d, timeout=20)
        assert got == b"Web b\n", got
        assert p.poll() is None, s.log(p)


def test_mirex2_find_searches_the_typed_text():
    with DesktopSession() as s:
        path = s.write_file("m.html", "Web Website")
        p = start_mirex2_at_top(s, path)
        mirex2_find(s, p, "Website")
        s.key("ctrl+Home")
        mirex2_find(s, p, "Web")
        s.type_text("X")
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: b"X" in d)
        assert got == b"X Website", got
        assert p.poll() is None, s.log(p)


def test_alt_chords_type_nothing():
    """"hello world" selected, an Alt+letter that opens no menu: the text stays (it became "j")."""
    with DesktopSession() as s:
        page = s.write_file("alt.html", "hello world\n")
        p, win = start_quorin(s, page)
        s.key("ctrl+Home", "shift+End")
        s.key("alt+j", delay=0.5)
        saved(s, page, "!", b"hello world\n!")
        assert p.poll() is None, s.log(p)

        other = s.write_file("alt2.html", "hello world")
        q = start_mirex2_at_top(s, other)
        s.key("shift+End")
        s.key("alt+t", delay=0.5)
        saved(s, other, "!", b"hello world!")
        assert q.poll() is None, s.log(q)


def test_quorin_keys_land_after_the_cannot_spell_check_box():
    with DesktopSession() as s:
        page = s.write_file("empty.html", "")
        p, win = start_quorin(s, page)
        s.key("F7")
        box = s.wait_keyboard(r"^Tagsmith: Cannot Spell Check$", timeout=20, proc=p)
        s.key("Return")
        s.wait_until(lambda: box not in s.windows(r"Cannot Spell Check"), "the box to go")
        s.wait_active(MAIN)
        s.type_text("abc")
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(page, lambda d: b"abc" in d)
        assert got == b"abc", got
        assert p.poll() is None, s.log(p)


def test_mirex2_code_page_dialog_takes_no_bare_return():
    """F4 on a UTF-8 page preselects a target; Return alone converts nothing (it wrote UTF-16)."""
    with DesktopSession() as s:
        text = ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
                '</head><body>za\u017c\u00f3\u0142\u0107</body></html>\n')
        path = s.write_file("u.html", text.encode("utf-8"))
        p = start_mirex2_at_top(s, path)
        s.key("F4")
        s.wait_keyboard(r"^Kodowanie$", timeout=15, proc=p)
        s.key("Return", delay=0.8)
        s.key("Escape", delay=0.5)
        s.wait_no_window(r"^Kodowanie$")
        s.wait_active(MIREX)
        saved(s, path, "Z", (text.rstrip("\n") + "\nZ").encode("utf-8"))
        assert p.poll() is None, s.log(p)


def test_mirex2_advanced_search_opens_with_the_keyboard_in_its_field():
    """Ctrl+Shift+F, then typed at once: the word is what is searched (it went nowhere, and Right turned
    the dialog's page); here it is replaced through the dialog, read back from the file."""
    with DesktopSession() as s:
        path = s.write_file("a.html", "one Web two")
        p = start_mirex2_at_top(s, path)
        s.key("ctrl+shift+f")
        s.wait_keyboard(r"^Wyszukiwanie/zastępowanie zaawansowane$", timeout=15, proc=p)
        s.type_text("Web")
        s.key("alt+a")  # " Zastąp": the keyboard goes to the replacement
        s.type_text("X")
        s.key("alt+s", delay=0.8)  # "Znajdź/zastąp"
        s.wait_no_window(r"^Wyszukiwanie/zastępowanie zaawansowane$", timeout=20)
        s.wait_active(MIREX)
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: d != b"one Web two", timeout=20)
        assert got == b"one X two", got
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_quorin_find_searches_the_typed_text, test_quorin_replace_puts_in_the_typed_text,
         test_mirex2_find_searches_the_typed_text, test_alt_chords_type_nothing,
         test_quorin_keys_land_after_the_cannot_spell_check_box, test_mirex2_code_page_dialog_takes_no_bare_return,
         test_mirex2_advanced_search_opens_with_the_keyboard_in_its_field])
