#!/usr/bin/env python3
"""Writes wendrix.ico: a blue disc with a white down arrow, at 16 and 32 pixels, 32-bit colour."""
import struct
import sys


def pixel(x, y, size):
    # Coordinates scaled to a 32-pixel grid, sampled at the pixel's centre.
    u = (x + 0.5) * 32 / size
    v = (y + 0.5) * 32 / size
    d2 = (u - 16) ** 2 + (v - 16) ** 2
    if d2 > 15 ** 2:
        return (0, 0, 0, 0)
    shaft = 13 <= u <= 19 and 7 <= v <= 17
    head = 17 <= v <= 25 and abs(u - 16) <= 25 - v
    if shaft or head:
        return (255, 255, 255, 255)
    shade = int(160 + 80 * (1 - v / 32))
    return (shade, 64, 16, 255)  # blue, green, red, alpha


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up, as in a bitmap
        rows.append(b"".join(bytes(pixel(x, y, size)) for x in range(size)))
    # The AND mask: a set bit is a transparent pixel, for readers that ignore the alpha.
    mask = b""
    row_bytes = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        bits = bytearray(row_bytes)
        for x in range(size):
            if pixel(x, y, size)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + mask


def main(path):
    sizes = (32, 16)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "wendrix.ico")
