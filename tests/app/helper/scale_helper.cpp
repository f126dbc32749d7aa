// The start of the program's scale in a process of its own, as main does it:
//   scale_helper [Qt platform arguments]
// Prints one line: "tv <0|1> factor <n> dpr <window's ratio> screen <primary w>x<h>
// during <QT_SCALE_FACTOR while the application is made> after <QT_SCALE_FACTOR
// once it is put back>" ("-" for a variable that is not set).
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "app/screenscale.h"

namespace {
QByteArray Variable() {
  return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR") : QByteArray("-");
}
}  // namespace

int main(int argc, char** argv) {
  vlplay::PrepareScreenScale(argc, argv);
  const QByteArray during = Variable();
  QApplication qapp(argc, argv);
  vlplay::RestoreScaleEnvironment();
  QWidget window;
  window.resize(20, 20);
  window.show();
  QApplication::processEvents();
  const vlplay::ScreenScale& s = vlplay::CurrentScreenScale();
  const QSize screen = QGuiApplication::primaryScreen()->size();
  std::printf("tv %d factor %d dpr %g screen %dx%d during %s after %s\n", s.tvMode ? 1 : 0, s.factor,
              window.devicePixelRatioF(), screen.width(), screen.height(), during.constData(),
              Variable().constData());
  return 0;
}
