"""quorin's notices and views as a user meets them: a menu item's hint goes when the menu closes (Alt+E,
Escape: the status bar is as it was before); in split view the caption names the document of the view
that has the keyboard; a quit handed over while a question is up ends the program without opening what
was handed over after it, and that document is not remembered as open; two addresses named on one
start both open, in the order named, whichever reply ends first; Escape during Validate All ends the
whole pass."""
import os
import sqlite3
import sys
import threading

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_validation_stop import NOTICE, slow_page  # noqa: E402

PAGE = "<!DOCTYPE html>\n<html><head><title>%s</title></head><body><p>%s</p></body></html>\n"


def main_window(s, p, title):
    win = s.wait_window(title, timeout=60, proc=p)
    s.dismiss_startup_windows()
    s.wait_idle(p, 60)
    s.focus(win, "the main window")
    return win


def status_strip(s, win):
    """The status bar's rows of the window (the bottom of its client area, the size grip left out)."""
    pic = s.pixels(win)
    rows = []
    for y in range(pic.height - 20, pic.height - 3):
        start = y * pic.width * 3
        rows.append(pic.data[start:start + (pic.width - 24) * 3])
    return rows


def test_a_menu_hint_goes_when_the_menu_closes():
    with DesktopSession() as s:
        page = s.write_file("hint.html", PAGE % ("hint", "hello world"))
        p = s.start_quorin(page)
        win = main_window(s, p, r"^Tagsmith.*hint\.html")
        s.wait_still(win)
        before = status_strip(s, win)
        s.open_menu("alt+e", "the Edit menu")
        # The first item is highlighted, and its hint shows in the status bar.
        s.wait_until(lambda: status_strip(s, win) != before, "the Edit menu's first hint in the status bar")
        s.key("Escape", delay=0)
        s.wait_until(lambda: not s.menus(), "the Edit menu to close")
        s.wait_until(lambda: status_strip(s, win) == before,
                     "the status bar to show again what it showed before the menu (the hint gone)")
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_the_caption_follows_the_view_with_the_keyboard():
    with DesktopSession() as s:
        first = s.write_file("first.html", PAGE % ("first", "the first page"))
        second = s.write_file("second.html", PAGE % ("second", "the second page"))
        p = s.start_quorin(first, second)
        win = main_window(s, p, r"^Tagsmith.*second\.html")
        s.key("F11")  # split view
        s.wait_still(win)
        x0, y0 = s.origin(win)
        width, height = s.geometry(win)[2:4]
        # The views stand one above the other, each under its own row of tabs: the first tab of the lower
        # row shows the first page in the lower view (the keyboard stays in the upper one).
        lower_tab = (x0 + int(width * 0.03), y0 + int(height * 0.54))
        upper_text = (x0 + int(width * 0.5), y0 + int(height * 0.3))
        lower_text = (x0 + int(width * 0.5), y0 + int(height * 0.7))
        s.click(*lower_tab)
        s.wait_still(win)
        assert "second.html" in s.window_name(win), s.window_name(win)
        # A click into the lower view gives it the keyboard: the caption names its page, and back.
        s.click(*lower_text)
        s.wait_title(win, lambda t: "first.html" in t, "the caption to name the document of the view clicked into")
        s.click(*upper_text)
        s.wait_title(win, lambda t: "second.html" in t, "the caption to follow the keyboard back")
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


def last_open_files(s):
    db = sqlite3.connect(os.path.join(s.env["XDG_CONFIG_HOME"], "Orvane", "registry.db"))
    try:
        key = 1
        for part in r"Software\Orvane\Tagsmith Lite v6\Editor\LastOpenFiles".split("\\"):
            row = db.execute("SELECT id FROM keys WHERE parent=? AND fold=?", (key, part.casefold())).fetchone()
            if not row:
                return []
            key = row[0]
        return [bytes(data).decode("utf-16-le", "replace") for (data,) in
                db.execute("SELECT data FROM vals WHERE key=? AND type=1", (key,))]
    finally:
        db.close()


def test_what_is_handed_over_after_a_quit_is_dropped():
    with DesktopSession() as s:
        page = s.write_file("kept.html", PAGE % ("kept", "kept"))
        later = s.write_file("later.html", PAGE % ("later", "handed over after the quit"))
        p = s.start_quorin(page)
        win = main_window(s, p, r"^Tagsmith.*kept\.html")
        # A question up: Open from the Web's dialog waits modally, as a box does.
        s.key("ctrl+shift+o")
        dialog = s.wait_window(r"^Open From the Web", timeout=30, proc=p)
        quit_start = s.start_quorin("-Quit")
        assert s.wait_exit(quit_start, timeout=30) == 7, s.log(quit_start)
        hand_over = s.start_quorin(later)
        assert s.wait_exit(hand_over, timeout=30) == 7, s.log(hand_over)
        s.focus(dialog, "the Open From the Web dialog")
        s.key("Escape")
        code = s.wait_exit(p, timeout=60)
        assert code == 0, "exit %s:\n%s" % (code, s.log(p))
        remembered = " ".join(last_open_files(s))
        assert "later.html" not in remembered, "the document handed over after the quit was opened: %r" % remembered
        assert "kept.html" in remembered, "the open document was not remembered: %r" % remembered


def ordered_server(s, first_to_end):
    """Serves /slow.html and /fast.css; the reply of first_to_end is written whole before the other's
    begins, so the test, not the machine's load, decides which transfer ends first."""
    bodies = {"/slow.html": PAGE.encode() % (b"slow", b"the slow page"), "/fast.css": b"p { color: navy }\n"}
    ended = threading.Event()

    def answer(handler):
        body = bodies.get(handler.path)
        if body is None:
            return 404, b"no such page"
        if handler.path != first_to_end:
            ended.wait(60)
            return 200, body
        handler.send_response(200)
        handler.send_header("Content-Type", "text/css" if handler.path.endswith(".css") else "text/html")
        handler.send_header("Content-Length", str(len(body)))
        handler.end_headers()
        handler.wfile.write(body)
        handler.wfile.flush()
        ended.set()
        return None  # written whole above: the serve loop only waits on, its reply already complete

    return s.serve(answer)


def test_addresses_named_together_open_in_their_order():
    for first_to_end in ("/fast.css", "/slow.html"):
        with DesktopSession() as s:
            base = ordered_server(s, first_to_end)
            p = s.start_quorin(base + "/slow.html", base + "/fast.css")
            # The last address named opens last, whichever reply ended first.
            win = s.wait_window(r"^Tagsmith Lite.*fast\.css", timeout=60, proc=p)
            s.dismiss_startup_windows()
            s.wait_idle(p, 60)
            # A transfer's progress window may wait in its done state: Escape closes it.
            for done in s.windows(r"^Tagsmith: Open Progress"):
                if s.activate(done):
                    s.key("Escape")
            s.wait_no_window(r"^Tagsmith: Open Progress", timeout=30)
            # View > First Document shows the page named first, View > Last Document the one named last.
            assert s.activate(win), "the main window could not be made active: " + s.active_title()
            s.open_menu("alt+v", "the View menu")
            s.key("i")
            s.wait_title(win, lambda t: t.endswith("/slow.html"),
                         "the first document to be the page named first (%s ended first)" % first_to_end)
            s.open_menu("alt+v", "the View menu")
            s.key("a")
            s.wait_title(win, lambda t: t.endswith("/fast.css"),
                         "the last document to be the page named last (%s ended first)" % first_to_end)
            assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_escape_ends_validate_all():
    with DesktopSession() as s:
        pages = [s.path("home", name) for name in ("slow1.html", "slow2.html")]
        for page in pages:
            slow_page(page)
        p = s.start_quorin(*pages)
        win = main_window(s, p, r"^Tagsmith Lite.*slow2\.html")
        s.open_menu("alt+o", "the Tools menu")
        s.key("a")  # Validate All Open Documents
        s.wait_window(NOTICE, timeout=30, proc=p)
        assert s.activate(win), "the main window could not be made active: " + s.active_title()
        s.key("Escape", delay=0)
        s.wait_no_window(NOTICE, timeout=60)
        # The pass is over: the next thing shown is its box, and no check of the other page comes first.
        seen = []

        def box_or_notice():
            seen.extend(t for t in s.all_titles() if t.startswith("Tagsmith: Valid"))
            return s.windows(r"^Tagsmith: Validate All Results$") or s.windows(NOTICE)

        s.wait_until(box_or_notice, "the Validate All box after Escape", timeout=60)
        assert not s.windows(NOTICE) and "Tagsmith: Validating" not in seen, \
            "the pass went on to the next page after Escape: %r" % seen
        s.key("Return")
        s.wait_no_window(r"^Tagsmith: Validate All Results$", timeout=20)
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_a_menu_hint_goes_when_the_menu_closes, test_the_caption_follows_the_view_with_the_keyboard,
         test_what_is_handed_over_after_a_quit_is_dropped, test_addresses_named_together_open_in_their_order,
         test_escape_ends_validate_all])
