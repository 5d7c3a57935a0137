"""The program with its windows on an X server of the test's own, driven from
outside with xdotool: F5 runs the script, F6 stops it, and an F5 that
another program holds gives its message once (that F6 still works then is
shown by the window tests)."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

import edb
from xserver import Probe, Xvfb

QUILLON = sys.argv.pop(1) if len(sys.argv) > 2 else "quillon"
PROBE = sys.argv.pop(1) if len(sys.argv) > 1 else "x11_probe"


def gb(text):
    return text.encode("gb18030")


class Gui(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        self.temp = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.temp.name, "home")
        os.makedirs(self.home)
        self.env = self.xvfb.env(dict(os.environ, QUILLON_HOME=self.home, QT_QPA_PLATFORM="xcb"))
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=10)
        self.xvfb.stop()
        self.temp.cleanup()

    def start(self, rows):
        project = os.path.join(self.temp.name, "工程")
        edb.write_project(project, rows, background=False)
        with open(os.path.join(self.home, "脚本配置.ini"), "wb") as f:
            f.write(gb("[路径]\r\n脚本目录=%s\r\n" % project))
        process = subprocess.Popen([QUILLON], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def windows(self, name):
        result = subprocess.run(["xdotool", "search", "--name", "^%s$" % name], capture_output=True,
                                env=self.env, timeout=10)
        return result.stdout.decode().split()

    def wait_until(self, condition, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        self.fail("waited %s s for %s" % (timeout, what))

    def wait_for(self, name, timeout=10.0):
        found = []
        self.wait_until(lambda: found.append(self.windows(name)) or found[-1], "a window named " + name, timeout)
        return found[-1]

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, timeout=10, check=True)

    def test_f5_runs_the_script_and_f6_stops_a_long_wait(self):
        self.start([["", "等待", "30", "秒"], ["", "变量赋值", "x", "1"]])
        self.wait_for("工程")
        self.key("F5")
        self.wait_for("运行中")
        self.key("F5")  # a second start while running is ignored
        self.key("F6")
        self.wait_for("已停止", timeout=20)  # long before the 30 seconds are up

    def test_f5_held_by_another_program_gives_one_message(self):
        holder = Probe(PROBE, self.env, "--grab", "F5", "--no-focus")
        try:
            self.start([["", "变量赋值", "x", "1"]])
            message = self.wait_for("信息：")
            self.assertEqual(len(message), 1)
            subprocess.run(["xdotool", "key", "--window", message[0], "Return"], env=self.env, timeout=10)
            # Start-up shows its messages before the main window: once that
            # is there, no other message can come.
            self.wait_for("工程")
            self.wait_until(lambda: self.windows("信息：") == [], "the message to go")
        finally:
            holder.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
