// Damaged BMP files: each is either refused, leaving the previous image as it was, or
// loaded and drawn without reading or writing outside the loader's buffers (the suite
// runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <functional>
#include <vector>

#include "bmp_builder.h"
#include "tessel41/dib.h"

using bmptest::Bmp;

namespace {

// Overwrites four bytes in place, low byte first; b must already reach at + 4. Offsets count from
// the start of the file: 2 is the file size, 10 the pixel offset, 14 the header size, 18 the
// width, 22 the height, 30 the compression and 46 the colour count.
void SetU32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The bytes go into rawBits, so Build() stores them untouched and ignores rows. The data must not
// be empty, or Build() would fall back to the rows.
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

// A 2 x 2 16- or 32-bit file with masks after a header of the given size.
Bmp Masked(int bits, std::vector<std::uint32_t> masks, int header = 40) {
  Bmp b;
  b.width = 2;
  b.height = 2;
  b.bits = bits;
  b.compression = BI_BITFIELDS;
  b.masks = std::move(masks);
  b.headerSize = header;
  b.rows = {{1, 2}, {3, 4}};
  return b;
}

// A valid file of 14 + 40 + 1024 + 8 = 1086 bytes. Cases damage one thing in it, so a refusal can
// be traced to that change.
QByteArray Plain() {
  Bmp b;
  b.width = 4;
  b.height = 2;
  b.colours = bmptest::Grey(256);
  b.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  return b.Build();
}

// Plain() with another compression or bit count written into its header.
QByteArray Relabelled(std::uint32_t compression, int bits) {
  // Only the labels change: the table and the rows stay those of an 8-bit file. Offset 28 is the
  // low byte of the bit count, whose high byte is already 0.
  QByteArray f = Plain();
  SetU32(f, 30, compression);
  f[28] = char(bits);
  return f;
}

}  // namespace

TEST(DibBadFiles, RefusedOrDrawnSafely) {
  struct Case {
    const char* name;
    std::function<QByteArray()> make;
    bool loads;
  };
  // The RLE strings are read in byte pairs. In the first, ff05 is a run of 255 pixels in a row of
  // 4, 0000 ends the line and 0203 is a run of two. In the second, 0002ff0f moves 255 right and 15
  // up in a 4 x 2 picture, and more runs follow. In the third, 00ff announces 255 literal pixels
  // but five bytes follow. All of these are expected to load.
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
         // (2^31 - 1) squared is 2^62 - 2^32 + 1, which a 32-bit product would wrap to 1, making a
         // huge picture look tiny.
         QByteArray f = Plain();
         SetU32(f, 18, 0x7FFFFFFF);
         SetU32(f, 22, 0x7FFFFFFF);
         return f;
       },
       false},
      {"huge height",
       [] {
         // 40,000,000 rows of 4 bytes claim 160,000,000 bytes, while the file holds 8.
         QByteArray f = Plain();
         SetU32(f, 22, 40000000);
         return f;
       },
       false},
      {"negative height: top-down rows",
       [] {
         // The same 8 bytes stay valid with the sign flipped; the first stored row is now the top
         // one.
         QByteArray f = Plain();
         SetU32(f, 22, std::uint32_t(-2));
         return f;
       },
       true},
      {"top-down with rows cut off",
       [] {
         // Two rows of 4 bytes need 8, and 7 are left.
         QByteArray f = Plain();
         SetU32(f, 22, std::uint32_t(-2));
         return f.chopped(1);
       },
       false},
      {"height at the smallest int",
       [] {
         // This is -2147483648, whose positive counterpart does not fit in an int, so the height
         // cannot simply be negated.
         QByteArray f = Plain();
         SetU32(f, 22, 0x80000000u);
         return f;
       },
       false},
      {"top-down RLE8",
       [] {
         // The stream itself is sound, a run of four and then the end code, so the row order alone
         // is the reason for refusal.
         Bmp b = Rle(QByteArray::fromHex("04010001"));
         b.topDown = true;
         return b.Build();
       },
       false},
      {"masks at 8 bits",
       [] {
         QByteArray f = Relabelled(BI_BITFIELDS, 8);
         return f;
       },
       false},
      {"masks at 24 bits", [] { return Masked(24, {0xFF0000, 0xFF00, 0xFF}).Build(); }, false},
      {"a zero mask", [] { return Masked(16, {0xF800, 0, 0x1F}).Build(); }, false},
      {"a mask with a gap", [] { return Masked(16, {0xF00F, 0x07E0, 0x1F}).Build(); }, false},
      {"a mask past the 16-bit pixel",
       [] { return Masked(16, {0x1F0000, 0x07E0, 0x1F}).Build(); }, false},
      {"masks cut off", [] { return Masked(16, {0xF800, 0x07E0, 0x1F}).Build().left(14 + 46); },
       false},
      {"RLE8 at 4 bits", [] { return Relabelled(BI_RLE8, 4); }, false},
      {"RLE4 at 8 bits", [] { return Relabelled(BI_RLE4, 8); }, false},
      {"JPEG data", [] { return Relabelled(4, 8); }, false},
      {"PNG data", [] { return Relabelled(5, 8); }, false},
      {"alpha bit fields", [] { return Relabelled(6, 32); }, false},
      {"2 bits per pixel", [] { return Relabelled(BI_RGB, 2); }, false},
      {"0 bits per pixel", [] { return Relabelled(BI_RGB, 0); }, false},
      {"124-byte header cut off",
       [] { return Masked(32, {0xFF0000, 0xFF00, 0xFF}, 124).Build().left(14 + 80); }, false},
      {"108-byte header cut off",
       [] { return Masked(32, {0xFF0000, 0xFF00, 0xFF}, 108).Build().left(14 + 107); }, false},
      {"pixel offset inside the header",
       [] {
         QByteArray f = Plain();
         SetU32(f, 10, 30);
         return f;
       },
       false},
      {"pixel offset inside the masks",
       [] {
         // The masks occupy bytes 54 to 65, so 58 points at the second one.
         QByteArray f = Masked(16, {0xF800, 0x07E0, 0x1F}).Build();
         SetU32(f, 10, 14 + 44);
         return f;
       },
       false},
      {"pixel offset inside a 124-byte header",
       [] {
         // The longer header ends at byte 138, and 114 lies inside it.
         QByteArray f = Masked(32, {0xFF0000, 0xFF00, 0xFF}, 124).Build();
         SetU32(f, 10, 14 + 100);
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
         // Leaves 100 of the table's 1024 bytes, which is 25 entries.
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
         // The field leaves room for one byte of pixels although all eight are there, and the file
         // is still expected to load.
         QByteArray f = Plain();
         SetU32(f, 2, 14 + 40 + 1024 + 1);
         return f;
       },
       true},
      {"RLE with neither size field nor image size",
       [] {
         // Width and height do not give the length of RLE data, and Build() writes 0 as the image
         // size. With the file size 0 as well, no field tells how much to read.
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
    // The earlier image is 3 x 5 with one marked pixel. No case has that size, so a refused load
    // that touched the image would show.
    ASSERT_TRUE(dib.Create(3, 5));
    *dib.GetPixelAddress(1, 1) = 42;
    // QBuffer keeps a pointer to this array, so it is declared first and outlives the buffer.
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
    // Whatever loads draws: no layout loads and then shows nothing.
    const QImage& img = dib.GetImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), dib.GetWidth());
    QImage out(8, 8, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    dib.Draw(&p, 0, 0);
    // The source rectangle reaches 5 pixels past the image both ways, to exercise clipping.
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
  // Neither entry is black, so the 0 expected below cannot come from falling back to the first or
  // the last entry.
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
  // Three 8-bit pixels are padded to a 4-byte row, and two rows make 8.
  EXPECT_EQ(dib.GetBitsSize(), 8u);
  // The last pixel of the bottom row, which is stored first in the file.
  EXPECT_EQ(*dib.GetPixelAddress(2, 1), 6);
}
