// CDIB: creation, loading (files and resources), pixel operations and the blit.
#include "tessel41/dib.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <limits>
#include <vector>

#include "bmp_builder.h"
#include "tessel41/dibpal.h"
#include "tessel41/module.h"

using bmptest::Bmp;
using bmptest::Px;

namespace {

bool LoadBytes(CDIB& dib, const QByteArray& bytes, qint64 at = 0) {
  QByteArray copy = bytes;
  QBuffer buf(&copy);
  buf.open(QIODevice::ReadOnly);
  buf.seek(at);
  return dib.Load(&buf);
}

QImage Canvas(int w, int h, QRgb fill = qRgb(10, 20, 30)) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

// A 4 x 3 image with distinct indices: value 10 * y + x at (x, y), top-down.
Bmp Distinct8() {
  Bmp b;
  b.width = 4;
  b.height = 3;
  b.colours = bmptest::Grey(256);
  for (int y = 0; y < 3; ++y) b.rows.push_back({10 * y, 10 * y + 1, 10 * y + 2, 10 * y + 3});
  return b;
}

}  // namespace

TEST(Dib, NewDibIsBlank16x16WithGreyRamp) {
  CDIB dib;
  EXPECT_EQ(dib.GetWidth(), 16);
  EXPECT_EQ(dib.GetHeight(), 16);
  EXPECT_EQ(dib.GetNumClrEntries(), 256);
  EXPECT_EQ(dib.GetCompressionType(), 0u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(*dib.GetPixelAddress(x, y), 0) << x << "," << y;
  const RGBQUAD* t = static_cast<const CDIB&>(dib).GetClrTabAddress();
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(t[i].rgbRed, i);
    ASSERT_EQ(t[i].rgbGreen, i);
    ASSERT_EQ(t[i].rgbBlue, i);
    ASSERT_EQ(t[i].rgbReserved, 0);
  }
  EXPECT_EQ(dib.GetBitmapInfoAddress()->bmiHeader.biSize, 40u);
  EXPECT_EQ(dib.GetStride(), 16);
}

TEST(Dib, ColourCountRule) {
  struct Case {
    int bits;
    std::uint32_t clrUsed;
    bool core;
    int tableEntries;
    int expected;
  };
  const Case cases[] = {
      {1, 0, false, 2, 2},    {1, 5, false, 5, 5},  {4, 0, false, 16, 16}, {8, 0, false, 256, 256},
      {8, 17, false, 17, 17}, {24, 0, false, 0, 0}, {1, 0, true, 2, 2},    {8, 0, true, 256, 256},
  };
  for (const Case& c : cases) {
    Bmp b;
    b.width = 3;
    b.height = 8;  // a core file must still be 54 bytes or more
    b.bits = c.bits;
    b.core = c.core;
    b.clrUsed = c.clrUsed;
    b.colours = bmptest::Grey(c.tableEntries);
    b.rows.assign(8, {0, 1, 0});
    CDIB dib;
    ASSERT_TRUE(LoadBytes(dib, b.Build())) << c.bits << " bits, used " << c.clrUsed;
    EXPECT_EQ(dib.GetNumClrEntries(), c.expected) << c.bits << " bits, used " << c.clrUsed;
  }
}

TEST(Dib, CoreHeaderBecomesInfoHeaderWithFourByteEntries) {
  Bmp b;
  b.core = true;
  b.width = 2;
  b.height = 8;
  b.bits = 1;
  b.colours = {qRgb(200, 100, 50), qRgb(1, 2, 3)};
  b.rows.assign(8, {0, 1});
  CDIB dib;
  ASSERT_TRUE(LoadBytes(dib, b.Build()));
  const auto& h = dib.GetBitmapInfoAddress()->bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 2);
  EXPECT_EQ(h.biHeight, 8);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biClrUsed, 0u);
  const RGBQUAD* t = dib.GetClrTabAddress();
  EXPECT_EQ(t[0].rgbRed, 200);
  EXPECT_EQ(t[0].rgbGreen, 100);
  EXPECT_EQ(t[0].rgbBlue, 50);
  EXPECT_EQ(t[0].rgbReserved, 0);
  EXPECT_EQ(t[1].rgbBlue, 3);
  const QImage& img = dib.GetImage();
  EXPECT_EQ(Px(img, 0, 0), 0xC86432u);
  EXPECT_EQ(Px(img, 1, 0), 0x010203u);

  // Shorter than 54 bytes in all: 40 header bytes are read before the size is known.
  Bmp tiny;
  tiny.core = true;
  tiny.width = 1;
  tiny.height = 1;
  tiny.bits = 1;
  tiny.colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  tiny.rows = {{1}};
  const QByteArray t2 = tiny.Build();
  ASSERT_LT(t2.size(), 54);
  EXPECT_FALSE(LoadBytes(dib, t2));
  EXPECT_EQ(dib.GetWidth(), 2);  // the previous image stays
}

TEST(Dib, LoadsFromTheFilesCurrentPosition) {
  const QByteArray bmp = Distinct8().Build();
  QByteArray file(1000, 'x');
  file += bmp;
  file += QByteArray(77, 'y');
  CDIB dib;
  ASSERT_TRUE(LoadBytes(dib, file, 1000));
  EXPECT_EQ(dib.GetWidth(), 4);
  EXPECT_EQ(*dib.GetPixelAddress(2, 1), 12);
  EXPECT_FALSE(LoadBytes(dib, file, 0));  // "xx" is no signature
}

TEST(Dib, DepthsDrawTheirColours) {
  Bmp b24;
  b24.bits = 24;
  b24.width = 2;
  b24.height = 2;
  b24.rows = {{0x112233, 0x445566}, {0x778899, 0xAABBCC}};
  CDIB dib;
  ASSERT_TRUE(LoadBytes(dib, b24.Build()));
  EXPECT_EQ(dib.GetNumClrEntries(), 0);
  QImage out = Canvas(4, 4);
  {
    QPainter p(&out);
    dib.Draw(&p, 1, 1);
  }
  EXPECT_EQ(Px(out, 1, 1), 0x112233u);
  EXPECT_EQ(Px(out, 2, 2), 0xAABBCCu);
  EXPECT_EQ(Px(out, 0, 0), 0x0A141Eu);
  // Pixel operations are for 8-bit images only.
  EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);

  Bmp b4;
  b4.bits = 4;
  b4.width = 3;
  b4.height = 1;
  b4.colours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  b4.clrUsed = 4;
  b4.rows = {{3, 1, 2}};
  ASSERT_TRUE(LoadBytes(dib, b4.Build()));
  EXPECT_EQ(Px(dib.GetImage(), 0, 0), 0x0000FFu);
  EXPECT_EQ(Px(dib.GetImage(), 1, 0), 0xFF0000u);
  EXPECT_EQ(Px(dib.GetImage(), 2, 0), 0x00FF00u);

  Bmp b1;
  b1.bits = 1;
  b1.width = 10;
  b1.height = 1;
  b1.colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  b1.rows = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  ASSERT_TRUE(LoadBytes(dib, b1.Build()));
  EXPECT_EQ(Px(dib.GetImage(), 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Px(dib.GetImage(), 8, 0), 0u);
  EXPECT_EQ(Px(dib.GetImage(), 9, 0), 0xFFFFFFu);
}

TEST(Dib, Rle8DecodesRunsAbsoluteRunsDeltasAndLineEnds) {
  Bmp b;
  b.width = 6;
  b.height = 3;
  b.compression = BI_RLE8;
  b.colours = bmptest::Grey(256);
  // bottom row: run of 3 x 10, absolute 20 21 22 (odd: padded), end of line;
  // middle row: delta (2, 0) then run 2 x 30, end of line; top row: 6 x 40, end.
  const char rle[] = {3, 10, 0, 3, 20, 21, 22, 0, 0, 0,  // row 0
                      0, 2,  2, 0, 2,  30, 0,  0,        // row 1
                      6, 40, 0, 1};
  b.rawBits = QByteArray(rle, sizeof rle);
  CDIB dib;
  ASSERT_TRUE(LoadBytes(dib, b.Build()));
  EXPECT_EQ(dib.GetCompressionType(), BI_RLE8);
  const QImage& img = dib.GetImage();
  auto v = [&](int x, int y) { return int(Px(img, x, y) & 0xFF); };
  // Image rows are top-down: y = 2 is the bottom row.
  EXPECT_EQ(v(0, 2), 10);
  EXPECT_EQ(v(2, 2), 10);
  EXPECT_EQ(v(3, 2), 20);
  EXPECT_EQ(v(5, 2), 22);
  EXPECT_EQ(v(0, 1), 0);  // skipped by the delta: colour entry 0
  EXPECT_EQ(v(2, 1), 30);
  EXPECT_EQ(v(3, 1), 30);
  EXPECT_EQ(v(4, 1), 0);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(v(x, 0), 40);
  // No pixel-level access to compressed bits.
  EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);
}

TEST(Dib, SourceOriginOfBottomUpBitmapIsLowerLeft) {
  CDIB dib;
  ASSERT_TRUE(LoadBytes(dib, Distinct8().Build()));
  QImage out = Canvas(4, 3);
  {
    QPainter p(&out);
    // One row from source (0, 0): the bottom row of the picture.
    dib.DrawRegion(&p, 0, 0, 4, 1, 0, 0);
    // Two pixels of the top row: source y = height - 1.
    dib.DrawRegion(&p, 0, 2, 2, 1, 1, 2);
  }
  EXPECT_EQ(Px(out, 0, 0) & 0xFF, 20u);
  EXPECT_EQ(Px(out, 3, 0) & 0xFF, 23u);
  EXPECT_EQ(Px(out, 0, 2) & 0xFF, 1u);
  EXPECT_EQ(Px(out, 1, 2) & 0xFF, 2u);
  EXPECT_EQ(Px(out, 2, 2), 0x0A141Eu);
}

TEST(Dib, RasterOperations) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(2, 1));
  RGBQUAD* t = dib.GetClrTabAddress();
  t[1] = RGBQUAD{0x0F, 0xF0, 0x33, 0};  // r 0x33, g 0xF0, b 0x0F
  *dib.GetPixelAddress(0, 0) = 1;
  *dib.GetPixelAddress(1, 0) = 255;
  struct Case {
    DWORD rop;
    std::uint32_t first, second;
  };
  const QRgb dest = qRgb(0x55, 0x55, 0x55);
  const Case cases[] = {
      {SRCCOPY, 0x33F00F, 0xFFFFFF}, {SRCAND, 0x115005, 0x555555}, {SRCPAINT, 0x77F55F, 0xFFFFFF}};
  for (const Case& c : cases) {
    QImage out = Canvas(2, 1, dest);
    {
      QPainter p(&out);
      dib.Draw(&p, 0, 0, c.rop);
    }
    EXPECT_EQ(Px(out, 0, 0), c.first) << std::hex << c.rop;
    EXPECT_EQ(Px(out, 1, 0), c.second) << std::hex << c.rop;
  }
  // A null device context draws nothing and does not crash.
  dib.Draw(nullptr, 0, 0);
}

TEST(Dib, StretchDrawScalesTheSourceRectangle) {
  CDIB dib;
  ASSERT_TRUE(LoadBytes(dib, Distinct8().Build()));
  QImage out = Canvas(8, 6);
  {
    QPainter p(&out);
    dib.StretchDraw(&p, 0, 0, 8, 6, 0, 0, 4, 3);
  }
  EXPECT_EQ(Px(out, 0, 0) & 0xFF, 0u);
  EXPECT_EQ(Px(out, 1, 1) & 0xFF, 0u);
  EXPECT_EQ(Px(out, 7, 5) & 0xFF, 23u);
  EXPECT_EQ(Px(out, 2, 2) & 0xFF, 11u);
}

TEST(Dib, PixelAddressIsTopDown) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(5, 3));
  const int stride = dib.GetStride();
  EXPECT_EQ(stride, 8);
  EXPECT_EQ(dib.GetPixelAddress(0, 0), dib.GetBitsAddress() + 2 * stride);
  EXPECT_EQ(dib.GetPixelAddress(4, 2), dib.GetBitsAddress() + 4);
  EXPECT_EQ(dib.GetPixelAddress(5, 0), nullptr);
  EXPECT_EQ(dib.GetPixelAddress(0, 3), nullptr);
  EXPECT_EQ(dib.GetPixelAddress(-1, 0), nullptr);
  BYTE b = 9;
  *dib.GetPixelAddress(0, 2) = 77;
  EXPECT_TRUE(dib.GetBitColorIndex(0, &b));
  EXPECT_EQ(b, 77);
  EXPECT_FALSE(dib.GetBitColorIndex(DWORD(stride * 3), &b));  // past the buffer
}

TEST(Dib, CopyBitsWithAndWithoutTransparentIndex) {
  CDIB src, dst;
  ASSERT_TRUE(src.Create(3, 3));
  ASSERT_TRUE(dst.Create(5, 5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) *src.GetPixelAddress(x, y) = BYTE((x + y) % 2 ? 7 : 1 + x + 3 * y);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) *dst.GetPixelAddress(x, y) = 99;

  src.CopyBits(&dst, 1, 2, 3, 3, 0, 0, 7);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const BYTE s = *src.GetPixelAddress(x, y);
      EXPECT_EQ(*dst.GetPixelAddress(1 + x, 2 + y), s == 7 ? 99 : s) << x << "," << y;
    }
  EXPECT_EQ(*dst.GetPixelAddress(0, 2), 99);

  src.CopyBits(&dst, 1, 2, 3, 3, 0, 0, 0xFFFFFFFFu);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(*dst.GetPixelAddress(1 + x, 2 + y), *src.GetPixelAddress(x, y));

  // Rectangles reaching outside either image are clipped, not written past the buffers.
  src.CopyBits(&dst, 4, 4, 3, 3, 0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(*dst.GetPixelAddress(4, 4), *src.GetPixelAddress(0, 0));
  src.CopyBits(&dst, -2, -2, 3, 3, 0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(*dst.GetPixelAddress(0, 0), *src.GetPixelAddress(2, 2));
  src.CopyBits(&dst, 0, 0, 3, 3, 2, 2, 0xFFFFFFFFu);
  EXPECT_EQ(*dst.GetPixelAddress(0, 0), *src.GetPixelAddress(2, 2));
  src.CopyBits(&dst, 0, 0, 0, 3, 0, 0, 0xFFFFFFFFu);  // nothing
  // Coordinates at the ends of the int range clip to nothing instead of overflowing.
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  src.CopyBits(&dst, lo, 0, hi, 3, 0, 0, 0xFFFFFFFFu);
  src.CopyBits(&dst, 0, 0, hi, hi, lo, lo, 7);
  src.CopyBits(&dst, 1, 1, hi, hi, 0, 0, 0xFFFFFFFFu);  // clipped to the 3 x 3 source
  EXPECT_EQ(*dst.GetPixelAddress(3, 3), *src.GetPixelAddress(2, 2));
}

TEST(Dib, BitBltTileIssuesColumnsOfClippedBlits) {
  struct Recorder : CDIB {
    std::vector<QRect> calls;
    std::vector<QPoint> sources;
    void DrawRegion(QPainter*, int x, int y, int w, int h, int xs, int ys, DWORD rop) override {
      EXPECT_EQ(rop, SRCCOPY);
      calls.emplace_back(x, y, w, h);
      sources.emplace_back(xs, ys);
    }
  };
  Recorder dib;
  ASSERT_TRUE(dib.Create(10, 10));
  dib.BitBltTile(nullptr, QRect(0, 0, 25, 15));
  const std::vector<QRect> expected = {QRect(0, 0, 10, 10),  QRect(0, 10, 10, 5),
                                       QRect(10, 0, 10, 10), QRect(10, 10, 10, 5),
                                       QRect(20, 0, 5, 10),  QRect(20, 10, 5, 5)};
  EXPECT_EQ(dib.calls, expected);
  for (const QPoint& s : dib.sources) EXPECT_EQ(s, QPoint(0, 0));

  // A rectangle that ends at the largest coordinate: the tiling stops there.
  dib.calls.clear();
  const int far = std::numeric_limits<int>::max() - 25;
  dib.BitBltTile(nullptr, QRect(QPoint(far, 0), QPoint(far + 24, 14)));
  const std::vector<QRect> atEnd = {QRect(far, 0, 10, 10),      QRect(far, 10, 10, 5),
                                    QRect(far + 10, 0, 10, 10), QRect(far + 10, 10, 10, 5),
                                    QRect(far + 20, 0, 5, 10),  QRect(far + 20, 10, 5, 5)};
  EXPECT_EQ(dib.calls, atEnd);

  // With a real device, only the tiles that reach it are blitted: a rectangle two
  // million pixels wide costs the three columns and three rows over a 30 x 20 image.
  dib.calls.clear();
  {
    QImage small = Canvas(30, 20);
    QPainter p(&small);
    dib.BitBltTile(&p, QRect(-1000000, -5, 2000000, 40));
  }
  std::vector<QRect> visible;
  for (int x : {0, 10, 20})
    for (int y : {-5, 5, 15}) visible.emplace_back(x, y, 10, 10);
  EXPECT_EQ(dib.calls, visible);

  // Drawn for real, every pixel of the rectangle is covered.
  CDIB tile;
  ASSERT_TRUE(tile.Create(10, 10));
  tile.GetClrTabAddress()[0] = RGBQUAD{1, 2, 3, 0};
  QImage out = Canvas(30, 20);
  {
    QPainter p(&out);
    tile.BitBltTile(&p, QRect(2, 3, 25, 15));
  }
  EXPECT_EQ(Px(out, 2, 3), 0x030201u);
  EXPECT_EQ(Px(out, 26, 17), 0x030201u);
  EXPECT_EQ(Px(out, 27, 17), 0x0A141Eu);
  EXPECT_EQ(Px(out, 26, 18), 0x0A141Eu);
}

TEST(Dib, CopyConstructorCopiesIndicesWithGreyRamp) {
  CDIB src;
  ASSERT_TRUE(src.Create(5, 2));  // stride 8: the copy steps by its own stride as well
  RGBQUAD* t = src.GetClrTabAddress();
  for (int i = 0; i < 256; ++i) t[i] = RGBQUAD{0, 0, BYTE(255 - i), 0};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) *src.GetPixelAddress(x, y) = BYTE(1 + x + 5 * y);
  CDIB copy(src);
  ASSERT_EQ(copy.GetWidth(), 5);
  ASSERT_EQ(copy.GetHeight(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(*copy.GetPixelAddress(x, y), 1 + x + 5 * y);
  const RGBQUAD* ct = copy.GetClrTabAddress();
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(ct[i].rgbRed, i);
    ASSERT_EQ(ct[i].rgbBlue, i);
  }

  CDIB empty;
  ASSERT_TRUE(empty.Create(0, 4));
  CDIB none(empty);
  EXPECT_EQ(none.GetBitmapInfoAddress(), nullptr);
  EXPECT_EQ(none.GetWidth(), 0);
}

TEST(Dib, ReplaceColorAndMapColorsToPalette) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(3, 2));  // one padding byte per row
  *dib.GetPixelAddress(0, 0) = 5;
  *dib.GetPixelAddress(2, 1) = 5;
  dib.GetBitsAddress()[3] = 5;  // padding
  dib.ReplaceColor(5, 6);
  EXPECT_EQ(*dib.GetPixelAddress(0, 0), 6);
  EXPECT_EQ(*dib.GetPixelAddress(2, 1), 6);
  EXPECT_EQ(dib.GetBitsAddress()[3], 5);

  EXPECT_FALSE(dib.MapColorsToPalette(nullptr));
  // Map the grey ramp onto a three-entry palette: dark, mid and light.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = 3;
  PALETTEENTRY* e = log->palPalEntry;
  e[0] = {250, 250, 250, 0};
  e[1] = {0, 0, 0, 0};
  e[2] = {128, 128, 128, 0};
  CPalette pal;
  ASSERT_TRUE(pal.CreatePalette(log));
  *dib.GetPixelAddress(1, 0) = 200;
  *dib.GetPixelAddress(2, 0) = 120;
  ASSERT_TRUE(dib.MapColorsToPalette(&pal));
  EXPECT_EQ(*dib.GetPixelAddress(0, 0), 1);  // index 6: nearly black
  EXPECT_EQ(*dib.GetPixelAddress(1, 0), 0);  // 200: nearest 250
  EXPECT_EQ(*dib.GetPixelAddress(2, 0), 2);  // 120: nearest 128
  EXPECT_EQ(dib.GetBitsAddress()[3], 1);     // padding remapped too
  EXPECT_EQ(dib.GetBitmapInfoAddress()->bmiHeader.biClrUsed, 256u);
  const RGBQUAD* t = dib.GetClrTabAddress();
  EXPECT_EQ(t[0].rgbRed, 250);
  EXPECT_EQ(t[2].rgbGreen, 128);
  EXPECT_EQ(t[3].rgbRed, 0);  // past the palette: black
  EXPECT_EQ(t[255].rgbBlue, 0);

  // A palette longer than 256 entries: pixels take the nearest of the first 256, the
  // only ones the colour table holds, even when a later entry matches exactly.
  std::vector<BYTE> big(sizeof(LOGPALETTE) + 300 * sizeof(PALETTEENTRY));
  auto* biglog = reinterpret_cast<LOGPALETTE*>(big.data());
  biglog->palVersion = 0x300;
  biglog->palNumEntries = 300;
  for (int i = 0; i < 300; ++i) biglog->palPalEntry[i] = {0, 0, BYTE(i < 256 ? 0 : 255), 0};
  biglog->palPalEntry[7] = {90, 90, 90, 0};
  biglog->palPalEntry[290] = {200, 200, 200, 0};
  CPalette longPal;
  ASSERT_TRUE(longPal.CreatePalette(biglog));
  CDIB grey;
  ASSERT_TRUE(grey.Create(1, 1));
  *grey.GetPixelAddress(0, 0) = 200;
  ASSERT_TRUE(grey.MapColorsToPalette(&longPal));
  EXPECT_EQ(*grey.GetPixelAddress(0, 0), 7);
  EXPECT_EQ(bmptest::Px(grey.GetImage(), 0, 0), 0x5A5A5Au);
}

TEST(Dib, DrawingFollowsChangedBits) {
  CDIB dib;
  ASSERT_TRUE(dib.Create(1, 1));
  QImage out = Canvas(1, 1);
  QPainter p(&out);
  dib.Draw(&p, 0, 0);
  EXPECT_EQ(Px(out, 0, 0), 0u);
  *dib.GetPixelAddress(0, 0) = 200;
  dib.Draw(&p, 0, 0);
  EXPECT_EQ(Px(out, 0, 0), 0xC8C8C8u);
  dib.GetClrTabAddress()[200] = RGBQUAD{0, 0, 255, 0};
  dib.Draw(&p, 0, 0);
  EXPECT_EQ(Px(out, 0, 0), 0xFF0000u);
  dib.ReplaceColor(200, 0);
  dib.Draw(&p, 0, 0);
  EXPECT_EQ(Px(out, 0, 0), 0u);
}

TEST(Dib, ResourceBitmapsAreUsedInPlace) {
  const platform::Module& module = tessel41::Module();
  const platform::ResourceBytes res = module.FindResource("bitmap", 131);
  ASSERT_TRUE(res);
  CDIB dib;
  ASSERT_TRUE(dib.Load(&module, 131));
  EXPECT_TRUE(dib.IsResourceBacked());
  EXPECT_EQ(dib.GetWidth(), 646);
  EXPECT_EQ(dib.GetHeight(), 121);
  const BYTE* bits = static_cast<const CDIB&>(dib).GetBitsAddress();
  EXPECT_GE(bits, res.data);
  EXPECT_LT(bits, res.data + res.size);
  // Only the low 16 bits of an id count.
  CDIB high;
  EXPECT_TRUE(high.Load(&module, 0x10000u + 131));
  EXPECT_TRUE(high.Load(&module, QStringLiteral("#132")));
  EXPECT_EQ(high.GetWidth(), 622);

  // Changing a resource-backed image gives it its own memory; the resource stays.
  const BYTE before = bits[0];
  const BYTE first = *dib.GetPixelAddress(0, 120);
  dib.ReplaceColor(first, BYTE(first + 1));
  EXPECT_FALSE(dib.IsResourceBacked());
  EXPECT_EQ(bits[0], before);
  EXPECT_EQ(*dib.GetPixelAddress(0, 120), BYTE(first + 1));
}

TEST(Dib, FailedResourceLookups) {
  const platform::Module& module = tessel41::Module();
  CDIB dib;
  ASSERT_TRUE(dib.Create(7, 7));
  // A missing resource keeps an owned image.
  EXPECT_FALSE(dib.Load(&module, 9999));
  EXPECT_EQ(dib.GetWidth(), 7);
  EXPECT_FALSE(dib.Load(nullptr, 131));
  EXPECT_EQ(dib.GetWidth(), 7);
  // ...and forgets one used in place.
  ASSERT_TRUE(dib.Load(&module, 134));
  EXPECT_FALSE(dib.Load(&module, 9999));
  EXPECT_EQ(dib.GetBitmapInfoAddress(), nullptr);
  EXPECT_EQ(dib.GetWidth(), 0);
  EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);
  QImage out = Canvas(2, 2);
  QPainter p(&out);
  dib.Draw(&p, 0, 0);
  dib.BitBltTile(&p, QRect(0, 0, 2, 2));
  EXPECT_EQ(Px(out, 0, 0), 0x0A141Eu);
  // Loading a file replaces whatever was there and owns it.
  ASSERT_TRUE(dib.Load(&module, 134));
  QByteArray bytes = Distinct8().Build();
  ASSERT_TRUE(LoadBytes(dib, bytes));
  EXPECT_FALSE(dib.IsResourceBacked());
}

TEST(DibBitmap, LoadDrawAndPalette) {
  const platform::Module& module = tessel41::Module();
  CDIBitmap bm;
  EXPECT_FALSE(bm.LoadDIBitmap(&module, 4242));
  EXPECT_FALSE(bm.IsLoaded());
  QImage out = Canvas(40, 40);
  {
    QPainter p(&out);
    const QRect r(0, 0, 40, 40);
    bm.Draw(&p, &r);
  }
  EXPECT_EQ(Px(out, 5, 5), 0x0A141Eu);

  ASSERT_TRUE(bm.LoadDIBitmap(&module, 135));  // a 15 x 15 disc
  EXPECT_EQ(bm.GetPalette()->GetNumColors(), 256);
  QPainter p(&out);
  CPalette* before = GetCurrentPalette(&p);
  bm.ActivatePalette(&p);
  EXPECT_EQ(GetCurrentPalette(&p), bm.GetPalette());
  // Tiles start at (0, 0) whatever the rectangle's left and top, and are not clipped.
  const QRect r(20, 20, 4, 4);  // right 24, bottom 24: tiles at 0 and 15
  bm.Draw(&p, &r);
  bm.DeactivatePalette(&p);
  EXPECT_EQ(GetCurrentPalette(&p), before);
  p.end();
  EXPECT_EQ(Px(out, 0, 0), 0u);  // the disc's black corner
  EXPECT_EQ(Px(out, 15 + 14, 15 + 14), 0u);
  EXPECT_EQ(Px(out, 31, 31), 0x0A141Eu);
  EXPECT_NE(Px(out, 7, 7), 0u);  // the disc's colour
}
