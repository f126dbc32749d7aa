#include "platform/drivemap.h"

#include <sys/stat.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/registry.h"
#include "udisks.h"

namespace platform {
namespace {

const QString kDrivesKey = QStringLiteral("Software\\Playmoor\\Drives");

// One folder's names as last read, so that repeated lookups need a stat rather than a new scan.
// mtime and ino are the folder's values from before the scan and show whether it has changed or
// been replaced.
struct DirListing {
  timespec mtime{};
  ino_t ino = 0;
  timespec scanned{};                       // when the scan began
  std::map<QString, QStringList> byFolded;  // folded name -> names, sorted
};

// A folder's time of change ticks as coarsely as the file system keeps it (up to
// two seconds): a change made within the tick of the last one leaves the time as
// it was. A scan that began that close to the folder's last change may therefore
// miss a later change and is not trusted.
bool ListingIsCurrent(const DirListing& l, const struct stat& st) {
  // An empty map also stands for a listing that was never filled, so an empty folder is read again
  // each time. The inode catches another folder put under the same path.
  if (l.byFolded.empty() || l.ino != st.st_ino || l.mtime.tv_sec != st.st_mtim.tv_sec ||
      l.mtime.tv_nsec != st.st_mtim.tv_nsec)
    return false;
  // Whole seconds are compared: a folder changed at second 100 and scanned at 102 gives 2 and is
  // read again, while a scan at 103 gives 3 and is kept.
  return l.scanned.tv_sec - l.mtime.tv_sec > 2;
}

// A drive of the machine: an optical drive (empty or not) or a mounted image.
struct SystemDrive {
  QString identity;  // "sr0" for an optical drive, the image file or mount point of an image
  QChar letter;
  QString device;    // "/dev/sr0", or the image file
  quint32 major = 0, minor = 0;
  bool image = false;
};

struct State {
  std::recursive_mutex mu;
  bool loaded = false;
  DriveProbe probe;
  bool detect = true;
  bool probed = false;  // the optical drives read since the load (when detecting)
  std::map<char16_t, DriveMapping> configured;   // C:, Z: and the configured drives
  std::vector<SystemDrive> optical;               // by name, letters given at load
  std::map<QString, char16_t> remembered;         // device name -> letter, from the store
  std::map<QString, char16_t> imageLetters;       // image -> the letter it had in this process
  std::map<char16_t, DriveMapping> drives;        // all of them, as of the last refresh
  std::map<char16_t, DriveMapping> inserted;      // disc images put in a letter for a while
  QString currentDos;  // empty: follow the host's working folder
  std::map<QString, DirListing> listings;
};

State& TheState() {
  static State state;
  return state;
}

const QString kLettersKey = QStringLiteral("Software\\Playmoor\\Drives\\Letters");

QString DefaultDriveC() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
  return QDir::cleanPath(base + "/playmoor/drive_c");
}

QString UnescapeMountField(const QByteArray& field) {
  // mountinfo writes blanks, tabs, newlines and backslashes as \ooo (octal).
  QByteArray out;
  // A blank arrives as \040, so /media/My\040Disc becomes /media/My Disc. The size test makes sure
  // that three characters follow the backslash; if they are not an octal number, the backslash is
  // copied as it stands.
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int c = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out.append(static_cast<char>(c));
        i += 3;
        continue;
      }
    }
    out.append(field[i]);
  }
  return QFile::decodeName(out);
}

QByteArray ReadSmallFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

bool ParseDeviceNumber(const QByteArray& text, quint32* major, quint32* minor) {
  // Text from sysfs ends in a newline, hence the trim: 11:0 gives major 11 and minor 0. Without
  // exactly one colon the outputs are left as they were.
  const QList<QByteArray> mm = text.trimmed().split(':');
  if (mm.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  *major = mm[0].toUInt(&ok1);
  *minor = mm[1].toUInt(&ok2);
  return ok1 && ok2;
}

// sr0 < sr1 < sr2 < ... < sr10: shorter names first, then by text.
bool DeviceNameLess(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<OpticalDrive> SysfsOpticalDrives(const QString& sysRoot) {
  std::vector<OpticalDrive> out;
  const QStringList names =
      QDir(sysRoot + QStringLiteral("/block")).entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  for (const QString& name : names) {
    OpticalDrive d;
    d.name = name;
    d.devicePath = QStringLiteral("/dev/") + name;
    ParseDeviceNumber(ReadSmallFile(sysRoot + "/block/" + name + "/dev"), &d.major, &d.minor);
    out.push_back(d);
  }
  return out;
}

void LoadRemembered(State& s) {
  s.remembered.clear();
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kLettersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  QString name;
  DWORD type = 0;
  // A value that is not a single letter from D to Z is passed over, so that drive is given a
  // letter as if it were new.
  for (DWORD i = 0; RegEnumValue(key, i, &name, &type) == ERROR_SUCCESS; ++i) {
    QString letter;
    if (RegQueryStringValue(key, name, &letter) != ERROR_SUCCESS || letter.size() != 1) continue;
    const char16_t l = letter[0].toUpper().unicode();
    if (l >= 'D' && l <= 'Z') s.remembered[name] = l;
  }
  RegCloseKey(key);
}

void Remember(const QString& name, char16_t letter) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kLettersKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return;
  RegSetStringValue(key, name, QString(QChar(letter)));
  RegCloseKey(key);
}

// The lowest letter from D: on that is free in taken and, when possible, not
// remembered for another drive; 0 when every letter is used.
char16_t FreeLetter(const State& s, const std::map<char16_t, bool>& taken, const QString& self) {
  // Taken and configured letters are ruled out for good; remembered ones are merely avoided in the
  // first pass. With D configured and E remembered for sr1, a new sr0 gets F. If everything else
  // up to Z were in use, the second pass would give it E after all.
  auto isFree = [&](char16_t l) { return !taken.count(l) && !s.configured.count(l); };
  for (char16_t l = 'D'; l <= 'Z'; ++l) {
    if (!isFree(l)) continue;
    bool promised = false;
    for (const auto& [name, letter] : s.remembered)
      if (letter == l && name != self) promised = true;
    if (!promised) return l;
  }
  for (char16_t l = 'D'; l <= 'Z'; ++l)
    if (isFree(l)) return l;
  return 0;
}

void ProbeLocked(State& s);

// Rebuilds the drive table from the configured drives, the optical drives (read
// now if they were not since the load) and the mount table as it is now.
void RefreshLocked(State& s) {
  s.drives = s.configured;
  for (const auto& [l, d] : s.inserted) s.drives[l] = d;
  if (!s.detect) return;
  if (!s.probed) ProbeLocked(s);
  const std::vector<MountEntry> mounts = ParseMountInfo(ReadSmallFile(s.probe.mountInfo));
  auto mountOf = [&](const QString& device, quint32 major, quint32 minor) {
    QString best;
    for (const MountEntry& m : mounts) {
      const bool same = (major != 0 && m.major == major && m.minor == minor) ||
                        (!device.isEmpty() && m.source == device);
      if (!same) continue;
      if (m.root == QLatin1String("/")) return m.mountPoint;  // the whole disc
      if (best.isEmpty()) best = m.mountPoint;
    }
    return best;
  };
  std::map<char16_t, bool> taken;
  for (const auto& [l, d] : s.inserted) taken[l] = true;
  for (const SystemDrive& d : s.optical) {
    taken[d.letter.unicode()] = true;
    if (s.inserted.count(d.letter.unicode())) continue;  // the image stands in for its disc
    const QString mount = mountOf(d.device, d.major, d.minor);
    s.drives[d.letter.unicode()] = {d.letter, mount.isEmpty() ? QString() : QDir::cleanPath(mount),
                                    DRIVE_CDROM, true, d.device, {}};
  }
  // Images: loop devices of .iso files and any other iso9660 or udf mount.
  std::map<QString, bool> seen;
  for (const MountEntry& m : mounts) {
    bool onOptical = false;
    for (const SystemDrive& d : s.optical)
      if ((d.major != 0 && m.major == d.major && m.minor == d.minor) || m.source == d.device)
        onOptical = true;
    if (onOptical || m.mountPoint == QLatin1String("/")) continue;
    QString image;
    if (m.source.startsWith(QLatin1String("/dev/loop"))) {
      const QString loop = QFileInfo(m.source).fileName();
      image = QFile::decodeName(
          ReadSmallFile(s.probe.sysRoot + "/block/" + loop + "/loop/backing_file").trimmed());
      if (!image.endsWith(QLatin1String(".iso"), Qt::CaseInsensitive)) image.clear();
    }
    const bool discType = m.fsType == QLatin1String("iso9660") || m.fsType == QLatin1String("udf");
    if (image.isEmpty() && !discType) continue;
    const QString identity = image.isEmpty() ? m.mountPoint : image;
    if (seen.count(identity)) continue;  // the same image mounted twice: one drive
    seen[identity] = true;
    char16_t letter = 0;
    auto known = s.imageLetters.find(identity);
    if (known != s.imageLetters.end() && !taken.count(known->second) &&
        !s.configured.count(known->second))
      letter = known->second;
    if (!letter) letter = FreeLetter(s, taken, identity);
    if (!letter) break;
    taken[letter] = true;
    s.imageLetters[identity] = letter;
    s.drives[letter] = {QChar(letter), QDir::cleanPath(m.mountPoint), DRIVE_CDROM, true,
                        image.isEmpty() ? m.source : image, {}};
  }
}

void LoadLocked(State& s) {
  s.configured.clear();
  s.optical.clear();
  s.listings.clear();
  s.configured['C'] = {QChar('C'), DefaultDriveC(), DRIVE_FIXED, false, {}, {}};
  s.configured['Z'] = {QChar('Z'), QStringLiteral("/"), DRIVE_FIXED, false, {}, {}};
  s.detect = true;
  HKEY drives = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kDrivesKey, 0, KEY_READ, &drives) == ERROR_SUCCESS) {
    DWORD on = 1;
    if (RegQueryDwordValue(drives, QStringLiteral("DetectMedia"), &on) == ERROR_SUCCESS)
      s.detect = on != 0;
    QString name;
    for (DWORD i = 0; RegEnumKey(drives, i, &name) == ERROR_SUCCESS; ++i) {
      if (name.size() != 1 || !name[0].isLetter() || name[0].toUpper().unicode() > 'Z') continue;
      const char16_t letter = name[0].toUpper().unicode();
      HKEY drive = nullptr;
      if (RegOpenKeyEx(drives, name, 0, KEY_READ, &drive) != ERROR_SUCCESS) continue;
      QString path;
      DWORD type = DRIVE_FIXED;
      const bool havePath = RegQueryStringValue(drive, QStringLiteral("Path"), &path) == 0;
      RegQueryDwordValue(drive, QStringLiteral("Type"), &type);
      RegCloseKey(drive);
      if (!havePath || !QDir::isAbsolutePath(path)) continue;
      s.configured[letter] = {QChar(letter), QDir::cleanPath(path), type, false, {}, {}};
    }
    RegCloseKey(drives);
  }
  s.probed = false;
  if (s.configured['C'].hostRoot == DefaultDriveC()) QDir().mkpath(DefaultDriveC());
  s.loaded = true;
  // The machine's drives are asked for (UDisks2 may take a while to answer) at the
  // first lookup that can need them: drive C: and the other configured drives,
  // which are all the start-up reads, do not.
  s.drives = s.configured;
  for (const auto& [l, d] : s.inserted) s.drives[l] = d;
}

// Reads the optical drives and gives each its letter, the remembered one if it is
// still free.
void ProbeLocked(State& s) {
  s.probed = true;
  s.optical.clear();
  LoadRemembered(s);
  std::vector<OpticalDrive> found = ProbeOpticalDrives(s.probe);
  std::map<char16_t, bool> taken;
  std::vector<SystemDrive> pending;
  // First the drives whose remembered letter is still free, then the others.
  for (const OpticalDrive& o : found) {
    SystemDrive d{o.name, QChar(), o.devicePath, o.major, o.minor, false};
    auto r = s.remembered.find(o.name);
    if (r != s.remembered.end() && !taken.count(r->second) && !s.configured.count(r->second)) {
      d.letter = QChar(r->second);
      taken[r->second] = true;
      s.optical.push_back(d);
    } else {
      pending.push_back(d);
    }
  }
  for (SystemDrive& d : pending) {
    const char16_t l = FreeLetter(s, taken, d.identity);
    if (!l) break;
    taken[l] = true;
    d.letter = QChar(l);
    s.remembered[d.identity] = l;
    Remember(d.identity, l);
    s.optical.push_back(d);
  }
  std::sort(s.optical.begin(), s.optical.end(), [](const SystemDrive& a, const SystemDrive& b) {
    return DeviceNameLess(a.identity, b.identity);
  });
}

// Loaded, with the mount points as they are now.
void EnsureCurrent(State& s) {
  if (!s.loaded) LoadLocked(s);
  RefreshLocked(s);
}

// As EnsureCurrent, but reads the machine's drives and the mount table only when
// the letter may be a drive of the machine: configured drives do not depend on them.
void EnsureCurrentFor(State& s, char16_t letter) {
  if (!s.loaded) LoadLocked(s);
  if (s.detect && !s.configured.count(letter)) RefreshLocked(s);
}

bool Exists(const QString& hostPath) {
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  struct stat st;
  return ::lstat(QFile::encodeName(hostPath).constData(), &st) == 0;
}

// The entry of dir whose name matches name without regard to case, or empty.
QString MatchInFolder(State& s, const QString& dir, const QString& name) {
  struct stat st;
  if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  DirListing& l = s.listings[dir];
  if (!ListingIsCurrent(l, st)) {
    l.byFolded.clear();
    l.ino = st.st_ino;
    // This time was read before the names, so a change during the scan shows as a different time
    // at the next call, or is caught by the two-second rule of ListingIsCurrent. Taken afterwards,
    // it could hide a name the scan missed.
    l.mtime = st.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &l.scanned);
    const QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& n : names) l.byFolded[n.toCaseFolded()].append(n);
    // With README and readme side by side, sorting by character code puts README first, so the
    // same one is picked each time.
    for (auto& [k, v] : l.byFolded) v.sort();
  }
  auto it = l.byFolded.find(name.toCaseFolded());
  return it == l.byFolded.end() ? QString() : it->second.first();
}

bool ValidComponent(const QString& c) {
  // Slashes need no test, as the path has already been split at them. A colon is a stray one here,
  // since ParseDos cuts the drive prefix off first.
  for (QChar ch : c) {
    const char16_t u = ch.unicode();
    if (u < 0x20 || u == '<' || u == '>' || u == '"' || u == '|' || u == '?' || u == '*' ||
        u == ':')
      return false;
  }
  return true;
}

QChar DriveOf(const QString& path) {
  if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() &&
      path[0].toUpper().unicode() <= 'Z')
    return path[0].toUpper();
  return QChar();
}

// Splits an absolute DOS directory ("C:\A\B") into drive and components.
void SplitAbsolute(const QString& dos, QChar* drive, QStringList* parts) {
  *drive = DriveOf(dos);
  *parts = dos.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString CurrentDosLocked(State& s) {
  if (!s.currentDos.isEmpty()) return s.currentDos;
  return QString();  // filled by the caller through HostToDosPath
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const QByteArray& mountinfo) {
  std::vector<MountEntry> result;
  for (const QByteArray& line : mountinfo.split('\n')) {
    // <id> <parent> <major:minor> <root> <mount point> <options> [fields] - <type> <source> ...
    const qsizetype sep = line.indexOf(" - ");
    if (sep < 0) continue;
    // For 36 35 11:0 / /media/disc ro - iso9660 /dev/sr0 ro this gives device 11:0, root /, mount
    // point /media/disc, type iso9660 and source /dev/sr0. The number of optional fields varies,
    // so the right half is found by the lone dash; blanks inside paths are escaped and can't upset
    // the split.
    const QList<QByteArray> left = line.left(sep).split(' ');
    const QList<QByteArray> right = line.mid(sep + 3).split(' ');
    if (left.size() < 5 || right.isEmpty()) continue;
    MountEntry m;
    ParseDeviceNumber(left[2], &m.major, &m.minor);
    m.root = UnescapeMountField(left[3]);
    m.mountPoint = UnescapeMountField(left[4]);
    m.fsType = QString::fromUtf8(right[0]);
    if (right.size() > 1) m.source = UnescapeMountField(right[1]);
    result.push_back(m);
  }
  return result;
}

std::vector<OpticalDrive> ProbeOpticalDrives(const DriveProbe& probe, bool* fromUDisks) {
  std::vector<OpticalDrive> drives;
  bool udisks = false;
  if (probe.udisksBus != QLatin1String("none"))
    udisks = QueryUDisksOpticalDrives(probe.udisksBus, probe.udisksTimeoutMs, &drives);
  // The fallback depends on the query's result, not on the count: a query that succeeds without
  // finding a drive leaves the list empty.
  if (!udisks) drives = SysfsOpticalDrives(probe.sysRoot);
  std::sort(drives.begin(), drives.end(), [](const OpticalDrive& a, const OpticalDrive& b) {
    return DeviceNameLess(a.name, b.name);
  });
  if (fromUDisks) *fromUDisks = udisks;
  return drives;
}

void SetDriveProbe(const DriveProbe& probe) {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  s.probe = probe;
  s.imageLetters.clear();
  LoadLocked(s);
}

DriveProbe CurrentDriveProbe() {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  return s.probe;
}

BOOL SetDriveMapping(QChar letter, const QString& hostRoot, UINT type) {
  const QChar l = letter.toUpper();
  if (l.unicode() < 'A' || l.unicode() > 'Z' || type < DRIVE_REMOVABLE || type > DRIVE_RAMDISK ||
      !QDir::isAbsolutePath(hostRoot))
    return FALSE;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kDrivesKey + QLatin1Char('\\') + l, 0, nullptr, 0,
                     KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return FALSE;
  const bool ok = RegSetStringValue(key, QStringLiteral("Path"), QDir::cleanPath(hostRoot)) == 0 &&
                  RegSetDwordValue(key, QStringLiteral("Type"), type) == 0;
  RegCloseKey(key);
  // Reloaded even if a write failed, so that the table matches what the store holds now.
  ReloadDriveMap();
  return ok;
}

BOOL RemoveDriveMapping(QChar letter) {
  HKEY drives = nullptr;
  // If the drives key can't be opened, there is taken to be nothing to remove. Removing the entry
  // of C: or Z: brings its default back at the reload, since LoadLocked sets both first.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kDrivesKey, 0, KEY_WRITE, &drives) != ERROR_SUCCESS)
    return TRUE;
  const LONG rc = RegDeleteTree(drives, QString(letter.toUpper()));
  RegCloseKey(drives);
  ReloadDriveMap();
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

BOOL SetMediaDetection(bool on) {
  HKEY drives = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kDrivesKey, 0, nullptr, 0, KEY_WRITE, nullptr, &drives,
                     nullptr) != ERROR_SUCCESS)
    return FALSE;
  const LONG rc = RegSetDwordValue(drives, QStringLiteral("DetectMedia"), on ? 1 : 0);
  RegCloseKey(drives);
  ReloadDriveMap();
  return rc == ERROR_SUCCESS;
}

void SetInsertedDisc(QChar letter, const QString& hostRoot, const QString& image, const QString& label) {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  const QChar l = letter.toUpper();
  s.inserted[l.unicode()] = {l, QDir::cleanPath(hostRoot), DRIVE_CDROM, true, image, label};
  s.listings.clear();
  if (s.loaded) RefreshLocked(s);
}

void RemoveInsertedDisc(QChar letter) {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  s.inserted.erase(letter.toUpper().unicode());
  s.listings.clear();
  if (s.loaded) RefreshLocked(s);
}

void ReloadDriveMap() {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  LoadLocked(s);
}

std::vector<DriveMapping> DriveMappings() {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  EnsureCurrent(s);
  std::vector<DriveMapping> out;
  for (const auto& [l, d] : s.drives) out.push_back(d);
  return out;
}

QString DriveHostRoot(QChar letter) {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  EnsureCurrentFor(s, letter.toUpper().unicode());
  auto it = s.drives.find(letter.toUpper().unicode());
  return it == s.drives.end() ? QString() : it->second.hostRoot;
}

QStringList LogicalDriveRoots() {
  // A full reload rather than a refresh, because optical drives attached since the last load are
  // found only by a new probe.
  ReloadDriveMap();
  QStringList roots;
  for (const DriveMapping& d : DriveMappings()) roots << QString(d.letter) + QStringLiteral(":\\");
  return roots;
}

DWORD GetLogicalDriveStrings(DWORD bufferLength, char* buffer) {
  QByteArray all;
  for (const QString& root : LogicalDriveRoots()) {
    all += root.toLatin1();
    all += '\0';
  }
  // Each root takes four bytes, and one more NUL ends the list. C: and Z: alone make 8 bytes, so 9
  // are needed: success returns 8, without the final NUL, while a missing or short buffer stays
  // untouched and 9 is returned.
  const DWORD needed = static_cast<DWORD>(all.size()) + 1;
  if (!buffer || bufferLength < needed) return needed;
  std::memcpy(buffer, all.constData(), static_cast<size_t>(all.size()));
  buffer[all.size()] = '\0';
  return static_cast<DWORD>(all.size());
}

UINT GetDriveType(const QString& rootPathName) {
  QChar letter = DriveOf(rootPathName);
  // An empty path asks about the current drive. Just the letter counts; what follows it is not
  // looked up.
  if (rootPathName.isEmpty()) letter = DriveOf(CurrentDosDirectory());
  if (letter.isNull()) return DRIVE_NO_ROOT_DIR;
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  EnsureCurrentFor(s, letter.unicode());
  auto it = s.drives.find(letter.unicode());
  return it == s.drives.end() ? DRIVE_NO_ROOT_DIR : it->second.type;
}

namespace {
// Turns a DOS path into its drive and its components below the root, with "." and
// ".." applied and the current directory put in front of a relative path.
DWORD ParseDos(const QString& dosPath, QChar* driveOut, QStringList* partsOut) {
  QString path = dosPath;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (path.isEmpty()) return ERROR_BAD_PATHNAME;
  QChar drive = DriveOf(path);
  const QString rest = drive.isNull() ? path : path.mid(2);
  QStringList parts;
  // With C:\A\B current, ..\x gives C:\A\x, \x gives C:\x, C:x gives C:\A\B\x and D:x gives D:\x.
  if (rest.startsWith(QLatin1Char('\\'))) {
    if (drive.isNull()) drive = DriveOf(CurrentDosDirectory());
  } else {
    QChar curDrive;
    SplitAbsolute(CurrentDosDirectory(), &curDrive, &parts);
    if (drive.isNull()) {
      drive = curDrive;
    } else if (drive != curDrive) {
      parts.clear();  // another drive's current directory is its root
    }
  }
  for (const QString& c : rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
    if (c == QLatin1String(".")) continue;
    if (c == QLatin1String("..")) {
      // Going above the root is an error here, not silently held at the root.
      if (parts.isEmpty()) return ERROR_BAD_PATHNAME;
      parts.removeLast();
      continue;
    }
    if (!ValidComponent(c)) return ERROR_INVALID_NAME;
    parts << c;
  }
  if (drive.isNull()) return ERROR_INVALID_DRIVE;
  *driveOut = drive;
  *partsOut = parts;
  return ERROR_SUCCESS;
}
}  // namespace

QString GetFullPathName(const QString& dosPath, DWORD* error) {
  QChar drive;
  QStringList parts;
  const DWORD rc = ParseDos(dosPath, &drive, &parts);
  if (error) *error = rc;
  if (rc != ERROR_SUCCESS) return {};
  return QString(drive) + QStringLiteral(":\\") + parts.join(QLatin1Char('\\'));
}

QString DosToHostPath(const QString& dosPath, DWORD* error) {
  DWORD dummy = 0;
  DWORD& err = error ? *error : dummy;
  QChar drive;
  QStringList parts;
  err = ParseDos(dosPath, &drive, &parts);
  if (err != ERROR_SUCCESS) return {};
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  EnsureCurrentFor(s, drive.unicode());
  auto it = s.drives.find(drive.unicode());
  if (it == s.drives.end()) {
    err = ERROR_INVALID_DRIVE;
    return {};
  }
  if (it->second.hostRoot.isEmpty()) {
    err = ERROR_NOT_READY;  // a CD-ROM drive without a disc
    return {};
  }
  QString host = it->second.hostRoot;
  bool searching = true;
  for (const QString& c : parts) {
    const QString base = host == QLatin1String("/") ? QString() : host;
    QString name = c;
    // An exact spelling wins over a match without regard to case. For C:\docs\New\a.txt, with Docs
    // on disk and nothing like New in it, the result ends in /Docs/New/a.txt without an error, so
    // callers can use it to create files.
    if (searching && !Exists(base + QLatin1Char('/') + c)) {
      const QString match = MatchInFolder(s, host, c);
      if (match.isEmpty())
        searching = false;  // the rest does not exist: keep its spelling
      else
        name = match;
    }
    host = base + QLatin1Char('/') + name;
  }
  return host;
}

QString HostToDosPath(const QString& hostPath) {
  const QString clean = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath());
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  EnsureCurrent(s);
  QChar best;
  qsizetype bestLen = -1;
  QString bestRest;
  for (const auto& [l, d] : s.drives) {
    const QString& root = d.hostRoot;
    QString rest;
    if (root.isEmpty()) {
      continue;  // no disc
    } else if (root == QLatin1String("/")) {
      rest = clean.mid(1);
    } else if (clean == root) {
      rest.clear();
    } else if (clean.startsWith(root + QLatin1Char('/'))) {
      // The slash in the test keeps root /mnt/cd from claiming /mnt/cd2/x.
      rest = clean.mid(root.size() + 1);
    } else {
      continue;
    }
    // The longest root wins: with the default drives, a file under drive_c lies below both C: and
    // Z: and comes out as a C: path. Between equal roots the lower letter stays, as the map is
    // walked in order and only a longer root replaces it.
    if (root.size() > bestLen) {
      bestLen = root.size();
      best = d.letter;
      bestRest = rest;
    }
  }
  // Reached when no drive covers the path, for instance after Z: was given another folder.
  if (best.isNull()) {
    best = QLatin1Char('Z');
    bestRest = clean.mid(1);
  }
  bestRest.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return QString(best) + QStringLiteral(":\\") + bestRest;
}

QString CurrentDosDirectory() {
  State& s = TheState();
  {
    std::lock_guard<std::recursive_mutex> g(s.mu);
    const QString cur = CurrentDosLocked(s);
    if (!cur.isEmpty()) return cur;
  }
  return HostToDosPath(QDir::currentPath());
}

void SetCurrentDosDirectory(const QString& dosPath) {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> g(s.mu);
  // Stored as given. ParseDos later cuts the first two characters off as the drive, so a full path
  // such as C:\A is expected. The host's working folder is left for the caller to change.
  s.currentDos = dosPath;
}

}  // namespace platform
