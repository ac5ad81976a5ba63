"""mirex2's window as a user meets it from the first start: the status bar's panels show their whole
texts in the first start's window and share what is left in a narrower one; the window opens where it
was closed; the palette and entity windows open beside the editor; the note dialog, opened again, takes
what is typed; and with call tips on, typing the opener after a known word shows its tip."""
import glob
import os
import pwd
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, run  # noqa: E402
from test_mirex2_tab_rows import pixels  # noqa: E402

MAIN = r"^Mirex "


def ini_path(s):
    conf = os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2")
    os.makedirs(conf, exist_ok=True)
    return os.path.join(conf, "mirex2_%s.ini" % pwd.getpwuid(os.geteuid()).pw_name)


def write_ini(s, text):
    with open(ini_path(s), "w") as f:
        f.write(text)


def ini_value(s, section, key):
    current = None
    with open(ini_path(s), encoding="latin-1") as f:
        for line in f.read().splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
            elif current == section and line.split("=", 1)[0] == key:
                return line.split("=", 1)[1]
    return None


def started(s, *args):
    p = s.start_mirex2(*args)
    win = s.wait_window(MAIN, timeout=40, proc=p)
    s.focus(win, "mirex2's main window")
    s.wait_active(MAIN)
    s.wait_still(win, "mirex2 to finish loading")  # the deferred loader's steps
    return p, win


def close_main(s, p):
    s.key("alt+F4")
    s.wait_exit(p, timeout=20)


def dark(px):
    r, g, b = px
    return r < 110 and g < 110 and b < 110


def status_texts(s, win):
    """The ink widths of the document-size panel's text and of the caret panel's text: the size panel's
    text lies between the two last full-height frame lines of the status bar, the caret panel's after
    them."""
    x, y = s.origin(win)
    _, _, w, h = s.geometry(win)
    shot = s.screenshot(os.path.join(s.root, "status-%d.png" % w))
    band_top, band_h = y + h - 21, 18
    area = pixels(shot, "%dx%d+%d+%d" % (w, band_h, x, band_top))
    columns = [sum(1 for r in range(band_h) if dark(area[r * w + c])) for c in range(w)]
    frames = [c for c in range(w) if columns[c] >= band_h - 3]
    # Frame lines come in runs (a panel's left and right edge); the size panel's are the last two runs.
    runs = []
    for c in frames:
        if runs and c - runs[-1][1] <= 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    if len(runs) < 2:
        raise DesktopError("no framed size panel in the status bar: %s" % runs)
    left_edge, right_edge = runs[-2][1], runs[-1][0]
    # The frame's own top and bottom lines are no text: only the rows inside it count.
    inside = [r for r in range(band_h)
              if sum(1 for c in range(left_edge + 1, right_edge) if dark(area[r * w + c])) < (right_edge - left_edge) // 2]

    def ink(c_from, c_to):
        inked = [c for c in range(c_from, c_to) if any(dark(area[r * w + c]) for r in inside)]
        return (inked[-1] - inked[0] + 1) if inked else 0

    grip = w - 18  # the size grip's dots are not text
    found = ink(left_edge + 1, right_edge), ink(runs[-1][1] + 1, grip)
    print("status bar at %d pixels: frame runs %s, text widths %s" % (w, runs, found), flush=True)
    return found


def test_status_panels_whole_at_the_first_start_and_shared_when_narrower():
    widths = {}
    for width in (None, 1200, 380):
        with DesktopSession() as s:
            if width:
                write_ini(s, "[Main]\nWidth=%d\n" % width)
            page = s.write_file("a.html", "")
            p, win = started(s, page)
            _, _, w, h = s.geometry(win)
            s.click(w - 60, h // 2, win=win)  # in the editor
            s.key("ctrl+End")
            s.type_text("abcdefghij")  # "K: 11, W: 1" and "Rozmiar: 10 B (0,01 KB)"
            s.xdotool("mousemove", 0, 0)
            win = s.wait_window(MAIN, timeout=20, proc=p)  # still there (the program's end is reported)
            s.wait_still(win, "the status bar to show the typed text")
            _, _, w, h = s.geometry(win)
            if width is None:
                assert w == 740, "the first start's window is %d pixels wide" % w
            if os.environ.get("DESKTOP_SHOTS"):
                s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-status-%d.png" % w))
            widths[width] = status_texts(s, win)
            s.key("ctrl+s", delay=0.8)
            close_main(s, p)
    size_wide, caret_wide = widths[1200]
    size_first, caret_first = widths[None]
    assert size_wide > 60 and caret_wide > 30, widths
    # At the first start's 740 pixels every text is as whole as in a wide window.
    assert size_first == size_wide, "the size panel's text is cut: %d of %d pixels" % (size_first, size_wide)
    assert caret_first == caret_wide, "the caret panel's text is cut: %d of %d pixels" % (caret_first, caret_wide)
    # Narrower than all the panels: they give way together, the caret panel still shows.
    size_narrow, caret_narrow = widths[380]
    assert size_narrow > 20 and caret_narrow > 10, widths


def test_window_opens_where_it_was_closed():
    with DesktopSession() as s:
        p, win = started(s)
        first = s.origin(win)
        close_main(s, p)
        tops = [ini_value(s, "Main", "Top")]
        for _ in range(2):
            p, win = started(s)
            assert s.origin(win) == first, "the window moved from %s to %s" % (first, s.origin(win))
            close_main(s, p)
            tops.append(ini_value(s, "Main", "Top"))
        assert tops == ["30", "30", "30"], tops
        assert ini_value(s, "Shell", "ShellWidth") == "200", ini_value(s, "Shell", "ShellWidth")
        # Moved by the user: it opens there again, start after start.
        p, win = started(s)
        placed = s.origin(win)
        s.xdotool("windowmove", win, 120, 140)
        s.wait_until(lambda: s.origin(win) != placed, "the window to move")
        moved = s.wait_steady(lambda: s.origin(win), "the moved window's place")
        close_main(s, p)
        for _ in range(2):
            p, win = started(s)
            assert s.origin(win) == moved, "the window moved from %s to %s" % (moved, s.origin(win))
            close_main(s, p)


def assert_beside_the_editor(s, win, title):
    x, y = s.origin(win)
    _, _, w, h = s.geometry(win)
    tool = s.wait_window(title, timeout=15)
    tx, ty = s.origin(tool)
    _, _, tw, th = s.geometry(tool)
    # Inside the main window and below its menu bar and tool bars, within the screen.
    assert x <= tx and tx + tw <= x + w, (title, (tx, tw), (x, w))
    assert y + 60 <= ty and ty + th <= y + h, (title, (ty, th), (y, h))
    assert tx + tw <= s.width and ty + th <= s.height


def test_palette_and_entities_open_beside_the_editor():
    with DesktopSession() as s:
        # Shown at start by the configuration.
        write_ini(s, "[Main]\nShowPalette=1\nShowEntities=1\n")
        p, win = started(s)
        for title in (r"^Paleta kolorów$", r"^Encje$"):
            assert_beside_the_editor(s, win, title)
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-tool-windows.png"))
        close_main(s, p)
    with DesktopSession() as s:
        # Opened from the menu: XHTML > "Paleta kolorów..." (the last but one entry).
        p, win = started(s)
        s.open_menu("alt+x", "the XHTML menu to open")
        s.key("Up", "Up", "Return", delay=0)
        assert_beside_the_editor(s, win, r"^Paleta kolorów$")
        close_main(s, p)


def add_note(s, win, text):
    """" Dodaj" on the notes page, `text` typed into the note dialog and "Zapisz" clicked."""
    x, y = s.origin(win)
    s.click(x + 63, y + 148)  # " Dodaj", the first command of the notes page's bar
    note = s.wait_window(r"^Notatka", timeout=10)
    s.wait_active(r"^Notatka")
    s.wait_still(note, "the note dialog to show")
    s.type_text(text)
    nx, ny = s.origin(note)
    _, _, nw, nh = s.geometry(note)
    s.click(nx + nw - 131, ny + nh - 17)  # "Zapisz"
    s.wait_no_window(r"^Notatka")
    s.wait_active(MAIN)


def test_note_dialog_opened_again_takes_what_is_typed():
    with DesktopSession() as s:
        write_ini(s, "[Main]\nAutoShowToDo=1\nCenterNoteWindow=1\nAutoSaveINI=1\nAutoSaveToDo=1\n")
        p, win = started(s)
        add_note(s, win, "pierwsza")
        add_note(s, win, "druga")
        close_main(s, p)
        todo = glob.glob(os.path.join(s.env["XDG_CONFIG_HOME"], "mirex2", "*.todo"))
        assert todo, "no notes file"
        with open(todo[0], "rb") as f:
            notes = f.read().splitlines()
        assert len(notes) == 2, notes
        assert notes[0].endswith(b"\x01\x02pierwsza"), notes
        assert notes[1].endswith(b"\x01\x02druga"), notes


def test_call_tip_while_typing():
    with DesktopSession() as s:
        page = s.write_file("a.php", "")
        p, win = started(s, page)
        x, y = s.origin(win)
        _, _, w, h = s.geometry(win)
        s.click(x + w // 2 + 100, y + h // 2, win=None)
        s.key("ctrl+End")
        s.type_text("strlen")
        area = "%dx%d+%d+%d" % (w // 2, 70, x + w // 2 - 160, y + 150)

        def look(name):
            return pixels(s.screenshot(os.path.join(s.root, name)), area)

        def changed(a, b):
            return sum(1 for p, q in zip(a, b) if p != q)

        # Settled: two looks differ by no more than the blinking caret.
        def caret_only(a, b):
            return changed(a, b) < 100

        before = s.wait_steady(lambda: look("before.png"), "the typed word on the screen", same=caret_only)
        s.type_text("(")

        # The tip "strlen(tekst)" shows below the line: far more changes than the bracket pair typed.
        try:
            s.wait_until(lambda: changed(before, look("after.png")) > 400, "the call tip", timeout=10)
        except DesktopError:
            pass  # reported below with the count
        after = s.wait_steady(lambda: look("after.png"), "the call tip on the screen", same=caret_only)
        if os.environ.get("DESKTOP_SHOTS"):
            s.screenshot(os.path.join(os.environ["DESKTOP_SHOTS"], "mirex2-call-tip.png"))
        count = changed(before, after)
        assert count > 400, "no call tip appeared (%d pixels changed)" % count
        s.key("Escape", "ctrl+s", delay=0.8)
        close_main(s, p)


if __name__ == "__main__":
    run([test_status_panels_whole_at_the_first_start_and_shared_when_narrower, test_window_opens_where_it_was_closed,
         test_palette_and_entities_open_beside_the_editor, test_note_dialog_opened_again_takes_what_is_typed,
         test_call_tip_while_typing])
