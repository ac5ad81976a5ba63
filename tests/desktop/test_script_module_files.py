"""JavaScript modules in quorin: an .mjs file named on the command line opens as a JavaScript document at
once (no "Open in editor?" question first), takes what is typed and is saved back by Ctrl+S."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, run  # noqa: E402

QUESTION = r"^Tagsmith: Open in Editor\?"


def test_mjs_file_opens_without_the_file_type_question():
    with DesktopSession() as s:
        module = s.path("home", "app.mjs")
        with open(module, "wb") as f:
            f.write(b"export const half = n => n / 2;\n")
        p = s.start_quorin(module)
        win = s.wait_window(QUORIN_MAIN + r".*app\.mjs", timeout=40, proc=p)
        s.dismiss_startup_windows()
        assert not s.windows(QUESTION), s.all_titles()
        s.focus(win, "quorin's main window")
        s.wait_active(r"^Tagsmith")
        s.key("ctrl+End")
        s.type_text("x")
        s.key("ctrl+s")
        s.wait_file(module, lambda data: data.endswith(b"x"), timeout=30)
        assert not s.windows(QUESTION), s.all_titles()
        with open(module, "rb") as f:
            assert f.read() == b"export const half = n => n / 2;\nx", "saved as typed"
        s.key("alt+F4")
        s.wait_exit(p, timeout=30)


if __name__ == "__main__":
    run([test_mjs_file_opens_without_the_file_type_question])
