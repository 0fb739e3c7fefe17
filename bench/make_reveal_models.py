#!/usr/bin/env python3
"""Writes the small 3-D models the reveal accuracy run uses, as OBJ files, into a folder.

Usage: make_reveal_models.py FOLDER
Sphere, torus, cone, a box on a wide slab (a near surface covering most of the picture), a
wavy height field and a stepped pyramid: smooth slopes, sharp depth edges and plateaus.
"""
import math
import os
import sys


def write(path, vertices, faces):
    with open(path, "w") as f:
        for v in vertices:
            f.write("v %.5f %.5f %.5f\n" % v)
        for face in faces:
            f.write("f " + " ".join(str(i + 1) for i in face) + "\n")


def grid(rows, cols, point):
    vertices = [point(i / rows, j / cols) for i in range(rows + 1) for j in range(cols + 1)]
    faces = []
    for i in range(rows):
        for j in range(cols):
            a = i * (cols + 1) + j
            b, c, d = a + 1, a + cols + 1, a + cols + 2
            faces += [(a, b, d), (a, d, c)]
    return vertices, faces


def sphere(u, v):
    t, p = math.pi * u, 2 * math.pi * v
    return (math.sin(t) * math.cos(p), math.cos(t), math.sin(t) * math.sin(p))


def torus(u, v):
    t, p = 2 * math.pi * u, 2 * math.pi * v
    return ((1 + 0.4 * math.cos(t)) * math.cos(p), 0.4 * math.sin(t),
            (1 + 0.4 * math.cos(t)) * math.sin(p))


def cone(u, v):
    p = 2 * math.pi * v
    return ((1 - u) * math.cos(p), (1 - u) * math.sin(p), 1.5 * u)


def waves(u, v):
    x, y = 4 * u - 2, 3 * v - 1.5
    return (x, y, 0.6 + 0.25 * math.sin(3 * x) * math.cos(2 * y))


def box(x0, y0, z0, x1, y1, z1, base):
    vs = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    fs = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    return vs, [tuple(base + i for i in f) for f in fs]


def boxes(parts):
    vertices, faces = [], []
    for part in parts:
        v, f = box(*part, len(vertices))
        vertices += v
        faces += f
    return vertices, faces


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, shape, rows, cols in (("sphere", sphere, 48, 96), ("torus", torus, 48, 96),
                                    ("cone", cone, 8, 96), ("waves", waves, 80, 60)):
        write(os.path.join(folder, name + ".obj"), *grid(rows, cols, shape))
    # A wide slab near the viewer with a box standing on it: near surfaces over most of the view.
    write(os.path.join(folder, "slab.obj"),
          *boxes([(-2, -1.5, 0, 2, 1.5, 1), (-0.6, -0.5, 1, 0.6, 0.5, 1.8), (-3, -2, -0.3, 3, 2, 0)]))
    write(os.path.join(folder, "steps.obj"),
          *boxes([(-1.5 + 0.3 * i, -1 + 0.2 * i, 0.3 * i, 1.5 - 0.3 * i, 1 - 0.2 * i, 0.3 * i + 0.3)
                  for i in range(4)] + [(-3, -2, -0.3, 3, 2, 0)]))


main()
