// VLPLAY entry point: the application object runs start-up, the main loop and the
// exit. The main window comes in through CFrameHooks; without one the program says
// that the main window is not available yet and ends with a non-zero status.
#include <QApplication>

#include "app/vlplayapp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  CVlplayApp app{CFrameHooks{}};
  return app.Run();
}
