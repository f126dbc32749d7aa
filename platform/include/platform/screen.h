#pragma once
// The size of the primary screen of an X display, read before the toolkit starts.
//
// Starting a whole toolkit application only to measure the screen costs about as
// much as the program's own start; a few X requests answer the same question. The
// answer follows the toolkit's X11 platform: the primary RandR monitor (RandR 1.5),
// else the primary output's CRTC (RandR 1.2), else the first one, else the root
// window. Where the toolkit's figure would differ from the pixels (a desktop that
// sets its own Xft.dpi), there is no answer and the caller asks the toolkit.
#include <QByteArray>
#include <QSize>
#include <optional>

namespace platform {

// display as DISPLAY names it (empty: $DISPLAY). Nothing when the display cannot
// be reached or its screen is scaled by the desktop.
std::optional<QSize> X11PrimaryScreenSize(const QByteArray& display);

}  // namespace platform
