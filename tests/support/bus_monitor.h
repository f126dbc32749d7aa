#pragma once
// dbus-monitor on a private bus: what the messages look like on the wire, as the
// bus passes them on, in dbus-monitor's own text ("variant  uint32 7").
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace vltest {

class BusMonitor {
 public:
  ~BusMonitor() { Stop(); }

  // Watches the messages of the given match rules. Returns once the monitor sees the
  // bus (a marker call made on `probe` has shown up); false when it never did.
  bool Start(const QString& address, QStringList rules, const QDBusConnection& probe,
             QString* why = nullptr) {
    rules << QStringLiteral("type='method_call',member='GetNameOwner',arg0='%1'").arg(kMarker);
    QStringList args{QStringLiteral("--address"), address};
    args << rules;
    m_monitor.setProgram(QStringLiteral("dbus-monitor"));
    m_monitor.setArguments(args);
    m_monitor.setProcessChannelMode(QProcess::MergedChannels);
    m_monitor.start();
    if (!m_monitor.waitForStarted(5000)) {
      if (why) *why = QStringLiteral("dbus-monitor did not start");
      return false;
    }
    const bool seen = QTest::qWaitFor(
        [&] {
          QDBusMessage ask = QDBusMessage::createMethodCall(
              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
              QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
          ask << kMarker;
          probe.call(ask, QDBus::Block, 1000);
          Read();
          return m_text.contains(kMarker);
        },
        5000);
    if (!seen && why) *why = QStringLiteral("dbus-monitor saw nothing: ") + m_text;
    m_text.clear();
    return seen;
  }

  // What it printed since the start (or the last Clear).
  const QString& Text() {
    Read();
    return m_text;
  }
  // Waits until the text holds `what`.
  bool WaitFor(const QString& what, int ms = 5000) {
    return QTest::qWaitFor([&] { return Text().contains(what); }, ms);
  }
  void Clear() {
    Read();
    m_text.clear();
  }

  void Stop() {
    if (m_monitor.state() == QProcess::NotRunning) return;
    m_monitor.kill();
    m_monitor.waitForFinished(5000);
  }

 private:
  static constexpr const char* kMarkerText = "vltest.monitor.ready";
  inline static const QString kMarker = QString::fromLatin1(kMarkerText);

  void Read() {
    m_monitor.waitForReadyRead(0);
    m_text += QString::fromUtf8(m_monitor.readAll());
  }

  QProcess m_monitor;
  QString m_text;
};

}  // namespace vltest
