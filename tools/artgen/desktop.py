"""The product's emblem (icon 128) for the desktop: PNGs with an alpha channel at the
hicolor theme's sizes and a scalable SVG, drawn from the same shapes as the icon."""
import math
import struct
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

RIM = (40, 22, 8)
SKY_TOP, SKY_BOTTOM = (252, 226, 140), (200, 140, 40)
HILL = (96, 50, 20)
SUN = (255, 250, 220)


def _circle(cx, cy, r):
    def cov(px, py):
        d = math.hypot(px - cx, py - cy)
        return max(0.0, min(1.0, r - d + 0.5))
    return cov


def _hill_edge(x, s):
    return 19 * s + 2 * s * math.sin(x / (4 * s))


def emblem_rgba(size):
    """Rows of (r, g, b, a): the layers composited with their coverage as alpha."""
    s = size / 32.0
    rim = _circle(16 * s, 16 * s, 15.5 * s)
    face = _circle(16 * s, 16 * s, 14 * s)
    sun = _circle(18 * s, 13 * s, 5 * s)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            t = y / size
            sky = tuple(SKY_TOP[i] + (SKY_BOTTOM[i] - SKY_TOP[i]) * t for i in range(3))
            hill = min(face(px, py), max(0.0, min(1.0, py - _hill_edge(px, s))))
            colour, alpha = (0.0, 0.0, 0.0), 0.0
            for col, a in ((RIM, rim(px, py)), (sky, face(px, py)), (HILL, hill), (SUN, sun(px, py))):
                if a <= 0:
                    continue
                # "over" on premultiplied colour
                colour = tuple(col[i] * a + colour[i] * (1 - a) for i in range(3))
                alpha = a + alpha * (1 - a)
            if alpha > 0:
                row.append(tuple(int(round(c / alpha)) for c in colour) + (int(round(alpha * 255)),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def pack_png(rows):
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def emblem_svg():
    def hexc(c):
        return '#%02x%02x%02x' % c
    wave = ' '.join('%.2f,%.3f' % (x / 2.0, _hill_edge(x / 2.0, 1.0)) for x in range(0, 65))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            '  <defs>\n'
            '    <linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="32">\n'
            '      <stop offset="0" stop-color="%s"/>\n'
            '      <stop offset="1" stop-color="%s"/>\n'
            '    </linearGradient>\n'
            '    <clipPath id="face"><circle cx="16" cy="16" r="14"/></clipPath>\n'
            '  </defs>\n'
            '  <circle cx="16" cy="16" r="15.5" fill="%s"/>\n'
            '  <circle cx="16" cy="16" r="14" fill="url(#sky)"/>\n'
            '  <polygon clip-path="url(#face)" fill="%s" points="%s 32,32 0,32"/>\n'
            '  <circle cx="18" cy="13" r="5" fill="%s"/>\n'
            '</svg>\n') % (hexc(SKY_TOP), hexc(SKY_BOTTOM), hexc(RIM), hexc(HILL), wave, hexc(SUN))


def build(files, folder):
    """Adds <folder>/<size>.png for every size and <folder>/scalable.svg."""
    import os
    for size in SIZES:
        files[os.path.join(folder, '%d.png' % size)] = pack_png(emblem_rgba(size))
    files[os.path.join(folder, 'scalable.svg')] = emblem_svg().encode('ascii')
