"""quorin: a document closed while it is being validated takes its messages with it. The message window
under the results list shows the selected message of the document shown, and after the close it is empty,
whichever way the document went: closed (Ctrl+W) with another, already validated, document left, also
during Validate All; by Close All; or as the last document, when a blank one takes its place. The same window showed the closed
document's message before (a first, finished check of it), so an empty window is the close's doing.
A document changed on disk and reloaded while it is being validated keeps the text its messages name:
the reload is refused with a red notice, and the change on disk is not taken as seen (the editor, which
keeps the text as it was until the results are in, never loaded it): going to the document after the
results asks about it again, and the reload then brings the new text."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, SLOWDOWN, run  # noqa: E402
from test_validation_stop import slow_page  # noqa: E402

NOTICE = r"^Tagsmith: Validating"
QUESTION = r"^Tagsmith: Reload Document\?"
OTHER = "<html><head><title>b</title></head><body><p>b<zork>x</zork></p></body></html>\n"


def message_ink(s, win):
    """The rows of the message window's text area that hold text (dark pixels). The window is the strip
    between the results list and the status bar: the rows above the status bar, below the window's own
    caption."""
    pic = s.pixels(win)
    rows = 0
    for y in range(pic.height - 104, pic.height - 28):
        line = pic.data[y * pic.width * 3:(y + 1) * pic.width * 3]
        if any(line[i] + line[i + 1] + line[i + 2] < 300 for i in range(3 * 4, len(line) - 3 * 24, 3)):
            rows += 1
    return rows


def wait_ink(s, win, present, what, timeout=60):
    seen = []

    def as_wanted():
        seen[:] = [message_ink(s, win)]
        return (seen[0] > 0) == present

    try:
        s.wait_until(as_wanted, what, timeout=timeout, interval=0.5)
    except DesktopError:
        s.screenshot(os.path.join(os.environ.get("TMPDIR", "/tmp"), "closed-document-messages.png"))
        raise DesktopError("waited for %s; the message window has %d rows of text" % (what, seen[0]))
    return seen[0]


def notice_colour(s, win):
    """The colour of the status bar's notice (its right half): "red", "green" or None."""
    pic = s.pixels(win)
    red = green = 0
    for y in range(pic.height - 20, pic.height - 2):
        for x in range(pic.width // 2, pic.width - 10):
            r, g, b = pic.at(x, y)
            if r > 150 and g < 80 and b < 80:
                red += 1
            elif g > 90 and r < 80 and b < 80:
                green += 1
    if max(red, green) < 20:
        return None
    return "red" if red > green else "green"


def text_rows(s, win):
    """The share of the editor's rows, from its third line down, that show text or a message line's
    colour: most for slow.html, none for a page of one line."""
    pic = s.pixels(win)
    top, bottom = pic.height // 4, pic.height * 3 // 5
    rows = 0
    for y in range(top, bottom):
        line = pic.data[y * pic.width * 3:(y + 1) * pic.width * 3]
        if any(min(line[i:i + 3]) < 200 for i in range(3 * 100, 3 * (pic.width - 130), 9)):
            rows += 1
    return rows / (bottom - top)


def reload(s, win, done, what, timeout=30):
    """File > Reload; when the program asks first about the file's change on disk, Reload there. Waits
    until done() holds; False when it never did."""
    s.open_menu("alt+f", "the File menu to open")
    s.key("l", delay=0)

    def answered():
        for box in s.windows(QUESTION):
            # Alt+R only to the question that has the keyboard, and once: the next key waits until it
            # has gone.
            if s.activate(box):
                s.key("alt+r", delay=0)
                s.wait_until(lambda: box not in s.windows(QUESTION), "the question to take Alt+R")
        return done()

    try:
        return s.wait_until(answered, what, timeout=timeout, interval=0.5)
    except DesktopError:
        print("waited in vain for %s" % what)
        return False


def validate_to_the_end(s, p, win):
    s.key("F6")
    s.wait_window(NOTICE, timeout=20, proc=p)
    s.wait_no_window(NOTICE, timeout=120)
    wait_ink(s, win, True, "the first message of slow.html in the message window")


def close_all(s):
    # File > Close All: up from the menu's first item, past Exit and the print items and Close Complete.
    s.open_menu("alt+f", "the File menu to open")
    s.key(*(["Up"] * 8), "Return")


def closed_during_validation(how, other, start="F6"):
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        files = [s.write_file("b.html", OTHER), page] if other else [page]
        p = s.start_quorin(*files)
        win = s.wait_window(r"^Tagsmith.*slow\.html", timeout=60, proc=p)
        s.dismiss_startup_windows()
        s.focus(win, "the main window")
        if other and start == "F6":
            # The other document is validated first: its list is what comes back after the close.
            s.key("ctrl+Tab")
            s.wait_title(win, lambda t: t.endswith("b.html"), "b.html shown")
            s.key("F6")
            wait_ink(s, win, True, "the first message of b.html in the message window")
            s.key("ctrl+Tab")
            s.wait_title(win, lambda t: t.endswith("slow.html"), "slow.html shown again")
        validate_to_the_end(s, p, win)
        # Checked again, and closed while the check runs.
        s.wait_idle(p, 60)
        s.focus(win, "the main window")
        if start == "F6":
            s.key("F6")
        else:
            # Tools > Validate All Open Documents: b.html first, then slow.html, the one shown.
            s.open_menu("alt+o", "the Tools menu to open")
            s.key("a")
        s.wait_window(NOTICE, timeout=20, proc=p)
        assert s.activate(win), "the main window could not be made active: " + s.active_title()
        if how == "close":
            s.key("ctrl+w")
        else:
            close_all(s)
        title = s.wait_title(win, lambda t: "slow.html" not in t, "slow.html closed", timeout=60)
        if how == "close all":
            s.wait_title(win, lambda t: "b.html" not in t, "every document closed", timeout=60)
        elif other:
            assert title.endswith("b.html"), "after the close the window shows %r" % title
        s.wait_no_window(NOTICE, timeout=120)
        s.wait_still(win, "the window after the close")
        if s.windows(r"^Tagsmith: Validate All Results"):
            s.wait_keyboard(r"^Tagsmith: Validate All Results", timeout=20)
            s.key("Return")
            s.wait_no_window(r"^Tagsmith: Validate All Results", timeout=20)
            s.wait_still(win, "the window after the results box")
        ink = message_ink(s, win)
        assert ink == 0, "%s: the message window still holds %d rows of text after the close (%s)" % (
            how, ink, s.window_name(win))
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_reload_during_validation():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        # The second check must still run when the reload comes: on a slow machine the keys to the Reload
        # item take longer than the check's usual limit, so both checks get a longer one.
        limit = {"QUORIN_TEST_MARKUP_TIME_LIMIT_MS": str(int(20000 * SLOWDOWN))}
        p = s.start_quorin(s.write_file("b.html", OTHER), page, extra_env=limit)
        win = s.wait_window(r"^Tagsmith.*slow\.html", timeout=60, proc=p)
        s.dismiss_startup_windows()
        s.focus(win, "the main window")
        validate_to_the_end(s, p, win)
        assert text_rows(s, win) > 0.5, "slow.html does not fill the editor"
        with open(page, "w") as f:
            f.write("<html><head><title>new</title></head><body><p>new</p></body></html>\n")
        s.wait_idle(p, 60)
        s.focus(win, "the main window")
        s.key("F6")
        s.wait_window(NOTICE, timeout=20, proc=p)
        assert s.activate(win), "the main window could not be made active: " + s.active_title()
        reload(s, win, lambda: notice_colour(s, win) == "red", "the reload's refusal")
        s.wait_still(win, "the window after the reload")
        colour = notice_colour(s, win)
        assert colour == "red", "a reload during the validation ended with a %s notice, not a refusal" % colour
        s.wait_no_window(NOTICE, timeout=120)
        s.wait_still(win, "the window after the validation")
        share = text_rows(s, win)
        assert share > 0.5, "the text changed under the validation: %.0f%% of the editor shows text" % (100 * share)
        # Once the results are in, the change on disk is still to be seen: going to the document asks about
        # it, and the reload is made.
        s.wait_idle(p, 60)
        s.focus(win, "the main window")
        s.key("ctrl+Tab")
        s.wait_title(win, lambda t: t.endswith("b.html"), "b.html shown")
        s.key("ctrl+Tab")
        s.wait_keyboard(QUESTION, timeout=30, proc=p)
        s.key("alt+r")
        try:
            s.wait_until(lambda: text_rows(s, win) < 0.1, "the reload to show the new text", timeout=30,
                         interval=0.5)
        except DesktopError:
            pass  # said by the assertion below
        share = text_rows(s, win)
        assert share < 0.1, "after the reload %.0f%% of the editor still shows slow.html" % (100 * share)
        colour = notice_colour(s, win)
        assert colour == "green", "the reload after the validation gave a %s notice" % colour
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_close_with_a_validated_document_left():
    closed_during_validation("close", other=True)


def test_close_during_validate_all():
    closed_during_validation("close", other=True, start="validate all")


def test_close_all():
    closed_during_validation("close all", other=True)


def test_close_the_last_document():
    closed_during_validation("close", other=False)


if __name__ == "__main__":
    run([test_close_with_a_validated_document_left, test_close_during_validate_all, test_close_all,
         test_close_the_last_document,
         test_reload_during_validation])
