#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <map>
#include <set>
#include <vector>

extern char** environ;

#include "platform/atomicfile.h"
#include "platform/drivemap.h"
#include "platform/registry.h"
#include "platform/wineprefix.h"
#include "wine.h"

namespace platform {
namespace {

struct Word {
  QString text;
  bool quoted = false;
  qsizetype start = 0;
  qsizetype end = 0;  // one past the last character of the raw word
};

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

std::vector<Word> Tokenize(const QString& s) {
  std::vector<Word> words;
  const qsizetype n = s.size();
  qsizetype i = 0;
  for (;;) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i >= n) break;
    Word w;
    w.start = i;
    bool inQuote = false;
    while (i < n) {
      const QChar c = s[i];
      if (inQuote) {
        if (c == QLatin1Char('"')) {
          if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
            w.text += QLatin1Char('"');
            i += 2;
            continue;
          }
          inQuote = false;
        } else {
          w.text += c;
        }
        ++i;
        continue;
      }
      if (IsBlank(c)) break;
      if (c == QLatin1Char('"')) {
        inQuote = true;
        w.quoted = true;
      } else {
        w.text += c;
      }
      ++i;
    }
    w.end = i;
    words.push_back(w);
  }
  return words;
}

bool IsWindowsProgram(const QString& host) {
  const QString ext = QFileInfo(host).suffix().toLower();
  return ext == QLatin1String("exe") || ext == QLatin1String("com") || ext == QLatin1String("bat");
}

// The existing file a DOS name stands for, trying the Windows extensions; empty and
// *error set when there is none.
QString ResolveDos(const QString& dos, DWORD* error) {
  DWORD err = 0;
  const QString host = DosToHostPath(dos, &err);
  if (host.isEmpty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return {};
  }
  const QFileInfo info(host);
  if (info.exists() && !info.isDir()) return host;
  // A folder of the same name does not hide GAME.EXE beside it.
  if (info.suffix().isEmpty()) {
    for (const char* ext : {".exe", ".com", ".bat"}) {
      const QString withExt = DosToHostPath(dos + QLatin1String(ext));
      if (!withExt.isEmpty() && QFileInfo(withExt).isFile()) return withExt;
    }
  }
  if (info.exists()) return host;  // a folder: the caller refuses it
  *error = QFileInfo(QFileInfo(host).absolutePath()).isDir() ? ERROR_FILE_NOT_FOUND
                                                             : ERROR_PATH_NOT_FOUND;
  return {};
}

QString ResolveProgram(const QString& word, DWORD* error) {
  if (word.isEmpty()) {
    *error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  const bool isPath = word.contains(QLatin1Char(':')) || word.contains(QLatin1Char('\\')) ||
                      word.contains(QLatin1Char('/'));
  QString host = ResolveDos(word, error);
  if (host.isEmpty() && !isPath) {
    host = QStandardPaths::findExecutable(word);
    if (host.isEmpty()) *error = ERROR_FILE_NOT_FOUND;
  }
  return host;
}

// The runner's words (program first), or empty when there is none.
QStringList WindowsRunner() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0,
                   KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    QString text;
    const LONG rc = RegQueryStringValue(key, QStringLiteral("WindowsRunner"), &text);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS) {
      QStringList words = SplitCommandLine(text);
      if (words.isEmpty()) return {};
      if (!words[0].contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(words[0]);
        if (found.isEmpty()) return {};
        words[0] = found;
      }
      return words;
    }
  }
  const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
  return wine.isEmpty() ? QStringList() : QStringList{wine};
}

// An .exe must begin with the "MZ" of a program header; .com and .bat files have
// none to check.
bool IsLoadableByWine(const QString& host) {
  if (QFileInfo(host).suffix().toLower() != QLatin1String("exe")) return true;
  QFile f(host);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(2) == "MZ";
}

bool IsWine(const QString& runner) {
  return QFileInfo(runner).fileName().startsWith(QLatin1String("wine"));
}

QString ProgramsValue(const QString& name, bool* present) {
  HKEY key = nullptr;
  QString text;
  *present = false;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0,
                   KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    *present = RegQueryStringValue(key, name, &text) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  return text;
}

// Where the Wine server of a prefix listens: "server-<device>-<inode>" below
// /tmp/.wine-<uid>, or, in builds that keep the folder's name in the prefix's
// "wineserver" file, below that folder of the temporary folder.
QStringList WineServerSockets(const QString& prefix) {
  struct stat st;
  if (::stat(QFile::encodeName(prefix).constData(), &st) != 0) return {};
  const QString server = QStringLiteral("/server-%1-%2/socket")
                             .arg(static_cast<qulonglong>(st.st_dev), 0, 16)
                             .arg(static_cast<qulonglong>(st.st_ino), 0, 16);
  QStringList out{QStringLiteral("/tmp/.wine-%1").arg(::getuid()) + server};
  QFile named(prefix + QStringLiteral("/wineserver"));
  if (named.open(QIODevice::ReadOnly)) {
    const QString name = QString::fromUtf8(named.readAll()).trimmed();
    if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) {
      const QString tmp = qEnvironmentVariable("TMPDIR");
      if (!tmp.isEmpty()) out << tmp + QLatin1Char('/') + name + server;
      out << QStringLiteral("/tmp/") + name + server;
    }
  }
  return out;
}

// The section of system.reg that Wine reads the drive types from, as the file
// spells it, without its time stamps.
const QByteArray kDrivesSection = "[Software\\\\Wine\\\\Drives]";

// The "x:"="type" lines of the drives section of a registry file, sorted.
QByteArrayList DriveTypeLines(const QByteArray& reg, qsizetype* begin, qsizetype* end) {
  QByteArrayList lines;
  *begin = *end = -1;
  qsizetype at = reg.indexOf("\n" + kDrivesSection);
  if (at < 0) return lines;
  *begin = at + 1;
  qsizetype pos = reg.indexOf('\n', *begin);
  while (pos >= 0 && pos + 1 < reg.size()) {
    const qsizetype next = reg.indexOf('\n', pos + 1);
    const QByteArray line = reg.mid(pos + 1, next < 0 ? -1 : next - pos - 1);
    if (line.startsWith('[')) break;
    if (line.startsWith('"')) lines << line;
    pos = next;
  }
  *end = pos < 0 ? reg.size() : pos + 1;
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Hands the drive types to the prefix's running server: a registry file in the
// prefix, imported by "reg import" through the Windows runner (under its DOS name:
// Wine's drives are those of the drive map), which replaces the whole key. False
// when the file cannot be written, has no DOS name or the import does not start.
bool ImportDriveTypes(const QString& prefix, const QByteArrayList& lines) {
  const QStringList runner = WindowsRunner();
  if (runner.isEmpty()) return false;
  const QString file = prefix + QStringLiteral("/playmoor-drives.reg");
  QByteArray text = "REGEDIT4\r\n\r\n[-HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives]\r\n";
  for (const QByteArray& line : lines) text += line + "\r\n";
  const QString dosName = HostToDosPath(file);
  if (dosName.isEmpty() || !WriteFileAtomically(file, text)) return false;
  QProcess import;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& kv : WineEnvironment(prefix))
    env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
  import.setProcessEnvironment(env);
  import.setProgram(runner.first());
  import.setArguments(runner.mid(1) + QStringList{QStringLiteral("reg"), QStringLiteral("import"), dosName});
  import.setStandardOutputFile(QProcess::nullDevice());
  import.setStandardErrorFile(QProcess::nullDevice());
  return import.startDetached();
}

// Writes the drive types of the drive map into system.reg when they differ.
bool SyncWineDriveTypes(const QString& prefix) {
  const QString file = prefix + QStringLiteral("/system.reg");
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray reg = in.readAll();
  in.close();
  QByteArrayList wanted;
  for (const DriveMapping& d : DriveMappings()) {
    const char* type = d.type == DRIVE_CDROM       ? "cdrom"
                       : d.type == DRIVE_REMOVABLE ? "floppy"
                       : d.type == DRIVE_REMOTE    ? "network"
                                                   : nullptr;
    if (type)
      wanted << "\"" + QString(d.letter.toLower()).toLatin1() + ":\"=\"" + QByteArray(type) + "\"";
  }
  std::sort(wanted.begin(), wanted.end());
  qsizetype begin = -1, end = -1;
  if (DriveTypeLines(reg, &begin, &end) == wanted) return true;
  // A running server would write its own copy over the file when it ends: the types
  // go into its registry instead, by Wine's reg import, started and not waited for.
  // Wine's drive manager reads them when it next starts; one that cannot be handed
  // over leaves the types as they were, as a program started anyway finds them.
  if (WineServerRunning(prefix)) {
    ImportDriveTypes(prefix, wanted);
    return true;
  }
  if (begin >= 0) reg.remove(begin, end - begin);
  if (!reg.endsWith("\n\n")) reg += reg.endsWith('\n') ? "\n" : "\n\n";
  reg += kDrivesSection + ' ' + QByteArray::number(QDateTime::currentSecsSinceEpoch()) + '\n';
  for (const QByteArray& line : wanted) reg += line + '\n';
  return WriteFileAtomically(file, reg);
}

QObject* AppOnThisThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && app->thread() == QThread::currentThread() ? app : nullptr;
}

// Watches a started child and reports its end once; reaps it.
class ChildWatch : public QObject {
 public:
  // Owned by the application when started on its thread, so that a watch whose child
  // outlives the program is freed with it.
  ChildWatch(pid_t pid, ProgramEnded onEnded)
      : QObject(AppOnThisThread()), m_pid(pid), m_onEnded(std::move(onEnded)) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
      m_pidfd = fd;
      m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(m_notifier, &QSocketNotifier::activated, this, [this] { Check(); });
    } else {
      // Kernels without process file descriptors: look now and then.
      m_timer = new QTimer(this);
      m_timer->setInterval(200);
      connect(m_timer, &QTimer::timeout, this, [this] { Check(); });
      m_timer->start();
    }
  }
  ~ChildWatch() override {
    if (m_pidfd >= 0) ::close(m_pidfd);
  }

 private:
  void Check() {
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return;  // still running
    if (m_notifier) m_notifier->setEnabled(false);
    if (m_timer) m_timer->stop();
    ProgramEnd end;
    end.pid = m_pid;
    if (r == m_pid && WIFSIGNALED(status)) {
      end.crashed = true;
      end.exitCode = WTERMSIG(status);
    } else if (r == m_pid) {
      end.exitCode = WEXITSTATUS(status);
    }
    if (m_onEnded) m_onEnded(end);
    deleteLater();
  }

  pid_t m_pid;
  ProgramEnded m_onEnded;
  int m_pidfd = -1;
  QSocketNotifier* m_notifier = nullptr;
  QTimer* m_timer = nullptr;
};

// Reaps children that nobody watches, so that they leave no zombies behind.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

DWORD SpawnErrorToWin(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case ENOEXEC:
      return ERROR_BAD_FORMAT;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

}  // namespace

// The environment Wine runs with: our prefix, quiet, no installer prompts.
QStringList WineEnvironment(const QString& prefix) {
  QStringList env{QStringLiteral("WINEPREFIX=") + prefix};
  if (!qEnvironmentVariableIsSet("WINEDEBUG")) env << QStringLiteral("WINEDEBUG=-all");
  if (!qEnvironmentVariableIsSet("WINEDLLOVERRIDES"))
    env << QStringLiteral("WINEDLLOVERRIDES=mscoree,mshtml=");
  return env;
}

// True while a Wine server runs on the prefix: it holds a lock on the "lock" file
// beside its socket for as long as it lives, its registry saved or not.
bool WineServerRunning(const QString& prefix) {
  for (QString lockPath : WineServerSockets(prefix)) {
    lockPath.replace(lockPath.size() - 6, 6, QStringLiteral("lock"));
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    if (held) return true;
  }
  return false;
}

QString WineServerProgram(const QString& wine) {
  const QFileInfo runner(wine);
  if (runner.isAbsolute()) {
    const QString beside = runner.absolutePath() + QStringLiteral("/wineserver");
    if (QFileInfo(beside).isExecutable()) return beside;
  }
  return QStandardPaths::findExecutable(QStringLiteral("wineserver"));
}

QString WinePrefixFolder() {
  bool present = false;
  const QString configured = ProgramsValue(QStringLiteral("WinePrefix"), &present);
  if (present && QDir::isAbsolutePath(configured)) return QDir::cleanPath(configured);
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(base + QStringLiteral("/playmoor/wine"));
}

BOOL SyncWineDrives(const QString& prefix) {
  const QString dev = prefix + QStringLiteral("/dosdevices");
  if (!QDir().mkpath(dev)) return FALSE;
  const QString empty = prefix + QStringLiteral("/playmoor-empty-drive");
  std::map<QString, QString> wanted;  // link name -> target
  std::set<QString> discLetters;       // the links of CD-ROM drives
  for (const DriveMapping& d : DriveMappings()) {
    const QString name = QString(d.letter.toLower()) + QLatin1Char(':');
    if (d.type == DRIVE_CDROM) discLetters.insert(name);
    if (!d.hostRoot.isEmpty()) {
      wanted[name] = d.hostRoot;
    } else {
      QDir().mkpath(empty);
      wanted[name] = empty;
    }
    if (d.type == DRIVE_CDROM && d.device.startsWith(QLatin1String("/dev/")) &&
        QFileInfo::exists(d.device))
      wanted[name + QLatin1Char(':')] = d.device;
  }
  bool ok = true;
  // Stale letters go; other entries of the folder (serial ports, ...) stay.
  for (const QString& entry : QDir(dev).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const bool letterLink = (entry.size() == 2 || (entry.size() == 3 && entry[2] == QLatin1Char(':'))) &&
                            entry[0].isLetter() && entry[1] == QLatin1Char(':');
    if (!letterLink) continue;
    const QString path = dev + QLatin1Char('/') + entry;
    auto it = wanted.find(entry);
    if (it != wanted.end() && QFileInfo(path).isSymLink() &&
        QFile::symLinkTarget(path) == it->second)
      continue;
    if (!QFileInfo(path).isSymLink()) {
      if (it == wanted.end()) continue;  // not ours to remove
      ok = false;
      continue;
    }
    ::unlink(QFile::encodeName(path).constData());
  }
  bool discChanged = false;
  for (const auto& [name, target] : wanted) {
    const QString path = dev + QLatin1Char('/') + name;
    if (QFileInfo(path).isSymLink()) continue;  // already right
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
      ok = false;
    if (discLetters.count(name)) discChanged = true;
  }
  // A server that runs has read the discs' labels when it started: another disc in a
  // drive (a disc image put in) is seen once it has gone. One that is about to end (a
  // few seconds after its last program) is given the time.
  if (discChanged) {
    QDeadlineTimer deadline(5000);
    while (WineServerRunning(prefix) && !deadline.hasExpired()) QThread::msleep(100);
  }
  // Wine keeps its own system on C: (C:\\windows, C:\\users, ...): those folders of the
  // prefix appear in our drive C: as links, unless C: has something of that name.
  const QString ownC = prefix + QStringLiteral("/drive_c");
  const QString ourC = DriveHostRoot(QLatin1Char('C'));
  if (!ourC.isEmpty() && QDir::cleanPath(ourC) != QDir::cleanPath(ownC)) {
    for (const QString& entry :
         QDir(ownC).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      const QString link = ourC + QLatin1Char('/') + entry;
      const QString target = ownC + QLatin1Char('/') + entry;
      const QFileInfo info(link);
      if (info.isSymLink()) {
        if (QFile::symLinkTarget(link) == target) continue;
        ::unlink(QFile::encodeName(link).constData());  // a link into an older prefix
      } else if (info.exists()) {
        continue;  // the user's own
      }
      if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        ok = false;
    }
  }
  if (QFileInfo::exists(prefix + QStringLiteral("/system.reg")) && !SyncWineDriveTypes(prefix))
    ok = false;
  return ok ? TRUE : FALSE;
}

BOOL PrepareWinePrefix(const QString& wine, const QString& prefix) {
  if (CWinePrefixJob* job = CWinePrefixJob::Start(wine, prefix)) {
    // Callers without a running event loop of their own (a command-line program, a plain
    // WinExec) wait in one here.
    QEventLoop loop;
    bool made = false;
    job->WhenDone([&](bool ok) {
      made = ok;
      loop.quit();
    });
    loop.exec();
    if (!made) return FALSE;
  }
  return SyncWineDrives(prefix);
}

BOOL BeginWinePrefix(const std::function<bool()>& wanted) {
  const QStringList runner = WindowsRunner();
  if (runner.isEmpty() || !IsWine(runner.first())) return FALSE;
  const QString prefix = WinePrefixFolder();
  if (!CWinePrefixJob::Running(prefix) && (IsWinePrefixMade(prefix) || (wanted && !wanted())))
    return FALSE;
  return CWinePrefixJob::Start(runner.first(), prefix) ? TRUE : FALSE;
}

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList out;
  for (const Word& w : Tokenize(commandLine)) out << w.text;
  return out;
}

BOOL ResolveProgramStart(const QString& commandLine, ProgramStart* start, DWORD* error) {
  DWORD dummy = 0;
  DWORD& err = error ? *error : dummy;
  const std::vector<Word> words = Tokenize(commandLine);
  if (words.empty()) {
    err = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  QString host = ResolveProgram(words[0].text, &err);
  size_t used = 1;
  auto isFile = [](const QString& h) { return !h.isEmpty() && !QFileInfo(h).isDir(); };
  if (!isFile(host) && !words[0].quoted) {
    // An unquoted program path with blanks: try the longer prefixes (a folder named
    // like the first part does not stop the search).
    for (size_t j = 1; j < words.size() && !words[j].quoted; ++j) {
      const QString candidate = commandLine.mid(words[0].start, words[j].end - words[0].start);
      DWORD e = 0;
      const QString longer = ResolveProgram(candidate, &e);
      if (isFile(longer)) {
        host = longer;
        used = j + 1;
        break;
      }
    }
  }
  if (host.isEmpty()) return FALSE;
  if (QFileInfo(host).isDir()) {
    err = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  QStringList args;
  for (size_t i = used; i < words.size(); ++i) args << words[i].text;
  ProgramStart s;
  s.workingFolder = QDir::currentPath();
  if (IsWindowsProgram(host)) {
    QStringList runner = WindowsRunner();
    if (runner.isEmpty()) {
      err = ERROR_BAD_ENVIRONMENT;
      return FALSE;
    }
    s.program = runner.takeFirst();
    // A runner that is not there, or may not be run, leaves no way to run the file.
    const QString runnerPath = QFileInfo(s.program).isAbsolute()
                                   ? s.program
                                   : QStandardPaths::findExecutable(s.program);
    if (runnerPath.isEmpty() || ::access(QFile::encodeName(runnerPath).constData(), X_OK) != 0) {
      err = ERROR_BAD_ENVIRONMENT;
      return FALSE;
    }
    s.arguments = runner;
    s.arguments << host << args;
    if (IsWine(s.program)) {
      // Wine would start and fail at once on a file that is no program; Windows
      // refuses it before it starts.
      if (!IsLoadableByWine(host)) {
        err = ERROR_BAD_FORMAT;
        return FALSE;
      }
      s.winePrefix = WinePrefixFolder();
      s.environment = WineEnvironment(s.winePrefix);
    }
  } else {
    if (::access(QFile::encodeName(host).constData(), X_OK) != 0) {
      err = ERROR_ACCESS_DENIED;
      return FALSE;
    }
    s.program = host;
    s.arguments = args;
  }
  if (start) *start = s;
  err = ERROR_SUCCESS;
  return TRUE;
}

BOOL StartProgram(const QString& commandLine, qint64* pid) {
  return StartProgram(commandLine, ProgramEnded(), pid);
}

BOOL StartProgram(const QString& commandLine, ProgramEnded onEnded, qint64* pid) {
  ProgramStart s;
  DWORD err = 0;
  if (!ResolveProgramStart(commandLine, &s, &err)) {
    SetLastError(err);
    return FALSE;
  }
  if (!s.winePrefix.isEmpty() && !PrepareWinePrefix(s.program, s.winePrefix)) {
    SetLastError(ERROR_BAD_ENVIRONMENT);
    return FALSE;
  }
  return StartProgram(s, std::move(onEnded), pid);
}

BOOL StartProgram(const ProgramStart& s, ProgramEnded onEnded, qint64* pid) {
  // The child's environment: ours with the start's own values on top.
  std::map<QByteArray, QByteArray> envMap;
  for (char** e = environ; e && *e; ++e) {
    const QByteArray kv(*e);
    envMap[kv.left(kv.indexOf('='))] = kv;
  }
  for (const QString& kv : s.environment) {
    const QByteArray bytes = kv.toLocal8Bit();
    envMap[bytes.left(bytes.indexOf('='))] = bytes;
  }
  std::vector<QByteArray> envStore, argStore;
  for (const auto& [k, v] : envMap) envStore.push_back(v);
  argStore.push_back(QFile::encodeName(s.program));
  for (const QString& a : s.arguments) argStore.push_back(a.toLocal8Bit());
  std::vector<char*> argv, envp;
  for (QByteArray& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (QByteArray& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray folder = QFile::encodeName(s.workingFolder);
  posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, default signal handling: not tied to ours.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      POSIX_SPAWN_SETPGROUP);
  pid_t child = 0;
  const int rc = ::posix_spawn(&child, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(SpawnErrorToWin(rc));
    return FALSE;
  }
  if (QThread::currentThread()->eventDispatcher() && onEnded)
    new ChildWatch(child, std::move(onEnded));
  else
    ReapLater(child);
  if (pid) *pid = child;
  return TRUE;
}

UINT WinExec(const QString& commandLine, UINT cmdShow) {
  return WinExec(commandLine, cmdShow, ProgramEnded());
}

UINT WinExec(const QString& commandLine, UINT cmdShow, ProgramEnded onEnded) {
  if (StartProgram(commandLine, std::move(onEnded))) return 33;
  const DWORD err = GetLastError();
  return err ? err : ERROR_FILE_NOT_FOUND;
}

void EndWithParent(QProcess* process) {
  const pid_t parent = ::getpid();
  process->setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the request was made.
    if (::getppid() != parent) ::_exit(127);
  });
}

BOOL StartNativeProgram(const QString& program, const QStringList& arguments,
                        const QString& workingFolder, ProgramEnded onEnded, qint64* pid) {
  QString host = program;
  if (!host.contains(QLatin1Char('/'))) host = QStandardPaths::findExecutable(program);
  const QFileInfo info(host);
  if (host.isEmpty() || !info.exists()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (info.isDir() || ::access(QFile::encodeName(host).constData(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!QFileInfo(workingFolder).isDir()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  ProgramStart s;
  s.program = info.absoluteFilePath();
  s.arguments = arguments;
  s.workingFolder = workingFolder;
  return StartProgram(s, std::move(onEnded), pid);
}

QString StartAgainInPlace(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return QStringLiteral("no arguments");
  std::vector<std::string> copies(arguments);
  std::vector<char*> pointers;
  for (std::string& a : copies) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  std::fflush(nullptr);
  ::execv("/proc/self/exe", pointers.data());
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace platform
