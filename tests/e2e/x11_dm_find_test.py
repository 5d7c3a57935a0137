"""quillon-run finds with our Dm component on a real X screen: a text drawn
in a known font, found with a library that quillon-font made from that
font; a colour, a multi-point pattern and a picture with a transparent
colour at their known places."""

import os
import random
import subprocess
import sys
import tempfile
import unittest

import bmp
import edb
from xserver import OnXvfb, Probe

RUN, FONT_TOOL, PROBE = "quillon-run", "quillon-font", "x11_probe"
if len(sys.argv) > 3:
    RUN, FONT_TOOL, PROBE = sys.argv[1:4]
    del sys.argv[1:4]

FONT = "WenQuanYi Micro Hei"
SCREEN = "0,0,1280,1024"
CLICK = "鼠标:左键单击;偏移:0,0;"

# The picture window: grey, with a colour at (150, 60), the first colour of
# a pattern alone at (10, 10) and with its second point (3 right, 2 down)
# at (30, 40), and a small picture (noise in a white frame) at (100, 20).
PICTURE_WINDOW_AT = (600, 500)
FRAMED_AT, FRAMED_SIZE = (100, 20), (8, 6)


def framed(x, y):
    w, h = FRAMED_SIZE
    return (255, 255, 255) if x in (0, w - 1) or y in (0, h - 1) else bmp.noise(3)(x, y)


def scene(x, y):
    fx, fy = FRAMED_AT
    w, h = FRAMED_SIZE
    if fx < x < fx + w - 1 and fy < y < fy + h - 1:
        return framed(x - fx, y - fy)
    return {(150, 60): (0x12, 0x34, 0x56), (10, 10): (0xAB, 0xCD, 0xEF), (30, 40): (0xAB, 0xCD, 0xEF),
            (33, 42): (0x11, 0x22, 0x33)}.get((x, y), (128, 128, 128))


class X11DmFind(OnXvfb):
    def project(self, rows):
        folder = tempfile.mkdtemp(dir=self.temp.name)
        edb.write_project(folder, rows)
        os.makedirs(os.path.join(folder, "data"))
        return folder

    def run_script(self, folder):
        result = subprocess.run([RUN, "--variables", folder], capture_output=True, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stdout.decode()

    def test_text_in_a_known_font_with_a_library_made_from_that_font(self):
        probe = Probe(PROBE, self.env, "--at", "200,100", "--size", "500,120", "--text", "取消 确定",
                      "--font", FONT, "--pixels", "20", "--text-at", "40,60")
        try:
            ink = probe.line(5)
            self.assertTrue(ink and ink.startswith("text ink at "), ink)
            at, size = ink[len("text ink at "):].split(" size ")
            left, top = map(int, at.split(","))
            width, _ = map(int, size.split(","))
            folder = self.project([
                ["", "绑定字库", "字库.txt", "1"],
                ["", "置字库", "1"],
                ["", "找字", "取消", "100||000000-000000||" + SCREEN, CLICK, "书签:miss"],
                ["", "找字", "确定", "100||000000-000000||" + SCREEN, CLICK, "书签:miss"],
                ["", "找字", "定确|确认|确定", "100||000000-000000||200,100,700,220", CLICK, "书签:miss"],
                # Not on the screen, without a glyph, or nothing searched:
                # the failure action.
                ["", "找字", "定确", "100||000000-000000||" + SCREEN, CLICK, "书签:miss0"],
                ["miss0"],
                ["", "找字", "确认", "100||000000-000000||" + SCREEN, CLICK, "书签:miss1"],
                ["miss1"],
                ["", "找字", "取消", "100||000000-000000||0,0,0,0", CLICK, "书签:miss2"],
                ["miss2"],
                ["", "变量赋值", "done", "1"],
                ["", "跳到书签", "end"],
                ["miss"],
                ["", "变量赋值", "missed", "1"],
                ["end"],
            ])
            made = subprocess.run([FONT_TOOL, "render", os.path.join(folder, "data", "字库.txt"), FONT, "20",
                                   "取消确定"], capture_output=True, env=self.env, timeout=60)
            self.assertEqual(made.returncode, 0, made.stderr.decode())
            out = self.run_script(folder)
            self.assertIn("\ndone=1\n", out)
            self.assertNotIn("missed=1", out)
            clicks = [line.split(" at ")[1].split()[0] for line in probe.lines_to_mark(RUN, self.env)
                      if line.startswith("button press")]
            self.assertEqual(len(clicks), 3, clicks)
            # "取消" starts the text; "确定" stands on the same line further right.
            self.assertEqual(clicks[0], "%d,%d" % (left, top))
            x, y = map(int, clicks[1].split(","))
            self.assertEqual(y, top)
            self.assertTrue(left + width // 2 < x < left + width, clicks[1])
            self.assertEqual(clicks[2], clicks[1])
        finally:
            probe.stop()

    def test_colour_pattern_and_picture_at_their_places(self):
        image = os.path.join(self.temp.name, "scene.bmp")
        bmp.write(image, 200, 100, scene)
        probe = Probe(PROBE, self.env, "--at", "%d,%d" % PICTURE_WINDOW_AT, "--image", image)
        try:
            wx, wy = PICTURE_WINDOW_AT
            region = "%d,%d,%d,%d" % (wx, wy, wx + 200, wy + 100)
            folder = self.project([
                ["", "找色", "123456", "100-0,0,0,0", CLICK],
                ["", "找色", "103050-030506", "100-" + region, CLICK],
                ["", "多点找色", "{abcdef}{3|2|112233}", "100-0,0,0,0", CLICK],
                ["", "找图", "framed.bmp", "M90-0,0,0,0", "鼠标:左键单击;偏移:1,1;"],
                # Not there: no click.
                ["", "找色", "123457", "100-0,0,0,0", CLICK],
                ["", "多点找色", "{abcdef}{3|2|112234}", "100-0,0,0,0", CLICK],
            ])
            bmp.write(os.path.join(folder, "data", "framed.bmp"), *FRAMED_SIZE, framed)
            self.run_script(folder)
            clicks = [line.split(" at ")[1].split()[0] for line in probe.lines_to_mark(RUN, self.env)
                      if line.startswith("button press")]
            fx, fy = FRAMED_AT
            self.assertEqual(clicks, ["150,60", "150,60", "30,40", "%d,%d" % (fx + 1, fy + 1)])
        finally:
            probe.stop()

    def test_a_stop_ends_a_long_text_search(self):
        """A "找字" of many seconds (eight alternatives of 64 x 64 glyphs at a
        low similarity, the first glyph of each light enough to stand on an
        empty screen everywhere, the second never) is stopped by the timeout
        well inside it: the row ends at once and says so."""
        chance = random.Random(5)
        lines = ["quillon-font 1"]
        pairs = ("甲乙", "丙丁", "戊己", "庚辛", "子丑", "寅卯", "辰巳", "午未")
        for pair in pairs:
            for character, inked in ((pair[0], lambda: chance.randrange(16) == 0),
                                     (pair[1], lambda: chance.randrange(4) != 0)):
                bits = "".join("1" if inked() else "0" for _ in range(64 * 64))
                lines.append("%s 64x64 %0*x" % (character, 64 * 64 // 4, int(bits, 2)))
        folder = self.project([
            ["", "绑定字库", "big.txt", "0"],
            ["", "置字库", "0"],
            # Pure white is the ink: none on the empty screen.
            ["", "找字", "|".join(pairs), "80||ffffff-000000||" + SCREEN, CLICK],
        ])
        with open(os.path.join(folder, "data", "big.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        result = subprocess.run([RUN, "--trace", "--timeout", "2", folder], capture_output=True, env=self.env,
                                timeout=60)
        self.assertEqual(result.returncode, 3)
        self.assertIn("row 3 找字: stopped", result.stderr.decode())


if __name__ == "__main__":
    unittest.main(verbosity=2)
