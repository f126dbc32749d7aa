// VLPLAY entry point: the command line's information switches, the scale of a
// television screen, the default data on a first start, then the application
// object runs start-up, the main loop and the exit, with the program's main window.
#include <QApplication>

#include "app/firststart.h"
#include "app/programframe.h"
#include "app/screenscale.h"
#include "app/vlplayapp.h"

int main(int argc, char** argv) {
  {
    // --help, --version and an unknown option are answered without a display; an
    // option of the toolkit's waits until the toolkit has taken its own out.
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    const vlplay::CommandLineRequest request = vlplay::ParseCommandLine(raw);
    if (request.kind != vlplay::CommandLineRequest::Start &&
        !(request.kind == vlplay::CommandLineRequest::UnknownOption &&
          vlplay::IsToolkitOption(request.option)))
      return vlplay::AnswerCommandLine(request);
  }
  // The scale of every window is fixed when the QApplication is made.
  vlplay::PrepareScreenScale(argc, argv);
  int code = 0;
  {
    QApplication qapp(argc, argv);
    vlplay::RestoreScaleEnvironment();
    // Qt has taken its own options out: what is left must be the program's.
    if (const int status = vlplay::AnswerCommandLine(vlplay::ParseCommandLine(qapp.arguments()));
        status >= 0)
      return status;
    if (!vlplay::PrepareFirstStart(QCoreApplication::applicationDirPath())) return kStartFailedExitCode;
    CVlplayApp app{MakeProgramFrameHooks()};
    code = app.Run();
  }
  // F11 to another scale: the program starts again once everything is closed.
  return vlplay::RestartIfRequested(code);
}
