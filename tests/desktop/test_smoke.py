"""Both built programs reach their main window in a real X session and end when closed."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402


def test_quorin_reaches_main_window():
    with DesktopSession() as s:
        p = s.start_quorin()
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        assert p.poll() is None, "quorin ended early:\n" + s.log(p)


def test_mirex2_reaches_main_window():
    with DesktopSession() as s:
        p = s.start_mirex2()
        s.wait_window(r"mirex2|Mirex", timeout=40, proc=p)
        assert p.poll() is None, "mirex2 ended early:\n" + s.log(p)


if __name__ == "__main__":
    run([test_quorin_reaches_main_window, test_mirex2_reaches_main_window])
