"""Scripts in quorin: an .mjs file (a JavaScript module) named on the command line opens as a JavaScript
document at once (no "Open in editor?" question first), takes what is typed and is saved back by Ctrl+S;
and a valid page whose script holds regular expressions after return, typeof and an if head, and a
minified library, validates with no message (Ctrl+Down then says there is none)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, run  # noqa: E402
from test_keyboard_focus import validate  # noqa: E402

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


PAGE = """<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>Scripts</title>
<script type="text/javascript">
function f(x){ return /\\)/.test(x) }
function g(x){ if (typeof /[(]/ === "object") return x.split(/[\\/]/).length / 2; }
%s
</script>
</head>
<body>
<p>Nothing wrong here.</p>
</body>
</html>
"""


def test_page_with_regular_expressions_validates_clean():
    with DesktopSession() as s:
        fixtures = os.path.join(os.environ["QUORIN_FIXTURES"], "engine", "scripts")
        with open(os.path.join(fixtures, "util.min.js")) as f:
            library = f.read().strip()
        page = s.write_file("scripts.html", PAGE % library)
        p = s.start_quorin(page)
        win = s.wait_window(QUORIN_MAIN + r".*scripts\.html", timeout=40, proc=p)
        s.dismiss_startup_windows()
        s.focus(win, "quorin's main window")
        s.wait_active(r"^Tagsmith")
        validate(s, p, win)
        s.key("ctrl+Down")
        s.wait_active(r"No Messages")
        s.key("Return", delay=0.5)
        s.wait_active(r"^Tagsmith")
        s.key("alt+F4")
        s.wait_exit(p, timeout=30)


if __name__ == "__main__":
    run([test_mjs_file_opens_without_the_file_type_question, test_page_with_regular_expressions_validates_clean])
