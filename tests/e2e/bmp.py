"""24-bit BMP files for the tests, drawn by a function of (x, y)."""

import struct


def noise(seed):
    def pixel(x, y):
        h = (x * 73856093 ^ y * 19349663 ^ seed * 83492791) & 0xFFFFFFFF
        h ^= h >> 13
        h = (h * 0x5BD1E995) & 0xFFFFFFFF
        h ^= h >> 15
        return (h & 0xFF, (h >> 8) & 0xFF, (h >> 16) & 0xFF)
    return pixel


def encode(width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + b"\0" * (stride - len(row))
    header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    return header + bytes(rows)


def write(path, width, height, pixel):
    with open(path, "wb") as f:
        f.write(encode(width, height, pixel))
