"""Find and replace keep the letter case the user typed: a remembered entry of another case is never put in
place of the typed text, in quorin's Find and Replace dialogs (also in Replace in All Open Documents) and in
mirex2's find window."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"


def start_quorin(s, *files):
    p, win = start_with(s, *files)
    x, y, w, h = s.geometry(win)
    s.click(x + w // 2, y + h // 2)  # the keyboard in the editor
    s.key("ctrl+Home")
    return p, win


def answer_boxes(s, titles, last=r"^Tagsmith: Replace Results$", timeout=40):
    """Presses Return on each box whose title matches, each once it has the keyboard, until the box of the
    whole replace's results (`last`) has been answered: a replace in all documents asks before each
    further document, after that document's search, and tells its results at the end."""
    while True:
        box = s.wait_keyboard(titles, timeout=timeout)
        name = s.window_name(box)
        s.key("Return", delay=0)
        s.wait_until(lambda: box not in s.windows(titles), "the box %r to take Return" % name)
        if re.search(last, name):
            return


def quorin_find(s, text, *option_keys):
    """Finds `text` through quorin's Find dialog (each of `option_keys` pressed after the text) and waits
    for the main window to have the keyboard again, the match selected."""
    s.key("ctrl+f")
    s.wait_active(r"^Find Text$")
    s.key("ctrl+a")
    s.type_text(text)
    for k in option_keys:
        s.key(k)
    s.key("Return", delay=0.8)
    if s.windows(r"Not Found"):
        raise DesktopError("the search found nothing: %s" % s.all_titles())
    s.wait_active(MAIN)


def start_mirex2_at_top(s, path):
    p = s.start_mirex2(path)
    win = s.wait_window(r"^Mirex ", timeout=40, proc=p)
    s.focus(win, "mirex2's main window")
    s.wait_active(r"^Mirex ")
    s.wait_still(win, "mirex2 to finish loading the document")
    s.click(400, 300, win=win)
    s.key("ctrl+Home")
    return p


def mirex2_find(s, p, text, *option_keys):
    """Finds `text` from the caret through mirex2's find window, then closes the window."""
    s.key("ctrl+f", delay=0)
    s.wait_keyboard(r"^Znajdź$", timeout=10, proc=p)
    s.key("ctrl+a")
    s.type_text(text)
    for k in option_keys:
        s.key(k)
    s.key("Return", delay=0.5)
    s.key("Escape", delay=0.8)
    s.wait_no_window(r"^Znajdź$")
    s.wait_active(r"^Mirex ")

def test_quorin_find_keeps_the_typed_case():
    with DesktopSession() as s:
        page = s.write_file("f.html", "line one\nLINE two\n")
        p, win = start_quorin(s, page)
        quorin_find(s, "line")
        # Now the other case, with Case sensitive ticked: "line" is in the history.
        s.key("ctrl+Home")
        quorin_find(s, "LINE", "alt+c")
        s.type_text("X")  # over the found text
        s.key("ctrl+s")
        got = s.wait_file(page, lambda d: b"X" in d)
        assert got == b"line one\nX two\n", got
        assert p.poll() is None, s.log(p)


def test_quorin_replace_in_all_open_keeps_the_typed_case():
    with DesktopSession() as s:
        a = s.write_file("a.html", "web WEB\n")
        b = s.write_file("b.html", "web WEB\n")
        p, win = start_quorin(s, a, b)
        current = "a.html" if "a.html" in s.window_name(win) else "b.html"
        # First a replace in the current document: "web" by "WEB", case sensitive, Replace All; both
        # texts go to the histories.
        s.key("ctrl+r")
        s.wait_active(r"^Replace Text$")
        s.key("ctrl+a")
        s.type_text("web")
        s.key("alt+w")
        s.key("ctrl+a")
        s.type_text("WEB")
        s.key("alt+c")
        s.key("alt+a", delay=0)
        answer_boxes(s, r"^Tagsmith: Replace Results$")
        s.wait_active(MAIN)
        # Then "WEB" by "Web" in all open documents (case sensitive kept from the last run), ended with
        # Return in the replacement field.
        s.open_menu("alt+s", "the Search menu to open")
        s.key("a", delay=0)
        s.wait_active(r"^Replace Text$")
        s.key("ctrl+a")
        s.type_text("WEB")
        s.key("alt+w")
        s.key("ctrl+a")
        s.type_text("Web")
        s.key("Return", delay=0.8)
        answer_boxes(s, r"^Tagsmith: (Continue to Next Document\?|Last Document Replace Results|Replace Results)$")
        s.wait_active(MAIN)
        s.key("ctrl+shift+s", delay=1.0)
        # The first tab had the dialog's Replace (its first match); the other tab Replace All.
        want_a = b"Web WEB\n" if current == "a.html" else b"web Web\n"
        want_b = b"Web Web\n" if current == "b.html" else b"web Web\n"
        got_a = s.wait_file(a, lambda d: d == want_a, timeout=20)
        got_b = s.wait_file(b, lambda d: d == want_b, timeout=20)
        assert (got_a, got_b) == (want_a, want_b), (got_a, got_b)
        assert p.poll() is None, s.log(p)


def test_mirex2_find_keeps_the_typed_case():
    with DesktopSession() as s:
        path = s.write_file("m.html", "line one LINE two")
        p = start_mirex2_at_top(s, path)
        mirex2_find(s, p, "line")
        s.key("ctrl+Home")
        mirex2_find(s, p, "LINE", "alt+u")  # "Uwzględniaj wielkość liter"
        s.type_text("X")
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: b"X" in d)
        assert got == b"line one X two", got
        assert p.poll() is None, s.log(p)


def test_quorin_caseless_find_meets_the_long_s():
    """A caseless find of a word with an "s" also finds it written with the long s, and selects all of it
    (the long s takes two bytes of the file where the "s" typed takes one)."""
    with DesktopSession() as s:
        page = s.write_file("s.html", "x cla\u017f\u017f y\n".encode("utf-8"))
        p, win = start_quorin(s, page)
        quorin_find(s, "CLASS")
        s.type_text("X")  # over the found text
        s.key("ctrl+s")
        got = s.wait_file(page, lambda d: b"X" in d)
        assert got == b"x X y\n", got
        assert p.poll() is None, s.log(p)


def test_mirex2_caseless_find_meets_the_kelvin_sign():
    """The same in mirex2's find window (plain text), with the Kelvin sign for a "k"."""
    with DesktopSession() as s:
        path = s.write_file("k.html", "a \u212aey b".encode("utf-8"))
        p = start_mirex2_at_top(s, path)
        # Plain text: the window searches with expressions unless told otherwise.
        mirex2_find(s, p, "key", "alt+r")
        s.type_text("X")
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: b"X" in d)
        assert got == b"a X b", got
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_quorin_find_keeps_the_typed_case, test_quorin_replace_in_all_open_keeps_the_typed_case,
         test_mirex2_find_keeps_the_typed_case, test_quorin_caseless_find_meets_the_long_s,
         test_mirex2_caseless_find_meets_the_kelvin_sign])
