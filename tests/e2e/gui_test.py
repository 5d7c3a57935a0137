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

import bmp
import edb
import xserver
from xserver import Probe, Xvfb

QUILLON = sys.argv.pop(1) if len(sys.argv) > 3 else "quillon"
PROBE = sys.argv.pop(1) if len(sys.argv) > 2 else "x11_probe"
RUN = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-run"


def gb(text):
    return text.encode("gb18030")


class Gui(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb(1920, 1080)  # room for the editor beside the main window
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

    def start(self, rows=None):
        """The program on the project "工程", written afresh with `rows` unless None."""
        project = os.path.join(self.temp.name, "工程")
        if rows is not None:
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
        xserver.wait_until(self, condition, what, timeout)

    def wait_for(self, name, timeout=10.0):
        found = []
        self.wait_until(lambda: found.append(self.windows(name)) or found[-1], "a window named " + name, timeout)
        return found[-1]

    def wait_gone(self, name, timeout=10.0):
        """Waits until no window of that name is on the screen."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                                    capture_output=True, env=self.env, timeout=10)
            if not result.stdout.strip():
                return
            time.sleep(0.02)
        self.fail("the window named %s stayed for %s s" % (name, timeout))

    def key(self, *names):
        subprocess.run(["xdotool", "key", *names], env=self.env, timeout=10, check=True)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, timeout=10, check=True)

    def corner(self, window):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                             env=self.env, timeout=10, check=True).stdout.decode()
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def menu(self, main, entry):
        """Opens the main window's menu "编辑" and chooses its entry-th entry."""
        x, y = self.corner(main)
        self.xdotool("mousemove", str(x + 55), str(y + 10), "click", "1")
        self.key(*(["Down"] * entry), "Return")

    def test_f5_runs_the_script_and_f6_stops_a_long_wait(self):
        self.start([["", "等待", "30", "秒"], ["", "变量赋值", "x", "1"]])
        self.wait_for("工程")
        self.key("F5")
        self.wait_for(".* — 运行中")
        self.key("F5")  # a second start while running is ignored
        self.key("F6")
        self.wait_for(".* — 已停止", timeout=20)  # long before the 30 seconds are up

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


    def open_editor(self, main):
        """Opens the command editor; gives the ways to pick a node of its tree
        and to fill and press the controls of its panel area."""
        self.menu(main, 4)  # "载入指令窗口"
        editor = self.wait_for(" ")[0]
        ex, ey = self.corner(editor)
        area = (ex + 162, ey + 178)  # the panel area of the editor
        self.editor_corner = (ex, ey)

        def pick(index):
            """Shows the panel of the tree's node at `index`, counting every node."""
            self.xdotool("mousemove", str(ex + 70), str(ey + 400), "click", "1")
            self.key("Home", *(["Down"] * index))

        def fill(x, y, text):
            self.xdotool("mousemove", str(area[0] + x), str(area[1] + y), "click", "1")
            self.key("ctrl+a")
            self.xdotool("type", text)

        def press(x, y):
            self.xdotool("mousemove", str(area[0] + x), str(area[1] + y), "click", "1")

        return pick, fill, press

    def wait_for_rows(self, project, expected):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(os.path.join(project, "脚本.edb")) and edb.read_project(project) == expected:
                break
            time.sleep(0.05)
        self.assertEqual(edb.read_project(project), expected)

    def test_a_picture_captured_in_the_editor_is_found_where_it_moved(self):
        pattern = os.path.join(self.temp.name, "pattern.bmp")
        bmp.write(pattern, 40, 30, bmp.noise(5))
        shown = Probe(PROBE, self.env, "--at", "100,100", "--image", pattern, "--no-focus")
        try:
            self.start([])
            main = self.wait_for("工程")[0]
            pick, fill, press = self.open_editor(main)
            ex, ey = self.editor_corner
            pick(7)  # 找图 前台
            self.xdotool("mousemove", str(ex + 366), str(ey + 37), "click", "1")  # "截图"
            self.wait_for("选区域")
            self.xdotool("mousemove", "100", "100", "mousedown", "1", "mousemove", "120", "120",
                         "mousemove", "140", "130", "mouseup", "1")
            self.wait_gone("选区域")  # it has let the pointer go
            self.xdotool("mousemove", str(ex + 366), str(ey + 107), "click", "1")  # "保存"
            press(76, 123)  # the success list: "鼠标移动"
            self.key("Down", "Down", "Down", "Return")
            press(79, 205)  # "找图"
            self.menu(main, 2)  # "保存"
        finally:
            shown.stop()
        project = os.path.join(self.temp.name, "工程")
        names = [name for name in os.listdir(os.path.join(project, "data")) if name.endswith(".bmp")]
        self.assertEqual(len(names), 1)
        with open(os.path.join(project, "data", names[0]), "rb") as f, open(pattern, "rb") as g:
            self.assertEqual(f.read()[54:], g.read()[54:])  # the pattern's pixels, cut out of the screen
        self.wait_for_rows(project, [["", "找图", names[0], "B90-0,0,0,0", "鼠标移动;偏移:0,0;", "", "", ""]])

        moved = Probe(PROBE, self.env, "--at", "300,700", "--image", pattern, "--no-focus")
        try:
            self.xdotool("mousemove", "5", "5")
            self.key("F5")
            self.wait_for(".* — 已停止", timeout=20)
            location = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                                      env=self.env, timeout=10).stdout.decode()
            self.assertIn("X=300\nY=700\n", location)
        finally:
            moved.stop()

    def test_a_script_made_in_the_editor_runs_after_a_restart(self):
        """The path every user takes: rows made only with the editor's panels,
        saved, the program started again, the script run with F5."""
        self.start([])
        main = self.wait_for("工程")[0]
        pick, fill, press = self.open_editor(main)

        pick(10)  # 功能1
        fill(129, 45, "top")
        press(226, 45)  # "书签"
        pick(11)  # 功能2
        fill(78, 97, "t")
        fill(173, 97, "ab")
        press(262, 97)  # "赋值"
        pick(1)  # 鼠标 前台
        fill(137, 34, "200")
        fill(137, 58, "975")
        press(200, 34)  # "移动"
        press(234, 89)  # "动作": 左键 单击
        pick(4)  # 键盘 前台
        fill(80, 83, "t")
        press(170, 83)  # "字符输入"
        pick(10)  # 功能1
        fill(96, 17, "100")
        press(226, 17)  # "等待"
        fill(96, 119, "2")
        press(270, 119)  # "<"
        fill(154, 175, "top")
        press(257, 176)  # "执行次数判断"

        self.menu(main, 2)  # "保存"
        project = os.path.join(self.temp.name, "工程")
        self.wait_for_rows(project, [["top", "", "", "", "", "", "", ""],
                    ["", "变量赋值", "t", "ab", "", "", "", ""],
                    ["", "鼠标移动", "200", "975", "", "", "", ""],
                    ["", "鼠标动作", "", "", "左键", "单击", "", ""],
                    ["", "字符输入", "t", "", "", "", "", ""],
                    ["", "等待", "100", "毫秒", "", "", "", ""],
                    ["", "累加判断", "2", "<", "假", "top", "", ""]])

        program = self.processes.pop()
        program.terminate()
        program.wait(timeout=10)
        self.start()
        self.wait_for("工程")
        probe = Probe(PROBE, self.env, "--at", "100,900", "--size", "200,150")
        try:
            self.key("F5")
            self.wait_for(".* — 已停止", timeout=20)
            lines = probe.lines_to_mark(RUN, self.env)
            self.assertEqual(sum(line.startswith("button press 1") for line in lines), 2, lines)
            self.assertEqual("".join(line.split("char=U+")[1][:4] for line in lines if line.startswith("key press")),
                             "0061006200610062")
        finally:
            probe.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
