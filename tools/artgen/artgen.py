#!/usr/bin/env python3
"""Playmoor artwork generator.

Writes every bitmap, icon and cursor resource of the three modules from code:

    tessel41/res/bitmap/<id>.bmp            textures, shading strip, discs and mask
    res/files/{bitmap,icon,cursor}/<id>.*   the program's bars, buttons, panels, pictures
    velimage/res/{bitmap,icon}/1.*          the picture control's toolbox bitmap and icon
    res/desktop/icons/{<size>.png,scalable.svg}  the product's emblem for the desktop

Bitmaps are 8 bits per pixel and carry the one product palette (built here), except
the picture control's 16-colour toolbox bitmap and icon. Bitmaps 137 and 139 of the
look library are RLE8-compressed. The output depends on nothing but this file: the
same run always writes the same bytes.

    python3 tools/artgen/artgen.py [--root DIR] [--check]

--check compares with the files on disk and exits 1 when any differs.
"""
import argparse
import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

# ---------------------------------------------------------------------------
# The product palette

RESERVED_LOW = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
                (128, 0, 128), (0, 128, 128), (192, 192, 192), (112, 143, 112),
                (184, 200, 184)]
RESERVED_HIGH = [(220, 228, 220), (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0),
                 (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
NAMED = {14: (255, 255, 231), 42: (223, 180, 122), 201: (42, 0, 0), 214: (222, 198, 148),
         217: (132, 99, 48)}
# Colours the code draws with (edges, frames, caption shadow, focus) get exact entries.
EXACT = [(156, 107, 57), (198, 165, 115), (206, 186, 127), (42, 31, 0), (255, 255, 248),
         (96, 96, 96), (223, 223, 223)]


def ramp(keys, n):
    """n colours interpolated along the key colours."""
    out = []
    for i in range(n):
        t = i * (len(keys) - 1) / (n - 1)
        k = min(int(t), len(keys) - 2)
        f = t - k
        a, b = keys[k], keys[k + 1]
        out.append(tuple(int(round(a[c] + (b[c] - a[c]) * f)) for c in range(3)))
    return out


def build_palette():
    groups = [
        # warm browns to cream: the textures, panels and bars
        ramp([(24, 12, 4), (58, 33, 12), (96, 60, 26), (132, 92, 46), (170, 128, 74),
              (204, 168, 110), (230, 208, 160), (250, 238, 212)], 72),
        # golden and olive tans
        ramp([(70, 50, 10), (140, 104, 30), (200, 156, 56), (238, 204, 110), (252, 236, 180)], 24),
        # reds (red disc, red key)
        ramp([(60, 0, 0), (150, 10, 8), (215, 36, 24), (250, 110, 90), (255, 200, 190)], 16),
        # greens
        ramp([(0, 40, 8), (10, 110, 30), (40, 175, 60), (130, 225, 120), (210, 250, 200)], 16),
        # yellows
        ramp([(80, 60, 0), (180, 140, 0), (240, 200, 20), (255, 236, 100), (255, 250, 210)], 20),
        # blues
        ramp([(0, 10, 60), (10, 50, 150), (40, 100, 220), (120, 170, 250), (210, 230, 255)], 16),
        # neutral greys
        ramp([(16, 16, 16), (240, 240, 240)], 14),
        # dusk sky and moor: violets, roses, oranges, heather
        ramp([(40, 30, 70), (90, 60, 120), (170, 90, 120), (230, 130, 90), (250, 190, 120)], 18),
        ramp([(30, 50, 30), (70, 90, 50), (120, 130, 70), (110, 70, 100), (160, 110, 150)], 14),
        # teal water
        ramp([(10, 50, 60), (40, 110, 120), (120, 190, 190)], 8),
    ]
    colours = [c for g in groups for c in g] + EXACT
    free = [i for i in range(10, 246) if i not in NAMED]
    if len(colours) > len(free):
        raise SystemExit('palette overflow: %d colours for %d entries' % (len(colours), len(free)))
    # Fill the rest with intermediate warm tones.
    extra = ramp([(40, 22, 8), (120, 80, 40), (190, 150, 96), (240, 224, 190)],
                 len(free) - len(colours) + 2)[1:-1]
    colours += extra
    pal = [None] * 256
    for i, c in enumerate(RESERVED_LOW):
        pal[i] = c
    for i, c in enumerate(RESERVED_HIGH):
        pal[246 + i] = c
    for i, c in NAMED.items():
        pal[i] = c
    for i, c in zip(free, colours):
        pal[i] = c
    assert all(p is not None for p in pal) and len(pal) == 256
    return pal


PALETTE = build_palette()


class Quantizer:
    def __init__(self, palette, allowed=None):
        self.palette = palette
        self.allowed = allowed if allowed is not None else list(range(len(palette)))
        self.cache = {}

    def index(self, r, g, b):
        key = (int(r) >> 1, int(g) >> 1, int(b) >> 1)
        hit = self.cache.get(key)
        if hit is not None:
            return hit
        r, g, b = key[0] * 2 + 1, key[1] * 2 + 1, key[2] * 2 + 1
        best, bestd = 0, 1 << 30
        for i in self.allowed:
            pr, pg, pb = self.palette[i]
            # weighted distance: the eye cares most about green, least about blue
            d = 3 * (pr - r) ** 2 + 4 * (pg - g) ** 2 + 2 * (pb - b) ** 2
            if d < bestd:
                best, bestd = i, d
        self.cache[key] = best
        return best


# All artwork colours; exact special indices are set directly where they matter.
QUANT = Quantizer(PALETTE)

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]

# ---------------------------------------------------------------------------
# A small RGB canvas with anti-aliased shapes


def clamp(v, lo=0.0, hi=255.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[list(colour) for _ in range(w)] for _ in range(h)]
        self.fixed = {}  # (x, y) -> palette index set exactly

    def put(self, x, y, colour, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            p = self.px[y][x]
            if a >= 1:
                p[0], p[1], p[2] = colour
            else:
                for i in range(3):
                    p[i] += (colour[i] - p[i]) * a
            self.fixed.pop((x, y), None)

    def get(self, x, y):
        return tuple(self.px[y][x])

    def fill(self, fn, rect=None):
        x0, y0, x1, y1 = rect or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x][:] = fn(x, y)

    def shade(self, fn, rect=None):
        """fn(x, y, colour) -> colour, over the rectangle."""
        x0, y0, x1, y1 = rect or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x][:] = fn(x, y, tuple(row[x]))

    def shape(self, coverage, colour_fn, rect=None):
        """Blends colour_fn(x, y) where coverage(x, y) in 0..1 says how much."""
        x0, y0, x1, y1 = rect or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                a = coverage(x + 0.5, y + 0.5)
                if a > 0:
                    self.put(x, y, colour_fn(x, y), min(1.0, a))

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.put(ox + x, oy + y, other.get(x, y))

    def to_indices(self, dither=0.0, quant=QUANT):
        out = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                fixed = self.fixed.get((x, y))
                if fixed is not None:
                    row.append(fixed)
                    continue
                r, g, b = self.px[y][x]
                if dither:
                    d = (BAYER4[y & 3][x & 3] / 15.0 - 0.5) * dither
                    r, g, b = r + d, g + d, b + d
                row.append(quant.index(clamp(r), clamp(g), clamp(b)))
            out.append(row)
        return out


def rrect_cov(x0, y0, x1, y1, radius):
    """Coverage of a rounded rectangle (edges at x0..x1, y0..y1) for a pixel centre."""
    def cov(px, py):
        cx = min(max(px, x0 + radius), x1 - radius)
        cy = min(max(py, y0 + radius), y1 - radius)
        d = math.hypot(px - cx, py - cy) - radius
        return clamp(0.5 - d, 0.0, 1.0)
    return cov


def circle_cov(cx, cy, r):
    def cov(px, py):
        return clamp(r - math.hypot(px - cx, py - cy) + 0.5, 0.0, 1.0)
    return cov


def poly_cov(points, samples=4):
    """Supersampled coverage of a polygon (even-odd rule)."""
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                c = not c
        return c

    def cov(px, py):
        hit = 0
        for sy in range(samples):
            for sx in range(samples):
                if inside(px - 0.5 + (sx + 0.5) / samples, py - 0.5 + (sy + 0.5) / samples):
                    hit += 1
        return hit / (samples * samples)
    return cov


# ---------------------------------------------------------------------------
# Periodic value noise, so that textures tile without seams


class Noise:
    def __init__(self, seed, period_x, period_y):
        rnd = random.Random(seed)
        self.px, self.py = period_x, period_y
        self.v = [[rnd.random() for _ in range(period_x)] for _ in range(period_y)]

    def at(self, x, y):
        """x, y in lattice units; wraps at the periods."""
        xi, yi = math.floor(x), math.floor(y)
        fx, fy = x - xi, y - yi
        fx = fx * fx * (3 - 2 * fx)
        fy = fy * fy * (3 - 2 * fy)
        x0, x1 = xi % self.px, (xi + 1) % self.px
        y0, y1 = yi % self.py, (yi + 1) % self.py
        a = self.v[y0][x0] + (self.v[y0][x1] - self.v[y0][x0]) * fx
        b = self.v[y1][x0] + (self.v[y1][x1] - self.v[y1][x0]) * fx
        return a + (b - a) * fy


def fbm(seed, w, h, cells_x, cells_y, octaves=4):
    """Fractal noise in 0..1 over a w x h image that tiles in both directions."""
    layers = [Noise(seed * 31 + o, cells_x << o, cells_y << o) for o in range(octaves)]

    def at(x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for o, n in enumerate(layers):
            total += amp * n.at(x * (cells_x << o) / w, y * (cells_y << o) / h)
            norm += amp
            amp *= 0.5
        return total / norm
    return at


# ---------------------------------------------------------------------------
# A stroke font: each glyph is a few centre lines (straight runs and elliptic arcs)
# in units of the cap height, y down, caps from 0 to 1, lower case from XH to 1,
# descenders to 1.3. Text is drawn as round-ended strokes of even width with
# anti-aliased edges, so captions stay smooth at any size.

XH = 0.36  # top of the lower-case letters


def _arc(cx, cy, rx, ry, a0, a1, steps=None):
    """Points of an elliptic arc from angle a0 to a1 (degrees; 0 is right, 90 down)."""
    n = steps or max(4, int(abs(a1 - a0) / 12))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def _bowl(cx, rx):
    """A full lower-case bowl."""
    return _arc(cx, (XH + 1) / 2, rx, (1 - XH) / 2, 0, 360, 32)


_MID = (XH + 1) / 2
_RY = (1 - XH) / 2

# glyph: (advance width, [polyline, ...]); a polyline of one point is a dot
GLYPHS = {
    'A': (0.72, [[(0, 1), (0.36, 0), (0.72, 1)], [(0.13, 0.64), (0.59, 0.64)]]),
    'B': (0.6, [[(0, 0), (0, 1)],
                [(0, 0)] + _arc(0.34, 0.24, 0.24, 0.24, -90, 90) + [(0, 0.48)],
                [(0, 0.48)] + _arc(0.34, 0.74, 0.26, 0.26, -90, 90) + [(0, 1)]]),
    'C': (0.74, [_arc(0.42, 0.5, 0.42, 0.5, 318, 42)]),
    'D': (0.74, [[(0, 0), (0, 1)], [(0, 0)] + _arc(0.24, 0.5, 0.5, 0.5, -90, 90) + [(0, 1)]]),
    'E': (0.54, [[(0.54, 0), (0, 0), (0, 1), (0.54, 1)], [(0, 0.49), (0.44, 0.49)]]),
    'G': (0.82, [_arc(0.42, 0.5, 0.42, 0.5, 318, 0) + [(0.84, 0.72)], [(0.84, 0.55), (0.5, 0.55)]]),
    'I': (0.0, [[(0, 0), (0, 1)]]),
    'L': (0.5, [[(0, 0), (0, 1), (0.5, 1)]]),
    'N': (0.68, [[(0, 1), (0, 0), (0.68, 1), (0.68, 0)]]),
    'O': (0.88, [_arc(0.44, 0.5, 0.44, 0.5, 0, 360, 40)]),
    'P': (0.58, [[(0, 1), (0, 0)] + _arc(0.32, 0.26, 0.26, 0.26, -90, 90) + [(0, 0.52)]]),
    'S': (0.58, [_arc(0.29, 0.25, 0.29, 0.25, 335, 90) + _arc(0.29, 0.75, 0.29, 0.25, 270, 515)]),
    'T': (0.62, [[(0, 0), (0.62, 0)], [(0.31, 0), (0.31, 1)]]),
    'V': (0.7, [[(0, 0), (0.35, 1), (0.7, 0)]]),
    'a': (0.56, [_bowl(0.28, 0.28), [(0.56, XH), (0.56, 1)]]),
    'c': (0.52, [_arc(0.29, _MID, 0.29, _RY, 315, 45)]),
    'd': (0.56, [_bowl(0.28, 0.28), [(0.56, 0), (0.56, 1)]]),
    'e': (0.56, [[(0.0, _MID), (0.56, _MID)] + _arc(0.28, _MID, 0.28, _RY, 0, -315)]),
    'i': (0.0, [[(0, XH), (0, 1)], [(0, 0.1)]]),
    'k': (0.5, [[(0, 0), (0, 1)], [(0.48, XH), (0, 0.76)], [(0.16, 0.64), (0.5, 1)]]),
    'l': (0.0, [[(0, 0), (0, 1)]]),
    'm': (0.84, [[(0, XH), (0, 1)],
                 _arc(0.21, 0.58, 0.21, 0.22, 180, 360) + [(0.42, 1)],
                 _arc(0.63, 0.58, 0.21, 0.22, 180, 360) + [(0.84, 1)]]),
    'n': (0.52, [[(0, XH), (0, 1)], _arc(0.26, 0.6, 0.26, 0.24, 180, 360) + [(0.52, 1)]]),
    'o': (0.6, [_bowl(0.3, 0.3)]),
    'r': (0.34, [[(0, XH), (0, 1)], _arc(0.28, 0.64, 0.28, 0.28, 180, 285)]),
    's': (0.48, [_arc(0.24, XH + 0.16, 0.24, 0.16, 330, 90) +
                 _arc(0.24, 1 - 0.16, 0.24, 0.16, 270, 510)]),
    't': (0.42, [[(0.12, 0.12), (0.12, 0.86)] + _arc(0.3, 0.86, 0.18, 0.14, 180, 90) + [(0.42, 1)],
                 [(0, XH), (0.38, XH)]]),
    'w': (0.82, [[(0, XH), (0.2, 1), (0.41, 0.5), (0.62, 1), (0.82, XH)]]),
    'y': (0.56, [[(0, XH), (0.29, 0.98)], [(0.56, XH), (0.24, 1.12)] +
                 _arc(0.08, 1.12, 0.16, 0.18, 0, 90) + [(-0.04, 1.3)]]),
    '?': (0.56, [_arc(0.28, 0.26, 0.28, 0.26, 195, 450) + [(0.28, 0.7)], [(0.28, 0.97)]]),
    ' ': (0.3, []),
}


def _stroke(size):
    return max(1.4, size * 0.17)


def _gap(size):
    return size * 0.2 + _stroke(size)


def text_width(text, size):
    """Width in pixels of text with caps size pixels high, ink edge to ink edge."""
    total = sum(GLYPHS[ch][0] * size for ch in text) + _gap(size) * (len(text) - 1)
    return int(math.ceil(total + _stroke(size)))


def _segments(text, x, y, size):
    """The text's strokes as pixel segments, grouped per glyph with their bounds."""
    sw = _stroke(size)
    cx = x + sw / 2
    out = []
    for ch in text:
        adv, lines = GLYPHS[ch]
        segs = []
        for line in lines:
            pts = [(cx + px * size, y + sw / 2 + py * size) for px, py in line]
            if len(pts) == 1:
                pts = pts * 2
            segs.extend(zip(pts, pts[1:]))
        if segs:
            xs = [p[0] for s in segs for p in s]
            ys = [p[1] for s in segs for p in s]
            out.append((segs, (min(xs), min(ys), max(xs), max(ys))))
        cx += adv * size + _gap(size)
    return out


def _dist(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else clamp(((px - ax) * dx + (py - ay) * dy) / ll, 0.0, 1.0)
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


def _coverage(glyphs, size, binary):
    """Coverage per pixel {(x, y): 0..1} of the strokes."""
    half = _stroke(size) / 2
    cov = {}
    for segs, (x0, y0, x1, y1) in glyphs:
        for py in range(int(math.floor(y0 - half - 1)), int(math.ceil(y1 + half + 1))):
            for px in range(int(math.floor(x0 - half - 1)), int(math.ceil(x1 + half + 1))):
                d = min(_dist(px + 0.5, py + 0.5, a, b) for a, b in segs)
                a = (1.0 if d <= half else 0.0) if binary else clamp(half - d + 0.5, 0.0, 1.0)
                if a > cov.get((px, py), 0.0):
                    cov[(px, py)] = a
    return cov


def draw_text(cv, text, x, y, size, colour, shadow=None, binary=False):
    """Draws text with the top-left of its ink at (x, y), caps size pixels high. A
    shadow falls one pixel down and right; binary draws without shading (for
    pictures that must stay in two colours)."""
    cov = _coverage(_segments(text, x, y, size), size, binary)
    if shadow:
        for (px, py), a in sorted(cov.items()):
            cv.put(px + 1, py + 1, shadow, a * 0.85)
    for (px, py), a in sorted(cov.items()):
        cv.put(px, py, colour, a)


# ---------------------------------------------------------------------------
# File writers


def pack_bmp(indices, palette, bits=8, rle=False, file_header=True):
    h = len(indices)
    w = len(indices[0])
    if rle:
        data = rle8(indices)
        comp = 1
    else:
        stride = (w * bits + 31) // 32 * 4
        out = bytearray()
        for row in reversed(indices):
            line = bytearray(stride)
            for x, v in enumerate(row):
                if bits == 8:
                    line[x] = v
                else:
                    line[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            out += line
        data = bytes(out)
        comp = 0
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, comp, len(data), 2835, 2835,
                       len(palette), 0)
    off = 14 + len(info) + len(table)
    head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off) if file_header else b''
    return head + info + table + data


def rle8(indices):
    """RLE8 encoding, bottom row first: encoded runs for repeats, absolute runs
    (padded to an even length) for the rest, end of line and end of bitmap."""
    out = bytearray()
    for row in reversed(indices):
        i, n = 0, len(row)
        while i < n:
            run = 1
            while i + run < n and run < 255 and row[i + run] == row[i]:
                run += 1
            if run >= 3 or n - i < 3:
                out += bytes((run, row[i]))
                i += run
                continue
            j = i
            while j < n and j - i < 255:
                if j + 2 < n and row[j] == row[j + 1] == row[j + 2]:
                    break
                j += 1
            lit = row[i:j]
            if len(lit) < 3:
                for v in lit:
                    out += bytes((1, v))
            else:
                out += bytes((0, len(lit))) + bytes(lit)
                if len(lit) & 1:
                    out.append(0)
            i = j
        out += b'\x00\x00'
    out[-2:] = b'\x00\x01'
    return bytes(out)


def pack_icon(images, palette, bits=8, cursor=False, hotspot=(0, 0)):
    """An .ico/.cur file; images are (indices, mask) with mask 1 = transparent."""
    entries, blobs = [], []
    for indices, mask in images:
        h, w = len(indices), len(indices[0])
        xor = pack_bmp(indices, palette, bits=bits, file_header=False)
        info = bytearray(xor[:40])
        struct.pack_into('<i', info, 8, h * 2)  # XOR and AND images together
        struct.pack_into('<I', info, 20, 0)
        body = bytes(info) + xor[40:]
        mstride = (w + 31) // 32 * 4
        andbits = bytearray()
        for row in reversed(mask):
            line = bytearray(mstride)
            for x, m in enumerate(row):
                if m:
                    line[x // 8] |= 0x80 >> (x % 8)
            andbits += line
        blob = body + bytes(andbits)
        blobs.append(blob)
        colours = 0 if bits == 8 else 1 << bits
        a, b = (hotspot if cursor else (1, bits))
        entries.append((w & 255, h & 255, colours, a, b, len(blob)))
    out = struct.pack('<HHH', 0, 2 if cursor else 1, len(images))
    offset = 6 + 16 * len(images)
    for (w, h, colours, a, b, size) in entries:
        out += struct.pack('<BBBBHHII', w, h, colours, 0, a, b, size, offset)
        offset += size
    return out + b''.join(blobs)


# ---------------------------------------------------------------------------
# Pictures


def texture(w, h, seed, base, dark, light, grain=0.0, cells=(6, 2), streak=0.0):
    """Warm, seamless texture: soft fractal mottling, optional horizontal grain."""
    n = fbm(seed, w, h, cells[0], cells[1], 5)
    g = fbm(seed + 7, w, h, 2, 24, 3) if grain else None
    s = fbm(seed + 13, w, h, 48, 6, 2) if streak else None
    cv = Canvas(w, h)

    def px(x, y):
        v = n(x, y)
        if g:
            v += (g(x, y) - 0.5) * grain
        if s:
            v += (s(x, y) - 0.5) * streak
        v = clamp(v, 0.0, 1.0)
        if v < 0.5:
            return mix(dark, base, v * 2)
        return mix(base, light, (v - 0.5) * 2)
    cv.fill(px)
    return cv


def fibre_texture(w, h, seed, base, dark, light, bands=0.35, fibres=0.3, flecks=0.12,
                  noise=0.08):
    """Warm texture for backgrounds that are tiled over areas taller than the image.

    A partial tile at the bottom of a tiled area shows the image's bottom rows, so the
    image's last row also meets rows from its middle. Everything larger than a pixel
    therefore runs top to bottom: soft broad bands and fine fibres vary along x only
    (periodic over the width), short vertical flecks wrap in both directions, and a
    per-pixel grain, drawn afresh for every pixel, takes the place of dithering."""
    broad = Noise(seed * 31 + 1, max(2, w // 80), 1)
    mid = Noise(seed * 31 + 2, max(3, w // 24), 1)
    fine = Noise(seed * 31 + 3, max(4, w // 5), 1)
    hair = Noise(seed * 31 + 4, max(5, w // 2), 1)

    def across(n, x):
        return n.at(x * n.px / w, 0.0) - 0.5

    profile = [bands * (across(broad, x) + 0.6 * across(mid, x)) +
               fibres * (across(fine, x) + 0.7 * across(hair, x)) for x in range(w)]
    rnd = random.Random(seed * 31 + 5)
    field = [[profile[x] + (rnd.random() - 0.5) * noise for x in range(w)] for y in range(h)]
    # flecks: a few thin vertical strokes, lighter or darker, a few pixels long
    for _ in range(w * h // 160):
        x, y0 = rnd.randrange(w), rnd.randrange(h)
        length = rnd.randint(3, 9)
        amount = (rnd.random() - 0.45) * 2 * flecks
        for i in range(length):
            fade = math.sin(math.pi * (i + 0.5) / length)
            field[(y0 + i) % h][x] += amount * fade
    cv = Canvas(w, h)

    def px(x, y):
        v = clamp(0.5 + field[y][x], 0.0, 1.0)
        if v < 0.5:
            return mix(dark, base, v * 2)
        return mix(base, light, (v - 0.5) * 2)
    cv.fill(px)
    return cv


def bevel(cv, rect, light, dark, width=1):
    x0, y0, x1, y1 = rect
    for i in range(width):
        for x in range(x0 + i, x1 - i):
            cv.put(x, y0 + i, light, 0.8)
            cv.put(x, y1 - 1 - i, dark, 0.8)
        for y in range(y0 + i, y1 - i):
            cv.put(x0 + i, y, light, 0.8)
            cv.put(x1 - 1 - i, y, dark, 0.8)


def disc_image(colour_keys, size=15):
    """A shaded disc on black, for masked drawing."""
    dark, mid, light = colour_keys
    cv = Canvas(size, size, (0, 0, 0))
    c = size / 2.0
    r = size / 2.0 - 0.55  # no lone pixels at the four extremes
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if d <= r:
                # light from the upper left
                hx, hy = x + 0.5 - (c - r * 0.35), y + 0.5 - (c - r * 0.4)
                t = clamp(1.0 - math.hypot(hx, hy) / (r * 1.45), 0.0, 1.0)
                col = mix(dark, mid, clamp(1.0 - d / r * 0.9 + 0.3, 0, 1))
                col = mix(col, light, t ** 2.2)
                cv.put(x, y, col)
    return cv


def disc_mask(size=15):
    cv = Canvas(size, size, (255, 255, 255))
    c, r = size / 2.0, size / 2.0 - 0.55
    for y in range(size):
        for x in range(size):
            if math.hypot(x + 0.5 - c, y + 0.5 - c) <= r:
                cv.put(x, y, (0, 0, 0))
    return cv


DISC_COLOURS = {
    'red': ((120, 8, 6), (215, 36, 24), (255, 200, 190)),
    'green': ((8, 80, 20), (40, 175, 60), (210, 250, 200)),
    'yellow': ((150, 110, 0), (240, 200, 20), (255, 250, 210)),
    'blue': ((8, 36, 120), (40, 100, 220), (210, 230, 255)),
}

CREAM = (255, 255, 248)
INK = (32, 18, 6)
GOLD = (240, 200, 80)


def button(w, h, label=None, state='normal', glyph=None, radius=8):
    """A rounded on-screen button: gold-rimmed brown face, caption in cream."""
    disabled = state == 'disabled'
    pressed = state == 'pressed'
    focused = state == 'focused'
    cv = Canvas(w, h)
    # The bar behind the button shows at the corners: take the bar's colours.
    bar = texture(w, h, 77, (110, 70, 34), (70, 42, 18), (140, 96, 52), grain=0.3, cells=(4, 1))
    cv.blit(bar, 0, 0)
    top, bottom = ((96, 60, 26), (150, 104, 54)) if pressed else ((176, 124, 64), (96, 58, 24))
    if disabled:
        top, bottom = (150, 136, 116), (112, 100, 84)
    if focused:
        cv.shape(rrect_cov(0, 0, w, h, radius + 1), lambda x, y: GOLD)
    inset = 2 if focused else 1
    cv.shape(rrect_cov(inset - 1, inset - 1, w - inset + 1, h - inset + 1, radius),
             lambda x, y: (40, 22, 8))
    cv.shape(rrect_cov(inset, inset, w - inset, h - inset, radius - 1),
             lambda x, y: mix(top, bottom, y / max(1, h - 1)))
    # gloss on the upper half of a raised face
    if not pressed and not disabled:
        gloss = rrect_cov(inset + 2, inset + 1, w - inset - 2, h // 2, radius - 3)
        cv.shape(lambda px, py: gloss(px, py) * 0.22, lambda x, y: (255, 240, 200))
    rim = (110, 100, 90) if disabled else (232, 190, 100) if not pressed else (150, 110, 56)
    cv.shape(lambda px, py: clamp(rrect_cov(inset, inset, w - inset, h - inset, radius - 1)(px, py)
                                  - rrect_cov(inset + 1, inset + 1, w - inset - 1, h - inset - 1,
                                              radius - 2)(px, py), 0, 1),
             lambda x, y: rim)
    shift = 1 if pressed else 0
    fg = (200, 190, 176) if disabled else CREAM
    shadow = None if disabled else INK
    if glyph:
        glyph(cv, shift, fg, shadow)
    if label:
        size = 13 if h >= 34 else 12
        tw = text_width(label, size)
        th = int(math.ceil(size + _stroke(size)))
        draw_text(cv, label, (w - tw) // 2 + shift, (h - th) // 2 + shift, size, fg, shadow=shadow)
    return cv


def chevrons(direction):
    def draw(cv, shift, fg, shadow):
        w, h = cv.w, cv.h
        cy = h / 2 + shift
        for k in range(2):
            cx = w / 2 + (k - 0.5) * 14 * direction + shift
            s = 8
            if direction > 0:
                pts = [(cx - s / 2, cy - s), (cx + s / 2 + 2, cy), (cx - s / 2, cy + s),
                       (cx - s / 2 + 5, cy)]
            else:
                pts = [(cx + s / 2, cy - s), (cx - s / 2 - 2, cy), (cx + s / 2, cy + s),
                       (cx + s / 2 - 5, cy)]
            if shadow:
                cv.shape(poly_cov([(x + 1, y + 1) for x, y in pts]), lambda x, y: shadow)
            cv.shape(poly_cov(pts), lambda x, y: fg)
    return draw


def question(cv, shift, fg, shadow):
    size = 17
    tw = text_width('?', size)
    th = int(math.ceil(size + _stroke(size)))
    draw_text(cv, '?', (cv.w - tw) // 2 + shift, (cv.h - th) // 2 + shift, size, fg, shadow=shadow)


def round_button(size, state):
    cv = Canvas(size, size)
    bar = texture(size, size, 51, (110, 70, 34), (70, 42, 18), (140, 96, 52), grain=0.3,
                  cells=(1, 1))
    cv.blit(bar, 0, 0)
    c = size / 2
    if state == 'focused':
        cv.shape(circle_cov(c, c, c), lambda x, y: GOLD)
    cv.shape(circle_cov(c, c, c - 1.5), lambda x, y: (40, 22, 8))
    top, bottom = ((96, 60, 26), (150, 104, 54)) if state == 'pressed' else ((190, 136, 70), (96, 58, 24))
    cv.shape(circle_cov(c, c, c - 2.5), lambda x, y: mix(top, bottom, y / size))
    shift = 1 if state == 'pressed' else 0
    question(cv, shift, CREAM, INK)
    return cv


def panel_background():
    w, h = 148, 280
    cv = texture(w, h, 21, (104, 66, 32), (66, 38, 16), (138, 94, 50), grain=0.5, cells=(2, 4))
    # card edges: light top-left, dark bottom-right, two pixels
    bevel(cv, (0, 0, w, h), (206, 186, 127), (42, 31, 0), 2)
    # the picture well (12,46)-(136,202) a little darker, with a soft halo
    cv.shade(lambda x, y, c: mix(c, (40, 24, 10), 0.35), (8, 42, 140, 206))
    # caption strip
    cv.shade(lambda x, y, c: mix(c, (30, 18, 6), 0.25), (6, 210, 142, 276))
    # gold rule under the icon area
    for x in range(12, 136):
        cv.put(x, 38, (200, 156, 56), 0.7)
    return cv


def sphere_colour(cx, cy, r, keys):
    dark, mid, light = keys

    def col(x, y):
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        hx, hy = x + 0.5 - (cx - r * 0.35), y + 0.5 - (cy - r * 0.4)
        t = clamp(1.0 - math.hypot(hx, hy) / (r * 1.45), 0.0, 1.0)
        c = mix(dark, mid, clamp(1.0 - d / r * 0.9 + 0.3, 0, 1))
        return mix(c, light, t ** 2.2)
    return col


def key_disc(colour, background):
    cv = Canvas(18, 18)
    cv.blit(background, 0, 0)
    cv.shape(circle_cov(9, 9, 8.5), lambda x, y: (20, 10, 4))
    cv.shape(circle_cov(9, 9, 7.5), sphere_colour(9, 9, 7.5, DISC_COLOURS[colour]))
    return cv


def moor_picture(w, h, seed, title=None):
    """A dusk landscape over the moor: warm sky, sun, layered hills."""
    cv = Canvas(w, h)
    sky = [(70, 50, 110), (170, 90, 120), (240, 150, 90), (252, 214, 140)]
    horizon = h * 0.62

    def skycol(x, y):
        t = clamp(y / horizon, 0, 1)
        k = min(int(t * 3), 2)
        return mix(sky[k], sky[k + 1], t * 3 - k)
    cv.fill(skycol)
    sx, sy, sr = w * 0.68, horizon - h * 0.06, w * 0.13
    cv.shape(circle_cov(sx, sy, sr * 1.7), lambda x, y: (252, 200, 120))
    cv.shape(circle_cov(sx, sy, sr), lambda x, y: (255, 244, 190))
    rnd = random.Random(seed)
    layers = [((120, 70, 100), 0.58, 0.05), ((90, 60, 60), 0.66, 0.07),
              ((66, 44, 26), 0.76, 0.06), ((40, 26, 12), 0.88, 0.05)]
    for col, base, amp in layers:
        ph1, ph2 = rnd.random() * 6.28, rnd.random() * 6.28
        f1, f2 = 1.5 + rnd.random() * 2, 4 + rnd.random() * 3
        for x in range(w):
            top = h * (base - amp * (math.sin(x / w * f1 * 3.14 + ph1) * 0.7 +
                                     math.sin(x / w * f2 * 3.14 + ph2) * 0.3))
            for y in range(int(top), h):
                a = clamp(top + 1 - y, 0, 1) if y < top + 1 else 1
                cv.put(x, y, mix(col, (col[0] * 0.7, col[1] * 0.7, col[2] * 0.7), (y - top) / h),
                       1 if y > top else max(a, 0.01))
    if title:
        size = 14 if text_width(title, 20) > w - 8 else 20
        tw = text_width(title, size)
        draw_text(cv, title, (w - tw) // 2, int(h * 0.12), size, CREAM, shadow=INK)
    return cv


def logo(w=44, h=36):
    """The product emblem: a setting sun over the moor in a gold ring, with a play mark."""
    cv = Canvas(w, h)
    bar = texture(w, h, 31, (112, 72, 36), (70, 42, 18), (146, 100, 54), grain=0.5, cells=(1, 1))
    cv.blit(bar, 0, 0)
    cx, cy, r = w / 2, h / 2, h / 2 - 1
    cv.shape(circle_cov(cx, cy, r), lambda x, y: (40, 22, 8))
    cv.shape(circle_cov(cx, cy, r - 1.2), lambda x, y: mix((255, 230, 140), (190, 130, 40), y / h))
    inner = circle_cov(cx, cy, r - 3.2)
    cv.shape(inner, lambda x, y: mix((90, 60, 120), (250, 180, 110), clamp((y - 4) / (h * 0.6), 0, 1)))
    cv.shape(lambda px, py: min(inner(px, py), circle_cov(cx + 5, cy + 1, 6)(px, py)),
             lambda x, y: (255, 244, 190))
    cv.shape(lambda px, py: min(inner(px, py), clamp(py - (cy + 4 + 2.5 * math.sin(px / 4.0)), 0, 1)),
             lambda x, y: (70, 40, 20))
    tri = [(cx - 6, cy - 8), (cx - 6, cy + 8), (cx + 8, cy)]
    cv.shape(poly_cov([(x + 1, y + 1) for x, y in tri]), lambda x, y: INK)
    cv.shape(poly_cov(tri), lambda x, y: CREAM)
    return cv


def not_installed():
    w, h = 124, 156
    cv = Canvas(w, h, (255, 255, 255))
    for y in range(h):
        for x in range(w):
            # 2 x 2 blocks of black: a clean half screen (only black and white
            # give a clean logical AND), coarse enough not to shimmer on a TV
            if (x // 2 + y // 2) % 2 == 0:
                cv.put(x, y, (0, 0, 0))
    top = 84  # below the part the title grid uses (64 x 80), over a bright sky
    cv.fill(lambda x, y: (0, 0, 0), (0, top, w, top + 36))
    for word, at in (('NOT', top + 3), ('INSTALLED', top + 20)):
        draw_text(cv, word, (w - text_width(word, 12)) // 2, at, 12, (255, 255, 255), binary=True)
    return cv


def default_picture():
    cv = moor_picture(124, 156, 5)
    # a cream frame around a dark "screen" with a play mark: a program without its own picture
    cx, cy = 62, 60
    cv.shape(rrect_cov(cx - 30, cy - 22, cx + 30, cy + 22, 6), lambda x, y: (40, 22, 8))
    cv.shape(rrect_cov(cx - 28, cy - 20, cx + 28, cy + 20, 5),
             lambda x, y: mix((60, 40, 90), (20, 14, 30), (y - cy + 20) / 40))
    tri = [(cx - 8, cy - 11), (cx - 8, cy + 11), (cx + 12, cy)]
    cv.shape(poly_cov(tri), lambda x, y: (250, 214, 120))
    bevel(cv, (0, 0, 124, 156), (255, 236, 190), (60, 36, 14), 1)
    return cv


def placeholder():
    w, h = 62, 78
    cv = texture(w, h, 61, (232, 214, 172), (214, 190, 140), (248, 238, 212), cells=(2, 2))
    cv.shape(rrect_cov(4, 4, w - 4, h - 4, 4), lambda x, y: (222, 198, 148))
    bevel(cv, (0, 0, w, h), (255, 250, 230), (156, 107, 57), 1)
    bevel(cv, (4, 4, w - 4, h - 4), (156, 107, 57), (255, 250, 230), 1)
    return cv


def grid_cell():
    w, h = 74, 92
    cv = fibre_texture(w, h, 71, (206, 178, 122), (184, 150, 96), (228, 206, 160), bands=0.25)
    # the slot the picture sits in: (6,7)-(70,87), sunk in
    cv.shade(lambda x, y, c: mix(c, (150, 110, 62), 0.5), (5, 6, 71, 88))
    bevel(cv, (4, 5, 72, 89), (96, 64, 30), (248, 236, 206), 1)
    return cv


def frame_plate():
    w, h = 64, 80
    cv = Canvas(w, h)
    cv.fill(lambda x, y: mix((252, 242, 214), (214, 184, 128),
                             clamp(math.hypot(x - w / 2, y - h / 2) / (w * 0.62), 0, 1)))
    bevel(cv, (0, 0, w, h), (255, 252, 236), (132, 99, 48), 2)
    return cv


def wizard_side():
    w, h = 120, 260
    cv = moor_picture(w, h, 9)
    em = logo(44, 36)
    # the emblem near the top, with the product's name under it
    cv.shape(circle_cov(w / 2, 36, 20), lambda x, y: (40, 22, 8))
    for y in range(em.h):
        for x in range(em.w):
            if math.hypot(x + 0.5 - em.w / 2, y + 0.5 - em.h / 2) <= em.h / 2 - 1:
                cv.put((w - em.w) // 2 + x, 18 + y, em.get(x, y))
    size = 17
    while text_width('Playmoor', size) > w - 16:
        size -= 1
    tw = text_width('Playmoor', size)
    draw_text(cv, 'Playmoor', (w - tw) // 2, 62, size, CREAM, shadow=INK)
    bevel(cv, (0, 0, w, h), (255, 236, 190), (60, 36, 14), 1)
    return cv


def bar(w, h, seed):
    cv = texture(w, h, seed, (112, 72, 36), (70, 42, 18), (146, 100, 54), grain=0.5, cells=(8, 1))
    # soft highlight along the top, shadow at the bottom
    cv.shade(lambda x, y, c: mix(c, (255, 230, 180), 0.25 * (1 - y / 6.0)) if y < 6 else c)
    cv.shade(lambda x, y, c: mix(c, (20, 10, 2), 0.35 * (y - (h - 6)) / 6.0) if y >= h - 6 else c)
    for x in range(w):
        cv.put(x, 0, (206, 186, 127))
        cv.put(x, h - 1, (42, 31, 0))
    return cv


def icon_program(kind, size):
    """Icons: 'app' the product emblem, 'windows' a program window, 'dos' a prompt,
    'default' a program box. Returns (canvas, mask) with mask 1 where transparent."""
    s = size / 32.0
    cv = Canvas(size, size, (0, 0, 0))
    cover = [[0.0] * size for _ in range(size)]

    def paint(cov, col):
        for y in range(size):
            for x in range(size):
                a = cov(x + 0.5, y + 0.5)
                if a > 0:
                    cv.put(x, y, col(x, y), 1.0 if a > 0.5 else a * 2)
                    cover[y][x] = max(cover[y][x], a)

    if kind == 'app':
        paint(circle_cov(16 * s, 16 * s, 15.5 * s), lambda x, y: (40, 22, 8))
        paint(circle_cov(16 * s, 16 * s, 14 * s),
              lambda x, y: mix((252, 226, 140), (200, 140, 40), y / size))
        paint(lambda px, py: min(circle_cov(16 * s, 16 * s, 14 * s)(px, py),
                                 clamp(py - (19 * s + 2 * s * math.sin(px / (4 * s))), 0, 1)),
              lambda x, y: (96, 50, 20))
        paint(circle_cov(18 * s, 13 * s, 5 * s), lambda x, y: (255, 250, 220))
    elif kind == 'windows':
        paint(rrect_cov(2 * s, 4 * s, 30 * s, 28 * s, 2 * s), lambda x, y: (30, 20, 10))
        paint(rrect_cov(3 * s, 5 * s, 29 * s, 27 * s, 1.5 * s), lambda x, y: (240, 236, 224))
        paint(rrect_cov(3 * s, 5 * s, 29 * s, 10 * s, 1.5 * s),
              lambda x, y: mix((40, 100, 220), (10, 50, 150), x / size))
        for k in range(3):
            paint(rrect_cov((6 + 7 * k) * s, 13 * s, (11 + 7 * k) * s, 18 * s, 0.5),
                  lambda x, y, k=k: [(215, 36, 24), (40, 175, 60), (240, 200, 20)][k])
        paint(rrect_cov(6 * s, 21 * s, 25 * s, 23 * s, 0.5), lambda x, y: (150, 150, 150))
    elif kind == 'dos':
        paint(rrect_cov(1 * s, 4 * s, 31 * s, 28 * s, 2 * s), lambda x, y: (200, 200, 200))
        paint(rrect_cov(3 * s, 6 * s, 29 * s, 26 * s, 1 * s), lambda x, y: (16, 16, 16))
        if size >= 32:
            for gx, gy in [(5, 9), (5, 10), (6, 11), (7, 12), (6, 13), (5, 14), (5, 15)]:
                cv.put(gx + 1, gy, (180, 220, 180))
            for x in range(10, 16):
                cv.put(x, 15, (180, 220, 180))
                cv.put(x, 16, (180, 220, 180))
        else:
            for x in range(3, 8):
                cv.put(x, 10, (180, 220, 180))
    else:  # default program: a game box with a pad
        paint(rrect_cov(4 * s, 2 * s, 28 * s, 30 * s, 2 * s), lambda x, y: (40, 22, 8))
        paint(rrect_cov(5 * s, 3 * s, 27 * s, 29 * s, 1.5 * s),
              lambda x, y: mix((215, 36, 24), (120, 8, 6), y / size))
        paint(rrect_cov(8 * s, 12 * s, 24 * s, 21 * s, 4 * s), lambda x, y: (240, 230, 210))
        paint(circle_cov(12 * s, 16.5 * s, 1.8 * s), lambda x, y: (40, 22, 8))
        paint(circle_cov(20 * s, 16.5 * s, 1.8 * s), lambda x, y: (40, 100, 220))
    mask = [[0 if cover[y][x] > 0.5 else 1 for x in range(size)] for y in range(size)]
    for y in range(size):
        for x in range(size):
            if mask[y][x]:
                cv.put(x, y, (0, 0, 0))
    return cv, mask


def pointer_cursor():
    size = 32
    cv = Canvas(size, size, (0, 0, 0))
    arrow = [(1, 1), (1, 22), (6.5, 17.5), (10, 25.5), (13.5, 24), (10, 16.5), (16.5, 16.5)]
    outline = poly_cov(arrow, 4)
    inner = poly_cov([(x * 0.82 + 1.6, y * 0.82 + 2.4) for x, y in arrow], 4)
    cover = [[0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if outline(x + 0.5, y + 0.5) > 0.4:
                cv.put(x, y, (32, 18, 6))
                cover[y][x] = 1
            if inner(x + 0.5, y + 0.5) > 0.5:
                cv.put(x, y, mix((255, 236, 160), (220, 160, 50), y / 24.0))
    mask = [[0 if cover[y][x] else 1 for x in range(size)] for y in range(size)]
    return cv, mask


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
QUANT16 = Quantizer(VGA16)


def velimage_toolbox():
    """16 x 15, 16 colours: a framed picture."""
    cv = Canvas(16, 15, (192, 192, 192))
    for x in range(1, 15):
        for y in range(1, 14):
            edge = x in (1, 14) or y in (1, 13)
            cv.put(x, y, (128, 128, 128) if edge else (0, 255, 255) if y < 8 else (0, 128, 0))
    cv.put(10, 4, (255, 255, 0))
    cv.put(11, 4, (255, 255, 0))
    cv.put(10, 5, (255, 255, 0))
    cv.put(11, 5, (255, 255, 0))
    for x, y in [(3, 9), (4, 8), (5, 7), (6, 8), (7, 9), (8, 10), (9, 9), (10, 8), (11, 9), (12, 10)]:
        for yy in range(y, 13):
            cv.put(x, yy, (0, 128, 0) if yy > y else (0, 0, 0))
    return cv


def velimage_icon(size):
    s = size / 32.0
    cv = Canvas(size, size, (0, 0, 0))
    cover = [[0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if 2 * s <= x < 30 * s and 4 * s <= y < 28 * s:
                cover[y][x] = 1
                frame = x < 4 * s or x >= 28 * s or y < 6 * s or y >= 26 * s
                if frame:
                    cv.put(x, y, (128, 128, 0) if (x + y) % 3 else (255, 255, 0))
                else:
                    hill = 18 * s + 4 * s * math.sin(x / (5 * s))
                    cv.put(x, y, (0, 128, 0) if y > hill else (0, 255, 255))
    for y in range(size):
        for x in range(size):
            if math.hypot(x - 21 * s, y - 11 * s) < 2.5 * s and cover[y][x]:
                cv.put(x, y, (255, 255, 0))
    mask = [[0 if cover[y][x] else 1 for x in range(size)] for y in range(size)]
    return cv, mask


# ---------------------------------------------------------------------------


def build(root):
    files = {}
    T = os.path.join('tessel41', 'res', 'bitmap')
    V = os.path.join('res', 'files')

    def bmp(path, cv, dither=0.0, rle=False):
        files[path] = pack_bmp(cv.to_indices(dither), PALETTE, rle=rle)

    # --- the look library: textures, shading strip, discs and mask
    bmp(os.path.join(T, '131.bmp'),
        fibre_texture(646, 121, 1, (222, 198, 148), (196, 166, 112), (242, 226, 188),
                      bands=0.3, fibres=0.18, noise=0.1))
    bmp(os.path.join(T, '132.bmp'),
        fibre_texture(622, 118, 2, (184, 146, 92), (150, 112, 64), (208, 174, 118),
                      bands=0.4, fibres=0.34, flecks=0.16))
    bmp(os.path.join(T, '133.bmp'),
        fibre_texture(630, 84, 3, (200, 166, 108), (168, 132, 80), (224, 196, 142),
                      bands=0.3, fibres=0.42, flecks=0.14))
    strip = [[42, 14, 201, 0]]
    files[os.path.join(T, '134.bmp')] = pack_bmp(strip, PALETTE)
    for name, ident in (('blue', 135), ('green', 136), ('red', 138), ('yellow', 139)):
        bmp(os.path.join(T, '%d.bmp' % ident), disc_image(DISC_COLOURS[name]), rle=ident == 139)
    bmp(os.path.join(T, '137.bmp'), disc_mask(), rle=True)

    # --- the program: bars, buttons, panels, pictures
    B = os.path.join(V, 'bitmap')
    bmp(os.path.join(B, '131.bmp'), bar(632, 43, 11), 5)
    bmp(os.path.join(B, '242.bmp'), bar(632, 43, 12), 5)
    bmp(os.path.join(B, '132.bmp'), panel_background(), 5)
    bmp(os.path.join(B, '133.bmp'), logo(), 4)
    for ident, state in ((156, 'normal'), (158, 'pressed'), (204, 'disabled')):
        bmp(os.path.join(B, '%d.bmp' % ident), button(64, 34, state=state, glyph=chevrons(1)))
    for ident, state in ((157, 'normal'), (159, 'pressed'), (205, 'disabled')):
        bmp(os.path.join(B, '%d.bmp' % ident), button(64, 34, state=state, glyph=chevrons(-1)))
    for (normal, pressed), label in (((226, 227), 'Install'), ((223, 225), 'View All'),
                                     ((244, 245), 'Go Back')):
        bmp(os.path.join(B, '%d.bmp' % normal), button(128, 34, label))
        bmp(os.path.join(B, '%d.bmp' % pressed), button(128, 34, label, 'pressed'))
    for ident, state in ((241, 'normal'), (239, 'pressed'), (238, 'focused')):
        bmp(os.path.join(B, '%d.bmp' % ident), round_button(30, state))
    for ident, state in ((235, 'normal'), (236, 'pressed'), (240, 'focused'), (237, 'disabled')):
        bmp(os.path.join(B, '%d.bmp' % ident), button(112, 30, 'Contents', state, radius=7))
    panel = panel_background()
    keybg = Canvas(18, 18)
    for y in range(18):
        for x in range(18):
            keybg.put(x, y, panel.get(128 + x, 260 + y))
    for name, ident in (('red', 178), ('blue', 179), ('green', 180), ('yellow', 181)):
        bmp(os.path.join(B, '%d.bmp' % ident), key_disc(name, keybg))
    bmp(os.path.join(B, '206.bmp'), default_picture(), 5)
    bmp(os.path.join(B, '271.bmp'), not_installed())
    bmp(os.path.join(B, '274.bmp'), placeholder(), 4)
    bmp(os.path.join(B, '230.bmp'), grid_cell())
    bmp(os.path.join(B, '248.bmp'), frame_plate(), 5)
    bmp(os.path.join(B, '265.bmp'), wizard_side(), 5)
    I = os.path.join(V, 'icon')
    for ident, kind in ((128, 'app'), (229, 'windows'), (211, 'dos'), (275, 'default')):
        imgs = []
        for size in (32, 16):
            cv, mask = icon_program(kind, size)
            imgs.append((cv.to_indices(), mask))
        files[os.path.join(I, '%d.ico' % ident)] = pack_icon(imgs, PALETTE)
    cv, mask = pointer_cursor()
    files[os.path.join(V, 'cursor', '210.cur')] = pack_icon([(cv.to_indices(), mask)], PALETTE,
                                                            cursor=True, hotspot=(1, 1))

    # --- the picture control: 16-colour toolbox bitmap and icon
    files[os.path.join('velimage', 'res', 'bitmap', '1.bmp')] = pack_bmp(
        velimage_toolbox().to_indices(quant=QUANT16), VGA16, bits=4)
    imgs = []
    for size in (32, 16):
        cv, mask = velimage_icon(size)
        imgs.append((cv.to_indices(quant=QUANT16), mask))
    files[os.path.join('velimage', 'res', 'icon', '1.ico')] = pack_icon(imgs, VGA16, bits=4)

    # --- the desktop's icons of the program: icon 128's emblem in true colour
    desktop.build(files, os.path.join('res', 'desktop', 'icons'))
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument('--root', default=os.path.normpath(os.path.join(here, '..', '..')))
    ap.add_argument('--check', action='store_true')
    args = ap.parse_args()
    files = build(args.root)
    differ = []
    for rel, data in sorted(files.items()):
        path = os.path.join(args.root, rel)
        if args.check:
            try:
                with open(path, 'rb') as f:
                    if f.read() != data:
                        differ.append(rel)
            except OSError:
                differ.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
    if args.check:
        for rel in differ:
            print('differs: ' + rel)
        return 1 if differ else 0
    print('wrote %d files' % len(files))
    return 0


if __name__ == '__main__':
    sys.exit(main())
