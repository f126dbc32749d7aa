#pragma once
// A machine's drives as the drive map reads them, in a temporary folder: a sysfs
// tree with optical drives and loop devices, and a mountinfo file. While the object
// lives the drive map reads these instead of the system's (UDisks2 is not asked
// unless a bus is given).
#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

#include "platform/drivemap.h"
#include "support/test_env.h"

namespace vltest {

class FakeDrives {
 public:
  explicit FakeDrives(const QString& udisksBus = QStringLiteral("none"))
      : m_root(MakeTempDir(QStringLiteral("machine"))), m_saved(platform::CurrentDriveProbe()) {
    QDir().mkpath(m_root + "/sys/block");
    m_mounts.push_back("22 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw");
    WriteMountInfo();
    platform::DriveProbe probe;
    probe.sysRoot = m_root + "/sys";
    probe.mountInfo = m_root + "/mountinfo";
    probe.udisksBus = udisksBus;
    probe.udisksTimeoutMs = 500;
    platform::SetDriveProbe(probe);
  }
  ~FakeDrives() { platform::SetDriveProbe(m_saved); }
  FakeDrives(const FakeDrives&) = delete;
  FakeDrives& operator=(const FakeDrives&) = delete;

  // A block device ("sr0", "11:0"); a loop device gets its backing file.
  void AddDevice(const QString& name, const QString& number, const QString& backingFile = {}) {
    WriteFile(m_root + "/sys/block/" + name + "/dev", number.toUtf8() + "\n");
    if (!backingFile.isEmpty())
      WriteFile(m_root + "/sys/block/" + name + "/loop/backing_file",
                QFile::encodeName(backingFile) + "\n");
  }
  void RemoveDevice(const QString& name) { QDir(m_root + "/sys/block/" + name).removeRecursively(); }

  // Mounts device (name and number) at a new folder of the test; returns the folder.
  QString Mount(const QString& name, const QString& number, const QString& fsType) {
    const QString point = MakeTempDir("mnt-" + name);
    QString escaped = point;
    escaped.replace(" ", "\\040");
    m_mounts.push_back(QStringLiteral("%1 22 %2 / %3 ro,nosuid shared:9 - %4 /dev/%5 ro")
                           .arg(100 + m_mounts.size()).arg(number, escaped, fsType, name)
                           .toUtf8());
    WriteMountInfo();
    return point;
  }
  void Unmount(const QString& point) {
    std::vector<QByteArray> kept;
    for (const QByteArray& m : m_mounts)
      if (!m.contains(" " + QFile::encodeName(point) + " ")) kept.push_back(m);
    m_mounts = kept;
    WriteMountInfo();
  }

  QString Root() const { return m_root; }

 private:
  void WriteMountInfo() {
    QByteArray text;
    for (const QByteArray& m : m_mounts) text += m + "\n";
    WriteFile(m_root + "/mountinfo", text);
  }

  QString m_root;
  platform::DriveProbe m_saved;
  std::vector<QByteArray> m_mounts;
};

}  // namespace vltest
