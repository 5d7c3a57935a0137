"""A writer and reader of "脚本.edb" made from the file layout alone, so the
end-to-end tests check the program against an independent implementation."""

import struct

COLUMNS = 8


def record(marker, text):
    """A record; a text given as bytes is written as it stands."""
    data = text if isinstance(text, bytes) else text.encode("gb18030")
    return bytes([marker]) + struct.pack("<iiii", -1, -1, 0, 0) + data + b"\0\0"


def encode(rows):
    out = bytearray()
    for row in rows:
        cells = list(row) + [""] * (COLUMNS - len(row))
        out += record(0, cells[0])
        for cell in cells[1:COLUMNS]:
            out += record(1, cell)
    return bytes(out)


def write_project(folder, rows, background=None):
    import os
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "脚本.edb"), "wb") as f:
        f.write(encode(rows))
    if background is not None:
        with open(os.path.join(folder, "配置.ini"), "wb") as f:
            f.write(("[配置]\r\n后台=" + ("真" if background else "假") + "\r\n").encode("gb18030"))
