#pragma once
// How readable a drawn text is: colour contrast as the readability guidelines reckon
// it, and how much of a caption's letters stand on a dark edge.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <cmath>

namespace vltest {

// Relative luminance (0 black to 1 white).
inline double Luminance(QRgb c) {
  const auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// Contrast of two colours: 1 (none) to 21.
inline double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How much of a caption's letters has a dark edge: of the steps out of a letter's
// core (its own colour) left, right, up and down, the share that meets, within three
// pixels, one at most half as bright as the ground (the same picture without the
// caption) there.
inline double DarkEdgeShare(const QImage& image, const QImage& ground, const QRect& area, QRgb core) {
  int steps = 0, dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != core) continue;
      for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
        const QPoint next(x + d.x(), y + d.y());
        if (!area.contains(next) || image.pixel(next) == core) continue;
        ++steps;
        for (int i = 1; i <= 3; ++i) {
          const QPoint p(x + i * d.x(), y + i * d.y());
          if (!area.contains(p) || image.pixel(p) == core) break;
          if (Luminance(image.pixel(p)) <= 0.5 * Luminance(ground.pixel(p))) {
            ++dark;
            break;
          }
        }
      }
    }
  return steps ? double(dark) / steps : 0;
}

}  // namespace vltest
