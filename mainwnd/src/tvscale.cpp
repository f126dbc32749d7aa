/*
 * Computes how many whole times a frame fits a screen, and whether the mode is on by stored choice
 * or by size.
 */
#include "mainwnd/tvscale.h"

#include <algorithm>

namespace vlplay::tv {

int ScaleFactor(QSize screen, QSize frame) {
  if (frame.isEmpty() || screen.isEmpty()) return 1;
  // A 1024x600 screen and a 320x240 frame give min(3, 2) = 2.
  return std::max(1, std::min(screen.width() / frame.width(), screen.height() / frame.height()));
}

bool OnByDefault(QSize screen, QSize frame) {
  if (frame.isEmpty()) return false;
  return screen.width() >= 2 * frame.width() && screen.height() >= 2 * frame.height();
}

bool IsOn(int storedMode, QSize screen, QSize frame) {
  if (storedMode == kModeOff) return false;
  if (storedMode == kModeOn) return true;
  return OnByDefault(screen, frame);
}

}  // namespace vlplay::tv
