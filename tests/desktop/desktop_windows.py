"""The desktop session's windows: finding them by caption, waiting for them, their state and focus,
the menus open, the stacking order and the windows a program shows on its first start."""
import re
import subprocess
import time

from desktop_base import DesktopError, Limit, limit, need


class DesktopWindows:
    """Windows of a DesktopSession (mixed into it)."""

    # ---------------------------------------------------------------- windows
    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and r.returncode != 0:
            raise DesktopError("xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout.strip()

    def windows(self, title_regex):
        out = self.xdotool("search", "--onlyvisible", "--name", title_regex, check=False)
        return [int(w) for w in out.split()] if out else []

    def window_name(self, win):
        return self.xdotool("getwindowname", win, check=False)

    def wait_window(self, title_regex, timeout=30, proc=None):
        """The first visible window whose title matches, once it is mapped."""
        wait = Limit(timeout)
        while wait.running():
            if proc is not None and proc.poll() is not None:
                raise DesktopError("the program ended (exit %s) before a window %r showed:\n%s"
                                   % (proc.returncode, title_regex, self.log(proc)))
            found = self.windows(title_regex)
            if found:
                return found[-1]
            time.sleep(0.1)
        raise DesktopError("no window %r within %.0fs; windows: %s%s" % (
            title_regex, wait.waited, self.all_titles(), self._state(proc)))

    def _state(self, proc):
        """What a program that never showed what a test waited for was doing: its state and what it
        waits in (from /proc), and the end of its log."""
        if proc is None:
            return ""
        try:
            with open("/proc/%d/stat" % proc.pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/wchan" % proc.pid) as f:
                state += ", waiting in " + (f.read().strip() or "nothing")
        except OSError:
            state = "unknown"
        # Only printable text: a stray control byte in a program's log can cut the report short.
        text = "".join(c if c.isprintable() or c in "\n\t" else "?" for c in self.log(proc))
        return "\nthe program (state %s) wrote:\n%s" % (state, text)

    def wait_no_window(self, title_regex, timeout=15):
        wait = Limit(timeout)
        while wait.running():
            if not self.windows(title_regex):
                return
            time.sleep(0.1)
        raise DesktopError("window %r still shown after %.0fs; windows: %s" % (title_regex, wait.waited,
                                                                                 self.all_titles()))

    def wait_title(self, win, predicate, what, timeout=15):
        """The window's title once predicate accepts it (what says what the test waits for)."""
        wait = Limit(timeout)
        title = self.window_name(win)
        while wait.running():
            title = self.window_name(win)
            if predicate(title):
                return title
            time.sleep(0.1)
        raise DesktopError("the window's title never showed %s within %.0fs; last title: %r"
                           % (what, wait.waited, title))

    def all_titles(self):
        out = self.xdotool("search", "--onlyvisible", "--name", ".", check=False)
        return [self.window_name(w) for w in out.split()] if out else []

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False)
        return int(out) if out else 0

    def active_title(self):
        w = self.active_window()
        return self.window_name(w) if w else ""

    def wait_active(self, title_regex, timeout=15):
        wait = Limit(timeout)
        while wait.running():
            if re.search(title_regex, self.active_title() or ""):
                return self.active_window()
            time.sleep(0.1)
        raise DesktopError("window %r never became active within %.0fs; active: %r; windows: %s" % (
            title_regex, wait.waited, self.active_title(), self.all_titles()))

    def activate(self, win, timeout=5):
        """Makes win the active window and waits until the window manager says it is: a window that maps
        late (a notice on a loaded machine) can otherwise take the focus after this returns, and the next
        key would go to it. True when win became active."""
        wait = Limit(timeout)
        while True:
            self.xdotool("windowactivate", "--sync", win, check=False)
            time.sleep(0.2)
            if str(self.active_window()) == str(win):
                return True
            if not wait.running():
                return False
            time.sleep(0.3)

    def focus(self, win, what=None, timeout=5):
        """Makes win the active window (see activate) and gives up with what it waited for when the
        window manager never makes it so: keys sent to a window that lacks the keyboard go to the
        window behind it."""
        if not self.activate(win, timeout=timeout):
            raise DesktopError("%s never got the keyboard within %.0fs; active: %r; windows: %s" % (
                what or "window %s (%r)" % (win, self.window_name(win)), limit(timeout),
                self.active_title(), self.all_titles()))
        return win

    def wait_keyboard(self, title_regex, timeout=30, proc=None):
        """The first visible window whose title matches, once it is shown and has the keyboard: the wait
        before keys for a window that has just come (a dialog, a box, a find window). A window that comes
        up without the keyboard is made active, as a user's click on it would."""
        win = self.wait_window(title_regex, timeout=timeout, proc=proc)
        try:
            return self.wait_active(title_regex, timeout=min(timeout, 5))
        except DesktopError:
            shown = self.windows(title_regex)
            return self.focus(shown[-1] if shown else win, "window %r" % title_regex)

    def menus(self):
        """The pop-up menus shown now (a menu bar's menu, a submenu, a context menu), as window ids: the
        programs' top-level windows that are mapped past the window manager (override-redirect), as a
        menu is, other than tool tips. (The menu type is not told by the window's type alone: a menu
        shown again in a new native window is marked a normal window.)"""
        need("xwininfo", "xprop")
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        found = []
        for line in out.splitlines():
            # 0x40001e "quorin": ("quorin" "quorin")  359x356+240+59  +240+59; a window manager's own
            # windows and the programs' hidden helpers have no class or a 1x1 size.
            m = re.match(r'\s*(0x[0-9a-f]+) .*\("[^"]+" "[^"]+"\)\s+(\d+)x(\d+)', line)
            if not m or int(m.group(2)) < 8 or int(m.group(3)) < 8:
                continue
            info = subprocess.run(["xwininfo", "-id", m.group(1)], env=self.env, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if "IsViewable" not in info or not re.search(r"Override Redirect State:\s*yes", info):
                continue
            kind = subprocess.run(["xprop", "-id", m.group(1), "_NET_WM_WINDOW_TYPE"], env=self.env, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if "TOOLTIP" not in kind and "NOTIFICATION" not in kind:
                found.append(int(m.group(1), 16))
        return found

    def wait_menu(self, what="a menu to open", count=1, timeout=15):
        """Waits until count menus are open at once (2: a menu and its submenu), so that the keys that
        follow go to the menu rather than to the window under it. The menus' ids."""
        return self.wait_until(lambda: (lambda shown: shown if len(shown) >= count else None)(self.menus()),
                               what, timeout=timeout, interval=0.1)

    def open_menu(self, keys, what, count=1, timeout=15):
        """Presses keys (a menu's Alt key, a key that opens a submenu) and waits for the menu they open."""
        self.key(*keys if isinstance(keys, (tuple, list)) else (keys,), delay=0)
        return self.wait_menu(what, count=count, timeout=timeout)

    def stacking(self):
        """The managed windows from the bottom of the stack to its top, as the window manager keeps them."""
        need("xprop")
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=self.env, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()] if "#" in out else []

    def is_above(self, upper, lower):
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def dismiss_startup_windows(self, timeout=10):
        """Closes the start-up tip window (the first window a fresh home shows) with its OK button (the
        default button: Enter), if it comes; True when one was closed."""
        wait = Limit(timeout)
        while wait.running():
            tips = self.windows(r"^Tip")
            if tips:
                # Enter only while the tip is the active window: on a loaded machine the tip can close
                # late, and an Enter sent after it has gone lands in the editor (a changed document
                # then asks to be saved when the test closes the program).
                for attempt in range(3):
                    tips = self.windows(r"^Tip")
                    if not tips:
                        break
                    if not self.activate(tips[-1]):
                        continue
                    self.key("Return")
                    try:
                        # A program busy with a big page at its start takes the Enter late: the wait
                        # ends when the tip goes, and a second Enter only follows a long silence.
                        self.wait_no_window(r"^Tip", timeout=10)
                        break
                    except DesktopError:
                        pass
                else:
                    if self.windows(r"^Tip"):
                        raise DesktopError("the tip window does not close: %s" % self.all_titles())
                time.sleep(0.3)
                return True
            time.sleep(0.1)
        return False

    def geometry(self, win):
        out = self.xdotool("getwindowgeometry", "--shell", win)
        vals = dict(l.split("=", 1) for l in out.splitlines() if "=" in l)
        return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])
