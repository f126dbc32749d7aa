#pragma once
// A private bus with the companion on a connection of its own and fake frames on
// others: each frame exports /Frame and records the characters and navigation keys it
// is posted.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTest>
#include <memory>
#include <utility>

#include "support/private_bus.h"
#include "vlremote/companion.h"

// Waits (running the event loop) until a condition holds, then checks it with
// GoogleTest, so that a timeout fails the test with the values seen.
#define VL_WAIT_EQ(actual, expected)                                             \
  do {                                                                           \
    (void)QTest::qWaitFor([&] { return (actual) == (expected); }, 5000);         \
    ASSERT_EQ(actual, expected);                                                 \
  } while (0)
#define VL_WAIT_TRUE(condition)                                                  \
  do {                                                                           \
    (void)QTest::qWaitFor([&] { return static_cast<bool>(condition); }, 5000);    \
    ASSERT_TRUE(condition);                                                      \
  } while (0)

namespace vltest {

class FakeRemoteFrame : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.velmora.Playmoor.Frame")
 public:
  explicit FakeRemoteFrame(const QString& address, const QString& connectionName)
      : m_bus(QDBusConnection::connectToBus(address, connectionName)) {
    m_bus.registerObject(QStringLiteral("/Frame"), this, QDBusConnection::ExportScriptableSlots);
  }
  ~FakeRemoteFrame() override { Leave(); }

  QDBusConnection& bus() { return m_bus; }
  QString UniqueName() const { return m_bus.baseService(); }

  // Owns the program's name on the bus, taking it over from another frame: this
  // frame now stands for the copy of the program that runs.
  bool TakeProgramName() {
    const auto reply = m_bus.interface()->registerService(
        QString::fromLatin1(vlremote::kProgramBusName), QDBusConnectionInterface::ReplaceExistingService,
        QDBusConnectionInterface::AllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  }

  // Makes this frame the companion's key target, as the main window does on
  // activation: its connection owns the program's name.
  QDBusMessage SetKeyTarget(quint32 window) {
    if (!TakeProgramName()) return QDBusMessage::createError(QDBusError::Failed, QStringLiteral("name not taken"));
    return CallSetKeyTarget(window);
  }

  // The bare call, whatever this connection owns.
  QDBusMessage CallSetKeyTarget(quint32 window) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("vlremote.keys"), QStringLiteral("/"), QStringLiteral("com.velmora.Automation"),
        QStringLiteral("Invoke"));
    // One variant per argument, as docs/remote-protocol.md has it.
    QVariantList args;
    args << QVariant::fromValue(window);
    for (int i = 0; i < 4; ++i) args << QVariant(true);
    call << 1 << QVariant::fromValue(args);
    // The companion answers from this very thread: keep the event loop running.
    return m_bus.call(call, QDBus::BlockWithGui, 5000);
  }

  // Leaves the bus, as a program that ends.
  void Leave() {
    if (m_left) return;
    m_left = true;
    const QString name = m_bus.name();
    m_bus.unregisterObject(QStringLiteral("/Frame"));
    // The connection closes only once no QDBusConnection refers to it any more.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
  }

  QList<std::pair<quint32, quint32>> posted;  // (window, charCode)
  QList<std::pair<quint32, quint32>> keys;    // (window, keysym) of PostKey
  bool hasPostKey = true;  // false: a frame of a program that knows only PostChar
  QString Chars() const {
    QString s;
    for (const auto& p : posted) s += QChar(static_cast<char16_t>(p.second));
    return s;
  }

 public slots:
  Q_SCRIPTABLE void PostChar(uint window, uint charCode) {
    posted.append({window, charCode});
    if (holdReplies) {  // a program too busy to answer yet
      setDelayedReply(true);
      m_held.append(message());
    }
  }
  Q_SCRIPTABLE void PostKey(uint window, uint keysym) {
    if (!hasPostKey) {
      sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
      return;
    }
    keys.append({window, keysym});
  }

 public:
  bool holdReplies = false;
  void ReleaseReplies() {
    for (const QDBusMessage& m : std::as_const(m_held)) m_bus.send(m.createReply());
    m_held.clear();
  }

 private:
  QDBusConnection m_bus;
  bool m_left = false;
  QList<QDBusMessage> m_held;
};

// Records the companion's broadcasts as seen by another connection.
class SignalRecorder : public QObject {
  Q_OBJECT
 public:
  explicit SignalRecorder(QDBusConnection bus) : m_bus(std::move(bus)) {
    m_bus.connect(QString(), QStringLiteral("/"), QStringLiteral("com.velmora.Remote"),
                  QStringLiteral("RemoteVisible"), this, SLOT(OnSignal(QDBusMessage)));
    m_bus.connect(QString(), QStringLiteral("/"), QStringLiteral("com.velmora.Remote"),
                  QStringLiteral("OrvoShutdown"), this, SLOT(OnSignal(QDBusMessage)));
  }
  QStringList seen;  // "RemoteVisible 1", "OrvoShutdown"
  QSet<QString> senders;

 public slots:
  void OnSignal(const QDBusMessage& m) {
    QString s = m.member();
    for (const QVariant& a : m.arguments()) s += QLatin1Char(' ') + a.toString();
    seen << s;
    senders.insert(m.service());
  }

 private:
  QDBusConnection m_bus;
};

class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    m_address = m_daemon.Start(&why);
    ASSERT_FALSE(m_address.isEmpty()) << why.toStdString();
    m_companionBus = QDBusConnection::connectToBus(m_address, QStringLiteral("companion"));
    ASSERT_TRUE(m_companionBus.isConnected());
  }
  void TearDown() override {
    m_companion.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("companion"));
  }

  // Starts the companion with a key map (the built-in one unless given).
  void StartCompanion(vlremote::CKeyMap map = vlremote::CKeyMap::Defaults()) {
    m_companion = std::make_unique<vlremote::CRemoteCompanion>(m_companionBus, std::move(map));
    QString why;
    ASSERT_TRUE(m_companion->Register(&why)) << why.toStdString();
  }

  std::unique_ptr<FakeRemoteFrame> MakeFrame(const QString& name) {
    return std::make_unique<FakeRemoteFrame>(m_address, name);
  }

  // Lets the bus carry what is under way: a round trip through the daemon from the
  // companion's connection, then from the given one, so everything sent before has
  // been delivered.
  void Settle(int ms = 50) { QTest::qWait(ms); }

  PrivateBusDaemon m_daemon;
  QString m_address;
  QDBusConnection m_companionBus{QString()};
  std::unique_ptr<vlremote::CRemoteCompanion> m_companion;
};

}  // namespace vltest
