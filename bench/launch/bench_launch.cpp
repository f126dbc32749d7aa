// From the launch of a title to its first output, through the launcher and by hand,
// in interleaved rounds:
// - a Windows program in Wine with its prefix made: CExecLauncher::Run against
//   `wine probe.exe` (both with no Wine server running before, as after a while);
// - the first Windows launch, with no prefix yet: CExecLauncher::Run (which makes
//   the prefix behind its progress window and then starts the program) against
//   `wineboot -i` followed by `wine probe.exe`;
// - an MS-DOS program: CExecLauncher::Run (start-up files swapped, the session
//   program, DOSBox) against `dosbox` with the same program by hand; and, timed
//   apart, from the MS-DOS program's output to the session program starting
//   Playmoor again (DOSBox's end, the files put back, the restart command).
// The Windows program prints a line to its standard output, which the benchmark
// reads from a pipe; the MS-DOS program writes a file, which it watches for.
//
//   bench_launch [rounds (7)] [wine|dos|all]
//
// Runs offscreen, in a private home and XDG folders and its own drive C:, headless DOSBox
// (SDL's dummy drivers). Prints the medians with their 25th and 75th percentiles,
// the ratios taken round by round, and the machine's cores.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "catalogue/execitem.h"
#include "core/dossessionstarter.h"
#include "core/settings.h"
#include "core/startupfiles.h"
#include "launch/execlauncher.h"
#include "launch/launchhost.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/bench_frame.h"
#include "support/bench_stats.h"

extern char** environ;

using namespace platform;

using vlbench::Quantile;
using vlbench::Ratios;
using vlbench::Spread;

namespace {

// int 21h: create TAIL.TXT in the current folder, write the command tail into it,
// close it, end.
const QByteArray kProbeCom = QByteArray(
    "\xb4\x3c\x31\xc9\xba\x23\x01\xcd\x21\x72\x13\x89\xc3\xb4\x40\x31\xc9\x8a\x0e\x80\x00"
    "\xba\x81\x00\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21TAIL.TXT\x00",
    44);

bool WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

void SetProgramsValue(const QString& name, const QString& value) {
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0, nullptr, 0,
                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetStringValue(key, name, value);
  RegCloseKey(key);
}

// Waits for the first byte on fd while the event loop goes on; milliseconds since
// the clock started, or -1 after a minute.
double FirstByte(int fd, const QElapsedTimer& clock) {
  while (clock.elapsed() < 60000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1) > 0) {
      const double ms = double(clock.nsecsElapsed()) / 1e6;
      char buf[256];
      while (::read(fd, buf, sizeof buf) > 0) {
      }
      return ms;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return -1;
}

// Waits for a file while the event loop goes on.
double FileAppears(const QString& path, const QElapsedTimer& clock, int timeoutMs = 60000) {
  while (clock.elapsed() < timeoutMs) {
    if (QFileInfo::exists(path)) return double(clock.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(500);
  }
  return -1;
}

// Starts a program with its standard output on outFd; waits for nothing.
pid_t Spawn(const QStringList& argv, const QStringList& env, int outFd) {
  std::vector<QByteArray> store;
  for (const QString& a : argv) store.push_back(a.toLocal8Bit());
  std::vector<char*> args;
  for (QByteArray& a : store) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<QByteArray> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const QString& kv : env) envStore.push_back(kv.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  pid_t pid = 0;
  posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

QStringList WineEnv(const QString& prefix) {
  return {QStringLiteral("WINEPREFIX=") + prefix, QStringLiteral("WINEDEBUG=-all"),
          QStringLiteral("WINEDLLOVERRIDES=mscoree,mshtml=")};
}

// Until no Wine server runs on the prefix (each measure starts from none).
void EndOfServer(const QString& prefix) {
  if (QFileInfo::exists(prefix)) WaitFor(Spawn({QStringLiteral("wineserver"), QStringLiteral("-w")}, WineEnv(prefix), -1));
}

class BenchHost : public ILaunchHost {
 public:
  BenchHost() {
    m_strGameScriptFile = QStringLiteral("C:\\VELMORA\\PMGM.BAT");
    m_strAutoexecFile = QStringLiteral("C:\\VELMORA\\DEFAULT.PMA");
    m_strConfigFile = QStringLiteral("C:\\VELMORA\\DEFAULT.PMC");
    m_strRestartProgram = QStringLiteral("exit");
    SetCurrent(this);
  }
  ~BenchHost() override { SetCurrent(nullptr); }
  void RestoreAutoPlay() override {}
};

// The launcher with the program's standard output on a pipe: milliseconds from
// Run to the first byte, -1 when it did not start.
double LaunchToFirstOutput(CExecItem item) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  const int saved = ::dup(1);
  std::fflush(stdout);
  ::dup2(fds[1], 1);  // the started program gets it as its output
  QElapsedTimer clock;
  clock.start();
  vlbench::Frame frame;  // no window to minimise: the bench times the start alone
  CExecLauncher launcher(&item, frame);
  const BOOL started = launcher.Run();
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fds[1]);
  const double ms = started ? FirstByte(fds[0], clock) : -1;
  ::close(fds[0]);
  // Its end is heard (the watch of the launcher) before the next round.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return ms;
}

double WineByHand(const QStringList& bootFirst, const QString& prefix, const QString& exe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  QElapsedTimer clock;
  clock.start();
  if (!bootFirst.isEmpty()) WaitFor(Spawn(bootFirst, WineEnv(prefix), -1));
  const pid_t pid = Spawn({QStringLiteral("wine"), exe}, WineEnv(prefix), fds[1]);
  ::close(fds[1]);
  const double ms = FirstByte(fds[0], clock);
  ::close(fds[0]);
  WaitFor(pid);
  return ms;
}

void Report(const char* name, const std::vector<double>& ours, const std::vector<double>& hand) {
  std::printf("%-34s launcher %s ms   by hand %s ms   ratio %s\n", name, qPrintable(Spread(ours, 0)),
              qPrintable(Spread(hand, 0)), qPrintable(Spread(Ratios(ours, hand), 3)));
}

void BenchWine(int rounds, const QString& base) {
  const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
  if (wine.isEmpty() || QString(VL_LAUNCH_PROBE).isEmpty() || !QFileInfo::exists(VL_LAUNCH_PROBE)) {
    std::printf("wine: skipped (no wine, or no MinGW-built program)\n");
    return;
  }
  const QString c = DriveHostRoot(QLatin1Char('C'));
  WriteFile(c + QStringLiteral("/Games/Probe/PROBE.EXE"), QByteArray());
  QFile::remove(c + QStringLiteral("/Games/Probe/PROBE.EXE"));
  QFile::copy(VL_LAUNCH_PROBE, c + QStringLiteral("/Games/Probe/PROBE.EXE"));
  CExecItem item;
  item.m_Title = QStringLiteral("Probe");
  item.m_Exec_Path = QStringLiteral("C:\\Games\\Probe\\PROBE.EXE");
  item.m_Installed = TRUE;

  // A prefix made, shared by both: no server running before each start.
  const QString made = base + QStringLiteral("/wine-made");
  SetProgramsValue(QStringLiteral("WinePrefix"), made);
  if (!PrepareWinePrefix(wine, made)) {
    std::printf("wine: the prefix could not be made\n");
    return;
  }
  std::vector<double> warmOurs, warmHand, coldOurs, coldHand;
  for (int r = 0; r < rounds; ++r) {
    EndOfServer(made);
    const bool oursFirst = r % 2 == 0;
    for (int k = 0; k < 2; ++k) {
      // The first launches below point drive C:'s links to Wine's own folders at
      // their new prefixes: they point back at this one before the clock starts, as
      // on a machine with one prefix.
      SyncWineDrives(made);
      if ((k == 0) == oursFirst) {
        SetProgramsValue(QStringLiteral("WinePrefix"), made);
        warmOurs.push_back(LaunchToFirstOutput(item));
      } else {
        warmHand.push_back(WineByHand({}, made, c + QStringLiteral("/Games/Probe/PROBE.EXE")));
      }
      EndOfServer(made);
    }
    // A first launch: a prefix that is not there yet.
    for (int k = 0; k < 2; ++k) {
      const QString fresh = base + QStringLiteral("/wine-new-%1-%2").arg(r).arg(k);
      if ((k == 0) == oursFirst) {
        SetProgramsValue(QStringLiteral("WinePrefix"), fresh);
        coldOurs.push_back(LaunchToFirstOutput(item));
      } else {
        coldHand.push_back(WineByHand({QStringLiteral("wineboot"), QStringLiteral("-i")}, fresh,
                                      c + QStringLiteral("/Games/Probe/PROBE.EXE")));
      }
      EndOfServer(fresh);
      QDir(fresh).removeRecursively();
    }
    std::fprintf(stderr, "round %d of %d\n", r + 1, rounds);
  }
  Report("wine, prefix made", warmOurs, warmHand);
  Report("wine, first launch (new prefix)", coldOurs, coldHand);
}

void BenchDos(int rounds, const QString& base) {
  const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
  if (dosbox.isEmpty()) {
    std::printf("dos: skipped (no dosbox)\n");
    return;
  }
  qputenv("SDL_VIDEODRIVER", "dummy");
  qputenv("SDL_AUDIODRIVER", "dummy");
  const QString c = DriveHostRoot(QLatin1Char('C'));
  WriteFile(c + QStringLiteral("/AUTOEXEC.BAT"), "@ECHO OFF\r\nPROMPT $P$G\r\n");
  WriteFile(c + QStringLiteral("/CONFIG.SYS"), "FILES=40\r\n");
  WriteFile(c + QStringLiteral("/MSDOS.SYS"), "[Options]\r\nBootGUI=1\r\nLogo=1\r\n");
  WriteFile(c + QStringLiteral("/VELMORA/DEFAULT.PMA"), "@ECHO OFF\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n");
  WriteFile(c + QStringLiteral("/VELMORA/DEFAULT.PMC"), "FILES=30\r\n");
  WriteFile(c + QStringLiteral("/GAMES/PROBE/PROBE.COM"), kProbeCom);
  vlplay::settings::NoMSDOSWarning.Set(1);
  BenchHost host;
  // The restart of Playmoor: a stand-in that notes when it ran.
  const QString marker = base + QStringLiteral("/restarted");
  const QString script = base + QStringLiteral("/vlplay-again");
  WriteFile(script, "#!/bin/sh\n: > '" + QFile::encodeName(marker) + "'\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  CDosSessionStarter::Options options;
  options.sessionProgram = QStringLiteral(VL_VLDOS);
  options.restartCommand = QLatin1Char('"') + HostToDosPath(script) + QLatin1Char('"');
  options.startTimeoutMs = 60000;
  CDosSessionStarter session(options);
  IDosSession::SetCurrent(&session);
  CExecItem item;
  item.m_Title = QStringLiteral("Probe");
  item.m_Exec_Path = QStringLiteral("C:\\GAMES\\PROBE\\PROBE.COM");
  item.m_Installed = TRUE;
  item.m_DOS_Game = TRUE;
  item.m_Default_Start = TRUE;
  const QString tail = c + QStringLiteral("/GAMES/PROBE/TAIL.TXT");

  std::vector<double> ours, hand, restart;
  for (int r = 0; r < rounds; ++r) {
    const bool oursFirst = r % 2 == 0;
    for (int k = 0; k < 2; ++k) {
      QFile::remove(tail);
      QFile::remove(marker);
      QElapsedTimer clock;
      clock.start();
      if ((k == 0) == oursFirst) {
        host.RestartPending = FALSE;
        vlbench::Frame frame;
        CExecLauncher launcher(&item, frame);
        const double ms = launcher.Run() ? FileAppears(tail, clock) : -1;
        ours.push_back(ms);
        QElapsedTimer after;
        after.start();
        restart.push_back(ms < 0 ? -1 : FileAppears(marker, after));
        while (IDosSession::Current().CanStart().messageId != 0 && after.elapsed() < 30000)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      } else {
        const pid_t pid = Spawn({dosbox, QStringLiteral("-c"), QStringLiteral("mount c \"%1\"").arg(c),
                                 QStringLiteral("-c"), QStringLiteral("c:"), QStringLiteral("-c"),
                                 QStringLiteral("cd \\GAMES\\PROBE"), QStringLiteral("-c"),
                                 QStringLiteral("PROBE.COM"), QStringLiteral("-c"), QStringLiteral("exit")},
                                {}, -1);
        hand.push_back(FileAppears(tail, clock));
        WaitFor(pid);
      }
    }
    std::fprintf(stderr, "round %d of %d\n", r + 1, rounds);
  }
  IDosSession::SetCurrent(nullptr);
  Report("MS-DOS program in DOSBox", ours, hand);
  std::printf("%-34s %s ms (its output to the restart command)\n", "restart after DOSBox",
              qPrintable(Spread(restart, 0)));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("DISPLAY");  // Wine and DOSBox run without a display, by hand as well
  QTemporaryDir base;
  // DOSBox writes its configuration below the home folder: a private one.
  qputenv("HOME", QFile::encodeName(base.path()));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const QString dir = base.path() + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(dir);
    qputenv(name, QFile::encodeName(dir));
  }
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
  QDir().mkpath(DriveHostRoot(QLatin1Char('C')));
  std::printf("launch benchmark: %d interleaved rounds, %u cores; median [25th 75th percentile]\n", rounds,
              std::thread::hardware_concurrency());
  if (what != QLatin1String("dos")) BenchWine(rounds, base.path());
  if (what != QLatin1String("wine")) BenchDos(rounds, base.path());
  return 0;
}
