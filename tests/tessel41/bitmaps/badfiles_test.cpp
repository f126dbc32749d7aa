// Damaged BMP files: each is either refused, leaving the previous image as it was, or
// loaded and drawn without reading or writing outside the loader's buffers (the suite
// runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <functional>

#include "bmp_builder.h"
#include "tessel41/dib.h"

using bmptest::Bmp;

namespace {

void SetU32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

Bmp Rle(const QByteArray& data, int w = 4, int h = 2) {
  Bmp b;
  b.width = w;
  b.height = h;
  b.compression = BI_RLE8;
  b.colours = bmptest::Grey(16);
  b.clrUsed = 16;
  b.rawBits = data;
  return b;
}

QByteArray Plain() {
  Bmp b;
  b.width = 4;
  b.height = 2;
  b.colours = bmptest::Grey(256);
  b.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  return b.Build();
}

}  // namespace

TEST(DibBadFiles, RefusedOrDrawnSafely) {
  struct Case {
    const char* name;
    std::function<QByteArray()> make;
    bool loads;
  };
  const Case cases[] = {
      {"run past the row", [] { return Rle(QByteArray::fromHex("ff0500000203")).Build(); }, true},
      {"delta past the row and the picture",
       [] { return Rle(QByteArray::fromHex("02010002ff0f0201000002ff0001")).Build(); }, true},
      {"absolute run past the row and the data",
       [] { return Rle(QByteArray::fromHex("00ff0102030405")).Build(); }, true},
      {"delta cut off at the end", [] { return Rle(QByteArray::fromHex("020100")).Build(); }, true},
      {"index past the colour count",
       [] {
         Bmp b;
         b.width = 2;
         b.height = 1;
         b.colours = bmptest::Grey(2);
         b.clrUsed = 2;
         b.rows = {{1, 250}};
         return b.Build();
       },
       true},
      {"width x height overflow",
       [] {
         QByteArray f = Plain();
         SetU32(f, 18, 0x7FFFFFFF);
         SetU32(f, 22, 0x7FFFFFFF);
         return f;
       },
       false},
      {"huge height",
       [] {
         QByteArray f = Plain();
         SetU32(f, 22, 40000000);
         return f;
       },
       false},
      {"negative height",
       [] {
         QByteArray f = Plain();
         SetU32(f, 22, std::uint32_t(-2));
         return f;
       },
       false},
      {"zero width",
       [] {
         QByteArray f = Plain();
         SetU32(f, 18, 0);
         return f;
       },
       false},
      {"pixel offset past the end",
       [] {
         QByteArray f = Plain();
         SetU32(f, 10, 100000);
         return f;
       },
       false},
      {"short colour table",
       [] {
         QByteArray f = Plain();
         return f.left(14 + 40 + 100);
       },
       false},
      {"colour count above 256",
       [] {
         QByteArray f = Plain();
         SetU32(f, 46, 300);
         return f;
       },
       false},
      {"truncated rows", [] { return Plain().chopped(3); }, false},
      {"size field 0",
       [] {
         Bmp b;
         b.width = 3;
         b.height = 2;
         b.colours = bmptest::Grey(256);
         b.rows = {{1, 2, 3}, {4, 5, 6}};
         b.writeSize = false;
         return b.Build();
       },
       true},
      {"size field smaller than the rows",
       [] {
         QByteArray f = Plain();
         SetU32(f, 2, 14 + 40 + 1024 + 1);
         return f;
       },
       true},
      {"RLE with neither size field nor image size",
       [] {
         Bmp b = Rle(QByteArray::fromHex("04010001"));
         b.writeSize = false;
         return b.Build();
       },
       false},
      {"no signature",
       [] {
         QByteArray f = Plain();
         f[0] = 'X';
         return f;
       },
       false},
      {"header size 56",
       [] {
         QByteArray f = Plain();
         SetU32(f, 14, 56);
         return f;
       },
       false},
      {"only the file header", [] { return Plain().left(14); }, false},
      {"empty", [] { return QByteArray(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDIB dib;
    ASSERT_TRUE(dib.Create(3, 5));
    *dib.GetPixelAddress(1, 1) = 42;
    QByteArray bytes = c.make();
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    const BOOL ok = dib.Load(&buf);
    EXPECT_EQ(bool(ok), c.loads);
    if (!ok) {
      EXPECT_EQ(dib.GetWidth(), 3);
      EXPECT_EQ(dib.GetHeight(), 5);
      EXPECT_EQ(*dib.GetPixelAddress(1, 1), 42);
      continue;
    }
    const QImage& img = dib.GetImage();
    EXPECT_EQ(img.width(), dib.GetWidth());
    QImage out(8, 8, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    dib.Draw(&p, 0, 0);
    dib.StretchDraw(&p, 0, 0, 8, 8, 0, 0, dib.GetWidth() + 5, dib.GetHeight() + 5);
    dib.ReplaceColor(1, 2);
    CDIB copy(dib);
    EXPECT_EQ(copy.GetWidth(), dib.GetWidth());
  }
}

TEST(DibBadFiles, IndexPastTheColourCountDrawsBlack) {
  Bmp b;
  b.width = 2;
  b.height = 1;
  b.colours = {qRgb(255, 255, 255), qRgb(200, 0, 0)};
  b.clrUsed = 2;
  b.rows = {{1, 250}};
  QByteArray bytes = b.Build();
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  CDIB dib;
  ASSERT_TRUE(dib.Load(&buf));
  EXPECT_EQ(bmptest::Px(dib.GetImage(), 0, 0), 0xC80000u);
  EXPECT_EQ(bmptest::Px(dib.GetImage(), 1, 0), 0u);
}

TEST(DibBadFiles, SizeFieldZeroIsRecomputedFromTheHeader) {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.colours = bmptest::Grey(256);
  b.rows = {{1, 2, 3}, {4, 5, 6}};
  b.writeSize = false;
  QByteArray bytes = b.Build();
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  CDIB dib;
  ASSERT_TRUE(dib.Load(&buf));
  EXPECT_EQ(dib.GetBitsSize(), 8u);
  EXPECT_EQ(*dib.GetPixelAddress(2, 1), 6);
}
