"""Several Quillon instances on one desktop, each bound in the background to a
probe window of its own: F5 and F6 act on the instance whose window was
active last (the first instance holds the keys for all, and hands them on
when it ends), `quillon ctl` on the instance it names, and each script acts
only on its own window. Run on a session bus of its own (dbus-run-session)."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

import edb
import xserver
from xserver import Probe, Xvfb

QUILLON = sys.argv.pop(1) if len(sys.argv) > 3 else "quillon"
PROBE = sys.argv.pop(1) if len(sys.argv) > 2 else "x11_probe"
QUILLON_RUN = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-run"


class Instances(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "run on a session bus of its own")
        self.xvfb = Xvfb(1920, 1080)
        self.temp = tempfile.TemporaryDirectory()
        self.env = self.xvfb.env(dict(os.environ, QT_QPA_PLATFORM="xcb"))
        self.processes, self.probes = {}, {}

    def tearDown(self):
        for process in self.processes.values():
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=10)
        for probe in self.probes.values():
            probe.stop()
        self.xvfb.stop()
        self.temp.cleanup()

    def wait_until(self, condition, what, timeout=30.0):
        xserver.wait_until(self, condition, what, timeout)

    def ctl(self, *args):
        result = subprocess.run([QUILLON, "ctl", *args], capture_output=True, env=self.env, timeout=20)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def state(self, n):
        code, out, err = self.ctl("status", "--instance", str(n))
        self.assertEqual(code, 0, err)
        return dict(line.split(" ", 1) for line in out.split("\n") if " " in line)["state"]

    def start(self, n):
        """Instance n on a background project whose script clicks its bound
        window at (10 n, 5) every 100 ms until stopped."""
        project = os.path.join(self.temp.name, "p%d" % n)
        edb.write_project(project, [["loop"], ["", "鼠标动作", str(10 * n), "5", "左键", "单击", "真"],
                                    ["", "等待", "100", "毫秒"], ["", "跳到书签", "loop"]], background=True)
        home = os.path.join(self.temp.name, "h%d" % n)
        os.makedirs(home)
        with open(os.path.join(home, "脚本配置.ini"), "wb") as f:
            f.write(("[路径]\r\n脚本目录=%s\r\n" % project).encode("gb18030"))
        self.processes[n] = subprocess.Popen([QUILLON], env=dict(self.env, QUILLON_HOME=home),
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_until(lambda: str(n) in self.ctl("list")[1].split(), "instance %d on the bus" % n)
        self.probes[n] = Probe(PROBE, self.env, "--at", "%d,600" % (300 * n), "--no-focus")
        self.assertEqual(self.ctl("bind", str(self.probes[n].window), "--instance", str(n))[0], 0)

    def main_window(self, n):
        # The title is the project's name, or the run's state once it ran,
        # and the instance number from the second on.
        title = "^p1$" if n == 1 else r" \[%d\]$" % n
        found = []
        self.wait_until(lambda: found.append(subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, env=self.env,
            timeout=10).stdout.split()) or found[-1], "the window of instance %d" % n)
        return found[-1][0].decode()

    def activate(self, n):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.main_window(n)], env=self.env, timeout=10,
                       check=True)
        # The instance tells the holder of the keys; the holder answers
        # for whom the keys are now.
        self.wait_until(lambda: self.ctl("status")[1].startswith("instance %d\n" % n), "instance %d active" % n)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, timeout=10, check=True)

    def clicks(self, n, quiet=0.3, longest=2.0):
        """The clicks probe n received since it was asked last: what came
        until it was quiet for a while, or for `longest` seconds while a
        script goes on clicking."""
        found = []
        deadline = time.monotonic() + longest
        while time.monotonic() < deadline:
            line = self.probes[n].line(quiet)
            if line is None:
                return found
            if line.startswith("button press"):
                found.append(line.split(" at ")[1].split(" ")[0])
        return found

    def test_keys_and_commands_reach_only_their_instance(self):
        for n in (1, 2, 3):
            self.start(n)
        # No instance complained about the keys.
        none = subprocess.run(["xdotool", "search", "--name", "^信息：$"], capture_output=True, env=self.env)
        self.assertEqual(none.stdout.strip(), b"")

        self.activate(2)
        self.key("F5")
        self.wait_until(lambda: self.state(2) == "running", "F5 to start instance 2")
        self.wait_until(lambda: self.clicks(2), "clicks of instance 2")
        self.key("F6")
        self.wait_until(lambda: self.state(2) == "stopped", "F6 to stop instance 2")

        self.assertEqual(self.ctl("run", "--instance", "3")[0], 0)
        self.wait_until(lambda: self.clicks(3), "clicks of instance 3")
        self.assertEqual(self.state(2), "stopped")
        self.assertEqual(self.ctl("stop", "--instance", "3")[0], 0)
        self.wait_until(lambda: self.state(3) == "stopped", "instance 3 to stop")

        # Each script acted on its own window only.
        self.assertEqual(set(self.clicks(1) + self.clicks(2) + self.clicks(3)) - {"20,5", "30,5"}, set())
        self.assertEqual(self.clicks(1, quiet=0.5), [])

        # The holder of the keys ends: the next instance takes them.
        self.processes[1].terminate()
        self.processes[1].wait(timeout=10)
        self.wait_until(lambda: "1" not in self.ctl("list")[1].split(), "instance 1 gone")
        self.activate(3)
        self.wait_until(lambda: (self.key("F5"), self.state(3) == "running")[1], "F5 through the next holder",
                        timeout=20)
        self.key("F6")
        self.wait_until(lambda: self.state(3) == "stopped", "F6 through the next holder")
        self.assertEqual(self.state(2), "stopped")

    def test_a_headless_run_is_steered_from_outside(self):
        project = os.path.join(self.temp.name, "headless")
        edb.write_project(project, [["", "变量赋值", "n", "0"], ["loop"], ["", "赋值1", "n", "+", "n", "1"],
                                    ["", "等待", "20", "毫秒"], ["", "跳到书签", "loop"]])
        report = os.path.join(self.temp.name, "report.json")
        self.processes[0] = subprocess.Popen([QUILLON_RUN, "--control", "--report", report, project],
                                             env=dict(self.env, QUILLON_HOME=self.temp.name),
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_until(lambda: self.ctl("list")[1].split() == ["1"], "quillon-run on the bus")
        self.wait_until(lambda: self.state(1) == "running", "the run")
        self.assertEqual(self.ctl("pause")[0], 0)
        self.wait_until(lambda: self.state(1) == "paused", "the pause")
        status = self.ctl("status")[1]
        self.assertIn("project %s\n" % project, status)
        self.assertRegex(status, r"\nrow [3-5]\n(.|\n)*\nn=[0-9]+\n")
        self.assertNotEqual(self.ctl("run")[0], 0, "a headless run starts no other")
        self.assertEqual(self.ctl("stop")[0], 0)
        self.assertEqual(self.processes[0].wait(timeout=30), 4)
        with open(report, encoding="utf-8") as f:
            self.assertEqual(json.load(f)["exit"], {"reason": "stopped", "status": 4})


if __name__ == "__main__":
    unittest.main(verbosity=2)
