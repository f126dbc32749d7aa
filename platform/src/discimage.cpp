#include "platform/discimage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <mutex>

#include "platform/atomicfile.h"
#include "platform/drivemap.h"

namespace platform {
namespace {

constexpr qint64 kDescriptorSector = 16;
constexpr int kMountWaitMs = 15000;

std::mutex g_toolsMutex;
DiscImageTools g_tools;

QString StateFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir::cleanPath(base + QStringLiteral("/playmoor"));
}

quint32 Le32(const QByteArray& b, int at) {
  const auto* u = reinterpret_cast<const uchar*>(b.constData() + at);
  return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 Le16(const QByteArray& b, int at) {
  const auto* u = reinterpret_cast<const uchar*>(b.constData() + at);
  return quint16(u[0] | u[1] << 8);
}

// The file named by a CUE sheet's first FILE line, beside the sheet; whether any
// track is an audio track.
bool ReadCueSheet(const QString& cue, QString* dataFile, bool* audio, DiscImageError* error) {
  QFile f(cue);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = DiscImageError::Unreadable;
    return false;
  }
  const QByteArray text = f.read(64 * 1024);
  if (f.error() != QFileDevice::NoError) {
    *error = DiscImageError::Unreadable;
    return false;
  }
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    const QByteArray upper = line.toUpper();
    if (upper.startsWith("FILE ") && dataFile->isEmpty()) {
      QByteArray name = line.mid(5).trimmed();
      if (name.startsWith('"')) {
        const qsizetype end = name.indexOf('"', 1);
        name = end < 0 ? QByteArray() : name.mid(1, end - 1);
      } else {
        name = name.left(name.indexOf(' '));
      }
      if (name.isEmpty()) break;
      const QString n = QFile::decodeName(name);
      *dataFile = QDir::isAbsolutePath(n) ? n : QFileInfo(cue).dir().filePath(n);
    } else if (upper.startsWith("TRACK ") && upper.contains(" AUDIO")) {
      *audio = true;
    }
  }
  if (dataFile->isEmpty()) {
    *error = DiscImageError::NotAnImage;
    return false;
  }
  return true;
}

struct JournalEntry {
  QString mountPoint;
  QString image;
  qint64 pid = 0;
  QString processStart;  // field 22 of /proc/<pid>/stat: a pid used again is another process
};

QString ProcessStart(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = f.readAll();
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return {};
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  // Fields after the name start with the third (state); the start time is the 22nd.
  return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

bool ProcessAlive(const JournalEntry& e) {
  if (e.pid <= 0) return false;
  if (::kill(static_cast<pid_t>(e.pid), 0) != 0 && errno == ESRCH) return false;
  return ProcessStart(e.pid) == e.processStart;
}

std::vector<JournalEntry> LoadJournal() {
  std::vector<JournalEntry> entries;
  QFile f(DiscMountJournalPath());
  if (!f.open(QIODevice::ReadOnly)) return entries;
  const QJsonArray mounts = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("mounts")).toArray();
  for (const QJsonValue& v : mounts) {
    const QJsonObject o = v.toObject();
    JournalEntry e{o.value(QStringLiteral("mountPoint")).toString(), o.value(QStringLiteral("image")).toString(),
                   static_cast<qint64>(o.value(QStringLiteral("pid")).toDouble()),
                   o.value(QStringLiteral("processStart")).toString()};
    if (!e.mountPoint.isEmpty()) entries.push_back(e);
  }
  return entries;
}

bool SaveJournal(const std::vector<JournalEntry>& entries) {
  const QString path = DiscMountJournalPath();
  if (entries.empty()) return !QFileInfo::exists(path) || QFile::remove(path);
  QJsonArray mounts;
  for (const JournalEntry& e : entries)
    mounts.append(QJsonObject{{QStringLiteral("mountPoint"), e.mountPoint},
                              {QStringLiteral("image"), e.image},
                              {QStringLiteral("pid"), double(e.pid)},
                              {QStringLiteral("processStart"), e.processStart}});
  QDir().mkpath(QFileInfo(path).path());
  return WriteFileAtomically(path, QJsonDocument(QJsonObject{{QStringLiteral("mounts"), mounts}}).toJson());
}

// One process changes the journal at a time within this process; processes of
// one user do not mount at the same moment (one Playmoor at a time).
std::recursive_mutex g_journalMutex;

bool AddToJournal(const JournalEntry& e) {
  std::lock_guard<std::recursive_mutex> g(g_journalMutex);
  std::vector<JournalEntry> entries = LoadJournal();
  entries.push_back(e);
  return SaveJournal(entries);
}

void DropFromJournal(const QString& mountPoint) {
  std::lock_guard<std::recursive_mutex> g(g_journalMutex);
  std::vector<JournalEntry> entries = LoadJournal();
  std::erase_if(entries, [&](const JournalEntry& e) { return e.mountPoint == mountPoint; });
  SaveJournal(entries);
}

bool IsMounted(const QString& mountPoint) {
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QString clean = QDir::cleanPath(mountPoint);
  for (const MountEntry& m : ParseMountInfo(f.readAll()))
    if (m.mountPoint == clean) return true;
  return false;
}

QString FindTool(const QString& name) {
  if (name.contains(QLatin1Char('/'))) return QFileInfo(name).isExecutable() ? name : QString();
  return QStandardPaths::findExecutable(name);
}

QString Unmounter() {
  const DiscImageTools tools = CurrentDiscImageTools();
  QString tool = FindTool(tools.unmounter);
  if (tool.isEmpty()) tool = FindTool(QStringLiteral("fusermount3"));
  return tool;
}

bool RunTool(const QString& program, const QStringList& args, int waitMs) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted(waitMs)) return false;
  if (!p.waitForFinished(waitMs)) {
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The drive's root beside a mount: a folder of links to the image's top-level
// entries and the label in ".windows-label", the file Wine reads a drive's label
// from (the mount itself cannot be written).
QString RootOf(const QString& mountPoint) { return mountPoint + QStringLiteral(".root"); }

void RemoveRoot(const QString& mountPoint) {
  const QString root = RootOf(mountPoint);
  // Links and the label only: the links are removed, never followed.
  for (const QString& e : QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    ::unlink(QFile::encodeName(root + QLatin1Char('/') + e).constData());
  QDir().rmdir(root);
}

bool MakeRoot(const QString& mountPoint, const QString& label) {
  RemoveRoot(mountPoint);
  const QString root = RootOf(mountPoint);
  if (!QDir().mkpath(root)) return false;
  for (const QString& e : QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (::symlink(QFile::encodeName(mountPoint + QLatin1Char('/') + e).constData(),
                  QFile::encodeName(root + QLatin1Char('/') + e).constData()) != 0)
      return false;
  return label.isEmpty() || WriteFileAtomically(root + QStringLiteral("/.windows-label"), label.toUtf8() + '\n');
}

// Unmounts (lazily when it is busy) and removes the folder; true when it has gone.
bool Unmount(const QString& mountPoint) {
  RemoveRoot(mountPoint);
  if (IsMounted(mountPoint)) {
    const QString tool = Unmounter();
    if (tool.isEmpty()) return false;
    if (!RunTool(tool, {QStringLiteral("-u"), mountPoint}, kMountWaitMs))
      RunTool(tool, {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint}, kMountWaitMs);
    if (IsMounted(mountPoint)) return false;
  }
  QDir().rmdir(mountPoint);
  return true;
}

}  // namespace

bool IsDiscImageName(const QString& name) {
  const QString suffix = QFileInfo(name).suffix().toLower();
  for (const char* kind : {"iso", "cue", "bin", "img", "mdf", "nrg"})
    if (suffix == QLatin1String(kind)) return true;
  return false;
}

DiscImageError InspectDiscImage(const QString& hostPath, DiscImageInfo* out) {
  DiscImageInfo info;
  info.image = hostPath;
  info.dataFile = hostPath;
  info.badFile = hostPath;
  auto done = [&](DiscImageError e) {
    if (out) *out = info;
    return e;
  };
  const QFileInfo fi(hostPath);
  if (hostPath.isEmpty() || !fi.exists()) return done(DiscImageError::Missing);
  if (!fi.isFile()) return done(DiscImageError::NotAnImage);
  if (fi.suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0) {
    info.cueSheet = true;
    DiscImageError error = DiscImageError::None;
    info.dataFile.clear();
    if (!ReadCueSheet(hostPath, &info.dataFile, &info.audioTracks, &error)) return done(error);
    info.badFile = info.dataFile;
    if (!QFileInfo::exists(info.dataFile)) return done(DiscImageError::Missing);
  }
  QFile f(info.dataFile);
  if (!f.open(QIODevice::ReadOnly)) return done(DiscImageError::Unreadable);
  const qint64 size = f.size();
  // The descriptor at sector 16, in a cooked image (2048-byte sectors) or a raw one
  // (2352 bytes, the user data of a mode 1 sector 16 bytes in, of mode 2 form 1 24).
  struct Layout {
    int sectorSize;
    int dataOffset;
  };
  const Layout layouts[] = {{2048, 0}, {2352, 16}, {2352, 24}};
  QByteArray pvd;
  for (const Layout& l : layouts) {
    const qint64 at = kDescriptorSector * l.sectorSize + l.dataOffset;
    if (!f.seek(at)) continue;
    QByteArray block = f.read(2048);
    if (f.error() != QFileDevice::NoError) return done(DiscImageError::Unreadable);
    if (block.size() < 2048 || block.at(0) != 1 || block.mid(1, 5) != "CD001") continue;
    pvd = block;
    info.sectorSize = l.sectorSize;
    break;
  }
  if (pvd.isEmpty()) return done(DiscImageError::NotAnImage);
  info.label = QString::fromLatin1(pvd.mid(40, 32)).trimmed();
  const quint32 blocks = Le32(pvd, 80);
  const quint16 blockSize = Le16(pvd, 128);
  // The volume's last sector must be in the file (its logical blocks in sectors).
  const qint64 sectors = blockSize ? (qint64(blocks) * blockSize + 2047) / 2048 : 0;
  if (sectors * info.sectorSize > size) return done(DiscImageError::Truncated);
  // Every byte of the descriptor read above; one more read at the end tells an
  // image whose tail cannot be read.
  if (size > 0 && (!f.seek(size - 1) || f.read(1).size() != 1)) return done(DiscImageError::Unreadable);
  return done(DiscImageError::None);
}

void SetDiscImageTools(const DiscImageTools& tools) {
  std::lock_guard<std::mutex> g(g_toolsMutex);
  g_tools = tools;
}

DiscImageTools CurrentDiscImageTools() {
  std::lock_guard<std::mutex> g(g_toolsMutex);
  return g_tools;
}

DiscImageError CheckFuseAvailable() {
  const DiscImageTools tools = CurrentDiscImageTools();
  const int fd = ::open(QFile::encodeName(tools.fuseDevice).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return DiscImageError::NoFuse;
  ::close(fd);
  if (FindTool(tools.mounter).isEmpty() || Unmounter().isEmpty()) return DiscImageError::NoFuse;
  return DiscImageError::None;
}

QString DiscMountJournalPath() { return StateFolder() + QStringLiteral("/disc-mounts.json"); }

QString DiscMountFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return QDir::cleanPath(runtime + QStringLiteral("/playmoor/discs"));
  return StateFolder() + QStringLiteral("/discs");
}

std::unique_ptr<CDiscInsertion> CDiscInsertion::Insert(QChar letter, const QString& imageHostPath,
                                                       DiscImageError* error, DiscImageInfo* infoOut) {
  DiscImageError dummy = DiscImageError::None;
  DiscImageError& err = error ? *error : dummy;
  DiscImageInfo info;
  err = InspectDiscImage(imageHostPath, &info);
  if (infoOut) *infoOut = info;
  if (err != DiscImageError::None) return nullptr;
  if ((err = CheckFuseAvailable()) != DiscImageError::None) return nullptr;
  CleanUpDiscMounts();

  const QString folder = DiscMountFolder();
  const QString mountPoint =
      folder + QStringLiteral("/%1-%2").arg(letter.toUpper()).arg(::getpid());
  if (!QDir().mkpath(mountPoint) || !QDir(mountPoint).isEmpty() || IsMounted(mountPoint)) {
    err = DiscImageError::MountFailed;
    return nullptr;
  }
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  // In the journal before it exists: a kill between the two leaves an entry the
  // clean-up finds not mounted and simply removes.
  const qint64 pid = ::getpid();
  if (!AddToJournal({mountPoint, imageHostPath, pid, ProcessStart(pid)})) {
    QDir().rmdir(mountPoint);
    err = DiscImageError::MountFailed;
    return nullptr;
  }
  // -n: fuseiso keeps no mount list of its own in the home folder.
  const QString mounter = FindTool(CurrentDiscImageTools().mounter);
  RunTool(mounter, {QStringLiteral("-n"), info.dataFile, mountPoint}, kMountWaitMs);
  if (!IsMounted(mountPoint)) {
    QDir().rmdir(mountPoint);
    DropFromJournal(mountPoint);
    err = DiscImageError::MountFailed;
    return nullptr;
  }
  std::unique_ptr<CDiscInsertion> disc(new CDiscInsertion);
  disc->m_letter = letter.toUpper();
  disc->m_mountPoint = mountPoint;
  disc->m_info = info;
  disc->m_mounted = true;
  if (!MakeRoot(mountPoint, info.label)) {
    err = DiscImageError::MountFailed;
    return nullptr;  // the destructor takes the mount away again
  }
  SetInsertedDisc(disc->m_letter, RootOf(mountPoint), info.image, info.label);
  return disc;
}

CDiscInsertion::~CDiscInsertion() { Eject(); }

BOOL CDiscInsertion::Eject() {
  if (!m_mounted) return TRUE;
  RemoveInsertedDisc(m_letter);
  if (!Unmount(m_mountPoint)) return FALSE;  // the journal keeps it for the clean-up
  DropFromJournal(m_mountPoint);
  m_mounted = false;
  return TRUE;
}

int CleanUpDiscMounts() {
  std::lock_guard<std::recursive_mutex> g(g_journalMutex);
  std::vector<JournalEntry> entries = LoadJournal();
  int removed = 0;
  std::vector<JournalEntry> kept;
  for (const JournalEntry& e : entries) {
    // Only folders of ours are unmounted, whatever the file says.
    const QFileInfo where(e.mountPoint);
    const bool ours = QDir::isAbsolutePath(e.mountPoint) && where.dir().dirName() == QLatin1String("discs") &&
                      QFileInfo(where.path()).dir().dirName() == QLatin1String("playmoor");
    if (!ours) continue;
    if (ProcessAlive(e)) {
      kept.push_back(e);
      continue;
    }
    const bool wasMounted = IsMounted(e.mountPoint);
    if (!Unmount(e.mountPoint)) {
      kept.push_back(e);
      continue;
    }
    if (wasMounted) ++removed;
  }
  if (kept.size() != entries.size()) SaveJournal(kept);
  return removed;
}

QStringList LiveDiscMounts() {
  QStringList out;
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QString folder = DiscMountFolder() + QLatin1Char('/');
  for (const MountEntry& m : ParseMountInfo(f.readAll()))
    if (m.mountPoint.startsWith(folder)) out << m.mountPoint;
  return out;
}

}  // namespace platform
