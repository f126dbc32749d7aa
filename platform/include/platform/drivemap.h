#pragma once
// Drive letters and DOS paths. Every path the program stores, shows or compares is
// a DOS path ("C:\Velmora\Data\vlplay.mdb"); the drive map turns it into a host
// path and back.
//
// Drives:
// - C: is $XDG_DATA_HOME/playmoor/drive_c (~/.local/share when the variable is not
//   set), made on first use; Z: is "/", so every host file has a DOS path.
// - Configured drives are kept in the registry store under
//   HKEY_CURRENT_USER\Software\Playmoor\Drives\<letter> (values "Path", REG_SZ, and
//   "Type", REG_DWORD, one of the DRIVE_* numbers); they override the defaults.
//   Folders configured as DRIVE_CDROM stand in for CD-ROM drives, DRIVE_REMOVABLE
//   for floppies (A:, B:).
// - The machine's CD-ROM drives get letters of their own: every optical drive (the
//   UDisks2 service on the system bus when it answers, else /sys/block/sr*) has one
//   while it is empty, so GetLogicalDriveStrings and GetDriveType report it like a
//   drive of Windows; its folder is the disc's mount point, read from
//   /proc/self/mountinfo at each lookup, so a disc inserted later is found. An empty
//   drive has no folder: paths on it give ERROR_NOT_READY. Mounted disc images (a
//   loop device whose backing file ends ".iso", or any other iso9660 or udf mount)
//   are CD-ROM drives while they are mounted.
// - Those letters are handed out from D: on, skipping the configured ones, optical
//   drives first in the order of their device names (sr0, sr1, ...), images after
//   them in mount order. An optical drive keeps its letter across runs: the letter
//   is remembered under HKEY_CURRENT_USER\Software\Playmoor\Drives\Letters (value
//   = device name, REG_SZ letter) and is not given to anything else while that
//   letter is free. The DWORD value "DetectMedia" of
//   HKEY_CURRENT_USER\Software\Playmoor\Drives = 0 switches all of this off.
//
// DOS paths: backslash or slash separate components; "X:\..." is absolute, "\..."
// is relative to the root of the current drive, "X:name" and "name" to the
// current directory (SetCurrentDirectory, fileops.h; the host's working folder
// until one is set). "." is skipped, ".." goes up one folder but never above the
// drive's root (that is an error, not clamped). Each component is matched in its
// host folder by its exact name first, then without regard to case (a cached scan
// of the folder); when several names differ only in case and none is exact, the
// first in sorted order is used. Components that do not exist keep their spelling,
// so a path may name a file that is about to be made.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/win32.h"
#include "platform/winerror.h"

namespace platform {

// Drive types, as GetDriveType reports them.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

struct DriveMapping {
  QChar letter;      // upper case, 'A' to 'Z'
  QString hostRoot;  // absolute, clean host folder
  UINT type = DRIVE_FIXED;
  bool detected = false;  // a drive of the machine (optical drive, image) rather than configured
  QString device;         // detected drives: "/dev/sr0", or the image file of a mounted image
  QString label;          // an inserted disc image's volume label (SetInsertedDisc)
};

// Where the machine's drives are read from. The defaults are the system's; tests
// point them at a fake tree and a private bus.
struct DriveProbe {
  QString sysRoot = QStringLiteral("/sys");
  QString mountInfo = QStringLiteral("/proc/self/mountinfo");
  // The D-Bus bus that has UDisks2: empty = the system bus, "none" = do not ask
  // UDisks2 (only the sysfs tree), otherwise a bus address.
  QString udisksBus;
  // Longest wait for an answer from the bus; a bus or service that is slower counts
  // as absent for this reload.
  int udisksTimeoutMs = 1000;
};
// Replaces the probe (and reloads the drive map); CurrentDriveProbe tells the one in use.
void SetDriveProbe(const DriveProbe& probe);
DriveProbe CurrentDriveProbe();

// One optical drive of the machine as the probe finds it.
struct OpticalDrive {
  QString name;        // kernel name, "sr0"
  QString devicePath;  // "/dev/sr0"
  quint32 major = 0, minor = 0;
};
// The optical drives now, by name; *fromUDisks tells which source answered.
std::vector<OpticalDrive> ProbeOpticalDrives(const DriveProbe& probe, bool* fromUDisks = nullptr);

// One line of a /proc/self/mountinfo file.
struct MountEntry {
  quint32 major = 0, minor = 0;
  QString root;        // the folder of the file system that is mounted
  QString mountPoint;
  QString fsType;
  QString source;      // "/dev/sr0"
};
std::vector<MountEntry> ParseMountInfo(const QByteArray& mountinfo);

// Maps letter to hostRoot with a type and records it in the registry store (FALSE
// when the letter or type is invalid, the folder is not absolute or the store
// cannot be written). The folder need not exist yet.
BOOL SetDriveMapping(QChar letter, const QString& hostRoot, UINT type);  // for tests
// Removes a configured mapping (C: and Z: fall back to their defaults).
BOOL RemoveDriveMapping(QChar letter);  // for tests
// Switches the detection of the machine's drives (optical drives, mounted images) on
// or off (recorded in the store).
BOOL SetMediaDetection(bool on);  // for tests
// Re-reads the configured drives and the machine's drives.
void ReloadDriveMap();

// A disc image in a letter for a while (discimage.h): a CD-ROM drive whose folder is
// the image's mount point, over whatever the letter was, until it is removed. Kept
// in this process only (never in the store); survives reloads.
void SetInsertedDisc(QChar letter, const QString& hostRoot, const QString& image, const QString& label);
void RemoveInsertedDisc(QChar letter);

// All drives in letter order.
std::vector<DriveMapping> DriveMappings();
// The host folder of a drive, or empty when the letter is not mapped or the CD-ROM
// drive holds no disc.
QString DriveHostRoot(QChar letter);

// As Win32: fills buffer with "A:\", "C:\", ... each ending in a zero byte, then an
// extra zero byte; returns the length without that final zero, or the size needed
// (with it) when bufferLength is too small, leaving the buffer alone.
DWORD GetLogicalDriveStrings(DWORD bufferLength, char* buffer);
// The same roots as a list ("C:\", "D:\", ...), in letter order.
QStringList LogicalDriveRoots();
// Type of the drive named by a root ("D:\", "D:" or "D:\SETUP\..."): DRIVE_NO_ROOT_DIR
// when it is not mapped or the text names no drive. An empty root names the
// current drive.
UINT GetDriveType(const QString& rootPathName);

// The host path of a DOS path, or an empty string with *error set:
// ERROR_INVALID_DRIVE (drive not mapped), ERROR_NOT_READY (a CD-ROM drive without
// a disc), ERROR_BAD_PATHNAME (climbs above the drive's root, or empty),
// ERROR_INVALID_NAME (characters no DOS name may hold: < > " | ? * and control
// characters, or a colon past the drive).
QString DosToHostPath(const QString& dosPath, DWORD* error = nullptr);
// The absolute DOS path ("C:\GAMES\X.EXE") of a DOS path: current directory put in
// front, "." and ".." applied, separators made backslashes, spelling kept. Empty
// with *error set on the errors of DosToHostPath (except ERROR_INVALID_DRIVE,
// which only DosToHostPath reports).
QString GetFullPathName(const QString& dosPath, DWORD* error = nullptr);
// The DOS path of a host path: the drive with the longest matching root, else Z:.
// Relative host paths are taken from the host's working folder.
QString HostToDosPath(const QString& hostPath);

// The current DOS directory ("C:\GAMES"), as SetCurrentDirectory left it, else the
// DOS path of the host's working folder.
QString CurrentDosDirectory();
// Records the current DOS directory after fileops' SetCurrentDirectory changed the
// host's working folder; dosPath must be absolute and resolved.
void SetCurrentDosDirectory(const QString& dosPath);

}  // namespace platform
