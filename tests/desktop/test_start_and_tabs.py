"""quorin's start as a user meets it: an https address on the command line is refused with the message
Open from the Web gives; "Run another instance?" answered No after a long wait still hands over and ends
with 7; and with "Use tabs" on (the shipped setting), Tab types tab characters."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

INTERFACE = r"Software\Orvane\Tagsmith Lite v6\Editor\Interface"
ASK_RUN_ANOTHER_INSTANCE = 0x10000000


def sockets(proc):
    """The sockets the process holds open (their inode numbers)."""
    found = set()
    folder = "/proc/%d/fd" % proc.pid
    for fd in os.listdir(folder):
        try:
            target = os.readlink(os.path.join(folder, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            found.add(target)
    return found


def test_https_address_on_the_command_line():
    with DesktopSession() as s:
        p = s.start_quorin("https://127.0.0.1:9/page.html")
        s.wait_window(r"^Tagsmith: Open From The Web Failed", timeout=40, proc=p)
        titles = s.all_titles()
        assert not any("Error Opening File" in t for t in titles), titles


def test_run_another_instance_answered_no_late():
    with DesktopSession() as s:
        first = s.start_quorin()
        s.wait_window(r"^Tagsmith", timeout=40, proc=first)
        s.dismiss_startup_windows()
        s.set_registry_dword(INTERFACE, "Flags2V45", ASK_RUN_ANOTHER_INSTANCE)
        held = sockets(first)
        second = s.start_quorin()
        box = s.wait_window(r"^Tagsmith: Run Another Instance", timeout=40, proc=second)
        # The answer comes late: after the running instance has dropped the second start's connection,
        # idle since the question came (it keeps one 10 seconds).
        new = sockets(first) - held
        assert new, "the second start never connected to the running instance"
        s.wait_until(lambda: not (sockets(first) & new), "the running instance to drop the idle connection",
                     timeout=40)
        s.focus(box, "the Run Another Instance question")
        s.key("alt+n", delay=0.5)
        code = s.wait_exit(second, timeout=30)
        assert code == 7, "exit %s:\n%s" % (code, s.log(second))
        assert first.poll() is None


def test_tab_types_tabs_when_use_tabs_is_on():
    with DesktopSession() as s:
        page = s.write_file("tabs.html", "\n")
        p = s.start_quorin(page)
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"tabs\.html")
        s.key("Tab")
        s.type_text("a")
        s.key("Return", "Tab", "Tab")
        s.type_text("b")
        s.key("ctrl+s", delay=0.5)
        data = s.wait_file(page, lambda d: b"b" in d, timeout=15)
        lines = data.replace(b"\r\n", b"\n").split(b"\n")
        assert lines[0] == b"\ta", lines
        assert lines[1].endswith(b"\t\tb") and b" " not in lines[1], lines


if __name__ == "__main__":
    run([test_https_address_on_the_command_line, test_run_another_instance_answered_no_late,
         test_tab_types_tabs_when_use_tabs_is_on])
