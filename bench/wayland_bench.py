"""The Wayland desktop beside the X11 one, measured in one run: a whole-screen
capture as a ratio to one memcpy of a 32-bit 1920 x 1080 frame
(bench_capture), and "字符输入" of 2,000 mixed characters, 41 % Chinese,
typed by quillon-run into a probe window, in characters per second from the
first key received to the last, and whether the text arrived intact. One
text draws on 50 distinct Chinese characters, which the Wayland keymap's
spare keys hold at once; the other on 200, so keys are bound again while it
is typed. X11 runs on an Xvfb, Wayland on a headless sway (pixman), both
1920 x 1080 and both of the benchmark's own. Needs root (sway runs as
nobody).

    python3 bench/wayland_bench.py [BUILD_BIN_DIR] [rounds]
"""

import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

import edb  # noqa: E402
from sway import Sway, WaylandProbe, in_private_tmp  # noqa: E402
from xserver import Probe, Xvfb  # noqa: E402

in_private_tmp()
BIN = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin")
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
WIDTH, HEIGHT = 1920, 1080


def mixed_text(distinct, seed, length=2000):
    """41 % Chinese from `distinct` characters, the rest ASCII that
    "字符输入" types as itself."""
    chinese = [chr(0x4E00 + 37 * i) for i in range(distinct)]
    ascii_ = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.!?:;-=/"
    rng = random.Random(seed)
    kinds = [True] * (length * 41 // 100) + [False] * (length - length * 41 // 100)
    rng.shuffle(kinds)
    return "".join(rng.choice(chinese) if c else rng.choice(ascii_) for c in kinds)


def typing_project(folder, text):
    rows = []
    for at in range(0, len(text), 80):  # a cell of the script file holds 259 bytes
        rows += [["", "变量赋值", "t", text[at:at + 80]], ["", "字符输入", "t"]]
    edb.write_project(folder, rows)
    return folder


def typed_char(line):
    if not line.startswith("key press"):
        return None
    code = int(line.split("char=U+")[1].split()[0], 16)
    return chr(code) if code else None


def measure_typing(probe, env, text, temp):
    """Characters per second and whether `text` arrived exactly."""
    folder = typing_project(tempfile.mkdtemp(dir=temp), text)
    runner = subprocess.Popen([os.path.join(BIN, "quillon-run"), folder], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    got, first, last = [], None, None
    deadline = time.monotonic() + 300
    while len(got) < len(text) and time.monotonic() < deadline:
        line = probe.line(10)
        if line is None:
            break
        c = typed_char(line)
        if c is None:
            continue
        now = time.monotonic()
        first = first or now
        last = now
        got.append(c)
    runner.wait(timeout=300)
    seconds = (last - first) if first and last and last > first else float("nan")
    return len(got) / seconds, "".join(got) == text


def capture(env, kind):
    out = subprocess.run([os.path.join(BIN, "bench_capture"), "--desktop", kind, "30"], env=env,
                         capture_output=True, timeout=300)
    return out.stdout.decode().strip() or out.stderr.decode().strip()


def main():
    temp = tempfile.mkdtemp()
    texts = [("50 distinct Chinese", mixed_text(50, 1)), ("200 distinct Chinese", mixed_text(200, 2))]
    results = []
    xvfb = Xvfb(WIDTH, HEIGHT)
    sway = Sway(WIDTH, HEIGHT, seat=os.path.join(BIN, "wayland_seat"))
    try:
        x_env = xvfb.env(dict(os.environ, QUILLON_HOME=temp))
        x_env.pop("WAYLAND_DISPLAY", None)
        sway.x_display()
        w_env = sway.env(dict(os.environ, QUILLON_HOME=temp))
        print(capture(x_env, "x11"))
        print(capture(w_env, "wayland"))
        x_probe = Probe(os.path.join(BIN, "x11_probe"), x_env)
        w_probe = WaylandProbe(os.path.join(BIN, "wayland_probe"), w_env, "--fullscreen")
        try:
            for name, text in texts:
                for kind, probe, env in (("x11", x_probe, x_env), ("wayland", w_probe, w_env)):
                    rates, exact = [], True
                    for _ in range(ROUNDS):
                        rate, ok = measure_typing(probe, env, text, temp)
                        rates.append(rate)
                        exact = exact and ok
                    rates.sort()
                    results.append((kind, name, rates[len(rates) // 2], exact))
        finally:
            x_probe.stop()
            w_probe.stop()
    finally:
        sway.stop()
        xvfb.stop()
    print("%-8s %-24s %12s %8s" % ("desktop", "text (2,000 characters)", "chars/s", "intact"))
    for kind, name, rate, exact in results:
        print("%-8s %-24s %12.0f %8s" % (kind, name, rate, "yes" if exact else "no"))


if __name__ == "__main__":
    main()
