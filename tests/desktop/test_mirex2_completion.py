"""mirex2's completion while typing: in a PHP document "str" brings a list of the PHP functions that begin
so, Return takes the first and Tab the chosen one into the text (read back from the saved file), Esc
dismisses the list; in HTML an element's "<" and first letters bring the elements; with the option
" Włącz autouzupełnianie podczas pisania" unticked no list comes and Return breaks the line."""
import os
import pwd
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402

MAIN = r"^Mirex "


def start_with(s, name, text, complete=True):
    conf = os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "mirex2_%s.ini" % pwd.getpwuid(os.geteuid()).pw_name), "w") as f:
        f.write("[Main]\nLeft=40\nTop=40\nWidth=1000\nHeight=700\nEnableAutoComplete=%d\n[Shell]\nShellVisible=0\n"
                % (1 if complete else 0))
    path = s.write_file(name, text)
    p = s.start_mirex2(path)
    win = s.wait_window(MAIN + r".*" + name.replace(".", r"\."), timeout=40, proc=p)
    s.focus(win, "mirex2's main window")
    s.wait_active(MAIN)
    s.wait_still(win, "mirex2 to finish loading the document")
    x, y, w, h = s.geometry(win)
    s.click(w // 2, h // 2, win=win)
    s.key("ctrl+End")
    return p, win, path


def popups(s, main):
    """mirex2's windows shown now other than its main window: the completion list is a small window of
    its own (neither a menu nor a managed window)."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env=s.env, text=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) .*\("mirex2" "[^"]+"\)\s+(\d+)x(\d+)', line)
        if not m or int(m.group(2)) < 8 or int(m.group(3)) < 8 or int(m.group(1), 16) == main:
            continue
        info = subprocess.run(["xwininfo", "-id", m.group(1)], env=s.env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        if "IsViewable" in info:
            found.append(int(m.group(1), 16))
    return found


def wait_list(s, win, what):
    return s.wait_until(lambda: popups(s, win), what, timeout=15)


def wait_no_list(s, win, what):
    s.wait_until(lambda: not popups(s, win), what, timeout=15)


def saved(s, path, before):
    s.key("ctrl+s")
    return s.wait_file(path, lambda data: data != before, timeout=20).decode("utf-8")


def test_php_functions_complete_with_return_and_tab():
    with DesktopSession() as s:
        start = "<?php\n"
        p, win, path = start_with(s, "a.php", start)
        s.type_text("str")
        wait_list(s, win, "the completion list after typing str")
        s.screenshot(os.path.join(s.root, "mirex2-completion-php.png"))
        s.key("Return")
        wait_no_list(s, win, "the list to go once Return took a word")
        # Tab takes the word chosen with the arrow keys: "strle" leaves strlen alone in the list.
        s.key("Return")
        s.type_text("strle")
        wait_list(s, win, "the completion list after typing strle")
        s.key("Tab")
        wait_no_list(s, win, "the list to go once Tab took a word")
        # Esc dismisses: the typed text stays as typed.
        s.key("Return")
        s.type_text("str")
        wait_list(s, win, "the completion list once more")
        s.key("Escape")
        wait_no_list(s, win, "the list to go on Esc")
        text = saved(s, path, start.encode())
        if text != start + "str_replace\nstrlen\nstr":
            raise DesktopError("the saved text is %r" % text)
        s.key("alt+F4")
        s.wait_exit(p, timeout=20)


def test_html_elements_complete():
    with DesktopSession() as s:
        p, win, path = start_with(s, "a.html", "")
        s.type_text("<tex")
        wait_list(s, win, "the completion list after typing <tex")
        s.key("Return")
        wait_no_list(s, win, "the list to go once Return took a word")
        text = saved(s, path, b"")
        if text != "<textarea":
            raise DesktopError("the saved text is %r" % text)
        s.key("alt+F4")
        s.wait_exit(p, timeout=20)


def test_no_list_with_the_option_off():
    with DesktopSession() as s:
        start = "<?php\n"
        p, win, path = start_with(s, "a.php", start, complete=False)
        s.type_text("str")
        # The typed letters are in (the caret panel follows them) before the list would come.
        before = s.wait_still(win, "the typed letters to show")
        if popups(s, win):
            raise DesktopError("a list came with the option off")
        s.key("Return")
        s.wait_changed(before, "the line break to show", win=win)
        text = saved(s, path, start.encode())
        if text != start + "str\n":
            raise DesktopError("the saved text is %r" % text)
        s.key("alt+F4")
        s.wait_exit(p, timeout=20)


if __name__ == "__main__":
    run([test_php_functions_complete_with_return_and_tab, test_html_elements_complete,
         test_no_list_with_the_option_off])
