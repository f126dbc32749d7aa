// VLPLAY entry point: the application object runs start-up, the main loop and the
// exit, with the program's main window.
#include <QApplication>

#include "app/programframe.h"
#include "app/screenscale.h"
#include "app/vlplayapp.h"

int main(int argc, char** argv) {
  // The scale of every window is fixed when the QApplication is made.
  vlplay::PrepareScreenScale(argc, argv);
  int code = 0;
  {
    QApplication qapp(argc, argv);
    vlplay::RestoreScaleEnvironment();
    CVlplayApp app{MakeProgramFrameHooks()};
    code = app.Run();
  }
  // F11 to another scale: the program starts again once everything is closed.
  return vlplay::RestartIfRequested(code);
}
