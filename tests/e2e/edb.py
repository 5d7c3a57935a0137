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


def decode(data):
    """The rows of a script file: a record of marker 0 starts a row."""
    rows, at = [], 0
    while at < len(data):
        marker = data[at]
        end = data.index(b"\0\0", at + 17)
        text = data[at + 17:end].decode("gb18030")
        if marker == 0:
            rows.append([])
        rows[-1].append(text)
        at = end + 2
    return [row + [""] * (COLUMNS - len(row)) for row in rows]


def read_project(folder):
    import os
    with open(os.path.join(folder, "脚本.edb"), "rb") as f:
        return decode(f.read())


def write_project(folder, rows, background=None):
    import os
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "脚本.edb"), "wb") as f:
        f.write(encode(rows))
    if background is not None:
        with open(os.path.join(folder, "配置.ini"), "wb") as f:
            f.write(("[配置]\r\n后台=" + ("真" if background else "假") + "\r\n").encode("gb18030"))
