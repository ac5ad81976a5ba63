"""mirex2 run twice on one configuration (two sessions of one user: each its own runtime folder, so each
start is an instance of its own, and one configuration folder): a tool bar shown or hidden in one instance
keeps that setting whichever instance exits last, and in both exit orders. The other instance, untouched,
writes back only what it changed itself, so its exit leaves the first one's change in the file."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, Limit, run  # noqa: E402
from test_mirex2_window_flows import MAIN, ini_value  # noqa: E402


def start(s, runtime):
    """An instance whose single-instance socket lives in `runtime`: its window (by the process)."""
    p = s.start_mirex2(extra_env={"XDG_RUNTIME_DIR": runtime})
    wait = Limit(40)
    while True:
        if p.poll() is not None:
            raise DesktopError("mirex2 ended with %s:\n%s" % (p.returncode, s.log(p)))
        found = s.xdotool("search", "--all", "--onlyvisible", "--pid", str(p.pid), "--name", MAIN, check=False)
        if found.strip():
            win = found.split()[0]
            break
        if not wait.running():
            raise DesktopError("no mirex2 window for process %d within %.0fs" % (p.pid, wait.waited))
        time.sleep(0.3)
    s.focus(win, "the instance's window")
    s.wait_still(win, "mirex2's first screen")
    return p, win


def toggle_edit_toolbar(s, win):
    # Opcje > Paski narzędziowe > Edycja: the menu opens on its first item, the submenu is the fourth
    # (the separators are passed over), its first item is the Edit bar.
    assert s.activate(win), "the instance's window could not be made active: " + s.active_title()
    # Each key once the menu it is for is open: a Down or Return that came before would go to the editor.
    s.open_menu("alt+o", "the Opcje menu to open")
    s.key("Down", "Down", "Down", delay=0)
    s.open_menu("Right", "the Paski narzędziowe submenu to open", count=2)
    s.key("Return", delay=0)
    s.wait_until(lambda: not s.menus(), "the menus to close on the chosen item")


def exit_instance(s, p, win):
    assert s.activate(win), "the instance's window could not be made active: " + s.active_title()
    s.key("alt+F4")
    code = s.wait_exit(p, timeout=30)
    assert code == 0, "mirex2 exited with %s:\n%s" % (code, s.log(p))


def edit_toolbar_shown(s):
    value = ini_value(s, "ToolbarEdit", "Visible")
    assert value in ("0", "1"), "the configuration holds ToolbarEdit Visible=%r" % value
    return value == "1"


def two_instances(toggler, first_out):
    """Two instances on one configuration; `toggler` ("first" or "second" started) shows or hides the Edit
    tool bar, `first_out` says which exits first. The file keeps the toggler's setting."""
    with DesktopSession() as s:
        runtimes = [s.env["XDG_RUNTIME_DIR"], s.path("runtime-second")]
        os.makedirs(runtimes[1], mode=0o700, exist_ok=True)
        os.chmod(runtimes[1], 0o700)
        # A configuration the program wrote itself, as a user's is after the first run.
        p, win = start(s, runtimes[0])
        exit_instance(s, p, win)
        before = edit_toolbar_shown(s)

        first = start(s, runtimes[0])
        second = start(s, runtimes[1])
        changer, other = (first, second) if toggler == "first" else (second, first)
        toggle_edit_toolbar(s, changer[1])
        order = (changer, other) if first_out == "toggler" else (other, changer)
        for p, win in order:
            exit_instance(s, p, win)
            if (p, win) == changer:
                assert edit_toolbar_shown(s) != before, \
                    "the instance that toggled the Edit tool bar did not store it (still %s)" % before
        after = edit_toolbar_shown(s)
        assert after != before, (
            "the %s instance showed/hid the Edit tool bar, the %s one exited first; the file holds "
            "Visible=%d again (the untouched instance wrote its own value back)" % (toggler, first_out, int(after)))


def test_second_instance_changes_and_exits_first():
    two_instances("second", "toggler")


def test_first_instance_changes_and_exits_first():
    two_instances("first", "toggler")


def test_untouched_instance_exits_first():
    two_instances("second", "untouched")


if __name__ == "__main__":
    run([test_second_instance_changes_and_exits_first, test_first_instance_changes_and_exits_first,
         test_untouched_instance_exits_first])
