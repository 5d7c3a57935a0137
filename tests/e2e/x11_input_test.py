"""quillon-run on a real X server: foreground rows reach the focused probe
window through XTest, background rows reach a bound probe that is not
focused through sent events."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

import edb
from xserver import Probe, Xvfb, keymap, typed

RUN = sys.argv.pop(1) if len(sys.argv) > 2 else "quillon-run"
PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else "x11_probe"


class X11Input(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.env = self.xvfb.env(dict(os.environ, QUILLON_HOME=self.temp.name))
        self.probes = []

    def tearDown(self):
        for probe in self.probes:
            probe.stop()
        self.temp.cleanup()

    def probe(self, *args):
        probe = Probe(PROBE, self.env, *args)
        self.probes.append(probe)
        return probe

    def project(self, rows, background=False):
        folder = os.path.join(self.temp.name, "p%d" % len(os.listdir(self.temp.name)))
        edb.write_project(folder, rows, background)
        return folder

    def run_tool(self, *args):
        return subprocess.run([RUN, *args], capture_output=True, env=self.env, timeout=60)

    def test_foreground_rows_move_click_press_and_type(self):
        probe = self.probe("--at", "100,100")
        layout = keymap(self.xvfb.display)
        result = self.run_tool(self.project([
            ["", "鼠标移动", "150", "170"],
            ["", "鼠标动作", "", "", "左键", "单击"],
            ["", "键盘", "A键", "无", "单击"],
            ["", "键盘", "A键", "Shift", "单击"],
            ["", "变量赋值", "t", "你好, ok+1"],
            ["", "字符输入", "t"],
            ["", "字符输入2", "t"],
        ]))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = probe.lines_to_mark(RUN, self.env)
        self.assertIn("button press 1 at 50,70 state=0x0 send=0", lines)
        self.assertIn("button release 1 at 50,70 state=0x100 send=0", lines)
        # "字符输入2" types only what its stroke table holds: no space and no
        # Chinese; "," and "+" come from the keypad's separator and plus keys.
        self.assertEqual(typed(lines), "aA" + "你好, ok+1" + ",ok+1")
        # The keys bound for the Chinese characters were given back at the end.
        self.assertEqual(keymap(self.xvfb.display), layout)

    def test_background_rows_reach_a_window_without_focus(self):
        bound = self.probe("--at", "100,100", "--no-focus")
        focused = self.probe("--at", "600,100")
        result = self.run_tool("--bind", str(bound.window), self.project([
            ["", "鼠标动作", "10", "20", "左键", "单击", "真"],
            ["", "键盘", "B键", "无", "单击", "", "真"],
            ["", "键盘", "C键", "Shift", "单击", "", "真"],
        ], background=True))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = bound.lines_to_mark(RUN, self.env)
        self.assertEqual(lines[:3], ["motion at 10,20 send=1", "button press 1 at 10,20 state=0x0 send=1",
                                     "button release 1 at 10,20 state=0x100 send=1"])
        self.assertEqual(typed(lines), "bC")
        self.assertTrue(all("send=1" in line for line in lines))
        self.assertEqual(focused.lines_to_mark(RUN, self.env), [])

    def test_closing_the_bound_window_ends_the_run(self):
        bound = self.probe("--no-focus")
        folder = self.project([
            ["loop"],
            ["", "鼠标动作", "1", "1", "左键", "单击", "真"],
            ["", "等待", "20", "毫秒"],
            ["", "跳到书签", "loop"],
        ], background=True)
        run = subprocess.Popen([RUN, "--bind", str(bound.window), folder],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        self.addCleanup(lambda: run.poll() is None and (run.kill(), run.wait()))
        # Once a click has arrived the run is going; then the window closes.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            line = bound.line(deadline - time.monotonic())
            if line is None or line.startswith("button press"):
                break
        bound.stop()
        out, err = run.communicate(timeout=30)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(err.decode(), "错误: 该句柄错误%d,窗口是否已被关闭！\n" % bound.window)
        self.assertEqual(len(out.decode().splitlines()), 4)

    def test_losing_the_x_server_stops_the_run_and_says_so(self):
        server = Xvfb()  # of this test's own: it ends it
        env = server.env(dict(os.environ, QUILLON_HOME=self.temp.name))
        folder = self.project([
            ["", "键盘", "F16键", "无", "单击"],  # puts F16 on a spare key, given back at the end
            ["loop"],
            ["", "键盘", "A键", "无", "单击"],
            ["", "等待", "20", "毫秒"],
            ["", "跳到书签", "loop"],
        ])
        run = subprocess.Popen([RUN, "--trace", folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.addCleanup(lambda: run.poll() is None and (run.kill(), run.wait()))
        try:
            first = run.stderr.readline().decode("utf-8")
            self.assertTrue(first.startswith("row 1 键盘: done"), first)
        finally:
            server.process.kill()
            server.stop()
        out, err = run.communicate(timeout=30)
        self.assertEqual(run.returncode, 5, err.decode())
        self.assertEqual(err.decode().count("X 服务器连接已断开"), 1)
        self.assertEqual(len(out.decode().splitlines()), 5)

if __name__ == "__main__":
    unittest.main(verbosity=2)
