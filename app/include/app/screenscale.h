#pragma once
// The scale of the whole program on a big screen (the television mode).
//
// Qt scales every window, menu, tool tip, dialog and drag of the process by one
// device-pixel factor, which it takes from QT_SCALE_FACTOR when the application
// object is made, and which cannot change afterwards. So the factor is chosen
// before: PrepareScreenScale reads the "TvMode" setting, measures the primary
// screen with a short-lived QGuiApplication and sets the factor for the real one.
// F11 switches the mode: when the factor stays the same (a small screen, a factor
// the user set), only the window changes; otherwise the program closes by its
// normal path and main starts it again at the new factor.
#include <QSize>

class CMainFrame;
class CVlplayApp;

namespace vlplay {

struct ScreenScale {
  bool measured = false;  // PrepareScreenScale ran and found a screen
  bool tvMode = false;    // the television mode is on for this run
  int factor = 1;         // the device-pixel factor set for this run
  bool userFactor = false;  // QT_SCALE_FACTOR came from the user: left as it is
  QSize screen;           // the primary screen before any factor of ours
};

// Before the QApplication is made; argv is not changed.
void PrepareScreenScale(int argc, char** argv);
// Once the QApplication exists: QT_SCALE_FACTOR back to what the user had, so that
// the programs started from here are not scaled.
void RestoreScaleEnvironment();
const ScreenScale& CurrentScreenScale();

// F11 on the frame: stores the other choice and applies it (see above).
void SwitchTvMode(CVlplayApp& app, CMainFrame& frame);
// Whether a switch asked for a new start at another factor.
bool RestartRequested();
// After the application object and the QApplication are gone: starts the program
// again with its original arguments when a switch asked for it (does not return
// then); otherwise, or when that fails, returns code.
int RestartIfRequested(int code);

}  // namespace vlplay
