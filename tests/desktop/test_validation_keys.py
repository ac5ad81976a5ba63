"""The keyboard while quorin validates a long page: its "Validating" notice never takes the keys from the
text (a Return typed there cancels nothing), and Escape in the main window cancels the check, also one
pressed before the notice shows."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, Limit, run  # noqa: E402
from test_validation_stop import main_window, slow_page  # noqa: E402


def test_notice_leaves_the_keyboard_in_the_text():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        # The check must still run when the Return comes, however late the notice shows on a busy machine.
        p = s.start_quorin(page, extra_env={"QUORIN_TEST_MARKUP_TIME_LIMIT_MS": "600000"})
        main_window(s, p)
        s.key("F6")
        notice = s.wait_window(r"^Tagsmith: Validating", timeout=20, proc=p)
        # The window manager has taken the notice in (where a window that asks for the keyboard gets it)
        # and the keyboard has stayed where it is since.
        s.wait_until(lambda: notice in s.stacking(), "the window manager to take in the notice")
        s.wait_steady(s.active_window, "the active window after the notice showed")
        title = s.active_title()
        assert "slow.html" in title and not title.startswith("Tagsmith: Validating"), \
            "the notice took the keyboard: active is %r" % title
        # A Return goes to the text (refused while the check runs), not to the notice's Cancel. A Return
        # that changes nothing shows nothing to wait on: the second's pause gives a cancel its time to show.
        s.key("Return", delay=1.0)
        assert s.windows(r"^Tagsmith: Validating"), "a Return cancelled the validation"
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Tagsmith: Validating", timeout=30)
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_escape_before_the_notice_shows_cancels():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        main_window(s, p)
        s.key("F6", "Escape", delay=0)
        # The check would run for several seconds with its notice up; cancelled, the notice goes at
        # once or never comes. Watched until the program's work is over (cancelled or run to its end):
        # the notice up through three seconds of the program's work is a check that went on.
        notice_seen, busy_with_notice = False, 0
        wait = Limit(60)
        while wait.running():
            up_before = bool(s.windows(r"^Tagsmith: Validating"))
            used, reference = s.idle_share(p, 1.0)
            up_after = bool(s.windows(r"^Tagsmith: Validating"))
            notice_seen = notice_seen or up_before or up_after
            busy = used >= 0.1 * reference
            busy_with_notice = busy_with_notice + 1 if (up_before and up_after and busy) else 0
            assert busy_with_notice < 3, "Escape before the notice was lost: the check went on with its notice up"
            if not busy and not up_after:
                break
        else:
            raise AssertionError("quorin never went idle after the cancelled check (notice seen: %s)" % notice_seen)
        assert not s.windows(r"^Tagsmith: Validating"), "Escape before the notice was lost"
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_notice_leaves_the_keyboard_in_the_text, test_escape_before_the_notice_shows_cancels])
