/*
 * Replaces a file's content so that a reader meets either the old bytes or the complete new ones:
 * data goes to a new file beside the target, is flushed to disk, and is then renamed over the
 * target. The calls run in the order Open, Write as often as needed, Commit; WriteFileAtomically
 * does all three for one buffer. A failing step goes through Fail, which keeps the first error and
 * removes the temporary, leaving the target as it was. An open descriptor means writing is
 * possible; a non-empty temporary name means there is a file to remove.
 */
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::atomic<FileStepHook> g_hook{nullptr};

constexpr int kSuffixLength = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray Native(const QString& host) { return QFile::encodeName(host); }

mode_t ModeOf(QFileDevice::Permissions p) {
  mode_t m = 0;
  if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
  if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
  if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
  if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
  if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
  if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
  if (p & QFileDevice::ReadOther) m |= S_IROTH;
  if (p & QFileDevice::WriteOther) m |= S_IWOTH;
  if (p & QFileDevice::ExeOther) m |= S_IXOTH;
  return m;
}

// The folder's entry is made durable too; a folder that cannot be synced (some
// file systems refuse) does not undo a rename that took place.
void SyncFolder(const QString& folder) {
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileStepHook SetFileStepHook(FileStepHook hook) { return g_hook.exchange(hook); }

void FileStep(const char* step, const QString& hostPath) {
  if (FileStepHook hook = g_hook.load()) hook(step, hostPath);
}

// For the target "a.json" the name "a.json.Xy12Zq" matches: 6 characters, the dot, then 6 from the
// suffix set. The target part compares without regard to case, the suffix characters exactly.
bool IsTemporaryOf(const QString& name, const QString& target) {
  if (name.size() != target.size() + 1 + kSuffixLength) return false;
  if (!name.startsWith(target, Qt::CaseInsensitive) || name.at(target.size()) != QLatin1Char('.'))
    return false;
  for (qsizetype i = target.size() + 1; i < name.size(); ++i) {
    const QChar c = name.at(i);
    // The range test comes first because toLatin1 gives 0 for characters outside Latin-1, and
    // strchr would find that 0 as the string's terminator.
    if (c.unicode() > 127 || !std::strchr(kSuffixChars, c.toLatin1())) return false;
  }
  return true;
}

CAtomicFile::CAtomicFile(const QString& hostPath) : m_target(hostPath) {
  // A link is followed: its target is the file that gets the new content.
  const QFileInfo info(hostPath);
  if (info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    // A link whose target is missing resolves to an empty path; the link itself then stays the
    // target, and the rename replaces it.
    if (!resolved.isEmpty()) m_target = resolved;
  }
}

CAtomicFile::~CAtomicFile() { Cancel(); }

bool CAtomicFile::Fail(int error) {
  if (m_error == 0) m_error = error ? error : EIO;
  Cancel();
  return false;
}

bool CAtomicFile::Open() {
  Cancel();
  m_error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = m_target + QLatin1Char('.');
    for (int i = 0; i < kSuffixLength; ++i)
      name += QLatin1Char(kSuffixChars[QRandomGenerator::global()->bounded(int(sizeof kSuffixChars - 1))]);
    FileStep("create", name);
    // O_EXCL makes an existing name fail with EEXIST, which only leads to another random name.
    // Being beside the target keeps the later rename within one folder.
    const int fd = ::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temporary = name;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool CAtomicFile::Write(const char* data, qint64 size) {
  if (m_fd < 0) return Fail(m_error ? m_error : EBADF);
  FileStep("write", m_temporary);
  // write may take only part of the data, so the loop goes on from where it stopped.
  while (size > 0) {
    const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return Fail(ENOSPC);
    data += n;
    size -= n;
  }
  return true;
}

bool CAtomicFile::Commit() {
  if (m_fd < 0) return Fail(m_error ? m_error : EBADF);
  // A new file keeps the mode it was made with: 0666 less the umask.
  std::optional<mode_t> mode;
  struct stat st;
  if (m_permissions)
    mode = ModeOf(*m_permissions);
  else if (::stat(Native(m_target).constData(), &st) == 0)
    mode = st.st_mode & 07777;
  // The mode is set before the rename, so the target's name never shows the new content with other
  // permissions.
  if (mode && ::fchmod(m_fd, *mode) != 0) return Fail(errno);
  if (::fsync(m_fd) != 0) return Fail(errno);
  const int fd = m_fd;
  // Cleared before close, since a failing close leads through Fail to Cancel, which would
  // otherwise close the same number again.
  m_fd = -1;
  if (::close(fd) != 0) return Fail(errno);
  FileStep("rename", m_target);
  if (::rename(Native(m_temporary).constData(), Native(m_target).constData()) != 0) return Fail(errno);
  m_temporary.clear();
  SyncFolder(QFileInfo(m_target).absolutePath());
  return true;
}

void CAtomicFile::Cancel() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.isEmpty()) {
    ::unlink(Native(m_temporary).constData());
    m_temporary.clear();
  }
}

QString CAtomicFile::ErrorString() const {
  return m_error ? QString::fromLocal8Bit(std::strerror(m_error)) : QString();
}

bool WriteFileAtomically(const QString& hostPath, const QByteArray& data, int* error,
                         std::optional<QFileDevice::Permissions> permissions) {
  CAtomicFile f(hostPath);
  if (permissions) f.SetPermissions(*permissions);
  const bool ok = f.Open() && f.Write(data) && f.Commit();
  if (error) *error = ok ? 0 : f.Error();
  return ok;
}

}  // namespace platform
