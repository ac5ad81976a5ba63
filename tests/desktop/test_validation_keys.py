"""The keyboard while quorin validates a long page: its "Validating" notice never takes the keys from the
text (a Return typed there cancels nothing), and Escape in the main window cancels the check, also one
pressed before the notice shows."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_validation_stop import main_window, slow_page  # noqa: E402


def test_notice_leaves_the_keyboard_in_the_text():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        main_window(s, p)
        s.key("F6")
        s.wait_window(r"^Tagsmith: Validating", timeout=20, proc=p)
        time.sleep(1.0)  # the notice has been up a moment: long enough to have taken the keyboard
        title = s.active_title()
        assert "slow.html" in title and not title.startswith("Tagsmith: Validating"), \
            "the notice took the keyboard: active is %r" % title
        # A Return goes to the text (refused while the check runs), not to the notice's Cancel.
        s.key("Return", delay=1.0)
        assert s.windows(r"^Tagsmith: Validating"), "a Return cancelled the validation"
        s.key("Escape", delay=0)
        s.wait_no_window(r"^Tagsmith: Validating", timeout=5)
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


def test_escape_before_the_notice_shows_cancels():
    with DesktopSession() as s:
        page = s.path("home", "slow.html")
        slow_page(page)
        p = s.start_quorin(page)
        main_window(s, p)
        s.key("F6", "Escape", delay=0)
        # The check would run for several seconds with its notice up; cancelled, the notice goes at
        # once or never comes.
        time.sleep(3.0)
        assert not s.windows(r"^Tagsmith: Validating"), "Escape before the notice was lost"
        assert p.poll() is None, "quorin ended:\n" + s.log(p)


if __name__ == "__main__":
    run([test_notice_leaves_the_keyboard_in_the_text, test_escape_before_the_notice_shows_cancels])
