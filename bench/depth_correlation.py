#!/usr/bin/env python3
"""Compares a revealed depth map with the depth it was made from.

Usage: depth_correlation.py MODEL.pgm REVEALED.pgm
Both are binary PGM files (8 or 16 bits) of the same size. Prints the correlation of the two
inside the shapes (where the model is not the far plane), leaving out the strips at the sides
that hold no pair (the columns the revealed map leaves black in every row), and the share of
black pixels inside the shapes.
"""
import math
import sys


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            while data[at:at + 1] not in (b"\n", b""):
                at += 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P5", path + ": not a binary PGM"
    width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    at += 1
    if maxval < 256:
        values = list(data[at:at + width * height])
    else:
        raw = data[at:at + 2 * width * height]
        values = [raw[2 * i] << 8 | raw[2 * i + 1] for i in range(width * height)]
    return width, height, [v / maxval for v in values]


def main():
    w, h, model = read_pgm(sys.argv[1])
    w2, h2, revealed = read_pgm(sys.argv[2])
    assert (w, h) == (w2, h2), "sizes differ"
    used = [any(revealed[y * w + x] > 0 for y in range(h)) for x in range(w)]
    pairs = [(model[i], revealed[i]) for i in range(w * h) if model[i] > 0 and used[i % w]]
    if not pairs:
        print("nan 1.0")
        return
    n = len(pairs)
    mx = sum(p[0] for p in pairs) / n
    my = sum(p[1] for p in pairs) / n
    sxy = sum((p[0] - mx) * (p[1] - my) for p in pairs)
    sxx = sum((p[0] - mx) ** 2 for p in pairs)
    syy = sum((p[1] - my) ** 2 for p in pairs)
    r = sxy / math.sqrt(sxx * syy) if sxx > 0 and syy > 0 else float("nan")
    black = sum(1 for p in pairs if p[1] == 0) / n
    print(f"{r:.3f} {black:.3f}")


main()
