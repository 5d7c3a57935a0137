"""quillon-run on a real X server with the input components switched on: the
TianShi and Dm objects' input reaches the focused probe window, and "DD驱动"
without uinput says so and leaves the input normal."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import edb  # noqa: E402
from xserver import Probe, Xvfb, typed  # noqa: E402

RUN = sys.argv.pop(1) if len(sys.argv) > 2 else "quillon-run"
PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else "x11_probe"


def presses(lines, button):
    return [line.split(" state=")[0] for line in lines if line.startswith("button press %d " % button)]


class X11Components(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        # No machine running the tests gets a real virtual device.
        self.env = self.xvfb.env(dict(os.environ, QUILLON_HOME=self.temp.name,
                                      QUILLON_UINPUT_PATH=os.path.join(self.temp.name, "no-uinput")))
        self.probe = Probe(PROBE, self.env, "--at", "100,100")

    def tearDown(self):
        self.probe.stop()
        self.temp.cleanup()

    def run_rows(self, rows):
        folder = os.path.join(self.temp.name, "project")
        edb.write_project(folder, rows)
        result = subprocess.run([RUN, folder], capture_output=True, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stderr.decode(), self.probe.lines_to_mark(RUN, self.env)

    def test_tianshi_moves_clicks_presses_and_types(self):
        err, lines = self.run_rows([
            ["", "天使"],
            ["", "鼠标移动", "150", "170"],
            ["", "鼠标动作", "", "", "左键", "单击"],
            ["", "相对移动", "10", "0"],
            ["", "鼠标动作", "", "", "右键", "双击"],
            ["", "鼠标动作", "", "", "中键", "下滚"],
            ["", "键盘", "A键", "无", "单击"],
            ["", "键盘", "B键", "Shift", "单击"],
            ["", "变量赋值", "t", "你好, ok"],
            ["", "天使字符输入", "t"],
        ])
        self.assertEqual(err, "")
        self.assertEqual(presses(lines, 1), ["button press 1 at 50,70"])
        self.assertEqual(presses(lines, 3), ["button press 3 at 60,70"] * 2)
        self.assertEqual(presses(lines, 5), ["button press 5 at 60,70"])
        self.assertEqual(typed(lines), "aB你好, ok")

    def test_dm_is_there_at_once_and_types_by_its_table(self):
        err, lines = self.run_rows([
            ["", "大漠"],
            ["", "鼠标移动", "150", "170"],
            ["", "鼠标动作", "", "", "左键", "双击"],
            ["", "鼠标动作", "", "", "中键", "上滚"],
            ["", "键盘", "C键", "Ctrl", "单击"],
            ["", "变量赋值", "t", "Hi, ok!"],
            ["", "大漠字符输入", "t"],
        ])
        self.assertEqual(err, "")
        self.assertEqual(presses(lines, 1), ["button press 1 at 50,70"] * 2)
        self.assertEqual(presses(lines, 4), ["button press 4 at 50,70"])
        self.assertTrue(any(line.startswith("key press char=U+0063 sym=0x63 state=0x4") for line in lines), lines)
        # The Dm table types nothing for a space.
        self.assertEqual(typed(lines), "cHi,ok!")

    def test_dd_without_uinput_refuses_and_input_stays_normal(self):
        err, lines = self.run_rows([
            ["", "DD驱动"],
            ["", "鼠标移动", "150", "170"],
            ["", "鼠标动作", "", "", "左键", "单击"],
        ])
        self.assertEqual(err, "信息：: DD启用失败\n")
        self.assertEqual(presses(lines, 1), ["button press 1 at 50,70"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
