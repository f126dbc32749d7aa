#pragma once
// File operations on DOS paths (resolved through the drive map, drivemap.h), with
// the Win32 calls' names, results and rules. A failing call returns FALSE (or
// INVALID_FILE_ATTRIBUTES) and sets GetLastError() (winerror.h):
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND (missing folder, or a drive that is not
// mapped), ERROR_BAD_PATHNAME (".." above the drive's root), ERROR_INVALID_NAME,
// ERROR_ACCESS_DENIED, ERROR_FILE_EXISTS, ...
//
// Attributes: read-only is the owner's write permission; hidden, system and archive
// are kept in the extended attribute "user.playmoor.attributes" where the file
// system has extended attributes, and are dropped (without failing) where it has none.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

#include "platform/win32.h"
#include "platform/winerror.h"

namespace platform {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr LONG ERROR_SHARING_VIOLATION = 32;
constexpr LONG ERROR_DIRECTORY = 267;

// What the framework's file-status query reports.
struct FileStatus {
  QDateTime mtime;  // last modification, local time
  qint64 size = 0;  // bytes; 0 for a folder
  DWORD attribute = 0;
  QString fullName;  // absolute DOS path
};

// TRUE when a file or folder exists at the path; fills status when given.
BOOL GetFileStatus(const QString& dosPath, FileStatus* status = nullptr);

// FILE_ATTRIBUTE_* bits, FILE_ATTRIBUTE_NORMAL alone when none is set.
DWORD GetFileAttributes(const QString& dosPath);  // for tests
// Sets read-only, hidden, system and archive as given (FILE_ATTRIBUTE_NORMAL clears
// them all); other bits are ignored.
BOOL SetFileAttributes(const QString& dosPath, DWORD attributes);

// Copies a file with its contents, permissions, attributes and modification time.
// With failIfExists FALSE an existing target is replaced atomically (a reader sees
// the old or the new file whole); a target that is read-only or hidden is refused
// with ERROR_ACCESS_DENIED, as on Win32. Copying a file onto itself fails with
// ERROR_SHARING_VIOLATION and leaves it alone.
BOOL CopyFile(const QString& existingDosPath, const QString& newDosPath, BOOL failIfExists);

// Moves a file to a new name on the same drive in one step, so that at any moment
// one of the two names holds it whole; it needs no room on the disk. With
// MOVEFILE_REPLACE_EXISTING an existing target is replaced (refused, as by CopyFile,
// when it is read-only or hidden); without it an existing target fails with
// ERROR_ALREADY_EXISTS. Between file systems: ERROR_NOT_SAME_DEVICE.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr LONG ERROR_NOT_SAME_DEVICE = 17;
BOOL MoveFileEx(const QString& existingDosPath, const QString& newDosPath, DWORD flags);

// Deletes a file; a read-only file or a folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFile(const QString& dosPath);

// Makes one folder (its parent must exist); ERROR_ALREADY_EXISTS when it does.
BOOL CreateDirectory(const QString& dosPath);

// Initialisation files ("[section]" lines and "key=value" lines). Sections and keys
// compare without regard to case.
// WritePrivateProfileString sets key in section to value, adding the section at the
// end and the key after the section's last entry when missing; a null value
// (QString()) deletes the key, a null key deletes the whole section. Every other
// byte of the file is kept as it was, and new lines take the file's own line ends
// (CR LF for a new file). The file is replaced atomically and keeps its
// permissions and attributes; a read-only file is refused with ERROR_ACCESS_DENIED,
// a write the disk has no room for with ERROR_DISK_FULL (the file then unchanged).
// Sections, keys or values holding a line break (or a key holding "=", a section
// "]") are refused with ERROR_INVALID_PARAMETER.
BOOL WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileDosPath);
// Sets several keys of one section (each as WritePrivateProfileString would, in the
// order given) in a single replacement of the file: after any failure, or a stop at
// any moment, the file holds either all the new values or none.
BOOL WritePrivateProfileStrings(const QString& section, const QList<std::pair<QString, QString>>& keys,
                                const QString& fileDosPath);
// The same change made to the text of such a file in memory.
BOOL SetProfileString(QByteArray* text, const QString& section, const QString& key,
                      const QString& value);
// The value of key in section (blanks around it removed, one pair of enclosing
// double quotes removed), or defaultValue when the file, section or key is missing.
// For tests.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& fileDosPath);

// Makes a folder the current directory: the host's working folder changes with it,
// so started programs inherit it, and relative DOS paths resolve against it.
BOOL SetCurrentDirectory(const QString& dosPath);
// The current directory as an absolute DOS path.
QString GetCurrentDirectory();

}  // namespace platform
