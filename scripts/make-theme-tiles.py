#!/usr/bin/env python3
"""Draws the two background tiles of the built-in themes "Galaxy" (a starfield
over a deep blue gradient) and "Fuzzle" (a soft grey weave) as binary PPM
files in editor_assets/themes. Deterministic: the same bytes on every run."""
import math
import os
import random

SIZE = 64


def write_ppm(path, pixels):
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (SIZE, SIZE))
        out.write(bytes(pixels))


def galaxy():
    rng = random.Random(7)
    stars = {(rng.randrange(SIZE), rng.randrange(SIZE)): rng.randrange(140, 256) for _ in range(40)}
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            glow = 0.5 + 0.5 * math.sin((x + y) * math.pi / SIZE)
            r, g, b = int(8 + 10 * glow), int(10 + 12 * glow), int(30 + 40 * glow)
            if (x, y) in stars:
                s = stars[(x, y)]
                r, g, b = s, s, min(255, s + 20)
            pixels += [r, g, b]
    return pixels


def fuzzle():
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            weave = math.sin(x * math.pi / 8) * math.sin(y * math.pi / 8)
            v = int(22 + 10 * weave + 4 * ((x ^ y) & 1))
            pixels += [v, v, v]
    return pixels


if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(__file__), "..", "editor_assets", "themes")
    os.makedirs(folder, exist_ok=True)
    write_ppm(os.path.join(folder, "galaxy_tile.ppm"), galaxy())
    write_ppm(os.path.join(folder, "fuzzle_tile.ppm"), fuzzle())
