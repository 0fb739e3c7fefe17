#!/usr/bin/env python3
"""Writes a small seed corpus for every fuzz harness: python3 make_seeds.py <folder>.
Each harness gets <folder>/<harness>/ with a few valid files of the kinds it reads."""
import os
import random
import struct
import sys
import zlib

PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def targa(image_type, width, height, bits, pixels, cmap=b"", cmap_len=0, cmap_bits=0,
          descriptor=0, image_id=b""):
    header = struct.pack("<BBBHHBHHHHBB", len(image_id), 1 if cmap_len else 0, image_type, 0,
                         cmap_len, cmap_bits, 0, 0, width, height, bits, descriptor)
    return header + image_id + cmap + pixels


def bmp(width, height, bits, palette, row_bytes_fn):
    row = ((width * bits + 31) // 32) * 4
    rows = b"".join(row_bytes_fn(y).ljust(row, b"\0")[:row] for y in range(abs(height)))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835,
                       len(palette), 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + pal + rows


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, bit_depth, color_type, rows, plte=b""):
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + (png_chunk(b"PLTE", plte) if plte else b"")
            + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def png_in_runs(width, height, color_type, bits, run_bytes):
    """A PNG (without its signature, which the harness puts in front) whose image data is
    compressed in runs ended by full flushes, as the parallel decoder splits it; rows of
    pseudo-random samples, the five filters in turn."""
    rng = random.Random(width * 7 + height + color_type + bits)
    row_bytes = width * (4 if color_type == 6 else 1) * bits // 8
    raw = b"".join(bytes([y % 5]) + bytes(rng.randrange(0, 256, 3) for _ in range(row_bytes))
                   for y in range(height))
    packer = zlib.compressobj(1)
    stream = b"".join(packer.compress(raw[at:at + run_bytes]) + packer.flush(zlib.Z_FULL_FLUSH)
                      for at in range(0, len(raw), run_bytes)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, bits, color_type, 0, 0, 0)
    return (png_chunk(b"IHDR", header) + png_chunk(b"IDAT", stream[:3000]) +
            png_chunk(b"IDAT", stream[3000:]) + png_chunk(b"IEND", b""))


def seeds():
    w, h = 24, 6
    grey = bytes((x * 10 + y * 7) % 256 for y in range(h) for x in range(w))
    rgb24 = bytes(v for y in range(h) for x in range(w) for v in (x * 9, y * 30, 200))
    rgb32 = bytes(v for y in range(h) for x in range(w) for v in (x * 9, y * 30, 200, 255))
    rgb16 = b"".join(struct.pack("<H", (x * 1000 + y) & 0x7FFF) for y in range(h) for x in range(w))
    cmap24 = bytes(v for i in range(256) for v in (i, 255 - i, i // 2))
    cmap16 = b"".join(struct.pack("<H", i * 128) for i in range(256))
    cmap32 = bytes(v for i in range(256) for v in (i, 255 - i, i // 2, 255))
    images = {
        "grey.tga": targa(3, w, h, 8, grey),
        "grey_top.tga": targa(3, w, h, 8, grey, descriptor=0x20, image_id=b"depth"),
        "rgb24.tga": targa(2, w, h, 24, rgb24),
        "rgb32.tga": targa(2, w, h, 32, rgb32, descriptor=0x28),
        "rgb16.tga": targa(2, w, h, 16, rgb16),
        "mapped24.tga": targa(1, w, h, 8, grey, cmap24, 256, 24),
        "mapped16.tga": targa(1, w, h, 8, grey, cmap16, 256, 16),
        "mapped32.tga": targa(1, w, h, 8, grey, cmap32, 256, 32),
        "depth4.bmp": bmp(w, h, 4, PALETTE16, lambda y: bytes(((x + y) % 16) * 17 for x in range(w // 2))),
        "depth4_topdown.bmp": bmp(w, -h, 4, PALETTE16, lambda y: bytes(y * 17 for _ in range(w // 2))),
        "colors8.bmp": bmp(w, h, 8, [(i, i, 255 - i) for i in range(256)], lambda y: grey[y * w:(y + 1) * w]),
        "mono1.bmp": bmp(w, h, 1, [(0, 0, 0), (255, 255, 255)], lambda y: b"\xAA\x55\xF0"),
    }
    background = {k: v for k, v in images.items() if k != "depth4.bmp"}
    background["palette4.png"] = png(w, h, 4, 3, [bytes(((x + y) % 16) * 17 for x in range(w // 2)) for y in range(h)],
                                     bytes(v for i in range(16) for v in (i * 16, 255 - i, 7)))
    background["rgba16.png"] = png(w, h, 16, 6, [bytes((x * 5 + y) % 256 for x in range(w * 8)) for y in range(h)])
    colors = {
        "sunset.klr": b"RED 100 100 0 40\nGREEN 20 80 0 40\nBLUE 60 0 0 40\nBLACK 10 0 30\n",
        "crlf.klr": b"red 0 100 0 100\r\nblack 1 2 3\r\n",
        "short.klr": b"green 10 20\nblue\n",
    }
    profiles = {
        "tervix.ini": b"[files]\nviewer=pbrush.exe\n\n[Settings]\npattern width=60\n; note\n",
        "crlf.ini": b"[FILES]\r\n Viewer = /usr/bin/x\r\n[tervix]\r\nstyle=2\r\n",
    }
    return {
        # Two bytes of settings: style, destination and options; then oversampling, symmetric
        # lines, PNG destination, --invert and the Dual-Image background.
        "source_job": {f"{s:02x}{t:02x}_{k}": bytes([s, t]) + v for k, v in images.items()
                       for s, t in ((0x00, 0x00), (0x45, 0x08), (0x8A, 0x13), (0x13, 0x00), (0x07, 0x27),
                                    (0x8F, 0x4E), (0x0B, 0x30))},
        "background_reader": background,
        "color_file": colors,
        "profile_file": profiles,
        "zdepth": {k: images[k] for k in ("rgb24.tga", "rgb16.tga", "grey_top.tga")},
        "quantix": {f"{s}_{k}": bytes([s]) + images[k] for k in ("grey.tga", "rgb24.tga", "mapped24.tga",
                                                        "mapped16.tga") for s in (0, 1)},
        "pixport": {k: images[k] for k in ("depth4.bmp", "depth4_topdown.bmp", "colors8.bmp")},
        # PNG sources decoded ahead in parallel: grey and RGBA, 8 and 16 bits.
        "png_source": {"grey8_runs.png": png_in_runs(90, 40, 0, 8, 1500),
                       "grey16_runs.png": png_in_runs(60, 30, 0, 16, 1500),
                       "rgba8_runs.png": png_in_runs(30, 30, 6, 8, 1400),
                       "rgba16_runs.png": png_in_runs(20, 24, 6, 16, 1300)},
    }


def main():
    root = sys.argv[1]
    for harness, files in seeds().items():
        folder = os.path.join(root, harness)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
