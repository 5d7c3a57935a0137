"""quillon-font as a user runs it: glyphs cut from a picture of a line of
text, glyphs drawn from an installed font, the library listed; and what it
says about input it cannot use."""

import os
import subprocess
import sys
import tempfile
import unittest

import bmp

FONT_TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-font"

# "l", "j" and "川" (three strokes) in dark grey on white, the line's ink
# from row 1 to row 4.
LINE = [
    "............",
    ".#..##...#.#",
    ".#...#...#.#",
    ".#...#...#.#",
    "......#.....",
    "............",
]


def line_pixel(x, y):
    return (30, 30, 30) if LINE[y][x] == "#" else (255, 255, 255)


class QuillonFont(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.library = os.path.join(self.temp.name, "字库.txt")
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)  # drawing fonts needs no display

    def tearDown(self):
        self.temp.cleanup()

    def tool(self, *args):
        return subprocess.run([FONT_TOOL, *args], capture_output=True, env=self.env, timeout=60, text=True)

    def test_cut_from_a_picture_and_list(self):
        picture = os.path.join(self.temp.name, "line.bmp")
        bmp.write(picture, len(LINE[0]), len(LINE), line_pixel)
        made = self.tool("cut", self.library, picture, "000000-202020", "l j 川")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertIn("3 glyphs added, 0 there already, 3 in all", made.stdout)
        again = self.tool("cut", self.library, picture, "000000-202020", "lj川")
        self.assertIn("0 glyphs added, 3 there already, 3 in all", again.stdout)
        listed = self.tool("list", self.library, "--shapes")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.splitlines()[1:], [
            "l 1x4", "  #", "  #", "  #", "  .",
            "j 3x4", "  ##.", "  .#.", "  .#.", "  ..#",
            "川 3x4", "  #.#", "  #.#", "  #.#", "  ...",
        ])

    def test_render_an_installed_font(self):
        made = self.tool("render", self.library, "DejaVu Sans", "18", "AB \u786e")
        self.assertEqual(made.returncode, 0, made.stderr)
        # DejaVu Sans has no Chinese characters: left out, with a warning.
        self.assertIn("has no glyph for \"\u786e\"", made.stderr)
        listed = self.tool("list", self.library).stdout.splitlines()
        self.assertEqual(len(listed), 3, listed)
        heights = {line.split("x")[1] for line in listed[1:]}
        self.assertEqual(len(heights), 1, listed)  # glyphs made together share their line

    def test_refusals(self):
        picture = os.path.join(self.temp.name, "line.bmp")
        bmp.write(picture, len(LINE[0]), len(LINE), line_pixel)
        with open(os.path.join(self.temp.name, "bad.txt"), "w") as f:
            f.write("quillon-font 1\nA 2x2 f\nB 2x2 fff\n")
        cases = [
            (["cut", self.library, picture, "black", "ab"], 1, "is no colour description"),
            (["cut", self.library, picture, "000000-202020", "abcde"], 1,
             "shows 4 separate shapes in that colour, fewer than the 5 characters given"),
            (["cut", self.library, os.path.join(self.temp.name, "none.png"), "000000", "a"], 1, "none.png"),
            (["render", self.library, "No Such Family", "18", "a"], 1, "no installed font family"),
            (["render", self.library, "DejaVu Sans", "2", "a"], 1, "no pixel size from 4 to 200"),
            (["list", os.path.join(self.temp.name, "bad.txt")], 1,
             "line 3: a 2x2 glyph takes 1 hexadecimal digits, not 3"),
            (["cut", os.path.join(self.temp.name, "bad.txt"), picture, "000000-202020", "lj川"], 1, "line 3"),
            (["list"], 2, "usage"),
            (["list", self.library, "--nope"], 2, "unknown option --nope"),
            ([], 2, "usage"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                result = self.tool(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
        # Nothing was written where something was refused.
        self.assertFalse(os.path.exists(self.library))


if __name__ == "__main__":
    unittest.main(verbosity=2)
