/*
 * Turns a request into one quoted command line, launches the session program with it and blocks in
 * a local event loop until the outcome is known. Two signals feed that wait: a status file polled
 * by timer, and the process-end callback, which fills a shared Watch record. The status file
 * decides success; the exit code only picks the message for a refusal. SessionProgramEnded reads
 * the same record after Start has returned.
 */
#include "core/dossessionstarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "core/dosbox.h"
#include "platform/drivemap.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "res/resource.h"

namespace dos = vlplay::dos;

namespace {

constexpr int kPollMs = 20;

// One word of a command text: quoted, a quote inside doubled (process.h's rules).
QString Quote(const QString& word) {
  QString w = word;
  // The inner quotes are doubled before the outer pair goes on, so the word a"b becomes "a""b".
  w.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + w + QLatin1Char('"');
}

QString StatusFilePath() {
  // Together with the process id, the counter gives each Start its own file name, so one call does
  // not read another's status.
  static int counter = 0;
  const QString dir = platform::NamedInstance::Folder();
  if (dir.isEmpty()) return {};
  return QStringLiteral("%1/dos-session-%2-%3.status")
      .arg(dir)
      .arg(QCoreApplication::applicationPid())
      .arg(++counter);
}

}  // namespace

struct CDosSessionStarter::Watch {
  bool ended = false;
  int exitCode = 0;
};

CDosSessionStarter::CDosSessionStarter(Options options) : m_options(std::move(options)) {}

CDosSessionStarter::~CDosSessionStarter() = default;

IDosSession::Result CDosSessionStarter::CanStart() {
  if (!dos::FindDosBox(nullptr)) return Result{false, IDS_DOS_NO_DOSBOX};
  if (dos::SessionRunning()) return Result{false, IDS_DOS_SESSION_RUNNING};
  if (!QFileInfo(m_options.sessionProgram).isExecutable()) return Result{false, IDS_DOS_MODE_UNAVAILABLE};
  return Result{true, 0};
}

bool CDosSessionStarter::SessionProgramEnded() const { return !m_last || m_last->ended; }

QString CDosSessionStarter::CommandFor(const Request& request, const QString& statusFile) const {
  QString command = Quote(platform::HostToDosPath(m_options.sessionProgram));
  command += QStringLiteral(" --status ") + Quote(statusFile);
  if (request.installRun) command += QStringLiteral(" --install");
  // One option per disc, in list order: letter D with two images gives --image D: "first" --image
  // D: "second".
  for (const QString& image : request.discImages)
    command += QStringLiteral(" --image ") + QString(request.discLetter) + QStringLiteral(": ") + Quote(image);
  if (!m_options.restartCommand.isEmpty())
    command += QStringLiteral(" --restart ") + Quote(m_options.restartCommand);
  if (!m_options.waitForName.isEmpty())
    command += QStringLiteral(" --wait-for ") + Quote(m_options.waitForName);
  command += QStringLiteral(" -- ") + Quote(request.gameScript);
  return command;
}

IDosSession::Result CDosSessionStarter::Start(const Request& request) {
  // The same checks as before the swap: things may have changed since.
  if (const Result pre = CanStart(); !pre) return pre;
  const QString status = StatusFilePath();
  if (status.isEmpty()) return Result{false, IDS_DOS_SESSION_FAILED};
  QFile::remove(status);

  auto watch = std::make_shared<Watch>();
  QEventLoop loop;
  // The session program normally outlives this call: its end is then heard by nobody.
  QPointer<QEventLoop> waiting(&loop);
  const QString command = CommandFor(request, status);
  if (!platform::StartProgram(
          command,
          [watch, waiting](const platform::ProgramEnd& end) {
            watch->ended = true;
            // A crash is stored as -1, which matches no case in Start's switch and so ends in the
            // general failure message.
            watch->exitCode = end.crashed ? -1 : end.exitCode;
            if (waiting) waiting->quit();
          }))
    return Result{false, IDS_DOS_SESSION_FAILED};
  // Set only after a successful launch, so a failed one leaves the previous session's record in
  // place.
  m_last = watch;

  // Until the session program says DOSBox runs, or ends without it. User input
  // waits: the launcher's own call is not over yet.
  auto started = [&status] {
    QFile f(status);
    // The whole content must match, so a file that is still empty or half written does not count
    // as started.
    return f.open(QIODevice::ReadOnly) && f.readAll() == dos::kStatusStarted;
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (started()) loop.quit();
  });
  poll.start(kPollMs);
  QTimer::singleShot(m_options.startTimeoutMs, &loop, &QEventLoop::quit);
  // Both signals are checked first because a quit that comes before exec is lost, and the wait
  // would then run to the next poll or the timeout.
  if (!started() && !watch->ended) loop.exec(QEventLoop::ExcludeUserInputEvents);
  poll.stop();

  // The loop ends alike for a start, an end or a timeout, so the file is read once more before it
  // is removed.
  const bool ok = started();
  QFile::remove(status);
  if (ok) {
    if (onStarted) onStarted();
    return Result{true, 0};
  }
  if (watch->ended) {
    switch (watch->exitCode) {
      case dos::kSessionNoDosBox:
        return Result{false, IDS_DOS_NO_DOSBOX};
      case dos::kSessionBusy:
        return Result{false, IDS_DOS_SESSION_RUNNING};
      default:
        break;
    }
  }
  return Result{false, IDS_DOS_SESSION_FAILED};
}
