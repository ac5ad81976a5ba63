"""quorin: Ctrl+P with the keyboard in the (empty) message window below the text prints the current
document: the print dialog comes for it, and printing it (no printer here: to a PDF file beside it)
writes the page's text."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, run  # noqa: E402

PAGE = "<html>\n<head><title>Printed</title></head>\n<body>\n<p>Printed from the message window</p>\n</body>\n</html>\n"


def test_ctrl_p_in_message_window_prints_the_document():
    with DesktopSession() as s:
        page = s.write_file("printed.html", PAGE)
        p = s.start_quorin(page)
        win = s.wait_window(r"^Tagsmith.*printed\.html", timeout=60, proc=p)
        s.dismiss_startup_windows()
        s.wait_active(r"^Tagsmith")
        # The message window is the strip under the text, above the status bar; a click puts the keyboard
        # there, as a user's would.
        w, h = s.geometry(win)[2:4]
        s.click(w // 2, h - 60, win=win)
        s.key("ctrl+p", delay=1.0)
        s.wait_keyboard(r"^Print$", timeout=20, proc=p)
        s.key("Return", delay=1.0)
        pdf = os.path.join(os.path.dirname(page), "printed.pdf")
        s.wait_file(pdf, lambda data: data.startswith(b"%PDF") and data.rstrip().endswith(b"%%EOF"), timeout=30)
        if shutil.which("pdftotext"):
            text = subprocess.run(["pdftotext", pdf, "-"], stdout=subprocess.PIPE, text=True).stdout
            assert "Printed from the message window" in text, "the PDF holds: %r" % text[:300]


if __name__ == "__main__":
    run([test_ctrl_p_in_message_window_prints_the_document])
