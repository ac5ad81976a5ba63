"""mirex2 with more documents than one row of tabs holds: the tabs wrap into rows, a click on a tab of the
lower row shows that document, and what is typed then lands in it (read back from the saved file)."""
import os
import pwd
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, need, run  # noqa: E402

MAIN = r"^Mirex "
COUNT = 8


def pixels(shot, geometry):
    """The pixels of a screen strip ("WxH+X+Y"), row by row, as (r, g, b)."""
    need("convert")
    raw = subprocess.run(["convert", shot, "-crop", geometry, "+repage", "-depth", "8", "rgb:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def column(shot, x, height):
    return pixels(shot, "1x%d+%d+0" % (height, x))


def row(shot, y, width):
    return pixels(shot, "%dx1+0+%d" % (width, y))


def in_editor(px):
    """The editor's text area: white, or the blue-tinted line of the caret."""
    r, g, b = px
    return px == (255, 255, 255) or (b >= 250 and b - r >= 8)


def editor_top(s, shot, x, y_from, y_to):
    """The first row of the editor's text area, found upwards from a point inside it."""
    pixels = column(shot, x, s.height)
    y = y_from
    if not in_editor(pixels[y]):
        raise DesktopError("no editor text area at (%d, %d): %s" % (x, y, pixels[y]))
    while y > y_to and in_editor(pixels[y - 1]):
        y -= 1
    return y


def editor_left(s, shot, x_from, y):
    """The editor's left edge on row y: left from its text area across the line-number margin."""
    line = row(shot, y, s.width)
    x = x_from
    while x > 0 and in_editor(line[x - 1]):
        x -= 1
    margin = line[x - 1]
    while x > 0 and line[x - 1] == margin:
        x -= 1
    return x


def test_click_a_tab_in_the_second_row_and_type():
    with DesktopSession() as s:
        # A window of known size without the side panel.
        conf = os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2")
        os.makedirs(conf, exist_ok=True)
        with open(os.path.join(conf, "mirex2_%s.ini" % pwd.getpwuid(os.geteuid()).pw_name), "w") as f:
            f.write("[Main]\nLeft=40\nTop=40\nWidth=900\nHeight=640\n[Shell]\nShellVisible=0\n")
        paths = []
        for i in range(COUNT):
            paths.append(os.path.join(s.env["HOME"], "dokument_%d.html" % i))
            with open(paths[-1], "w") as f:
                f.write("")
        p = s.start_mirex2(*paths)
        win = s.wait_window(MAIN + r".*dokument_%d\.html" % (COUNT - 1), timeout=40, proc=p)
        s.activate(win)
        s.wait_active(MAIN)
        # The deferred loader's steps and the first paint of every tab row end before the picture.
        s.wait_still(win, "mirex2 to finish loading and painting its tabs")
        x, y, w, h = s.geometry(win)
        shot = s.screenshot(os.path.join(s.root, "rows.png"))
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-tab-rows.png"))
        # The tabs end where the editor's text begins, their last row right above it, and start at the
        # editor's left edge (the line-number margin's).
        top = editor_top(s, shot, x + w // 2, y + h // 2, y)
        left = editor_left(s, shot, x + w // 2, top + 2)
        shown = s.window_name(win)
        s.click(left + 40, top - 10)
        title = s.wait_title(win, lambda t: t != shown, "another document after the click on a tab of the last row")
        clicked = [i for i in range(COUNT) if ("dokument_%d.html" % i) in title]
        assert clicked, title
        index = clicked[0]
        # The document at the left end of the lowest row is neither the first one (top row) nor the
        # one shown before the click: there is more than one row.
        assert 0 < index < COUNT - 1, "tab %d at the start of the last row (%s)" % (index, title)
        s.type_text("Rzad")
        s.key("ctrl+s")
        got = s.wait_file(paths[index], lambda d: b"Rzad" in d)
        assert got == b"Rzad", got
        for i, path in enumerate(paths):
            if i != index:
                with open(path, "rb") as f:
                    assert f.read() == b"", "dokument_%d.html changed" % i
        # Right above that row is the first one, which starts with the first document.
        first = None
        for dy in range(4, 64, 4):
            s.click(left + 40, top - 10 - dy)
            try:
                s.wait_title(win, lambda t: "dokument_0.html" in t, "dokument_0.html", timeout=1)
            except DesktopError:
                continue
            first = dy
            break
        assert first is not None, "no row of tabs with dokument_0.html above the clicked one"
        s.key("alt+F4")
        s.wait_exit(p, timeout=20)


if __name__ == "__main__":
    run([test_click_a_tab_in_the_second_row_and_type])
