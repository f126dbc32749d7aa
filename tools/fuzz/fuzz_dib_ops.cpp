// The bitmap library beyond the file loader. The first byte picks the area, the next
// bytes are parameters (coordinates, sizes, ids, palette entries) and what is left is
// a BMP file or resource:
//   0 resource bitmaps used in place (with and without the file header, at an odd address)
//   1 palettes made from a bitmap, their colour chart, nearest colours and bevel colours
//   2 MapColorsToPalette with a palette of any length and any entries
//   3 tiling a rectangle with an image
//   4 CDIBitmap: loads (resources found or not, files into its bitmap), draws, palettes
//   5 masked CStaticBitmap draws: any image and mask, on opaque and translucent targets,
//     must give exactly the pixels of the two raster-op blits they stand for
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tessel41/dib.h"
#include "tessel41/dibpal.h"
#include "tessel41/module.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

namespace {

// Reads parameters from the front of the input; zeros once it runs out.
class Params {
 public:
  Params(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  int Small() { return std::int8_t(Byte()); }  // -128 .. 127
  int Coord() {  // mostly near the image, sometimes far out
    const std::uint8_t kind = Byte();
    const std::int16_t v = std::int16_t(Byte() | (Byte() << 8));
    if (kind < 200) return v % 300;
    if (kind < 250) return v;
    return int(std::uint32_t(Byte()) << 24 | std::uint32_t(Byte()) << 16 |
               std::uint32_t(Byte()) << 8 | Byte());
  }
  DWORD Rop() {
    static const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, 0x00660046, 0x00330008, 0x12345678};
    return rops[Byte() % 6];
  }
  // Any two corners: QRect(x, y, w, h) itself overflows for far-out values.
  QRect Rect() {
    const int l = Coord(), t = Coord(), r = Coord(), b = Coord();
    return QRect(QPoint(l, t), QPoint(r, b));
  }
  QByteArray Rest() {
    const auto* p = reinterpret_cast<const char*>(m_data + m_at);
    const QByteArray out(p, qsizetype(m_size - m_at));
    m_at = m_size;
    return out;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

struct ResourceDib : CDIB {
  BOOL Use(const std::uint8_t* data, std::size_t size) { return UseResource({data, size}); }
};

bool LoadFile(CDIB& dib, QByteArray bytes) {
  QBuffer file(&bytes);
  file.open(QIODevice::ReadOnly);
  return dib.Load(&file);
}

// A bitmap to work on: the rest of the input as a file, else a small blank one whose
// indices and colours come from the parameters.
void MakeDib(CDIB& dib, Params& in, const QByteArray& rest) {
  if (LoadFile(dib, rest)) return;
  const int w = in.Byte() % 40, h = in.Byte() % 40;
  if (!dib.Create(w, h)) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (BYTE* p = dib.GetPixelAddress(x, y)) *p = BYTE(x * 7 + y * in.Small());
  RGBQUAD* t = dib.GetClrTabAddress();
  for (int i = 0; i < 256; i += 17) t[i] = RGBQUAD{in.Byte(), in.Byte(), in.Byte(), 0};
}

void Exercise(CDIB& dib, Params& in, QPainter& p) {
  dib.Draw(&p, in.Coord(), in.Coord(), in.Rop());
  dib.DrawRegion(&p, in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(),
                 in.Rop());
  dib.StretchDraw(&p, in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(),
                  in.Coord(), in.Coord(), in.Rop());
  BYTE b = 0;
  dib.GetBitColorIndex(DWORD(in.Coord()), &b);
  dib.ReplaceColor(in.Byte(), in.Byte());
  if (BYTE* px = dib.GetPixelAddress(in.Coord(), in.Coord())) *px = in.Byte();
  CDIB copy(dib);
  dib.CopyBits(&copy, in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(),
               in.Byte() & 1 ? 0xFFFFFFFFu : in.Byte());
  copy.Draw(&p, 0, 0);
}

void Resources(Params& in, QPainter& p) {
  const int shift = in.Byte() % 4;  // 1 to 3: the header at an odd address
  const bool keepFileHeader = in.Byte() & 1;
  QByteArray rest = in.Rest();
  if (!keepFileHeader && rest.size() >= 14 && rest.startsWith("BM")) rest.remove(0, 14);
  std::vector<std::uint8_t> mem(std::size_t(rest.size()) + 4);
  std::memcpy(mem.data() + shift, rest.constData(), std::size_t(rest.size()));
  ResourceDib dib;
  if (!dib.Use(mem.data() + shift, std::size_t(rest.size()))) return;
  if (dib.GetImage().isNull()) __builtin_trap();  // loaded but undrawable
  CDIBPal pal;
  pal.Create(&dib);
  Exercise(dib, in, p);
}

void Palettes(Params& in, QPainter& p) {
  const QRect rect = in.Rect();
  const BOOL background = in.Byte() & 1;
  const COLORREF cr = COLORREF(in.Byte() | in.Byte() << 8 | in.Byte() << 16 | in.Byte() << 24);
  const int index = in.Small();
  const bool nullStrip = in.Byte() & 1;
  CDIB dib;
  MakeDib(dib, in, in.Rest());
  CDIBPalEx pal;
  pal.Create(&dib);
  pal.GetNumColors();
  pal.Draw(&p, &rect, background);
  pal.GetNearestColor(cr);
  pal.GetColorFromIndex(index);
  pal.GetNearestPaletteIndex(cr);
  _COLORRANGE3D range{};
  pal.Get3DColors(nullStrip ? nullptr : &dib, &range);
  pal.SetSysPalColors();
}

void MapColours(Params& in, QPainter& p) {
  const int count = in.Byte() | ((in.Byte() & 1) << 8);  // 0 .. 511 entries
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * std::size_t(count + 1));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = WORD(count);
  for (int i = 0; i < count; ++i)
    log->palPalEntry[i] = PALETTEENTRY{in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  CPalette pal;
  const bool made = pal.CreatePalette(log);
  CDIB dib;
  MakeDib(dib, in, in.Rest());
  dib.MapColorsToPalette(made ? &pal : nullptr);
  dib.MapColorsToPalette(&pal);
  dib.Draw(&p, 0, 0);
}

void Tiling(Params& in, QPainter& p) {
  const QRect rect = in.Rect();
  CDIB dib;
  MakeDib(dib, in, in.Rest());
  dib.BitBltTile(&p, rect);
  dib.BitBltTile(nullptr, QRect(rect.topLeft() / 8, QSize(300, 300)));
}

void Bitmaps(Params& in, QPainter& p) {
  static const UINT ids[] = {131, 132, 133, 134, 135, 137, 139, 0, 4242, 0x10000 + 136};
  CDIBitmap bm;
  const QByteArray rest = in.Rest();
  Params ops(reinterpret_cast<const std::uint8_t*>(rest.constData()),
             std::size_t(std::min<qsizetype>(rest.size(), 64)));
  for (int step = 0; step < 24; ++step) {
    const QRect r = ops.Rect();
    const QPoint pt(ops.Coord(), ops.Coord());
    switch (ops.Byte() % 6) {
      case 0:
        bm.LoadDIBitmap(&tessel41::Module(), ids[ops.Byte() % 10]);
        break;
      case 1:  // a file into its bitmap, behind its back
        LoadFile(*bm.GetDIB(), rest.mid(64));
        break;
      case 2:
        bm.Draw(&p, &r, ops.Rop());
        break;
      case 3:
        bm.DrawRegion(&p, &r, &pt, ops.Rop());
        break;
      case 4:
        bm.ActivatePalette(&p);
        bm.GetPalette()->Draw(&p, &r);
        bm.DeactivatePalette(&p);
        break;
      case 5:
        bm.Draw(&p, nullptr);
        bm.DrawRegion(&p, nullptr, &pt);
        break;
    }
  }
}

void MaskedDraws(Params& in) {
  CStaticBitmap bm;
  bm.CreateVirtual(0, 1);  // no module: masked, with blank pictures to fill
  const QByteArray rest = in.Rest();
  const qsizetype half = rest.size() / 2;
  Params a(reinterpret_cast<const std::uint8_t*>(rest.constData()), std::size_t(half));
  Params b(reinterpret_cast<const std::uint8_t*>(rest.constData()) + half,
           std::size_t(rest.size() - half));
  MakeDib(*bm.GetImage(), a, rest.left(half));
  MakeDib(*bm.GetMask(), b, rest.mid(half));
  // A mask of black and white only, when asked, so that the one-blit form is reached.
  if (in.Byte() & 1) {
    CDIB* m = bm.GetMask();
    for (int y = 0; y < m->GetHeight(); ++y)
      for (int x = 0; x < m->GetWidth(); ++x)
        if (BYTE* px = m->GetPixelAddress(x, y)) *px = *px & 1 ? 255 : 0;
    CDIB* i = bm.GetImage();
    for (int y = 0; y < i->GetHeight() && y < m->GetHeight(); ++y)
      for (int x = 0; x < i->GetWidth() && x < m->GetWidth(); ++x)
        if (BYTE* px = i->GetPixelAddress(x, y))
          if (*m->GetPixelAddress(x, y) == 255) *px = 0;
  }
  const QPoint at(in.Small() % 48, in.Small() % 48);
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage ours(40, 30, f), two(40, 30, f);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) ours.setPixel(x, y, qRgb(x * 6, y * 8, 200 - x));
    two = ours.copy();
    {
      QPainter p(&ours);
      bm.Draw(at, &p);
    }
    {
      QPainter p(&two);
      bm.GetMask()->Draw(&p, at.x(), at.y(), SRCAND);
      bm.GetImage()->Draw(&p, at.x(), at.y(), SRCPAINT);
    }
    if (ours != two) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Params in(data + 1, size - 1);
  QImage target(64, 48, QImage::Format_RGB32);
  target.fill(Qt::white);
  QPainter p(&target);
  switch (data[0] % 6) {
    case 0:
      Resources(in, p);
      break;
    case 1:
      Palettes(in, p);
      break;
    case 2:
      MapColours(in, p);
      break;
    case 3:
      Tiling(in, p);
      break;
    case 4:
      Bitmaps(in, p);
      break;
    case 5:
      MaskedDraws(in);
      break;
  }
  return 0;
}
