"""quillon-run finds pictures on a real X screen: "找图" in modes A, B and C,
on the whole screen and in a rectangle, and on a background row in a bound
window that is partly covered."""

import os
import subprocess
import sys
import tempfile
import unittest

import bmp
import edb
from xserver import OnXvfb, Probe

RUN = sys.argv.pop(1) if len(sys.argv) > 2 else "quillon-run"
PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else "x11_probe"

# The probe window shows a 200 x 150 noise image at (400, 300); the picture
# is its 24 x 16 part at (70, 50).
WINDOW_AT = (400, 300)
PICTURE_AT = (70, 50)
PICTURE_SIZE = (24, 16)


class X11Find(OnXvfb):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        scene = bmp.noise(1)
        bmp.write(os.path.join(cls.temp.name, "scene.bmp"), 200, 150, scene)
        px, py = PICTURE_AT
        cls.picture = bmp.encode(*PICTURE_SIZE, lambda x, y: scene(x + px, y + py))
        # The same part a little brighter: only template matching finds it.
        brighter = lambda x, y: tuple(min(255, c + 20) for c in scene(x + px, y + py))
        cls.brighter = bmp.encode(*PICTURE_SIZE, brighter)
        cls.shown = Probe(PROBE, cls.env, "--at", "%d,%d" % WINDOW_AT, "--image",
                          os.path.join(cls.temp.name, "scene.bmp"))

    @classmethod
    def tearDownClass(cls):
        cls.shown.stop()
        super().tearDownClass()

    def project(self, rows, background=False):
        folder = tempfile.mkdtemp(dir=self.temp.name)
        edb.write_project(folder, rows, background)
        os.makedirs(os.path.join(folder, "data"))
        with open(os.path.join(folder, "data", "p.bmp"), "wb") as f:
            f.write(self.picture)
        with open(os.path.join(folder, "data", "bright.bmp"), "wb") as f:
            f.write(self.brighter)
        return folder

    def clicks(self, probe, *args):
        result = subprocess.run([RUN, *args], capture_output=True, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return [line for line in probe.lines_to_mark(RUN, self.env) if line.startswith("button press")]

    def test_each_mode_on_the_screen(self):
        wx, wy = WINDOW_AT
        px, py = PICTURE_AT
        w, h = PICTURE_SIZE
        left, top = wx + px, wy + py  # the picture on the screen
        region = "%d,%d,%d,%d" % (left - 30, top - 20, left + w + 30, top + h + 20)
        cases = [
            ("A-0,0,0,0", (px + w // 2, py + h - 1 - h // 2)),  # the centre, from the bottom row
            ("A-" + region, (px + w // 2, py + h - 1 - h // 2)),
            ("B90-0,0,0,0", (px, py)),
            ("B90-" + region, (px, py)),
            ("C90-0,0,0,0", (px, py)),
            ("C90-" + region, (px, py)),
            ("D90-0,0,0,0", (px, py)),
            ("D95-" + region, (px, py)),
        ]
        for query, (x, y) in cases:
            with self.subTest(query=query):
                picture = "bright.bmp" if query.startswith("D") else "p.bmp"
                folder = self.project([["", "找图", picture, query, "鼠标:左键单击;偏移:0,0;", "书签:miss"],
                                       ["", "跳到书签", "end"], ["miss"], ["", "变量赋值", "missed", "1"], ["end"]])
                self.assertEqual(self.clicks(self.shown, folder),
                                 ["button press 1 at %d,%d state=0x0 send=0" % (x, y)])

    def test_only_template_matching_finds_a_brighter_copy(self):
        for query in ["A-0,0,0,0", "B90-0,0,0,0", "C90-0,0,0,0"]:
            with self.subTest(query=query):
                folder = self.project([["", "找图", "bright.bmp", query, "鼠标:左键单击;偏移:0,0;"]])
                self.assertEqual(self.clicks(self.shown, folder), [])

    def test_background_row_in_a_partly_covered_window(self):
        # The bound window's left part is covered; the picture is in the
        # part that shows.
        bound = Probe(PROBE, self.env, "--at", "100,100", "--no-focus", "--image",
                      os.path.join(self.temp.name, "scene.bmp"))
        cover = Probe(PROBE, self.env, "--at", "60,60", "--size", "100,300")
        try:
            folder = self.project([["", "找图", "p.bmp", "B90-0,0,0,0", "鼠标:左键单击;偏移:2,3;", "", "真"]],
                                  background=True)
            lines = self.clicks(bound, "--bind", str(bound.window), folder)
            self.assertEqual(lines, ["button press 1 at %d,%d state=0x0 send=1" % (PICTURE_AT[0] + 2, PICTURE_AT[1] + 3)])
            self.assertEqual(cover.lines_to_mark(RUN, self.env), [])
        finally:
            cover.stop()
            bound.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
