"""mirex2 with more documents than one row of tabs holds: the tabs wrap into rows, a click on a tab of the
lower row shows that document, and what is typed then lands in it (read back from the saved file); a
chosen tab of any row leaves the tabs of the other rows drawn; and " Zakładki zawsze w pojedynczej
linii" ticked in the options takes the tabs to one line when the dialog closes."""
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
        p, win, paths = start_with_documents(s, COUNT)
        x, y, w, h, shot, top = window_and_editor(s, win, "rows.png")
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-tab-rows.png"))
        # The tabs end where the editor's text begins, their last row right above it, and start at the
        # editor's left edge (the line-number margin's).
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


def start_with_documents(s, count, width=900):
    """mirex2 in a window of known size, without the side panel, on `count` empty documents."""
    conf = os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "mirex2_%s.ini" % pwd.getpwuid(os.geteuid()).pw_name), "w") as f:
        f.write("[Main]\nLeft=40\nTop=40\nWidth=%d\nHeight=640\n[Shell]\nShellVisible=0\n" % width)
    paths = [s.write_file("dokument_%d.html" % i, "") for i in range(count)]
    p = s.start_mirex2(*paths)
    win = s.wait_window(MAIN + r".*dokument_%d\.html" % (count - 1), timeout=40, proc=p)
    s.focus(win)
    s.wait_active(MAIN)
    # The deferred loader's steps and the first paint of every tab row end before any picture.
    s.wait_still(win, "mirex2 to finish loading and painting its tabs")
    return p, win, paths


def window_and_editor(s, win, shot_name):
    """The window's geometry, a screenshot and the first row of the editor's text area."""
    x, y, w, h = s.geometry(win)
    shot = s.screenshot(os.path.join(s.root, shot_name))
    return x, y, w, h, shot, editor_top(s, shot, x + w // 2, y + h // 2, y)


def text_bands(s, shot, left, right, y_from, y_to):
    """The bands of rows holding dark (text) pixels between y_from and y_to, each as [top, bottom, count
    of dark pixels]; a row of tabs gives one band."""
    width = right - left
    area = pixels(shot, "%dx%d+%d+%d" % (width, y_to - y_from, left, y_from))
    bands = []
    for y in range(y_from, y_to):
        line = area[(y - y_from) * width:(y - y_from + 1) * width]
        dark = sum(1 for (r, g, b) in line if r < 110 and g < 110 and b < 110)
        if dark and bands and bands[-1][1] == y - 1:
            bands[-1][1] = y
            bands[-1][2] += dark
        elif dark:
            bands.append([y, y, dark])
    return bands


def test_a_chosen_tab_of_any_row_leaves_the_other_rows_drawn():
    with DesktopSession() as s:
        p, win, paths = start_with_documents(s, 11)
        x, y, w, h, shot, top = window_and_editor(s, win, "last.png")
        left = editor_left(s, shot, x + w // 2, top + 2)
        right = x + w - 4
        # The captions of the three rows, with the last document's tab (in the last row) chosen.
        reference = text_bands(s, shot, left, right, top - 100, top)[-3:]
        assert len(reference) == 3, reference
        for row, band in enumerate(reference):
            # The first tab of each row in turn; its row and every other keep their captions.
            s.click(left + 40, (band[0] + band[1]) // 2)
            s.wait_still(win, "mirex2 to draw the tabs after the click on row %d" % row)
            title = s.window_name(win)
            assert "dokument_10.html" not in title or row == 2, title
            shot = s.screenshot(os.path.join(s.root, "row%d.png" % row))
            if os.environ.get("DESKTOP_SHOTS"):
                s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-tab-row%d.png" % row))
            assert editor_top(s, shot, x + w // 2, y + h // 2, y) == top
            now = text_bands(s, shot, left, right, top - 100, top)[-3:]
            assert len(now) == 3, "rows of captions with a tab of row %d chosen: %s" % (row, now)
            for other, (was, got) in enumerate(zip(reference, now)):
                assert got[2] >= was[2] * 0.9, \
                    "with a tab of row %d chosen, row %d lost its captions (%d dark pixels, %d before)" % (
                        row, other, got[2], was[2])
        s.key("alt+F4")
        s.wait_exit(p, timeout=20)


def test_single_line_tabs_take_effect_when_the_options_close():
    with DesktopSession() as s:
        p, win, paths = start_with_documents(s, 11)
        x, y, w, h, shot, rows_top = window_and_editor(s, win, "rows.png")
        # Opcje > Ustawienia programu... from the keyboard.
        s.open_menu("alt+o", "the Opcje menu to open")
        s.key("Down", "Down", "Return", delay=0)
        s.wait_keyboard(r"^Ustawienia programu$", timeout=15)
        # The dialog opens with the keyboard on the first switch of "Ogólne"; the fourteenth is
        # " Zakładki zawsze w pojedynczej linii".
        s.key(*(["Tab"] * 13), delay=0.3)
        s.key("space", delay=0.3)
        s.key("Escape", delay=0.8)  # the dialog's close ("Zamknij", also Esc) applies what it shows
        s.wait_no_window(r"^Ustawienia programu$")
        s.wait_active(MAIN)
        s.wait_still(win, "mirex2 to lay its tabs out again after the options closed")
        shot = s.screenshot(os.path.join(s.root, "single.png"))
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-tabs-single-line.png"))
        single_top = editor_top(s, shot, x + w // 2, y + h // 2, y)
        # Three rows became one: the editor starts two rows higher.
        assert single_top < rows_top - 30, "the tabs still take %d pixels (before %d)" % (
            single_top - y, rows_top - y)
        s.key("alt+F4")
        s.wait_exit(p, timeout=20)


if __name__ == "__main__":
    run([test_click_a_tab_in_the_second_row_and_type, test_a_chosen_tab_of_any_row_leaves_the_other_rows_drawn,
         test_single_line_tabs_take_effect_when_the_options_close])
