// The program as a user meets it: vlsetup lays out the data, vlplay runs on a
// private X server with a private session bus, and a stand-in for the remote's
// companion owns "vlremote.keys" on a connection of its own. What is checked is what
// a user (or the companion) can see from outside: the key target the program hands
// over, the screen, the exit status and the registry store once the program ended.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "platform/drivemap.h"
#include "platform/registry.h"
#include "support/gsettings_env.h"
#include "support/fake_companion.h"
#include "support/private_bus.h"
#include "support/private_x.h"
#include "support/test_env.h"
#include "tessel41/cmdtargetex.h"

namespace {

using namespace platform;
using vltest::LiveAutoRun;
using vltest::PrivateXServer;
using vltest::SetLiveAutoRun;
using vltest::WaitFor;

const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
// The user's own autorun mask before the program runs: the CD-ROM bit 0x20 clear.
constexpr DWORD kUserAutoRun = 0x91;
constexpr DWORD kCdRomBit = 0x20;
// Rows of the frame's top edge that its title bar covers at least.
constexpr int kTitleBand = 32;

// Every file below the folder with its content's hash, for "nothing was written".
QMap<QString, QByteArray> Snapshot(const QString& root) {
  QMap<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(path, QCryptographicHash::hash(vltest::ReadFile(path), QCryptographicHash::Sha1));
  }
  return files;
}

// The smallest rectangle holding every pixel that is not the black root window.
QRect WindowArea(const QImage& screen) {
  QRect area;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if ((screen.pixel(x, y) & 0xffffff) != 0) area |= QRect(x, y, 1, 1);
  return area;
}

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool)";
    // The desktop's own AutoPlay switch stays out of reach: no schema at all.
    const QString why = vltest::UseDesktopSchema(vltest::DesktopSchema::None);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QString busWhy;
    m_address = m_daemon.Start(&busWhy);
    ASSERT_FALSE(m_address.isEmpty()) << busWhy.toStdString();
    ASSERT_FALSE(m_x.Start().isEmpty()) << "Xvfb did not start";
    m_companion = QDBusConnection::connectToBus(m_address, QStringLiteral("journey-companion"));
    m_other = QDBusConnection::connectToBus(m_address, QStringLiteral("journey-other"));
    ASSERT_TRUE(m_companion.isConnected() && m_other.isConnected());

    QProcess setup;
    setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setup.start(QStringLiteral(VL_VLSETUP), {QStringLiteral("--quiet")});
    ASSERT_TRUE(setup.waitForFinished(120000));
    ASSERT_EQ(setup.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(setup.exitCode(), 0);
    ASSERT_TRUE(SetLiveAutoRun(kUserAutoRun));

    if (!WithFakeCompanion()) return;
    tessel41::SetAutomationBus(m_companion);
    m_fake = std::make_unique<FakeCompanion>();
    ASSERT_TRUE(m_fake->RegisterObject(tessel41::kRemoteProgId));
    tessel41::ResetAutomationBus();
  }

  // The stand-in owns "vlremote.keys" from the start; without it the name is free.
  virtual bool WithFakeCompanion() const { return true; }

  void TearDown() override {
    for (auto& p : m_programs) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
    }
    m_programs.clear();
    m_fake.reset();
    m_companion = m_other = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("journey-companion"));
    QDBusConnection::disconnectFromBus(QStringLiteral("journey-other"));
    m_x.Stop();
    m_daemon.Stop();
  }

  QProcess* StartProgram() {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_x.Display());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QStringLiteral(VL_VLPLAY), {});
    EXPECT_TRUE(p->waitForStarted(10000));
    m_programs.push_back(std::move(p));
    return m_programs.back().get();
  }

  // Starts the program and waits until its window, active, has handed the
  // companion the key target; false when that did not happen.
  bool StartUntilKeyTarget() {
    m_program = StartProgram();
    // There is no window manager on the private server: give the program's window
    // the input focus the way one would once it is mapped, again until it took.
    for (int attempt = 0; attempt < 60 && m_fake->targets.empty(); ++attempt) {
      if (m_program->state() == QProcess::NotRunning) return false;
      const QString window = XTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"),
                                    QString::number(m_program->processId())})
                                 .section(QLatin1Char('\n'), 0, 0);
      if (!window.isEmpty()) XTool({QStringLiteral("windowfocus"), window});
      WaitFor([&] { return !m_fake->targets.empty(); }, 1000);
    }
    return !m_fake->targets.empty();
  }

  // Runs xdotool on the private server; what it printed.
  QString XTool(const QStringList& args) { return m_x.XTool(args); }

  QImage Grab() {
    const QString file = vltest::MakeTempDir(QStringLiteral("shot")) + QStringLiteral("/screen.png");
    QProcess grab;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.Display());
    grab.setProcessEnvironment(env);
    grab.setProcessChannelMode(QProcess::ForwardedChannels);
    grab.start(QStringLiteral(VL_GRAB), {file});
    if (!grab.waitForFinished(60000) || grab.exitCode() != 0) return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
  }

  // Waits until the screen has been still for a moment and returns it.
  QImage SettledScreen() { return vltest::SettledScreen([this] { return Grab(); }); }

  QDBusMessage PostChar(const QDBusConnection& from, uint window, uint charCode) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_fake->caller, QStringLiteral("/Frame"), QStringLiteral("com.velmora.Playmoor.Frame"),
        QStringLiteral("PostChar"));
    call << window << charCode;
    // Block, not BlockWithGui: the answer comes from another process, and waiting
    // in a nested event loop of this one gained nothing and once never woke up.
    return from.call(call, QDBus::Block, 10000);
  }

  static void SendShutdown(const QDBusConnection& from) {
    const QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/"), QString::fromLatin1(tessel41::kRemoteInterface),
        QStringLiteral("OrvoShutdown"));
    ASSERT_TRUE(from.send(signal));
    // Handled by the bus before anything this connection sends later.
    from.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
  }

  // The program ends by itself within the time; its exit status.
  static int WaitForExit(QProcess* p, int ms = 30000) {
    if (!p->waitForFinished(ms)) return -1000;
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2000;
  }

  vltest::PrivateBusDaemon m_daemon;
  PrivateXServer m_x;
  QString m_address;
  QDBusConnection m_companion{QString()};
  QDBusConnection m_other{QString()};
  std::unique_ptr<FakeCompanion> m_fake;
  std::vector<std::unique_ptr<QProcess>> m_programs;
  QProcess* m_program = nullptr;
};

TEST_F(JourneyTest, TheRemoteOpensACategoryAndTheCompanionClosesTheProgram) {
  ASSERT_TRUE(StartUntilKeyTarget()) << "the window never gave the companion its key target";
  const quint32 window = m_fake->targets.front();
  EXPECT_NE(window, 0u);
  EXPECT_EQ(m_fake->flags, (std::array<bool, 4>{true, true, true, true}));
  // AutoPlay is off while the start screen is up.
  ASSERT_TRUE(WaitFor([] { return LiveAutoRun() == (kUserAutoRun | kCdRomBit); }));

  const QImage start = SettledScreen();
  ASSERT_FALSE(start.isNull());
  const QRect frame = WindowArea(start);
  ASSERT_GT(frame.height(), 2 * kTitleBand) << "no window on the screen";
  const QRect titleBand(frame.topLeft(), QSize(frame.width(), kTitleBand));

  // Keys from anyone but the companion, or for another window, or no character at
  // all, are refused and change nothing on the screen.
  struct Refused {
    const char* name;
    bool fromCompanion;
    uint window;
    uint charCode;
    QString error;
  };
  for (const Refused& r : {Refused{"another program", false, window, 'g', kAccessDenied},
                           Refused{"another window", true, window + 1, 'g', kInvalidArgs},
                           Refused{"no character", true, window, 0, kInvalidArgs},
                           Refused{"half a surrogate pair", true, window, 0xD800, kInvalidArgs}}) {
    SCOPED_TRACE(r.name);
    const QDBusMessage answer = PostChar(r.fromCompanion ? m_companion : m_other, r.window, r.charCode);
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(answer.errorName(), r.error);
  }
  EXPECT_EQ(SettledScreen(), start) << "a refused key changed the screen";

  // The green key from the companion opens the second category: the title bar
  // now names it and the panels have made way for the programs page.
  const QDBusMessage answer = PostChar(m_companion, window, 'g');
  EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
  QImage page;
  ASSERT_TRUE(WaitFor([&] {
    page = SettledScreen();
    return page.copy(titleBand) != start.copy(titleBand);
  }, 30000)) << "the caption did not change";
  EXPECT_NE(page.copy(frame), start.copy(frame));
  if (const QString keep = qEnvironmentVariable("VL_JOURNEY_SHOTS"); !keep.isEmpty()) {
    start.save(keep + QStringLiteral("/start.png"));
    page.save(keep + QStringLiteral("/category.png"));
  }

  // Another program's shutdown broadcast is ignored ...
  SendShutdown(m_other);
  EXPECT_FALSE(m_program->waitForFinished(1500)) << "closed on another program's broadcast";
  EXPECT_EQ(LiveAutoRun(), kUserAutoRun | kCdRomBit);
  // ... the companion's closes the program the normal way, AutoPlay back.
  SendShutdown(m_companion);
  EXPECT_EQ(WaitForExit(m_program), 0);
  EXPECT_EQ(LiveAutoRun(), kUserAutoRun);
}

TEST_F(JourneyTest, SigtermClosesTheProgramWithAutoPlayBack) {
  ASSERT_TRUE(StartUntilKeyTarget());
  ASSERT_TRUE(WaitFor([] { return LiveAutoRun() == (kUserAutoRun | kCdRomBit); }));
  ::kill(pid_t(m_program->processId()), SIGTERM);
  EXPECT_EQ(WaitForExit(m_program), 0);
  EXPECT_EQ(LiveAutoRun(), kUserAutoRun);
}

TEST_F(JourneyTest, ASecondCopyRaisesTheFirstAndWritesNothing) {
  ASSERT_TRUE(StartUntilKeyTarget());
  // The first copy is through its start before the snapshot: AutoPlay is off (its
  // settings are written before that), and the catalogue's check that follows has put
  // its good copy in place, the last file a start writes.
  ASSERT_TRUE(WaitFor([] { return LiveAutoRun() == (kUserAutoRun | kCdRomBit); }));
  const QString catalogue = DosToHostPath(QStringLiteral("C:\\Velmora\\Data\\vlplay.mdb"));
  ASSERT_TRUE(QFileInfo::exists(catalogue)) << catalogue.toStdString();
  ASSERT_TRUE(WaitFor([&] {
    return QFileInfo(catalogue + QStringLiteral(".1")).isFile() &&
           !QFileInfo::exists(catalogue + QStringLiteral(".new"));
  })) << "the first copy kept no good copy of its catalogue";
  const QImage before = SettledScreen();
  const QByteArray registry = vltest::ReadFile(RegistryFilePath());
  ASSERT_FALSE(registry.isEmpty());
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString data = qEnvironmentVariable("XDG_DATA_HOME");
  const auto configFiles = Snapshot(config);
  const auto dataFiles = Snapshot(data);

  // Another program's window now covers the screen.
  QProcess cover;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), m_x.Display());
  cover.setProcessEnvironment(env);
  cover.start(QStringLiteral(VL_GRAB), {QStringLiteral("--cover")});
  ASSERT_TRUE(WaitFor([&] {
    cover.waitForReadyRead(50);
    return cover.canReadLine() || cover.state() == QProcess::NotRunning;
  }));
  const QRect frame = WindowArea(before);
  const QPoint middle = frame.center();
  ASSERT_TRUE(WaitFor([&] { return Grab().pixel(middle) == qRgb(255, 0, 255); }))
      << "the covering window did not show";

  // The second copy brings the first to the front and ends; the first copy's
  // window is on the screen again as it was.
  QProcess* second = StartProgram();
  EXPECT_EQ(WaitForExit(second), 0);
  EXPECT_EQ(m_program->state(), QProcess::Running);
  QImage after;
  EXPECT_TRUE(WaitFor([&] {
    after = SettledScreen();
    return after.copy(frame) == before.copy(frame);
  })) << "the first copy was not brought to the front";
  cover.kill();
  cover.waitForFinished(10000);

  EXPECT_EQ(vltest::ReadFile(RegistryFilePath()), registry);
  EXPECT_EQ(Snapshot(config), configFiles);
  EXPECT_EQ(Snapshot(data), dataFiles);

  ::kill(pid_t(m_program->processId()), SIGTERM);
  EXPECT_EQ(WaitForExit(m_program), 0);
  EXPECT_EQ(LiveAutoRun(), kUserAutoRun);
}

// The pixels of the frame that are close to a key disc's colour: clearly red, green,
// yellow or blue, the colours nothing else of the start screen has.
int DiscPixels(const QImage& screen, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = screen.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      const bool red = r > 170 && g < 70 && b < 70;
      const bool green = g > 150 && r < 70 && b < 70;
      const bool yellow = r > 170 && g > 170 && b < 70;
      const bool blue = b > 150 && r < 70 && g < 110;
      if (red || green || yellow || blue) ++n;
    }
  return n;
}

// The real companion program, started after the program, with lircd played by the
// test: a Unix socket that speaks lircd's protocol.
class RealCompanionJourneyTest : public JourneyTest {
 protected:
  bool WithFakeCompanion() const override { return false; }

  void TearDown() override {
    if (m_remote.state() != QProcess::NotRunning) {
      m_remote.kill();
      m_remote.waitForFinished(10000);
    }
    JourneyTest::TearDown();
  }

  // Starts vlremote with a key map that names the socket; true once it has connected.
  bool StartCompanionProgram(QLocalServer& lircd, const QString& socketPath) {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/playmoor");
    QDir().mkpath(config);
    QFile map(config + QStringLiteral("/vlremote.conf"));
    if (!map.open(QIODevice::WriteOnly)) return false;
    // The remote's Tab key, which the built-in map leaves free, is the keyboard's Tab.
    map.write("KEY_TAB = tab\n[options]\ncec = no\nlircd-socket = " + socketPath.toUtf8() + "\n");
    map.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    m_remote.setProcessEnvironment(env);
    // Its messages are read here (and echoed), so that a test can wait for one.
    m_remote.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_remoteLog.clear();
    m_remote.start(QStringLiteral(VL_VLREMOTE), {QStringLiteral("--verbose")});
    if (!m_remote.waitForStarted(10000)) return false;
    if (!lircd.waitForNewConnection(20000)) return false;
    m_lirc = lircd.nextPendingConnection();
    return m_lirc != nullptr;
  }

  // Waits until the companion has said that line (its --verbose messages).
  bool WaitForCompanionSaying(const QString& line, int ms = 30000) {
    return WaitFor([&] {
      m_remote.waitForReadyRead(50);
      const QByteArray got = m_remote.readAllStandardError();
      std::fwrite(got.constData(), 1, size_t(got.size()), stderr);
      m_remoteLog += QString::fromLocal8Bit(got);
      return m_remoteLog.contains(line);
    }, ms);
  }

  // One key as lircd reports it: "<code> <repeat> <name> <remote>".
  void SendLirc(const char* keyName) {
    m_lirc->write(QByteArray("000000037ff07bee 00 ") + keyName + " playmoor-test\n");
    m_lirc->flush();
  }

  // Gives the program's window the focus, as a window manager would, until it shows.
  bool FocusProgramWindow() {
    for (int attempt = 0; attempt < 60; ++attempt) {
      if (m_program->state() == QProcess::NotRunning) return false;
      const QString window = XTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"),
                                    QString::number(m_program->processId())})
                                 .section(QLatin1Char('\n'), 0, 0);
      if (!window.isEmpty()) {
        XTool({QStringLiteral("windowfocus"), window});
        if (XTool({QStringLiteral("getwindowfocus")}) == window) return true;
      }
      QTest::qWait(1000);
    }
    return false;
  }

  // Saves a screen under VL_JOURNEY_SHOTS when that is set; an empty text for messages.
  static std::string Keep(const QImage& screen, const char* name) {
    const QString keep = qEnvironmentVariable("VL_JOURNEY_SHOTS");
    if (!keep.isEmpty()) screen.save(keep + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    return {};
  }

  // The program started with its window given the focus.
  void StartProgramOnScreen() {
    m_program = StartProgram();
    ASSERT_TRUE(FocusProgramWindow()) << "the program's window never took the focus";
  }

  // The frame on the screen: its title band and what lies below it.
  void Measure(const QImage& screen) {
    const QRect frame = WindowArea(screen);
    ASSERT_GT(frame.height(), 2 * kTitleBand) << "no window on the screen";
    m_titleBand = QRect(frame.topLeft(), QSize(frame.width(), kTitleBand));
    m_below = frame.adjusted(0, kTitleBand, 0, 0);
  }

  // lircd's socket, listening in a folder of the test; its path, empty when it failed.
  static QString ListenAsLircd(QLocalServer& lircd) {
    const QString path = vltest::MakeTempDir(QStringLiteral("lirc")) + QStringLiteral("/lircd");
    lircd.setSocketOptions(QLocalServer::UserAccessOption);
    if (!lircd.listen(path)) {
      ADD_FAILURE() << lircd.errorString().toStdString();
      return {};
    }
    return path;
  }

  QProcess m_remote;
  QString m_remoteLog;
  QLocalSocket* m_lirc = nullptr;
  QRect m_titleBand, m_below;
};

TEST_F(RealCompanionJourneyTest, ACompanionStartedLaterIsFoundAndItsRemoteWorksTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartProgramOnScreen());
  ASSERT_TRUE(WaitFor([] { return LiveAutoRun() == (kUserAutoRun | kCdRomBit); }));
  const QImage start = SettledScreen();
  ASSERT_NO_FATAL_FAILURE(Measure(start));
  const QRect titleBand = m_titleBand, below = m_below;
  const int discsBefore = DiscPixels(start, below);

  // lircd's socket, then the companion, a few seconds after the program.
  QLocalServer lircd;
  const QString socketPath = ListenAsLircd(lircd);
  ASSERT_FALSE(socketPath.isEmpty());
  ASSERT_TRUE(StartCompanionProgram(lircd, socketPath)) << "vlremote did not connect to the lircd socket";

  // The program looks for the companion every 5 seconds for a minute: the key discs
  // appear on the cards once it is found.
  QImage found;
  ASSERT_TRUE(WaitFor([&] {
    found = SettledScreen();
    return DiscPixels(found, below) > discsBefore + 4 * 50;
  }, 60000)) << "no key discs within a minute (" << DiscPixels(found, below) << " disc pixels, "
             << discsBefore << " before)" << Keep(start, "remote-start") << Keep(found, "remote-found");
  EXPECT_EQ(found.copy(titleBand), start.copy(titleBand));

  // Tab from the user's key map puts the focus on the first card, and an arrow of the
  // remote moves it to the next: the cards change each time, the caption does not.
  SendLirc("KEY_TAB");
  QImage tabbed;
  ASSERT_TRUE(WaitFor([&] {
    tabbed = SettledScreen();
    return tabbed.copy(below) != found.copy(below);
  }, 30000)) << "the Tab key changed nothing on the screen" << Keep(tabbed, "remote-tabbed");
  SendLirc("KEY_RIGHT");
  QImage moved;
  ASSERT_TRUE(WaitFor([&] {
    moved = SettledScreen();
    return moved.copy(below) != tabbed.copy(below);
  }, 30000)) << "the arrow key changed nothing on the screen" << Keep(moved, "remote-moved");
  EXPECT_EQ(moved.copy(titleBand), start.copy(titleBand));

  // The green key opens the second card's category: the caption names it.
  SendLirc("KEY_GREEN");
  QImage page;
  ASSERT_TRUE(WaitFor([&] {
    page = SettledScreen();
    return page.copy(titleBand) != start.copy(titleBand);
  }, 30000)) << "the caption did not change";
  Keep(start, "remote-start");
  Keep(found, "remote-found");
  Keep(tabbed, "remote-tabbed");
  Keep(moved, "remote-moved");
  Keep(page, "remote-category");

  // The power key: the companion broadcasts its shutdown and the program closes the
  // normal way, AutoPlay back; the companion itself ends cleanly on SIGTERM.
  SendLirc("KEY_POWER");
  EXPECT_EQ(WaitForExit(m_program), 0);
  EXPECT_EQ(LiveAutoRun(), kUserAutoRun);
  m_remote.terminate();
  EXPECT_EQ(WaitForExit(&m_remote), 0);
}

// The companion is killed and started again while the program runs with its window
// in front: the new one gets the key target at once, its first red key opens the
// first category, and the default map's arrows and OK work the cards from the first
// key.
TEST_F(RealCompanionJourneyTest, ARestartedCompanionWorksAtOnceAndOkOpensTheFirstCard) {
  ASSERT_NO_FATAL_FAILURE(StartProgramOnScreen());
  const QImage start = SettledScreen();
  ASSERT_NO_FATAL_FAILURE(Measure(start));
  const QRect titleBand = m_titleBand, below = m_below;
  const int discsBefore = DiscPixels(start, below);

  QLocalServer lircd;
  const QString socketPath = ListenAsLircd(lircd);
  ASSERT_FALSE(socketPath.isEmpty());
  ASSERT_TRUE(StartCompanionProgram(lircd, socketPath)) << "vlremote did not connect to the lircd socket";
  QImage found;
  ASSERT_TRUE(WaitFor([&] {
    found = SettledScreen();
    return DiscPixels(found, below) > discsBefore + 4 * 50;
  }, 60000)) << "the companion was not found";

  // Killed, as a crash would end it, and started again: nobody clicks the window.
  m_remote.kill();
  ASSERT_TRUE(m_remote.waitForFinished(10000));
  ASSERT_TRUE(StartCompanionProgram(lircd, socketPath)) << "the second vlremote did not connect";
  // The program tells the new companion of itself without being activated again.
  ASSERT_TRUE(WaitForCompanionSaying(QStringLiteral("key target: the program is in front")))
      << m_remoteLog.toStdString();
  SendLirc("KEY_RED");
  QImage page;
  ASSERT_TRUE(WaitFor([&] {
    page = SettledScreen();
    return page.copy(titleBand) != start.copy(titleBand);
  }, 30000)) << "the red key of the restarted companion opened nothing" << Keep(page, "restart-red");

  // Back to the start screen; no card has the focus there. The first arrow focuses
  // the first card (drawn), OK then opens its category, as a click does.
  SendLirc("KEY_HOME");
  QImage home;
  ASSERT_TRUE(WaitFor([&] {
    home = SettledScreen();
    return home.copy(titleBand) == start.copy(titleBand);
  }, 30000)) << "the start screen did not come back" << Keep(home, "restart-home");
  SendLirc("KEY_DOWN");
  QImage focused;
  ASSERT_TRUE(WaitFor([&] {
    focused = SettledScreen();
    return focused.copy(below) != home.copy(below);
  }, 30000)) << "the first arrow drew no focus on a card" << Keep(focused, "restart-focused");
  EXPECT_EQ(focused.copy(titleBand), start.copy(titleBand)) << "the arrow opened something";
  SendLirc("KEY_OK");
  QImage opened;
  ASSERT_TRUE(WaitFor([&] {
    opened = SettledScreen();
    return opened.copy(titleBand) != start.copy(titleBand);
  }, 30000)) << "OK did not open the focused card" << Keep(opened, "restart-ok");
  EXPECT_EQ(opened.copy(titleBand), page.copy(titleBand)) << "OK opened another category than the red key";

  SendLirc("KEY_POWER");
  EXPECT_EQ(WaitForExit(m_program), 0);
  m_remote.terminate();
  EXPECT_EQ(WaitForExit(&m_remote), 0);
}

}  // namespace
