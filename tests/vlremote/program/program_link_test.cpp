// The companion and the main window's own link to it, each on its connection of a
// private bus: what the program sees is what the user's keys do.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include <signal.h>

#include "mainwnd/remotelink.h"
#include "support/private_bus.h"
#include "tessel41/cmdtargetex.h"
#include "vlremote/companion.h"

namespace {

constexpr DWORD kWindow = 0x5150;

class ProgramLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    m_address = m_daemon.Start(&why);
    ASSERT_FALSE(m_address.isEmpty()) << why.toStdString();
    m_program = QDBusConnection::connectToBus(m_address, QStringLiteral("program"));
    m_companionBus = QDBusConnection::connectToBus(m_address, QStringLiteral("companion"));
    ASSERT_TRUE(m_program.isConnected() && m_companionBus.isConnected());
    // The program's connection owns its document's name, as every running copy does;
    // the companion takes the key target only from that connection.
    ASSERT_EQ(m_program.interface()->registerService(QString::fromLatin1(vlremote::kProgramBusName)).value(),
              QDBusConnectionInterface::ServiceRegistered);
    tessel41::SetAutomationBus(m_program);
  }
  void TearDown() override {
    m_companion.reset();
    tessel41::ResetAutomationBus();
    m_program = m_companionBus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("companion"));
  }
  void StartCompanion() {
    m_companion = std::make_unique<vlremote::CRemoteCompanion>(m_companionBus, vlremote::CKeyMap::Defaults());
    ASSERT_TRUE(m_companion->Register());
  }
  static bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

  vltest::PrivateBusDaemon m_daemon;
  QString m_address;
  // QDBusConnection has no default constructor; an empty name gives an unconnected placeholder
  // until SetUp assigns the real one.
  QDBusConnection m_program{QString()};
  QDBusConnection m_companionBus{QString()};
  std::unique_ptr<vlremote::CRemoteCompanion> m_companion;
};

TEST_F(ProgramLinkTest, TheProgramGetsTheKeysAndObeysTheBroadcasts) {
  StartCompanion();
  ASSERT_TRUE(CRemoteLink::Probe());
  CRemoteLink link(TRUE);
  ASSERT_TRUE(link.IsFrameExported());
  QSignalSpy chars(&link, &CRemoteLink::charReceived);
  QSignalSpy visible(&link, &CRemoteLink::remoteVisibleChanged);
  QSignalSpy shutdown(&link, &CRemoteLink::shutdownRequested);

  link.OnActivate(kWindow);
  // The activation reaches the companion over the bus, so its target is waited for; keys sent
  // earlier might have nowhere to go.
  ASSERT_TRUE(Wait([&] { return m_companion->TargetName() == m_program.baseService(); }));
  EXPECT_EQ(m_companion->TargetWindow(), kWindow);

  // By the default map these five keys give g, ".", ",", p and s, so the joined string below
  // checks the order of arrival as well as the characters.
  for (const char* key : {"KEY_GREEN", "KEY_CHANNELUP", "KEY_CHANNELDOWN", "KEY_HOME", "KEY_EPG"})
    m_companion->OnKey(QString::fromLatin1(key), false);
  ASSERT_TRUE(Wait([&] { return chars.size() == 5; })) << chars.size();
  QString got;
  for (const auto& args : chars) got += args.at(0).value<QChar>();
  EXPECT_EQ(got, QStringLiteral("g.,ps"));

  // The same key toggles: the first press reports visible, the second hidden. Waiting between them
  // ties each signal to its press.
  m_companion->OnKey(QStringLiteral("KEY_INFO"), false);
  ASSERT_TRUE(Wait([&] { return visible.size() == 1; }));
  EXPECT_TRUE(visible.at(0).at(0).toBool());
  m_companion->OnKey(QStringLiteral("KEY_INFO"), false);
  ASSERT_TRUE(Wait([&] { return visible.size() == 2; }));
  EXPECT_FALSE(visible.at(1).at(0).toBool());

  // The power key: the program is asked to close, even when the companion ends
  // right after it.
  m_companion->OnKey(QStringLiteral("KEY_POWER"), false);
  m_companion.reset();
  ASSERT_TRUE(Wait([&] { return shutdown.size() == 1; }));
}

TEST_F(ProgramLinkTest, ACompanionStartedLaterIsFoundAndGetsTheTarget) {
  CRemoteLink link(FALSE, nullptr, CRemoteLinkTimers{100, 5000, {}});
  QSignalSpy found(&link, &CRemoteLink::remoteFound);
  QSignalSpy chars(&link, &CRemoteLink::charReceived);
  link.OnActivate(kWindow);
  QTest::qWait(150);
  EXPECT_EQ(found.size(), 0);

  StartCompanion();
  ASSERT_TRUE(Wait([&] { return found.size() == 1; }));
  ASSERT_TRUE(Wait([&] { return m_companion->TargetName() == m_program.baseService(); }));
  m_companion->OnKey(QStringLiteral("KEY_RED"), false);
  ASSERT_TRUE(Wait([&] { return chars.size() == 1; }));
  EXPECT_EQ(chars.at(0).at(0).value<QChar>(), QLatin1Char('r'));
}

// The companion ends and a new one starts on another connection while the program
// runs with its window active: the first key of the new one already arrives.
TEST_F(ProgramLinkTest, ARestartedCompanionDeliversItsFirstKey) {
  StartCompanion();
  CRemoteLink link(TRUE);
  QSignalSpy chars(&link, &CRemoteLink::charReceived);
  link.OnActivate(kWindow);
  ASSERT_TRUE(Wait([&] { return m_companion->TargetName() == m_program.baseService(); }));

  m_companion.reset();
  m_companionBus = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(QStringLiteral("companion"));
  ASSERT_TRUE(Wait([&] { return link.CompanionOwner().isEmpty(); }));
  m_companionBus = QDBusConnection::connectToBus(m_address, QStringLiteral("companion"));
  StartCompanion();
  ASSERT_TRUE(Wait([&] { return m_companion->TargetName() == m_program.baseService(); }));
  EXPECT_EQ(m_companion->TargetWindow(), kWindow);
  m_companion->OnKey(QStringLiteral("KEY_RED"), false);
  ASSERT_TRUE(Wait([&] { return chars.size() == 1; }));
  EXPECT_EQ(chars.at(0).at(0).value<QChar>(), QLatin1Char('r'));
}

// The grab rule: the companion holds its receivers while the program is the active
// key target, lets go while another program is in front or the frame is minimized
// (a started program runs), and takes them again when the frame is activated.
TEST_F(ProgramLinkTest, TheCompanionHoldsTheRemoteOnlyWhileTheProgramIsInFront) {
  StartCompanion();
  auto owned = std::make_unique<CRemoteLink>(TRUE);
  CRemoteLink& link = *owned;
  QSignalSpy changes(m_companion.get(), &vlremote::CRemoteCompanion::targetActiveChanged);
  EXPECT_FALSE(m_companion->TargetActive());
  link.OnActivate(kWindow);
  ASSERT_TRUE(Wait([&] { return m_companion->TargetActive(); }));

  link.SetApplicationActive(false);  // another program in front
  ASSERT_TRUE(Wait([&] { return !m_companion->TargetActive(); }));
  link.SetApplicationActive(true);  // one of the program's windows again (a dialog)
  ASSERT_TRUE(Wait([&] { return m_companion->TargetActive(); }));
  link.SetFrameMinimized(TRUE);  // a started program runs
  ASSERT_TRUE(Wait([&] { return !m_companion->TargetActive(); }));
  link.OnActivate(kWindow);  // back from it
  ASSERT_TRUE(Wait([&] { return m_companion->TargetActive(); }));
  EXPECT_EQ(changes.size(), 5);

  // Another connection cannot speak for the program.
  QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("other"));
  QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/Frame"), QString::fromLatin1(vlremote::kFrameInterface),
                                                   QString::fromLatin1(vlremote::kTargetActiveSignal));
  forged << false;
  ASSERT_TRUE(other.send(forged));
  QTest::qWait(50);
  EXPECT_TRUE(m_companion->TargetActive());
  QDBusConnection::disconnectFromBus(QStringLiteral("other"));

  // The program leaves: nothing is held for it any more.
  owned.reset();
  m_program = QDBusConnection(QString());
  tessel41::ResetAutomationBus();
  QDBusConnection::disconnectFromBus(QStringLiteral("program"));
  ASSERT_TRUE(Wait([&] { return !m_companion->TargetActive(); }));
}

#ifdef VL_VLREMOTE
// Nobody owns the companion's name at start: the program asks the bus to start it,
// the bus runs it from its activation file, and the program finds it at once (long
// before its 5-second look would).
TEST(ProgramLinkActivation, TheBusStartsTheInstalledCompanion) {
  const QString data = qEnvironmentVariable("XDG_DATA_HOME");
  ASSERT_FALSE(data.isEmpty());
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/dbus-1/services")));
  QFile service(data + QStringLiteral("/dbus-1/services/vlremote.keys.service"));
  ASSERT_TRUE(service.open(QIODevice::WriteOnly));
  service.write("[D-BUS Service]\nName=vlremote.keys\nExec=" VL_VLREMOTE "\n");
  service.close();
  // The companion reads no remote here: no CEC, no lircd.
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/playmoor");
  ASSERT_TRUE(QDir().mkpath(config));
  QFile map(config + QStringLiteral("/vlremote.conf"));
  ASSERT_TRUE(map.open(QIODevice::WriteOnly));
  map.write("[options]\ncec = no\nlircd-socket = " + config.toUtf8() + "/no-lircd\n");
  map.close();

  vltest::PrivateBusDaemon daemon;
  QString why;
  const QString address = daemon.Start(&why);
  ASSERT_FALSE(address.isEmpty()) << why.toStdString();
  {
    QDBusConnection program = QDBusConnection::connectToBus(address, QStringLiteral("program"));
    ASSERT_TRUE(program.isConnected());
    tessel41::SetAutomationBus(program);
    CRemoteLink link(FALSE, nullptr, CRemoteLinkTimers{60000, 120000, {}});
    QSignalSpy found(&link, &CRemoteLink::remoteFound);
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() == 1; }, 20000)) << "the companion was not started";
    EXPECT_TRUE(link.IsRemotePresent());
    EXPECT_FALSE(link.IsSearching());

    // The companion the bus started ends on SIGTERM, as at logout.
    const QDBusReply<uint> pid = program.interface()->servicePid(QString::fromLatin1(vlremote::kBusName));
    ASSERT_TRUE(pid.isValid()) << pid.error().message().toStdString();
    ::kill(pid_t(pid.value()), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.CompanionOwner().isEmpty(); }, 10000));
    tessel41::ResetAutomationBus();
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}
#endif

}  // namespace
