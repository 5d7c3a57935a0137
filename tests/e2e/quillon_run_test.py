"""End-to-end runs of quillon-run on projects written by an independent
writer of the script file format (edb.py)."""

import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import edb

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "quillon-run"


class QuillonRun(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.temp.name, "home")
        os.makedirs(self.home)
        self.env = dict(os.environ, QUILLON_HOME=self.home, TZ="UTC")

    def tearDown(self):
        self.temp.cleanup()

    def project(self, rows, background=None, name="p"):
        folder = os.path.join(self.temp.name, name)
        edb.write_project(folder, rows, background)
        return folder

    def run_tool(self, *args, timeout=30):
        result = subprocess.run([BINARY, *args], capture_output=True, env=self.env, timeout=timeout)
        return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")

    @staticmethod
    def table(stdout):
        rows, variables = [], {}
        lines = stdout.split("\n")[:-1]
        if "--" in lines:
            cut = lines.index("--")
            for line in lines[cut + 1:]:
                name, value = line.split("=", 1)
                variables[name] = value
            lines = lines[:cut]
        for line in lines:
            cells = line.split("\t")
            assert len(cells) == 8, line
            rows.append(cells)
        return rows, variables

    def test_every_flow_and_variable_command(self):
        rows = [
            ["", "全局延时", "1"],                            # 0
            ["", "变量赋值", "x", "6"],                       # 1
            ["top"],                                          # 2
            ["", "累加判断", "3", "=", "假", "done"],         # 3
            ["", "等待", "10", "毫秒"],                        # 4
            ["", "跳到书签", "TOP"],                          # 5
            ["done"],                                         # 6
            ["", "赋值1", "y", "*", "x", "7"],                # 7: 42
            ["", "赋值2", "q", "y", "/", "x"],                # 8: 7
            ["", "变量对比", "q", ">", "5", "big", "数值"],    # 9
            ["", "变量赋值", "small", "1"],                   # 10
            ["big"],                                          # 11
            ["", "变量判断", "q", "=", "07", "wrong"],         # 12
            ["", "跳到书签", "sub"],                          # 13
            ["", "变量置剪辑版", "y"],                        # 14
            ["", "变量赋值", "clip", "#取剪辑版"],            # 15
            ["", "取电脑时间", "t"],                          # 16
            ["", "跳到书签", "end"],                          # 17
            ["sub"],                                          # 18
            ["", "变量赋值", "in sub", "yes"],                # 19
            ["", "跳回原位"],                                 # 20
            ["wrong"],                                        # 21
            ["", "变量赋值", "wrong", "1"],                   # 22
            ["end"],                                          # 23
        ]
        before = int(time.time()) - 8 * 3600
        code, out, err = self.run_tool("--variables", self.project(rows))
        after = int(time.time()) - 8 * 3600
        self.assertEqual((code, err), (0, ""))
        table, variables = self.table(out)
        self.assertEqual(len(table), len(rows))
        self.assertEqual(table[1], ["", "变量赋值", "x", "6", "", "", "", ""])
        self.assertEqual([row[7] for row in table[3:16]],
                         ["3", "", "", "", "42", "7", "真", "", "", "7", "", "", "42"])
        self.assertTrue(before <= int(table[16][7]) <= after)
        self.assertEqual(variables["clip"], "42")
        self.assertEqual(variables["in sub"], "yes")
        self.assertNotIn("small", variables)
        self.assertNotIn("wrong", variables)
        self.assertEqual(variables["t"], table[16][7])

    def test_cells_are_escaped(self):
        code, out, _ = self.run_tool("--variables", self.project([["a\tb", "变量赋值", "v", "1\n2\r3"]]))
        self.assertEqual(code, 0)
        self.assertEqual(out, "a\\tb\t变量赋值\tv\t1\\n2\\r3\t\t\t\t\n--\nv=1\\n2\\r3\n")
        # A backslash is doubled, so a cell holding the two characters \t
        # prints apart from one holding a tab; bytes that read as no
        # character print as \x and their digits, each as it was.
        code, out, _ = self.run_tool("--variables", self.project([
            ["\\t", "变量赋值", "b\\", b"x\x81\x30y\x80"], [b"\x81", "", b"\x82", b"\xa2\xe3"]]))
        self.assertEqual(code, 0)
        self.assertEqual(out, "\\\\t\t变量赋值\tb\\\\\tx\\x810y€\t\t\t\t\n"
                              "\\x81\t\t\\x82\t\\xA2\\xE3\t\t\t\t\n--\nb\\\\=x\\x810y€\n")

    def start_tool(self, rows):
        """quillon-run on the rows, once its first row has run (its signal
        handlers are in place by then)."""
        folder = self.project([["", "变量赋值", "started", "1"]] + rows)
        process = subprocess.Popen([BINARY, "--trace", "--variables", folder], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=self.env)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        first = process.stderr.readline().decode("utf-8")
        self.assertTrue(first.startswith("row 1 变量赋值"), first)
        return process

    def test_interrupt_stops_a_long_wait(self):
        process = self.start_tool([["", "等待", "10", "分钟"], ["", "变量赋值", "after", "1"]])
        process.send_signal(signal.SIGINT)
        out, _ = process.communicate(timeout=30)  # long before the ten minutes
        self.assertEqual(process.returncode, 4)
        table, variables = self.table(out.decode("utf-8"))
        self.assertEqual(len(table), 3)
        self.assertEqual(variables, {"started": "1"})

    def test_a_second_signal_ends_the_process_at_once(self):
        process = self.start_tool([["", "等待", "10", "分钟"]])
        # Both arrive while the process is held, so the second comes before
        # the first has stopped anything; whichever is handled second ends
        # the process as if there were no handler.
        process.send_signal(signal.SIGSTOP)
        process.send_signal(signal.SIGINT)
        process.send_signal(signal.SIGTERM)
        process.send_signal(signal.SIGCONT)
        out, _ = process.communicate(timeout=30)
        self.assertIn(process.returncode, (-signal.SIGINT, -signal.SIGTERM))
        self.assertEqual(out, b"")

    def test_timeout_ends_an_endless_loop(self):
        folder = self.project([["x"], ["", "跳到书签", "x"]])
        code, out, _ = self.run_tool("--timeout", "0.5", folder)
        self.assertEqual(code, 3)
        self.assertEqual(out, "x\t\t\t\t\t\t\t\n\t跳到书签\tx\t\t\t\t\t\n")

    def test_background_project_without_a_window_does_not_run(self):
        folder = self.project([["", "变量赋值", "v", "1"]], background=True)
        code, _, err = self.run_tool(folder)
        self.assertEqual(code, 1)
        self.assertEqual(err, "错误: 请先绑定窗口句柄\n")
        code, _, err = self.run_tool("--bind", "12345", folder)
        self.assertEqual(code, 1)
        self.assertEqual(err, "错误: 当前绑定的窗口句柄已失效 请重新绑定！\n")

    def test_bad_usage_and_unreadable_projects(self):
        folder = self.project([])
        for args in [(), ("--timeout",), ("--timeout", "x", folder), ("--bind", "1x", folder),
                     ("--bind", "99999999999", folder), ("--what", folder), (folder, folder),
                     (os.path.join(self.temp.name, "missing"),)]:
            with self.subTest(args=args):
                code, out, err = self.run_tool(*args)
                self.assertEqual(code, 2)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("quillon-run: "), err)
        broken = os.path.join(self.temp.name, "broken")
        os.makedirs(os.path.join(broken, "脚本.edb"))
        code, _, err = self.run_tool(broken)
        self.assertEqual(code, 2)
        self.assertIn("cannot read the script", err)

    def test_corrupt_script_files_load_what_is_well_formed(self):
        good = edb.encode([["", "变量赋值", "v", "1"]])
        rng = random.Random(5)
        cases = [good + good[:30], good + b"\x00" * 20, good[:-1],
                 bytes(rng.randrange(256) for _ in range(4000)), b"\x01" * 100]
        for number, data in enumerate(cases):
            with self.subTest(case=number):
                folder = os.path.join(self.temp.name, "c%d" % number)
                os.makedirs(folder)
                with open(os.path.join(folder, "脚本.edb"), "wb") as f:
                    f.write(data)
                code, out, _ = self.run_tool("--timeout", "5", folder)
                self.assertIn(code, (0, 3))
                for line in out.split("\n")[:-1]:
                    self.assertEqual(len(line.split("\t")), 8)

    def test_missing_vision_library_is_reported_once(self):
        import shutil
        alone = os.path.join(self.temp.name, "alone")
        os.makedirs(alone)
        shutil.copy(BINARY, alone)
        folder = self.project([["", "找图", "p.bmp", "D90-0,0,0,0", "", "书签:missed"],
                               ["", "找图", "p.bmp", "D90-0,0,0,0", "", "书签:missed"],
                               ["missed"], ["", "变量赋值", "missed", "1"]])
        os.makedirs(os.path.join(folder, "data"))
        with open(os.path.join(folder, "data", "p.bmp"), "wb") as f:
            f.write(b"BM")
        env = dict(self.env)
        env.pop("LD_LIBRARY_PATH", None)
        result = subprocess.run([os.path.join(alone, os.path.basename(BINARY)), "--variables", folder],
                                capture_output=True, env=env, timeout=30)
        self.assertEqual(result.returncode, 0)
        err = result.stderr.decode()
        self.assertEqual(err.count("cannot be loaded"), 1, err)
        self.assertIn("libglimmer.so", err)
        self.assertIn("OCV_imread", err)
        self.assertTrue(result.stdout.decode().endswith("--\nmissed=1\n"))

    def test_trace_says_what_each_row_did(self):
        folder = self.project([["", "找图", "absent.bmp", "B90-0,0,0,0", "", "书签:end"],
                               ["", "变量赋值", "skipped", "1"],
                               ["end"]])
        code, _, err = self.run_tool("--trace", folder)
        self.assertEqual(code, 0)
        lines = [line.rsplit(" (", 1) for line in err.splitlines()]
        self.assertEqual([line[0] for line in lines],
                         ["row 1 找图: not found: no file data/absent.bmp, jump to row 3",
                          "row 3 (bookmark end): done"])
        for _, took in lines:
            self.assertRegex(took, r"^[0-9]+\.[0-9]{2} ms\)$")
        # Without --trace nothing is written.
        self.assertEqual(self.run_tool(folder)[2], "")

    def test_check_prints_what_would_go_wrong(self):
        folder = self.project([["top"], ["", "跳到书签", "nowhere"], ["", "变量判断", "v", "=", "1", "top"],
                               ["TOP"]])
        code, out, _ = self.run_tool("--check", folder)
        self.assertEqual(code, 5)
        self.assertEqual(out.splitlines(), ["row 2: 跳转到不存在的书签「nowhere」",
                                            "row 3: 变量「v」没有任何一行给它赋值，读到的总是空",
                                            "row 4: 书签「TOP」重复：第1行已有同名书签，跳转只会到达那一行"])
        clean = self.project([["", "变量赋值", "v", "1"]], name="clean")
        self.assertEqual(self.run_tool("--check", clean)[:2], (0, ""))

    def test_project_without_script_runs_nothing(self):
        folder = os.path.join(self.temp.name, "bare")
        os.makedirs(folder)
        self.assertEqual(self.run_tool(folder)[:2], (0, ""))

    def test_report_tells_how_the_run_went_as_json(self):
        folder = self.project([["top"], ["", "变量赋值", "x", "你好\t\"q\""], ["", "累加判断", "2", "<", "假", "top"],
                               ["", "找图", "gone.bmp", "B90-0,0,0,0"]])
        out = os.path.join(self.temp.name, "report.json")
        code, stdout, _ = self.run_tool("--report", out, folder)
        self.assertEqual(code, 0)
        self.assertEqual(len(stdout.split("\n")), 5)  # the rows' table as without a report
        with open(out, encoding="utf-8") as f:
            report = json.load(f)
        code, stdout, _ = self.run_tool("--report", "-", folder)
        self.assertEqual(json.loads(stdout)["rows"], report["rows"])  # standard output holds the document only
        self.assertEqual(report["version"], 1)
        self.assertEqual(report["project"], os.path.realpath(folder))
        self.assertEqual(report["exit"], {"reason": "done", "status": 0})
        self.assertEqual([(r["row"], r["command"], r["output"]) for r in report["rows"]],
                         [(1, "", ""), (2, "变量赋值", ""), (3, "累加判断", "2"), (4, "找图", "")])
        self.assertEqual(report["rows"][3]["parameters"], ["gone.bmp", "B90-0,0,0,0", "", "", ""])
        self.assertEqual(report["variables"], {"x": "你好\t\"q\""})
        self.assertEqual(report["trace_omitted"], 0)
        trace = [(t["row"], t["result"], t["why"], t["jump"]) for t in report["trace"]]
        self.assertEqual(trace, [(1, "done", "", None), (2, "done", "", None), (3, "", "", 1), (1, "done", "", None),
                                 (2, "done", "", None), (3, "done", "", None),
                                 (4, "not found", "no file data/gone.bmp", None)])
        self.assertTrue(all(t["milliseconds"] >= 0 for t in report["trace"]))

        # A run that was stopped says so.
        folder = self.project([["", "等待", "30", "秒"]], name="long")
        code, stdout, _ = self.run_tool("--timeout", "0.3", "--report", "-", folder)
        self.assertEqual(code, 3)
        self.assertEqual(json.loads(stdout)["exit"], {"reason": "timeout", "status": 3})


if __name__ == "__main__":
    unittest.main(verbosity=2)
