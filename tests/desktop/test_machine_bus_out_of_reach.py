"""A machine with a session message bus: a password kept for a page opened from the web never reaches the
bus, so nothing the machine has installed for a keyring (a wallet daemon and the window it opens to ask for
its own password) is started for a test; quorin says instead that the password was not stored. The bus
here is one the test starts, whose every service only notes that it was asked for."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from desktop import QUORIN_MAIN, DesktopSession, need, run  # noqa: E402
from test_password_box import keep_passwords  # noqa: E402

# The names a keyring client or the toolkit asks a session bus for.
SERVICES = ("org.kde.kwalletd5", "org.kde.kwalletd6", "org.freedesktop.secrets", "org.a11y.Bus",
            "org.freedesktop.portal.Desktop")

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%(folder)s</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%(services)s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def machine_bus(folder):
    """A session bus whose services each note their name in started.log when the bus starts them: the
    bus process and its address."""
    services = os.path.join(folder, "services")
    os.makedirs(services)
    log = os.path.join(folder, "started.log")
    for name in SERVICES:
        script = os.path.join(folder, name + ".sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\necho %s >> '%s'\n" % (name, log))
        os.chmod(script, 0o755)
        with open(os.path.join(services, name + ".service"), "w") as f:
            f.write("[D-BUS Service]\nName=%s\nExec=%s\n" % (name, script))
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG % {"folder": folder, "services": services})
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return bus, bus.stdout.readline().strip(), log


def test_keeping_a_password_reaches_no_bus_of_the_machine():
    need("dbus-daemon")
    folder = os.path.join(os.environ.get("TMPDIR", "/tmp"), "machine-bus.%d" % os.getpid())
    os.makedirs(folder)
    bus, address, started = machine_bus(folder)
    saved = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address  # the machine's bus, as a session on it has
    try:
        assert address, "the test's bus gave no address"
        with DesktopSession() as s:
            base = s.serve(lambda handler: (200, b"<p>page</p>\n"))
            # A first run writes the settings; passwords are kept from the second on.
            p = s.start_quorin()
            s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
            s.dismiss_startup_windows()
            s.focus(s.wait_window(QUORIN_MAIN, proc=p), "quorin's main window")
            s.key("alt+F4")
            s.wait_exit(p, timeout=30)
            keep_passwords(s.path("config", "Orvane", "registry.db"))

            p = s.start_quorin()
            s.wait_window(QUORIN_MAIN, timeout=40, proc=p)
            s.dismiss_startup_windows()
            s.focus(s.wait_window(QUORIN_MAIN, proc=p), "quorin's main window")
            s.key("ctrl+shift+o")
            s.wait_keyboard(r"^Open From the Web$", timeout=15, proc=p)
            s.key("ctrl+a")
            s.type_text(base + "/page.html")
            s.key("alt+s", "alt+u")
            s.type_text("me")
            s.key("alt+p")
            s.type_text("secret")
            s.key("Return")
            s.wait_keyboard(r"Password Not Stored", timeout=30, proc=p)
            s.key("Return")
            s.wait_no_window(r"Password Not Stored")
            assert p.poll() is None, "quorin ended:\n" + s.log(p)
        if os.path.exists(started):
            with open(started) as f:
                raise AssertionError("the machine's bus started %s for the test" % f.read().split())
    finally:
        if saved is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = saved
        bus.terminate()
        bus.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run([test_keeping_a_password_reaches_no_bus_of_the_machine])
