"""The tests' own headless sway: a native window's picture is on screen pixel
for pixel where the window lies, text typed through a virtual keyboard and
the seat's pointer reach the window exactly, X programs run under its
XWayland, and a second output can be set beside the first."""

import os
import subprocess
import sys
import tempfile
import unittest

import bmp
from sway import COMMAND_TIMEOUT, OnSway, Sway, WaylandProbe, in_private_tmp, poll, probe_pattern
from xserver import Probe

in_private_tmp()
PROBE = sys.argv.pop(1) if len(sys.argv) > 3 else "wayland_probe"
X11_PROBE = sys.argv.pop(1) if len(sys.argv) > 2 else "x11_probe"
SEAT = sys.argv.pop(1) if len(sys.argv) > 1 else "wayland_seat"


class WaylandSession(OnSway):
    seat = SEAT

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            process.stop()
        self.temp.cleanup()

    def started(self, process):
        self.processes.append(process)
        return process

    def test_a_fullscreen_window_shows_its_picture_from_the_screen_origin(self):
        path = os.path.join(self.temp.name, "picture.bmp")
        width, height, pixel = 320, 200, bmp.noise(7)
        bmp.write(path, width, height, pixel)
        probe = self.started(WaylandProbe(PROBE, self.env, "--fullscreen", "--picture", path))
        self.assertEqual(probe.size, (1280, 1024))
        # The pointer rests over the picture, and the capture shows none.
        self.session.swaymsg("seat", "-", "cursor", "set", "60", "40")
        picture_rows = [bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height)]
        # Below the picture the probe shows its pattern to the screen's edges.
        pattern_rows = {y: bytes(c for x in range(1280) for c in probe_pattern(x, y)) for y in (height, 700, 1023)}

        def mismatches():
            screen = self.session.capture()
            wrong = [y for y in range(height) if screen.row(y, 0, width) != picture_rows[y]]
            wrong += [y for y, row in pattern_rows.items() if screen.row(y) != row]
            return (screen.width, screen.height, wrong)
        last = []

        def matches():
            last[:] = [mismatches()]
            return last[0] == (1280, 1024, [])
        try:
            poll(matches, COMMAND_TIMEOUT, "the picture on screen")
        except RuntimeError:
            self.fail("screen %dx%d, rows differing from the window's: %s" % (last[0][0], last[0][1], last[0][2][:20]))

    def test_typed_text_reaches_the_focused_window_exactly(self):
        text = "Hello 你好，世界 123"
        probe = self.started(WaylandProbe(PROBE, self.env, "--fullscreen"))
        self.assertTrue(probe.wait_for(lambda line: line == "keyboard enter", COMMAND_TIMEOUT),
                        "the window never had the keyboard: %r" % probe.lines)
        since = len(probe.lines)
        subprocess.run(["wtype", text], env=self.env, check=True, capture_output=True, timeout=COMMAND_TIMEOUT)
        releases = 0

        def all_released(line):
            nonlocal releases
            releases += line.startswith("key release")
            return releases == len(text)
        probe.wait_for(all_released, COMMAND_TIMEOUT, since)
        self.assertEqual(probe.typed(since), text, probe.lines[since:])

    def test_pointer_input_reaches_the_window_where_it_points(self):
        probe = self.started(WaylandProbe(PROBE, self.env, "--fullscreen"))
        cases = [  # sway's own cursor command; what the window hears, in window coordinates
            (("set", "300", "200"), ["motion at 300,200"]),
            (("press", "button1"), ["button press 1 at 300,200 code=272"]),
            (("release", "button1"), ["button release 1 at 300,200 code=272"]),
            (("move", "5", "-3"), ["motion at 305,197"]),
            (("press", "button3"), ["button press 3 at 305,197 code=273"]),
            (("release", "button3"), ["button release 3 at 305,197 code=273"]),
            (("press", "button5"), ["axis_discrete vertical 1", "axis vertical 15.00"]),
        ]
        for command, expected in cases:
            with self.subTest(command=command):
                since = len(probe.lines)
                self.session.swaymsg("seat", "-", "cursor", *command)
                probe.wait_for(lambda line: line == expected[-1], COMMAND_TIMEOUT, since)
                heard = [line for line in probe.lines[since:] if line.startswith(("motion", "button", "axis"))]
                self.assertEqual(heard, expected)

    def test_an_x_program_runs_under_xwayland(self):
        display = self.session.x_display()
        self.assertRegex(display, r"^:\d+$")
        probe = self.started(Probe(X11_PROBE, self.session.env(), "--title", "under XWayland"))
        view = poll(lambda: [v for v in self.session.views() if v.get("window") == probe.window],
                    COMMAND_TIMEOUT, "X window %d in sway's tree" % probe.window)[0]
        self.assertEqual((view["shell"], view["name"]), ("xwayland", "under XWayland"))


class TwoOutputs(unittest.TestCase):
    def test_a_second_output_lies_beside_the_first(self):
        session = Sway()
        try:
            name = session.add_output(800, 600, 1280, 0)
            rects = sorted((o["rect"]["x"], o["rect"]["y"], o["rect"]["width"], o["rect"]["height"])
                           for o in session.outputs())
            self.assertEqual(rects, [(0, 0, 1280, 1024), (1280, 0, 800, 600)], name)
            screen = session.capture()
            self.assertEqual((screen.width, screen.height), (2080, 1024))
            part = session.capture(1300, 10, 40, 30)
            self.assertEqual((part.width, part.height), (40, 30))
        finally:
            session.stop()


if __name__ == "__main__":
    unittest.main()
