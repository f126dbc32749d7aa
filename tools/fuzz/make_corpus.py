#!/usr/bin/env python3
"""Writes the seed corpus of the BMP loader's fuzz target into tools/fuzz/corpus/.

Each seed is a small, valid BMP file that exercises one path of the loader or the
decoders: RLE8 encoded runs, absolute runs with odd padding, deltas, end of line,
end of bitmap, RLE4, 1/4/8/24-bit rows and the 12-byte core header."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bits, data, colors, compression=0, core=False, clr_used=0):
    if core:
        header = struct.pack('<IHHHH', 12, width, height, 1, bits)
        table = b''.join(bytes((b, g, r)) for r, g, b in colors)
    else:
        header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression,
                             len(data), 2835, 2835, clr_used, 0)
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
            elif bits == 24:
                row[3 * x:3 * x + 3] = bytes((v & 255, (v >> 8) & 255, (v >> 16) & 255))
        out += row
    return bytes(out)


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
    }
    out = os.path.join(HERE, 'corpus')
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name + '.bmp'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
