#pragma once
// Builds BMP files in memory for the loader tests: rows are given top row first and
// written bottom-up (top-down files: top row first), RLE data is passed as it is
// stored. 16- and 32-bit values are stored as they are given (little-endian).
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

namespace bmptest {

struct Bmp {
  int width = 4;
  int height = 4;
  int bits = 8;
  std::uint32_t compression = 0;
  bool core = false;
  int headerSize = 40;                 // 40, 108 or 124 (core: 12 whatever this says)
  std::vector<std::uint32_t> masks;    // red, green, blue[, alpha]: after a 40-byte
                                       // header, inside a longer one
  bool topDown = false;                // negative height, top row stored first
  std::uint32_t clrUsed = 0;
  std::vector<QRgb> colours;           // colour table
  std::vector<std::vector<int>> rows;  // top row first; values per pixel
  QByteArray rawBits;                  // used instead of rows when not empty
  int fileSizeAdjust = 0;              // added to the size field
  int offsetAdjust = 0;                // added to the pixel offset field
  bool writeSize = true;               // false: size field 0

  QByteArray Build() const;
};

std::vector<QRgb> Grey(int n);
// Pixel (x, y) of an image as 0xRRGGBB.
inline std::uint32_t Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }

}  // namespace bmptest
