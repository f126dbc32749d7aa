/*
 * Turns the bytes of an icon file into images, all or nothing. DecodeDibIconFile checks the
 * directory, then passes each entry's offset and length to DecodeEntry, which answers with a null
 * image for whatever it does not decode; one null image empties the whole result. DecodeEntry
 * settles every size and bound before it touches pixels, so its loops index the rows unchecked.
 */
#include "parsers/icodecode.h"

#include <cstdint>

namespace vlplay {
namespace {

std::uint32_t U32(const uchar* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const uchar* p) { return std::uint16_t(p[0] | p[1] << 8); }

// One entry's DIB, at [offset, offset + length) of a file of size bytes.
QImage DecodeEntry(const uchar* file, qint64 size, qint64 offset, qint64 length) {
  // Comparing length with size - offset keeps the sum out of the test; the 40-byte minimum covers
  // the fixed header fields read below.
  if (offset < 0 || length < 40 || offset > size || length > size - offset) return {};
  const uchar* dib = file + offset;
  const qint64 headerSize = U32(dib);
  const qint32 width = qint32(U32(dib + 4));
  const qint32 doubleHeight = qint32(U32(dib + 8));
  const int bpp = U16(dib + 14);
  const std::uint32_t compression = U32(dib + 16);
  std::uint32_t colours = U32(dib + 32);
  if (headerSize < 40 || headerSize > length) return {};
  // The stored height counts the colour rows and the mask rows together: a 32-pixel icon says 64,
  // and an odd value cannot be halved.
  if (width <= 0 || width > kMaxDibIconSide || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
      doubleHeight / 2 > kMaxDibIconSide)
    return {};
  if (compression != 0) return {};
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return {};
  // Zero or too large a count means the full palette, so 8 bits give at most 256 colours and the
  // array below is never overrun.
  if (bpp > 8) colours = 0;
  else if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
  const int height = doubleHeight / 2;
  // Rows are padded to four bytes: 17 pixels of 4 bits are 68 bits, which take 12 bytes.
  const qint64 xorStride = (qint64(width) * bpp + 31) / 32 * 4;
  const qint64 andStride = (qint64(width) + 31) / 32 * 4;
  const qint64 paletteAt = headerSize;
  const qint64 xorAt = paletteAt + qint64(colours) * 4;
  const qint64 andAt = xorAt + xorStride * height;
  const bool hasMask = andAt + andStride * height <= length;
  // A 32-bit entry may come without its mask; every other kind needs it.
  if (andAt > length || (!hasMask && bpp != 32)) return {};

  // Zero-filled, because a pixel may index past a short palette; it then ends up black unless
  // masked.
  QRgb palette[256] = {};
  for (std::uint32_t i = 0; i < colours; ++i) {
    const uchar* q = dib + paletteAt + 4 * i;
    palette[i] = qRgb(q[2], q[1], q[0]);
  }
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored from the bottom up.
    const uchar* row = dib + xorAt + xorStride * (height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      switch (bpp) {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
        case 1: out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: out[x] = palette[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)]; break;
        case 8: out[x] = palette[row[x]]; break;
        case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: {
          const uchar* p = row + 4 * x;
          out[x] = qRgba(p[2], p[1], p[0], p[3]);
          anyAlpha = anyAlpha || p[3] != 0;
        }
      }
    }
  }
  // With all alpha zero the picture would be invisible, so it goes on to the mask, or becomes
  // opaque without one.
  if (bpp == 32 && anyAlpha) return image;
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uchar* mask = hasMask ? dib + andAt + andStride * (height - 1 - y) : nullptr;
    for (int x = 0; x < width; ++x) {
      const bool clear = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
      out[x] = clear ? qRgba(0, 0, 0, 0) : (out[x] | 0xFF000000u);
    }
  }
  return image;
}

}  // namespace

QList<QImage> DecodeDibIconFile(const QByteArray& ico) {
  const auto* file = reinterpret_cast<const uchar*>(ico.constData());
  const qint64 size = ico.size();
  if (size < 6 || U16(file) != 0 || U16(file + 2) != 1) return {};
  const int count = U16(file + 4);
  // Two entries, for example, need 6 + 32 = 38 bytes.
  if (count == 0 || 6 + 16 * qint64(count) > size) return {};
  QList<QImage> images;
  images.reserve(count);
  for (int i = 0; i < count; ++i) {
    const uchar* entry = file + 6 + 16 * i;
    QImage image = DecodeEntry(file, size, qint64(U32(entry + 12)), qint64(U32(entry + 8)));
    if (image.isNull()) return {};
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace vlplay
