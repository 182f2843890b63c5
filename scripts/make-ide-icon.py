#!/usr/bin/env python3
"""Draws the IDE's icon: a cyan ring with a beat tick on a dark rounded tile,
at the eight sizes of the program's icon group, and writes it as an .ico
(32-bit BMP images, the 256-pixel one as PNG). Run from the repository root:
    python3 scripts/make-ide-icon.py
It writes editor_assets/quorvalin.ico.ico and src/app/ide/QuorvalinIIDE.ico."""
import math
import struct
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]


def pixel(size, x, y):
    """RGBA of one pixel, supersampled 4 x 4."""
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            u = (x + (sx + 0.5) / 4) / size * 2 - 1
            v = (y + (sy + 0.5) / 4) / size * 2 - 1
            r, g, b, a = sample(u, v)
            acc[0] += r * a
            acc[1] += g * a
            acc[2] += b * a
            acc[3] += a
    if acc[3] == 0:
        return (0, 0, 0, 0)
    return tuple(int(round(c / acc[3] * 255)) for c in acc[:3]) + (int(round(acc[3] / 16 * 255)),)


def sample(u, v):
    # Rounded tile.
    q = max(abs(u) - 0.72, 0), max(abs(v) - 0.72, 0)
    if math.hypot(*q) > 0.22:
        return (0, 0, 0, 0)
    r = math.hypot(u, v)
    # Ring with a gap at the lower right, and a beat tick through the gap.
    angle = math.atan2(v, u)
    if 0.42 < r < 0.62 and not (0.35 < angle < 1.05):
        return (0.0, 0.95, 0.95, 1.0)
    if abs(u - v) < 0.09 and 0.2 < u < 0.78:
        return (1.0, 0.8, 0.2, 1.0)
    return (0.04, 0.06, 0.09, 1.0)


def bmp_image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = bytearray()
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + bytes(mask_row * size)


def png_image(size):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw += bytes(pixel(size, x, y))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def main():
    images = [png_image(s) if s == 256 else bmp_image(s) for s in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    for path in ('editor_assets/quorvalin.ico.ico', 'src/app/ide/QuorvalinIIDE.ico'):
        with open(path, 'wb') as f:
            f.write(out)


if __name__ == '__main__':
    main()
