// Feeds arbitrary bytes to CDIB::Load from a file object, at offset 0 and behind a
// few bytes of other data, then decodes and draws what loaded and runs the pixel
// operations on it.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "tessel41/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int prefix : {0, 3}) {
    QByteArray bytes(prefix, '\x5A');
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    file.seek(prefix);
    CDIB dib;
    if (!dib.Load(&file)) continue;
    const QImage& img = dib.GetImage();
    if (img.isNull()) __builtin_trap();  // every layout that loads must draw
    {
      QImage target(40, 30, QImage::Format_RGB32);
      target.fill(Qt::white);
      QPainter p(&target);
      dib.Draw(&p, -3, -2, SRCCOPY);
      dib.StretchDraw(&p, 0, 0, 40, 30, 1, 1, dib.GetWidth(), dib.GetHeight(), SRCAND);
      dib.DrawRegion(&p, 5, 5, 20, 20, 2, 3, SRCPAINT);
      // Far-out destinations and sources, clipped away without overflow.
      dib.DrawRegion(&p, INT_MAX - 4, 0, 20, 20, -50, 0, SRCCOPY);
      dib.StretchDraw(&p, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, -7, 3, INT_MAX, SRCCOPY);
    }
    BYTE b = 0;
    dib.GetBitColorIndex(DWORD(dib.GetBitsSize()), &b);
    dib.ReplaceColor(1, 2);
    if (BYTE* px = dib.GetPixelAddress(dib.GetWidth() - 1, dib.GetHeight() - 1)) *px = 7;
    CDIB copy(dib);
    dib.CopyBits(&copy, 1, 1, 8, 8, 0, 0, 7);
  }
  return 0;
}
