"""The desktop portals in front of a real GNOME compositor: a headless
mutter with two virtual monitors side by side, the second at scale 2 in
logical layout, PipeWire and WirePlumber, xdg-desktop-portal with only its
GNOME backend, all on a private session bus of the test's own. The
portal's dialog is answered through the accessibility bus as a person
would: sharing both monitors gives the program's capture of the whole
layout, each monitor's window exactly where the layout has it; Cancel gives
the refusal's message and no capture, and a bus without any portal gives
its message at once. With remote interaction allowed, quillon-run clicks
found places of native windows (the Wayland probe, fullscreen on each
monitor, drawn at the monitor's scale), presses keys with Shift, types
ASCII as keysyms and pastes the characters the keymap lacks through
XWayland's clipboard. A screen cast without a remote desktop keeps the
user's grant. xdg-desktop-portal-wlr in front of a headless sway casts
its output; input then goes through sway's virtual devices."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import bmp
import edb
import sway
from dmabuf_hint import DmabufHint
from sway import Sway, WaylandProbe, in_private_tmp, poll

in_private_tmp() if __name__ == "__main__" else None
PROBE = sys.argv.pop(1) if len(sys.argv) > 4 else "wayland_probe"
RUN = sys.argv.pop(1) if len(sys.argv) > 3 else "quillon-run"
SCREENSHOT = sys.argv.pop(1) if len(sys.argv) > 2 else "quillon-screenshot"
SEAT_PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "wayland_seat"
WLR_PORTAL = "/usr/libexec/xdg-desktop-portal-wlr"

TOOLS = ["mutter", "pipewire", "wireplumber", "dbus-daemon", "dbus-send",
         "/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-gnome"]
# Each monitor: its mode, its scale, and so its size in the layout; the
# second stands right of the first.
MONITORS = ((1280, 1024, 1), (1920, 1200, 2))
WIDTH, HEIGHT = 1280 + 1920 // 2, 1024
SECOND_LEFT = 1280
# A probe on each monitor shows a 320 x 200 noise picture at the monitor's
# origin; the picture searched for is its 24 x 16 part at (70, 50).
PICTURE_AT = (70, 50)
PICTURE_SIZE = (24, 16)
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
    # With several monitors the dialog lists them: every one is chosen.
    monitors = find(app, lambda n: n.getRoleName() == "list" and n.childCount and
                    n.getChildAtIndex(0).name != "Allow remote interaction")
    if monitors:
        for i in range(monitors.childCount): monitors.querySelection().selectChild(i)
act(button, "click")
"""

# A headless mutter's seat has a keyboard only while some input device
# exists, and each run's remote desktop session makes and ends its own: a
# window would bind its keyboard only after the run's first keys went. This
# session of mutter's own, held for the whole test, stands for the keyboard
# a real seat has; it asks nobody. Its devices come with their first event:
# it taps Shift, and writes the file named once it holds.
MUTTER_SEAT = r"""
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
def call(path, interface, member, answer=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, member, None,
                         answer and GLib.VariantType(answer), 0, 10000, None)
path = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", "(o)").unpack()[0]
call(path, "org.gnome.Mutter.RemoteDesktop.Session", "Start")
for pressed in (True, False):
    bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, "org.gnome.Mutter.RemoteDesktop.Session",
                  "NotifyKeyboardKeycode", GLib.Variant("(ub)", (42, pressed)), None, 0, 10000, None)
open(sys.argv[1], "w").close()
GLib.MainLoop().run()
"""


# Puts the virtual monitors side by side at their scales, as a user would
# in the display settings.
LAYOUT = r"""
import ast, sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
def call(member, arguments=None):
    return bus.call_sync("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                         "org.gnome.Mutter.DisplayConfig", member, arguments, None, 0, 10000, None)
serial, monitors = call("GetCurrentState").unpack()[:2]
layout, left = [], 0
for (width, height, scale), monitor in zip(ast.literal_eval(sys.argv[1]), monitors):
    mode = next(m[0] for m in monitor[1] if (m[1], m[2]) == (width, height))
    layout.append((left, 0, float(scale), 0, not layout, [(monitor[0][0], mode, {})]))
    left += width // scale
call("ApplyMonitorsConfig", GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, 1, layout, {})))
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


class PortalServices:
    """Services on a session bus of the test's own, each logged to a file
    in `folder`: start() them in order, wait for what they make, stop()."""

    def __init__(self, folder, env):
        self.processes = []
        self.folder = folder
        self.env = env

    def start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, env=self.env)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

    def start_pipewire(self):
        self.start("pipewire")
        self.wait_for_file(os.path.join(self.env["XDG_RUNTIME_DIR"], "pipewire-0"))
        self.start("wireplumber")

    def start(self, *command, **extra_env):
        with open(os.path.join(self.folder, os.path.basename(command[0]) + ".log"), "wb") as log:
            self.processes.append(subprocess.Popen(command, env=dict(self.env, **extra_env), stdout=log, stderr=log))

    def running(self):
        """True while every service runs; RuntimeError with its log when one ended."""
        for process in self.processes[1:]:
            if process.poll() is not None:
                name = os.path.basename(process.args[0])
                with open(os.path.join(self.folder, name + ".log"), errors="replace") as f:
                    raise RuntimeError("%s ended: %s" % (name, f.read()[-2000:]))
        return True

    def wait_for_file(self, path):
        poll(lambda: self.running() and os.path.exists(path), 30, path)

    def names(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                                capture_output=True, env=self.env, timeout=10)
        return result.stdout.decode()

    def wait_for_name(self, name):
        poll(lambda: self.running() and '"%s"' % name in self.names(), 30, name)

    def stop(self):
        # xdg-desktop-portal has the bus start the document portal, which
        # mounts a file system in the runtime folder; once the bus is gone a
        # mount left there cannot even be looked at, so it goes first.
        documents = os.path.join(self.env["XDG_RUNTIME_DIR"], "doc")
        with open("/proc/self/mounts") as mounts:
            mounted = any(line.split()[1] == documents for line in mounts)
        if mounted:
            subprocess.run(["fusermount3", "-u", "-z", documents], capture_output=True, timeout=30)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class GnomeSession(PortalServices):
    """Every service of the session, started in order, each waited for."""

    def __init__(self, folder, monitors=MONITORS, remote_desktop=True):
        self.monitors = monitors
        runtime = os.path.join(folder, "run")
        os.makedirs(runtime, mode=0o700)
        portals = os.path.join(folder, "portals")
        os.makedirs(portals)
        with open("/usr/share/xdg-desktop-portal/portals/gnome.portal") as f:
            description = f.read()
        if not remote_desktop:
            # As the wlroots compositors' portal: a screen cast, no remote desktop.
            description = description.replace("org.freedesktop.impl.portal.RemoteDesktop;", "")
        with open(os.path.join(portals, "gnome.portal"), "w") as f:
            f.write(description)
        super().__init__(folder, {k: v for k, v in os.environ.items()
                                  if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")})
        self.env.update(XDG_RUNTIME_DIR=runtime, XDG_DESKTOP_PORTAL_DIR=portals, XDG_CURRENT_DESKTOP="GNOME",
                        XDG_SESSION_TYPE="wayland", HOME=folder, GTK_A11Y="atspi")
        # Fractions of a layout pixel need mutter's logical layout, one of
        # its settings; they come from a file of the session's own.
        settings = os.path.join(folder, ".config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write("[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n")
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        try:
            self.start_services(runtime)
        except BaseException:
            self.stop()
            raise

    def start_services(self, runtime):
        self.start_bus()
        self.start_pipewire()
        # With XWayland: its clipboard is what the program pastes from.
        # mutter wants the X sockets' folder open to all and sticky.
        sockets = "/tmp/.X11-unix"
        if not os.path.isdir(sockets):
            os.mkdir(sockets)
            os.chmod(sockets, 0o1777)
        before = set(os.listdir(sockets))
        self.start("mutter", "--headless", "--wayland",
                   *("--virtual-monitor=%dx%d" % (width, height) for width, height, _ in self.monitors))
        self.wait_for_file(os.path.join(runtime, "wayland-0"))
        self.wait_for_name("org.gnome.Mutter.ScreenCast")
        self.wait_for_name("org.gnome.Mutter.DisplayConfig")
        subprocess.run(["/usr/bin/python3", "-c", LAYOUT, repr(self.monitors)], env=self.env, check=True, timeout=30)
        self.env["WAYLAND_DISPLAY"] = "wayland-0"
        held = os.path.join(self.folder, "seat-held")
        self.start("/usr/bin/python3", "-c", MUTTER_SEAT, held)
        self.wait_for_file(held)
        self.x_display = ":" + poll(lambda: next(
            (name[1:] for name in os.listdir(sockets) if name.startswith("X") and name not in before), None),
            30, "mutter's XWayland")
        # XWayland lets in who has mutter's cookie, as the session's programs do.
        self.env["XAUTHORITY"] = os.path.join(runtime, poll(lambda: next(
            (name for name in os.listdir(runtime) if name.startswith(".mutter-Xwaylandauth.")), None),
            30, "mutter's XWayland cookie"))
        self.start("/usr/libexec/xdg-desktop-portal-gnome")
        self.wait_for_name("org.freedesktop.impl.portal.desktop.gnome")
        self.start("/usr/libexec/xdg-desktop-portal")
        self.wait_for_name("org.freedesktop.portal.Desktop")

    def answer(self, button):
        """Presses `button` of the portal's dialog once it shows."""
        def pressed():
            return subprocess.run(["/usr/bin/python3", "-c", ANSWER, button], env=self.env,
                                  capture_output=True, timeout=30).returncode == 0
        poll(pressed, 60, "the portal's dialog")


def scene_and_picture(folder, seed, name):
    """A 320 x 200 noise scene of `seed` written to `folder`/`name`, its
    pixel function, and the BMP of its part searched for."""
    scene = bmp.noise(seed)
    path = os.path.join(folder, name)
    bmp.write(path, 320, 200, scene)
    px, py = PICTURE_AT
    return scene, path, bmp.encode(*PICTURE_SIZE, lambda x, y: scene(x + px, y + py))


def project(parent, rows, pictures):
    """A new project under `parent` with `rows` and data/p.bmp, p0.bmp ...
    as `pictures` names them."""
    folder = tempfile.mkdtemp(dir=parent)
    edb.write_project(folder, rows)
    os.makedirs(os.path.join(folder, "data"))
    for name, picture in pictures.items():
        with open(os.path.join(folder, "data", name), "wb") as f:
            f.write(picture)
    return folder


def received(lines):
    """The text the probe's key presses and pastes gave, in order; the keys
    of a paste (with Control) give none."""
    out = []
    for line in lines:
        if line.startswith("key press") and int(line.split("state=")[1].split()[0], 16) & 4 == 0:
            code = int(line.split("char=U+")[1].split()[0], 16)
            out.append(chr(code) if code else "")
        elif line.startswith("paste bytes="):
            out.append(bytes.fromhex(line.split("=", 1)[1]).decode())
    return "".join(out)


@unittest.skipIf(skip_reason(), skip_reason())
class PortalDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.session = GnomeSession(cls.temp.name)
        try:
            cls.scenes, cls.pictures, cls.probes = [], {}, []
            for n, (_, _, scale) in enumerate(MONITORS):
                scene, scene_path, cls.pictures["p%d.bmp" % n] = scene_and_picture(cls.temp.name, 3 + n,
                                                                                    "scene%d.bmp" % n)
                cls.scenes.append(scene)
                cls.probes.append(WaylandProbe(PROBE, cls.session.env, "--output", str(n), "--scale", str(scale),
                                               "--picture", scene_path, "--app-id", "probe%d" % n))
            cls.probe = cls.probes[0]
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for probe in getattr(cls, "probes", []):
            probe.stop()
        cls.session.stop()
        cls.temp.cleanup()

    def run_rows(self, rows):
        """Runs a project of `rows` with the portal's dialog answered;
        the probe's lines printed since."""
        folder = project(self.temp.name, rows, self.pictures)
        env = dict(self.session.env, DISPLAY=self.session.x_display, QUILLON_DESKTOP="portal", QUILLON_HOME=folder,
                   QUILLON_PORTAL_ANSWER_SECONDS="60")
        since = [len(probe.lines) for probe in self.probes]
        process = subprocess.Popen([RUN, folder], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            self.session.answer("Share")
            _, err = process.communicate(timeout=120)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.assertEqual(process.returncode, 0, err.decode(errors="replace"))
        return since

    def screenshot(self, env, answer=None):
        home = tempfile.mkdtemp(dir=self.temp.name)
        out = os.path.join(home, "shot.ppm")
        env = dict(env, QUILLON_DESKTOP="portal", QUILLON_HOME=home, QUILLON_PORTAL_ANSWER_SECONDS="60")
        process = subprocess.Popen([SCREENSHOT, out], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if answer:
            self.session.answer(answer)
        _, err = process.communicate(timeout=90)
        picture = None
        if os.path.exists(out):
            with open(out, "rb") as f:
                picture = f.read()
        return process.returncode, err.decode(errors="replace"), picture

    def test_shared_monitors_are_captured_as_laid_out(self):
        code, err, picture = self.screenshot(self.session.env, "Share")
        self.assertEqual(code, 0, err)
        header = picture.split(b"\n", 3)
        self.assertEqual(header[1], b"%d %d" % (WIDTH, HEIGHT))
        pixels = header[3]
        self.assertEqual(len(pixels), WIDTH * HEIGHT * 3)
        # Each probe's picture, pixel for pixel, at its monitor's place;
        # the scaled monitor's frames shrunk to its size in the layout.
        for left, scene in zip((0, SECOND_LEFT), self.scenes):
            for y in range(0, 200, 7):
                for x in range(0, 320, 3):
                    at = ((y * WIDTH) + left + x) * 3
                    self.assertEqual(tuple(pixels[at:at + 3]), scene(x, y), "at %d,%d" % (left + x, y))

    def test_a_found_place_is_clicked(self):
        px, py = PICTURE_AT
        w, h = PICTURE_SIZE
        # The portal's dialog has just left the window: the pointer is moved
        # onto it and given a moment (see below) before the click the find
        # makes.
        expected = "button press 1 at %d,%d code=272" % (px + w // 2, py + h - 1 - h // 2)
        for n, left in enumerate((0, SECOND_LEFT)):
            since = self.run_rows([["", "鼠标移动", str(left + 600 // (n + 1)), "500"], ["", "等待", "1000", "毫秒"],
                                   ["", "找图", "p%d.bmp" % n, "A-0,0,0,0", "鼠标:左键单击;偏移:0,0;", "书签:miss"],
                                   ["", "跳到书签", "end"], ["miss"], ["", "变量赋值", "missed", "1"], ["end"]])
            probe = self.probes[n]
            pressed = probe.wait_for(lambda line: line.startswith("button press"), 30, since[n])
            self.assertEqual(pressed, expected, "on monitor %d" % n)

    def test_keys_and_a_mixed_text_reach_a_native_window(self):
        # ASCII goes as keysyms, Shift as a key; the Chinese characters are
        # pasted (Ctrl+V) from the clipboard, which the probe reads.
        text = "Hi, 中文 ok!"
        # mutter finds the window under the pointer again at its next frame:
        # a click in the same frame as a move that brings the pointer onto
        # the window (the portal's dialog has just left it) goes to the
        # window the pointer left. A script waits a moment there, as this.
        since = self.run_rows([["", "鼠标移动", "400", "300"], ["", "等待", "1000", "毫秒"],
                               ["", "鼠标动作", "", "", "右键", "单击"],
                               ["", "键盘", "A键", "无", "单击"], ["", "键盘", "A键", "Shift", "单击"],
                               ["", "变量赋值", "t", text], ["", "字符输入", "t"]])
        expected = "aA" + text
        since = since[0]
        self.probe.wait_for(lambda line: len(received(self.probe.lines[since:])) >= len(expected), 30, since)
        self.assertEqual(received(self.probe.lines[since:]), expected, "\n".join(self.probe.lines[since:]))
        self.assertIn("button press 3 at 400,300 code=273", self.probe.lines[since:])

    def test_refusal_leaves_a_message_and_no_capture(self):
        code, err, picture = self.screenshot(self.session.env, "Cancel")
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
            code, err, picture = self.screenshot(env)
            self.assertNotEqual(code, 0)
            self.assertIn("桌面门户", err)
            self.assertIsNone(picture)
            self.assertLess(time.monotonic() - started, 60)
        finally:
            bus.terminate()
            bus.wait(timeout=10)


@unittest.skipIf(skip_reason(), skip_reason())
class ScreenCastOnly(unittest.TestCase):
    """A portal with a screen cast and no remote desktop keeps the user's
    grant: the first run asks, the next one finds the screen without a
    dialog and keeps the grant the portal handed back."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.session = GnomeSession(cls.temp.name, monitors=((1024, 768, 1),), remote_desktop=False)
        try:
            _, scene_path, cls.picture = scene_and_picture(cls.temp.name, 9, "scene.bmp")
            cls.probe = WaylandProbe(PROBE, cls.session.env, "--fullscreen", "--picture", scene_path)
        except BaseException:
            cls.session.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.probe.stop()
        cls.session.stop()
        cls.temp.cleanup()

    def find(self, home, answer):
        """Runs a find of the probe's picture; what it found, the run's
        messages, and the grant kept in the settings."""
        folder = project(self.temp.name, [["", "找图", "p.bmp", "A-0,0,0,0", "", "书签:miss"],
                                          ["", "变量赋值", "found", "1"], ["miss"]], {"p.bmp": self.picture})
        env = dict(self.session.env, DISPLAY=self.session.x_display, QUILLON_DESKTOP="portal", QUILLON_HOME=home,
                   QUILLON_PORTAL_ANSWER_SECONDS="30")
        process = subprocess.Popen([RUN, "--variables", folder], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            if answer:
                self.session.answer(answer)
            out, err = process.communicate(timeout=90)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        found = next((line.split("=", 1)[1] for line in out.decode().splitlines() if line.startswith("found=")), None)
        grant = None
        settings = os.path.join(home, "脚本配置.ini")
        if os.path.exists(settings):
            with open(settings, encoding="gb18030", errors="replace") as f:
                grant = next((line.split("=", 1)[1].strip() for line in f if line.startswith("授权=")), None)
        return found, err.decode(errors="replace"), grant

    def test_the_grant_is_kept_and_used_again(self):
        home = tempfile.mkdtemp(dir=self.temp.name)
        found, err, first = self.find(home, "Share")
        self.assertEqual(found, "1", err)
        self.assertTrue(first, "no grant kept")
        # No one answers now: a dialog would end the run without a screen.
        found, err, second = self.find(home, None)
        self.assertEqual(found, "1", err)
        self.assertTrue(second, "the grant handed back is not kept")
        # Without a remote desktop, and on a compositor without wlroots' own
        # input, the run says that keys and the pointer do nothing.
        self.assertIn("只提供屏幕共享", err)


def wlroots_skip_reason():
    if not os.access(WLR_PORTAL, os.X_OK):
        return "not installed: xdg-desktop-portal-wlr"
    return sway.skip_reason() or skip_reason()


@unittest.skipIf(wlroots_skip_reason(), wlroots_skip_reason())
class WlrootsPortal(unittest.TestCase):
    """xdg-desktop-portal-wlr in front of a headless sway: its screen cast
    of the output, with no dialog (its chooser is off and names the
    output), and input through sway's own virtual pointer and keyboard. The
    portal gives up on a compositor that announces no DMA-BUF, as sway's
    software renderer here: it talks to sway through a socket that adds the
    announcement (dmabuf_hint.py), and its stream then carries shared
    memory. The portal keeps a grant; the second run starts with it, and
    as the portal's stream then sends no frame until the screen changes,
    sway's own copy stands in for the first captures."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.session = Sway(seat=SEAT_PROGRAM)
        try:
            cls.start_portal()
            _, scene_path, cls.picture = scene_and_picture(cls.temp.name, 11, "scene.bmp")
            cls.probe = WaylandProbe(PROBE, cls.env, "--fullscreen", "--picture", scene_path)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def start_portal(cls):
        folder = cls.temp.name
        portals = os.path.join(folder, "portals")
        os.makedirs(portals)
        shutil.copy("/usr/share/xdg-desktop-portal/portals/wlr.portal", portals)
        config = os.path.join(folder, "xdpw.conf")
        with open(config, "w") as f:
            f.write("[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\n")
        cls.services = PortalServices(folder, cls.session.env(dict(
            os.environ, XDG_DESKTOP_PORTAL_DIR=portals, XDG_CURRENT_DESKTOP="sway", HOME=folder)))
        cls.env = cls.services.env
        cls.services.start_bus()
        cls.hint = DmabufHint(cls.session.socket, folder)
        cls.services.start_pipewire()
        cls.services.start(WLR_PORTAL, "-c", config, WAYLAND_DISPLAY=cls.hint.socket)
        cls.services.wait_for_name("org.freedesktop.impl.portal.desktop.wlr")
        cls.services.start("/usr/libexec/xdg-desktop-portal")
        cls.services.wait_for_name("org.freedesktop.portal.Desktop")

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "probe", None):
            cls.probe.stop()
        if getattr(cls, "services", None):
            cls.services.stop()
        if getattr(cls, "hint", None):
            cls.hint.stop()
        cls.session.stop()
        cls.temp.cleanup()

    def test_a_found_place_is_clicked_and_a_mixed_text_typed(self):
        text = "Hi, 中文 ok!"
        folder = project(self.temp.name, [["", "找图", "p.bmp", "A-0,0,0,0", "鼠标:左键单击;偏移:0,0;", "书签:miss"],
                                          ["", "变量赋值", "t", text], ["", "字符输入", "t"], ["miss"]],
                         {"p.bmp": self.picture})
        px, py = PICTURE_AT
        w, h = PICTURE_SIZE
        settings = os.path.join(folder, "脚本配置.ini")
        # The second run starts with the grant the first kept.
        for run in range(2):
            since = len(self.probe.lines)
            result = subprocess.run([RUN, "--trace", folder], capture_output=True, timeout=120,
                                    env=dict(self.env, QUILLON_DESKTOP="portal", QUILLON_HOME=folder))
            err = result.stderr.decode(errors="replace")
            self.assertEqual(result.returncode, 0, err)
            pressed = self.probe.wait_for(lambda line: line.startswith("button press"), 30, since)
            self.assertEqual(pressed, "button press 1 at %d,%d code=272" % (px + w // 2, py + h - 1 - h // 2),
                             "run %d: %s" % (run, err))
            self.probe.wait_for(lambda line: len(self.probe.typed(since)) >= len(text), 30, since)
            self.assertEqual(self.probe.typed(since), text)
            with open(settings, encoding="gb18030") as f:
                self.assertIn("授权=", f.read(), "the screen cast's grant is kept")


if __name__ == "__main__":
    unittest.main()
