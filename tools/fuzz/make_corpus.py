#!/usr/bin/env python3
"""Writes the seed corpora of the bitmap fuzz targets into tools/fuzz/corpus/.

dib_load/: small, valid BMP files, each exercising one path of the loader or the
decoders: RLE8 encoded runs, absolute runs with odd padding, deltas, end of line,
end of bitmap, RLE4, 1/4/8/16/24/32-bit rows, masks, the 12-, 108- and 124-byte
headers and top-down rows.
dib_ops/: for each area of fuzz_dib_ops a selector byte, a block of parameters and
one of those files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bits, data, colors, compression=0, core=False, clr_used=0,
        header_size=40, masks=()):
    if core:
        header = struct.pack('<IHHHH', 12, width, height, 1, bits)
        table = b''.join(bytes((b, g, r)) for r, g, b in colors)
    else:
        header = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, bits, compression,
                             len(data), 2835, 2835, clr_used, 0)
        if header_size == 40:
            header += b''.join(struct.pack('<I', m) for m in masks)
        else:
            header += struct.pack('<IIII', *(list(masks) + [0, 0, 0, 0])[:4])
            header += bytes(header_size - len(header))
        table = b''.join(bytes((b, g, r, 0)) for r, g, b in colors)
    off = 14 + len(header) + len(table)
    return struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off) + header + table + data


def grey(n):
    return [(i * 255 // max(n - 1, 1),) * 3 for i in range(n)]


def rows(width, height, bits, pixel):
    stride = (width * bits + 31) // 32 * 4
    out = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            v = pixel(x, y)
            if bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 1:
                row[x // 8] |= (v & 1) << (7 - x % 8)
            elif bits in (16, 24, 32):
                n = bits // 8
                row[n * x:n * x + n] = v.to_bytes(n, 'little')
        out += row
    return bytes(out)


def top_down(width, height, bits, pixel):
    """Rows stored top first: the bottom-up rows of the flipped picture."""
    return rows(width, height, bits, lambda x, y: pixel(x, height - 1 - y))


def main():
    seeds = {
        'rle8_runs': bmp(8, 4, 8,
                         bytes([4, 1, 4, 2, 0, 0, 8, 3, 0, 0, 2, 4, 6, 5, 0, 0, 8, 6, 0, 1]),
                         grey(16), compression=1, clr_used=16),
        'rle8_absolute_odd': bmp(7, 2, 8,
                                 bytes([0, 5, 1, 2, 3, 4, 5, 0, 2, 9, 0, 0,
                                        0, 3, 7, 8, 9, 0, 4, 1, 0, 1]),
                                 grey(16), compression=1, clr_used=16),
        'rle8_delta': bmp(10, 6, 8,
                          bytes([3, 2, 0, 2, 4, 2, 3, 5, 0, 0, 0, 2, 1, 1, 2, 9, 0, 1]),
                          grey(16), compression=1, clr_used=16),
        'rle8_eol_eob': bmp(5, 5, 8, bytes([0, 0, 5, 1, 0, 0, 0, 0, 2, 3, 0, 1]), grey(4),
                            compression=1, clr_used=4),
        'rle4': bmp(9, 3, 4, bytes([9, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 4, 0xAB, 0, 1]),
                    grey(16), compression=2),
        'rgb8': bmp(5, 3, 8, rows(5, 3, 8, lambda x, y: x + 5 * y), grey(256)),
        'rgb4': bmp(7, 3, 4, rows(7, 3, 4, lambda x, y: x + y), grey(16)),
        'rgb1': bmp(13, 2, 1, rows(13, 2, 1, lambda x, y: (x + y) & 1), grey(2)),
        'rgb24': bmp(3, 3, 24, rows(3, 3, 24, lambda x, y: 0x102030 * (x + y)), []),
        'core8': bmp(4, 2, 8, rows(4, 2, 8, lambda x, y: x), grey(256), core=True),
        'clrused5': bmp(4, 4, 8, rows(4, 4, 8, lambda x, y: x + y), grey(5), clr_used=5),
        'bf565': bmp(3, 2, 16, rows(3, 2, 16, lambda x, y: 0xF800 >> (5 * x) | y), [],
                     compression=3, masks=(0xF800, 0x07E0, 0x001F)),
        'bf555_pal': bmp(3, 2, 16, rows(3, 2, 16, lambda x, y: 0x4210 + x), grey(4),
                         compression=3, clr_used=4, masks=(0x7C00, 0x03E0, 0x001F)),
        'rgb16': bmp(3, 2, 16, rows(3, 2, 16, lambda x, y: 0x7C00 >> (5 * x)), []),
        'bf32_bgr': bmp(2, 2, 32, rows(2, 2, 32, lambda x, y: 0x123456 * (x + 1)), [],
                        compression=3, masks=(0xFF, 0xFF00, 0xFF0000)),
        'bf32_101010': bmp(2, 2, 32, rows(2, 2, 32, lambda x, y: 0x20080200 + x), [],
                           compression=3, masks=(0x3FF00000, 0x000FFC00, 0x000003FF)),
        'v4_alpha': bmp(2, 2, 32, rows(2, 2, 32, lambda x, y: 0x80112233 + x), [], compression=3,
                        header_size=108, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
        'v5_rgb24': bmp(3, 2, 24, rows(3, 2, 24, lambda x, y: 0x102030 * (x + y)), [],
                        header_size=124),
        'v5_pal8': bmp(3, 2, 8, rows(3, 2, 8, lambda x, y: x + y), grey(4), clr_used=4,
                       header_size=124),
        'topdown8': bmp(3, -3, 8, top_down(3, 3, 8, lambda x, y: x + 3 * y), grey(16),
                        clr_used=16),
        'topdown_v5_565': bmp(2, -2, 16, top_down(2, 2, 16, lambda x, y: 0x8410 + x + y), [],
                              compression=3, header_size=124, masks=(0xF800, 0x07E0, 0x001F)),
    }
    write('dib_load', {name + '.bmp': data for name, data in seeds.items()})

    # fuzz_dib_ops: selector, 32 parameter bytes (small coordinates, sizes, colours),
    # then a file. The CDIBitmap area reads its operations from the file's place.
    params = bytes([10, 3, 0, 20, 5, 0, 16, 9, 0, 7, 1, 0, 33, 2, 0, 4,
                    1, 60, 0, 2, 40, 0, 8, 1, 0, 5, 5, 0, 200, 17, 3, 1])
    ops = {}
    for name in ('rgb8', 'rle8_runs', 'bf565', 'v5_pal8', 'rgb24', 'rgb1'):
        for sel, area in enumerate(('resource', 'palette', 'mapcolours', 'tiling')):
            ops['%s_%s' % (area, name)] = bytes([sel]) + params + seeds[name]
    steps = b''
    # per step: a rectangle and a point (3 bytes a coordinate), the operation, its id
    for i, op in enumerate((0, 2, 3, 4, 0, 2, 5, 1, 2)):
        steps += bytes([0, i * 3, 0, 0, 4, 0, 0, 40, 0, 0, 30, 0, 0, 2, 0, 1, 0, 0, op, i])
    ops['bitmap_steps'] = bytes([4]) + steps[:64].ljust(64, b'\0') + seeds['rgb8']
    for bw in (0, 1):  # masked draws: a byte asking for a black-and-white mask, a point, two files
        ops['masked_%d' % bw] = bytes([5, bw, 3, 2]) + seeds['rgb8'] + seeds['rgb8']
    ops['mapcolours_long_palette'] = (bytes([2, 44, 1]) + bytes(range(256)) * 4 + seeds['rgb8'])
    write('dib_ops', ops)


def write(folder, files):
    out = os.path.join(HERE, 'corpus', folder)
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
