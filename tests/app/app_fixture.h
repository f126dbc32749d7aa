#pragma once
// What the tests of the application object share: a private D-Bus daemon, the
// installed data (drive C: with the catalogue), the store's AutoPlay values, and
// children that run the program with a stand-in window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <optional>

#include "core/autoplay.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "setup/installeddata.h"
#include "support/gsettings_env.h"
#include "support/private_bus.h"
#include "support/test_env.h"
#include "tessel41/cmdtargetex.h"

namespace apptest {

using namespace platform;

inline const QString kExplorer = QString::fromLatin1(kPoliciesKey) + "\\" + kExplorerSubKey;
inline const QString kConfigKey = QStringLiteral("Software\\Velmora\\Velmora Playmoor\\config");
constexpr int kMissing = -99;

// The live mask as the store holds it; type REG_NONE when there is none.
struct Mask {
  DWORD type = REG_NONE;
  QByteArray bytes;
  bool operator==(const Mask&) const = default;
};
inline Mask Bin(DWORD v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  return {REG_BINARY, QByteArray(b, 4)};
}
inline std::ostream& operator<<(std::ostream& os, const Mask& m) {
  return os << "type " << m.type << " bytes " << m.bytes.toHex(' ').toStdString();
}

inline Mask LiveMask() {
  Mask m;
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return m;
  BYTE data[16] = {};
  DWORD type = REG_NONE, size = sizeof data;
  if (RegQueryValueEx(k, kNoDriveTypeAutoRun, nullptr, &type, data, &size) == ERROR_SUCCESS)
    m = {type, QByteArray(reinterpret_cast<const char*>(data), int(size))};
  RegCloseKey(k);
  return m;
}

// Lays down the live mask (a Mask of type REG_NONE: the key without the value).
inline void SetLiveMask(const Mask& live) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kExplorer, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                           nullptr),
            ERROR_SUCCESS);
  RegDeleteValue(k, kNoDriveTypeAutoRun);
  if (live.type != REG_NONE) {
    ASSERT_EQ(RegSetValueEx(k, kNoDriveTypeAutoRun, 0, live.type,
                            reinterpret_cast<const BYTE*>(live.bytes.constData()),
                            DWORD(live.bytes.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(k);
}

// Reads the store as the file on disk holds it now (other processes write it too).
inline int Config(const char* key) { return int(GetProfileInt("config", key, kMissing)); }
inline void SetConfig(const char* key, int value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                           nullptr),
            ERROR_SUCCESS);
  if (value == kMissing)
    RegDeleteValue(k, key);
  else
    ASSERT_EQ(RegSetDwordValue(k, key, DWORD(value)), ERROR_SUCCESS);
  RegCloseKey(k);
}
inline QByteArray StoreFile() { return vltest::ReadFile(RegistryFilePath()); }

// Every write to the store fails while reads go on (its lock file becomes a folder),
// until destroyed.
class UnwritableStore {
 public:
  UnwritableStore() : m_lock(RegistryFilePath() + ".lock") {
    QFile::remove(m_lock);
    QDir().mkpath(m_lock);
  }
  ~UnwritableStore() { QDir(m_lock).removeRecursively(); }

 private:
  QString m_lock;
};

// A private session bus for the whole case; this process's automation uses it, and
// children find it through DBUS_SESSION_BUS_ADDRESS. The installed data is laid out.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString why = vltest::UseDesktopSchema(vltest::DesktopSchema::None);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QString busWhy;
    m_address = m_daemon.Start(&busWhy);
    ASSERT_FALSE(m_address.isEmpty()) << busWhy.toStdString();
    m_bus = QDBusConnection::connectToBus(m_address, m_busName);
    ASSERT_TRUE(m_bus.isConnected());
    tessel41::SetAutomationBus(m_bus);

    if (!LaysOutData()) return;
    const vlplay::InstallReport report = vlplay::InstallDefaultData({});
    ASSERT_TRUE(report.ok) << report.errors.join("; ").toStdString();
  }
  // FALSE: the case starts from empty folders, as on a first start.
  virtual bool LaysOutData() const { return true; }

  void TearDown() override {
    for (QProcess* p : m_children) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
      delete p;
    }
    tessel41::ResetAutomationBus();
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_busName);
    m_daemon.Stop();
  }

  // The program with its stand-in window, as a child.
  QProcess* StartHelper(const QStringList& args) {
    auto* p = new QProcess;
    m_children.push_back(p);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(VL_APP_HELPER), args);
    return p;
  }

  // Waits for a line of the child's output that starts with prefix, serving this
  // process's events meanwhile; the line, or empty when none came.
  static std::string WaitForLine(QProcess* p, const QString& prefix, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      while (p->canReadLine()) {
        const QString line = QString::fromUtf8(p->readLine()).trimmed();
        if (line.startsWith(prefix)) return line.toStdString();
      }
      if (p->state() == QProcess::NotRunning && !p->canReadLine()) {
        p->waitForReadyRead(10);
        if (!p->canReadLine()) return {};
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      p->waitForReadyRead(10);
    }
    return {};
  }

  // Waits until the bus name has an owner.
  bool WaitForService(const QString& name, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!m_bus.interface()->isServiceRegistered(name).value()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(20);
    }
    return true;
  }

  static bool WaitForExit(QProcess* p, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (p->state() != QProcess::NotRunning && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      p->waitForFinished(10);
    }
    return p->state() == QProcess::NotRunning;
  }

  vltest::PrivateBusDaemon m_daemon;
  QString m_address;
  const QString m_busName = QStringLiteral("vltest-app");
  QDBusConnection m_bus{QString()};
  std::vector<QProcess*> m_children;
};

}  // namespace apptest
