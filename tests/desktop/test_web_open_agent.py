"""Open from the Web with the Agent field emptied: the request goes out under the program's own agent, never
under the HTTP library's browser name (it cannot go out without one), and the page opens."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

MAIN = r"^Tagsmith Lite"


def test_empty_agent_sends_the_programs_own():
    with DesktopSession() as s:
        agents = []

        def answer(handler):
            agents.append(handler.headers.get("User-Agent"))
            return 200, b"<p>fetched page</p>\n"

        base = s.serve(answer)
        p = s.start_quorin()
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        s.dismiss_startup_windows()
        win = s.wait_window(MAIN, timeout=20, proc=p)
        s.focus(win, "quorin's main window")
        s.wait_active(MAIN)
        s.key("ctrl+shift+o", delay=0.8)
        s.wait_active(r"^Open From the Web$", timeout=15)
        s.key("alt+r")
        s.key("ctrl+a")
        s.type_text(base + "/page.html")
        s.key("alt+a")
        s.key("ctrl+a", "BackSpace")
        s.key("Return", delay=1.0)
        # A first request shows the tip about stored passwords first.
        s.wait_answering_tips(lambda: agents, "a request at the server")
        assert agents[0] and agents[0].startswith("Tagsmith Lite 9.03 ("), agents
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_empty_agent_sends_the_programs_own])
