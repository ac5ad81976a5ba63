"""The desktop session's input and what it reads back: keys, typing, clicks and drags, dropped files,
the pixels of the screen and of windows, and the waits on what they show."""
import os
import re
import subprocess
import time

from desktop_base import SLOWDOWN, DesktopError, Limit, need


class DesktopInput:
    """Input and screen reading of a DesktopSession (mixed into it)."""

    # ---------------------------------------------------------------- input
    def key(self, *keys, delay=0.15):
        """Real key presses (xdotool key names: ctrl+s, Return, Escape, alt+f ...) to the focused window."""
        self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)
        time.sleep(delay * SLOWDOWN)

    def _map_letters(self, text):
        """Letters the keyboard map lacks get keys of their own for the whole session. Left to itself,
        xdotool binds such a letter to a spare key for the one press and takes the binding back at once;
        a program that reads the map late (a busy machine) then sees another letter or none."""
        wanted = sorted({c for c in text if ord(c) > 126} - self._mapped)
        if not wanted:
            return
        need("xmodmap")
        if not hasattr(self, "_spare"):
            self._spare = 255
        lines = []
        for c in wanted:
            lines.append("keycode %d = U%04X" % (self._spare, ord(c)))
            self._spare -= 1
        subprocess.run(["xmodmap", "-"], input="\n".join(lines) + "\n", env=self.env, text=True,
                       check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._mapped |= set(wanted)

    def type_text(self, text, delay=0.2):
        self._map_letters(text)
        self.xdotool("type", "--clearmodifiers", "--delay", "30", text)
        time.sleep(delay * SLOWDOWN)

    def click(self, x, y, button=1, win=None):
        if win is not None:
            self.xdotool("mousemove", "--window", win, "--sync", x, y)
        else:
            self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)
        time.sleep(0.2)

    def double_click(self, x, y, win=None):
        if win is not None:
            self.xdotool("mousemove", "--window", win, "--sync", x, y)
        else:
            self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", "--repeat", "2", "--delay", "80", 1)
        time.sleep(0.2)

    def drag(self, x1, y1, x2, y2, steps=12):
        """A left-button drag from one screen point to another, moved in small steps as a hand would."""
        self.xdotool("mousemove", "--sync", x1, y1)
        self.xdotool("mousedown", 1)
        time.sleep(0.15)
        for i in range(1, steps + 1):
            self.xdotool("mousemove", "--sync", x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
            time.sleep(0.03)
        time.sleep(0.15)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)

    def pixels(self, win=None):
        """The window's (or the whole screen's) pixels as a Picture, read through ImageMagick's import."""
        need("import")
        out = subprocess.run(["import", "-window", str(win) if win else "root", "-depth", "8", "ppm:-"], env=self.env,
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return Picture(out)

    def origin(self, win):
        """Where the window's client area really lies on the screen (xwininfo's absolute corner; under a
        reparenting window manager getwindowgeometry counts the frame's offset twice)."""
        need("xwininfo")
        out = subprocess.run(["xwininfo", "-id", str(win)], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
        x = re.search(r"Absolute upper-left X:\s*(-?\d+)", out)
        y = re.search(r"Absolute upper-left Y:\s*(-?\d+)", out)
        if not x or not y:
            raise DesktopError("no position for window %s" % win)
        return int(x.group(1)), int(y.group(1))

    def window_pixels(self, win):
        """The window's client area as a Picture, with its screen position: (picture, x, y)."""
        x, y = self.origin(win)
        return self.pixels(win), x, y

    def highlight_bands(self, win, share=0.5):
        """Rows of a list's selection colour across the window (a selected row that is as wide as the
        list): [(top, bottom)] in screen coordinates, from the top down. A selected row is told by its
        blue, saturated highlight, which nothing else of the programs paints that wide."""
        pic, wx, wy = self.window_pixels(win)
        bands, start = [], None
        for y in range(pic.height):
            row = pic.data[y * pic.width * 3:(y + 1) * pic.width * 3]
            blue = sum(1 for i in range(0, len(row), 3) if row[i + 2] > row[i] + 60 and row[i + 2] > row[i + 1] + 20)
            if blue >= share * pic.width:
                start = y if start is None else start
            elif start is not None:
                bands.append((wy + start, wy + y - 1))
                start = None
        if start is not None:
            bands.append((wy + start, wy + pic.height - 1))
        return bands

    def changed_runs(self, before, after, min_run=30, gap=15):
        """Where two pictures of one window differ along a row: {y: [(x0, x1)]} in picture coordinates,
        changed pixels less than gap apart joined, only runs of at least min_run pixels (a control that
        changed its look, text on it included; not a blinking caret)."""
        runs = {}
        w = min(before.width, after.width)
        for y in range(min(before.height, after.height)):
            a = before.data[y * before.width * 3:y * before.width * 3 + w * 3]
            b = after.data[y * after.width * 3:y * after.width * 3 + w * 3]
            if a == b:
                continue
            xs = [x for x in range(w) if a[x * 3:x * 3 + 3] != b[x * 3:x * 3 + 3]]
            found, x0, last = [], xs[0], xs[0]
            for x in xs[1:] + [None]:
                if x is not None and x - last < gap:
                    last = x
                    continue
                if last - x0 + 1 >= min_run:
                    found.append((x0, last))
                if x is not None:
                    x0 = last = x
            if found:
                runs[y] = found
        return runs

    def wait_still(self, win, what="the window to stop changing", timeout=30, interval=0.5):
        """Waits until two pictures of the window taken interval seconds apart show no change but a
        blinking caret's (see changed_runs): what it shows is painted and the program's work on it done.
        The last picture."""
        wait = Limit(timeout)
        before = self.pixels(win)
        while True:
            time.sleep(interval)
            after = self.pixels(win)
            if (after.width, after.height) == (before.width, before.height) and not self.changed_runs(before, after):
                return after
            if not wait.running():
                raise DesktopError("waited %.0fs for %s; it still changes" % (wait.waited, what))
            before = after

    def wait_until(self, predicate, what, timeout=15, interval=0.1):
        """Polls predicate until it returns something true, and returns that; what says what the test waits
        for when it gives up."""
        wait = Limit(timeout)
        while True:
            got = predicate()
            if got:
                return got
            if not wait.running():
                raise DesktopError("waited %.0fs for %s; it never came; windows: %s"
                                   % (wait.waited, what, self.all_titles()))
            time.sleep(interval)

    def wait_answering_tips(self, predicate, what, timeout=20):
        """Waits for predicate as wait_until does, and meanwhile closes every tip window that comes (the
        note a first use of a feature shows) with Enter, each once it has the keyboard: an Enter sent
        before would go to the window behind it."""
        def answered():
            got = predicate()
            if got:
                return got
            for tip in self.windows(r"^Tip$"):
                if self.activate(tip):
                    self.key("Return", delay=0.3)
            return None

        return self.wait_until(answered, what, timeout=timeout, interval=0.2)

    def wait_steady(self, read, what, timeout=15, interval=0.5, same=lambda a, b: a == b):
        """Reads read() until two reads interval seconds apart agree (a window placed, a picture painted, a
        value no longer changing), and returns that value; what says what the test waits for; same says
        when two reads agree (a picture with a blinking caret in it agrees with itself less strictly)."""
        wait = Limit(timeout)
        before = read()
        while True:
            time.sleep(interval)
            after = read()
            if same(before, after):
                return after
            if not wait.running():
                raise DesktopError("waited %.0fs for %s to settle; it still changes (last %r)"
                                   % (wait.waited, what, after if not isinstance(after, bytes) else len(after)))
            before = after

    def wait_changed(self, before, what, win=None, timeout=15):
        """Waits until the window's (or the whole screen's) picture differs from before by more than a
        blinking caret (see changed_runs): for what shows without a title of its own (an open menu, a
        panel that comes in). The changed picture."""
        seen = []

        def changed():
            seen[:] = [self.pixels(win)]
            return self.changed_runs(before, seen[0])

        self.wait_until(changed, what, timeout=timeout, interval=0.2)
        return seen[0]

    def drop_files(self, paths, x, y):
        """Drops files at a screen point as another program does: a small helper client starts a real drag
        of their file URLs when the button goes down on it, the pointer moves there and the button comes up.
        True when the drop was taken."""
        helper = os.environ.get("DESKTOP_DRAGSOURCE")
        if not helper or not os.path.exists(helper):
            raise DesktopError("DESKTOP_DRAGSOURCE is not set to the built drag source (the tests' CMake sets it)")
        source = self.start([helper] + list(paths))
        win = self.wait_window(r"^Drag source$", proc=source)
        self.activate(win)
        sx, sy = self.origin(win)
        _, _, sw, sh = self.geometry(win)
        self.xdotool("mousemove", "--sync", sx + sw // 2, sy + sh // 2)
        self.xdotool("mousedown", 1)
        time.sleep(0.4)
        steps = 16
        for i in range(1, steps + 1):
            self.xdotool("mousemove", "--sync", sx + sw // 2 + (x - sx - sw // 2) * i // steps,
                         sy + sh // 2 + (y - sy - sh // 2) * i // steps)
            time.sleep(0.05)
        time.sleep(0.4)
        self.xdotool("mouseup", 1)
        return self.wait_exit(source, timeout=15) == 0

    def screenshot(self, path):
        """The whole screen as a PNG (ImageMagick's import), for the test's artefacts."""
        need("import")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


class Picture:
    """An RGB picture read from a binary PPM: width, height and the colour of each pixel."""

    def __init__(self, ppm):
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise DesktopError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:pos + 1 + self.width * self.height * 3]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y):
        return [self.at(x, y) for x in range(self.width)]

    def column(self, x):
        return [self.at(x, y) for y in range(self.height)]
