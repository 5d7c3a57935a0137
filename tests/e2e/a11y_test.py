"""The program as a screen reader or an outside test tool meets it: over
AT-SPI on a private session bus (the test runs under dbus-run-session). A
button is found by its name and pressed, an edit box found by its label is
filled and read, and calls the toolkit's bridge cannot take (GetAll, calls
with missing arguments) leave the program running."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import edb  # noqa: E402
from xserver import Xvfb  # noqa: E402

QUILLON = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon"


def gb(text):
    return text.encode("gb18030")


def nodes(root, depth=0):
    """Every accessible object below root."""
    yield root
    if depth > 30:
        return
    for i in range(root.get_child_count()):
        child = root.get_child_at_index(i)
        if child is not None:
            yield from nodes(child, depth + 1)


class Accessibility(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb(1920, 1080)
        self.temp = tempfile.TemporaryDirectory()
        home = os.path.join(self.temp.name, "home")
        os.makedirs(home)
        self.project = os.path.join(self.temp.name, "工程")
        edb.write_project(self.project, [], background=False)
        with open(os.path.join(home, "脚本配置.ini"), "wb") as f:
            f.write(gb("[路径]\r\n脚本目录=%s\r\n" % self.project))
        self.env = self.xvfb.env(dict(os.environ, QUILLON_HOME=home, QT_QPA_PLATFORM="xcb",
                                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        # The accessibility bus, up before the program looks for it.
        self.a11y_bus = self.gdbus("--session", "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        self.a11y_bus = self.a11y_bus.strip().strip("(',)")
        self.program = subprocess.Popen([QUILLON], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def tearDown(self):
        if self.program.poll() is None:
            self.program.terminate()
            self.program.wait(timeout=10)
        self.xvfb.stop()
        self.temp.cleanup()

    def gdbus(self, bus, dest, path, method, *args, check=True):
        where = ["--session"] if bus == "--session" else ["--address", bus]
        result = subprocess.run(["gdbus", "call", *where, "--dest", dest, "--object-path", path, "--method",
                                 method, *args], capture_output=True, text=True, env=self.env, timeout=20)
        if check:
            self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def poll(self, find, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = find()
            if found:
                return found
            time.sleep(0.05)
        self.fail("not found within %s s" % timeout)

    def application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, timeout=10, check=True)

    def window(self, name):
        result = subprocess.run(["xdotool", "search", "--name", "^%s$" % name], capture_output=True,
                                env=self.env, timeout=10)
        return result.stdout.decode().split()

    def corner(self, window):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                             env=self.env, timeout=10).stdout.decode()
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def unique_name(self):
        names = self.gdbus(self.a11y_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.ListNames")
        for name in re.findall(r"':[0-9.]+'", names):
            name = name.strip("'")
            pid = self.gdbus(self.a11y_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.GetConnectionUnixProcessID", name, check=False)
            if re.findall(r"\d+", pid)[-1:] == [str(self.program.pid)]:
                return name
        return None

    def test_controls_by_name_and_calls_the_bridge_cannot_take(self):
        app = self.poll(self.application)
        main = self.poll(lambda: self.window("工程"))[0]
        x, y = self.corner(main)
        self.xdotool("mousemove", str(x + 55), str(y + 10), "click", "1")
        self.xdotool("key", "Down", "Down", "Down", "Down", "Return")  # "载入指令窗口"
        editor = self.poll(lambda: self.window(" "))[0]
        ex, ey = self.corner(editor)
        self.xdotool("mousemove", str(ex + 70), str(ey + 400), "click", "1")
        self.xdotool("key", "Home", *(["Down"] * 10))  # "功能1"

        def find(role, name):
            def look():
                for node in nodes(app):
                    if node.get_role_name() == role and node.get_name() == name and \
                            Atspi.StateType.SHOWING in node.get_state_set().get_states():
                        return node
                return None
            return self.poll(look)

        wait = find("text", "等待时长")
        self.assertEqual(wait.get_description(), "编辑框_等待")
        self.assertTrue(Atspi.EditableText.set_text_contents(wait, "250"))
        self.assertEqual(Atspi.Text.get_text(wait, 0, -1), "250")
        button = find("push button", "等待")
        self.assertTrue(Atspi.Action.do_action(button, 0))
        self.xdotool("mousemove", str(x + 55), str(y + 10), "click", "1")
        self.xdotool("key", "Down", "Down", "Return")  # "保存"
        self.poll(lambda: edb.read_project(self.project) == [["", "等待", "250", "毫秒", "", "", "", ""]])

        # Calls the toolkit's bridge would fall over: answered with errors.
        bus = self.unique_name()
        self.assertIsNotNone(bus)
        for path in ["/org/a11y/atspi/accessible/root", button.path]:
            for method, args in [("org.freedesktop.DBus.Properties.GetAll", ["org.a11y.atspi.Accessible"]),
                                 ("org.freedesktop.DBus.Properties.Get", ["org.a11y.atspi.Accessible"]),
                                 ("org.a11y.atspi.Accessible.GetChildAtIndex", []),
                                 ("org.a11y.atspi.Action.DoAction", []),
                                 ("org.a11y.atspi.Text.GetText", ["1"])]:
                self.gdbus(self.a11y_bus, bus, path, method, *args, check=False)
                self.assertIsNone(self.program.poll(), "%s on %s ended the program" % (method, path))
        # Every object answers what a screen reader asks first.
        for node in nodes(app):
            node.get_name()
            node.get_role_name()
            node.get_state_set()
        self.assertIsNone(self.program.poll())
        self.assertIn("Quillon", self.gdbus(self.a11y_bus, bus, "/org/a11y/atspi/accessible/root",
                                            "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                                            "Name"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
