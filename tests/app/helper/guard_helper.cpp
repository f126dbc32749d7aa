// A second copy of the program for the single-instance tests:
//   guard_helper <title> <name>
// prints the result of Acquire; the first copy then shows a minimised window with
// that title, prints "restored" once something restores it, and runs until killed.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/instanceguard.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) return 2;
  CInstanceGuard guard;
  const BOOL first = guard.Acquire(args[1], args[2]);
  std::printf("%d\n", first);
  std::fflush(stdout);
  if (!first) return 0;
  QWidget window;
  window.setWindowTitle(args[1]);
  window.showMinimized();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!window.isMinimized()) {
      std::printf("restored\n");
      std::fflush(stdout);
      poll.stop();
    }
  });
  poll.start(20);
  return app.exec();
}
