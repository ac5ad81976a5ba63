"""Both programs under a dark desktop palette (the desktop's colour scheme read by Qt itself, as under a
dark Plasma theme): the text of each editor stands out from its paper, and so does a dialog's text from
the dialog's own background. Read from screenshot pixels: the editor's paper is the commonest colour of
a box in the middle of the text, its text the commonest colour of the rest; a dialog's background is its
commonest colour, and its text the colours that letters leave on it."""
import os
import re
import sys
import time
from collections import Counter

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopError, DesktopSession, Limit, run  # noqa: E402

# Breeze Dark's colours: dark grey windows and views, light grey text.
KDEGLOBALS = """[General]
ColorScheme=BreezeDark
[KDE]
widgetStyle=Fusion
[Colors:Window]
BackgroundNormal=32,35,38
BackgroundAlternate=49,54,59
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177
[Colors:View]
BackgroundNormal=20,22,24
BackgroundAlternate=29,31,34
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177
ForegroundLink=29,153,243
ForegroundVisited=155,89,182
[Colors:Button]
BackgroundNormal=41,44,48
ForegroundNormal=252,252,252
ForegroundInactive=161,169,177
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[Colors:Tooltip]
BackgroundNormal=41,44,48
ForegroundNormal=252,252,252
"""

DARK_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5", "KDE_FULL_SESSION": "true"}

# Plain text only: in an HTML page, text outside every tag is the lexer's plain-text style.
TEXT = "".join("Heavy lines of plain HHHH MMMM text number %02d for the paper and ink test, "
               "wide enough to cross the whole editor from its left margin to its right edge %s\n"
               % (i, "W" * 60) for i in range(60))


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def colours(pic, x0, y0, x1, y1):
    return Counter(pic.at(x, y) for y in range(y0, y1) for x in range(x0, x1))


def paper_and_ink(pic, box):
    """The commonest colour of the box (the paper) and the letters' colour: of the other colours that
    cover a fair share of the box (the letters' cores, not the shades their edges blend), the one that
    stands out most from the paper."""
    counts = colours(pic, *box)
    (paper, _n), = counts.most_common(1)
    area = (box[2] - box[0]) * (box[3] - box[1])
    cores = [c for c, n in counts.items() if c != paper and n >= area // 1000]
    if not cores:
        raise DesktopError("no text in the box %s: only %s" % (box, counts.most_common(3)))
    return paper, max(cores, key=lambda c: contrast(c, paper))


def check_editor(s, win, what):
    pic = s.pixels(win)
    w, h = pic.width, pic.height
    # Right of the middle: the text, clear of the side panel and the line numbers.
    box = (int(w * 0.62), int(h * 0.30), int(w * 0.90), int(h * 0.55))
    paper, ink = paper_and_ink(pic, box)
    ratio = contrast(paper, ink)
    print("%s: paper %s, text %s, contrast %.1f:1" % (what, paper, ink, ratio))
    assert ratio >= 4.5, "%s's text %s on its paper %s: contrast %.1f:1" % (what, ink, paper, ratio)


def check_dialog(s, win, what):
    """The dialog's own background follows the dark palette, and text on it reads at 4.5:1 or more."""
    pic = s.pixels(win)
    counts = colours(pic, 0, 0, pic.width, pic.height)
    (background, _n), = counts.most_common(1)
    assert luminance(background) < 0.1, "%s's background %s is not the dark palette's" % (what, background)
    inks = [c for c, n in counts.items() if n >= 15 and contrast(c, background) >= 4.5]
    print("%s: background %s, %d colours of readable text" % (what, background, len(inks)))
    assert inks, "%s: nothing on its background %s reads at 4.5:1 (commonest: %s)" % (
        what, background, counts.most_common(6))


def dark_session():
    s = DesktopSession()
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "kdeglobals"), "w") as f:
        f.write(KDEGLOBALS)
    s.env.update(DARK_ENV)
    return s


def test_mirex2_dark():
    s = dark_session()
    with s:
        page = s.write_file("plain.html", TEXT)
        p = s.start_mirex2(page)
        win = s.wait_window(r"^Mirex .*plain\.html", timeout=60, proc=p)
        s.dismiss_startup_windows()
        s.focus(win, "mirex2's main window")
        check_editor(s, win, "mirex2's editor")
        s.key("F4", delay=1.0)  # the code page dialog
        dialog = s.wait_keyboard(r"^Kodowanie$", timeout=20, proc=p)
        s.screenshot(os.path.join(s.root, "mirex2-dark.png"))
        check_dialog(s, dialog, "mirex2's code page dialog")
        s.key("Escape", delay=0.5)
        s.wait_no_window(r"^Kodowanie$")


def notice_colours(s, win, timeout=30):
    """The status bar notice's paper and ink, once the notice is painted: on a busy machine the
    picture can come before the bar has drawn its text."""
    wait = Limit(timeout)
    while True:
        pic = s.pixels(win)
        try:
            return paper_and_ink(pic, (int(pic.width * 0.6), pic.height - 22, pic.width - 30, pic.height - 4))
        except DesktopError as e:
            if not wait.running():
                raise DesktopError("waited %.0fs for the status bar's notice: %s" % (wait.waited, e))
            time.sleep(0.3)


def test_quorin_dark():
    s = dark_session()
    with s:
        page = s.write_file("plain.html", TEXT)
        p = s.start_quorin(page)
        win = s.wait_window(r"^Tagsmith.*plain\.html", timeout=60, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"^Tagsmith")
        check_editor(s, win, "quorin's editor")
        # The status bar's notice ("Opened ..." in green) on the bar's dark grey: its right part.
        paper, ink = notice_colours(s, win)
        print("quorin's status notice: background %s, text %s, contrast %.1f:1" % (paper, ink, contrast(paper, ink)))
        assert contrast(paper, ink) >= 4.5, "quorin's status notice %s on %s" % (ink, paper)
        s.key("ctrl+g", delay=1.0)  # the Go to Line form
        dialog = s.wait_keyboard(r"Go to|Line", timeout=20, proc=p)
        check_dialog(s, dialog, "quorin's Go to Line form")
        s.key("Escape", delay=0.5)


if __name__ == "__main__":
    run([test_mirex2_dark, test_quorin_dark])
