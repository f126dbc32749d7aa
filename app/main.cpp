// VLPLAY entry point: the application object runs start-up, the main loop and the
// exit, with the program's main window.
#include <QApplication>

#include "app/programframe.h"
#include "app/vlplayapp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  CVlplayApp app{MakeProgramFrameHooks()};
  return app.Run();
}
