#pragma once
// A real small file system for the cases of a full disk or a read-only one: a tmpfs
// of a few KiB mounted on a folder for the object's lifetime. Mounting needs root
// (the CI machine runs the tests as root); where it cannot be had, WhyNot() says why
// and the case is skipped.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace vltest {

class SmallDisk {
 public:
  static constexpr qint64 kPage = 4096;  // tmpfs hands out room by pages

  // Mounts a tmpfs of kib KiB on folder (made when missing). What the folder held
  // is hidden while the disk is mounted.
  explicit SmallDisk(const QString& folder, int kib = 64) : m_folder(folder) {
    if (::geteuid() != 0) {
      m_why = QStringLiteral("mounting a small file system needs root");
      return;
    }
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
      m_why = QStringLiteral("mount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      return;
    }
    m_mounted = true;
  }
  ~SmallDisk() {
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return m_mounted; }
  QString WhyNot() const { return m_why; }
  const QString& Folder() const { return m_folder; }

  // Takes all the room that is left but `pages` pages with a filler file.
  bool Fill(int pages = 0) {
    const QString filler = m_folder + QStringLiteral("/.filler");
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const char block[kPage] = {};
    qint64 size = 0;
    for (;;) {
      const ssize_t n = ::write(fd, block, sizeof block);
      if (n <= 0) break;
      size += n;
    }
    while (::write(fd, block, 1) == 1) ++size;  // the last part of a page
    const bool ok = ::ftruncate(fd, size > pages * kPage ? size - pages * kPage : 0) == 0;
    ::close(fd);
    return ok;
  }
  // Gives the filler's room back.
  void Empty() { QFile::remove(m_folder + QStringLiteral("/.filler")); }

  // Remounts the disk read-only (or writable again).
  bool SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", flags, nullptr) == 0;
  }

  // Files in the disk's root other than the filler (temporaries a write left, say).
  QStringList Files() const {
    QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    return names;
  }

 private:
  QString m_folder;
  QString m_why;
  bool m_mounted = false;
};

}  // namespace vltest
