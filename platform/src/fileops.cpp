/*
 * Carries out Windows-style file and profile-string calls on DOS paths over a POSIX file system.
 * Calls that take a path first turn it into a host path through Resolve and the drive map, then
 * use POSIX calls and translate errno into a last error. Read-only lives in the owner's write
 * permission, while hidden, system and archive live in an extended attribute. Profile text is
 * edited in memory as a list of lines and written back in one go. The current directory is held
 * twice, by the process and by the drive map, and SetCurrentDirectory changes both.
 */
#include "platform/fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/drivemap.h"

namespace platform {
namespace {

constexpr const char* kAttrName = "user.playmoor.attributes";
// Applied both when storing and when reading, so read-only and directory come from the file's mode
// and not from the extended attribute.
constexpr DWORD kStoredBits =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

QByteArray Native(const QString& host) { return QFile::encodeName(host); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The host path of a DOS path; on failure the last error is set and empty returned.
QString Resolve(const QString& dosPath) {
  DWORD err = 0;
  QString host = DosToHostPath(dosPath, &err);
  // An unknown drive letter is reported as a missing path; other errors, such as ERROR_NOT_READY
  // for a drive without a disc, pass unchanged. A returned path need not exist, because
  // DosToHostPath keeps the spelling of missing components.
  if (host.isEmpty()) SetLastError(err == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : err);
  return host;
}

// ERROR_PATH_NOT_FOUND when the folder of host is missing, else ERROR_FILE_NOT_FOUND.
DWORD MissingError(const QString& host) {
  return QFileInfo(QFileInfo(host).absolutePath()).isDir() ? ERROR_FILE_NOT_FOUND
                                                           : ERROR_PATH_NOT_FOUND;
}

// Only ENOENT needs host, to tell a missing file from a missing folder. The error number comes by
// value, so the lookups in MissingError may change errno without affecting the result.
DWORD ErrnoToError(int e, const QString& host) {
  switch (e) {
    case ENOENT:
      return MissingError(host);
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EIO:
      return ERROR_WRITE_FAULT;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

DWORD StoredBits(const QString& host) {
  char buf[16] = {};
  // The value is decimal text, "34" for hidden (2) plus archive (32). One byte of the buffer is
  // held back; a longer value makes getxattr fail, which counts as no bits, as does a missing
  // attribute.
  const ssize_t n = ::getxattr(Native(host).constData(), kAttrName, buf, sizeof buf - 1);
  if (n <= 0) return 0;
  return static_cast<DWORD>(QByteArray(buf, n).toUInt()) & kStoredBits;
}

// Stores hidden/system/archive; quietly does nothing where extended attributes
// are not supported.
bool SetStoredBits(const QString& host, DWORD bits) {
  bits &= kStoredBits;
  FileStep("attributes", host);
  const QByteArray path = Native(host);
  // With no bits left the attribute is removed instead of stored as "0", so having had none
  // (ENODATA) is also success.
  if (bits == 0) {
    if (::removexattr(path.constData(), kAttrName) == 0 || errno == ENODATA || errno == ENOTSUP)
      return true;
    return false;
  }
  const QByteArray value = QByteArray::number(bits);
  if (::setxattr(path.constData(), kAttrName, value.constData(), value.size(), 0) == 0) return true;
  return errno == ENOTSUP;
}

// Only the owner's write bit decides read-only: mode 0444 with archive stored gives 1 + 32 = 33.
// FILE_ATTRIBUTE_NORMAL is returned just when no other bit applies.
DWORD AttributesOf(const QString& host, const struct stat& st) {
  DWORD a = StoredBits(host);
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// ---- initialisation files ------------------------------------------------------------
struct IniLine {
  QByteArray text;
  QByteArray eol;  // "\r\n", "\n" or "" for a last line without one
};

std::vector<IniLine> SplitLines(const QByteArray& bytes) {
  std::vector<IniLine> lines;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype nl = bytes.indexOf('\n', pos);
    if (nl < 0) {
      lines.push_back({bytes.mid(pos), QByteArray()});
      break;
    }
    // The test nl > pos keeps an empty line from looking at the byte before its own start. A '\r'
    // anywhere else stays in the text.
    const bool cr = nl > pos && bytes[nl - 1] == '\r';
    lines.push_back({bytes.mid(pos, nl - pos - (cr ? 1 : 0)), cr ? "\r\n" : "\n"});
    pos = nl + 1;
  }
  return lines;
}

// The section name of a "[name]" line, or a null array.
QByteArray SectionOf(const QByteArray& text) {
  const QByteArray t = text.trimmed();
  if (!t.startsWith('[')) return {};
  const qsizetype close = t.indexOf(']');
  if (close < 0) return {};
  return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line, or a null array.
QByteArray KeyOf(const QByteArray& text) {
  // The first '=' splits the line. A line ";a=b" yields the key ";a", so it does not match a
  // lookup of "a".
  const qsizetype eq = text.indexOf('=');
  if (eq < 0) return {};
  return text.left(eq).trimmed();
}

bool SameName(const QByteArray& a, const QByteArray& b) {
  return !a.isNull() && a.size() == b.size() && qstricmp(a.constData(), b.constData()) == 0;
}

bool HasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace

// status may be null, which leaves a plain test for existence. Symbolic links are followed, and a
// folder reports size 0.
BOOL GetFileStatus(const QString& dosPath, FileStatus* status) {
  const QString host = Resolve(dosPath);
  if (host.isEmpty()) return FALSE;
  struct stat st;
  if (::stat(Native(host).constData(), &st) != 0) return Fail(ErrnoToError(errno, host));
  if (status) {
    status->mtime = QFileInfo(host).lastModified();
    status->size = S_ISDIR(st.st_mode) ? 0 : static_cast<qint64>(st.st_size);
    status->attribute = AttributesOf(host, st);
    status->fullName = GetFullPathName(dosPath);
  }
  return TRUE;
}

DWORD GetFileAttributes(const QString& dosPath) {
  const QString host = Resolve(dosPath);
  if (host.isEmpty()) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(Native(host).constData(), &st) != 0) {
    SetLastError(ErrnoToError(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(host, st);
}

// Replaces the whole set: a bit left out of attributes is cleared, and bits that are neither
// read-only nor stored ones are ignored.
BOOL SetFileAttributes(const QString& dosPath, DWORD attributes) {
  const QString host = Resolve(dosPath);
  if (host.isEmpty()) return FALSE;
  const QByteArray path = Native(host);
  struct stat st;
  if (::stat(path.constData(), &st) != 0) return Fail(ErrnoToError(errno, host));
  // Setting read-only takes write permission from everyone, clearing it gives it back to the owner
  // alone: 0664 becomes 0444, and later 0644.
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  // Skipped when the mode stays the same, since chmod is refused to a user who does not own the
  // file even if nothing would change.
  if (mode != (st.st_mode & 07777)) {
    FileStep("attributes", host);
    if (::chmod(path.constData(), mode) != 0) return Fail(ErrnoToError(errno, host));
  }
  if (!SetStoredBits(host, attributes)) return Fail(ErrnoToError(errno, host));
  return TRUE;
}

BOOL CopyFile(const QString& existingDosPath, const QString& newDosPath, BOOL failIfExists) {
  const QString src = Resolve(existingDosPath);
  if (src.isEmpty()) return FALSE;
  const QString dst = Resolve(newDosPath);
  if (dst.isEmpty()) return FALSE;
  struct stat ss, ds;
  if (::stat(Native(src).constData(), &ss) != 0) return Fail(ErrnoToError(errno, src));
  if (S_ISDIR(ss.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (::stat(Native(dst).constData(), &ds) == 0) {
    // Device and inode are compared because two different paths, such as hard links, can name one
    // file. This comes before failIfExists, so copying a file onto itself gives the same error
    // whatever that flag says.
    if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (failIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(ds.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    const DWORD a = AttributesOf(dst, ds);
    if (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) return Fail(ERROR_ACCESS_DENIED);
  } else if (!QFileInfo(QFileInfo(dst).absolutePath()).isDir()) {
    // A target that stat cannot find may be created, but its folder must already be there.
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  QFile in(src);
  if (!in.open(QIODevice::ReadOnly)) return Fail(ERROR_ACCESS_DENIED);
  CAtomicFile out(dst);
  if (!out.Open()) return Fail(ErrnoToError(out.Error(), dst));
  char buf[64 * 1024];
  for (;;) {
    const qint64 n = in.read(buf, sizeof buf);
    if (n < 0) return Fail(ERROR_READ_FAULT);
    if (n == 0) break;
    if (!out.Write(buf, n)) return Fail(ErrnoToError(out.Error(), dst));
  }
  // Read-only is part of the permissions, so this is what hands it on to the copy.
  out.SetPermissions(in.permissions());
  if (!out.Commit()) return Fail(ErrnoToError(out.Error(), dst));
  // The copy gets the archive bit on top of the source's bits: a hidden source (2) asks for 34.
  // The result is not checked, as the contents are already committed.
  SetStoredBits(dst, StoredBits(src) | FILE_ATTRIBUTE_ARCHIVE);
  // Leaves the access time alone and gives the copy the source's modification time. It has to
  // follow the writing, which would set a new time.
  const struct timespec times[2] = {{0, UTIME_OMIT}, ss.st_mtim};
  ::utimensat(AT_FDCWD, Native(dst).constData(), times, 0);
  return TRUE;
}

BOOL MoveFileEx(const QString& existingDosPath, const QString& newDosPath, DWORD flags) {
  const QString src = Resolve(existingDosPath);
  if (src.isEmpty()) return FALSE;
  const QString dst = Resolve(newDosPath);
  if (dst.isEmpty()) return FALSE;
  struct stat ss, ds;
  // lstat, because rename moves a symbolic link itself and not the file it points to.
  if (::lstat(Native(src).constData(), &ss) != 0) return Fail(ErrnoToError(errno, src));
  if (S_ISDIR(ss.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (::stat(Native(dst).constData(), &ds) == 0) {
    // Needed before the rename: for two hard links to the same file, rename does nothing and still
    // reports success.
    if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(ds.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (AttributesOf(dst, ds) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))
      return Fail(ERROR_ACCESS_DENIED);
  } else if (!QFileInfo(QFileInfo(dst).absolutePath()).isDir()) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  FileStep("rename", dst);
  // The extended attribute belongs to the inode and moves with it, so the stored bits need no
  // copying. A move to another file system is refused with ERROR_NOT_SAME_DEVICE, without falling
  // back to a copy.
  if (::rename(Native(src).constData(), Native(dst).constData()) != 0)
    return Fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrnoToError(errno, dst));
  // Syncing the folder makes the new name itself durable. Failure to open it is ignored, since the
  // move has already happened.
  const int fd = ::open(Native(QFileInfo(dst).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return TRUE;
}

BOOL DeleteFile(const QString& dosPath) {
  const QString host = Resolve(dosPath);
  if (host.isEmpty()) return FALSE;
  struct stat st;
  if (::lstat(Native(host).constData(), &st) != 0) return Fail(ErrnoToError(errno, host));
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // unlink asks for write permission on the folder, not on the file, so read-only must be tested
  // here. Links are exempt because their own mode says nothing about the target.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  FileStep("remove", host);
  if (::unlink(Native(host).constData()) != 0) return Fail(ErrnoToError(errno, host));
  return TRUE;
}

BOOL CreateDirectory(const QString& dosPath) {
  const QString host = Resolve(dosPath);
  if (host.isEmpty()) return FALSE;
  FileStep("mkdir", host);
  // The parent must exist: ENOENT then becomes ERROR_PATH_NOT_FOUND through MissingError. EEXIST
  // is caught here because ErrnoToError would give ERROR_FILE_EXISTS.
  if (::mkdir(Native(host).constData(), 0777) != 0)
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrnoToError(errno, host));
  return TRUE;
}

// A null key deletes the section, a null value deletes the key, and otherwise the key is set. Null
// and empty differ: an empty value writes "key=", an empty key is an error. On failure text stays
// as it was.
BOOL SetProfileString(QByteArray* text, const QString& section, const QString& key,
                      const QString& value) {
  // These characters would change the structure of the file: a line break starts a new line, ']'
  // closes the header early and '=' moves the split between key and value.
  if (section.isEmpty() || HasLineBreak(section) || section.contains(QLatin1Char(']')) ||
      HasLineBreak(key) || key.contains(QLatin1Char('=')) || HasLineBreak(value))
    return Fail(ERROR_INVALID_PARAMETER);
  const QByteArray sec = section.toUtf8().trimmed();
  const QByteArray k = key.isNull() ? QByteArray() : key.toUtf8().trimmed();
  if (!key.isNull() && k.isEmpty()) return Fail(ERROR_INVALID_PARAMETER);
  const QByteArray& bytes = *text;

  std::vector<IniLine> lines = SplitLines(bytes);
  // New lines take the ending of the first line that has one, and CRLF if there is none.
  QByteArray eol = "\r\n";
  for (const IniLine& l : lines) {
    if (!l.eol.isEmpty()) {
      eol = l.eol;
      break;
    }
  }
  // Locate the section: its header and the end of its lines.
  qsizetype header = -1, end = static_cast<qsizetype>(lines.size());
  // Takes the first section of that name, up to the next header of any name. For "[a]", "x=1", "",
  // "[b]" and section a, header is 0 and end is 3.
  for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
    const QByteArray name = SectionOf(lines[i].text);
    if (name.isNull()) continue;
    if (header >= 0) {
      end = i;
      break;
    }
    if (SameName(name, sec)) header = i;
  }
  // A last line without an ending needs one before anything follows it, or "a=1" and "b=2" would
  // run together as "a=1b=2".
  auto endLine = [&](qsizetype i) {
    if (lines[i].eol.isEmpty()) lines[i].eol = eol;
  };
  bool changed = false;
  if (key.isNull()) {  // delete the section
    if (header >= 0) {
      lines.erase(lines.begin() + header, lines.begin() + end);
      changed = true;
    }
  } else if (header < 0) {
    if (!value.isNull()) {
      if (!lines.empty()) endLine(static_cast<qsizetype>(lines.size()) - 1);
      lines.push_back({"[" + section.toUtf8() + "]", eol});
      lines.push_back({k + "=" + value.toUtf8(), eol});
      changed = true;
    }
  } else {
    // last is the last line of the section that is not blank, so a new key goes before the blank
    // lines that separate it from the next section. In the example above last is 1 and the key is
    // inserted at index 2.
    qsizetype found = -1, last = header;
    for (qsizetype i = header + 1; i < end; ++i) {
      if (!lines[i].text.trimmed().isEmpty()) last = i;
      if (found < 0 && SameName(KeyOf(lines[i].text), k)) found = i;
    }
    if (value.isNull()) {
      if (found >= 0) {
        lines.erase(lines.begin() + found);
        changed = true;
      }
    } else if (found >= 0) {
      // Keeps the key as spelled in the file but drops the blanks around '=': "Key = 1" set to 2
      // becomes "Key=2".
      const QByteArray text = KeyOf(lines[found].text) + "=" + value.toUtf8();
      if (text != lines[found].text) {
        lines[found].text = text;
        changed = true;
      }
    } else {
      endLine(last);
      lines.insert(lines.begin() + last + 1, {k + "=" + value.toUtf8(), eol});
      changed = true;
    }
  }
  if (!changed) return TRUE;
  QByteArray out;
  for (const IniLine& l : lines) out += l.text + l.eol;
  *text = out;
  return TRUE;
}

// All pairs are applied in memory and the file is written once, so one invalid pair means that
// none of them reaches the disk.
BOOL WritePrivateProfileStrings(const QString& section, const QList<std::pair<QString, QString>>& keys,
                                const QString& fileDosPath) {
  const QString host = Resolve(fileDosPath);
  if (host.isEmpty()) return FALSE;
  struct stat st;
  const bool exists = ::stat(Native(host).constData(), &st) == 0;
  QByteArray bytes;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) return Fail(ERROR_ACCESS_DENIED);
    bytes = f.readAll();
  } else if (!QFileInfo(QFileInfo(host).absolutePath()).isDir()) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  QByteArray out = bytes;
  for (const auto& [key, value] : keys)
    if (!SetProfileString(&out, section, key, value)) return FALSE;
  if (out == bytes) return TRUE;  // nothing to change (nor a file to make)

  // Read before the write and set again after it, so that the bits survive if the write puts a new
  // file in place.
  const DWORD bits = exists ? StoredBits(host) : 0;
  int error = 0;
  if (!WriteFileAtomically(host, out, &error)) return Fail(ErrnoToError(error, host));
  if (bits) SetStoredBits(host, bits);
  return TRUE;
}

BOOL WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileDosPath) {
  return WritePrivateProfileStrings(section, {{key, value}}, fileDosPath);
}

// The first matching key wins. The default is returned when the file cannot be opened or the key
// is missing, but a key with nothing after '=' gives empty text.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& fileDosPath) {
  const QString host = Resolve(fileDosPath);
  if (host.isEmpty()) return defaultValue;
  QFile f(host);
  if (!f.open(QIODevice::ReadOnly)) return defaultValue;
  const QByteArray sec = section.toUtf8().trimmed();
  const QByteArray k = key.toUtf8().trimmed();
  bool inSection = false;
  for (const IniLine& l : SplitLines(f.readAll())) {
    const QByteArray name = SectionOf(l.text);
    if (!name.isNull()) {
      inSection = SameName(name, sec);
      continue;
    }
    if (!inSection || !SameName(KeyOf(l.text), k)) continue;
    QByteArray v = l.text.mid(l.text.indexOf('=') + 1).trimmed();
    // Removes one enclosing pair of quotes after trimming, so quoted text can keep blanks at its
    // ends. The size test leaves a single '"' as it is.
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return QString::fromUtf8(v);
  }
  return defaultValue;
}

BOOL SetCurrentDirectory(const QString& dosPath) {
  const QString host = Resolve(dosPath);
  if (host.isEmpty()) return FALSE;
  struct stat st;
  if (::stat(Native(host).constData(), &st) != 0) return Fail(ErrnoToError(errno, host));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // A relative path is taken from the directory that is current before the change.
  const QString full = GetFullPathName(dosPath);
  // The DOS directory is recorded only once the process has really changed folder, so a failure
  // leaves both at the old place.
  if (!QDir::setCurrent(host)) return Fail(ERROR_ACCESS_DENIED);
  SetCurrentDosDirectory(full);
  return TRUE;
}

QString GetCurrentDirectory() { return CurrentDosDirectory(); }

}  // namespace platform
