#pragma once
// Shared pieces of the dialog tests: a module of their own with its templates, and a
// way to act on a modal dialog once its loop runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/module.h"
#include "tessel41/buttonex.h"
#include "tessel41/dlgtemplate.h"

namespace dlgtest {

inline const platform::Module& Module() {
  static platform::Module module("dlgtest");
  return module;
}

// Calls fn with the modal window once it is shown and active; closes whatever modal
// window there is if that never happens, so that no test hangs.
inline void WhenModal(std::function<void(QWidget*)> fn, int tries = 300) {
  QTimer::singleShot(10, [fn, tries] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && w->isActiveWindow()) {
      fn(w);
    } else if (tries > 0) {
      WhenModal(fn, tries - 1);
    } else if (w) {
      ADD_FAILURE() << "modal window never became active";
      w->close();
    }
  });
}

// Where a bitmapped button draws its caption: the pixels that differ between a black
// and a white caption. Leaves the caption white.
inline QRect CaptionBox(CButtonEx* button) {
  QWidget* w = button->GetSafeHwnd();
  button->SetTextClr(RGB(0, 0, 0));
  const QImage black = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  button->SetTextClr(RGB(255, 255, 255));
  const QImage white = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QRect box;
  for (int y = 0; y < black.height(); ++y)
    for (int x = 0; x < black.width(); ++x)
      if (black.pixel(x, y) != white.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// The caption of a button with a disc stands clear of the disc (which ends at x = 26,
// 3/4 of its 15 pixels in) and of the button's right edge.
inline void ExpectCaptionClearOfDisc(CButtonEx* button) {
  const QRect caption = CaptionBox(button);
  ASSERT_FALSE(caption.isNull());
  EXPECT_GE(caption.left() - (11 + 15), 4) << "caption from x = " << caption.left();
  EXPECT_GE(button->GetSafeHwnd()->width() - 1 - caption.right(), 4)
      << "caption to x = " << caption.right() << " of " << button->GetSafeHwnd()->width();
}

}  // namespace dlgtest
