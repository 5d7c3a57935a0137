"""The desktop portals in front of a real GNOME compositor: a headless
mutter with a virtual monitor, PipeWire and WirePlumber, xdg-desktop-portal
with only its GNOME backend, all on a private session bus of the test's
own. The portal's dialog is answered through the accessibility bus as a
person would: sharing gives the program's capture of the whole monitor,
Cancel gives the refusal's message and no capture, and a bus without any
portal gives its message at once."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from sway import in_private_tmp, poll

in_private_tmp() if __name__ == "__main__" else None
SCREENSHOT = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-screenshot"

TOOLS = ["mutter", "pipewire", "wireplumber", "dbus-daemon", "dbus-send",
         "/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-gnome"]
WIDTH, HEIGHT = 1280, 1024
# The portal's dialog speaks the accessibility bus; the system's Python has
# its bindings.
ANSWER = r"""
import sys, pyatspi
def find(node, wanted):
    if node is None: return None
    if wanted(node): return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), wanted)
        if found: return found
def act(node, name):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name: return actions.doAction(i)
app = find(pyatspi.Registry.getDesktop(0),
           lambda n: n.getRoleName() == "application" and n.name == "xdg-desktop-portal-gnome")
button = app and find(app, lambda n: n.getRoleName() == "push button" and sys.argv[1] in n.name)
if not button: sys.exit(3)
if sys.argv[1] == "Share":
    switch = find(app, lambda n: n.getRoleName() == "check box" and n.name == "Allow remote interaction")
    if switch and not switch.getState().contains(pyatspi.STATE_CHECKED): act(switch, "toggle")
act(button, "click")
"""


def skip_reason():
    if os.geteuid() != 0:
        return "a headless mutter needs root"
    missing = [tool for tool in TOOLS if not shutil.which(tool) and not os.access(tool, os.X_OK)]
    if missing:
        return "not installed: %s" % ", ".join(missing)
    if subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True).returncode != 0:
        return "not installed: python3-pyatspi"
    return None


class GnomeSession:
    """Every service of the session, started in order, each waited for."""

    def __init__(self, folder):
        self.processes = []
        self.folder = folder
        runtime = os.path.join(folder, "run")
        os.makedirs(runtime, mode=0o700)
        portals = os.path.join(folder, "portals")
        os.makedirs(portals)
        shutil.copy("/usr/share/xdg-desktop-portal/portals/gnome.portal", portals)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(XDG_RUNTIME_DIR=runtime, XDG_DESKTOP_PORTAL_DIR=portals, XDG_CURRENT_DESKTOP="GNOME",
                        XDG_SESSION_TYPE="wayland", HOME=folder, GTK_A11Y="atspi")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, env=self.env)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.start("pipewire")
        self.wait_for_file(os.path.join(runtime, "pipewire-0"))
        self.start("wireplumber")
        self.start("mutter", "--headless", "--virtual-monitor", "%dx%d" % (WIDTH, HEIGHT), "--wayland", "--no-x11")
        self.wait_for_file(os.path.join(runtime, "wayland-0"))
        self.wait_for_name("org.gnome.Mutter.ScreenCast")
        self.env["WAYLAND_DISPLAY"] = "wayland-0"
        self.start("/usr/libexec/xdg-desktop-portal-gnome")
        self.wait_for_name("org.freedesktop.impl.portal.desktop.gnome")
        self.start("/usr/libexec/xdg-desktop-portal")
        self.wait_for_name("org.freedesktop.portal.Desktop")

    def start(self, *command):
        log = open(os.path.join(self.folder, os.path.basename(command[0]) + ".log"), "wb")
        self.processes.append(subprocess.Popen(command, env=self.env, stdout=log, stderr=log))

    def wait_for_file(self, path):
        poll(lambda: os.path.exists(path), 30, path)

    def names(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                                capture_output=True, env=self.env, timeout=10)
        return result.stdout.decode()

    def wait_for_name(self, name):
        poll(lambda: '"%s"' % name in self.names(), 30, name)

    def answer(self, button):
        """Presses `button` of the portal's dialog once it shows."""
        def pressed():
            return subprocess.run(["/usr/bin/python3", "-c", ANSWER, button], env=self.env,
                                  capture_output=True, timeout=30).returncode == 0
        poll(pressed, 60, "the portal's dialog")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


@unittest.skipIf(skip_reason(), skip_reason())
class PortalDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.session = GnomeSession(cls.temp.name)

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()
        cls.temp.cleanup()

    def screenshot(self, env, answer=None):
        home = tempfile.mkdtemp(dir=self.temp.name)
        out = os.path.join(home, "shot.ppm")
        env = dict(env, QUILLON_DESKTOP="portal", QUILLON_HOME=home, QUILLON_PORTAL_ANSWER_SECONDS="60")
        process = subprocess.Popen([SCREENSHOT, out], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if answer:
            self.session.answer(answer)
        _, err = process.communicate(timeout=90)
        picture = open(out, "rb").read() if os.path.exists(out) else None
        settings = os.path.join(home, "脚本配置.ini")
        return process.returncode, err.decode(errors="replace"), picture, os.path.exists(settings)

    def test_shared_monitor_is_captured(self):
        code, err, picture, kept = self.screenshot(self.session.env, "Share")
        self.assertEqual(code, 0, err)
        header = picture.split(b"\n", 3)
        self.assertEqual(header[1], b"%d %d" % (WIDTH, HEIGHT))
        pixels = header[3]
        self.assertEqual(len(pixels), WIDTH * HEIGHT * 3)
        self.assertGreater(len(set(pixels[i:i + 3] for i in range(0, len(pixels), 3 * 997))), 4, "a blank capture")
        # GNOME's remote desktop portal keeps no grant: nothing is stored.
        self.assertFalse(kept)

    def test_refusal_leaves_a_message_and_no_capture(self):
        code, err, picture, _ = self.screenshot(self.session.env, "Cancel")
        self.assertNotEqual(code, 0)
        self.assertIn("用户拒绝", err)
        self.assertIsNone(picture)

    def test_without_a_portal_the_reason_comes_at_once(self):
        # A bus that starts no service on demand, so no portal either.
        config = os.path.join(self.temp.name, "bare-bus.conf")
        with open(config, "w") as f:
            f.write('<busconfig><type>session</type><listen>unix:tmpdir=%s</listen>'
                    '<policy context="default"><allow send_destination="*"/><allow own="*"/></policy>'
                    '</busconfig>' % self.temp.name)
        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, env=self.session.env)
        try:
            env = dict(self.session.env, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().decode().strip())
            started = time.monotonic()
            code, err, picture, _ = self.screenshot(env)
            self.assertNotEqual(code, 0)
            self.assertIn("桌面门户", err)
            self.assertIsNone(picture)
            self.assertLess(time.monotonic() - started, 60)
        finally:
            bus.terminate()
            bus.wait(timeout=10)


if __name__ == "__main__":
    unittest.main()
