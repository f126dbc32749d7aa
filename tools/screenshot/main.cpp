// vlshot: writes the start screen as a PNG, for the software centre's listing
// (res/desktop/screenshots/start-screen.png). Lays out the default data in fresh
// folders of its own, starts the program with its real main window and grabs it
// once it is shown. Needs a session bus; without a display it draws offscreen:
//   dbus-run-session -- build/bin/vlshot res/desktop/screenshots/start-screen.png
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/firststart.h"
#include "app/programframe.h"
#include "app/vlplayapp.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: vlshot <output.png>\n");
    return 2;
  }
  // Nothing of the user's own data is read or changed.
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "vlshot: no temporary folder\n");
    return 1;
  }
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    qputenv(name, (home.path() + QLatin1Char('/') + QString::fromLatin1(name)).toLocal8Bit());
  qputenv("GSETTINGS_BACKEND", "memory");
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);
  if (!vlplay::PrepareFirstStart(QCoreApplication::applicationDirPath(), [](const QString& text) {
        std::fprintf(stderr, "vlshot: %s\n", qPrintable(text));
      }))
    return 1;
  CFrameHooks hooks = MakeProgramFrameHooks();
  hooks.probeRemote = [] { return FALSE; };
  CVlplayApp app(hooks, {QStringLiteral("vlplay")});
  int status = 1;
  QObject::connect(&app, &CVlplayApp::started, &app, [&app, &status, output] {
    // A moment for the first paint of the pictures.
    QTimer::singleShot(500, &app, [&app, &status, output] {
      QWidget* frame = app.GetMainWnd();
      if (frame && frame->grab().save(output, "PNG")) {
        status = 0;
        std::printf("vlshot: %s (%dx%d)\n", qPrintable(output), frame->width(), frame->height());
      } else {
        std::fprintf(stderr, "vlshot: could not write %s\n", qPrintable(output));
      }
      app.OnShutdownRequest();
    });
  });
  const int code = app.Run();
  return code != 0 ? code : status;
}
