"""An Xvfb of the test's own, and the probe window that prints the input it
receives (tests/support/x11_probe.cpp)."""

import ctypes
import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

import edb


def _die_with_parent():
    """Run in the child: the kernel ends it when the test process dies."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_until(test, condition, what, timeout):
    """Polls `condition` until it holds; the test fails after `timeout` s."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.02)
    test.fail("waited %s s for %s" % (timeout, what))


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


class OnXvfb(unittest.TestCase):
    """Tests that share an Xvfb of their own and a temporary folder, which is
    the program folder (QUILLON_HOME) of the programs they run in `env`."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()
        cls.temp = tempfile.TemporaryDirectory()
        cls.env = cls.xvfb.env(dict(os.environ, QUILLON_HOME=cls.temp.name))

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()
        cls.temp.cleanup()


class Probe:
    """A probe window, and what it prints."""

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

    def lines_to_mark(self, run, env, timeout=10):
        """The lines printed for everything sent to the probe so far.

        quillon-run (the binary `run`) sends the probe's window a mark, a
        motion and a button release at (1234, 4321); it arrives after all
        that came before it, so the lines before it are all there is."""
        with tempfile.TemporaryDirectory() as folder:
            edb.write_project(folder, [["", "鼠标动作", "1234", "4321", "左键", "放开", "真"]], background=True)
            subprocess.run([run, "--bind", str(self.window), folder], env=env, capture_output=True,
                           timeout=60, check=True)
        out = []
        deadline = time.monotonic() + timeout
        while True:
            line = self.line(max(0, deadline - time.monotonic()))
            if line is None:
                raise AssertionError("the probe did not print the mark; it printed %r" % out)
            if line.startswith("button release 1 at 1234,4321 "):
                return [kept for kept in out if " at 1234,4321 " not in kept]
            out.append(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stdout.close()


def keymap(display):
    """Every keysym of every keycode, as a client reads the keymap."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display %s" % display)
    low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(connection, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    syms = x11.XGetKeyboardMapping(connection, low.value, count, ctypes.byref(per))
    try:
        return list(syms[:count * per.value])
    finally:
        x11.XFree(syms)
        x11.XCloseDisplay(connection)


def typed(lines):
    """The characters of the probe's key presses that give one."""
    out = []
    for line in lines:
        if line.startswith("key press"):
            code = line.split("char=U+")[1].split()[0]
            if code != "0000":
                out.append(chr(int(code, 16)))
    return "".join(out)
