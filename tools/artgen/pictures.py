#!/usr/bin/env python3
"""Pictures of the shipped catalogue's categories and titles.

Reads res/catalogue.sql, takes every picture path it names ([Contents].[Bitmap] of
the categories, [Execute].[Bitmap] of the titles) and writes one picture for each:

    res/pictures/<name>.bmp     124 x 156, 8 bits per pixel, the product palette

A title gets a backdrop and an emblem chosen from the words of its title, colours
picked from the title, and its initials in large letters; a category gets its
remote key's colour, a sunburst, its emblem and its name. The output depends on
nothing but the catalogue script and the palette of artgen.py: the same run always
writes the same bytes.

    python3 tools/artgen/pictures.py [--root DIR] [--check]

--check compares with the files on disk (and looks for stray pictures) and exits 1
when any differs.
"""
import argparse
import math
import os
import random
import re
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artgen  # noqa: E402  (palette, quantizer and BMP writer shared with the other artwork)

W, H = 124, 156
INK = (28, 16, 6)
CREAM = (255, 250, 230)
WHITE = (255, 255, 255)

# ---------------------------------------------------------------------------
# The catalogue script


def strip_comments(text):
    """The script without its -- comments (a "--" inside a quoted text stays)."""
    out, quoted, i = [], False, 0
    while i < len(text):
        ch = text[i]
        if ch == "'":
            quoted = not quoted
        elif not quoted and text.startswith('--', i):
            i = text.find('\n', i)
            if i < 0:
                break
            continue
        out.append(ch)
        i += 1
    return ''.join(out)


def sql_rows(text):
    """(table, {column: value}) for every row of every INSERT ... VALUES statement;
    texts are unquoted, numbers and NULL stay as written."""
    text = strip_comments(text)
    out = []
    head = re.compile(r'INSERT\s+INTO\s+\[([^\]]+)\]\s*\(([^)]*)\)\s*VALUES', re.I)
    pos = 0
    while True:
        m = head.search(text, pos)
        if not m:
            return out
        table = m.group(1)
        cols = [c.strip().strip('[]') for c in m.group(2).split(',')]
        i = m.end()
        row, value, depth = [], None, 0
        while i < len(text):
            ch = text[i]
            if ch == "'":
                j, buf = i + 1, []
                while True:
                    if j >= len(text):
                        raise SystemExit('catalogue.sql: unterminated text')
                    if text[j] == "'":
                        if text[j + 1:j + 2] == "'":
                            buf.append("'")
                            j += 2
                            continue
                        break
                    buf.append(text[j])
                    j += 1
                value = ''.join(buf)
                i = j + 1
                continue
            if ch == '(':
                depth, row, value = 1, [], None
            elif ch in ',)' and depth:
                num = text[start:i].strip() if value is None else None
                row.append(value if value is not None else num)
                value = None
                if ch == ')':
                    depth = 0
                    if len(row) != len(cols):
                        raise SystemExit('catalogue.sql: %d values for %d columns in [%s]'
                                         % (len(row), len(cols), table))
                    out.append((table, dict(zip(cols, row))))
            elif ch == ';' and not depth:
                break
            if ch in '(,':
                start = i + 1
            i += 1
        pos = i


def picture_name(dos_path):
    """The file name of a picture path, checked to be a plain name we may write."""
    name = dos_path.replace('/', '\\').rsplit('\\', 1)[-1].lower()
    if not re.fullmatch(r'[a-z0-9_-]{1,8}\.bmp', name):
        raise SystemExit('catalogue.sql: unexpected picture path %r' % dos_path)
    return name


def catalogue_pictures(sql_text):
    """[(file name, kind, title, category number or None)], categories first."""
    cats, titles = [], []
    for table, row in sql_rows(sql_text):
        if not row.get('Bitmap') or row['Bitmap'].upper() == 'NULL':
            continue
        if table.lower() == 'contents':
            cats.append((picture_name(row['Bitmap']), 'category', row['Title'],
                         int(row['Category'])))
        elif table.lower() == 'execute':
            titles.append((picture_name(row['Bitmap']), 'title', row['Title'], None))
    seen = {}
    for name, _, title, _ in cats + titles:
        if seen.setdefault(name, title) != title:
            raise SystemExit('catalogue.sql: %s names two pictures' % name)
    return cats + titles


# ---------------------------------------------------------------------------
# Drawing: an RGB canvas and shapes given as signed distance functions


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def shade(c, f):
    """f < 1 darker, f > 1 lighter (towards white)."""
    if f <= 1:
        return (c[0] * f, c[1] * f, c[2] * f)
    return mix(c, WHITE, min(1.0, f - 1))


class Canvas:
    def __init__(self):
        self.px = [[0.0, 0.0, 0.0] for _ in range(W * H)]

    def fill(self, fn):
        for y in range(H):
            for x in range(W):
                self.px[y * W + x][:] = fn(x + 0.5, y + 0.5)

    def blend(self, x, y, col, a):
        if 0 <= x < W and 0 <= y < H and a > 0:
            p = self.px[y * W + x]
            if a >= 1:
                p[0], p[1], p[2] = col
            else:
                p[0] += (col[0] - p[0]) * a
                p[1] += (col[1] - p[1]) * a
                p[2] += (col[2] - p[2]) * a

    def paint(self, shape, colour, grow=0.0, alpha=1.0):
        """Fills a shape (sdf, bbox); colour is an RGB tuple or fn(x, y) -> RGB."""
        sdf, (x0, y0, x1, y1) = shape
        g = int(math.ceil(grow)) + 1
        fn = colour if callable(colour) else None
        for y in range(max(0, int(y0) - g), min(H, int(y1) + g + 1)):
            for x in range(max(0, int(x0) - g), min(W, int(x1) + g + 1)):
                a = clamp(0.5 - (sdf(x + 0.5, y + 0.5) - grow))
                if a > 0:
                    self.blend(x, y, fn(x + 0.5, y + 0.5) if fn else colour, a * alpha)

    def indices(self):
        q = artgen.QUANT
        rows = []
        for y in range(H):
            row = []
            for x in range(W):
                r, g, b = self.px[y * W + x]
                d = (artgen.BAYER4[y & 3][x & 3] / 15.0 - 0.5) * 5
                row.append(q.index(clamp(r + d, 0, 255), clamp(g + d, 0, 255),
                                   clamp(b + d, 0, 255)))
            rows.append(row)
        return rows


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, rx, ry):
    m = min(rx, ry)
    return ((lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * m),
            (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(cx, cy, r, w):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2), \
        (cx - r - w, cy - r - w, cx + r + w, cy + r + w)


def seg(xa, ya, xb, yb, w):
    dx, dy = xb - xa, yb - ya
    ll = dx * dx + dy * dy or 1e-9

    def sdf(x, y):
        t = clamp(((x - xa) * dx + (y - ya) * dy) / ll)
        return math.hypot(x - xa - t * dx, y - ya - t * dy) - w / 2
    return sdf, (min(xa, xb) - w, min(ya, yb) - w, max(xa, xb) + w, max(ya, yb) + w)


def rect(x0, y0, x1, y1, r=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return sdf, (x0, y0, x1, y1)


def poly(points):
    """A convex polygon, either winding."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]
               for i in range(n))
    s = 1 if area > 0 else -1
    edges = []
    for i in range(n):
        (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
        ln = math.hypot(xb - xa, yb - ya) or 1e-9
        # outward normal
        edges.append((xa, ya, s * (yb - ya) / ln, -s * (xb - xa) / ln))

    def sdf(x, y):
        return max((x - xa) * nx + (y - ya) * ny for xa, ya, nx, ny in edges)
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return sdf, (min(xs), min(ys), max(xs), max(ys))


def union(*shapes):
    fns = [s[0] for s in shapes]
    bb = (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
          max(s[1][2] for s in shapes), max(s[1][3] for s in shapes))
    return (lambda x, y: min(f(x, y) for f in fns)), bb


def cut(a, b):
    fa, fb = a[0], b[0]
    return (lambda x, y: max(fa(x, y), -fb(x, y))), a[1]


def inter(a, b):
    fa, fb = a[0], b[0]
    return (lambda x, y: max(fa(x, y), fb(x, y))), a[1]


def lit(col, top, bottom, light=1.25, dark=0.75):
    """Colour lit from above over a vertical span."""
    def fn(x, y):
        t = clamp((y - top) / ((bottom - top) or 1))
        return shade(col, light + (dark - light) * t)
    return fn


class Emblem:
    """Parts drawn with one dark outline around all of them, then details on top."""

    def __init__(self, cv):
        self.cv, self.parts, self.details = cv, [], []

    def part(self, shape, colour):
        self.parts.append((shape, colour))
        return self

    def detail(self, shape, colour, alpha=1.0):
        self.details.append((shape, colour, alpha))
        return self

    def draw(self, outline=2.0):
        for shape, _ in self.parts:
            # soft shadow, then the outline
            sdf, (x0, y0, x1, y1) = shape
            self.cv.paint(((lambda f: lambda x, y: f(x - 2.5, y - 3))(sdf),
                           (x0 + 2.5, y0 + 3, x1 + 2.5, y1 + 3)), INK, outline, 0.35)
        for shape, _ in self.parts:
            self.cv.paint(shape, INK, outline)
        for shape, colour in self.parts:
            self.cv.paint(shape, colour)
        for shape, colour, alpha in self.details:
            self.cv.paint(shape, colour, 0.0, alpha)


# ---------------------------------------------------------------------------
# Lettering: a bold 5 x 7 font drawn at any size, outer corners rounded

FONT = {
    'A': '.###.#...##...#######...##...##...#', 'B': '####.#...##...#####.#...##...#####.',
    'C': '.###.#...##....#....#....#...#.###.', 'D': '####.#...##...##...##...##...#####.',
    'E': '######....#....####.#....#....#####', 'F': '######....#....####.#....#....#....',
    'G': '.###.#...##....#.####...##...#.####', 'H': '#...##...##...#######...##...##...#',
    'I': '.###...#....#....#....#....#...###.', 'J': '..###...#....#....#....#.#..#..##..',
    'K': '#...##..#.#.#..##...#.#..#..#.#...#', 'L': '#....#....#....#....#....#....#####',
    'M': '#...###.###.#.##.#.##...##...##...#', 'N': '#...###..##.#.##..###...##...##...#',
    'O': '.###.#...##...##...##...##...#.###.', 'P': '####.#...##...#####.#....#....#....',
    'Q': '.###.#...##...##...##.#.##..#..##.#', 'R': '####.#...##...#####.#.#..#..#.#...#',
    'S': '.#####....#.....###.....#....#####.', 'T': '#####..#....#....#....#....#....#..',
    'U': '#...##...##...##...##...##...#.###.', 'V': '#...##...##...##...##...#.#.#...#..',
    'W': '#...##...##...##.#.##.#.###.###...#', 'X': '#...##...#.#.#...#...#.#.#...##...#',
    'Y': '#...##...#.#.#...#....#....#....#..', 'Z': '#####....#...#...#...#...#....#####',
    '0': '.###.#...##..###.#.###..##...#.###.', '1': '..#...##....#....#....#....#...###.',
    '2': '.###.#...#....#...#...#...#...#####', '3': '####.....#....#.###.....#....#####.',
    '4': '...#...##..#.#.#..#.#####...#....#.', '5': '######....####.....#....##...#.###.',
    '6': '.###.#....#....####.#...##...#.###.', '7': '#####....#...#...#...#....#....#...',
    '8': '.###.#...##...#.###.#...##...#.###.', '9': '.###.#...##...#.####....#....#.###.',
    '&': '.##..#..#.#.#...#...#.#.##..#..##.#',
}


def glyph_on(ch, gx, gy):
    return 0 <= gx < 5 and 0 <= gy < 7 and FONT[ch][gy * 5 + gx] == '#'


def text_shape(text, x0, y0, scale, gap=1.0):
    """The lettering as a coverage shape; x0, y0 is its top-left corner."""
    rad = 0.42

    def inside(u, v):
        i = int(u // (5 + gap))
        if u < 0 or v < 0 or i >= len(text):
            return False
        u -= i * (5 + gap)
        gx, gy = int(u), int(v)
        ch = text[i]
        fx, fy = u - gx, v - gy
        if not glyph_on(ch, gx, gy):
            # Two units that meet only at a corner are joined by a wedge, so that
            # diagonal strokes read as strokes and not as a chain of squares.
            for dx in (-1, 1):
                for dy in (-1, 1):
                    if glyph_on(ch, gx + dx, gy) and glyph_on(ch, gx, gy + dy):
                        ex = fx if dx < 0 else 1 - fx
                        ey = fy if dy < 0 else 1 - fy
                        if ex + ey < 0.55:
                            return True
            return False
        dx = -1 if fx < rad else 1 if fx > 1 - rad else 0
        dy = -1 if fy < rad else 1 if fy > 1 - rad else 0
        if dx and dy and not glyph_on(ch, gx + dx, gy) and not glyph_on(ch, gx, gy + dy):
            cx = gx + (rad if dx < 0 else 1 - rad)
            cy = gy + (rad if dy < 0 else 1 - rad)
            return math.hypot(u - cx, v - cy) <= rad
        return True

    offs = [((i + 0.5) / 4 - 0.5, (j + 0.5) / 4 - 0.5) for i in range(4) for j in range(4)]
    cache = {}

    def cov(px, py):
        key = (int(px), int(py))
        c = cache.get(key)
        if c is None:
            c = sum(inside((key[0] + 0.5 + ox - x0) / scale, (key[1] + 0.5 + oy - y0) / scale)
                    for ox, oy in offs) / 16.0
            cache[key] = c
        return c
    wpx = (len(text) * (5 + gap) - gap) * scale
    return cov, (x0, y0, x0 + wpx, y0 + 7 * scale)


def text_width(text, scale, gap=1.0):
    return (len(text) * (5 + gap) - gap) * scale


def lettering(cv, text, cx, top, max_w, max_scale, fill, outline=INK, ow=2.5):
    """Centred lettering, as large as fits, with a dark outline and a drop shadow."""
    scale = min(max_scale, max_w / text_width(text, 1))
    x0 = cx - text_width(text, scale) / 2
    cov, (bx0, by0, bx1, by1) = text_shape(text, x0, top, scale)
    r = int(math.ceil(ow))
    disk = [(dx, dy) for dy in range(-r, r + 1) for dx in range(-r, r + 1)
            if dx * dx + dy * dy <= ow * ow + 0.5]
    grid = {}
    for y in range(int(by0) - r - 3, int(by1) + r + 4):
        for x in range(int(bx0) - r - 3, int(bx1) + r + 4):
            grid[(x, y)] = cov(x + 0.5, y + 0.5)

    def around(x, y):
        return max(grid.get((x + dx, y + dy), 0.0) for dx, dy in disk)
    pts = list(grid)
    for x, y in pts:  # shadow
        cv.blend(x + 2, y + 3, INK, around(x, y) * 0.45)
    for x, y in pts:
        cv.blend(x, y, outline, around(x, y))
    fn = fill if callable(fill) else (lambda x, y: fill)
    for x, y in pts:
        cv.blend(x, y, fn(x + 0.5, y + 0.5), grid[(x, y)])
    return scale


MINOR = {'the', 'of', 'with', 'a', 'an', 'and', 'for', 'in', 'on', 'to'}


def initials(title):
    words = re.findall(r"[A-Za-z0-9&]+", title.replace("'s", ''))
    keep = [w for w in words if w.lower() not in MINOR] or words
    out = ''.join(w if w.isdigit() or w == '&' else w[0].upper() for w in keep)
    return out[:4]


def short_word(title):
    """The title's shortest main word when it is short enough to letter large, or None."""
    words = [w for w in re.findall(r'[A-Za-z]+', title.replace("'s", ''))
             if w.lower() not in MINOR and len(w) >= 3]
    best = min(words, key=len, default=None)
    return best.upper() if best and len(best) <= 6 else None


def lettering_texts(titles):
    """What each title's picture spells: its initials, or a short word of the title where
    initials alone would be the same on two pictures."""
    texts = {t: initials(t) for t in titles}
    for _ in range(2):
        count = {}
        for t in titles:
            count[texts[t]] = count.get(texts[t], 0) + 1
        for t in titles:
            if count[texts[t]] > 1 and short_word(t) and texts[t] != short_word(t):
                texts[t] = short_word(t)
    return texts


# ---------------------------------------------------------------------------
# Backdrops


def hashed(text):
    return random.Random(zlib.crc32(text.encode('utf-8')))


def vgrad(keys):
    """Vertical gradient through (t, colour) keys over the picture's height."""
    def fn(x, y):
        t = y / H
        for (ta, ca), (tb, cb) in zip(keys, keys[1:]):
            if t <= tb:
                return mix(ca, cb, clamp((t - ta) / ((tb - ta) or 1)))
        return keys[-1][1]
    return fn


SKIES = [
    [(0, (40, 100, 200)), (0.7, (150, 200, 245)), (1, (225, 240, 255))],     # day
    [(0, (60, 40, 110)), (0.45, (190, 90, 110)), (0.8, (245, 160, 90)), (1, (252, 214, 140))],
    [(0, (20, 70, 140)), (0.6, (110, 180, 220)), (1, (250, 230, 170))],      # morning
    [(0, (90, 50, 120)), (0.5, (220, 120, 120)), (1, (255, 200, 130))],      # sunset
    [(0, (30, 110, 150)), (0.7, (140, 210, 220)), (1, (230, 250, 240))],     # hazy teal
]


def hills(cv, rnd, base, amp, col, dark):
    p1, p2 = rnd.random() * 6.28, rnd.random() * 6.28
    f1, f2 = 1.2 + rnd.random() * 1.5, 3 + rnd.random() * 3

    def top(x):
        return H * (base - amp * (0.7 * math.sin(x / W * f1 * math.pi + p1) +
                                  0.3 * math.sin(x / W * f2 * math.pi + p2)))
    cv.paint(((lambda x, y: top(x) - y), (0, H * (base - amp) - 1, W, H)),
             lambda x, y: mix(col, dark, clamp((y - top(x)) / (H * 0.4))))


def stars(cv, rnd, n, top=0, bottom=H * 0.7):
    for _ in range(n):
        x, y = rnd.uniform(3, W - 3), rnd.uniform(top + 3, bottom)
        r = rnd.choice((0.6, 0.7, 0.9, 1.2))
        cv.paint(circle(x, y, r), (255, 250, 220), 0.0, rnd.uniform(0.6, 1.0))


def clouds(cv, rnd, n, top, bottom, col=(255, 255, 255), alpha=0.8):
    for _ in range(n):
        x, y = rnd.uniform(0, W), rnd.uniform(top, bottom)
        s = rnd.uniform(0.7, 1.3)
        cv.paint(union(ellipse(x, y, 18 * s, 6 * s), ellipse(x - 7 * s, y - 4 * s, 9 * s, 6 * s),
                       ellipse(x + 6 * s, y - 5 * s, 8 * s, 7 * s)), col, 0.0, alpha)


def backdrop(cv, kind, rnd):
    sky = SKIES[rnd.randrange(len(SKIES))]
    if kind == 'sky':
        cv.fill(vgrad(sky))
        clouds(cv, rnd, 4, 55, 150)
    elif kind == 'sea':
        cv.fill(vgrad(sky))
        clouds(cv, rnd, 2, 50, 80, alpha=0.6)
        sea = rnd.choice([((30, 90, 160), (10, 40, 90)), ((40, 120, 130), (10, 50, 60)),
                          ((50, 80, 150), (20, 30, 80))])
        hz = H * 0.70
        cv.paint(((lambda x, y: hz - y), (0, hz - 1, W, H)),
                 lambda x, y: mix(sea[0], sea[1], clamp((y - hz) / (H - hz))))
        for i in range(7):
            y = hz + 5 + i * 6 + rnd.random() * 2
            x = rnd.uniform(0, W - 30)
            cv.paint(seg(x, y, x + rnd.uniform(12, 30), y, 1.2), (200, 230, 250), 0.0, 0.55)
    elif kind in ('night', 'space'):
        top = rnd.choice([(8, 10, 40), (20, 10, 50), (10, 30, 60)])
        cv.fill(vgrad([(0, top), (1, rnd.choice([(60, 40, 110), (30, 70, 120), (90, 40, 90)]))]))
        glow = rnd.choice([(170, 90, 150), (80, 120, 200), (60, 140, 140)])
        gx, gy = rnd.uniform(20, W - 20), rnd.uniform(70, 110)
        cv.paint(circle(gx, gy, 60), lambda x, y: glow, 0.0, 0.25)
        stars(cv, rnd, 45 if kind == 'space' else 30)
        if kind == 'night':
            hills(cv, rnd, 0.90, 0.04, (30, 24, 40), (10, 8, 14))
    elif kind == 'meadow':
        cv.fill(vgrad(SKIES[rnd.choice((0, 2, 4))]))
        clouds(cv, rnd, 2, 50, 75)
        hills(cv, rnd, 0.74, 0.05, (120, 190, 90), (60, 120, 40))
        hills(cv, rnd, 0.86, 0.04, (70, 150, 50), (30, 90, 20))
    elif kind == 'marsh':
        cv.fill(vgrad(SKIES[rnd.choice((1, 3, 4))]))
        hz = H * 0.72
        water = rnd.choice([(70, 110, 110), (60, 90, 120), (90, 110, 90)])
        cv.paint(((lambda x, y: hz - y), (0, hz - 1, W, H)),
                 lambda x, y: mix(water, shade(water, 0.5), clamp((y - hz) / (H - hz))))
        for i in range(26):
            x = rnd.uniform(0, W)
            if 30 < x < 94 and i % 3:
                continue
            h = rnd.uniform(14, 34)
            cv.paint(seg(x, H + 2, x + rnd.uniform(-3, 3), hz + 16 - h, 1.6), (40, 50, 24))
    elif kind == 'dusk':
        cv.fill(vgrad(SKIES[rnd.choice((1, 3))]))
        cv.paint(circle(W * rnd.uniform(0.2, 0.8), H * 0.62, 22), (255, 236, 170), 0.0, 0.85)
        hills(cv, rnd, 0.70, 0.06, (110, 70, 100), (70, 44, 60))
        hills(cv, rnd, 0.84, 0.05, (60, 40, 26), (30, 20, 10))
    elif kind == 'cave':
        base = rnd.choice([(90, 60, 40), (70, 60, 80), (60, 70, 60)])
        cx, cy = W / 2, H * 0.58

        def fn(x, y):
            d = math.hypot((x - cx) / W, (y - cy) / H)
            c = mix(shade(base, 1.6), shade(base, 0.35), clamp(d * 1.8))
            # stone courses
            row = int(y // 14)
            edge = min(y % 14, (x + (row % 2) * 11) % 22)
            return shade(c, 0.7) if edge < 1.2 else c
        cv.fill(fn)
    elif kind == 'underwater':
        a, b = rnd.choice([((60, 170, 190), (10, 50, 90)), ((70, 150, 210), (10, 30, 80))])
        cv.fill(vgrad([(0, a), (1, b)]))
        for i in range(4):
            x = 10 + i * 32 + rnd.uniform(-6, 6)
            cv.paint(poly([(x, 0), (x + 10, 0), (x + 34, H * 0.8), (x + 18, H * 0.8)]),
                     (230, 250, 255), 0.0, 0.10)
        cv.paint(((lambda x, y: H * 0.88 + 3 * math.sin(x / 9) - y), (0, H * 0.84, W, H)),
                 (214, 190, 130))
        for _ in range(9):
            cv.paint(ring(rnd.uniform(6, W - 6), rnd.uniform(50, 130), rnd.uniform(1.5, 3), 0.9),
                     (230, 250, 255), 0.0, 0.7)
    elif kind == 'storm':
        cv.fill(vgrad([(0, (40, 40, 60)), (0.6, (110, 100, 120)), (1, (170, 150, 140))]))
        clouds(cv, rnd, 5, 45, 70, (70, 66, 86), 0.9)
        cv.paint(poly([(94, 50), (104, 50), (98, 64), (90, 64)]), (255, 250, 170))
        cv.paint(poly([(92, 62), (102, 62), (86, 84)]), (255, 250, 170))
        cv.paint(((lambda x, y: H * 0.80 - y), (0, H * 0.78, W, H)), (70, 66, 60))
        for i in range(5):
            cv.paint(rect(8 + i * 26, H * 0.87, 22 + i * 26, H * 0.87 + 2), (230, 220, 180))
    elif kind == 'city':
        cv.fill(vgrad(SKIES[rnd.choice((1, 3))]))
        x = -4
        while x < W:
            bw, bh = rnd.uniform(14, 26), rnd.uniform(36, 80)
            top = H * 0.80 - bh
            cv.paint(rect(x, top, x + bw, H * 0.80 + 1), (52, 40, 60))
            for wy in range(int(top) + 5, int(H * 0.80) - 4, 8):
                for wx in range(int(x) + 3, int(x + bw) - 4, 6):
                    if rnd.random() < 0.45:
                        cv.paint(rect(wx, wy, wx + 3, wy + 4), (250, 214, 120))
            x += bw + rnd.uniform(1, 4)
        cv.paint(((lambda x, y: H * 0.80 - y), (0, H * 0.80 - 1, W, H)), (60, 58, 62))
        for i in range(5):
            cv.paint(rect(6 + i * 26, H * 0.89, 20 + i * 26, H * 0.89 + 2), (240, 220, 150))
    else:  # room: striped wallpaper over a wooden table
        wall = rnd.choice([(170, 120, 90), (120, 140, 110), (150, 120, 150), (110, 130, 160),
                           (180, 150, 90)])

        def fn(x, y):
            c = shade(wall, 1.08 if int(x // 8) % 2 else 0.96)
            if y > H * 0.78:
                wood = mix((150, 96, 46), (96, 56, 24), clamp((y - H * 0.78) / (H * 0.22)))
                return shade(wood, 0.9 + 0.1 * math.sin(x / 5 + y * 0.9))
            return mix(c, shade(c, 0.6), clamp(math.hypot(x - W / 2, y - H / 2) / 110))
        cv.fill(fn)
        cv.paint(rect(0, H * 0.78 - 1, W, H * 0.78 + 1), (210, 160, 100))


# ---------------------------------------------------------------------------
# Emblems, each drawn around (cx, cy) into a box of about 80 x 80 pixels

GOLD = (240, 196, 70)
SILVER = (200, 206, 214)
WOOD = (150, 96, 46)


def em_lighthouse(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(poly([(cx - 10, cy - 22), (cx + 10, cy - 22), (cx + 16, cy + 36), (cx - 16, cy + 36)]),
           lambda x, y: (235, 235, 230) if int((y - cy + 22) // 12) % 2 else c)
    e.part(rect(cx - 13, cy - 34, cx + 13, cy - 22, 2), (60, 60, 70))
    e.part(poly([(cx - 14, cy - 34), (cx + 14, cy - 34), (cx, cy - 46)]), c)
    e.detail(rect(cx - 8, cy - 32, cx + 8, cy - 24, 1), (255, 240, 150))
    e.draw()
    for s in (-1, 1):
        cv.paint(poly([(cx, cy - 28), (cx + s * 60, cy - 42), (cx + s * 60, cy - 16)]),
                 (255, 245, 180), 0.0, 0.35)


def em_lantern(cv, c, cx, cy):
    cv.paint(circle(cx, cy + 6, 40), (255, 220, 120), 0.0, 0.25)
    e = Emblem(cv)
    e.part(ring(cx, cy - 30, 8, 3), (60, 50, 40))
    e.part(poly([(cx - 18, cy - 22), (cx + 18, cy - 22), (cx + 12, cy - 14), (cx - 12, cy - 14)]),
           c)
    e.part(rect(cx - 13, cy - 14, cx + 13, cy + 24, 3), lambda x, y: mix(
        (255, 250, 200), (250, 170, 60), clamp(math.hypot(x - cx, y - cy - 4) / 16)))
    e.part(rect(cx - 17, cy + 24, cx + 17, cy + 32, 2), c)
    e.detail(seg(cx, cy - 14, cx, cy + 24, 2), (70, 50, 30))
    e.detail(ellipse(cx, cy + 6, 4, 8), (255, 255, 255))
    e.draw()


def em_sailboat(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(poly([(cx - 34, cy + 18), (cx + 34, cy + 18), (cx + 24, cy + 32), (cx - 24, cy + 32)]),
           c)
    e.part(rect(cx - 2, cy - 40, cx + 2, cy + 18), WOOD)
    e.part(poly([(cx + 4, cy - 38), (cx + 4, cy + 14), (cx + 34, cy + 14)]), (250, 245, 230))
    e.part(poly([(cx - 4, cy - 30), (cx - 4, cy + 14), (cx - 28, cy + 14)]), (240, 220, 180))
    e.detail(rect(cx - 24, cy + 22, cx + 24, cy + 24), shade(c, 1.5))
    e.draw()


def em_car(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(rect(cx - 40, cy - 2, cx + 40, cy + 18, 7), lit(c, cy - 2, cy + 18))
    e.part(poly([(cx - 22, cy - 2), (cx - 12, cy - 20), (cx + 14, cy - 20), (cx + 26, cy - 2)]),
           lit(c, cy - 20, cy))
    e.part(circle(cx - 22, cy + 18, 9), (40, 40, 44))
    e.part(circle(cx + 22, cy + 18, 9), (40, 40, 44))
    e.detail(poly([(cx - 17, cy - 3), (cx - 10, cy - 16), (cx, cy - 16), (cx, cy - 3)]), (190, 230,
                                                                                          250))
    e.detail(poly([(cx + 3, cy - 3), (cx + 3, cy - 16), (cx + 12, cy - 16), (cx + 20, cy - 3)]),
             (190, 230, 250))
    e.detail(circle(cx - 22, cy + 18, 4), SILVER)
    e.detail(circle(cx + 22, cy + 18, 4), SILVER)
    e.detail(circle(cx + 35, cy + 4, 3), (255, 250, 180))
    e.draw()
    for i in range(3):
        cv.paint(seg(cx - 58, cy - 6 + i * 8, cx - 46, cy - 6 + i * 8, 2), WHITE, 0.0, 0.7)


def em_fish(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(ellipse(cx - 4, cy, 28, 17), lit(c, cy - 17, cy + 17))
    e.part(poly([(cx + 18, cy), (cx + 38, cy - 16), (cx + 38, cy + 16)]), shade(c, 0.8))
    e.part(poly([(cx - 12, cy - 14), (cx + 4, cy - 28), (cx + 8, cy - 12)]), shade(c, 0.8))
    e.detail(circle(cx - 18, cy - 4, 4.5), WHITE)
    e.detail(circle(cx - 17, cy - 4, 2.2), INK)
    e.detail(seg(cx - 4, cy - 10, cx - 4, cy + 10, 1.6), shade(c, 0.7))
    e.detail(seg(cx + 4, cy - 9, cx + 4, cy + 9, 1.6), shade(c, 0.7))
    e.draw()
    # a starfish on the sand
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = 13 if i % 2 == 0 else 5.5
        pts.append((cx - 30 + r * math.cos(a), cy + 44 + r * math.sin(a)))
    star = union(*[poly([pts[i], pts[(i + 1) % 10], (cx - 30, cy + 44)]) for i in range(10)])
    s = Emblem(cv)
    s.part(star, (250, 140, 90))
    s.draw(1.2)


def em_magnifier(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(seg(cx + 12, cy + 12, cx + 34, cy + 36, 10), WOOD)
    e.part(ring(cx - 6, cy - 6, 24, 7), GOLD)
    e.part(circle(cx - 6, cy - 6, 20.5), lambda x, y: mix((200, 230, 240), (110, 150, 180),
                                                          clamp((y - cy + 26) / 44)))
    e.detail(seg(cx - 18, cy - 16, cx - 10, cy - 22, 3), WHITE, 0.8)
    e.detail(circle(cx - 6, cy - 2, 7), INK, 0.8)  # a keyhole in the glass
    e.detail(poly([(cx - 9, cy), (cx - 3, cy), (cx, cy + 10), (cx - 12, cy + 10)]), INK, 0.8)
    e.draw()


def em_flower(cv, c, cx, cy):
    cv.paint(seg(cx, cy + 6, cx, cy + 48, 5), (40, 110, 30))
    cv.paint(ellipse(cx + 10, cy + 30, 10, 4), (60, 150, 40))
    e = Emblem(cv)
    petals = [circle(cx + 17 * math.cos(a * math.pi / 3), cy - 8 + 17 * math.sin(a * math.pi / 3),
                     11)
              for a in range(6)]
    e.part(union(*petals), lit(c, cy - 36, cy + 20))
    e.part(circle(cx, cy - 8, 10), (250, 200, 40))
    e.draw()


def em_tree(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(rect(cx - 6, cy + 4, cx + 6, cy + 42, 2), WOOD)
    e.part(union(circle(cx, cy - 16, 24), circle(cx - 20, cy - 2, 18), circle(cx + 20, cy - 2, 18)),
           lit((60, 150, 50), cy - 40, cy + 16))
    e.draw()
    for i in range(7):
        a = i * 2.4
        x, y = cx + 22 * math.cos(a) * 0.9, cy - 8 + 16 * math.sin(a)
        f = Emblem(cv)
        f.part(circle(x, y, 5), c)
        f.detail(circle(x - 1.5, y - 1.5, 1.5), WHITE, 0.8)
        f.draw(1.0)


def em_globe(cv, c, cx, cy):
    r = 32
    e = Emblem(cv)
    e.part(circle(cx, cy, r), lambda x, y: mix((80, 160, 240), (20, 60, 140),
                                               clamp(math.hypot(x - cx + 12, y - cy + 12) / 50)))
    e.draw()
    g = circle(cx, cy, r)
    land = union(ellipse(cx - 12, cy - 10, 12, 9), ellipse(cx + 12, cy + 10, 10, 14),
                 ellipse(cx + 16, cy - 18, 8, 5), ellipse(cx - 16, cy + 16, 6, 4))
    cv.paint(inter(land, g), lambda x, y: mix((130, 210, 90), (40, 120, 40),
                                              clamp((y - cy + r) / 64)))
    cv.paint(inter(ring(cx, cy, r * 0.55, 1.2), g), WHITE, 0.0, 0.35)
    cv.paint(inter(seg(cx - r, cy, cx + r, cy, 1.2), g), WHITE, 0.0, 0.4)
    cv.paint(inter(seg(cx, cy - r, cx, cy + r, 1.2), g), WHITE, 0.0, 0.4)
    cv.paint(ellipse(cx - 12, cy - 14, 8, 5), WHITE, 0.0, 0.35)
    # stand
    s = Emblem(cv)
    s.part(rect(cx - 16, cy + r + 6, cx + 16, cy + r + 12, 3), c)
    s.part(rect(cx - 3, cy + r, cx + 3, cy + r + 7), c)
    s.draw(1.5)


def gear_shape(cx, cy, r, teeth):
    parts = [circle(cx, cy, r)]
    for i in range(teeth):
        a = i * 2 * math.pi / teeth
        ca, sa = math.cos(a), math.sin(a)
        w, ln = r * 0.28, r + r * 0.3
        p = [(-w, r * 0.8), (w, r * 0.8), (w * 0.7, ln), (-w * 0.7, ln)]
        parts.append(poly([(cx + px * ca - py * sa, cy + px * sa + py * ca) for px, py in p]))
    return union(*parts)


def em_gear(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(cut(gear_shape(cx - 6, cy - 6, 24, 10), circle(cx - 6, cy - 6, 8)),
           lit(c, cy - 36, cy + 24))
    e.part(cut(gear_shape(cx + 24, cy + 26, 13, 8), circle(cx + 24, cy + 26, 4)), GOLD)
    e.draw()


def em_clock(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(circle(cx - 22, cy - 28, 9), GOLD)
    e.part(circle(cx + 22, cy - 28, 9), GOLD)
    e.part(circle(cx, cy, 32), c)
    e.part(circle(cx, cy, 26), CREAM)
    e.draw()
    for i in range(12):
        a = i * math.pi / 6
        cv.paint(seg(cx + 21 * math.sin(a), cy - 21 * math.cos(a), cx + 24 * math.sin(a),
                     cy - 24 * math.cos(a), 2.4 if i % 3 == 0 else 1.4), INK)
    cv.paint(seg(cx, cy, cx + 10, cy - 12, 3.2), INK)
    cv.paint(seg(cx, cy, cx - 2, cy + 19, 2.2), INK)
    cv.paint(circle(cx, cy, 3), (200, 40, 30))


def em_weather(cv, c, cx, cy):
    for i in range(10):
        a = i * math.pi / 5
        cv.paint(seg(cx + 8 + 22 * math.cos(a), cy - 16 + 22 * math.sin(a),
                     cx + 8 + 30 * math.cos(a), cy - 16 + 30 * math.sin(a), 3.5), (255, 200, 40))
    e = Emblem(cv)
    e.part(circle(cx + 8, cy - 16, 17), lit((255, 210, 50), cy - 33, cy))
    e.draw()
    k = Emblem(cv)
    k.part(union(ellipse(cx - 6, cy + 12, 28, 12), circle(cx - 14, cy + 2, 12), circle(cx + 4, cy,
                                                                                       14)),
           lit((245, 248, 255), cy - 14, cy + 24))
    k.draw()
    for i in range(4):
        x = cx - 24 + i * 13
        d = Emblem(cv)
        drop = poly([(x - 3.4, cy + 35), (x + 3.4, cy + 35), (x, cy + 28)])
        d.part(union(circle(x, cy + 36, 3.5), drop), c)
        d.draw(1.2)


def em_cloud(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(union(ellipse(cx, cy + 10, 38, 14), circle(cx - 14, cy - 2, 16), circle(cx + 10, cy - 8,
                                                                                   19)),
           lit((250, 252, 255), cy - 27, cy + 24))
    e.draw()
    # a hopping figure: a ball with a motion arc
    for i in range(5):
        a = math.pi * (1.05 + i * 0.16)
        cv.paint(circle(cx + 4 + 30 * math.cos(a), cy - 18 + 26 * math.sin(a), 1.2 + i * 0.3),
                 WHITE, 0.0, 0.8)
    b = Emblem(cv)
    b.part(circle(cx + 28, cy - 34, 9), lit(c, cy - 43, cy - 25))
    b.detail(circle(cx + 25, cy - 37, 3), WHITE, 0.7)
    b.draw()


def em_chess(cv, c, cx, cy):
    # a chequered board in perspective under a knight
    for j in range(4):
        for i in range(8):
            y0, y1 = cy + 18 + j * 6, cy + 24 + j * 6
            def xat(i, y):
                return cx + (i - 4) * (8 + (y - cy - 18) * 0.5)
            col = (240, 230, 210) if (i + j) % 2 else (60, 40, 30)
            cv.paint(poly([(xat(i, y0), y0), (xat(i + 1, y0), y0), (xat(i + 1, y1), y1),
                           (xat(i, y1), y1)]), col)
    e = Emblem(cv)
    e.part(rect(cx - 18, cy + 8, cx + 18, cy + 18, 3), c)
    e.part(poly([(cx - 12, cy + 8), (cx + 14, cy + 8), (cx + 10, cy - 16), (cx - 8, cy - 10)]), c)
    e.part(poly([(cx - 8, cy - 8), (cx - 20, cy - 12), (cx - 20, cy - 20), (cx - 2, cy - 36),
                 (cx + 10, cy - 30), (cx + 12, cy - 10)]), c)
    e.part(poly([(cx - 2, cy - 36), (cx + 2, cy - 44), (cx + 6, cy - 33)]), c)
    e.detail(circle(cx - 4, cy - 24, 2.2), INK)
    e.detail(seg(cx + 6, cy - 32, cx + 10, cy - 12, 2), shade(c, 1.4))
    e.draw()


def em_paperplane(cv, c, cx, cy):
    for i in range(6):
        cv.paint(circle(cx - 40 + i * 6, cy + 26 - i * 4 + (i % 2) * 3, 1.6), WHITE, 0.0, 0.8)
    e = Emblem(cv)
    e.part(poly([(cx - 30, cy - 2), (cx + 36, cy - 26), (cx - 4, cy + 6)]), (252, 252, 250))
    e.part(poly([(cx - 4, cy + 6), (cx + 36, cy - 26), (cx + 2, cy + 24)]), (215, 220, 230))
    e.part(poly([(cx - 4, cy + 6), (cx + 36, cy - 26), (cx - 6, cy + 16)]), c)
    e.draw(1.8)


def em_planet(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(circle(cx, cy, 24), lambda x, y: mix(shade(c, 1.4), shade(c, 0.5),
                                                clamp(math.hypot(x - cx + 10, y - cy + 10) / 40)))
    e.draw()
    cv.paint(cut(ellipse(cx, cy + 2, 44, 11), ellipse(cx, cy + 2, 32, 6)),
             (250, 220, 150))
    cv.paint(inter(circle(cx, cy, 24), ((lambda x, y: (cy - 1) - y), (cx - 24, cy - 24, cx + 24,
                                                                      cy))),
             lambda x, y: mix(shade(c, 1.4), shade(c, 0.5), clamp(math.hypot(x - cx + 10,
                                                                             y - cy + 10) / 40)))
    # a little jumper on the ring
    j = Emblem(cv)
    j.part(circle(cx + 34, cy - 28, 5), WHITE)
    j.part(rect(cx + 30, cy - 24, cx + 38, cy - 12, 3), (255, 120, 60))
    j.draw(1.2)


def em_cards(cv, c, cx, cy):
    for k, (dx, ang) in enumerate(((-14, -0.25), (0, 0.0), (14, 0.25))):
        ca, sa = math.cos(ang), math.sin(ang)
        ox, oy = cx + dx, cy + 4 + abs(dx) * 0.3

        def rot(px, py):
            return (ox + px * ca - py * sa, oy + px * sa + py * ca)
        e = Emblem(cv)
        e.part(poly([rot(-16, -24), rot(16, -24), rot(16, 24), rot(-16, 24)]), WHITE)
        e.draw(1.5)
        mx, my = rot(0, 0)
        red = k != 1
        col = (210, 30, 30) if red else INK
        if red:
            cv.paint(union(circle(mx - 5, my - 3, 5.5), circle(mx + 5, my - 3, 5.5),
                           poly([(mx - 10, my - 1), (mx + 10, my - 1), (mx, my + 11)])), col)
        else:
            cv.paint(union(circle(mx - 5, my + 2, 5), circle(mx + 5, my + 2, 5), circle(mx, my - 6,
                                                                                        5),
                           poly([(mx - 2, my), (mx + 2, my), (mx + 4, my + 11), (mx - 4,
                                                                                 my + 11)])), col)
    # a starling over the cards
    b = Emblem(cv)
    bx, by = cx + 18, cy - 36
    b.part(poly([(bx - 6, by - 2), (bx - 22, by - 6), (bx - 20, by + 2), (bx - 6, by + 4)]),
           (40, 40, 70))
    b.part(ellipse(bx, by, 11, 6.5), lit((60, 60, 100), by - 7, by + 7, 1.6, 0.8))
    b.part(circle(bx + 10, by - 4, 5), (60, 60, 100))
    b.part(poly([(bx + 13, by - 6), (bx + 22, by - 4), (bx + 13, by - 2)]), GOLD)
    b.detail(poly([(bx - 6, by - 2), (bx + 4, by - 1), (bx - 8, by - 14)]), (90, 100, 150))
    b.detail(circle(bx + 11, by - 5, 1.4), WHITE)
    for k in range(5):
        b.detail(circle(bx - 4 + k * 3, by + 1 + (k % 2), 0.9), WHITE, 0.9)
    b.draw(1.4)


def em_trafficlight(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(rect(cx - 3, cy + 26, cx + 3, cy + 46), (60, 60, 64))
    e.part(rect(cx - 16, cy - 40, cx + 16, cy + 28, 6), c)
    e.draw()
    for i, col in enumerate(((230, 40, 30), (250, 190, 30), (60, 200, 70))):
        cv.paint(circle(cx, cy - 26 + i * 21, 8.5), INK)
        cv.paint(circle(cx, cy - 26 + i * 21, 7.5), col if i != 1 else shade(col, 0.5))
        cv.paint(circle(cx - 2.5, cy - 29 + i * 21, 2.5), WHITE, 0.0, 0.6)


def em_door(cv, c, cx, cy):
    e = Emblem(cv)
    arch = union(rect(cx - 26, cy - 16, cx + 26, cy + 40), circle(cx, cy - 16, 26))
    e.part(arch, (120, 110, 100))
    e.draw()
    door = union(rect(cx - 18, cy - 14, cx + 18, cy + 40), circle(cx, cy - 14, 18))
    cv.paint(door, lambda x, y: shade(c, 0.85 + 0.15 * math.sin((x - cx) / 2.2)))
    for dx in (-9, 0, 9):
        cv.paint(seg(cx + dx, cy - 26 if dx == 0 else cy - 22, cx + dx, cy + 40, 1.2), INK, 0.0,
                 0.5)
    cv.paint(rect(cx - 18, cy - 4, cx + 18, cy), (60, 60, 66))
    cv.paint(rect(cx - 18, cy + 24, cx + 18, cy + 28), (60, 60, 66))
    cv.paint(circle(cx + 11, cy + 12, 3), GOLD)
    for s in (-1, 1):  # torches
        x = cx + s * 38
        cv.paint(rect(x - 2, cy - 6, x + 2, cy + 10), WOOD)
        cv.paint(union(circle(x, cy - 9, 5), poly([(x - 5, cy - 9), (x + 5, cy - 9), (x,
                                                                                      cy - 22)])),
                 (255, 170, 40))
        cv.paint(circle(x, cy - 9, 2.5), (255, 250, 200))


def em_candle(cv, c, cx, cy):
    cv.paint(circle(cx, cy - 28, 34), (255, 210, 110), 0.0, 0.22)
    e = Emblem(cv)
    e.part(ellipse(cx, cy + 34, 34, 8), (170, 170, 176))
    e.part(rect(cx - 12, cy - 16, cx + 12, cy + 34, 3), lit(c, cy - 16, cy + 34, 1.3, 0.8))
    e.draw()
    cv.paint(seg(cx, cy - 16, cx, cy - 22, 1.5), INK)
    cv.paint(union(circle(cx, cy - 27, 6), poly([(cx - 6, cy - 27), (cx + 6, cy - 27), (cx,
                                                                                        cy - 44)])),
             (255, 160, 30))
    cv.paint(union(circle(cx, cy - 26, 3), poly([(cx - 3, cy - 26), (cx + 3, cy - 26), (cx,
                                                                                        cy - 36)])),
             (255, 250, 200))
    cv.paint(ellipse(cx + 8, cy - 4, 3, 7), shade(c, 1.4))
    # a small skull beside it
    s = Emblem(cv)
    s.part(union(circle(cx + 30, cy + 22, 9), rect(cx + 25, cy + 24, cx + 35, cy + 34, 2)),
           (240, 234, 214))
    s.detail(circle(cx + 27, cy + 23, 2.3), INK)
    s.detail(circle(cx + 33, cy + 23, 2.3), INK)
    s.draw(1.2)


def em_moth(cv, c, cx, cy):
    cv.paint(circle(cx, cy, 44), (255, 240, 190), 0.0, 0.18)
    e = Emblem(cv)
    for s in (-1, 1):
        e.part(ellipse(cx + s * 20, cy - 10, 20, 17), lit(c, cy - 27, cy + 7))
        e.part(ellipse(cx + s * 15, cy + 14, 13, 12), lit(shade(c, 0.8), cy + 2, cy + 26))
    e.part(ellipse(cx, cy + 2, 5, 22), (90, 90, 96))
    for s in (-1, 1):
        e.detail(circle(cx + s * 20, cy - 10, 7), SILVER)
        e.detail(circle(cx + s * 20, cy - 10, 3.5), INK)
        e.detail(seg(cx + s * 2, cy - 18, cx + s * 12, cy - 34, 1.6), INK)
    e.draw()


def em_shield(cv, c, cx, cy):
    for s in (-1, 1):
        sw = Emblem(cv)
        sw.part(seg(cx - s * 34, cy - 34, cx + s * 30, cy + 34, 5), SILVER)
        sw.part(seg(cx + s * 18, cy + 14, cx + s * 32, cy + 0, 4), GOLD)
        sw.draw(1.5)
    e = Emblem(cv)
    sh = union(rect(cx - 24, cy - 28, cx + 24, cy + 4), poly([(cx - 24, cy + 2), (cx + 24, cy + 2),
                                                              (cx, cy + 34)]))
    e.part(sh, lit(c, cy - 28, cy + 34))
    e.draw()
    cv.paint(inter(union(rect(cx - 4, cy - 28, cx + 4, cy + 34), rect(cx - 24, cy - 10, cx + 24,
                                                                      cy - 2)), sh), GOLD)


def em_stones(cv, c, cx, cy):
    """A barrow: a grassy mound, standing stones with a lintel and a dark way in."""
    stone = lit((150, 146, 136), cy - 22, cy + 32)
    e = Emblem(cv)
    e.part(ellipse(cx, cy + 34, 48, 14), (80, 110, 50))
    for dx, h, w in ((-34, 30, 8), (-16, 44, 9), (16, 44, 9), (34, 30, 8)):
        e.part(rect(cx + dx - w, cy + 30 - h, cx + dx + w, cy + 32, 4), stone)
    e.part(rect(cx - 28, cy - 22, cx + 28, cy - 12, 3), stone)
    e.draw()
    cv.paint(rect(cx - 7, cy - 12, cx + 7, cy + 32),
             lambda x, y: mix((16, 10, 6), c, 0.6 * clamp((y - cy + 12) / 44)))


def em_bell(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(ring(cx, cy - 34, 6, 3), GOLD)
    body = union(circle(cx, cy - 12, 18),
                 poly([(cx - 18, cy - 12), (cx + 18, cy - 12), (cx + 30, cy + 22),
                       (cx - 30, cy + 22)]))
    e.part(body, lambda x, y: mix((255, 230, 130), (170, 110, 20), clamp((x - cx + 20) / 50)))
    e.part(rect(cx - 34, cy + 20, cx + 34, cy + 27, 3), (190, 130, 30))
    e.part(circle(cx, cy + 31, 6), (150, 100, 20))
    e.draw()
    for i in range(6):  # bubbles rising
        cv.paint(ring(cx + 28 + (i % 2) * 6, cy - 10 - i * 9, 2 + i * 0.4, 1), (230, 250, 255),
                 0.0, 0.7)
    cv.paint(ellipse(cx - 8, cy - 12, 3, 10), WHITE, 0.0, 0.5)


def em_crossword(cv, c, cx, cy):
    n, s = 5, 13
    x0, y0 = cx - n * s / 2, cy - n * s / 2
    e = Emblem(cv)
    e.part(rect(x0 - 3, y0 - 3, x0 + n * s + 3, y0 + n * s + 3, 2), INK)
    e.draw(1)
    black = {(1, 1), (3, 1), (1, 3), (3, 3), (4, 0), (0, 4)}
    letters = {(0, 0): 'Q', (1, 0): 'U', (2, 0): 'I', (3, 0): 'Z', (2, 1): 'N', (2, 2): 'K'}
    for j in range(n):
        for i in range(n):
            if (i, j) in black:
                continue
            cv.paint(rect(x0 + i * s + 1, y0 + j * s + 1, x0 + (i + 1) * s - 1,
                          y0 + (j + 1) * s - 1),
                     CREAM if (i, j) not in letters else mix(CREAM, c, 0.25))
            ch = letters.get((i, j))
            if ch:
                cov, bb = text_shape(ch, x0 + i * s + 3.5, y0 + j * s + 2.5, 1.15)
                cv.paint(((lambda f: lambda x, y: 0.5 - f(x, y))(cov), bb), INK)
    # a pencil across the corner
    p = Emblem(cv)
    p.part(seg(cx + 18, cy + 44, cx + 44, cy + 10, 8), c)
    p.part(poly([(cx + 14, cy + 41), (cx + 22, cy + 47), (cx + 12, cy + 52)]), (240, 210, 160))
    p.draw(1.5)


def em_pot(cv, c, cx, cy):
    for i in range(3):  # steam
        x = cx - 12 + i * 12
        for k in range(4):
            cv.paint(circle(x + 3 * math.sin(k * 1.6 + i), cy - 22 - k * 7, 3.2 - k * 0.4), WHITE,
                     0.0, 0.6)
    e = Emblem(cv)
    e.part(rect(cx - 44, cy - 6, cx - 28, cy + 2, 3), (60, 60, 64))
    e.part(rect(cx + 28, cy - 6, cx + 44, cy + 2, 3), (60, 60, 64))
    e.part(rect(cx - 32, cy - 12, cx + 32, cy + 30, 8), lit(c, cy - 12, cy + 30))
    e.part(rect(cx - 36, cy - 16, cx + 36, cy - 8, 3), shade(c, 0.8))
    e.detail(ellipse(cx - 16, cy + 6, 4, 10), WHITE, 0.35)
    e.draw()
    # a recipe card leaning on the pot
    r = Emblem(cv)
    r.part(poly([(cx + 14, cy + 10), (cx + 40, cy + 6), (cx + 44, cy + 40), (cx + 18, cy + 44)]),
           CREAM)
    r.draw(1.5)
    for k in range(4):
        cv.paint(seg(cx + 20 + k * 0.5, cy + 16 + k * 6, cx + 38 + k * 0.5, cy + 13 + k * 6, 1.1),
                 (150, 60, 60))


def em_coins(cv, c, cx, cy):
    for k, (dx, n) in enumerate(((-20, 5), (6, 7), (30, 3))):
        for i in range(n):
            e = Emblem(cv)
            y = cy + 34 - i * 8
            e.part(ellipse(cx + dx, y, 15, 6), (200, 150, 30))
            e.part(ellipse(cx + dx, y - 3, 15, 6), lit(GOLD, y - 9, y + 3))
            e.draw(1.2)
    # a green note behind the stacks
    cv.paint(seg(cx - 36, cy - 30, cx - 14, cy - 42, 1.5), INK)
    n = Emblem(cv)
    n.part(poly([(cx - 40, cy - 20), (cx + 8, cy - 40), (cx + 16, cy - 22), (cx - 32, cy - 2)]), c)
    n.draw(1.5)
    cv.paint(circle(cx - 12, cy - 20, 6), shade(c, 1.4))


def em_sprout(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(poly([(cx - 26, cy + 8), (cx + 26, cy + 8), (cx + 18, cy + 42), (cx - 18, cy + 42)]), c)
    e.part(rect(cx - 30, cy + 2, cx + 30, cy + 12, 3), shade(c, 1.2))
    e.draw()
    cv.paint(ellipse(cx, cy + 5, 26, 3.5), (70, 44, 20))
    s = Emblem(cv)
    s.part(seg(cx, cy + 4, cx, cy - 22, 4), (50, 140, 40))
    s.part(ellipse(cx - 14, cy - 22, 14, 7), lit((90, 190, 60), cy - 30, cy - 14))
    s.part(ellipse(cx + 14, cy - 30, 14, 7), lit((90, 190, 60), cy - 38, cy - 22))
    s.part(ellipse(cx, cy - 40, 6, 9), lit((120, 210, 80), cy - 49, cy - 31))
    s.draw()


def em_book(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(poly([(cx - 42, cy - 20), (cx, cy - 14), (cx, cy + 32), (cx - 42, cy + 26)]), c)
    e.part(poly([(cx + 42, cy - 20), (cx, cy - 14), (cx, cy + 32), (cx + 42, cy + 26)]), c)
    e.part(poly([(cx - 38, cy - 26), (cx, cy - 18), (cx, cy + 26), (cx - 38, cy + 20)]), CREAM)
    e.part(poly([(cx + 38, cy - 26), (cx, cy - 18), (cx, cy + 26), (cx + 38, cy + 20)]), (245, 238,
                                                                                          215))
    e.draw()
    for k in range(5):
        y = cy - 12 + k * 7
        cv.paint(seg(cx - 32, y - 5, cx - 6, y, 1.3), (120, 110, 100))
    # a castle picture on the right page
    cv.paint(union(rect(cx + 10, cy - 4, cx + 30, cy + 14), rect(cx + 8, cy - 10, cx + 14, cy - 2),
                   rect(cx + 26, cy - 10, cx + 32, cy - 2)), shade(c, 0.9))
    cv.paint(circle(cx + 20, cy - 16, 4), (250, 190, 40))
    # stars leaping off the pages
    for k, (dx, dy) in enumerate(((-12, -40), (8, -46), (26, -36))):
        cv.paint(star_shape(cx + dx, cy + dy, 6 - k * 0.5), (255, 220, 60))


def star_shape(cx, cy, r):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return union(*[poly([pts[i], pts[(i + 1) % 10], (cx, cy)]) for i in range(10)])


def em_puzzle(cv, c, cx, cy):
    # one piece: a square with a knob on top and right, sockets left and bottom
    def piece(ox, oy, s, col):
        body = rect(ox - s, oy - s, ox + s, oy + s, 3)
        k = s * 0.36  # knob radius; knobs stand out on top and right, sockets cut left and bottom
        shape = cut(union(body, circle(ox, oy - s - k * 0.7, k), circle(ox + s + k * 0.7, oy, k)),
                    union(circle(ox - s + k * 0.7, oy, k + 1.5), circle(ox, oy + s - k * 0.7,
                                                                        k + 1.5)))
        e = Emblem(cv)
        e.part(shape, lit(col, oy - s * 1.7, oy + s))
        e.draw()
    piece(cx + 12, cy - 12, 17, mix(c, GOLD, 0.5))
    piece(cx - 16, cy + 16, 17, shade(c, 0.95))


def em_heron(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(seg(cx - 4, cy + 20, cx - 8, cy + 48, 2.4), (230, 180, 60))
    e.part(seg(cx + 4, cy + 20, cx + 8, cy + 48, 2.4), (230, 180, 60))
    e.part(ellipse(cx, cy + 8, 24, 14), lit(SILVER, cy - 6, cy + 22))
    e.part(poly([(cx + 18, cy + 4), (cx + 36, cy + 16), (cx + 20, cy + 16)]), (170, 176, 190))
    e.part(seg(cx - 16, cy + 2, cx - 20, cy - 26, 6), SILVER)
    e.part(circle(cx - 18, cy - 30, 7), SILVER)
    e.part(poly([(cx - 24, cy - 33), (cx - 46, cy - 28), (cx - 24, cy - 26)]), (240, 190, 60))
    e.detail(circle(cx - 19, cy - 31, 1.8), INK)
    e.detail(seg(cx - 14, cy - 34, cx + 2, cy - 38, 2), INK)
    e.detail(ellipse(cx + 4, cy + 6, 16, 7), c, 0.7)
    e.draw()


def em_reeds(cv, c, cx, cy):
    for dx, h, ang in ((-30, 60, -0.15), (-12, 76, -0.05), (6, 70, 0.04), (24, 58, 0.14), (36, 48,
                                                                                           0.22)):
        x1, y1 = cx + dx + h * math.sin(ang), cy + 44 - h * math.cos(ang)
        r = Emblem(cv)
        r.part(seg(cx + dx, cy + 48, x1, y1, 3), (90, 130, 40))
        sa, ca = math.sin(ang), math.cos(ang)
        r.part(seg(x1 - 3 * sa, y1 + 3 * ca, x1 - 17 * sa, y1 + 17 * ca, 7), (120, 70, 30))
        r.draw(1.2)
    # a patrol badge: a star in a ring
    b = Emblem(cv)
    b.part(circle(cx + 26, cy - 28, 15), c)
    b.draw()
    cv.paint(ring(cx + 26, cy - 28, 11, 1.6), GOLD)
    cv.paint(star_shape(cx + 26, cy - 28, 8), GOLD)


def em_flag(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(rect(cx - 30, cy - 40, cx - 25, cy + 44, 2), (90, 90, 96))
    def wave(x, y):
        return y - (cy - 38) - 4 * math.sin((x - cx + 25) / 10)
    flag = ((lambda x, y: max(-wave(x, y), wave(x, y) - 40, (cx - 25) - x, x - (cx + 38))),
            (cx - 25, cy - 46, cx + 38, cy + 8))
    e.part(flag, lambda x, y: WHITE if (int((x - cx + 25) // 10.5) +
                                        int(wave(x, y) // 10)) % 2 else INK)
    e.draw()
    # a racing skiff below it, throwing a wake
    for i in range(3):
        cv.paint(seg(cx - 44 + i * 4, cy + 30 + i * 4, cx - 22 + i * 2, cy + 30 + i * 4, 1.6),
                 WHITE,
                 0.0, 0.85)
    e = Emblem(cv)
    e.part(poly([(cx - 22, cy + 26), (cx + 46, cy + 24), (cx + 34, cy + 38), (cx - 18, cy + 38)]),
           lit(c, cy + 24, cy + 38))
    e.detail(rect(cx - 18, cy + 29, cx + 38, cy + 31), shade(c, 1.6))
    e.draw(1.8)
    r = Emblem(cv)
    r.part(circle(cx + 8, cy + 12, 5), (240, 200, 160))
    r.part(rect(cx + 3, cy + 16, cx + 13, cy + 26, 3), (250, 250, 250))
    r.draw(1.4)
    cv.paint(seg(cx - 6, cy + 40, cx + 24, cy + 16, 2.4), WOOD)


def em_frog(cv, c, cx, cy):
    pad = Emblem(cv)
    pad.part(cut(ellipse(cx, cy + 32, 46, 14),
                 poly([(cx, cy + 32), (cx + 50, cy + 26), (cx + 50, cy + 40)])),
             lit((70, 160, 60), cy + 18, cy + 46))
    pad.draw(1.5)
    e = Emblem(cv)
    e.part(ellipse(cx - 2, cy + 10, 24, 18), lit(c, cy - 8, cy + 28))
    e.part(circle(cx - 14, cy - 8, 9), c)
    e.part(circle(cx + 10, cy - 8, 9), c)
    e.part(ellipse(cx - 26, cy + 24, 10, 5), shade(c, 0.85))
    e.part(ellipse(cx + 22, cy + 24, 10, 5), shade(c, 0.85))
    for s in (-14, 10):
        e.detail(circle(cx + s, cy - 8, 5.5), WHITE)
        e.detail(circle(cx + s + 1, cy - 8, 3), INK)
    # the smile: the lower part of a thin ring
    smile = ring(cx - 2, cy + 4, 12, 2.4)
    e.detail(((lambda x, y: smile[0](x, y) if y > cy + 8 else 9),
              (cx - 16, cy + 4, cx + 12, cy + 18)), INK)
    e.draw()


def em_castle(cv, c, cx, cy):
    e = Emblem(cv)
    stone = lit((170, 160, 140), cy - 40, cy + 40)
    e.part(rect(cx - 30, cy - 6, cx + 30, cy + 40), stone)
    for dx in (-28, 28):
        e.part(rect(cx + dx - 11, cy - 30, cx + dx + 11, cy + 40), stone)
        e.part(poly([(cx + dx - 14, cy - 30), (cx + dx + 14, cy - 30), (cx + dx, cy - 50)]), c)
    for i in range(4):
        e.part(rect(cx - 16 + i * 9, cy - 12, cx - 11 + i * 9, cy - 4), stone)
    e.draw()
    cv.paint(union(rect(cx - 9, cy + 18, cx + 9, cy + 40), circle(cx, cy + 18, 9)), (60, 40, 30))
    for dx in (-28, 28):
        cv.paint(rect(cx + dx - 3, cy - 18, cx + dx + 3, cy - 8, 2), (60, 40, 30))
    cv.paint(seg(cx + 28, cy - 50, cx + 28, cy - 62, 1.5), INK)
    cv.paint(poly([(cx + 28, cy - 62), (cx + 40, cy - 58), (cx + 28, cy - 54)]), shade(c, 1.3))


def em_trophy(cv, c, cx, cy):
    e = Emblem(cv)
    for s in (-1, 1):
        e.part(ring(cx + s * 24, cy - 14, 10, 4), GOLD)
    e.part(inter(circle(cx, cy - 26, 26), ((lambda x, y: (cy - 28) - y), (cx - 26, cy - 28,
                                                                          cx + 26, cy + 4))),
           lambda x, y: mix((255, 240, 160), (200, 140, 20), clamp((x - cx + 22) / 44)))
    e.part(rect(cx - 4, cy - 2, cx + 4, cy + 20), (210, 160, 40))
    e.part(rect(cx - 18, cy + 18, cx + 18, cy + 26, 2), (210, 160, 40))
    e.part(rect(cx - 22, cy + 26, cx + 22, cy + 40, 2), c)
    e.draw()
    cv.paint(star_shape(cx, cy - 16, 8), WHITE, 0.0, 0.9)
    # the kingfisher on the cup's rim
    k = Emblem(cv)
    k.part(ellipse(cx + 8, cy - 34, 11, 7), (30, 150, 210))
    k.part(circle(cx - 2, cy - 40, 6), (30, 150, 210))
    k.part(poly([(cx - 6, cy - 42), (cx - 22, cy - 40), (cx - 6, cy - 37)]), INK)
    k.detail(ellipse(cx + 6, cy - 30, 8, 3), (240, 130, 40))
    k.draw(1.2)


def em_star(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(star_shape(cx, cy, 36), lit(c, cy - 36, cy + 30))
    e.draw()


# Category emblems

def em_gamepad(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(union(rect(cx - 40, cy - 16, cx + 40, cy + 10, 12), circle(cx - 28, cy + 10, 14),
                 circle(cx + 28, cy + 10, 14)), lit((70, 70, 80), cy - 16, cy + 24, 1.5, 0.8))
    e.draw(2.5)
    cv.paint(union(rect(cx - 35, cy - 6, cx - 17, cy), rect(cx - 29, cy - 12, cx - 23, cy + 6)),
             INK)
    for (dx, dy), col in zip(((24, -8), (32, 0), (24, 8), (16, 0)),
                             ((215, 36, 24), (40, 175, 60), (240, 200, 20), (40, 100, 220))):
        cv.paint(circle(cx + dx, cy + dy, 4.5), INK)
        cv.paint(circle(cx + dx, cy + dy, 3.6), col)
    # a die tumbling above
    d = Emblem(cv)
    d.part(poly([(cx - 12, cy - 46), (cx + 8, cy - 52), (cx + 14, cy - 32), (cx - 6, cy - 26)]),
           WHITE)
    d.draw(1.8)
    for px, py in ((-3, -46), (1, -39), (5, -32)):
        cv.paint(circle(cx + px, cy + py, 2.2), INK)


def em_learning(cv, c, cx, cy):
    em_book(cv, (40, 110, 50), cx, cy + 14)
    cap = Emblem(cv)
    cap.part(poly([(cx, cy - 50), (cx + 34, cy - 38), (cx, cy - 26), (cx - 34, cy - 38)]), (40, 40,
                                                                                            48))
    cap.part(rect(cx - 16, cy - 36, cx + 16, cy - 22, 3), (40, 40, 48))
    cap.draw(1.8)
    cv.paint(seg(cx, cy - 38, cx + 26, cy - 30, 1.5), GOLD)
    cv.paint(seg(cx + 26, cy - 30, cx + 26, cy - 16, 1.5), GOLD)
    cv.paint(circle(cx + 26, cy - 14, 3), GOLD)


def em_family(cv, c, cx, cy):
    e = Emblem(cv)
    e.part(poly([(cx - 42, cy - 6), (cx, cy - 44), (cx + 42, cy - 6)]), (200, 60, 40))
    e.part(rect(cx - 34, cy - 8, cx + 34, cy + 40), lit((250, 236, 200), cy - 8, cy + 40))
    e.part(rect(cx + 16, cy - 38, cx + 26, cy - 18), (150, 70, 50))
    e.draw(2.2)
    cv.paint(union(rect(cx - 8, cy + 14, cx + 8, cy + 40), circle(cx, cy + 14, 8)), (130, 80, 40))
    for dx in (-22, 22):
        cv.paint(rect(cx + dx - 8, cy + 2, cx + dx + 8, cy + 16, 1), (120, 180, 230))
        cv.paint(seg(cx + dx, cy + 2, cx + dx, cy + 16, 1.2), (250, 236, 200))
    # a heart over the door
    cv.paint(union(circle(cx - 4, cy - 16, 5), circle(cx + 4, cy - 16, 5),
                   poly([(cx - 9, cy - 14), (cx + 9, cy - 14), (cx, cy - 4)])), (230, 50, 60))


def em_tools(cv, c, cx, cy):
    g = Emblem(cv)
    g.part(cut(gear_shape(cx + 12, cy + 12, 22, 9), circle(cx + 12, cy + 12, 8)),
           lit(SILVER, cy - 14, cy + 38))
    g.draw(2.2)
    w = Emblem(cv)
    w.part(seg(cx - 26, cy + 30, cx + 14, cy - 18, 10), lit((230, 196, 80), cy - 20, cy + 30))
    head = cut(circle(cx + 20, cy - 26, 14), union(rect(cx + 16, cy - 44, cx + 24, cy - 24),
                                                   circle(cx + 20, cy - 24, 4)))
    w.part(head, (230, 196, 80))
    w.draw(2.2)


EMBLEMS = {
    'lighthouse': em_lighthouse, 'lantern': em_lantern, 'sailboat': em_sailboat, 'car': em_car,
    'fish': em_fish, 'magnifier': em_magnifier, 'flower': em_flower, 'tree': em_tree,
    'globe': em_globe, 'gear': em_gear, 'clock': em_clock, 'weather': em_weather,
    'cloud': em_cloud, 'chess': em_chess, 'paperplane': em_paperplane, 'planet': em_planet,
    'cards': em_cards, 'trafficlight': em_trafficlight, 'door': em_door, 'candle': em_candle,
    'moth': em_moth, 'shield': em_shield, 'stones': em_stones, 'bell': em_bell,
    'crossword': em_crossword, 'pot': em_pot, 'coins': em_coins, 'sprout': em_sprout,
    'book': em_book, 'puzzle': em_puzzle, 'heron': em_heron, 'reeds': em_reeds, 'flag': em_flag,
    'frog': em_frog, 'castle': em_castle, 'trophy': em_trophy, 'star': em_star,
    'gamepad': em_gamepad, 'learning': em_learning, 'family': em_family, 'tools': em_tools,
}

# Words of a title -> (emblem, backdrop); the first word that matches wins.
MOTIFS = [
    ('harbour', 'lighthouse', 'sea'), ('lighthouse', 'lighthouse', 'sea'),
    ('lantern', 'lantern', 'night'), ('skiff', 'sailboat', 'sea'), ('boat', 'sailboat', 'sea'),
    ('rally', 'car', 'storm'), ('tidepool', 'fish', 'underwater'), ('fish', 'fish', 'underwater'),
    ('myster', 'magnifier', 'dusk'), ('number', 'flower', 'meadow'), ('orchard', 'tree', 'meadow'),
    ('atlas', 'globe', 'space'), ('world', 'globe', 'space'), ('sums', 'gear', 'room'),
    ('sprocket', 'gear', 'room'), ('clock', 'clock', 'room'), ('weather', 'weather', 'sky'),
    ('cloud', 'cloud', 'sky'), ('chess', 'chess', 'room'), ('plane', 'paperplane', 'sky'),
    ('orbit', 'planet', 'space'), ('solitaire', 'cards', 'room'), ('starling', 'cards', 'room'),
    ('gridlock', 'trafficlight', 'city'), ('garage', 'trafficlight', 'city'),
    ('dungeon', 'door', 'cave'), ('candle', 'candle', 'cave'), ('crypt', 'candle', 'cave'),
    ('moth', 'moth', 'night'), ('raider', 'shield', 'dusk'), ('barrow', 'stones', 'dusk'),
    ('bell', 'bell', 'underwater'), ('sunken', 'bell', 'underwater'),
    ('crossword', 'crossword', 'room'), ('recipe', 'pot', 'room'), ('budget', 'coins', 'room'),
    ('garden', 'sprout', 'meadow'), ('story', 'book', 'room'), ('book', 'book', 'room'),
    ('puzzle', 'puzzle', 'room'), ('heron', 'heron', 'marsh'), ('patrol', 'reeds', 'marsh'),
    ('marsh', 'reeds', 'marsh'), ('racing', 'flag', 'marsh'), ('racer', 'car', 'sea'),
    ('lily', 'frog', 'meadow'), ('frog', 'frog', 'meadow'), ('fortress', 'castle', 'marsh'),
    ('castle', 'castle', 'dusk'), ('cup', 'trophy', 'sky'), ('kingfisher', 'trophy', 'sky'),
]

CATEGORY_EMBLEMS = [('game', 'gamepad'), ('learn', 'learning'), ('family', 'family'),
                    ('tool', 'tools')]

# The remote's key colours of the four category panels, in category order.
KEY_COLOURS = [((150, 10, 8), (250, 110, 90)), ((10, 110, 30), (130, 225, 120)),
               ((180, 140, 0), (255, 236, 100)), ((10, 50, 150), (120, 170, 250))]

ACCENTS = [(215, 40, 30), (40, 160, 70), (40, 100, 220), (240, 190, 30), (150, 70, 170),
           (240, 120, 40), (30, 160, 170), (200, 60, 120), (120, 170, 40), (90, 80, 200)]


def motif(title):
    words = re.findall(r'[a-z]+', title.lower())
    for key, emblem, scene in MOTIFS:
        if any(w.startswith(key) for w in words):
            return emblem, scene
    rnd = hashed(title)
    return 'star', rnd.choice(['sky', 'night', 'meadow', 'dusk', 'sea'])


def frame(cv, light, dark):
    for i, (a, b) in enumerate(((light, dark), (mix(light, dark, 0.3), mix(dark, light, 0.3)))):
        cv.paint(rect(i, i, W - i, i + 1), a, 0.0, 0.85)
        cv.paint(rect(i, i, i + 1, H - i), a, 0.0, 0.85)
        cv.paint(rect(i, H - i - 1, W - i, H - i), b, 0.0, 0.85)
        cv.paint(rect(W - i - 1, i, W - i, H - i), b, 0.0, 0.85)


def title_picture(title, text, used):
    rnd = hashed(title)
    emblem, scene = motif(title)
    cv = Canvas()
    backdrop(cv, scene, rnd)
    # An accent colour of its own where two titles share an emblem.
    start = rnd.randrange(len(ACCENTS))
    accent = ACCENTS[start]
    for k in range(len(ACCENTS)):
        accent = ACCENTS[(start + k) % len(ACCENTS)]
        if (emblem, accent) not in used:
            break
    used.add((emblem, accent))
    EMBLEMS[emblem](cv, accent, W / 2, 98)
    # The initials on a plaque at the top, large enough to read across a room.
    cv.paint(rect(5, 5, W - 5, 49, 7), INK, 0.0, 0.45)
    lettering(cv, text, W / 2, 9, W - 24, 5.6,
              lambda x, y: mix(CREAM, mix(accent, CREAM, 0.55), clamp((y - 9) / 40)), INK, 2.4)
    frame(cv, (255, 236, 190), (60, 36, 14))
    return cv


def category_picture(title, number):
    dark, light = KEY_COLOURS[number % 4]
    cv = Canvas()
    cx, cy = W / 2, 68

    def burst(x, y):
        a = math.atan2(y - cy, x - cx)
        ray = (math.floor((a + math.pi) / (math.pi / 10)) % 2) == 0
        d = clamp(math.hypot(x - cx, y - cy) / 110)
        base = mix(light, dark, d)
        return shade(base, 1.12) if ray else shade(base, 0.92)
    cv.fill(burst)
    cv.paint(circle(cx, cy, 46), WHITE, 0.0, 0.22)
    words = re.findall(r'[a-z]+', title.lower())
    name = next((e for key, e in CATEGORY_EMBLEMS if any(w.startswith(key) for w in words)), 'star')
    EMBLEMS[name](cv, light, cx, cy)
    # The category's name on a dark ribbon, with a gold rule above and below.
    cv.paint(rect(0, 114, W, 146), (30, 18, 8), 0.0, 0.88)
    cv.paint(rect(0, 114, W, 116), (240, 196, 70))
    cv.paint(rect(0, 144, W, 146), (240, 196, 70))
    word = re.sub(r'[^A-Za-z0-9&]', '', title).upper()[:10]
    scale = min(3.6, (W - 10) / text_width(word, 1))
    lettering(cv, word, W / 2, 130 - 3.5 * scale, W - 10, 3.6, lambda x, y: mix(CREAM, light, 0.25),
              INK, 1.6)
    # A gold double frame marks a category picture.
    for i, col in ((0, (120, 80, 10)), (1, (250, 220, 120)), (2, (200, 150, 40)), (3, (120, 80,
                                                                                       10))):
        for r_ in (rect(i, i, W - i, i + 1), rect(i, H - i - 1, W - i, H - i),
                   rect(i, i, i + 1, H - i), rect(W - i - 1, i, W - i, H - i)):
            cv.paint(r_, col)
    return cv


def build(root):
    with open(os.path.join(root, 'res', 'catalogue.sql'), encoding='utf-8') as f:
        entries = catalogue_pictures(f.read())
    texts = lettering_texts([title for _, kind, title, _ in entries if kind == 'title'])
    files, used = {}, set()
    for name, kind, title, number in entries:
        if kind == 'category':
            cv = category_picture(title, number)
        else:
            cv = title_picture(title, texts[title], used)
        files[os.path.join('res', 'pictures', name)] = artgen.pack_bmp(cv.indices(), artgen.PALETTE)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument('--root', default=os.path.normpath(os.path.join(here, '..', '..')))
    ap.add_argument('--check', action='store_true')
    args = ap.parse_args()
    files = build(args.root)
    folder = os.path.join(args.root, 'res', 'pictures')
    if args.check:
        differ = []
        for rel, data in sorted(files.items()):
            try:
                with open(os.path.join(args.root, rel), 'rb') as f:
                    if f.read() != data:
                        differ.append(rel)
            except OSError:
                differ.append(rel)
        expected = {os.path.basename(rel) for rel in files}
        stray = sorted(n for n in (os.listdir(folder) if os.path.isdir(folder) else [])
                       if n.endswith('.bmp') and n not in expected)
        for rel in differ:
            print('differs: ' + rel)
        for n in stray:
            print('not in the catalogue: ' + os.path.join('res', 'pictures', n))
        return 1 if differ or stray else 0
    os.makedirs(folder, exist_ok=True)
    for rel, data in sorted(files.items()):
        with open(os.path.join(args.root, rel), 'wb') as f:
            f.write(data)
    print('wrote %d pictures' % len(files))
    return 0


if __name__ == '__main__':
    sys.exit(main())
