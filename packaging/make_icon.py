#!/usr/bin/env python3
"""Writes TERVIX's menu icon as PNG: a random-dot square with a raised diamond, drawn on a grid
of 48 x 48 dots and scaled to SIZE pixels (default 48).
Usage: make_icon.py OUT.png [SIZE]"""
import random
import struct
import sys
import zlib

SIZE = 48
COLORS = [(0, 0, 128), (0, 128, 128), (128, 0, 128), (255, 255, 0), (0, 255, 255), (255, 255, 255)]


def pixels():
    rng = random.Random(875)
    rows = []
    pattern = 12
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            inside = abs(x - SIZE // 2) + abs(y - SIZE // 2) < 14
            separation = pattern - 2 if inside else pattern
            row.append(COLORS[rng.randrange(len(COLORS))] if x < separation else row[x - separation])
        rows.append(row)
    for i in range(SIZE):  # a dark frame
        for x, y in ((i, 0), (i, SIZE - 1), (0, i), (SIZE - 1, i)):
            rows[y][x] = (0, 0, 0)
    return rows


def scaled(rows, size):
    """Each pixel takes the dot under its centre."""
    return [[rows[(y * 2 + 1) * SIZE // (2 * size)][(x * 2 + 1) * SIZE // (2 * size)]
             for x in range(size)] for y in range(size)]


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    size = int(sys.argv[2]) if len(sys.argv) > 2 else SIZE
    with open(sys.argv[1], "wb") as out:
        out.write(png(scaled(pixels(), size)))
