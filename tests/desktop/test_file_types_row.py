"""Editor Options > File Types: the chosen row still shows its text after the row was edited (it showed as an
empty box, its text drawn in the colour of its background)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_file_flows import start_with  # noqa: E402

MAIN = r"^Tagsmith Lite"
OPTIONS = r"^Tagsmith Integrated Editor Options$"


def test_edited_file_type_row_shows_its_text():
    with DesktopSession() as s:
        p, win = start_with(s)
        s.wait_still(win, "quorin to settle after its start")
        # Options > Editor Options..., its File Types page.
        ox, oy = s.origin(win)
        screen = s.pixels()
        s.click(ox + 290, oy + 8)
        s.wait_changed(screen, "the Options menu to open")
        s.key("e", delay=1.5)
        dialog = s.wait_window(OPTIONS, timeout=15)
        s.wait_active(OPTIONS)
        for _ in range(5):
            s.key("ctrl+Tab", delay=0.3)
        s.wait_still(dialog, "the File Types page to show")
        # The third row (CSS), then Edit Selected Row and OK.
        dx, dy = s.origin(dialog)
        row_y = dy + 101
        s.click(dx + 100, row_y)
        s.wait_still(dialog, "the chosen row to show")
        s.key("alt+e", delay=1.5)
        s.wait_active(r"^Edit Options for ", timeout=10)
        s.key("Return", delay=1.0)
        s.wait_active(OPTIONS)
        s.wait_still(dialog, "the options to show the edited row")
        picture, px, py = s.window_pixels(dialog)
        cell = {picture.at(x, y) for x in range(15, 140) for y in range(row_y - py - 5, row_y - py + 6)}
        # Text stands out from its row: a wide spread of brightness (a blank box has none).
        light = [(r * 299 + g * 587 + b * 114) // 1000 for r, g, b in cell]
        assert max(light) - min(light) >= 110, "the edited row shows no text (brightness %d to %d)" % (
            min(light), max(light))
        s.key("Escape", delay=0.5)
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_edited_file_type_row_shows_its_text])
