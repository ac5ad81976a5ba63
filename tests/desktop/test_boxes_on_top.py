"""A box comes up above every window of its program, the ones that stay on top included, and takes the
keyboard: with the start-up tip window still open, a message box, the update server's notice and the
first run's Getting Started question are above it and answer keys; the error box of a reload from a web
server that fails, or that stalls until the user cancels, is above the transfer's progress window."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, Limit, run  # noqa: E402
from test_keyboard_focus import VALID, validate  # noqa: E402


def test_box_above_the_tip_window_takes_the_keyboard():
    with DesktopSession() as s:
        page = s.write_file("valid.html", VALID)
        p = s.start_quorin(page)
        main = s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
        tip = s.wait_window(r"^Tip", timeout=20)
        # The tip window stays open; the user goes on in the main window.
        s.focus(main, "the main window")
        validate(s, p, main)
        # A check that found nothing says so in a box of its own, as the next message's key (Ctrl+Down) on
        # a page without any does.
        if not s.windows(r"No Messages"):
            s.focus(main, "the main window")
            s.key("ctrl+Down")
        box = s.wait_window(r"No Messages", timeout=15)
        s.wait_active(r"No Messages")
        assert s.windows(r"^Tip"), "the tip window went away by itself"
        assert s.is_above(box, tip), "the box is below the tip window (stacking %s, box %s, tip %s)" % (
            s.stacking(), box, tip)
        s.screenshot(s.path("box-over-tip.png"))
        s.key("Return", delay=0.5)  # the box has the keyboard: Enter answers it
        s.wait_no_window(r"No Messages", timeout=10)
        assert p.poll() is None


INTERFACE_KEY = "Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface"


def assert_box_on_top(s, box, other, what):
    s.wait_active(s.window_name(box))
    assert s.is_above(box, other), "the box is below the %s (stacking %s, box %s, %s %s)" % (
        what, s.stacking(), box, what, other)


def test_update_notice_and_getting_started_above_the_tip_window():
    with DesktopSession(first_run=True) as s:
        asked = []

        def answer(request):
            asked.append(request.path)
            if request.path.startswith("/php/quickupdatecheck.php"):
                return 200, b":MSGBOX::A new edition waits on the update page."
            return 404, b"not here"

        s.set_registry_string(INTERFACE_KEY, "UpdateServerAddress", s.serve(answer))
        page = s.write_file("valid.html", VALID)
        started = time.time()
        p = s.start_quorin(page)
        s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
        tip = s.wait_window(r"^Tip", timeout=20)
        box = s.wait_window(r"New Update Notification", timeout=30)
        assert s.windows(r"^Tip"), "the tip window went away by itself"
        assert_box_on_top(s, box, tip, "tip window")
        s.key("Return", delay=0.5)
        s.wait_no_window(r"New Update Notification", timeout=10)
        assert any(a.startswith("/php/quickupdatecheck.php") for a in asked), asked

        # A first run asks about the Getting Started page two minutes after the start; the tip window is
        # still open then.
        question = s.wait_window(r"View Getting Started Page", timeout=max(10, 150 - (time.time() - started)))
        tip = s.wait_window(r"^Tip", timeout=5)
        assert_box_on_top(s, question, tip, "tip window")
        s.key("Escape", delay=0.5)  # No: the question has the keyboard
        s.wait_no_window(r"View Getting Started Page", timeout=10)
        assert p.poll() is None, s.log(p)


PAGE = b"<html><head><title>From the web</title></head><body><p>served</p></body></html>\n"


def web_page_then(s, later):
    """quorin with a page opened from a local web server whose later requests get later(handler)."""
    served = []

    def answer(request):
        served.append(request.path)
        if request.path == "/page.html" and len(served) == 1:
            return 200, PAGE
        return later(request)

    base = s.serve(answer)
    p = s.start_quorin(base + "/page.html")
    s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
    s.dismiss_startup_windows()
    # The main window by its whole title: the transfer's progress window names the page too.
    win = s.wait_window(QUORIN_MAIN + r".*page\.html", timeout=30, proc=p)
    s.focus(win, "the main window")
    # The first transfer's progress window may wait in its done state: closed with its Close button.
    # Escape only to the window that has the keyboard: one that closed meanwhile takes no key.
    for done in s.windows(r"DONE|Open From|Transfer|Progress"):
        if s.activate(done):
            s.key("Escape")
    return p, win, served


# The transfer's own failure box, or the reload's when the transfer said nothing.
ERROR_BOX = r"^Tagsmith: (Error|Open From The Web Failed|Open From The Web Cancelled)$"


PROGRESS = r"^Tagsmith: Open Progress"


def answer_error_boxes(s, last=("Tagsmith: Error",)):
    """Each error box in turn (the transfer's, then the reload's) is above the progress window, looked up
    again for each box (keeping it on top makes a new native window), and has the keyboard: Enter answers
    it. The captions met, each with the number of progress windows it was seen above. A box captioned as
    in last ends the sequence (the reload's own box, "Tagsmith: Error"): once it is answered no other
    follows."""
    met = []
    box = s.wait_window(ERROR_BOX, timeout=30)
    while box:
        progress = s.windows(PROGRESS)
        for w in progress:
            assert_box_on_top(s, box, w, "progress window")
        met.append((s.window_name(box), len(progress)))
        s.key("Return", delay=0.5)
        wait = Limit(10)
        while box in s.windows(ERROR_BOX):
            if not wait.running():
                raise AssertionError("the box %r did not take Enter" % (met[-1],))
            time.sleep(0.1)
        if met[-1][0] in last:
            break
        box = s.wait_window(ERROR_BOX, timeout=30)
    return met


def reload_by_menu(s, win):
    """File > Reload, by its mnemonic (each item of a menu has its own)."""
    s.focus(win, "the main window")
    s.open_menu("alt+f", "the File menu to open")
    s.key("l", delay=0)


def test_failed_reload_box_above_the_progress_window():
    with DesktopSession() as s:
        p, win, served = web_page_then(s, lambda request: (500, b"server fault"))
        reload_by_menu(s, win)
        met = answer_error_boxes(s)
        # The reload's own box comes once the failed transfer's window, in its done state, is kept on top.
        assert ("Tagsmith: Error", 1) in met, met
        assert len(served) >= 2, served
        assert p.poll() is None, s.log(p)


def test_cancelled_reload_box_above_the_progress_window():
    with DesktopSession() as s:
        p, win, served = web_page_then(s, lambda request: None)  # the reload stalls
        reload_by_menu(s, win)
        s.wait_window(PROGRESS, timeout=20, proc=p)
        s.wait_keyboard(PROGRESS)
        # The log view has the keyboard; Escape still reaches the window's Cancel.
        s.key("Escape", delay=0.5)
        # The user stopped it: the box says it was cancelled, and the reload is no error of its own.
        met = answer_error_boxes(s, last=("Tagsmith: Error", "Tagsmith: Open From The Web Cancelled"))
        assert met == [("Tagsmith: Open From The Web Cancelled", 1)], met
        # The main window takes the keyboard again (a box of the reload would be modal over it): none came.
        s.focus(win, "the main window")
        s.open_menu("alt+f", "the File menu to open")
        s.key("Escape")
        assert not s.windows(ERROR_BOX), s.all_titles()
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    # The Getting Started question comes two minutes into the start: the other tests run meanwhile.
    run([test_box_above_the_tip_window_takes_the_keyboard, test_update_notice_and_getting_started_above_the_tip_window,
         test_failed_reload_box_above_the_progress_window, test_cancelled_reload_box_above_the_progress_window],
        alongside=[test_update_notice_and_getting_started_above_the_tip_window])
