/*
 * Builds a DOSBox configuration from the drive map and the swapped AUTOEXEC.BAT, runs DOSBox with
 * it and restores the start-up files afterwards. ParseArguments() turns the command line into
 * Options for RunSession(), which gets the mounts from SessionMounts() and passes them with the
 * file's snapshot to BuildDosBoxConfig(). A failure up to the start of DOSBox returns at once,
 * without recovery or restart. Once DOSBox has started, later failures are only reported, so that
 * recovery and restart still take place. The session's name is held until the recovery is over.
 */
#include "vldos/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/dosbox.h"
#include "core/startupfiles.h"
#include "platform/atomicfile.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/instance.h"
#include "platform/process.h"

namespace startup = vlplay::startup;
namespace dos = vlplay::dos;

namespace vldos {
namespace {

constexpr DWORD kHiddenSystem =
    platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_HIDDEN | platform::FILE_ATTRIBUTE_SYSTEM;
// How long the restart waits for the closing Playmoor to let its name go.
constexpr int kNameWaitMs = 30000;
constexpr int kNameWaitStepMs = 100;

// Flushed at once, since StopIfAsked() may end the program through _Exit(), which need not write
// out buffered text.
void Say(const QString& line) {
  std::fprintf(stderr, "vldos: %s\n", qPrintable(line));
  std::fflush(stderr);
}

// _Exit() runs no destructors and no exit handlers, so the name, the process object and the files
// are left as a kill would leave them. An unset variable reads as empty and matches no step.
void StopIfAsked(const char* step) {
  if (qEnvironmentVariable(kStopAtVariable) == QLatin1String(step)) std::_Exit(kStoppedExitCode);
}

bool WriteWhole(const QString& host, const QByteArray& data) {
  return platform::WriteFileAtomically(host, data);
}

// Waits until nobody holds name (taking it for a moment to see), at most timeoutMs.
bool WaitUntilFree(const QString& name, int timeoutMs) {
  // With 30000 ms and steps of 100 ms the name is tried 301 times with 300 sleeps between. A
  // timeout of 0 still tries once.
  for (int waited = 0;; waited += kNameWaitStepMs) {
    {
      // The inner block ends the probe's life before the sleep, so this program does not hold the
      // name while it waits. Any result but AlreadyExists counts as free, a failed attempt
      // included.
      platform::NamedInstance probe(name);
      const auto r = probe.Acquire();
      if (r != platform::NamedInstance::Result::AlreadyExists) return true;
    }
    if (waited >= timeoutMs) return false;
    QThread::msleep(kNameWaitStepMs);
  }
}

QString DefaultRestartCommand() {
  const QString vlplay = QCoreApplication::applicationDirPath() + QStringLiteral("/vlplay");
  // Quoted because this is command text, in which a folder name with a space would otherwise split
  // the program's path.
  return QLatin1Char('"') + platform::HostToDosPath(vlplay) + QLatin1Char('"');
}

}  // namespace

namespace {
// A path DOSBox can be given inside quotes on one line of its configuration: no quote
// (it would end the path) and no control character (a line break would start a
// command of its own in the [autoexec] section).
bool FitsOnAConfigLine(const QString& path) {
  // An empty path passes; the callers' tests for a folder or a file turn that away.
  for (QChar c : path)
    if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  return true;
}
}  // namespace

// Goes through the drive map for folders first, then adds the disc images as one drive. A drive
// without a folder is left out silently, while one that is unusable is named in *skipped, which
// may be null.
QList<Mount> SessionMounts(QStringList* skipped, QChar discLetter, const QStringList& images) {
  QList<Mount> mounts;
  const QChar disc = discLetter.toUpper();
  for (const platform::DriveMapping& d : platform::DriveMappings()) {
    // Depends on images being given, not on their being usable: if all of them are rejected below,
    // the letter gets no mount at all.
    if (!images.isEmpty() && d.letter == disc) continue;  // the images stand in for it
    QString type;
    // C: is tested before the types, so it is mounted as a plain folder whatever the map calls it.
    // Other drives that are neither CD-ROM nor removable are left out.
    if (d.letter == QLatin1Char('C'))
      type = QString();
    else if (d.type == platform::DRIVE_CDROM)
      type = QStringLiteral("cdrom");
    else if (d.type == platform::DRIVE_REMOVABLE)
      type = QStringLiteral("floppy");
    else
      continue;
    // A CD-ROM drive's folder is its disc's mount point, looked up now.
    const QString folder = platform::DriveHostRoot(d.letter);
    if (folder.isEmpty()) continue;
    if (!FitsOnAConfigLine(folder) || !QFileInfo(folder).isDir()) {
      if (skipped) *skipped << QStringLiteral("%1: %2").arg(d.letter, folder);
      continue;
    }
    mounts << Mount{d.letter, folder, type, {}};
  }
  if (!images.isEmpty() && !disc.isNull()) {
    QStringList usable;
    for (const QString& image : images) {
      if (!FitsOnAConfigLine(image) || !QFileInfo(image).isFile()) {
        if (skipped) *skipped << QStringLiteral("%1: %2").arg(disc, image);
        continue;
      }
      usable << image;
    }
    // One mount carries all usable images in the order given, so disc 1 stays first. It goes in
    // before the first higher letter: E: lands between D: and F:.
    if (!usable.isEmpty()) {
      Mount m{disc, {}, QStringLiteral("iso"), usable};
      auto at = std::find_if(mounts.begin(), mounts.end(), [&](const Mount& x) { return x.letter > disc; });
      mounts.insert(at, m);
    }
  }
  return mounts;
}

QList<QByteArray> AutoexecLines(const QByteArray& autoexec) {
  QByteArray text = autoexec;
  const qsizetype eof = text.indexOf('\x1a');
  // DOS takes Ctrl-Z as the end of a text file, so whatever follows it must not become commands.
  if (eof >= 0) text.truncate(eof);
  QList<QByteArray> lines;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    // The configuration is read line by line: no other line end may be left in it.
    line.replace('\r', ' ');
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    const char first = trimmed.at(0);
    // The test looks past leading blanks, and the changed line loses them: "  [menu]" becomes
    // "@[menu]". Other lines keep their indent.
    if (first == '[' || first == '#' || first == '%') line = '@' + trimmed;
    lines << line;
  }
  return lines;
}

// The paths are written between quotes without escaping, so the mounts must have passed
// FitsOnAConfigLine(), as those from SessionMounts() have.
QByteArray BuildDosBoxConfig(const ConfigInput& input) {
  QByteArray c;
  c += "# Written for one MS-DOS mode session of Playmoor; replaced at each session.\n";
  c += "[sdl]\n";
  c += input.headless ? "fullscreen=false\n" : "fullscreen=true\nfullresolution=desktop\n";
  c += "output=surface\nautolock=true\n";
  c += "[dosbox]\n";
  if (!input.captureFolder.isEmpty()) c += "captures=" + QFile::encodeName(input.captureFolder) + "\n";
  c += "[mixer]\nnosound=true\n";
  c += "[midi]\nmpu401=none\nmididevice=none\n";
  c += "[sblaster]\nsbtype=none\noplmode=none\n";
  c += "[gus]\ngus=false\n";
  c += "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n";
  // This section has to be the last one, as everything under it is run as commands. The mounts
  // come before the snapshot's lines, which need the drives.
  c += "[autoexec]\n";
  for (const Mount& m : input.mounts) {
    if (!m.images.isEmpty()) {
      // The images themselves; several are swapped with DOSBox's own key.
      c += QByteArray("imgmount ") + m.letter.toLower().toLatin1();
      for (const QString& image : m.images) c += " \"" + QFile::encodeName(image) + "\"";
      c += " -t iso\n";
      continue;
    }
    // A CD-ROM folder on D: gives: mount d "/media/disc" -t cdrom. C: has an empty type and gets
    // no -t.
    c += QByteArray("mount ") + m.letter.toLower().toLatin1() + " \"" + QFile::encodeName(m.hostFolder) + "\"";
    if (!m.type.isEmpty()) c += " -t " + m.type.toLatin1();
    c += "\n";
  }
  for (const QByteArray& line : AutoexecLines(input.autoexec)) c += line + "\n";
  // Closes DOSBox when the snapshot's lines have run; without it DOSBox would stay at its prompt
  // and RunSession() would go on waiting.
  c += "exit\n";
  return c;
}

QString SessionFolder() {
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  // A variable that is set but empty counts as unset.
  if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
  return cache + QStringLiteral("/playmoor/dosbox");
}

// Collects into a local copy, so *options is untouched when parsing fails. If an option other than
// --image is repeated, the last value wins.
bool ParseArguments(const QStringList& arguments, Options* options, QString* error) {
  Options o;
  bool haveScript = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    // Moves the loop's own index past the value. The next argument is taken whatever it looks
    // like: "--status --install" names a file called --install.
    auto value = [&](QString* out) {
      if (i + 1 >= arguments.size()) {
        *error = QStringLiteral("%1 needs a value").arg(a);
        return false;
      }
      *out = arguments.at(++i);
      return true;
    };
    if (a == QLatin1String("--status")) {
      if (!value(&o.statusFile)) return false;
    } else if (a == QLatin1String("--restart")) {
      if (!value(&o.restartCommand)) return false;
    } else if (a == QLatin1String("--wait-for")) {
      if (!value(&o.waitForName)) return false;
    } else if (a == QLatin1String("--install")) {
      o.installRun = true;
    } else if (a == QLatin1String("--image")) {
      QString letter, image;
      if (!value(&letter) || !value(&image)) return false;
      // Every --image repeats the letter, and all must agree. "d:" and "D:" are the same, as the
      // letter is kept in upper case.
      if (letter.size() != 2 || !letter[0].isLetter() || letter[1] != QLatin1Char(':') ||
          (!o.discLetter.isNull() && o.discLetter != letter[0].toUpper())) {
        *error = QStringLiteral("--image needs one drive letter (D:) for every image");
        return false;
      }
      o.discLetter = letter[0].toUpper();
      o.discImages << image;
    } else if (a == QLatin1String("--") || !a.startsWith(QLatin1String("--"))) {
      // After "--" the batch file's name may itself begin with two dashes. A "--" with nothing
      // behind it moves the index past the end and fails the next test.
      if (a == QLatin1String("--")) ++i;
      if (i != arguments.size() - 1) {
        *error = QStringLiteral("one batch file, as the last argument");
        return false;
      }
      o.gameScript = arguments.at(i);
      haveScript = true;
    } else {
      *error = QStringLiteral("unknown option %1").arg(a);
      return false;
    }
  }
  if (!haveScript || o.gameScript.isEmpty()) {
    *error = QStringLiteral("no batch file given");
    return false;
  }
  *options = o;
  return true;
}

int RunSession(const Options& options) {
  dos::DosBoxCommand dosbox;
  if (!dos::FindDosBox(&dosbox)) {
    Say(QStringLiteral("DOSBox was not found"));
    return dos::kSessionNoDosBox;
  }
  // Held by pointer so that the name can be let go before the restart, while this function is
  // still running.
  auto session = std::make_unique<platform::NamedInstance>(QString::fromLatin1(dos::kSessionName));
  if (session->Acquire() != platform::NamedInstance::Result::Acquired) {
    Say(QStringLiteral("another MS-DOS session is running"));
    return dos::kSessionBusy;
  }
  DWORD error = 0;
  if (platform::DosToHostPath(options.gameScript, &error).isEmpty() || !platform::GetFileStatus(options.gameScript)) {
    Say(QStringLiteral("the batch file %1 is not there").arg(options.gameScript));
    return dos::kSessionNotStarted;
  }

  // The start-up file as the swap left it: the batch file puts the original back
  // while the session runs.
  QByteArray autoexec;
  // Has to be read before DOSBox starts, because the running batch file replaces this file.
  if (!startup::ReadDosFile(QString::fromLatin1(startup::kAutoexec.live), &autoexec)) {
    Say(QStringLiteral("C:\\AUTOEXEC.BAT cannot be read"));
    return dos::kSessionNotStarted;
  }
  QStringList skipped;
  ConfigInput input;
  QStringList images;
  for (const QString& image : options.discImages) {
    const QString host = platform::DosToHostPath(image);
    // A path with no host form is passed on unchanged, so that SessionMounts() can judge it and
    // name it if it is unusable.
    images << (host.isEmpty() ? image : host);
  }
  input.mounts = SessionMounts(&skipped, options.discLetter, images);
  for (const QString& s : skipped) Say(QStringLiteral("drive %1 cannot be mounted").arg(s));
  if (input.mounts.isEmpty() || input.mounts.first().letter != QLatin1Char('C')) {
    Say(QStringLiteral("drive C: cannot be mounted"));
    return dos::kSessionNotStarted;
  }
  input.autoexec = autoexec;
  input.headless = qEnvironmentVariable("SDL_VIDEODRIVER") == QLatin1String("dummy");
  const QString folder = SessionFolder();
  input.captureFolder = folder + QStringLiteral("/capture");
  const QString config = folder + QStringLiteral("/session.conf");
  // The capture folder lies inside the session folder, so creating it also creates the place for
  // the configuration and the log.
  if (!QDir().mkpath(input.captureFolder) || !WriteWhole(config, BuildDosBoxConfig(input))) {
    Say(QStringLiteral("the DOSBox configuration %1 cannot be written").arg(config));
    return dos::kSessionNotStarted;
  }
  StopIfAsked("before-dosbox");

  QProcess box;
  box.setProgram(dosbox.program);
  box.setArguments(dosbox.arguments + QStringList{QStringLiteral("-conf"), config});
  box.setWorkingDirectory(folder);
  box.setStandardInputFile(QProcess::nullDevice());
  box.setStandardOutputFile(folder + QStringLiteral("/session.log"));
  // Appends because standard output writes the same log; that one is truncated at the start, so
  // the log covers one session.
  box.setStandardErrorFile(folder + QStringLiteral("/session.log"), QIODevice::Append);
  platform::EndWithParent(&box);
  box.start();
  if (!box.waitForStarted(30000)) {
    Say(QStringLiteral("DOSBox did not start: %1").arg(box.errorString()));
    return dos::kSessionNotStarted;
  }
  // DOSBox is already running by now, so a status file that cannot be written is reported and the
  // session goes on.
  if (!options.statusFile.isEmpty() && !WriteWhole(options.statusFile, QByteArray(dos::kStatusStarted)))
    Say(QStringLiteral("the status file %1 cannot be written").arg(options.statusFile));
  StopIfAsked("dosbox-started");

  // The session's name answers while DOSBox runs: the loop serves it.
  if (box.state() != QProcess::NotRunning) {
    QEventLoop loop;
    QObject::connect(&box, &QProcess::finished, &loop, &QEventLoop::quit);
    // An error can be signalled while the process still runs, so the loop ends only when it is
    // really gone.
    QObject::connect(&box, &QProcess::errorOccurred, &loop, [&box, &loop](QProcess::ProcessError) {
      if (box.state() == QProcess::NotRunning) loop.quit();
    });
    // Asked again right before the wait: quit() has no effect on a loop that has not started, so
    // waiting for a process already gone could last forever.
    if (box.state() != QProcess::NotRunning) loop.exec();
  }
  if (box.exitStatus() == QProcess::CrashExit)
    Say(QStringLiteral("DOSBox ended abnormally"));
  StopIfAsked("before-recovery");

  // What the batch file did not put back goes back now.
  const bool stopDuring = qEnvironmentVariable(kStopAtVariable) == QLatin1String("during-recovery");
  const startup::RecoveryResult recovery = startup::RecoverStartupFiles([stopDuring](const QString&) {
    if (stopDuring) std::_Exit(kStoppedExitCode);
  });
  for (const QString& kept : recovery.kept) Say(QStringLiteral("%1 is left as it is").arg(kept));
  platform::SetFileAttributes(QString::fromLatin1(startup::kMsdos.live), kHiddenSystem);
  // Let go only after the files are back, so no other session can start on half-restored ones, and
  // before the restart, so the new Playmoor does not find the name taken.
  session.reset();
  StopIfAsked("before-restart");

  if (!options.waitForName.isEmpty() && !WaitUntilFree(options.waitForName, kNameWaitMs))
    Say(QStringLiteral("Playmoor has not ended yet; starting it anyway"));
  const QString restart = options.restartCommand.isEmpty() ? DefaultRestartCommand() : options.restartCommand;
  // A failed restart is only reported. The exit code still says the session is done, because
  // DOSBox has run and the recovery has been made.
  if (!platform::StartProgram(restart)) Say(QStringLiteral("%1 could not be started").arg(restart));
  return dos::kSessionDone;
}

}  // namespace vldos
