// Pixel layouts beyond the plain 40-byte bottom-up file: 16/32-bit images with masks,
// the 108- and 124-byte headers and top-down rows. Each file is loaded from a file
// object and, where it is a valid resource (40-byte header, bottom-up), in place from
// resource bytes too; both must draw exactly the colours the file encodes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <limits>
#include <vector>

#include "bmp_builder.h"
#include "tessel41/dib.h"
#include "tessel41/module.h"

using bmptest::Bmp;
using bmptest::Px;

namespace {

// Reaches the in-place resource path with bytes of our own.
struct ResourceDib : CDIB {
  BOOL Use(const QByteArray& bytes) {
    return UseResource({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size())});
  }
};

bool LoadBytes(CDIB& dib, const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buf(&copy);
  buf.open(QIODevice::ReadOnly);
  return dib.Load(&buf);
}

const std::vector<std::uint32_t> k565 = {0xF800, 0x07E0, 0x001F};
const std::vector<std::uint32_t> k555 = {0x7C00, 0x03E0, 0x001F};
const std::vector<QRgb> kFour = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                 qRgb(255, 255, 255)};

struct Layout {
  const char* name;
  int header;  // 40, 108, 124
  int bits;
  std::uint32_t compression;
  std::vector<std::uint32_t> masks;
  bool topDown;
  std::vector<QRgb> colours;
  std::vector<std::vector<int>> rows;        // as stored values, top row first
  std::vector<std::vector<std::uint32_t>> expected;  // 0xRRGGBB, top row first
};

Bmp Build(const Layout& l) {
  Bmp b;
  b.headerSize = l.header;
  b.bits = l.bits;
  b.compression = l.compression;
  b.masks = l.masks;
  b.topDown = l.topDown;
  b.colours = l.colours;
  b.clrUsed = std::uint32_t(l.colours.size());
  b.rows = l.rows;
  b.width = int(l.rows[0].size());
  b.height = int(l.rows.size());
  return b;
}

// 16-bit 0x8410 in 5-6-5 is (16, 32, 16); 5- and 6-bit fields widen by repeating
// their bits: 16 -> 132 (0x84), 32 -> 130 (0x82).
const Layout kLayouts[] = {
    {"16-bit 5-6-5 with masks", 40, 16, BI_BITFIELDS, k565, false, {},
     {{0xF800, 0x07E0}, {0x001F, 0x8410}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0x848284}}},
    {"16-bit 5-5-5 with masks", 40, 16, BI_BITFIELDS, k555, false, {},
     {{0x7C00, 0x03E0}, {0x001F, 0x4210}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0x848484}}},
    {"16-bit without masks is 5-5-5", 40, 16, BI_RGB, {}, false, {},
     {{0x7C00, 0x03E0}, {0x001F, 0x4210}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0x848484}}},
    {"32-bit with masks in blue-green-red order", 40, 32, BI_BITFIELDS,
     {0x000000FF, 0x0000FF00, 0x00FF0000}, false, {},
     {{0x00123456, int(0xFF000000)}, {0x00FFFFFF, 0x00000080}},
     {{0x563412, 0x000000}, {0xFFFFFF, 0x800000}}},
    {"32-bit 10-10-10 keeps the top 8 bits", 40, 32, BI_BITFIELDS,
     {0x3FF00000, 0x000FFC00, 0x000003FF}, false, {},
     {{0x3FF00000, 0x000FFC00}, {0x000003FF, 0x20080200}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0x808080}}},
    {"108-byte header, 32-bit with alpha mask", 108, 32, BI_BITFIELDS,
     {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, false, {},
     {{int(0x80112233), 0x00445566}, {int(0xFF778899), 0x00000000}},
     {{0x112233, 0x445566}, {0x778899, 0x000000}}},
    {"124-byte header, 16-bit 5-6-5", 124, 16, BI_BITFIELDS, k565, false, {},
     {{0xF800, 0x07E0}, {0x001F, 0x8410}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0x848284}}},
    {"124-byte header, 8-bit with colour table", 124, 8, BI_RGB, {}, false, kFour,
     {{0, 1}, {2, 3}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}},
    {"124-byte header, 32-bit without masks ignores the header's masks", 124, 32, BI_RGB,
     {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, false, {},
     {{0x00123456, 0x00ABCDEF}},
     {{0x123456, 0xABCDEF}}},
    {"top-down 8-bit", 40, 8, BI_RGB, {}, true, kFour,
     {{0, 1}, {2, 3}, {3, 0}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}, {0xFFFFFF, 0xFF0000}}},
    {"top-down 1-bit", 40, 1, BI_RGB, {}, true, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
     {{1, 0, 1}, {0, 1, 0}},
     {{0xFFFFFF, 0, 0xFFFFFF}, {0, 0xFFFFFF, 0}}},
    {"top-down 24-bit, 124-byte header", 124, 24, BI_RGB, {}, true, {},
     {{0x112233, 0x445566}, {0x778899, 0xAABBCC}},
     {{0x112233, 0x445566}, {0x778899, 0xAABBCC}}},
    {"top-down 16-bit with masks", 40, 16, BI_BITFIELDS, k565, true, {},
     {{0xF800, 0x07E0}, {0x001F, 0x8410}},
     {{0xFF0000, 0x00FF00}, {0x0000FF, 0x848284}}},
};

void ExpectPixels(CDIB& dib, const Layout& l) {
  const int w = int(l.rows[0].size()), h = int(l.rows.size());
  ASSERT_EQ(dib.GetWidth(), w);
  ASSERT_EQ(dib.GetHeight(), h);  // bottom-up from here on
  const auto& hdr = dib.GetBitmapInfoAddress()->bmiHeader;
  EXPECT_EQ(hdr.biSize, 40u);
  if (l.compression == BI_BITFIELDS) {
    EXPECT_EQ(dib.GetNumClrEntries(), 0);
    const auto* m = reinterpret_cast<const std::uint32_t*>(dib.GetClrTabAddress());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i], l.masks[std::size_t(i)]);
  }
  // Drawn one to one at (1, 1) over a filled canvas.
  QImage out(w + 2, h + 2, QImage::Format_RGB32);
  out.fill(qRgb(1, 2, 3));
  {
    QPainter p(&out);
    dib.Draw(&p, 1, 1);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(Px(out, x + 1, y + 1), l.expected[std::size_t(y)][std::size_t(x)])
          << "pixel " << x << "," << y;
      if (l.bits == 8) {  // pixel operations see the same rows
        EXPECT_EQ(*dib.GetPixelAddress(x, y), l.rows[std::size_t(y)][std::size_t(x)]);
      }
    }
  EXPECT_EQ(Px(out, 0, 0), 0x010203u);
  EXPECT_EQ(Px(out, w + 1, h + 1), 0x010203u);
}

}  // namespace

TEST(DibLayouts, DrawExactlyWhatTheFileEncodes) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    const QByteArray file = Build(l).Build();
    CDIB dib;
    ASSERT_TRUE(LoadBytes(dib, file));
    ExpectPixels(dib, l);
    if (l.header == 40 && !l.topDown) {
      ResourceDib res;
      ASSERT_TRUE(res.Use(file));
      EXPECT_TRUE(res.IsResourceBacked());
      ExpectPixels(res, l);
    }
  }
}

// What a resource may not be, though a file may: used in place, it cannot be turned
// over or rewritten.
TEST(DibLayouts, ResourcesMustBeBottomUpWith40ByteHeaders) {
  Layout topDown = kLayouts[0];
  topDown.topDown = true;
  Layout v5 = kLayouts[6];
  Bmp withTable = Build(kLayouts[0]);
  withTable.colours = kFour;  // a colour table behind the masks
  withTable.clrUsed = 4;
  for (const QByteArray& bytes : {Build(topDown).Build(), Build(v5).Build(), withTable.Build()}) {
    ResourceDib res;
    EXPECT_FALSE(res.Use(bytes));
    EXPECT_EQ(res.GetBitmapInfoAddress(), nullptr);
    CDIB file;  // each of them is a good file
    EXPECT_TRUE(LoadBytes(file, bytes));
    EXPECT_FALSE(file.GetImage().isNull());
  }
}

// A failed reload leaves the bitmap not loaded: it draws nothing and its palette is
// gone, so neither the earlier picture nor its palette shows by mistake.
TEST(DibLayouts, FailedReloadLeavesTheBitmapNotLoaded) {
  const platform::Module& module = tessel41::Module();
  CDIBitmap bm;
  ASSERT_TRUE(bm.LoadDIBitmap(&module, 135));
  ASSERT_TRUE(bm.IsLoaded());
  EXPECT_FALSE(bm.LoadDIBitmap(&module, 4242));
  EXPECT_FALSE(bm.IsLoaded());
  EXPECT_EQ(bm.GetPalette()->GetNumColors(), 0);
  QImage out(40, 40, QImage::Format_RGB32);
  out.fill(qRgb(1, 2, 3));
  {
    QPainter p(&out);
    const QRect r(0, 0, 40, 40);
    const QPoint src(0, 0);
    bm.Draw(&p, &r);
    bm.DrawRegion(&p, &r, &src);
  }
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Px(out, x, y), 0x010203u) << x << "," << y;
  // ...and loads again afterwards.
  ASSERT_TRUE(bm.LoadDIBitmap(&module, 135));
  EXPECT_TRUE(bm.IsLoaded());
  EXPECT_EQ(bm.GetPalette()->GetNumColors(), 256);
}

// Rectangles from one end of the int range to the other (QRect's own width() overflows
// for them): tiling, the bitmap's tiles and region and the palette chart draw what
// lands on the device and nothing else.
TEST(DibLayouts, RectanglesSpanningTheIntRange) {
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const QRect all(QPoint(lo, lo), QPoint(hi, hi));
  const platform::Module& module = tessel41::Module();
  CDIBitmap bm;
  ASSERT_TRUE(bm.LoadDIBitmap(&module, 135));  // a 15 x 15 disc, black corners
  CDIB tile;
  ASSERT_TRUE(tile.Create(4, 4));
  tile.GetClrTabAddress()[0] = RGBQUAD{30, 20, 10, 0};
  QImage out(20, 20, QImage::Format_RGB32);
  out.fill(qRgb(1, 2, 3));
  QPainter p(&out);
  tile.BitBltTile(&p, all);
  tile.BitBltTile(nullptr, QRect(QPoint(hi - 5, hi - 5), QPoint(hi, hi)));
  EXPECT_EQ(Px(out, 19, 19), 0x0A141Eu);
  const QPoint src(0, 0);
  bm.DrawRegion(&p, &all, &src);
  bm.Draw(&p, &all);
  EXPECT_EQ(Px(out, 0, 0), 0u);
  EXPECT_EQ(Px(out, 15, 15), 0u);  // the second row and column of tiles
  bm.GetPalette()->Draw(&p, &all);
}
