#pragma once
// A private dbus-daemon for one test case: started by Start, which also points
// DBUS_SESSION_BUS_ADDRESS at it so nothing in the process (or its children) reaches
// the machine's own session bus; killed by Stop or the destructor.
#include <QProcess>
#include <QString>

namespace vltest {

class PrivateBusDaemon {
 public:
  ~PrivateBusDaemon() { Stop(); }

  // The daemon's address, or an empty string (why says what went wrong).
  QString Start(QString* why = nullptr) {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--print-address"),
                           QStringLiteral("--nofork")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000)) return Failed(why, QStringLiteral("dbus-daemon did not start"));
    while (!m_daemon.canReadLine())
      if (!m_daemon.waitForReadyRead(5000))
        return Failed(why, QStringLiteral("dbus-daemon gave no address"));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return m_address;
  }

  void Stop() {
    if (m_daemon.state() == QProcess::NotRunning) return;
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
  }

  const QString& Address() const { return m_address; }

 private:
  QString Failed(QString* why, const QString& text) {
    if (why) *why = text;
    return QString();
  }

  QProcess m_daemon;
  QString m_address;
};

}  // namespace vltest
