/*
 * Turns a Bmp description into the bytes of a BMP file without checking that the fields agree, so
 * tests can describe broken files as well as valid ones. Build() makes the info header, colour
 * table and pixel data separately and the 14-byte file header last, because its size and offset
 * fields need the lengths of the others. U16 and U32 append little-endian values, so the order of
 * the calls is the file layout.
 */
#include "bmp_builder.h"

#include <QtEndian>

namespace bmptest {
namespace {
void U16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void U32(QByteArray& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::vector<QRgb> Grey(int n) {
  std::vector<QRgb> out;
  for (int i = 0; i < n; ++i) {
    // For 16 colours the step is 17, from 0 to 255; a single colour would divide by zero and is
    // black instead.
    const int v = n > 1 ? i * 255 / (n - 1) : 0;
    out.push_back(qRgb(v, v, v));
  }
  return out;
}

QByteArray Bmp::Build() const {
  QByteArray header;
  if (core) {
    U32(header, 12);
    U16(header, width);
    U16(header, height);
    U16(header, 1);
    U16(header, bits);
  } else {
    U32(header, std::uint32_t(headerSize));
    U32(header, std::uint32_t(width));
    U32(header, std::uint32_t(topDown ? -height : height));
    U16(header, 1);
    U16(header, bits);
    U32(header, compression);
    U32(header, 0);
    U32(header, 0);
    U32(header, 0);
    U32(header, clrUsed);
    U32(header, 0);
    if (headerSize == 40) {
      for (std::uint32_t m : masks) U32(header, m);
    } else {
      for (std::size_t i = 0; i < 4; ++i) U32(header, i < masks.size() ? masks[i] : 0);
      // The header has 40 + 16 = 56 bytes by now, so headerSize must not be smaller; 108 adds 52
      // zeros.
      header.append(QByteArray(headerSize - header.size(), '\0'));  // colour space and the rest
    }
  }
  QByteArray table;
  for (QRgb c : colours) {
    table.append(char(qBlue(c)));
    table.append(char(qGreen(c)));
    table.append(char(qRed(c)));
    if (!core) table.append('\0');
  }
  QByteArray data = rawBits;
  if (data.isEmpty()) {
    // Rows are padded to 4 bytes: 3 pixels of 8 bits give (24 + 31) / 32 * 4 = 4.
    const int stride = (width * bits + 31) / 32 * 4;
    const int n = int(rows.size());
    for (int k = 0; k < n; ++k) {
      const int r = topDown ? k : n - 1 - k;
      QByteArray line(stride, '\0');
      for (int x = 0; x < int(rows[r].size()); ++x) {
        const int v = rows[r][x];
        switch (bits) {
          case 1:
            line[x / 8] = char(line[x / 8] | ((v & 1) << (7 - x % 8)));
            break;
          case 4:
            line[x / 2] = char(line[x / 2] | ((v & 15) << (x % 2 ? 0 : 4)));
            break;
          case 8:
            line[x] = char(v);
            break;
          case 16:
          case 24:
          case 32:
            for (int i = 0; i < bits / 8; ++i)
              line[bits / 8 * x + i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
            break;
        }
      }
      data += line;
    }
  }
  const std::uint32_t off = std::uint32_t(14 + header.size() + table.size() + offsetAdjust);
  QByteArray file("BM");
  U32(file, writeSize
                ? std::uint32_t(14 + header.size() + table.size() + data.size() + fileSizeAdjust)
                : 0);
  U16(file, 0);
  U16(file, 0);
  U32(file, off);
  return file + header + table + data;
}

}  // namespace bmptest
