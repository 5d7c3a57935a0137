"""A code shown in a window on a real X screen, read by "次时代识别" rows
through quillon-run, with a glyph library made by quillon-cds from sample
pictures named by their text."""

import os
import subprocess
import sys
import unittest

import bmp
import edb
from xserver import OnXvfb, Probe

RUN = sys.argv.pop(1) if len(sys.argv) > 3 else "quillon-run"
PROBE = sys.argv.pop(1) if len(sys.argv) > 2 else "x11_probe"
CDS = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-cds"

# Digits of a 5 x 7 dot font, drawn 4 times as large with 2 pixels between.
DOTS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}
SCALE, GAP, MARGIN = 4, 8, 6
INK, PAPER = (20, 40, 120), (235, 230, 210)
CODE_AT = (400, 300)


def draw(text):
    """The text as a picture: its size and pixel function."""
    width = 2 * MARGIN + len(text) * (5 * SCALE + GAP) - GAP
    height = 2 * MARGIN + 7 * SCALE

    def pixel(x, y):
        cx, cy = x - MARGIN, y - MARGIN
        if cy < 0 or cy >= 7 * SCALE or cx < 0:
            return PAPER
        index, within = divmod(cx, 5 * SCALE + GAP)
        if index >= len(text) or within >= 5 * SCALE:
            return PAPER
        return INK if DOTS[text[index]][cy // SCALE][within // SCALE] == "1" else PAPER

    return width, height, pixel


class X11Recognition(OnXvfb):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.code = "40721"
        width, height, pixel = draw(cls.code)
        cls.size = (width, height)
        bmp.write(os.path.join(cls.temp.name, "code.bmp"), width, height, pixel)
        cls.shown = Probe(PROBE, cls.env, "--at", "%d,%d" % CODE_AT, "--image", os.path.join(cls.temp.name, "code.bmp"))

    @classmethod
    def tearDownClass(cls):
        cls.shown.stop()
        super().tearDownClass()

    def cds(self, *args, password="口令 1"):
        result = subprocess.run([CDS, *args, "--password-file", "-", "--iterations", "1000"],
                                input=(password + "\n").encode(), capture_output=True, timeout=60)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def make_library(self, folder):
        samples = os.path.join(self.temp.name, "samples")
        os.makedirs(samples, exist_ok=True)
        for i, text in enumerate(["0123456789", "9876543210", "5555"]):
            width, height, pixel = draw(text)
            bmp.write(os.path.join(samples, "%s_%d.bmp" % (text, i)), width, height, pixel)
        os.makedirs(os.path.join(folder, "data"), exist_ok=True)
        library = os.path.join(folder, "data", "digits.cds")
        code, out, err = self.cds("glyphs", library, samples)
        self.assertEqual(code, 0, err)
        self.assertIn("3 of 3 samples used", out)
        return library

    def run_rows(self, folder, rows):
        edb.write_project(folder, rows)
        result = subprocess.run([RUN, "--variables", folder], capture_output=True, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = result.stdout.decode("utf-8").split("\n")[:-1]
        cut = lines.index("--")
        variables = dict(line.split("=", 1) for line in lines[cut + 1:])
        return [line.split("\t") for line in lines[:cut]], variables

    def test_a_row_reads_the_code_on_the_screen(self):
        folder = os.path.join(self.temp.name, "project")
        library = self.make_library(folder)
        code, out, err = self.cds("list", library)
        self.assertEqual(code, 0, err)
        self.assertIn("glyph library, 10 characters", out)
        self.assertEqual(self.cds("list", library, password="wrong")[0], 1)

        x, y = CODE_AT
        w, h = self.size
        region = "%d,%d,%d,%d" % (x, y, x + w, y + h)
        rows, variables = self.run_rows(folder, [
            ["", "次时代载入", "digits.cds", "口令 1", "n"],
            ["", "次时代识别", "n", "code", region],
            ["", "次时代载入", "digits.cds", "wrong", "bad"],
            ["", "次时代识别", "bad", "nothing", region],
            ["", "变量赋值", "kept", "old"],
            ["", "次时代识别", "n", "kept", "1,2,3"],
        ])
        self.assertEqual(rows[0][7], "1")
        self.assertEqual(variables["n"], "1")
        self.assertEqual(variables["code"], self.code)
        self.assertEqual(rows[1][7], self.code)
        self.assertEqual(variables["bad"], "0")
        self.assertEqual(variables["nothing"], " " * 32)
        self.assertEqual(rows[5][7], "范围出错")
        self.assertEqual(variables["kept"], "old")


if __name__ == "__main__":
    unittest.main(verbosity=2)
