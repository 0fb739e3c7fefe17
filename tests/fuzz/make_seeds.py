#!/usr/bin/env python3
"""Writes a small seed corpus for every fuzz harness: python3 make_seeds.py <folder>.
Each harness gets <folder>/<harness>/ with a few valid files of the kinds it reads."""
import base64
import json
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


def png(width, height, bit_depth, color_type, rows, plte=b"", trns=b"", interlaced=False):
    """rows: the picture's rows of samples, or with interlaced=True its passes' rows in order."""
    header = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, int(interlaced))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + (png_chunk(b"PLTE", plte) if plte else b"") + (png_chunk(b"tRNS", trns) if trns else b"")
            + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def adam7_rows(width, height, sample):
    """The rows of the seven interlace passes of an 8-bit one-sample picture."""
    passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))
    return [bytes(sample(x, y) for x in range(x0, width, dx))
            for x0, y0, dx, dy in passes if x0 < width for y in range(y0, height, dy)]


# Two 16 x 8 JPEGs written by libjpeg-turbo at quality 40: grey, and progressive colour.
GREY_JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010100000100010000ffdb004300140e0f120f0d14121012171514181e32211e1c1c1e3d2c"
    "2e243249404c4b47404645505a736250556d5645466488656d777b8182814e608d978c7d96737e817cffc0000b080008"
    "001001011100ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b51000020103"
    "03020403050504040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f024336272"
    "82090a161718191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475"
    "767778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9"
    "cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffda0008010100003f00cdd2ad7eef15d05e"
    "dcff006569324ebc4adfbb8b8fe23dfa1e83279f4c57ffd9"
)
COLOUR_JPEG = bytes.fromhex(
    "ffd8ffe000104a46494600010100000100010000ffdb004300140e0f120f0d14121012171514181e32211e1c1c1e3d2c"
    "2e243249404c4b47404645505a736250556d5645466488656d777b8182814e608d978c7d96737e817cffdb0043011517"
    "171e1a1e3b21213b7c5346537c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c"
    "7c7c7c7c7c7c7c7c7c7c7c7c7c7cffc20011080008001003012200021101031101ffc400160001010100000000000000"
    "000000000000000304ffc40014010100000000000000000000000000000003ffda000c0301000210031000000196814b"
    "ffc400161000030000000000000000000000000000000103ffda000801010001050252148fffc4001611010101000000"
    "00000000000000000000030002ffda0008010301013f0114d5ffc4001611010101000000000000000000000000000200"
    "01ffda0008010201013f014f6fffc40014100100000000000000000000000000000010ffda0008010100063f023fffc4"
    "001510010100000000000000000000000000000061ffda0008010100013f219a6fffda000c0301000200030000001087"
    "ffc4001511010100000000000000000000000000002100ffda0008010301013f10337fffc40015110101000000000000"
    "00000000000000000051ffda0008010201013f10adffc40014100100000000000000000000000000000010ffda000801"
    "0100013f1012ffd9"
)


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
    background["grey.jpg"] = GREY_JPEG
    background["colour.jpg"] = COLOUR_JPEG
    # The picture readers' harnesses put the signature in front of every input themselves.
    pictures = {
        "grey16.png": png(w, h, 16, 0, [bytes((x * 11 + y) % 256 for x in range(w * 2)) for y in range(h)]),
        "grey_alpha8.png": png(w, h, 8, 4, [bytes((x * 11 + y) % 256 for x in range(w * 2)) for y in range(h)]),
        "grey2.png": png(w, h, 2, 0, [bytes((x + y) % 256 for x in range(w // 4)) for y in range(h)],
                         trns=struct.pack(">H", 1)),
        "palette4_trns.png": png(w, h, 4, 3, [bytes(((x + y) % 16) * 17 for x in range(w // 2)) for y in range(h)],
                                 bytes(v for i in range(16) for v in (i * 16, 255 - i, 7)),
                                 trns=bytes(range(0, 256, 16))),
        "rgba16.png": background["rgba16.png"],
        "grey8_interlaced.png": png(w, h, 8, 0, adam7_rows(w, h, lambda x, y: (x * 10 + y * 7) % 256),
                                   interlaced=True),
    }
    job_sources = dict(images, **{"grey16.png": pictures["grey16.png"], "palette4_trns.png": pictures["palette4_trns.png"],
                                  "grey.jpg": GREY_JPEG, "colour.jpg": COLOUR_JPEG})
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
        "source_job": {f"{s:02x}{t:02x}_{k}": bytes([s, t]) + v for k, v in job_sources.items()
                       for s, t in ((0x00, 0x00), (0x45, 0x08), (0x8A, 0x13), (0x13, 0x00), (0x07, 0x27),
                                    (0x8F, 0x4E), (0x0B, 0x30))},
        "background_reader": background,
        "jpeg_source": {"grey.jpg": GREY_JPEG[3:], "colour.jpg": COLOUR_JPEG[3:]},
        "color_file": colors,
        "profile_file": profiles,
        "zdepth": {k: images[k] for k in ("rgb24.tga", "rgb16.tga", "grey_top.tga")},
        "quantix": {f"{s}_{k}": bytes([s]) + images[k] for k in ("grey.tga", "rgb24.tga", "mapped24.tga",
                                                        "mapped16.tga") for s in (0, 1)},
        "pixport": {k: images[k] for k in ("depth4.bmp", "depth4_topdown.bmp", "colors8.bmp")},
        # PNG sources of every colour type; and decoded ahead in parallel: grey and RGBA, 8 and
        # 16 bits.
        "png_source": {**{k: v[8:] for k, v in pictures.items()},
                       "grey8_runs.png": png_in_runs(90, 40, 0, 8, 1500),
                       "grey16_runs.png": png_in_runs(60, 30, 0, 16, 1500),
                       "rgba8_runs.png": png_in_runs(30, 30, 6, 8, 1400),
                       "rgba16_runs.png": png_in_runs(20, 24, 6, 16, 1300)},
        # A small model in each format the harness picks by its first byte (0 STL, 1 OBJ,
        # 2 PLY, 3 glTF, 4 GLB, 5 OFF).
        "model_loader": models(),
    }


def models():
    corners = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]
    faces = [(0, 1, 2), (0, 1, 3), (0, 2, 3), (1, 2, 3)]
    ascii_stl = "solid t\n" + "".join(
        "facet normal 0 0 1\nouter loop\n" +
        "".join("vertex %d %d %d\n" % corners[i] for i in f) + "endloop\nendfacet\n"
        for f in faces) + "endsolid t\n"
    binary_stl = bytes(80) + struct.pack("<I", len(faces)) + b"".join(
        struct.pack("<3f", 0, 0, 1) + b"".join(struct.pack("<3f", *corners[i]) for i in f) +
        b"\0\0" for f in faces)
    obj = "".join("v %d %d %d\n" % c for c in corners) + \
        "".join("f %d %d %d\n" % tuple(i + 1 for i in f) for f in faces)
    ply_header = ("ply\nformat %s 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                  "property float z\nelement face 4\nproperty list uchar int vertex_indices\n"
                  "end_header\n")
    ascii_ply = ply_header % "ascii" + "".join("%d %d %d\n" % c for c in corners) + \
        "".join("3 %d %d %d\n" % f for f in faces)
    binary_ply = (ply_header % "binary_little_endian").encode() + \
        b"".join(struct.pack("<3f", *c) for c in corners) + \
        b"".join(struct.pack("<B3i", 3, *f) for f in faces)
    off = "OFF\n4 4 0\n" + "".join("%d %d %d\n" % c for c in corners) + \
        "".join("3 %d %d %d\n" % f for f in faces)
    positions = b"".join(struct.pack("<3f", *c) for c in corners)
    indices = b"".join(struct.pack("<3H", *f) for f in faces)
    buffer = positions + indices
    gltf = {
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "buffers": [{"byteLength": len(buffer)}],
        "bufferViews": [{"buffer": 0, "byteLength": len(positions)},
                        {"buffer": 0, "byteOffset": len(positions), "byteLength": len(indices)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 1]},
                      {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}],
    }
    embedded = dict(gltf, buffers=[{"byteLength": len(buffer), "uri":
                                    "data:application/octet-stream;base64," +
                                    base64.b64encode(buffer).decode()}])
    json_chunk = json.dumps(gltf).encode()
    json_chunk += b" " * (-len(json_chunk) % 4)
    bin_chunk = buffer + bytes(-len(buffer) % 4)
    glb_body = struct.pack("<I4s", len(json_chunk), b"JSON") + json_chunk + \
        struct.pack("<I4s", len(bin_chunk), b"BIN\0") + bin_chunk
    glb = struct.pack("<4sII", b"glTF", 2, 12 + len(glb_body)) + glb_body
    return {
        "ascii.stl": b"\0" + ascii_stl.encode(), "binary.stl": b"\0" + binary_stl,
        "tetra.obj": b"\1" + obj.encode(), "ascii.ply": b"\2" + ascii_ply.encode(),
        "binary.ply": b"\2" + binary_ply, "tetra.gltf": b"\3" + json.dumps(embedded).encode(),
        "tetra.glb": b"\4" + glb, "tetra.off": b"\5" + off.encode(),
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
