"""A Wayland socket in front of a compositor's that passes everything on
unchanged, except that every screencopy frame whose compositor offers only
shared-memory buffers also announces a DMA-BUF of the same size just before
its list of buffer kinds ends.

xdg-desktop-portal-wlr 0.7 gives up on a compositor that announces no
DMA-BUF ("unable to receive a valid format from wlr_screencopy"), as sway
does on its software renderer; told of one, it goes on and its PipeWire
stream settles on shared memory, as the consumer asks. The compositor
never learns of the announcement: a client that asked for such a buffer
would get the compositor's own error.

    hint = DmabufHint(compositor_socket, folder)   # hint.socket: the path to give clients
    hint.stop()
"""

import os
import select
import socket
import struct
import threading

SCREENCOPY_MANAGER = b"zwlr_screencopy_manager_v1"
# Requests of wl_display, wl_registry and the screencopy manager, events of
# a screencopy frame: their opcodes.
GET_REGISTRY, BIND, CAPTURE_OUTPUT, CAPTURE_OUTPUT_REGION = 1, 0, 0, 1
FRAME_BUFFER, FRAME_LINUX_DMABUF, FRAME_BUFFER_DONE = 0, 5, 6
DRM_FORMAT_XRGB8888 = 0x34325258
MAX_FDS = 28  # libwayland's own bound on the descriptors of one message


def messages(data):
    """(object, opcode, body, size) of each whole message at the start of
    `data`, and how many bytes they take."""
    out, at = [], 0
    while len(data) - at >= 8:
        sender, word = struct.unpack_from("<II", data, at)
        size = word >> 16
        if size < 8 or len(data) - at < size:
            break
        out.append((sender, word & 0xFFFF, data[at + 8:at + size], size))
        at += size
    return out, at


def read_string(body, at):
    """The string at `at` of a message's body, and where what follows it starts."""
    length = struct.unpack_from("<I", body, at)[0]
    text = body[at + 4:at + 4 + max(length - 1, 0)]
    return text, at + 4 + (length + 3) // 4 * 4


class Connection:
    """One client's connection, with what it knows of the screencopy objects."""

    def __init__(self, client, compositor):
        self.client, self.compositor = client, compositor
        self.registries, self.managers, self.frames = set(), set(), {}
        self.pending = {client: b"", compositor: b""}

    def requests(self, data):
        """Notes the registries, screencopy managers and frames the client makes."""
        for sender, opcode, body, _ in data:
            if sender == 1 and opcode == GET_REGISTRY:
                self.registries.add(struct.unpack_from("<I", body)[0])
            elif sender in self.registries and opcode == BIND:
                interface, at = read_string(body, 4)
                if interface == SCREENCOPY_MANAGER:
                    self.managers.add(struct.unpack_from("<I", body, at + 4)[0])
            elif sender in self.managers and opcode in (CAPTURE_OUTPUT, CAPTURE_OUTPUT_REGION):
                self.frames[struct.unpack_from("<I", body)[0]] = None

    def events(self, data):
        """The compositor's events, with the announcement added where it belongs."""
        out = b""
        for sender, opcode, body, size in data:
            if sender in self.frames:
                if opcode == FRAME_BUFFER:
                    self.frames[sender] = struct.unpack_from("<III", body)[1:3]
                elif opcode == FRAME_LINUX_DMABUF:
                    self.frames[sender] = "dmabuf"
                elif opcode == FRAME_BUFFER_DONE and isinstance(self.frames[sender], tuple):
                    width, height = self.frames[sender]
                    out += struct.pack("<IIIII", sender, 20 << 16 | FRAME_LINUX_DMABUF, DRM_FORMAT_XRGB8888,
                                       width, height)
            out += struct.pack("<II", sender, size << 16 | opcode) + body
        return out

    def pump(self, source):
        """Passes on what `source` sent; False once either side closed."""
        try:
            data, ancillary, _, _ = source.recvmsg(65536, socket.CMSG_SPACE(MAX_FDS * 4))
        except OSError:
            return False
        if not data:
            return False
        fds = []
        for level, kind, payload in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                fds += list(struct.unpack("<%di" % (len(payload) // 4), payload[:len(payload) // 4 * 4]))
        buffered = self.pending[source] + data
        whole, used = messages(buffered)
        self.pending[source] = buffered[used:]
        if source is self.client:
            self.requests(whole)
            out, target = buffered[:used], self.compositor
        else:
            out, target = self.events(whole), self.client
        try:
            # Descriptors go with the bytes they came with, never later.
            target.sendmsg([out], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("<%di" % len(fds), *fds))]
                           if fds else [])
            return True
        except OSError:
            return False
        finally:
            for fd in fds:
                os.close(fd)


class DmabufHint:
    def __init__(self, compositor_socket, folder):
        self.compositor_socket = compositor_socket
        self.socket = os.path.join(folder, "wayland-dmabuf-hint")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.socket)
        self.listener.listen(8)
        self.stopping = False
        self.wake_read, self.wake_write = os.pipe()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        connections = {}
        while not self.stopping:
            watched = [self.listener, self.wake_read] + list(connections)
            ready, _, _ = select.select(watched, [], [])
            for source in ready:
                if source is self.listener:
                    client, _ = self.listener.accept()
                    compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    compositor.connect(self.compositor_socket)
                    connection = Connection(client, compositor)
                    connections[client] = connections[compositor] = connection
                elif source in connections and not connections[source].pump(source):
                    connection = connections[source]
                    for side in (connection.client, connection.compositor):
                        connections.pop(side, None)
                        side.close()
        for side in connections:
            side.close()

    def stop(self):
        self.stopping = True
        os.write(self.wake_write, b"x")
        self.thread.join(timeout=10)
        self.listener.close()
        os.close(self.wake_read)
        os.close(self.wake_write)
