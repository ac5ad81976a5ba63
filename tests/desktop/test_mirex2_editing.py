"""mirex2 as a user types in it: brackets and quotes close as typed, the find window takes Enter and
Escape and opens over the main window, a modified document is not reloaded without a question, and the
side panel and the maximised window are still so after a restart."""
import glob
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, Limit, run  # noqa: E402

MAIN = r"^Mirex "


def start_with(s, name, text):
    path = os.path.join(s.env["HOME"], name)
    with open(path, "w") as f:
        f.write(text)
    p = s.start_mirex2(path)
    win = s.wait_window(MAIN, timeout=40, proc=p)
    s.focus(win, "mirex2's main window")
    s.wait_active(MAIN)
    s.wait_still(win, "mirex2 to finish loading the document")  # the deferred loader's steps
    return p, win, path


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def ini_values(s):
    found = glob.glob(os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2", "mirex2_*.ini"))
    if not found:
        raise DesktopError("no configuration file was written")
    values = {}
    section = ""
    for line in read(found[0]).splitlines():
        m = re.match(r"^\[(.*)\]$", line.strip())
        if m:
            section = m.group(1)
        elif "=" in line:
            k, v = line.split("=", 1)
            values[section + "/" + k.strip()] = v.strip()
    return values


def maximised(s, win):
    x, y, w, h = s.geometry(win)
    return w >= s.width - 20 and h >= s.height - 80


def maximise(s, win):
    """The window manager's maximise request, as its title-bar button sends it."""
    if shutil.which("wmctrl"):
        subprocess.run(["wmctrl", "-i", "-r", str(win), "-b", "add,maximized_vert,maximized_horz"], env=s.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        s.xdotool("windowstate", "--add", "MAXIMIZED_VERT,MAXIMIZED_HORZ", win, check=False)
    wait = Limit(5)
    while wait.running() and not maximised(s, win):
        time.sleep(0.1)
    if not maximised(s, win):
        raise DesktopError("the window could not be maximised: %s" % (s.geometry(win),))


def close_main(s, p):
    s.key("alt+F4")
    s.wait_exit(p, timeout=20)


def test_pairs_close_and_reopen_asks():
    with DesktopSession() as s:
        p, win, path = start_with(s, "a.html", "")
        s.click(400, 300, win=win)
        s.key("ctrl+End")
        s.type_text('p("x')
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: d.strip() != b"")
        assert got == b'p("x")', got
        # Edits, then Ctrl+Shift+O: the question comes; "Nie" (the default) keeps them.
        s.type_text("XYZ")
        s.key("ctrl+shift+o", delay=0.8)
        s.wait_keyboard(r"^Otwórz ponownie$", timeout=10)
        s.key("Return", delay=0.8)
        s.wait_no_window(r"^Otwórz ponownie$")
        s.wait_active(MAIN)
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: b"XYZ" in d)
        assert got == b'p("xXYZ")', got
        close_main(s, p)


def test_find_window_enter_and_escape():
    with DesktopSession() as s:
        p, win, path = start_with(s, "f.html", "alfa beta gamma")
        s.click(400, 300, win=win)
        s.key("ctrl+Home")
        s.key("ctrl+f", delay=0.8)
        find = s.wait_keyboard(r"^Znajdź$", timeout=10)
        fx, fy, fw, fh = s.geometry(find)
        mx, my, mw, mh = s.geometry(win)
        cx, cy = fx + fw // 2, fy + fh // 2
        assert mx <= cx <= mx + mw and my <= cy <= my + mh, ((fx, fy, fw, fh), (mx, my, mw, mh))
        assert fy > 60, "the find window covers the menu bar at y=%d" % fy
        s.key("ctrl+a")
        s.type_text("beta")
        s.key("Return", delay=0.5)
        s.key("Escape", delay=0.8)
        s.wait_no_window(r"^Znajdź$")
        s.wait_active(MAIN)
        # The found word is selected in the editor, which has the keyboard again.
        s.type_text("BETA")
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: b"BETA" in d)
        assert got == b"alfa BETA gamma", got
        close_main(s, p)


def test_replace_all_by_its_alt_key():
    with DesktopSession() as s:
        p, win, path = start_with(s, "r.html", "kot i kot")
        s.click(400, 300, win=win)
        s.key("ctrl+shift+r", delay=0.8)
        s.wait_keyboard(r"^Znajdź i zastąp$", timeout=10)
        s.key("ctrl+a")
        s.type_text("kot")
        s.key("alt+n")
        s.type_text("pies")
        s.key("alt+w", delay=0.8)
        s.key("Escape", delay=0.8)
        s.wait_no_window(r"^Znajdź i zastąp$")
        s.wait_active(MAIN)
        s.key("ctrl+s", delay=0.8)
        got = s.wait_file(path, lambda d: b"pies" in d)
        assert got == b"pies i pies", got
        close_main(s, p)


def test_panel_and_maximised_window_kept():
    with DesktopSession() as s:
        p, win, path = start_with(s, "m.html", "m")
        maximise(s, win)
        close_main(s, p)
        values = ini_values(s)
        assert values.get("Main/Maximized") == "1", values.get("Main/Maximized")
        assert values.get("Shell/ShellVisible") == "1", values.get("Shell/ShellVisible")
        # The next start: still maximised.
        p = s.start_mirex2()
        win = s.wait_window(MAIN, timeout=40, proc=p)
        # The window comes back maximised, or settles at its size without it.
        s.wait_still(win, "mirex2 to settle after its restart")
        s.wait_steady(lambda: s.geometry(win), "the restarted window's place and size")
        assert maximised(s, win), s.geometry(win)
        close_main(s, p)


if __name__ == "__main__":
    run([test_pairs_close_and_reopen_asks, test_find_window_enter_and_escape, test_replace_all_by_its_alt_key,
         test_panel_and_maximised_window_kept])
