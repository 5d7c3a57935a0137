"""quillon-run on a Wayland session (a headless sway of the test's own): the
program's capture equals the compositor's own screenshot, "找图" finds a
native window's picture in every mode, moves, clicks, the wheel, keys and a
long mixed Chinese text reach a native window intact, background rows reach
an X window through XWayland and refuse a native one, and keys bound in the
compositor to the control interface start and stop runs."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import bmp
import edb
from sway import OnSway, Picture, Printer, Sway, WaylandProbe, in_private_tmp, poll
from xserver import Probe

in_private_tmp() if __name__ == "__main__" else None
QUILLON = sys.argv.pop(1) if len(sys.argv) > 6 else "quillon"
PROBE = sys.argv.pop(1) if len(sys.argv) > 5 else "wayland_probe"
SEAT = sys.argv.pop(1) if len(sys.argv) > 4 else "wayland_seat"
X11_PROBE = sys.argv.pop(1) if len(sys.argv) > 3 else "x11_probe"
SCREENSHOT = sys.argv.pop(1) if len(sys.argv) > 2 else "quillon-screenshot"
RUN = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-run"

# The probe shows a 320 x 200 noise picture at the screen's origin; the
# picture searched for is its 24 x 16 part at (70, 50).
PICTURE_AT = (70, 50)
PICTURE_SIZE = (24, 16)
REFUSAL = "Wayland 原生窗口不能后台操作"


def mixed_text(length, seed, distinct):
    """A text of letters, digits, punctuation and spaces with 41 % Chinese
    characters, drawn from `distinct` ones; none of the characters that
    "字符输入" reads as keys ((, ), ^, %, ~ and braces)."""
    chinese = [chr(0x4E00 + 37 * i) for i in range(distinct)]
    latin = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.;:!?-+=/<>"
    rng = random.Random(seed)
    return "".join(rng.choice(chinese) if rng.random() < 0.41 else rng.choice(latin) for _ in range(length))


class WaylandDesktop(OnSway):
    seat = SEAT

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session.x_display()
        cls.temp = tempfile.TemporaryDirectory()
        cls.env = cls.session.env(dict(os.environ, QUILLON_HOME=cls.temp.name, QUILLON_DESKTOP="wayland"))
        scene = bmp.noise(3)
        cls.scene_path = os.path.join(cls.temp.name, "scene.bmp")
        bmp.write(cls.scene_path, 320, 200, scene)
        px, py = PICTURE_AT
        cls.picture = bmp.encode(*PICTURE_SIZE, lambda x, y: scene(x + px, y + py))
        # A probe that reads its keys late, as a busy program does.
        cls.probe = WaylandProbe(PROBE, cls.env, "--fullscreen", "--slow", "--picture", cls.scene_path)

    @classmethod
    def tearDownClass(cls):
        cls.probe.stop()
        cls.temp.cleanup()
        super().tearDownClass()

    def project(self, rows, background=False):
        folder = tempfile.mkdtemp(dir=self.temp.name)
        edb.write_project(folder, rows, background)
        os.makedirs(os.path.join(folder, "data"))
        with open(os.path.join(folder, "data", "p.bmp"), "wb") as f:
            f.write(self.picture)
        return folder

    def run_tool(self, *args, timeout=120):
        result = subprocess.run([RUN, *args], capture_output=True, env=self.env, timeout=timeout)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result

    def test_capture_equals_the_compositors_and_finds_in_every_mode(self):
        shot = os.path.join(self.temp.name, "shot.ppm")
        theirs = self.session.capture()

        def same():
            subprocess.run([SCREENSHOT, shot], env=self.env, check=True, timeout=60)
            with open(shot, "rb") as f:
                ours = Picture.from_ppm(f.read())
            return (ours.width, ours.height) == (theirs.width, theirs.height) and all(
                ours.row(y) == theirs.row(y) for y in range(theirs.height))
        poll(same, 30, "quillon-screenshot equal to grim's capture")

        px, py = PICTURE_AT
        w, h = PICTURE_SIZE
        for query, (x, y) in [("A-0,0,0,0", (px + w // 2, py + h - 1 - h // 2)), ("B90-0,0,0,0", (px, py)),
                              ("C90-0,0,0,0", (px, py)), ("D90-0,0,0,0", (px, py))]:
            with self.subTest(query=query):
                since = len(self.probe.lines)
                result = self.run_tool("--trace", self.project([
                    ["", "找图", "p.bmp", query, "鼠标:左键单击;偏移:0,0;", "书签:miss"], ["", "跳到书签", "end"],
                    ["miss"], ["", "变量赋值", "missed", "1"], ["end"]]))
                pressed = self.probe.wait_for(lambda line: line.startswith("button press"), 30, since)
                self.assertEqual(pressed, "button press 1 at %d,%d code=272" % (x, y),
                                 result.stderr.decode(errors="replace") + repr(self.probe.lines[since:]))

    def test_moves_clicks_keys_and_a_long_mixed_text_reach_a_native_window(self):
        # More distinct characters than the keymap's spare keys: keys are
        # bound again while the text is typed, and the probe reads late.
        text = mixed_text(2000, 5, 150)
        # A cell holds at most 259 bytes of the script file: the text goes
        # in pieces, each assigned and typed.
        rows = [["", "鼠标移动", "150", "170"], ["", "鼠标动作", "", "", "左键", "单击"],
                ["", "相对移动", "5", "-7"], ["", "鼠标动作", "", "", "右键", "单击"],
                ["", "鼠标动作", "", "", "中键", "上滚"], ["", "鼠标动作", "", "", "中键", "下滚"],
                ["", "键盘", "A键", "无", "单击"], ["", "键盘", "A键", "Shift", "单击"]]
        for at in range(0, len(text), 80):
            rows += [["", "变量赋值", "t", text[at:at + 80]], ["", "字符输入", "t"]]
        since = len(self.probe.lines)
        self.run_tool(self.project(rows))
        expected = "aA" + text
        self.probe.wait_for(lambda line: len(self.probe.typed(since)) >= len(expected), 60, since)
        self.assertEqual(self.probe.typed(since), expected)
        lines = self.probe.lines[since:]
        self.assertIn("button press 1 at 150,170 code=272", lines)
        self.assertIn("button press 3 at 155,163 code=273", lines)
        # The wheel away from the user and back, a notch each.
        self.assertEqual([line for line in lines if line.startswith("axis vertical")],
                         ["axis vertical -15.00", "axis vertical 15.00"])

    def test_background_rows_reach_an_x_window_and_refuse_a_native_one(self):
        x_probe = Probe(X11_PROBE, self.env, "--no-focus")
        try:
            rows = [["", "鼠标动作", "12", "34", "左键", "单击", "真"]]
            self.run_tool("--bind", str(x_probe.window), self.project(rows, background=True))
            self.assertIn("button press 1 at 12,34 state=0x0 send=1", x_probe.lines_to_mark(RUN, self.env))

            since = len(self.probe.lines)
            result = self.run_tool("--bind", "wayland:quillon-probe", self.project(rows, background=True))
            self.assertIn(REFUSAL, result.stderr.decode())
            self.assertEqual(x_probe.lines_to_mark(RUN, self.env), [])
            # A mark sent by a foreground click after it: nothing came before.
            self.run_tool(self.project([["", "鼠标移动", "300", "300"], ["", "鼠标动作", "", "", "左键", "单击"]]))
            self.probe.wait_for(lambda line: line.startswith("button press 1 at 300,300"), 30, since)
            self.assertEqual([l for l in self.probe.lines[since:] if l.startswith("button")][0],
                             "button press 1 at 300,300 code=272")
        finally:
            x_probe.stop()

    def test_two_outputs_side_by_side_are_one_screen(self):
        # Last of the class (by name): the layout keeps the second output.
        self.session.add_output(800, 600, 1280, 0)
        shot = os.path.join(self.temp.name, "two.ppm")

        def same():
            theirs = self.session.capture()
            subprocess.run([SCREENSHOT, shot], env=self.env, check=True, timeout=60)
            with open(shot, "rb") as f:
                ours = Picture.from_ppm(f.read())
            return (ours.width, ours.height) == (2080, 1024) == (theirs.width, theirs.height) and all(
                ours.row(y) == theirs.row(y) for y in range(theirs.height))
        poll(same, 30, "quillon-screenshot of both outputs equal to grim's")

    def test_an_unknown_app_id_is_refused(self):
        result = subprocess.run([RUN, "--bind", "wayland:no-such-app", self.project([["", "等待", "1"]])],
                                capture_output=True, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"no Wayland window has the app id no-such-app", result.stderr)


# A session bus that lets every user in: the compositor runs as another user
# than the programs it controls here, and its key bindings call them.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class WaylandKeyBindings(unittest.TestCase):
    """F5 and F6 bound in sway to `quillon ctl run` and `quillon ctl stop`,
    pressed through quillon-run's own virtual keyboard."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        os.chmod(cls.temp.name, 0o755)
        socket = os.path.join(cls.temp.name, "bus")
        config = os.path.join(cls.temp.name, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % socket)
        cls.bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            poll(lambda: os.path.exists(socket), 30, "the session bus")
            os.chmod(socket, 0o777)
            address = "unix:path=" + socket
            ctl = "exec env DBUS_SESSION_BUS_ADDRESS=%s %s ctl" % (address, os.path.abspath(QUILLON))
            cls.session = Sway(seat=SEAT, config=["bindsym F5 %s run" % ctl, "bindsym F6 %s stop" % ctl])
        except BaseException:
            cls.bus.terminate()
            cls.bus.wait(timeout=10)
            raise
        cls.session.x_display()
        cls.env = cls.session.env(dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, QUILLON_DESKTOP="wayland",
                                       QT_QPA_PLATFORM="xcb"))

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()
        cls.bus.terminate()
        cls.bus.wait(timeout=10)
        cls.temp.cleanup()

    def press(self, key):
        folder = tempfile.mkdtemp(dir=self.temp.name)
        edb.write_project(folder, [["", "键盘", key + "键", "无", "单击"]])
        subprocess.run([RUN, folder], env=dict(self.env, QUILLON_HOME=folder), check=True, capture_output=True,
                       timeout=60)

    def state(self):
        result = subprocess.run([QUILLON, "ctl", "status"], capture_output=True, env=self.env, timeout=20)
        if result.returncode != 0:
            return None
        return dict(line.split(" ", 1) for line in result.stdout.decode().split("\n") if " " in line).get("state")

    def test_a_headless_run_stops_from_its_own_key(self):
        folder = tempfile.mkdtemp(dir=self.temp.name)
        edb.write_project(folder, [["", "键盘", "F6键", "无", "单击"], ["", "等待", "60", "秒"]])
        result = subprocess.run([RUN, "--control", "--timeout", "90", folder],
                                env=dict(self.env, QUILLON_HOME=folder), capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 4, result.stderr.decode(errors="replace"))  # stopped, not timed out

    def test_the_program_starts_and_stops_from_the_keys(self):
        project = tempfile.mkdtemp(dir=self.temp.name)
        edb.write_project(project, [["", "等待", "60", "秒"]])
        home = tempfile.mkdtemp(dir=self.temp.name)
        with open(os.path.join(home, "脚本配置.ini"), "wb") as f:
            f.write(("[路径]\r\n脚本目录=%s\r\n" % project).encode("gb18030"))
        gui = subprocess.Popen([QUILLON], env=dict(self.env, QUILLON_HOME=home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            poll(lambda: self.state() == "stopped", 60, "the program on the session bus")
            self.press("F5")
            poll(lambda: self.state() == "running", 30, "the run started by F5")
            self.press("F6")
            poll(lambda: self.state() == "stopped", 30, "the run stopped by F6")
        finally:
            gui.terminate()
            gui.wait(timeout=20)


if __name__ == "__main__":
    unittest.main(verbosity=2)
