"""Typing at the end of a long page in each program, as fast as the keys come: the title's modified mark
comes with the typing and goes with Ctrl+S, and the file then holds every key typed after the page's own
bytes, which are kept as they were. The page has a style sheet in its head, far above the end."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, run  # noqa: E402

TYPED = "quick brown words typed at the end"


def long_page():
    rows = "".join('<div class="row" id="r%d"><p>some text in row %d</p></div>\n' % (i, i) for i in range(20000))
    return ("<!DOCTYPE html>\n<html>\n<head><title>Long</title>\n<style>p { color: red; }</style>\n</head>\n"
            "<body>\n" + rows + "</body>\n</html>\n").encode("utf-8")


def type_save_and_read(s, win, path, page, modified):
    s.focus(win)
    s.key("ctrl+End", delay=0.5)
    s.type_text(TYPED)
    s.wait_title(win, modified, "the modified mark after the typing", timeout=30)
    s.key("ctrl+s")
    s.wait_title(win, lambda t: not modified(t), "the modified mark to go after Ctrl+S", timeout=60)
    data = s.wait_file(path, lambda d: d != page, timeout=30)
    assert data == page + TYPED.encode("utf-8"), data[-200:]


def test_quorin_types_at_the_end_and_saves():
    with DesktopSession() as s:
        page = long_page()
        path = s.write_file("long.html", page)
        p = s.start_quorin(path)
        s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
        s.dismiss_startup_windows()
        win = s.wait_window(r"^Tagsmith Lite.*long\.html", timeout=40, proc=p)
        s.wait_active(r"^Tagsmith")
        type_save_and_read(s, win, path, page, lambda t: t.endswith("**"))
        assert p.poll() is None, s.log(p)


def test_mirex2_types_at_the_end_and_saves():
    with DesktopSession() as s:
        page = long_page()
        path = s.write_file("long.html", page)
        p = s.start_mirex2(path)
        win = s.wait_window(r"^Mirex .*long\.html", timeout=40, proc=p)
        s.focus(win)
        s.wait_active(r"^Mirex ")
        type_save_and_read(s, win, path, page, lambda t: t.endswith(" *"))
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_quorin_types_at_the_end_and_saves, test_mirex2_types_at_the_end_and_saves])
