#pragma once
// Replacing a file whole or not at all, on host paths.
//
// The new content goes to a temporary file beside the target ("<name>.XXXXXX", six
// letters or digits), every write is checked, the data is synced to the disk, and
// only then is the temporary renamed over the target (and the folder synced). On
// any failure the temporary is removed and the target stays as it was, byte for
// byte; the error (errno) is kept. A full disk is a failure like any other: nothing
// is buffered that a later step could lose without a word.
//
// A target that is a symbolic link has its link's target replaced. An existing
// target keeps its permissions unless others are set; a new one gets 0666 less the
// umask.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace platform {

class CAtomicFile {
 public:
  explicit CAtomicFile(const QString& hostPath);
  // Removes the temporary file when neither committed nor cancelled.
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Makes the temporary file; false when it cannot be made.
  bool Open();
  // Appends to the temporary file; false (and the file cancelled) when not all of it
  // could be written.
  bool Write(const char* data, qint64 size);
  bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
  // The permissions the target gets at the commit.
  void SetPermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }
  // Syncs and renames the temporary over the target; false when any step failed,
  // the target then untouched.
  bool Commit();
  // Removes the temporary file.
  void Cancel();

  // errno of the first failure (0 when none).
  int Error() const { return m_error; }
  QString ErrorString() const;
  // The file that will be (or was) replaced.
  const QString& Target() const { return m_target; }

 private:
  bool Fail(int error);

  QString m_target;
  QString m_temporary;
  int m_fd = -1;
  int m_error = 0;
  std::optional<QFileDevice::Permissions> m_permissions;
};

// Writes data as the whole new content of hostPath (see above). False when the file
// could not be replaced; *error then holds errno.
bool WriteFileAtomically(const QString& hostPath, const QByteArray& data, int* error = nullptr,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// True when name is a temporary file that a replacement of target leaves behind
// when it is stopped half way: target's name, a dot and six letters or digits.
// Names compare without regard to case.
bool IsTemporaryOf(const QString& name, const QString& target);

// Every change these file operations (and fileops.h) make to the file system passes
// through a hook first: step names the change ("create", "write", "sync", "rename",
// "remove", "attributes", "mkdir"), path the file it is made to. Tests install one to
// stop the process at each step; none is installed otherwise.
using FileStepHook = void (*)(const char* step, const QString& hostPath);
// Installs hook (nullptr removes it); returns the one it replaces.
FileStepHook SetFileStepHook(FileStepHook hook);
// Calls the installed hook, if any.
void FileStep(const char* step, const QString& hostPath);

}  // namespace platform
