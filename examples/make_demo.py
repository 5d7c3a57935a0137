"""Writes the demo project examples/demo: python3 examples/make_demo.py"""

import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import edb  # noqa: E402

rows = [
    ["", "变量赋值", "问候", "你好，Quillon"],
    ["", "变量赋值", "次数", "0"],
    ["循环"],
    ["", "赋值1", "次数", "+", "次数", "1"],
    ["", "等待", "200", "毫秒"],
    ["", "累加判断", "5", "<", "假", "循环"],
    ["", "赋值2", "平方", "次数", "*", "次数"],
    ["", "变量对比", "平方", ">", "20", "大", "数值"],
    ["", "变量赋值", "结论", "不大于20"],
    ["", "跳到书签", "结束"],
    ["大"],
    ["", "变量赋值", "结论", "大于20"],
    ["结束"],
    ["", "变量置剪辑版", "问候"],
    ["", "变量赋值", "剪辑版", "#取剪辑版"],
    ["", "取电脑时间", "时间"],
]
edb.write_project(os.path.join(here, "demo"), rows, background=False)
