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
#include <QRegularExpression>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <linux/input.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/drivemap.h"
#include "platform/registry.h"
#include "support/bus_monitor.h"
#include "support/gsettings_env.h"
#include "support/fake_companion.h"
#include "support/private_bus.h"
#include "support/private_x.h"
#include "support/test_env.h"
#include "tessel41/cmdtargetex.h"
#include "support/catalogue_file.h"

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
    map.write("KEY_TAB = tab\n[options]\ncec = no\nlircd-socket = " + socketPath.toUtf8() + "\n" +
              m_companionOptions);
    map.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    for (auto it = m_companionEnv.cbegin(); it != m_companionEnv.cend(); ++it) env.insert(it.key(), it.value());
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
  QByteArray m_companionOptions;               // more lines of the key map's [options]
  QMap<QString, QString> m_companionEnv;       // more of the companion's environment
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


// A key of the default map: what the companion sends the frame for it (the method and
// its keysym or character; nothing for Power, a broadcast) and its code as the
// kernel's input layer numbers it, for the receiver's records.
struct Delivery {
  const char* key;
  const char* member;
  uint code;
  unsigned short input;
};
constexpr Delivery kDeliveries[] = {
    {"KEY_UP", "PostKey", 0xFF52, KEY_UP},       {"KEY_DOWN", "PostKey", 0xFF54, KEY_DOWN},
    {"KEY_LEFT", "PostKey", 0xFF51, KEY_LEFT},   {"KEY_RIGHT", "PostKey", 0xFF53, KEY_RIGHT},
    {"KEY_OK", "PostKey", 0xFF0D, KEY_OK},       {"KEY_BACK", "PostKey", 0xFF1B, KEY_BACK},
    {"KEY_MENU", "PostKey", 0xFF67, KEY_MENU},   {"KEY_TAB", "PostKey", 0xFF09, KEY_TAB},
    {"KEY_RED", "PostChar", 'r', KEY_RED},       {"KEY_CHANNELUP", "PostChar", '.', KEY_CHANNELUP},
    {"KEY_CHANNELDOWN", "PostChar", ',', KEY_CHANNELDOWN}, {"KEY_EPG", "PostChar", 's', KEY_EPG},
    {"KEY_HELP", "PostKey", 0xFFBE, KEY_HELP},   {"KEY_POWER", "", 0, KEY_POWER},
    {"KEY_BACKSPACE", "PostKey", 0xFF08, KEY_BACKSPACE},
    {"KEY_0", "PostChar", '0', KEY_0},           {"KEY_2", "PostChar", '2', KEY_2},
    {"KEY_6", "PostChar", '6', KEY_6},           {"KEY_7", "PostChar", '7', KEY_7},
};

const Delivery* FindDelivery(const char* key) {
  for (const Delivery& d : kDeliveries)
    if (qstrcmp(d.key, key) == 0) return &d;
  return nullptr;
}

QString DeliveryOf(const char* key) {
  const Delivery* d = FindDelivery(key);
  if (!d || !*d->member) return {};
  return QStringLiteral("%1 %2").arg(QLatin1String(d->member)).arg(d->code);
}

using vltest::ReadCatalogue;

// The frame's calls as a bus monitor printed them: "PostKey 65364", one a call.
QStringList FrameCalls(const QString& monitorText) {
  static const QRegularExpression call(QStringLiteral(
      "member=(PostKey|PostChar)\\s*\\n\\s*uint32 \\d+\\s*\\n\\s*uint32 (\\d+)"));
  QStringList calls;
  for (auto it = call.globalMatch(monitorText); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    calls << m.captured(1) + QLatin1Char(' ') + m.captured(2);
  }
  return calls;
}

// The whole program worked with the remote alone: every key comes from lircd's
// socket of the test or from a kernel remote receiver, none from the keyboard or the
// mouse of the X server; the frame gets each key once, in the order pressed, and each
// step shows on the screen.
class RemoteOnlyJourneyTest : public RealCompanionJourneyTest {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
      GTEST_SKIP() << "wine is not installed (Debian package wine)";
    if (QString(VL_WIN_SETUP).isEmpty() || !QFileInfo::exists(VL_WIN_SETUP))
      GTEST_SKIP() << "no MinGW cross compiler, so no Windows test install program "
                      "(Debian package gcc-mingw-w64-x86-64)";
    RealCompanionJourneyTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const QString prefix = QStringLiteral(VL_TEST_WINEPREFIX);
    ASSERT_TRUE(QFileInfo::exists(prefix + QStringLiteral("/system.reg"))) << "the fixture made no prefix";
    // One test at a time drives the shared prefix.
    m_lock.emplace(prefix + QStringLiteral(".test-lock"));
    m_lock->setStaleLockTime(0);
    ASSERT_TRUE(m_lock->tryLock(240000));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, QStringLiteral("WinePrefix"), prefix), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(SetMediaDetection(false));
    // "Harbour Lights" CD in drive D: its check file, read-me and install program,
    // which copies itself where the catalogue expects the title's program.
    const QString cd = vltest::MakeTempDir(QStringLiteral("harbour-lights-cd"));
    ASSERT_TRUE(SetDriveMapping(QLatin1Char('D'), cd, DRIVE_CDROM));
    ASSERT_TRUE(vltest::WriteFile(cd + QStringLiteral("/HARBOURL.DAT"), "disc"));
    ASSERT_TRUE(vltest::WriteFile(cd + QStringLiteral("/README.TXT"), "Harbour Lights\r\n"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VL_WIN_SETUP), cd + QStringLiteral("/SETUP.EXE")));
    ASSERT_TRUE(vltest::WriteFile(cd + QStringLiteral("/SETUP.LST"),
                                  "SETUP.EXE C:\\GAMES\\HARBOURL\\HARBOURL.EXE\r\n"));

    // The kernel's remote receiver: a named pipe in a folder of event nodes, which
    // the shim makes answer as a receiver inside the companion. Held open for
    // writing here, so that the companion never reads its end.
    const QString input = vltest::MakeTempDir(QStringLiteral("input"));
    const QByteArray node = QFile::encodeName(input + QStringLiteral("/event0"));
    ASSERT_EQ(::mkfifo(node.constData(), 0600), 0);
    m_device = ::open(node.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(m_device, 0);
    m_grabs = vltest::MakeTempDir(QStringLiteral("grabs")) + QStringLiteral("/grabs.txt");
    m_companionOptions = "input-devices = " + QFile::encodeName(input) + "\n";
    m_companionEnv.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VL_EVDEV_SHIM));
    m_companionEnv.insert(QStringLiteral("VL_TEST_EVDEV_GRABS"), m_grabs);
    // The shim comes before the sanitizers' runtime in the companion.
    m_companionEnv.insert(QStringLiteral("ASAN_OPTIONS"),
                          qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
  }

  void TearDown() override {
    RealCompanionJourneyTest::TearDown();
    if (m_device >= 0) ::close(m_device);
  }

  // The companion's grabs of the receiver so far, "1" taken, "0" let go.
  QString Grabs() const { return QString::fromLatin1(vltest::ReadFile(m_grabs)).remove(QLatin1Char('\n')); }

  // One press and release of a key of the kernel's receiver.
  void SendKernel(const char* key) {
    const Delivery* d = FindDelivery(key);
    ASSERT_NE(d, nullptr) << key;
    const auto ev = [](unsigned short type, unsigned short code, int value) {
      input_event e{};
      e.type = type;
      e.code = code;
      e.value = value;
      return e;
    };
    const input_event records[] = {ev(EV_KEY, d->input, 1), ev(EV_SYN, SYN_REPORT, 0),
                                   ev(EV_KEY, d->input, 0), ev(EV_SYN, SYN_REPORT, 0)};
    ASSERT_EQ(::write(m_device, records, sizeof records), ssize_t(sizeof records));
  }

  // The program's visible windows on the X server.
  QStringList ProgramWindows() {
    return XTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(m_program->processId())})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // There is no window manager on the server: once the window that had the focus has
  // gone (a dialog closed), the focus goes back to the main window, as a window
  // manager gives it back to the window the dialog belonged to.
  void GiveTheFocusBackLikeAWindowManager() {
    const QStringList windows = ProgramWindows();
    if (!windows.contains(XTool({QStringLiteral("getwindowfocus")})) && windows.contains(m_main))
      XTool({QStringLiteral("windowfocus"), m_main});
  }

  // Presses a key of the remote (lircd's or the receiver's): the frame gets its call, and
  // the screen, once settled, shows what `shows` expects of it and the screen before.
  // The new screen, also kept under `name` (VL_JOURNEY_SHOTS); a null image when the
  // step failed (reported).
  enum Source { kLircd, kKernel };
  QImage Press(const char* key, const char* name,
               const std::function<bool(const QImage& before, const QImage& now)>& shows,
               Source source = kLircd) {
    if (source == kKernel)
      SendKernel(key);
    else
      SendLirc(key);
    const QString delivery = DeliveryOf(key);
    if (!delivery.isEmpty()) {
      m_expected << delivery;
      if (!WaitFor([&] { return FrameCalls(m_frameCalls.Text()).size() >= m_expected.size(); }, 30000)) {
        ADD_FAILURE() << key << " (" << name << ") never reached the frame";
        return {};
      }
    }
    QImage now;
    const bool shown = WaitFor([&] {
      now = SettledScreen();
      return shows(m_screen, now);
    }, 60000);
    Keep(now, name);
    if (!shown) {
      ADD_FAILURE() << key << " (" << name << "): the screen did not show the step";
      return {};
    }
    m_screen = now;
    return now;
  }

  // The category of a title in the program's catalogue file; -1 when it cannot be read.
  static int CategoryOf(const QString& title) {
    QString quoted = title;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const auto rows = ReadCatalogue(QStringLiteral("SELECT [Category] FROM [Execute] WHERE [Title] = '%1'").arg(quoted));
    return rows && !rows->empty() ? rows->front().value(0).toInt() : -1;
  }

  // How often the companion has said that line so far (its --verbose messages).
  int CompanionSaid(const QString& line) {
    WaitForCompanionSaying(QString(QChar(0)), 0);  // reads what it printed, waits not
    return int(m_remoteLog.count(line + QLatin1Char('\n')));
  }
  inline static const QString kInFront = QStringLiteral("key target: the program is in front");
  inline static const QString kNotInFront = QStringLiteral("key target: the program is not in front");

  // Predicates of a step: what changed between the screen before and the new one.
  bool Changed(const QImage& before, const QImage& now) const { return now != before; }
  bool Below(const QImage& before, const QImage& now) const {
    return now.copy(m_below) != before.copy(m_below) && now.copy(m_titleBand) == before.copy(m_titleBand);
  }
  bool Caption(const QImage& before, const QImage& now) const {
    return now.copy(m_titleBand) != before.copy(m_titleBand);
  }

  vltest::BusMonitor m_frameCalls;
  QStringList m_expected;
  QImage m_screen;
  QString m_main;
  std::optional<QLockFile> m_lock;
  int m_device = -1;
  QString m_grabs;
};

TEST_F(RemoteOnlyJourneyTest, TheRemoteAloneWorksThroughTheProgram) {
  QLocalServer lircd;
  const QString socketPath = ListenAsLircd(lircd);
  ASSERT_FALSE(socketPath.isEmpty());
  ASSERT_TRUE(StartCompanionProgram(lircd, socketPath)) << "vlremote did not connect to the lircd socket";
  const QString withoutEvdev = QStringLiteral("kernel input devices: left out");
  ASSERT_TRUE(WaitFor([&] {
    WaitForCompanionSaying(QStringLiteral("(Playmoor test remote): reading"), 0);
    return m_remoteLog.contains(QStringLiteral("(Playmoor test remote): reading")) ||
           m_remoteLog.contains(withoutEvdev);
  }, 30000)) << "the companion does not read the kernel's receiver: " << m_remoteLog.toStdString();
  if (m_remoteLog.contains(withoutEvdev)) GTEST_SKIP() << "the companion was built without libevdev (libevdev-dev)";
  QString why;
  ASSERT_TRUE(m_frameCalls.Start(
      m_address, {QStringLiteral("type='method_call',interface='com.velmora.Playmoor.Frame'")}, m_other, &why))
      << why.toStdString();
  ASSERT_NO_FATAL_FAILURE(StartProgramOnScreen());
  m_main = XTool({QStringLiteral("getwindowfocus")});
  ASSERT_TRUE(WaitFor([&] { return CompanionSaid(kInFront) == 1; })) << m_remoteLog.toStdString();
  // The receiver is the companion's alone while the program is in front.
  ASSERT_TRUE(WaitFor([&] { return Grabs() == QStringLiteral("1"); })) << Grabs().toStdString();
  ASSERT_TRUE(WaitFor([] { return LiveAutoRun() == (kUserAutoRun | kCdRomBit); }));
  m_screen = SettledScreen();
  ASSERT_NO_FATAL_FAILURE(Measure(m_screen));
  Keep(m_screen, "journey-00-start");
  const auto changed = [this](const QImage& b, const QImage& n) { return Changed(b, n); };
  const auto below = [this](const QImage& b, const QImage& n) { return Below(b, n); };
  const auto caption = [this](const QImage& b, const QImage& n) { return Caption(b, n); };

  // A category by the arrows and OK: the first arrow focuses the first card, Right
  // the second, Left the first again (drawn as after the first arrow), OK opens it.
  const QImage first = Press("KEY_DOWN", "journey-01-first-card", below);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(Press("KEY_RIGHT", "journey-02-second-card", below, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_LEFT", "journey-03-first-card-again", [&](const QImage&, const QImage& now) {
                 return now == first;
               }).isNull());
  const QImage games = Press("KEY_OK", "journey-04-category", caption, kKernel);
  ASSERT_FALSE(games.isNull());
  // Page on: the second page of the category, the caption stays.
  ASSERT_FALSE(Press("KEY_CHANNELUP", "journey-05-page-on", below).isNull());
  // The context menu of a card by Menu; Up chooses its last item, Properties; OK opens it.
  ASSERT_FALSE(Press("KEY_DOWN", "journey-06-card", below, kKernel).isNull());
  const QImage beforeMenu = m_screen;
  ASSERT_FALSE(Press("KEY_MENU", "journey-07-menu", changed).isNull());
  ASSERT_EQ(ProgramWindows().size(), 2) << "no menu window";
  ASSERT_FALSE(Press("KEY_UP", "journey-08-properties-item", changed, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_OK", "journey-09-properties", [&](const QImage& before, const QImage& now) {
                 return now != before && ProgramWindows().size() == 2;
               }).isNull());
  // A new title by the number keys: the dialog opens with the whole title selected in
  // its Title field; Right leaves the caret at its end, Backspace twice deletes two
  // letters, then 0 6 2 7 type " Map" (one press each: a space, a capital after it).
  // OK (Return) keeps it: the catalogue has it, and the card's caption shows it.
  const auto titles = [] { return ReadCatalogue(QStringLiteral("SELECT [Unique], [Title] FROM [Execute] ORDER BY [Unique]")); };
  const auto titlesBefore = titles();
  ASSERT_TRUE(titlesBefore && !titlesBefore->empty());
  ASSERT_FALSE(Press("KEY_RIGHT", "journey-10-title-caret", changed, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_BACKSPACE", "journey-10-title-backspace", changed).isNull());
  ASSERT_FALSE(Press("KEY_BACKSPACE", "journey-10-title-backspace-2", changed, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_0", "journey-10-title-space", changed).isNull());
  ASSERT_FALSE(Press("KEY_6", "journey-10-title-m", changed, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_2", "journey-10-title-a", changed).isNull());
  ASSERT_FALSE(Press("KEY_7", "journey-10-title-p", changed, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_OK", "journey-10-properties-closed", [&](const QImage&, const QImage& now) {
                 return ProgramWindows().size() == 1 && now.copy(m_titleBand) == games.copy(m_titleBand) &&
                        now.copy(m_below) != beforeMenu.copy(m_below);
               }, kKernel).isNull());
  GiveTheFocusBackLikeAWindowManager();
  // Exactly one title changed, and as typed.
  std::optional<std::vector<QStringList>> titlesAfter;
  QStringList renamed;
  ASSERT_TRUE(WaitFor([&] {
    titlesAfter = titles();
    renamed.clear();
    if (!titlesAfter || titlesAfter->size() != titlesBefore->size()) return false;
    for (std::size_t i = 0; i < titlesAfter->size(); ++i)
      if ((*titlesAfter)[i] != (*titlesBefore)[i])
        renamed << (*titlesBefore)[i].value(1) << (*titlesAfter)[i].value(1);
    return !renamed.isEmpty();
  })) << "the catalogue kept every title";
  ASSERT_EQ(renamed.size(), 2) << renamed.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(renamed[1], renamed[0].chopped(2) + QStringLiteral(" Map"));
  // The all-titles view ("s"); an arrow chooses the first title.
  ASSERT_FALSE(Press("KEY_EPG", "journey-11-all-titles", caption, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_DOWN", "journey-12-first-title", below).isNull());
  // A title moved to another category: Right chooses the second title (the first is
  // installed further on), Menu opens the title menu, Up from its end passes the
  // import, Move Later and Move Earlier to "Move to", OK opens it on its first
  // category (Learning) and OK moves the title there.
  const QString moved = QStringLiteral("Stormglass Rally");
  ASSERT_EQ(CategoryOf(moved), 0);
  const QImage second = Press("KEY_RIGHT", "journey-12a-second-title", below, kKernel);
  ASSERT_FALSE(second.isNull());
  ASSERT_FALSE(Press("KEY_MENU", "journey-12b-title-menu", [&](const QImage& before, const QImage& now) {
                 return now != before && ProgramWindows().size() == 2;
               }).isNull());
  for (int up = 1; up <= 4; ++up) {
    const std::string name = "journey-12c-up-" + std::to_string(up);
    ASSERT_FALSE(Press("KEY_UP", name.c_str(), changed, up % 2 ? kKernel : kLircd).isNull()) << up;
  }
  ASSERT_FALSE(Press("KEY_OK", "journey-12d-move-to", [&](const QImage& before, const QImage& now) {
                 return now != before && ProgramWindows().size() == 3;
               }, kKernel).isNull());
  // The menus gone, the title filed in Learning and gone from the page.
  ASSERT_FALSE(Press("KEY_OK", "journey-12e-moved", [&](const QImage&, const QImage& now) {
                 return ProgramWindows().size() == 1 && CategoryOf(moved) == 1 &&
                        now.copy(m_below) != second.copy(m_below);
               }).isNull());
  GiveTheFocusBackLikeAWindowManager();

  // Back to the category; its first page, the first card ("Harbour Lights", not
  // installed): OK offers the install wizard, whose Yes carries the red disc.
  ASSERT_FALSE(Press("KEY_EPG", "journey-13-back-to-category", [&](const QImage&, const QImage& now) {
                 return now.copy(m_titleBand) == games.copy(m_titleBand);
               }).isNull());
  ASSERT_FALSE(Press("KEY_CHANNELDOWN", "journey-14-first-page", below, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_DOWN", "journey-15-harbour-lights", below).isNull());
  ASSERT_FALSE(Press("KEY_OK", "journey-16-not-installed", [&](const QImage& before, const QImage& now) {
                 return now != before && ProgramWindows().size() == 2;
               }).isNull());
  ASSERT_FALSE(Press("KEY_RED", "journey-17-wizard", changed, kKernel).isNull());
  // OK on each page presses Next, on the last Finish.
  for (int page = 1; page <= 5; ++page) {
    const std::string name = "journey-18-wizard-" + std::to_string(page);
    ASSERT_FALSE(Press("KEY_OK", name.c_str(), changed, page % 2 ? kKernel : kLircd).isNull())
        << "wizard page " << page;
  }

  // The install program runs in Wine while the frame is out of the way, the companion
  // lets go of the receiver meanwhile, and has it again once the frame is back, the
  // title installed (its card without the "not installed" band).
  const QString gameFolder = DriveHostRoot(QLatin1Char('C')) + QStringLiteral("/GAMES/HARBOURL");
  ASSERT_TRUE(WaitFor([&] { return vltest::ReadFile(gameFolder + QStringLiteral("/INSTALL.LOG")).contains("done"); },
                      180000))
      << "the install program did not finish";
  ASSERT_TRUE(WaitFor([&] { return CompanionSaid(kNotInFront) == 1; })) << m_remoteLog.toStdString();
  QImage installed;
  ASSERT_TRUE(WaitFor([&] {
    installed = SettledScreen();
    return installed.copy(m_below) != m_screen.copy(m_below);
  }, 60000)) << Keep(installed, "journey-19-installed");
  Keep(installed, "journey-19-installed");
  m_screen = installed;
  ASSERT_TRUE(WaitFor([&] { return CompanionSaid(kInFront) == 2 && Grabs() == QStringLiteral("101"); }, 60000))
      << Grabs().toStdString() << m_remoteLog.toStdString();

  // Start the title and come back: OK focuses its card, OK again starts it in Wine.
  // While it runs the companion holds no grab (the game gets the remote through the
  // desktop); it grabs again once the frame is back.
  ASSERT_FALSE(Press("KEY_OK", "journey-20-card", below, kKernel).isNull());
  SendKernel("KEY_OK");
  m_expected << DeliveryOf("KEY_OK");
  ASSERT_TRUE(WaitFor([&] { return CompanionSaid(kNotInFront) == 2; }, 60000)) << m_remoteLog.toStdString();
  ASSERT_TRUE(WaitFor([&] { return vltest::ReadFile(gameFolder + QStringLiteral("/RAN.LOG")).contains("end"); },
                      180000))
      << "the title's program did not run";
  ASSERT_TRUE(WaitFor([&] { return CompanionSaid(kInFront) == 3 && Grabs() == QStringLiteral("10101"); }, 60000))
      << Grabs().toStdString() << m_remoteLog.toStdString();
  Keep(SettledScreen(), "journey-21-back");

  // Help (the remote's Help key is F1): the help window over the frame; an arrow
  // focuses a link, OK follows it, Back goes back to the first page, Back again
  // closes the window.
  const QImage beforeHelp = m_screen;
  ASSERT_FALSE(Press("KEY_HELP", "journey-22-help", [&](const QImage& before, const QImage& now) {
                 return now != before && ProgramWindows().size() == 2;
               }).isNull());
  const QImage help = m_screen;
  ASSERT_FALSE(Press("KEY_DOWN", "journey-23-help-link", changed, kKernel).isNull());
  const QImage link = m_screen;
  ASSERT_FALSE(Press("KEY_OK", "journey-24-help-topic", [&](const QImage& before, const QImage& now) {
                 return now != before && now != help;
               }).isNull());
  // The first page again (its upper half as before; the followed link is drawn
  // otherwise now).
  const QRect upper(m_below.topLeft(), QSize(m_below.width(), m_below.height() / 2));
  ASSERT_FALSE(Press("KEY_BACK", "journey-25-help-back", [&](const QImage& before, const QImage& now) {
                 return now != before && ProgramWindows().size() == 2 && now.copy(upper) == link.copy(upper);
               }, kKernel).isNull());
  ASSERT_FALSE(Press("KEY_BACK", "journey-26-help-closed", [&](const QImage&, const QImage& now) {
                 return ProgramWindows().size() == 1 && now.copy(m_titleBand) == beforeHelp.copy(m_titleBand);
               }).isNull());
  GiveTheFocusBackLikeAWindowManager();

  // The power key closes the program the normal way, AutoPlay back.
  SendKernel("KEY_POWER");
  EXPECT_EQ(WaitForExit(m_program), 0);
  EXPECT_EQ(LiveAutoRun(), kUserAutoRun);

  // Every key reached the frame once, in the order pressed; nothing else did.
  EXPECT_EQ(FrameCalls(m_frameCalls.Text()), m_expected);
  m_remote.terminate();
  EXPECT_EQ(WaitForExit(&m_remote), 0);
}

}  // namespace
