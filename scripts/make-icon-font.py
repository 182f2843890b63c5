#!/usr/bin/env python3
"""Draws the IDE's icon font, one pictogram for each code point listed in
src/editor/shell/IconGlyphs.h, and writes it as a TrueType font. Needs
fontTools (Debian's python3-fonttools); the font is kept in the repository,
so builds do not. Run from anywhere:
    python3 scripts/make-icon-font.py
It writes editor_assets/fonts/OpenFontIcons.ttf. Deterministic: the same
bytes on every run.

Every pictogram is drawn on a 12 x 12 grid (x right, y up) with the grid
unit 100 font units. The font's height (ascender minus descender) is 1464
units, so at 14.64 pixels, the size the IDE merges the glyphs at, one grid
unit is one pixel. Glyphs advance 14 units, the drawing sits 1 unit in from
each side and 2 units below the baseline, about level with capital
letters. Solid shapes and strokes of 2 units keep each pictogram readable at
that size."""
import math
import os
import re
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
TABLE = os.path.join(ROOT, 'src', 'editor', 'shell', 'IconGlyphs.h')
OUTPUT = os.path.join(ROOT, 'editor_assets', 'fonts', 'OpenFontIcons.ttf')

UNIT = 100            # font units per grid unit
ASCENT = 1164         # ascender - descender = 1464: one grid unit per pixel at 14.64 px
DESCENT = -300
ADVANCE = 14 * UNIT
LEFT = 1 * UNIT       # the grid's origin in font units
BOTTOM = -2 * UNIT
FIXED_TIME = 3660681600  # 2020-01-01 in seconds since 1904, for reproducible bytes

BAR = 2.0             # strokes: plus, minus, crosses, arrow shafts, rings


# [SECTION] Outlines -------------------------------------------------------------------
# A contour is a list of (x, y, on_curve) points in grid units. A shape is a
# list of (contour, ink): ink contours are filled, the others cut holes out of
# the ink they lie on (only out of ink that is one layer deep).

def polygon(points):
    return [(x, y, True) for x, y in points]


def rect(x0, y0, x1, y1):
    return polygon([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])


def arc_points(cx, cy, r, a0, a1):
    """Points of an arc from angle a0 to a1 (degrees, either direction) as
    quadratic segments of at most 45 degrees; the first point is on the curve."""
    steps = max(1, int(math.ceil(abs(a1 - a0) / 45.0)))
    step = math.radians(a1 - a0) / steps
    start = math.radians(a0)
    points = [(cx + r * math.cos(start), cy + r * math.sin(start), True)]
    for i in range(steps):
        mid = start + step * (i + 0.5)
        end = start + step * (i + 1)
        reach = r / math.cos(step / 2)
        points.append((cx + reach * math.cos(mid), cy + reach * math.sin(mid), False))
        points.append((cx + r * math.cos(end), cy + r * math.sin(end), True))
    return points


def circle(cx, cy, r):
    return arc_points(cx, cy, r, 0, 360)[:-1]


def rounded_rect(x0, y0, x1, y1, r):
    return (arc_points(x1 - r, y1 - r, r, 0, 90)
            + arc_points(x0 + r, y1 - r, r, 90, 180)
            + arc_points(x0 + r, y0 + r, r, 180, 270)
            + arc_points(x1 - r, y0 + r, r, 270, 360))


def arc_band(cx, cy, r_out, r_in, a0, a1):
    """A stroked arc with square ends, as one contour."""
    return arc_points(cx, cy, r_out, a0, a1) + arc_points(cx, cy, r_in, a1, a0)


def stroke(points, width):
    """A polyline of `width` with square-cut ends and mitred corners, as one contour."""
    half = width / 2

    def normal(p, q):
        dx, dy = q[0] - p[0], q[1] - p[1]
        length = math.hypot(dx, dy)
        return -dy / length, dx / length

    def side(sign):
        out = []
        for i, p in enumerate(points):
            if i == 0:
                n = normal(p, points[1])
                out.append((p[0] + sign * half * n[0], p[1] + sign * half * n[1]))
            elif i == len(points) - 1:
                n = normal(points[i - 1], p)
                out.append((p[0] + sign * half * n[0], p[1] + sign * half * n[1]))
            else:
                # The mitre point lies along n0 + n1, at half / cos(turn / 2) from p.
                n0, n1 = normal(points[i - 1], p), normal(p, points[i + 1])
                mx, my = n0[0] + n1[0], n0[1] + n1[1]
                scale = 2 * half / (mx * mx + my * my)
                out.append((p[0] + sign * mx * scale, p[1] + sign * my * scale))
        return out

    return polygon(side(1) + side(-1)[::-1])


def rotated(contour, cx, cy, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c, on) for x, y, on in contour]


def plus_outline(cx, cy, reach, width):
    """A plus sign as one contour, so that a cut-out plus is a single hole."""
    h, r = width / 2, reach
    return polygon([(cx - h, cy - r), (cx - h, cy - h), (cx - r, cy - h), (cx - r, cy + h), (cx - h, cy + h),
                    (cx - h, cy + r), (cx + h, cy + r), (cx + h, cy + h), (cx + r, cy + h), (cx + r, cy - h),
                    (cx + h, cy - h), (cx + h, cy - r)])


def cross_outline(cx, cy, reach, width):
    return rotated(plus_outline(cx, cy, reach, width), cx, cy, 45)


def ink(contour):
    return (contour, True)


def hole(contour):
    return (contour, False)


# [SECTION] Pictograms -----------------------------------------------------------------

def sheet_body():
    """A sheet of paper with its top right corner folded down."""
    return [ink(polygon([(1.5, 0.5), (1.5, 11.5), (6.5, 11.5), (6.5, 7.5), (10.5, 7.5), (10.5, 0.5)])),
            ink(polygon([(7.5, 8.5), (7.5, 11.5), (10.5, 8.5)]))]


def padlock_body():
    return [ink(rounded_rect(1.0, 0.5, 11.0, 6.8, 0.8)), hole(rounded_rect(5.25, 2.0, 6.75, 5.0, 0.6))]


def shackle(cy, left_leg_to, right_leg_to):
    """The padlock's bow: a half ring over (6, cy) whose legs reach down to the given heights."""
    r_out, r_in = 4.0, 2.5
    return ink(polygon([(6 + r_out, right_leg_to)]) + arc_points(6, cy, r_out, 0, 180)
               + polygon([(6 - r_out, left_leg_to), (6 - r_in, left_leg_to)])
               + arc_points(6, cy, r_in, 180, 0) + polygon([(6 + r_in, right_leg_to)]))


def arrow_up():
    return [ink(polygon([(1.0, 6.0), (6.0, 11.5), (11.0, 6.0)])), ink(rect(5.0, 0.5, 7.0, 6.5))]


def circular_arrow():
    """Most of a ring, turning clockwise into an arrowhead at its upper right end."""
    cx, cy, r_out, width, start = 6.0, 6.0, 5.2, BAR, 40.0
    middle = r_out - width / 2
    a = math.radians(start)
    radial = (math.cos(a), math.sin(a))
    onward = (math.sin(a), -math.cos(a))  # clockwise along the ring

    def at(radius, along):
        return (cx + radial[0] * radius + onward[0] * along, cy + radial[1] * radius + onward[1] * along)

    head = polygon([at(middle - 2.5, -0.2), at(middle + 2.5, -0.2), at(middle, 3.0)])
    return [ink(arc_band(cx, cy, r_out, r_out - width, start, 290)), ink(head)]


def flipped(shape):
    """Mirrored top to bottom about the grid's middle."""
    return [([(x, 12 - y, on) for x, y, on in contour], is_ink) for contour, is_ink in shape]


PICTOGRAMS = {
    'apply': lambda: [ink(stroke([(0.8, 6.4), (4.4, 2.6), (11.2, 9.6)], BAR))],
    'down': lambda: flipped(arrow_up()),
    'up': arrow_up,
    'view': lambda: [ink([(0.0, 6.0, True), (3.0, 10.0, False), (6.0, 10.0, True), (9.0, 10.0, False),
                          (12.0, 6.0, True), (9.0, 2.0, False), (6.0, 2.0, True), (3.0, 2.0, False)]),
                     hole(circle(6.0, 6.0, 2.9)),
                     ink(circle(6.0, 6.0, 1.6))],
    'copy': lambda: [ink(polygon([(0.5, 3.5), (0.5, 11.5), (8.5, 11.5), (8.5, 10.0), (2.0, 10.0), (2.0, 3.5)])),
                     ink(rounded_rect(3.5, 0.5, 11.5, 8.5, 0.8)), hole(rect(5.0, 2.0, 10.0, 7.0))],
    'add file': lambda: sheet_body() + [hole(plus_outline(6.0, 4.0, 2.8, 1.6))],
    'browse': lambda: [ink(polygon([(0.5, 7.8), (0.5, 10.5), (4.5, 10.5), (5.7, 9.2), (11.5, 9.2), (11.5, 7.8)])),
                       ink(rect(0.5, 1.0, 11.5, 7.0))],
    'lock': lambda: padlock_body() + [shackle(6.8, 6.0, 6.0)],
    'insert': lambda: [ink(rect(0.5, 5.0, 5.5, 7.0)), ink(polygon([(5.0, 2.0), (5.0, 10.0), (9.0, 6.0)])),
                       ink(rect(9.8, 0.5, 11.5, 11.5))],
    'decrease': lambda: [ink(rect(1.0, 5.0, 11.0, 7.0))],
    'play': lambda: [ink(polygon([(2.0, 0.5), (2.0, 11.5), (11.5, 6.0)]))],
    'add': lambda: [ink(plus_outline(6.0, 6.0, 5.0, BAR))],
    'refresh': lambda: circular_arrow(),
    'save': lambda: [ink(polygon([(0.5, 0.5), (0.5, 11.5), (9.0, 11.5), (11.5, 9.0), (11.5, 0.5)])),
                     hole(rect(2.5, 8.0, 8.0, 10.0)), hole(circle(6.0, 4.0, 2.0))],
    'find': lambda: [ink(circle(4.8, 7.2, 4.4)), hole(circle(4.8, 7.2, 4.4 - BAR)),
                     ink(stroke([(4.8 + 3.6 * math.cos(math.radians(-45)), 7.2 + 3.6 * math.sin(math.radians(-45))),
                                 (11.2, 0.8)], 2.2))],
    'stop': lambda: [ink(rounded_rect(1.5, 1.5, 10.5, 10.5, 0.8))],
    'delete': lambda: [ink(rect(0.5, 9.2, 11.5, 10.7)), ink(rect(4.2, 10.0, 7.8, 11.8)),
                       ink(polygon([(1.7, 8.4), (10.3, 8.4), (9.6, 0.2), (2.4, 0.2)])),
                       hole(rect(4.0, 1.8, 5.0, 6.8)), hole(rect(7.0, 1.8, 8.0, 6.8))],
    'delete file': lambda: sheet_body() + [hole(rect(3.2, 3.2, 8.8, 4.8))],
    'unlock': lambda: padlock_body() + [shackle(8.0, 8.0, 6.0)],
    'close circled': lambda: [ink(circle(6.0, 6.0, 5.8)), hole(cross_outline(6.0, 6.0, 4.2, 2.0))],
    'close': lambda: [ink(cross_outline(6.0, 6.0, 6.6, BAR))],
}


# [SECTION] Font -----------------------------------------------------------------------

def read_table(path):
    """(name, code point) of every pictogram, in the table's order."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    values = {name: int(value, 16) for name, value in re.findall(r'\b(kIcon\w+) = 0x([0-9A-Fa-f]+);', text)}
    table = re.search(r'kIconGlyphs\[\] = \{(.*?)\n\};', text, re.S)
    if table is None:
        sys.exit('make-icon-font: no kIconGlyphs table in ' + path)
    entries = [(name, values[constant]) for name, constant in re.findall(r'\{"([^"]+)", (kIcon\w+)\}', table.group(1))]
    if not entries:
        sys.exit('make-icon-font: the kIconGlyphs table in ' + path + ' is empty')
    return entries


def signed_area(contour):
    area = 0.0
    for (x0, y0, _), (x1, y1, _) in zip(contour, contour[1:] + contour[:1]):
        area += x0 * y1 - x1 * y0
    return area / 2


def draw(pen, shape):
    for contour, is_ink in shape:
        # TrueType fills clockwise contours; a hole runs the other way round.
        clockwise = signed_area(contour) < 0
        if clockwise != is_ink:
            contour = contour[::-1]
        while not contour[0][2]:  # start on the curve
            contour = contour[1:] + contour[:1]
        points = [(round(LEFT + x * UNIT), round(BOTTOM + y * UNIT), on) for x, y, on in contour]
        pen.moveTo(points[0][:2])
        pending = []
        for x, y, on in points[1:] + points[:1]:
            if on:
                if pending:
                    pen.qCurveTo(*pending, (x, y))
                    pending = []
                else:
                    pen.lineTo((x, y))
            else:
                pending.append((x, y))
        pen.closePath()


def build(entries):
    missing = [name for name, _ in entries if name not in PICTOGRAMS]
    if missing:
        sys.exit('make-icon-font: no drawing for ' + ', '.join(missing))
    order = ['.notdef'] + ['uni%04X' % codepoint for _, codepoint in entries]
    glyphs = {'.notdef': TTGlyphPen(None).glyph()}
    for name, codepoint in entries:
        pen = TTGlyphPen(None)
        draw(pen, PICTOGRAMS[name]())
        glyphs['uni%04X' % codepoint] = pen.glyph()

    builder = FontBuilder(ASCENT - DESCENT, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({codepoint: 'uni%04X' % codepoint for _, codepoint in entries})
    builder.setupGlyf(glyphs)
    glyf = builder.font['glyf']
    builder.setupHorizontalMetrics({name: (ADVANCE, getattr(glyf[name], 'xMin', 0)) for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    builder.setupNameTable({
        'familyName': 'OpenFontIcons',
        'styleName': 'Regular',
        'uniqueFontIdentifier': 'Quorvalin OpenFontIcons',
        'fullName': 'OpenFontIcons Regular',
        'psName': 'OpenFontIcons-Regular',
        'version': 'Version 1.000',
        'copyright': 'Pictograms of the Quorvalin IDE, drawn by scripts/make-icon-font.py',
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0,
                     usWinAscent=ASCENT, usWinDescent=-DESCENT, achVendID='QVLN')
    builder.setupPost()
    builder.updateHead(created=FIXED_TIME, modified=FIXED_TIME)
    builder.font.recalcTimestamp = False
    return builder.font


def main():
    entries = read_table(TABLE)
    font = build(entries)
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    font.save(OUTPUT)
    print('make-icon-font: %d pictograms in %s' % (len(entries), os.path.relpath(OUTPUT, ROOT)))


if __name__ == '__main__':
    main()
