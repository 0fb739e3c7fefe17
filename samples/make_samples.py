#!/usr/bin/env python3
"""Writes the bundled sample depth images of this folder.

sphere.tga   greyscale Targa (Type 3), 320 x 240: a sphere standing out of a flat plane.
letters.bmp  16-colour BMP, 360 x 120: the word TERVIX raised on a low plinth, drawn in the
             standard 16 colours (black = far plane, dark grey = plinth, white = letters).
marble.tga   true-colour Targa (Type 2, 24-bit), 90 x 90: a marble texture that tiles, the
             background of the Dual-Image Stereogram demo (its width is the pattern width).
marble.bmp   the same texture as a 256-colour BMP, for BMP destinations.
raytraced.tga  depth-encoded true-colour Targa (Type 2, 24-bit), 240 x 160, as a ray tracer
             writes it: two balls over empty space, for the depth image converter zdepth.
ball/ball_00.bmp to ball_11.bmp  16-colour BMP frames, 200 x 100: a ball that swings from left
             to right and back, for the animated GIF of the demo.
Run it from anywhere; the files land beside this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Standard 16-colour palette (red, green, blue) in the order of a common paint program.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREY, LIGHT_GREY, WHITE = 0, 7, 8, 15  # depths 0, 112, 128, 240

# 5 x 7 letters.
FONT = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
}


def write_sphere(path, width=320, height=240):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 3, 0, 0, 0, 0, 0, width, height, 8, 0)
    cx, cy, radius = width / 2, height / 2, height * 0.38
    pixels = bytearray()
    for row in range(height):  # rows bottom to top (descriptor 0)
        y = height - 1 - row
        for x in range(width):
            r2 = ((x - cx) ** 2 + (y - cy) ** 2) / radius ** 2
            pixels.append(int(40 + 180 * math.sqrt(1 - r2)) if r2 < 1 else 0)
    with open(path, "wb") as f:
        f.write(header + pixels)


def letters_depth(width, height):
    """Palette index per pixel, top row first."""
    scale = 8
    text = "TERVIX"
    text_width = len(text) * 6 * scale - scale
    left, top = (width - text_width) // 2, (height - 7 * scale) // 2
    rows = [[BLACK] * width for _ in range(height)]
    for y in range(top - 10, top + 7 * scale + 10):
        for x in range(left - 14, left + text_width + 14):
            rows[y][x] = DARK_GREY
    for i, letter in enumerate(text):
        for gy, line in enumerate(FONT[letter]):
            for gx, cell in enumerate(line):
                if cell != "#":
                    continue
                for y in range(top + gy * scale, top + (gy + 1) * scale):
                    for x in range(left + (i * 6 + gx) * scale, left + (i * 6 + gx + 1) * scale):
                        rows[y][x] = WHITE
    return rows


def write_letters(path, width=360, height=120):
    rows = letters_depth(width, height)
    row_bytes = (width * 4 + 31) // 32 * 4
    off_bits = 14 + 40 + 64
    data = bytearray()
    for row in reversed(rows):  # BMP rows bottom to top
        packed = bytearray((row[x] << 4) | row[x + 1] for x in range(0, width, 2))
        data += packed + bytes(row_bytes - len(packed))
    header = struct.pack("<2sIHHI", b"BM", off_bits + len(data), 0, 0, off_bits)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, 0, 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def lattice(ix, iy, period):
    """A fixed pseudo-random value 0..1 per lattice point, repeating every `period` points."""
    h = ((ix % period) * 374761393 + (iy % period) * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 0xFFFF


def smooth_noise(x, y, period):
    ix, iy = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    top = lattice(ix, iy, period) * (1 - sx) + lattice(ix + 1, iy, period) * sx
    bottom = lattice(ix, iy + 1, period) * (1 - sx) + lattice(ix + 1, iy + 1, period) * sx
    return top * (1 - sy) + bottom * sy


def marble_pixels(size=90):
    """Red, green, blue per pixel, top row first; the texture repeats across its edges."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            turbulence = sum(smooth_noise(x * 2 ** o / 15, y * 2 ** o / 15, 6 * 2 ** o) / 2 ** o
                             for o in range(4))
            vein = abs(math.sin(2 * math.pi * (x + y) / size + 5 * turbulence))
            light = vein ** 0.35
            row.append((int(70 + 175 * light), int(80 + 160 * light), int(110 + 130 * light)))
        rows.append(row)
    return rows


def write_marble_targa(path, rows):
    height, width = len(rows), len(rows[0])
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0x20)
    pixels = bytearray()
    for row in rows:  # top to bottom (descriptor 0x20)
        for r, g, b in row:
            pixels += bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(header + pixels)


def write_marble_bmp(path, rows):
    """256 colours: the texture's light level picks one of 256 tints of the same ramp."""
    height, width = len(rows), len(rows[0])
    palette = [(int(70 + 175 * i / 255), int(80 + 160 * i / 255), int(110 + 130 * i / 255))
               for i in range(256)]
    row_bytes = (width + 3) // 4 * 4
    off_bits = 14 + 40 + 1024
    data = bytearray()
    for row in reversed(rows):  # BMP rows bottom to top
        data += bytes(round((r - 70) * 255 / 175) for r, _, _ in row) + bytes(row_bytes - width)
    header = struct.pack("<2sIHHI", b"BM", off_bits + len(data), 0, 0, off_bits)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, 0, 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    with open(path, "wb") as f:
        f.write(header + info + colours + data)


def write_raytraced(path, width=240, height=160):
    """Each pixel's depth d (distance from the eye) is a fixed-point number with 8 fraction
    bits: red = int(d) + 128, green = the fraction, blue 0; red and green 255 where the rays
    hit nothing."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
    balls = [(85, 85, 55, 20.0), (170, 70, 40, 30.0)]  # centre x, y, radius, nearest depth
    pixels = bytearray()
    for row in range(height):  # rows bottom to top (descriptor 0)
        y = height - 1 - row
        for x in range(width):
            depths = [near + radius * (1 - math.sqrt(1 - r2)) / 8
                      for cx, cy, radius, near in balls
                      for r2 in [((x - cx) ** 2 + (y - cy) ** 2) / radius ** 2] if r2 < 1]
            if depths:
                fixed = int(min(depths) * 256)
                pixels += bytes((0, fixed & 255, (fixed >> 8) + 128))
            else:
                pixels += bytes((0, 255, 255))
    with open(path, "wb") as f:
        f.write(header + pixels)


def write_ball_frames(folder, frames=12, width=200, height=100):
    # Palette entry i is a colour the source reader takes for depth 16 * i: its blue, green and
    # red bits are those the depth table keys on.
    keys = [0x00, 0x02, 0x08, 0x0A, 0x80, 0x82, 0x88, 0x8A, 0xCF, 0x03, 0x0C, 0x0F, 0xF0, 0xF3, 0xFC, 0xFF]
    palette = [((k & 0x03) << 6, (k & 0x0C) << 4, k & 0xF0) for k in keys]
    os.makedirs(folder, exist_ok=True)
    row_bytes = (width * 4 + 31) // 32 * 4
    radius = height * 0.35
    for k in range(frames):
        cx = width * 0.3 + width * 0.4 * (1 - math.cos(2 * math.pi * k / frames)) / 2
        cy = height * 0.5
        rows = []
        for y in reversed(range(height)):  # stored bottom to top
            levels = []
            for x in range(width):
                r2 = ((x - cx) ** 2 + (y - cy) ** 2) / radius ** 2
                levels.append(min(15, int(6 + 10 * math.sqrt(1 - r2))) if r2 < 1 else 0)
            packed = bytes((levels[i] << 4) | levels[i + 1] for i in range(0, width, 2))
            rows.append(packed + bytes(row_bytes - len(packed)))
        offset = 14 + 40 + 16 * 4
        header = struct.pack("<2sIHHI", b"BM", offset + row_bytes * height, 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, 0, 0, 0, 16, 0)
        quads = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
        with open(os.path.join(folder, "ball_%02d.bmp" % k), "wb") as f:
            f.write(header + info + quads + b"".join(rows))


if __name__ == "__main__":
    write_sphere(os.path.join(HERE, "sphere.tga"))
    write_letters(os.path.join(HERE, "letters.bmp"))
    marble = marble_pixels()
    write_marble_targa(os.path.join(HERE, "marble.tga"), marble)
    write_marble_bmp(os.path.join(HERE, "marble.bmp"), marble)
    write_raytraced(os.path.join(HERE, "raytraced.tga"))
    write_ball_frames(os.path.join(HERE, "ball"))
