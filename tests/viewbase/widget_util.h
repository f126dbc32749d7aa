#pragma once
// Shared helpers of the widget tests: showing a window and waiting until it is
// active, and comparing a grab with an image.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

namespace vbtest {

// Shows a top-level window and makes it the active one (focus changes need it).
inline bool ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// The widget as it is drawn, in RGB32.
inline QImage Grab(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether area (in image) shows picture at its top-left corner, pixel for pixel.
inline ::testing::AssertionResult ShowsImage(const QImage& image, const QImage& picture,
                                             QPoint at = {0, 0}) {
  const QImage want = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QPoint p(at.x() + x, at.y() + y);
      if (!image.rect().contains(p)) continue;
      if (image.pixel(p) != want.pixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel " << p.x() << "," << p.y() << " is " << std::hex << image.pixel(p)
               << ", the picture has " << want.pixel(x, y);
    }
  return ::testing::AssertionSuccess();
}

}  // namespace vbtest
