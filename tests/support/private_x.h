#pragma once
// What the tests of the real programs share: a private X server, a wait that keeps
// the event loop running, and the live CD AutoPlay mask of the registry store.
#include <QProcess>
#include <QString>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <functional>

#include "platform/registry.h"

namespace vltest {

inline bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  // Real time: a check may itself take a while, as a settled screen does.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= ms) return false;
    QTest::qWait(20);
  }
  return true;
}

// The screen once it has been still for a moment: grabbed again until two grabs
// agree (at most 20 times, 150 ms apart); the last grab otherwise.
inline QImage SettledScreen(const std::function<QImage()>& grab) {
  QImage last = grab();
  for (int i = 0; i < 20; ++i) {
    QTest::qWait(150);
    QImage now = grab();
    if (now == last) return now;
    last = now;
  }
  return last;
}

// A private X server; the root window is black (-br) so the program's window
// stands out on it.
class PrivateXServer {
 public:
  ~PrivateXServer() { Stop(); }
  QString Start(const QString& screen = QStringLiteral("1024x768x24")) {
    m_x.setProgram(QStringLiteral("Xvfb"));
    m_x.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), screen, QStringLiteral("-br"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-noreset")});
    m_x.setProcessChannelMode(QProcess::SeparateChannels);
    m_x.start();
    if (!m_x.waitForStarted(5000)) return {};
    while (!m_x.canReadLine())
      if (!m_x.waitForReadyRead(10000)) return {};
    m_display = QStringLiteral(":") + QString::fromLatin1(m_x.readLine()).trimmed();
    return m_display;
  }
  void Stop() {
    if (m_x.state() == QProcess::NotRunning) return;
    m_x.terminate();
    if (!m_x.waitForFinished(5000)) {
      m_x.kill();
      m_x.waitForFinished(5000);
    }
  }
  const QString& Display() const { return m_display; }

  // Runs xdotool on this server (there is no window manager: it gives windows the
  // focus and sends input); what it printed.
  QString XTool(const QStringList& args) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  }

 private:
  QProcess m_x;
  QString m_display;
};

inline const QString& ExplorerPolicyKey() {
  static const QString key =
      QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer");
  return key;
}

// The live autorun mask as the registry store holds it, or -1 when it is missing.
inline qint64 LiveAutoRun() {
  using namespace platform;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, ExplorerPolicyKey(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return -1;
  DWORD type = 0;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  const LONG rc =
      RegQueryValueEx(key, QStringLiteral("NoDriveTypeAutoRun"), nullptr, &type, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_BINARY || size != 4) return -1;
  return qint64(data[0] | data[1] << 8 | data[2] << 16 | DWORD(data[3]) << 24);
}

inline bool SetLiveAutoRun(DWORD mask) {
  using namespace platform;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, ExplorerPolicyKey(), 0, nullptr, 0, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const BYTE data[4] = {BYTE(mask), BYTE(mask >> 8), BYTE(mask >> 16), BYTE(mask >> 24)};
  const LONG rc = RegSetValueEx(key, QStringLiteral("NoDriveTypeAutoRun"), 0, REG_BINARY, data, 4);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace vltest
