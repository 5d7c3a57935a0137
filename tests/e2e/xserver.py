"""An Xvfb of the test's own, and the probe window that prints the input it
receives (tests/support/x11_probe.cpp)."""

import ctypes
import os
import select
import signal
import subprocess
import time


def _die_with_parent():
    """Run in the child: the kernel ends it when the test process dies."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Xvfb:
    """Starts Xvfb on a free display (-displayfd) and ends it by its id."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def env(self, base):
        return dict(base, DISPLAY=self.display)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class Probe:
    """A probe window; lines() returns what it printed since the last call."""

    def __init__(self, binary, env, *args):
        self.process = subprocess.Popen([binary, *args], stdout=subprocess.PIPE, env=env,
                                        preexec_fn=_die_with_parent)
        self.buffer = b""
        ready = self.line(5)
        if not ready or not ready.startswith("ready "):
            raise RuntimeError("the probe did not start")
        self.window = int(ready.split()[1])

    def line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("utf-8")

    def lines(self, quiet=0.4):
        out = []
        while True:
            line = self.line(quiet)
            if line is None:
                return out
            out.append(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


def typed(lines):
    """The characters of the probe's key presses that give one."""
    out = []
    for line in lines:
        if line.startswith("key press"):
            code = line.split("char=U+")[1].split()[0]
            if code != "0000":
                out.append(chr(int(code, 16)))
    return "".join(out)
