// The product palette, bevel colours and edges, the shared theme objects, the discs
// and CStaticBitmap, and the look library's own artwork.
#include "tessel41/theme.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <cstring>
#include <limits>

#include "tessel41/dib.h"
#include "tessel41/dibpal.h"
#include "tessel41/module.h"
#include "tessel41/staticbitmap.h"

namespace {

std::uint32_t Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }
std::uint32_t Rgb(int r, int g, int b) { return std::uint32_t(r << 16 | g << 8 | b); }
std::uint32_t Entry(int index) {
  const COLORREF c = QelGetPalette()->GetColorFromIndex(index);
  return Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

TEST(Theme, ProductPaletteEntries) {
  CDIBPalEx* pal = QelGetPalette();
  ASSERT_EQ(pal->GetNumColors(), 256);
  struct Named {
    int index;
    int r, g, b;
  };
  const Named named[] = {
      {0, 0, 0, 0},         {1, 128, 0, 0},      {7, 192, 192, 192},   {8, 112, 143, 112},
      {9, 184, 200, 184},   {14, 255, 255, 231}, {42, 223, 180, 122},  {201, 42, 0, 0},
      {214, 222, 198, 148}, {217, 132, 99, 48},  {246, 220, 228, 220}, {247, 160, 160, 164},
      {248, 128, 128, 128}, {249, 255, 0, 0},    {252, 0, 0, 255},     {255, 255, 255, 255},
  };
  for (const Named& n : named) EXPECT_EQ(Entry(n.index), Rgb(n.r, n.g, n.b)) << "entry " << n.index;
  EXPECT_EQ(QelGetBackGndColor(), 0x0294C6DEu);
  EXPECT_EQ(QelResolveColor(QelGetBackGndColor()), QColor(222, 198, 148));
  EXPECT_EQ(QelResolveColor(PALETTEINDEX(217)), QColor(132, 99, 48));
  EXPECT_EQ(QelResolveColor(RGB(1, 2, 3)), QColor(1, 2, 3));
  EXPECT_EQ(QelGetBackGndBrush()->color(), QColor(222, 198, 148));
  EXPECT_EQ(pal->GetNearestColor(RGB(221, 199, 147)), RGB(222, 198, 148));
  EXPECT_EQ(pal->GetColorFromIndex(256), 0u);
}

TEST(Theme, ShadingIsPaletteIndices) {
  const _COLORRANGE3D* s = QelGet3DShading();
  EXPECT_EQ(s->crShadow, PALETTEINDEX(201));
  EXPECT_EQ(s->crDarkShadow, PALETTEINDEX(0));
  EXPECT_EQ(s->crHighlight, PALETTEINDEX(14));
  EXPECT_EQ(s->crLight, PALETTEINDEX(42));

  // Without a usable strip: the palette's nearest colours as plain RGB.
  _COLORRANGE3D c{};
  QelGetPalette()->Get3DColors(nullptr, &c);
  EXPECT_EQ(c.crShadow, QelGetPalette()->GetNearestColor(RGB(96, 96, 96)));
  EXPECT_EQ(c.crShadow, RGB(96, 96, 96));  // the artwork carries that grey exactly
  EXPECT_EQ(c.crDarkShadow, RGB(0, 0, 0));
  EXPECT_EQ(c.crHighlight, RGB(223, 223, 223));
  EXPECT_EQ(c.crLight, RGB(192, 192, 192));
  CDIB compressed;
  ASSERT_TRUE(compressed.Load(&tessel41::Module(), 137));  // RLE8
  _COLORRANGE3D d{};
  QelGetPalette()->Get3DColors(&compressed, &d);
  EXPECT_EQ(d.crShadow, c.crShadow);
}

TEST(Theme, GettersReturnTheSameObjectsAndShareTheArtworkPalette) {
  EXPECT_EQ(QelGetLightDIB(), QelGetLightDIB());
  EXPECT_EQ(QelGetDarkDIB(), QelGetDarkDIB());
  EXPECT_EQ(QelGetToolbarDIB(), QelGetToolbarDIB());
  EXPECT_EQ(QelGetPalette(), QelGetPalette());
  EXPECT_EQ(QelGet3DShading(), QelGet3DShading());
  EXPECT_EQ(QelGetRedNipple(), QelGetRedNipple());
  EXPECT_EQ(QelGetBlueNipple(), QelGetBlueNipple());
  EXPECT_EQ(QelGetBackGndBrush(), QelGetBackGndBrush());
  const BYTE* bits = QelGetLightDIB()->GetBitsAddress();
  QelGetLightDIB();
  EXPECT_EQ(QelGetLightDIB()->GetBitsAddress(), bits);  // not loaded again

  struct Art {
    CDIB* dib;
    int w, h;
  };
  const Art art[] = {
      {QelGetLightDIB(), 646, 121}, {QelGetDarkDIB(), 622, 118}, {QelGetToolbarDIB(), 630, 84}};
  const RGBQUAD* product = static_cast<const CDIB*>(QelGetLightDIB())->GetClrTabAddress();
  for (const Art& a : art) {
    EXPECT_EQ(a.dib->GetWidth(), a.w);
    EXPECT_EQ(a.dib->GetHeight(), a.h);
    EXPECT_EQ(a.dib->GetBitmapInfoAddress()->bmiHeader.biBitCount, 8);
  }
  // Every bitmap of the look library: 8 bits, the same 256 colours; 137 and 139 RLE8.
  for (UINT id = 131; id <= 139; ++id) {
    CDIB dib;
    ASSERT_TRUE(dib.Load(&tessel41::Module(), id)) << id;
    EXPECT_EQ(dib.GetBitmapInfoAddress()->bmiHeader.biBitCount, 8) << id;
    EXPECT_EQ(dib.GetCompressionType(), (id == 137 || id == 139) ? BI_RLE8 : BI_RGB) << id;
    ASSERT_EQ(dib.GetNumClrEntries(), 256) << id;
    EXPECT_EQ(std::memcmp(static_cast<const CDIB&>(dib).GetClrTabAddress(), product, 1024), 0)
        << id;
    if (id >= 135) {
      EXPECT_EQ(dib.GetWidth(), 15) << id;
      EXPECT_EQ(dib.GetHeight(), 15) << id;
    }
  }
  CDIB strip;
  ASSERT_TRUE(strip.Load(&tessel41::Module(), 134));
  ASSERT_EQ(strip.GetWidth(), 4);
  const int indices[] = {42, 14, 201, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*strip.GetPixelAddress(i, 0), indices[i]);
}

TEST(Theme, ActivatePaletteAndSelectBack) {
  QImage img(4, 4, QImage::Format_RGB32);
  QPainter p(&img);
  CPalette* before = GetCurrentPalette(&p);
  CPalette* old = QelActivatePalette(&p);
  EXPECT_EQ(old, before);
  EXPECT_EQ(GetCurrentPalette(&p), QelGetPalette());
  SelectPalette(&p, old, FALSE);
  EXPECT_EQ(GetCurrentPalette(&p), before);
  EXPECT_FALSE(QelGetPalette()->SetSysPalColors());
  EXPECT_EQ(QelGetPalette()->GetNumColors(), 256);
}

TEST(Theme, PaletteChartCells) {
  QImage img(170, 170, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  {
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    const QRect r(0, 0, 160, 160);
    QelGetPalette()->Draw(&p, &r, FALSE);
  }
  // Cell 16 r + c covers about (10c .. 10c + 10, 10r .. 10r + 10).
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      ASSERT_EQ(Px(img, 10 * c + 5, 10 * r + 5), Entry(16 * r + c)) << r << "," << c;
  EXPECT_EQ(Px(img, 158, 158), Entry(255));
  EXPECT_EQ(Px(img, 165, 165), Rgb(255, 0, 255));

  // A chart as large as coordinates go: the first cell covers the whole image.
  {
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    const QRect huge(0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    QelGetPalette()->Draw(&p, &huge, FALSE);
  }
  EXPECT_EQ(Px(img, 0, 0), Entry(0));
  EXPECT_EQ(Px(img, 169, 169), Entry(0));
}

namespace {
// Draws an edge on a 20 x 20 magenta image and returns it.
QImage Edge(UINT type, int count, BOOL inner) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  QPainter p(&img);
  const QRect r(0, 0, 20, 20);
  EXPECT_TRUE(CPaintDCEx::DrawColorEdge(&p, &r, type, count, QelGet3DShading(), inner));
  return img;
}
}  // namespace

TEST(Theme, ColourEdgeRings) {
  const std::uint32_t S = Entry(201), D = Entry(0), H = Entry(14), L = Entry(42),
                      M = Rgb(255, 0, 255);
  struct Ring {
    int inset;
    std::uint32_t topLeft, bottomRight;
  };
  struct Case {
    UINT type;
    int count;
    BOOL inner;
    std::vector<Ring> rings;
    int untouchedFrom;
  };
  const Case cases[] = {
      {EDGE_RAISED, 2, 0, {{0, H, S}, {1, H, S}}, 2},
      {EDGE_SUNKEN, 1, 0, {{0, S, H}}, 1},
      {EDGE_SUNKEN, 1, 1, {{0, S, H}, {1, D, L}}, 2},
      {EDGE_SUNKEN, 2, 0, {{0, S, H}, {1, S, H}, {2, D, L}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " count " << c.count);
    const QImage img = Edge(c.type, c.count, c.inner);
    for (const Ring& r : c.rings) {
      const int a = r.inset, b = 19 - r.inset;
      EXPECT_EQ(Px(img, 10, a), r.topLeft);      // top
      EXPECT_EQ(Px(img, a, 10), r.topLeft);      // left
      EXPECT_EQ(Px(img, a, b), r.topLeft);       // lower-left corner: the first pen
      EXPECT_EQ(Px(img, 10, b), r.bottomRight);  // bottom
      EXPECT_EQ(Px(img, b, 10), r.bottomRight);  // right
      EXPECT_EQ(Px(img, b, a), r.bottomRight);   // upper-right corner: the second pen
    }
    EXPECT_EQ(Px(img, c.untouchedFrom, 10), M);
    EXPECT_EQ(Px(img, 10, 10), M);
  }

  // Etched: the shadow outline at (0, 0, 19, 19), the highlight one at (1, 1, 20, 20).
  for (int count : {1, 5}) {
    const QImage e = Edge(EDGE_ETCHED, count, 0);
    EXPECT_EQ(Px(e, 0, 0), S);
    EXPECT_EQ(Px(e, 18, 0), S);
    EXPECT_EQ(Px(e, 0, 18), S);
    EXPECT_EQ(Px(e, 1, 1), H);
    EXPECT_EQ(Px(e, 19, 19), H);
    EXPECT_EQ(Px(e, 19, 10), H);
    EXPECT_EQ(Px(e, 10, 19), H);
    EXPECT_EQ(Px(e, 2, 10), M);
  }
  // Any other type draws nothing and still succeeds.
  const QImage none = Edge(7, 2, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Px(none, x, y), M);
}

TEST(Theme, MaskedDiscLeavesItsSurroundings) {
  CStaticBitmap* discs[] = {QelGetRedNipple(), QelGetGreenNipple(), QelGetYellowNipple(),
                            QelGetBlueNipple()};
  for (CStaticBitmap* d : discs) {
    ASSERT_EQ(d->GetWidth(), 15);
    ASSERT_EQ(d->GetHeight(), 15);
    EXPECT_TRUE(d->IsMasked());
  }
  QImage before(25, 25, QImage::Format_RGB32);
  {
    QPainter p(&before);
    QelGetLightDIB()->BitBltTile(&p, before.rect());
  }
  for (int i = 0; i < 4; ++i) {
    QImage img = before.copy();
    {
      QPainter p(&img);
      discs[i]->Draw(QPoint(5, 5), &p);
    }
    int inside = 0;
    const CDIB* image = discs[i]->GetImage();
    const QImage& pic = image->GetImage();
    const QImage& mask = discs[i]->GetMask()->GetImage();
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) {
        const bool in = x >= 5 && y >= 5 && x < 20 && y < 20 && Px(mask, x - 5, y - 5) == 0;
        if (in) {
          ++inside;
          ASSERT_EQ(Px(img, x, y), Px(pic, x - 5, y - 5)) << i << ": " << x << "," << y;
        } else {
          ASSERT_EQ(Px(img, x, y), Px(before, x, y)) << i << ": " << x << "," << y;
        }
      }
    EXPECT_GT(inside, 120);  // a disc, not a speck
  }
  // Each disc has its own colour: red, green, yellow, blue at the centre.
  auto centre = [&](CStaticBitmap* d) { return QColor(d->GetImage()->GetImage().pixel(7, 8)); };
  EXPECT_GT(centre(discs[0]).red(), 2 * centre(discs[0]).green());
  EXPECT_GT(centre(discs[1]).green(), 2 * centre(discs[1]).red());
  EXPECT_GT(centre(discs[2]).green(), 2 * centre(discs[2]).blue());
  EXPECT_GT(centre(discs[2]).red(), 2 * centre(discs[2]).blue());
  EXPECT_GT(centre(discs[3]).blue(), 2 * centre(discs[3]).red());
}

TEST(Theme, StaticBitmapPaintsItsDialogItemCentred) {
  QWidget dialog;
  dialog.resize(60, 40);
  dialog.setAutoFillBackground(true);
  QPalette pal;
  pal.setColor(QPalette::Window, Qt::magenta);
  dialog.setPalette(pal);
  auto* item = new QLabel(QStringLiteral("text"), &dialog);
  item->setProperty("controlId", 1040);
  item->setGeometry(10, 5, 30, 25);

  CStaticBitmap sb;
  {
    tessel41::ResourceModuleScope scope(&tessel41::Module());
    ASSERT_TRUE(sb.CreateFromDlgItem(1040, &dialog, 136, 137));  // green disc with mask
  }
  CStaticBitmap other;
  EXPECT_FALSE(other.CreateFromDlgItem(1041, &dialog, 136, 137));  // no such item
  EXPECT_EQ(sb.GetSafeHwnd(), item);
  sb.SetPalette(QelGetPalette());
  const QImage shot = dialog.grab().toImage();
  // The picture sits at ((30 - 15) / 2, (25 - 15) / 2) inside the item; outside the
  // disc the dialog's own background stays.
  const QImage& pic = sb.GetImage()->GetImage();
  EXPECT_EQ(Px(shot, 10 + 7 + 7, 5 + 5 + 7), Px(pic, 7, 7));
  EXPECT_EQ(Px(shot, 10 + 7, 5 + 5), Rgb(255, 0, 255));
  EXPECT_EQ(Px(shot, 12, 7), Rgb(255, 0, 255));

  // Without a mask the picture is copied whole; a missing bitmap stays blank 16 x 16.
  CStaticBitmap plain;
  EXPECT_TRUE(plain.CreateVirtual(4711, 0));
  EXPECT_FALSE(plain.IsMasked());
  EXPECT_EQ(plain.GetWidth(), 16);
  plain.SetBackGndColor(RGB(1, 2, 3));
  EXPECT_EQ(plain.GetBackGndColor(), RGB(1, 2, 3));
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    plain.Draw(QPoint(2, 2), &p);
  }
  EXPECT_EQ(Px(img, 2, 2), 0u);
  EXPECT_EQ(Px(img, 17, 17), 0u);
  EXPECT_EQ(Px(img, 18, 18), Rgb(255, 255, 255));
}

// A masked draw gives exactly the pixels of its two raster-op blits (mask with SRCAND,
// then image with SRCPAINT), whichever way it is drawn: the discs on opaque and
// translucent-capable targets, at the edges, after a change to the picture, and a pair
// whose mask is not purely black and white.
TEST(Theme, MaskedDrawMatchesTheTwoRasterOpBlits) {
  auto background = [](QImage::Format format) {
    QImage img(24, 20, format);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 10, y * 12, 255 - x * 5));
    return img;
  };
  auto expectSame = [&](CStaticBitmap* d, const char* what) {
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
      for (QPoint at : {QPoint(3, 2), QPoint(-6, -4), QPoint(15, 12)}) {
        QImage ours = background(format), two = background(format);
        {
          QPainter p(&ours);
          d->Draw(at, &p);
          d->Draw(at + QPoint(1, 0), &p);
        }
        {
          QPainter p(&two);
          for (QPoint q : {at, at + QPoint(1, 0)}) {
            d->GetMask()->Draw(&p, q.x(), q.y(), SRCAND);
            d->GetImage()->Draw(&p, q.x(), q.y(), SRCPAINT);
          }
        }
        for (int y = 0; y < ours.height(); ++y)
          for (int x = 0; x < ours.width(); ++x)
            ASSERT_EQ(ours.pixel(x, y), two.pixel(x, y))
                << what << " format " << format << " at " << at.x() << "," << at.y() << ": "
                << x << "," << y;
      }
  };
  for (CStaticBitmap* d : {QelGetRedNipple(), QelGetGreenNipple(), QelGetYellowNipple(),
                           QelGetBlueNipple()})
    expectSame(d, "disc");

  CStaticBitmap masked;
  {
    tessel41::ResourceModuleScope scope(&tessel41::Module());
    ASSERT_TRUE(masked.CreateVirtual(138, 137));  // the red disc, drawn, then changed
  }
  expectSame(&masked, "disc before the change");
  *masked.GetImage()->GetPixelAddress(7, 7) = 0;  // another colour inside
  expectSame(&masked, "image changed inside the disc");
  *masked.GetImage()->GetPixelAddress(0, 0) = 255;  // colour outside the disc
  expectSame(&masked, "colour outside the disc");
  // The mask is stored RLE8: remake it uncompressed (grey ramp: 0 black, 255 white).
  const QImage disc = masked.GetMask()->GetImage().copy();
  ASSERT_TRUE(masked.GetMask()->Create(15, 15));
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      *masked.GetMask()->GetPixelAddress(x, y) = Px(disc, x, y) == 0 ? 0 : 255;
  *masked.GetImage()->GetPixelAddress(0, 0) = 0;
  expectSame(&masked, "mask remade");
  *masked.GetMask()->GetPixelAddress(7, 8) = 255;  // a hole in the mask
  expectSame(&masked, "hole in the mask");
  *masked.GetMask()->GetPixelAddress(7, 9) = 128;  // a grey pixel
  expectSame(&masked, "grey in the mask");
}
