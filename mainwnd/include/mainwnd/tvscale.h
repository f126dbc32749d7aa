#pragma once
// The television mode: the whole frame drawn larger by a whole-number factor on a
// screen much bigger than the frame, full screen, with the product's dark brown
// around it. Whole numbers keep every picture pixel the same size (nearest
// neighbour) while text and the stroke font are drawn at the larger size.
#include <QSize>

namespace vlplay::tv {

// The frame's own size, which the factor is computed for.
inline constexpr QSize kFrameSize{636, 450};

// Values of the stored choice: off, on, or decided by the screen (the default).
inline constexpr int kModeOff = 0;
inline constexpr int kModeOn = 1;
inline constexpr int kModeByScreen = -1;

// The largest whole factor at which frame still fits on screen in both directions;
// 1 when it does not fit even at 1 (or a size is empty).
int ScaleFactor(QSize screen, QSize frame = kFrameSize);
// On by default when the screen is at least twice the frame in both directions.
bool OnByDefault(QSize screen, QSize frame = kFrameSize);
// Whether the mode is on for the stored choice on that screen: 0 off, 1 on,
// anything else (-1, a value the program never writes) by the screen.
bool IsOn(int storedMode, QSize screen, QSize frame = kFrameSize);

}  // namespace vlplay::tv
