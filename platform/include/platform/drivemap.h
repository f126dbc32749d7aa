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
// - Mounted optical media (iso9660 and udf in /proc/self/mountinfo) become CD-ROM
//   drives on the free letters from D: on, in mount order, unless the DWORD value
//   "DetectMedia" of HKEY_CURRENT_USER\Software\Playmoor\Drives is 0.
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
  bool detected = false;  // found as mounted media rather than configured
};

// Maps letter to hostRoot with a type and records it in the registry store (FALSE
// when the letter or type is invalid, the folder is not absolute or the store
// cannot be written). The folder need not exist yet.
BOOL SetDriveMapping(QChar letter, const QString& hostRoot, UINT type);
// Removes a configured mapping (C: and Z: fall back to their defaults).
BOOL RemoveDriveMapping(QChar letter);
// Switches the detection of mounted optical media on or off (recorded in the store).
BOOL SetMediaDetection(bool on);
// Re-reads the configured drives and the mounted media.
void ReloadDriveMap();
// The mount points of optical media (iso9660, udf) in the text of a
// /proc/self/mountinfo file, in mount order.
QStringList OpticalMediaMounts(const QByteArray& mountinfo);

// All drives in letter order.
std::vector<DriveMapping> DriveMappings();
// The host folder of a drive, or empty when the letter is not mapped.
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
// ERROR_INVALID_DRIVE (drive not mapped), ERROR_BAD_PATHNAME (climbs above the
// drive's root, or empty), ERROR_INVALID_NAME (characters no DOS name may hold:
// < > " | ? * and control characters, or a colon past the drive).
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
