#pragma once
// Small helpers of the control tests: grabbing widgets, solid textures, colours.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <memory>

#include "tessel41/dib.h"
#include "tessel41/theme.h"

namespace ctltest {

inline QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// With VL_SCREENSHOT_DIR set, the test leaves its grab there to be looked at.
inline void SaveShot(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// An 8 x 8 texture of one grey (a new CDIB's colour table is a grey ramp).
inline std::unique_ptr<CDIB> SolidDIB(BYTE grey) {
  auto dib = std::make_unique<CDIB>();
  dib->Create(8, 8);
  std::memset(dib->GetBitsAddress(), grey, dib->GetBitsSize());
  return dib;
}

inline QRgb Rgb(COLORREF cr) { return QelResolveColor(cr).rgb() | 0xFF000000u; }
inline QRgb Px(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// Bounding box of the pixels of one exact colour inside an area; null when none.
inline QRect BoxOf(const QImage& image, QRgb colour, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Px(image, x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

// Bounding box of the dark (text) pixels inside an area: antialiased text has few
// pixels of its exact colour, but all of its strokes are dark.
inline QRect InkBox(const QImage& image, const QRect& area, int maxGrey = 110) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) <= maxGrey) box |= QRect(x, y, 1, 1);
  return box;
}

inline bool Activate(QWidget* w) {
  w->show();
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

}  // namespace ctltest
