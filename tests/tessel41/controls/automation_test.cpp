// Automation over a private D-Bus daemon: a fake companion object registered by
// CCmdTargetEx and the client that attaches to it by ProgID.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <memory>
#include <vector>

#include "tessel41/cmdtargetex.h"
#include "support/bus_monitor.h"
#include "support/private_bus.h"

namespace {

// Runs both ends of an automation call in one test process, as a server and a client connection to
// a private bus daemon. SetAutomationBus chooses which connection the tessel41 code works on, and
// that choice is shared state, so the order of the switches matters. A typical test registers a
// fake object while the server is current, then switches to the client before a driver attaches
// and invokes. The fake's handlers record what reached them and a sink stores broadcast signals,
// for the assertions to compare.
class PrivateBus : public ::testing::Test {
 protected:
  // The address exists only once the daemon runs, so it must start before either connection is
  // opened. A failed assertion here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    QString why;
    m_address = m_daemon.Start(&why);
    ASSERT_FALSE(m_address.isEmpty()) << why.toStdString();
    m_server = Connect(QStringLiteral("vltest-server"));
    m_client = Connect(QStringLiteral("vltest-client"));
    ASSERT_TRUE(m_server.isConnected() && m_client.isConnected());
  }

  void TearDown() override {
    tessel41::ResetAutomationBus();
    // Qt closes a named connection only when the last QDBusConnection copy is gone, so the handles
    // are overwritten before the names are disconnected. The daemon stops after both.
    m_server = m_client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("vltest-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("vltest-client"));
    m_daemon.Stop();
  }

  // Qt returns the existing connection when a name is reused. The two distinct names are what make
  // server and client separate peers with their own unique bus names.
  QDBusConnection Connect(const QString& name) {
    return QDBusConnection::connectToBus(m_address, name);
  }

  vltest::PrivateBusDaemon m_daemon;
  QString m_address;
  // QDBusConnection has no default constructor, so both members start as unconnected handles until
  // SetUp assigns them.
  QDBusConnection m_server{QString()};
  QDBusConnection m_client{QString()};
};

class SignalSink : public QObject {
  Q_OBJECT
 public:
  // Kept in order of arrival, which lets a test check signals by index.
  std::vector<QDBusMessage> got;
 public slots:
  void OnSignal(const QDBusMessage& message) { got.push_back(message); }
};

// A stand-in for the companion: dispatch id 1 records the target it was given.
class FakeRemote : public CCmdTargetEx {
 public:
  FakeRemote() {
    AddDispatchMethod(tessel41::kRemoteSetTargetDispId, QStringLiteral("SetKeyTarget"),
                      [this](const QVariantList& args, QVariant* result) -> BOOL {
                        // Returning FALSE here reaches the caller as kErrorBadArguments, and
                        // m_calls stays unchanged because nothing has been recorded yet.
                        if (args.size() != 5) return FALSE;
                        m_target = args.at(0).toUInt();
                        m_flags = {args.at(1).toBool(), args.at(2).toBool(), args.at(3).toBool(),
                                   args.at(4).toBool()};
                        // Read while the call is being handled and copied, so that a test can
                        // compare the caller with the client's unique name afterwards.
                        m_caller = CurrentCaller();
                        ++m_calls;
                        Q_UNUSED(result);
                        return TRUE;
                      });
    // Covers the result path: an argument of 21 gives 42. The tests use the literal id 2 for it.
    AddDispatchMethod(2, QStringLiteral("Twice"), [](const QVariantList& args, QVariant* result) {
      if (args.size() != 1) return FALSE;
      *result = args.at(0).toInt() * 2;
      return TRUE;
    });
  }
  quint32 m_target = 0;
  std::array<bool, 4> m_flags{};
  QString m_caller;
  int m_calls = 0;
};

TEST_F(PrivateBus, AttachFailsWithoutOwnerAndForNamesThatCannotBeServices) {
  tessel41::SetAutomationBus(m_client);
  COleDispatchDriverEx driver;
  EXPECT_FALSE(driver.AttachDispatch(tessel41::kRemoteProgId));
  EXPECT_FALSE(driver.IsAttached());
  // A D-Bus service name needs at least two elements separated by dots, none of them empty, and no
  // spaces. "single" has no dot, "a..b" has an empty element and "bad name.x" has a space.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "single", "a..b", "bad name.x"})
    EXPECT_FALSE(driver.AttachDispatch(bad)) << (bad ? bad : "(null)");
  QString error;
  // The driver never attached, so the call has to fail and still fill in the error text.
  EXPECT_FALSE(driver.InvokeHelper(1, {}, nullptr, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(PrivateBus, CallByDispatchIdReachesTheRegisteredObject) {
  tessel41::SetAutomationBus(m_server);
  FakeRemote remote;
  ASSERT_TRUE(remote.RegisterObject(tessel41::kRemoteProgId));
  EXPECT_NE(remote.GetRegisterCookie(), 0u);

  // Only the calling side moves to the client connection; the fake stays registered on the server,
  // so the calls below cross the bus.
  tessel41::SetAutomationBus(m_client);
  COleDispatchDriverEx driver;
  ASSERT_TRUE(driver.AttachDispatch(tessel41::kRemoteProgId));
  EXPECT_EQ(driver.GetOwner(), m_server.baseService());

  ASSERT_TRUE(driver.InvokeHelper(1, {quint32(0x1234), true, true, true, true}));
  EXPECT_EQ(remote.m_calls, 1);
  EXPECT_EQ(remote.m_target, 0x1234u);
  EXPECT_EQ(remote.m_flags, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(remote.m_caller, m_client.baseService());

  QVariant result;
  ASSERT_TRUE(driver.InvokeHelper(2, {21}, &result));
  EXPECT_EQ(result.toInt(), 42);

  // An unknown id and refused arguments come back as errors, not as success.
  QString error;
  EXPECT_FALSE(driver.InvokeHelper(77, {}, nullptr, &error));
  EXPECT_TRUE(error.startsWith(QLatin1String(tessel41::kErrorUnknownName))) << error.toStdString();
  // Id 1 exists but wants five arguments. With one, the handler refuses before counting, which is
  // why m_calls is still 1 below.
  EXPECT_FALSE(driver.InvokeHelper(1, {1}, nullptr, &error));
  EXPECT_TRUE(error.startsWith(QLatin1String(tessel41::kErrorBadArguments))) << error.toStdString();
  EXPECT_EQ(remote.m_calls, 1);
}

// On the wire each argument, and the result, is one variant holding the value; a
// call from a peer that wraps each value in a variant twice is understood too.
TEST_F(PrivateBus, EachArgumentIsOneVariantOnTheWireAndDoubleWrappingIsAccepted) {
  tessel41::SetAutomationBus(m_server);
  FakeRemote remote;
  ASSERT_TRUE(remote.RegisterObject(tessel41::kRemoteProgId));
  vltest::BusMonitor monitor;
  QString why;
  // Started before the client makes its calls, so that their messages are captured from the first
  // one on.
  ASSERT_TRUE(monitor.Start(m_address, {QStringLiteral("interface='com.velmora.Automation'"),
                                        QStringLiteral("type='method_return'")},
                            m_client, &why))
      << why.toStdString();

  tessel41::SetAutomationBus(m_client);
  COleDispatchDriverEx driver;
  ASSERT_TRUE(driver.AttachDispatch(tessel41::kRemoteProgId));
  ASSERT_TRUE(driver.InvokeHelper(1, {quint32(0x1234), true, true, true, true}));
  QVariant result;
  ASSERT_TRUE(driver.InvokeHelper(2, {21}, &result));
  EXPECT_EQ(result.toInt(), 42);
  // The monitor's output arrives with a delay. The reply holding 42 is the last message of the two
  // calls, so once it is seen the earlier arguments can be searched for too.
  ASSERT_TRUE(monitor.WaitFor(QStringLiteral("int32 42")));
  const QString wire = monitor.Text();
  // 4660 is 0x1234 in decimal, the form in which the monitor prints it.
  EXPECT_TRUE(wire.contains(QRegularExpression(QStringLiteral("variant\\s+uint32 4660"))))
      << wire.toStdString();
  EXPECT_TRUE(wire.contains(QRegularExpression(QStringLiteral("variant\\s+boolean true"))));
  EXPECT_TRUE(wire.contains(QRegularExpression(QStringLiteral("variant\\s+int32 21"))));
  EXPECT_TRUE(wire.contains(QRegularExpression(QStringLiteral("variant\\s+int32 42"))));
  EXPECT_FALSE(wire.contains(QRegularExpression(QStringLiteral("variant\\s+variant"))))
      << wire.toStdString();

  // Built by hand to bypass the driver, which wraps each value only once.
  QDBusMessage call = QDBusMessage::createMethodCall(
      m_server.baseService(), QString::fromLatin1(tessel41::kAutomationPath),
      QString::fromLatin1(tessel41::kAutomationInterface), QStringLiteral("Invoke"));
  QVariantList twice;
  for (const QVariant& v : QVariantList{quint32(0x4321), true, true, true, true})
    twice << QVariant::fromValue(QDBusVariant(v));
  call << 1 << QVariant::fromValue(twice);
  // BlockWithGui keeps the event loop running while waiting. The fake lives in this same thread
  // and could not answer a plain blocking call, which would run into the 5000 ms timeout.
  const QDBusMessage reply = m_client.call(call, QDBus::BlockWithGui, 5000);
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(remote.m_target, 0x4321u);
  // The monitor tells the two apart.
  EXPECT_TRUE(monitor.WaitFor(QStringLiteral("uint32 17185")));
  // 17185 is 0x4321, a value different from the first call's, so this match can only come from the
  // handmade message.
  EXPECT_TRUE(monitor.Text().contains(QRegularExpression(QStringLiteral("variant\\s+variant\\s+uint32 17185"))));
}

TEST_F(PrivateBus, MapEntriesAnswerByNameToo) {
  tessel41::SetAutomationBus(m_server);
  FakeRemote remote;
  ASSERT_TRUE(remote.RegisterObject(tessel41::kRemoteProgId));
  // The member is the entry's name and the argument is a plain int, with no dispatch id and no
  // argument list: 5 comes back as 10.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("vlremote.keys"), QStringLiteral("/"),
      QString::fromLatin1(tessel41::kAutomationInterface), QStringLiteral("Twice"));
  call << 5;
  const QDBusMessage reply = m_client.call(call, QDBus::BlockWithGui, 5000);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(reply.arguments().value(0).toInt(), 10);
}

TEST_F(PrivateBus, RegistrationIsExclusiveAndRevokedOnUnregister) {
  tessel41::SetAutomationBus(m_server);
  FakeRemote first;
  ASSERT_TRUE(first.RegisterObject(tessel41::kRemoteProgId));

  tessel41::SetAutomationBus(m_client);
  FakeRemote second;
  EXPECT_FALSE(second.RegisterObject(tessel41::kRemoteProgId));  // owned by another peer
  EXPECT_EQ(second.GetRegisterCookie(), 0u);

  // One running object per connection.
  tessel41::SetAutomationBus(m_server);
  FakeRemote third;
  // The server connection already carries the first object, so even a free name is refused. The
  // probe then checks that the name was not left claimed.
  EXPECT_FALSE(third.RegisterObject("vlremote.other"));
  tessel41::SetAutomationBus(m_client);
  COleDispatchDriverEx probe;
  EXPECT_FALSE(probe.AttachDispatch("vlremote.other"));
  ASSERT_TRUE(probe.AttachDispatch(tessel41::kRemoteProgId));
  // The refused registrations must not have disturbed the first object, which still answers.
  EXPECT_TRUE(probe.InvokeHelper(1, {0u, true, true, true, true}));

  first.UnregisterObject();
  COleDispatchDriverEx driver;
  EXPECT_FALSE(driver.AttachDispatch(tessel41::kRemoteProgId));
  // The client connection is still current, so the name freed by the first object now passes to
  // the other peer.
  EXPECT_TRUE(second.RegisterObject(tessel41::kRemoteProgId));
}

TEST_F(PrivateBus, CallsFailOnceTheObjectIsGone) {
  tessel41::SetAutomationBus(m_server);
  // Held by pointer so that the object can be destroyed while the driver is still attached to it.
  auto remote = std::make_unique<FakeRemote>();
  ASSERT_TRUE(remote->RegisterObject(tessel41::kRemoteProgId));
  tessel41::SetAutomationBus(m_client);
  COleDispatchDriverEx driver;
  ASSERT_TRUE(driver.AttachDispatch(tessel41::kRemoteProgId));
  remote.reset();  // revokes in its destructor
  EXPECT_FALSE(driver.InvokeHelper(1, {0u, true, true, true, true}));
}

TEST_F(PrivateBus, BroadcastsReachSubscribers) {
  tessel41::SetAutomationBus(m_server);
  FakeRemote remote;
  // Broadcasting is refused until the object is registered.
  EXPECT_FALSE(remote.Broadcast(tessel41::kRemoteInterface, tessel41::kOrvoShutdownSignal));
  ASSERT_TRUE(remote.RegisterObject(tessel41::kRemoteProgId));

  SignalSink sink;
  const QString iface = QString::fromLatin1(tessel41::kRemoteInterface);
  // An empty service name subscribes to any sender, so the sink also receives the signal forged
  // further down.
  ASSERT_TRUE(m_client.connect(QString(), QStringLiteral("/"), iface,
                               QString::fromLatin1(tessel41::kRemoteVisibleSignal), &sink,
                               SLOT(OnSignal(QDBusMessage))));
  ASSERT_TRUE(m_client.connect(QString(), QStringLiteral("/"), iface,
                               QString::fromLatin1(tessel41::kOrvoShutdownSignal), &sink,
                               SLOT(OnSignal(QDBusMessage))));
  // The bus installs match rules asynchronously: one round trip on the same
  // connection makes sure both are in place before anything is sent.
  ASSERT_TRUE(m_client.interface()->isServiceRegistered(QString::fromLatin1(tessel41::kRemoteProgId)).value());
  ASSERT_TRUE(remote.Broadcast(tessel41::kRemoteInterface, tessel41::kRemoteVisibleSignal,
                               {QVariant::fromValue(quint32(1))}));
  ASSERT_TRUE(remote.Broadcast(tessel41::kRemoteInterface, tessel41::kOrvoShutdownSignal));
  // Waits up to 250 x 20 ms, or 5 seconds, and stops early once both signals are in. qWait runs
  // the event loop, without which the slot would not be called.
  for (int i = 0; i < 250 && sink.got.size() < 2; ++i) QTest::qWait(20);
  ASSERT_EQ(sink.got.size(), 2u);
  EXPECT_EQ(sink.got[0].member(), QLatin1String("RemoteVisible"));
  EXPECT_EQ(sink.got[0].arguments().value(0).toUInt(), 1u);
  // A signal carries the sender's unique name, not the ProgID, so ownership has to be looked up on
  // the bus.
  EXPECT_EQ(sink.got[0].service(), m_server.baseService());
  EXPECT_EQ(sink.got[1].member(), QLatin1String("OrvoShutdown"));
  EXPECT_TRUE(sink.got[1].arguments().isEmpty());
  EXPECT_TRUE(tessel41::IsSenderOwnerOf(m_client, sink.got[0], tessel41::kRemoteProgId));

  // The same signal from a peer that does not own the name is not to be obeyed.
  QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/"), iface,
                                                   QString::fromLatin1(tessel41::kOrvoShutdownSignal));
  // Sent by the client itself: path, interface and member match the real signal, and only the
  // sender differs.
  ASSERT_TRUE(m_client.send(forged));
  for (int i = 0; i < 250 && sink.got.size() < 3; ++i) QTest::qWait(20);
  ASSERT_EQ(sink.got.size(), 3u);
  EXPECT_FALSE(tessel41::IsSenderOwnerOf(m_client, sink.got[2], tessel41::kRemoteProgId));
}

}  // namespace

#include "automation_test.moc"
