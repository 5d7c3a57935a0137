"""A headless sway of the test's own, with XWayland, and the native probe
window that prints the input it receives (tests/support/wayland_probe.cpp).

sway refuses to run as root, so it runs as nobody, in a runtime folder of
its own; the test's own programs stay root and reach it through the
absolute path of its socket, each with a runtime folder of root's own.

    in_private_tmp()                  # first thing the test does, before it reads sys.argv
    session = Sway(seat=SEAT)         # SEAT: wayland_seat; or a class deriving from OnSway
    env = session.env()               # for root's clients: Wayland, sway IPC, X
    session.x_display()               # ":N"; XWayland runs and lets root in
    session.swaymsg("[app_id=x]", "focus"), session.outputs(), session.views()
    session.add_output(800, 600, 1280, 0)   # "HEADLESS-2", right of the first
    session.capture()                 # a Picture of the screen, through grim
    session.swaymsg("seat", "-", "cursor", "set", "60", "40")   # sway's own pointer
    probe = WaylandProbe(PROBE, env, "--fullscreen")  # then probe.wait_for(...), probe.typed()
    session.stop()

The cursor is drawn clear, so pictures of the screen never show it.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from xserver import Probe, _die_with_parent, typed

# Every wait is bounded; a loaded machine is slow, so the bounds are wide.
START_TIMEOUT = 30
COMMAND_TIMEOUT = 20

_MARK = "QUILLON_PRIVATE_TMP"


def in_private_tmp():
    """Runs the rest of this test in a mount namespace of its own with an
    empty /tmp, when it is root and not there yet: XWayland takes the lowest
    free X display and the socket under /tmp for it, and nothing outside
    the test may own or see them. Re-executes this script; returns when the
    test already is there, is not root, or the kernel refuses."""
    if os.environ.get(_MARK) == "1" or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"], capture_output=True, timeout=10)
    if probe.returncode != 0:
        return
    os.environ[_MARK] = "1"
    sys.stdout.flush()
    sys.stderr.flush()
    os.execvp("unshare", ["unshare", "-m", "--propagation", "private", "--", "sh", "-c",
                          'mount -t tmpfs -o mode=1777 tmpfs /tmp && exec "$0" "$@"',
                          sys.executable, os.path.abspath(sys.argv[0]), *sys.argv[1:]])


def skip_reason():
    """Why a sway session cannot run here, or None."""
    if os.geteuid() != 0:
        return "a sway session needs root: sway runs as nobody, which only root can switch to"
    missing = [tool for tool in ("sway", "swaymsg", "grim") if not shutil.which(tool)]
    if missing:
        return "not installed: %s" % ", ".join(missing)
    return None


def poll(condition, timeout, what):
    """The first true value of `condition()`; RuntimeError after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError("waited %s s for %s" % (timeout, what))
        time.sleep(0.02)


def _as_nobody(user="nobody", group="nogroup"):
    return dict(user=user, group=group, extra_groups=[], preexec_fn=_die_with_parent)


class Picture:
    """Pixels as grim captures them: `data` is RGB, 3 bytes a pixel, rows
    from the top."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def row(self, y, x=0, width=None):
        width = self.width - x if width is None else width
        at = (y * self.width + x) * 3
        return self.data[at:at + width * 3]

    @staticmethod
    def from_ppm(data):
        """A binary PPM (P6, 8 bits), as `grim -t ppm` writes it."""
        fields, at = [], 0
        while len(fields) < 4:
            while at < len(data) and data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while end < len(data) and not data[end:end + 1].isspace():
                end += 1
            if end == at:
                raise ValueError("a PPM header cut short")
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[at + 1:at + 1 + width * height * 3]
        if len(pixels) != width * height * 3:
            raise ValueError("a PPM cut short")
        return Picture(width, height, pixels)


def probe_pattern(x, y):
    """The colour wayland_probe shows at (x, y) of its window where its
    picture does not reach."""
    return (x & 0xFF, y & 0xFF, (x // 256 * 40 + y // 256 * 80) & 0xFF)


# A cursor theme of nothing but clear cursors: the headless backend draws the
# cursor into the screen's pictures, where it would cover what a test looks
# for. sway hiding a resting cursor would also take the pointer from the
# window under it, so the cursor stays and is drawn clear instead. Clients
# given env() draw their own cursors from it too, by these names.
_CURSOR_THEME = "quillon-clear"
_CURSOR_NAMES = ("left_ptr", "default", "arrow", "top_left_arrow", "text", "xterm", "ibeam", "pointer", "hand1",
                 "hand2", "pointing_hand", "grab", "grabbing", "openhand", "closedhand", "wait", "watch", "progress",
                 "left_ptr_watch", "crosshair", "cross", "move", "fleur", "all-scroll", "not-allowed", "forbidden",
                 "help", "question_arrow", "size_all", "size_hor", "size_ver", "size_bdiag", "size_fdiag",
                 "ew-resize", "ns-resize", "nesw-resize", "nwse-resize", "col-resize", "row-resize", "split_h",
                 "split_v", "sb_h_double_arrow", "sb_v_double_arrow", "top_side", "bottom_side", "left_side",
                 "right_side", "top_left_corner", "top_right_corner", "bottom_left_corner", "bottom_right_corner",
                 "n-resize", "s-resize", "e-resize", "w-resize", "ne-resize", "nw-resize", "se-resize", "sw-resize",
                 "copy", "alias", "dnd-copy", "dnd-move", "dnd-link", "dnd-none", "no-drop", "context-menu", "cell")


def _write_cursor_theme(icons):
    """The clear theme under `icons`: one Xcursor file of a single clear
    24 x 24 image, under every name."""
    folder = os.path.join(icons, _CURSOR_THEME, "cursors")
    os.makedirs(folder)
    size, image_type = 24, 0xFFFD0002
    image = struct.pack("<9I", 36, image_type, size, 1, size, size, 0, 0, 0) + bytes(size * size * 4)
    data = b"Xcur" + struct.pack("<3I", 16, 0x10000, 1) + struct.pack("<3I", image_type, size, 16 + 12) + image
    with open(os.path.join(folder, "left_ptr"), "wb") as f:
        f.write(data)
    for name in _CURSOR_NAMES[1:]:
        os.symlink("left_ptr", os.path.join(folder, name))
    for path in (icons, os.path.join(icons, _CURSOR_THEME), folder):
        os.chmod(path, 0o755)


class Sway:
    """A headless sway with one output, HEADLESS-1, at 0,0, ended by its id.

    `seat` is the path of tests/support/wayland_seat: with it, the seat has a
    keyboard and a pointer from the start, so windows hear input a program
    sends through devices of its own right after making them. The config
    draws no borders and keeps focus off the pointer, so tiled and
    fullscreen windows lie where a test expects; `config` adds lines."""

    def __init__(self, width=1280, height=1024, seat=None, config=()):
        reason = skip_reason()
        if reason:
            raise unittest.SkipTest(reason)
        self.display = None
        self.seat = None
        self.process = None
        self.folder = tempfile.mkdtemp(prefix="quillon-sway-")
        os.chmod(self.folder, 0o711)  # nobody passes through to its own folder
        self.runtime = os.path.join(self.folder, "sway")
        os.mkdir(self.runtime, 0o700)
        shutil.chown(self.runtime, "nobody", "nogroup")
        self.client_runtime = os.path.join(self.folder, "client")
        os.mkdir(self.client_runtime, 0o700)
        self.cursors = os.path.join(self.folder, "icons")
        _write_cursor_theme(self.cursors)
        config_path = os.path.join(self.folder, "config")
        with open(config_path, "w") as f:
            f.write("\n".join([
                "output HEADLESS-1 resolution %dx%d position 0 0" % (width, height),
                # The headless backend draws the cursor into every capture.
                "seat * xcursor_theme %s" % _CURSOR_THEME,
                "xwayland enable",
                "default_border none",
                "default_floating_border none",
                "focus_follows_mouse no",
                *config, ""]))
        os.chmod(config_path, 0o644)
        self.log_path = os.path.join(self.folder, "sway.log")
        try:
            with open(self.log_path, "wb") as log:
                self.process = subprocess.Popen(
                    ["sway", "-c", config_path], cwd=self.runtime, stdin=subprocess.DEVNULL, stdout=log,
                    stderr=subprocess.STDOUT,
                    env={"XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                         "WLR_LIBINPUT_NO_DEVICES": "1", "PATH": "/usr/bin:/bin", "XCURSOR_PATH": self.cursors},
                    **_as_nobody())
            self.socket = os.path.join(self.runtime, self._wait_for_file("wayland-", ""))
            self.ipc = os.path.join(self.runtime, self._wait_for_file("sway-ipc.", ".sock"))
            poll(lambda: any(o["name"] == "HEADLESS-1" and o["rect"]["width"] == width for o in self.outputs()),
                 START_TIMEOUT, "the output HEADLESS-1 at %dx%d" % (width, height))
            if seat:
                self.seat = Printer([seat], self.env())
                if not self.seat.wait_for(lambda line: line == "ready", START_TIMEOUT):
                    raise RuntimeError("wayland_seat did not start")
        except BaseException:
            self.stop()
            raise

    def _wait_for_file(self, prefix, suffix):
        def found():
            if self.process.poll() is not None:
                raise RuntimeError("sway ended at once:\n" + self.log())
            return next((name for name in sorted(os.listdir(self.runtime))
                         if name.startswith(prefix) and name.endswith(suffix) and not name.endswith(".lock")), None)
        return poll(found, START_TIMEOUT, "sway's %s*%s in its runtime folder" % (prefix, suffix))

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()[-4000:]

    def env(self, base=None):
        """The environment of root's clients of this session: `base` (the
        test's own environment by default) with its Wayland socket, its IPC
        socket and, once x_display() ran, its X display; no other X display."""
        env = dict(os.environ if base is None else base, XDG_RUNTIME_DIR=self.client_runtime,
                   WAYLAND_DISPLAY=self.socket, SWAYSOCK=self.ipc)
        env.pop("DISPLAY", None)
        env.pop("XAUTHORITY", None)
        if self.display:
            env["DISPLAY"] = self.display
        return env

    def swaymsg(self, *command, kind=None):
        """sway's answer to a command (words joined by spaces) or, with
        `kind` ("get_tree", "get_outputs" ...), to that message; RuntimeError
        when a command fails."""
        args = ["swaymsg", "-r"] + (["-t", kind] if kind else []) + ["--", *command]
        result = subprocess.run(args, capture_output=True, env=self.env(), timeout=COMMAND_TIMEOUT)
        try:
            answer = json.loads(result.stdout)
        except ValueError:
            raise RuntimeError("swaymsg %s: %s" % (" ".join(command), result.stderr.decode(errors="replace")))
        if not kind and not all(part.get("success") for part in answer):
            raise RuntimeError("swaymsg %s: %s" % (" ".join(command), answer))
        return answer

    def outputs(self):
        return self.swaymsg(kind="get_outputs")

    def views(self):
        """Every window of the session, tiled, floating or fullscreen, as
        sway's tree describes it (app_id, name, pid, rect, focused, shell,
        and window for X windows)."""
        found = []

        def walk(node):
            if node.get("pid") and node["type"] in ("con", "floating_con"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.swaymsg(kind="get_tree"))
        return found

    def add_output(self, width, height, x, y):
        """A new headless output of that size with its top left at (x, y) of
        the desktop; its name."""
        before = {o["name"] for o in self.outputs()}
        self.swaymsg("create_output")
        name = poll(lambda: next((o["name"] for o in self.outputs() if o["name"] not in before), None),
                    COMMAND_TIMEOUT, "the new output")
        self.swaymsg("output", name, "resolution", "%dx%d" % (width, height), "position", str(x), str(y))
        wanted = {"x": x, "y": y, "width": width, "height": height}
        poll(lambda: any(o["name"] == name and o["rect"] == wanted for o in self.outputs()),
             COMMAND_TIMEOUT, "output %s at %s" % (name, wanted))
        return name

    def x_display(self):
        """The session's X display (":N"), for root's X clients. sway's
        XWayland takes the lowest free display and starts with its first
        client; root is let in, as sway's user lets nobody else."""
        if self.display:
            return self.display
        mark = os.path.join(self.runtime, "display")
        self.swaymsg("exec", "echo $DISPLAY > %s.part && mv %s.part %s" % (mark, mark, mark))

        def written():
            if not os.path.exists(mark):
                return None
            with open(mark) as f:
                return f.read().strip()
        display = poll(written, COMMAND_TIMEOUT, "sway's X display")
        if not display.startswith(":"):
            raise RuntimeError("sway runs no XWayland (DISPLAY=%r)" % display)
        subprocess.run(["xhost", "+si:localuser:root"], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"},
                       capture_output=True, check=True, timeout=START_TIMEOUT, **_as_nobody())
        self.display = display
        return display

    def capture(self, x=None, y=None, width=None, height=None):
        """A Picture of the desktop, or of the given part of it."""
        region = [] if x is None else ["-g", "%d,%d %dx%d" % (x, y, width, height)]
        result = subprocess.run(["grim", "-t", "ppm", *region, "-"], capture_output=True, env=self.env(),
                                timeout=COMMAND_TIMEOUT)
        if result.returncode != 0:
            raise RuntimeError("grim: %s" % result.stderr.decode(errors="replace"))
        return Picture.from_ppm(result.stdout)

    def stop(self):
        if self.seat:
            self.seat.stop()
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)


class OnSway(unittest.TestCase):
    """Tests that share a sway of their own; `seat` is set by the test's
    main to the wayland_seat program, `env` is for root's clients."""

    seat = None

    @classmethod
    def setUpClass(cls):
        cls.session = Sway(seat=cls.seat)
        cls.env = cls.session.env()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()


class Printer(Probe):
    """A program of the test's own that prints lines, read with deadlines:
    every line read so far is in `lines`."""

    def __init__(self, args, env):
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, env=env, preexec_fn=_die_with_parent)
        self.buffer = b""
        self.lines = []

    def line(self, timeout):
        line = super().line(timeout)
        if line is not None:
            self.lines.append(line)
        return line

    def wait_for(self, condition, timeout, since=0):
        """The first line from lines[since] on that `condition` holds for,
        reading more as they come; None when none comes within `timeout` s."""
        seen = next((line for line in self.lines[since:] if condition(line)), None)
        deadline = time.monotonic() + timeout
        while seen is None:
            line = self.line(max(0, deadline - time.monotonic()))
            if line is None:
                return None
            if condition(line):
                seen = line
        return seen


class WaylandProbe(Printer):
    """A wayland_probe window, and what it prints; `size` is the window's
    size when it was first shown."""

    def __init__(self, binary, env, *args):
        super().__init__([binary, *args], env)
        ready = self.wait_for(lambda line: line.startswith("ready size "), START_TIMEOUT)
        if not ready:
            self.stop()
            raise RuntimeError("the Wayland probe did not start; it printed %r" % self.lines)
        self.size = tuple(int(v) for v in ready.split()[2].split(","))

    def typed(self, since=0):
        """The characters of the key presses from lines[since] on that give one."""
        return typed(self.lines[since:])
