// The program with a stand-in main window, for the tests of start-up and exit in a
// process of its own:
//   app_helper [--minimized] [--modal] [--no-frame] [--idle-ms N] [program switches]
// The window is a plain widget captioned with the application title; like the
// start screen it refuses to be created when the catalogue is not open (message
// 109). Prints one line per event: "box: <text>" for each message, "started
// <RemotePresent>" once the window is shown, "restored" when something restores a
// window shown minimised, "dialog open" and "dialog returned <result> frame
// <open|closed|gone>" around a modal dialog opened after the start (--modal).
//   app_helper --dos-run <DOS path>
// starts that MS-DOS program through the launcher once the window is shown and
// prints "dos run <result>". Started again with VL_HELPER_RESTART_MARKER set and no
// --dos-run (as the MS-DOS session starts the program again), it only writes "free"
// or "busy" into that file: whether the program's single-instance name was free.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/vlplayapp.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "launch/execlauncher.h"
#include "platform/instance.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"

namespace {
void Say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QStringList args = qapp.arguments();
  const bool minimized = args.removeAll(QStringLiteral("--minimized")) > 0;
  const bool modal = args.removeAll(QStringLiteral("--modal")) > 0;
  const bool noFrame = args.removeAll(QStringLiteral("--no-frame")) > 0;
  QString dosRun;
  if (const qsizetype i = args.indexOf(QStringLiteral("--dos-run")); i > 0 && i + 1 < args.size()) {
    dosRun = args.at(i + 1);
    args.remove(i, 2);
  }
  if (const QString marker = qEnvironmentVariable("VL_HELPER_RESTART_MARKER");
      !marker.isEmpty() && dosRun.isEmpty()) {
    platform::NamedInstance name(QString::fromLatin1(kInstanceName));
    const bool free = name.Acquire() == platform::NamedInstance::Result::Acquired;
    QFile f(marker);
    if (f.open(QIODevice::WriteOnly)) f.write(free ? "free" : "busy");
    return 0;
  }
  int idleMs = -1;
  if (const qsizetype i = args.indexOf(QStringLiteral("--idle-ms")); i > 0 && i + 1 < args.size()) {
    idleMs = args.at(i + 1).toInt();
    args.remove(i, 2);
  }

  CFrameHooks hooks;
  hooks.messageBox = [](const QString& text) { Say(QStringLiteral("box: ") + text); };
  if (!noFrame) {
    hooks.createFrame = [](CVlplayApp& app, CVlplayDoc& doc) -> QWidget* {
      if (!doc.m_bDatabaseOpen) {
        Say(QStringLiteral("box: ") + vlplay::Module().LoadString(IDS_DATABASE_OPEN_FAILED));
        return nullptr;
      }
      auto* frame = new QWidget;
      frame->setWindowTitle(app.GetTitle());
      frame->resize(320, 240);
      return frame;
    };
  }
  if (minimized) hooks.showFrame = [](QWidget* frame) { frame->showMinimized(); };

  CVlplayApp app(hooks, args);
  if (idleMs >= 0) app.SetServerIdleTimeoutMs(idleMs);

  QTimer poll;
  QObject::connect(&app, &CVlplayApp::started, [&] {
    Say(QStringLiteral("started %1").arg(app.RemotePresent));
    if (minimized) {
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (app.GetMainWnd() && !app.GetMainWnd()->isMinimized()) {
          Say(QStringLiteral("restored"));
          poll.stop();
        }
      });
      poll.start(20);
    }
    if (!dosRun.isEmpty()) {
      QTimer::singleShot(0, &app, [&] {
        CExecItem item;
        item.m_Title = QStringLiteral("Probe");
        item.m_Exec_Path = dosRun;
        item.m_Command_Line = QStringLiteral("-x");
        item.m_CD_Check_Path.clear();
        item.m_CD_Autodetect = FALSE;
        item.m_Installed = TRUE;
        item.m_DOS_Game = TRUE;
        item.m_Default_Start = TRUE;
        vltest::FakeFrame noWindow;  // the helper's window is no frame of the launcher's
        CExecLauncher launcher(&item, noWindow);
        Say(QStringLiteral("dos run %1").arg(launcher.Run()));
      });
    }
    if (modal) {
      QTimer::singleShot(0, &app, [&] {
        QPointer<QWidget> frame = app.GetMainWnd();
        QDialog dialog(frame);
        dialog.setWindowTitle(QStringLiteral("Program Properties"));
        QTimer::singleShot(0, &dialog, [] { Say(QStringLiteral("dialog open")); });
        const int result = dialog.exec();
        Say(QStringLiteral("dialog returned %1 frame %2")
                .arg(result)
                .arg(!frame ? QStringLiteral("gone")
                        : frame->isVisible() ? QStringLiteral("open")
                                             : QStringLiteral("closed")));
      });
    }
  });
  return app.Run();
}
