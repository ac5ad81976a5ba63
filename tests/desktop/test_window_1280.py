"""quorin's window 1280 pixels wide on a real X screen: every button of the default tool bars shows, none
hides behind a bar's extension arrow. Read from a screenshot: a bar that cannot show all its buttons
reaches the window's right edge and draws its arrow there; bars that fit leave that edge bare."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402
from test_menu_walk import settle  # noqa: E402

WIDTH, HEIGHT = 1280, 900


def read_ppm(path):
    """A binary PPM (P6, 8 bits) as (width, height, pixel function)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[pos:end]))
        pos = end
    pos += 1
    w, h, maxval = fields
    pixels = data[pos:]
    # ImageMagick writes 16-bit samples (big-endian) when its own depth is 16.
    size = 2 if maxval > 255 else 1

    def at(x, y):
        i = (y * w + x) * 3 * size
        if size == 1:
            return pixels[i], pixels[i + 1], pixels[i + 2]
        return pixels[i], pixels[i + 2], pixels[i + 4]
    return w, h, at


def dark(rgb):
    return sum(rgb) < 3 * 110


def test_default_bars_show_every_button_at_1280():
    with DesktopSession(WIDTH, HEIGHT) as s:
        p = s.start_quorin()
        win = settle(s, p)
        s.xdotool("windowmove", win, 0, 0)
        s.xdotool("windowsize", win, WIDTH, HEIGHT - 60)
        # Placed, sized and painted at the new size.
        s.wait_until(lambda: s.geometry(win)[2] == WIDTH, "the window to take the screen's width")
        s.wait_still(win, "quorin to paint its bars at the new size")
        x, y, w, h = s.geometry(win)
        assert w == WIDTH, "window %d wide" % w
        shot = os.path.join(s.root, "window.ppm")
        s.screenshot(shot)
        artefacts = os.environ.get("QUORIN_ARTEFACTS")
        if artefacts:
            os.makedirs(artefacts, exist_ok=True)
            s.screenshot(os.path.join(artefacts, "window_1280.png"))
            s.screenshot(os.path.join(artefacts, "window_1280.ppm"))
        sw, sh, at = read_ppm(shot)
        # The rows of tool bars: from below the menu bar down to the first row the editor's white paper
        # fills, right of the line numbers.
        top = y + 24
        bottom = top
        while bottom < y + h // 2:
            row = [at(xx, bottom) for xx in range(x + 80, x + 400, 8)]
            if all(px == (255, 255, 255) for px in row):
                break
            bottom += 1
        assert bottom - top > 50, "no tool bar rows found (%d..%d)" % (top, bottom)
        # The window's right edge along those rows: nothing drawn there (no arrow, no cut button).
        drawn = [(xx, yy) for yy in range(top, bottom) for xx in range(x + w - 22, x + w - 3) if dark(at(xx, yy))]
        assert bottom < y + h // 2, "the editor's paper not found"
        assert not drawn, "something drawn at the right edge of the tool bars, first at %s" % (drawn[:3],)
        assert p.poll() is None


if __name__ == "__main__":
    run([test_default_bars_show_every_button_at_1280])
