"""Menu items where a user looks for them: Tools > "Edit with TextWright Studio/TextWright" and "Validate Style
Sheet with Stylewell" (each says so when the program is missing), Help > "Copy Program Info to Clipboard"."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

MAIN = r"^Tagsmith Lite"


def chosen(s, menu_key, item_key, title):
    """The item under the menu's Alt key and the item's letter brings up the box of that title."""
    s.open_menu(menu_key, "the menu under %s to open" % menu_key)
    s.key(item_key, delay=0)
    s.wait_keyboard(title, timeout=15)
    s.key("Return", delay=0)
    s.wait_no_window(title, timeout=10)
    s.wait_active(MAIN)


def test_tools_and_help_items_in_their_menus():
    with DesktopSession() as s:
        page = s.write_file("style.css", "p { color: red; }\n")
        p = s.start_quorin(page)
        s.wait_window(r"^Tagsmith", timeout=40, proc=p)
        s.dismiss_startup_windows()
        win = s.wait_window(MAIN, timeout=20, proc=p)
        s.focus(win, "quorin's main window")
        s.wait_active(MAIN)
        s.wait_still(win, "quorin to settle after its start")
        chosen(s, "alt+o", "e", r"TextWright/TextWright Studio Not Found")
        chosen(s, "alt+o", "s", r"Stylewell Not Found")
        chosen(s, "alt+h", "i", r"Information Copied")
        assert p.poll() is None, s.log(p)


if __name__ == "__main__":
    run([test_tools_and_help_items_in_their_menus])
