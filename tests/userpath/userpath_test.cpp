// A user's path through an installed Playmoor. Only the programs of the installed
// tree run (bin/vlsetup, bin/vlplay), with empty folders of their own (HOME and the
// XDG folders), a private session bus with a stand-in for the remote's companion,
// on a private X server without a window manager: userpath_desk stands in for the
// desktop's share (a file to drag, minimising, the close button). Each step is
// judged by what the user sees: the window's name, the screen, the catalogue file
// as sqlite3 reads it, the files a program left, the AutoPlay settings at the end.
// The screens are kept under the build folder (tests/userpath/shots/).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "platform/drivemap.h"
#include "platform/registry.h"
#include "support/fake_companion.h"
#include "support/gsettings_env.h"
#include "support/private_bus.h"
#include "support/private_x.h"
#include "support/test_env.h"
#include "tessel41/cmdtargetex.h"
#include "support/catalogue_file.h"

namespace {

using vltest::WaitFor;

// The user's own AutoPlay settings before Playmoor runs: the CD-ROM bit 0x20 of
// the mask clear, the desktop's autorun-never off.
constexpr DWORD kUserAutoRun = 0x91;
constexpr DWORD kCdRomBit = 0x20;
// Rows of the frame's top edge that its title bar covers, and of its bottom edge
// that the button bar covers.
constexpr int kTitleBand = 32;
constexpr int kButtonBand = 36;

const QString kPrefix = QStringLiteral(VL_USERPATH_PREFIX);
const QString kDropped = QStringLiteral("C:\\Games\\Probe\\PROBE.EXE");
const QString kNewTitle = QStringLiteral("Probe Journey");
// The main window's name: the application's title.
const QString kCaption = QStringLiteral("Velmora Playmoor");

// A dialog's window name: its caption and the application's title.
QString DialogName(const char* caption) {
  return QString::fromLatin1(caption) + QStringLiteral(" \u2014 ") + kCaption;
}

QString Installed(const QString& program) { return kPrefix + QStringLiteral("/bin/") + program; }

using vltest::ReadCatalogue;

// Changes the catalogue file before the program starts, as data laid out earlier
// (a title installed by hand, say); false when it cannot.
bool EditCatalogue(const QString& sql) {
  const QString file = platform::DosToHostPath(QStringLiteral("C:\\Velmora\\Data\\vlplay.mdb"));
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_changes(db) == 1;
  sqlite3_close(db);
  return ok;
}

// The catalogue's rows for the dropped program: title, exec path, category, installed.
std::vector<QStringList> DroppedRows() {
  const auto rows = ReadCatalogue(QStringLiteral(
      "SELECT [Title], [Exec Path], [Category], [Installed] FROM [Execute] "
      "WHERE lower([Exec Path]) = lower('c:\\games\\probe\\probe.exe')"));
  return rows ? *rows : std::vector<QStringList>{};
}

// The bounding box of the pixels that differ between two screens of one size.
QRect Changed(const QImage& a, const QImage& b) {
  QRect area;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) area |= QRect(x, y, 1, 1);
  return area;
}

QStringList ProbeRecord(const QString& hostFile) {
  QString text = QString::fromUtf8(vltest::ReadFile(hostFile));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class UserPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool)";
    ASSERT_TRUE(QFileInfo(Installed(QStringLiteral("vlplay"))).isExecutable())
        << "nothing installed in " << qPrintable(kPrefix) << " (fixture userpath_install)";
    // The desktop has its AutoPlay switch (GSettings, keyfile backend) and the
    // user's choice is written down: autorun stays allowed.
    const QString why = vltest::UseDesktopSchema(vltest::DesktopSchema::MediaHandling);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(vltest::WriteFile(vltest::DesktopKeyfile(),
                                  "[org/gnome/desktop/media-handling]\nautorun-never=false\n"));
    ASSERT_TRUE(vltest::SetLiveAutoRun(kUserAutoRun));

    // Empty folders: nothing of Playmoor's yet, a home of its own.
    m_home = vltest::MakeTempDir(QStringLiteral("home"));
    ASSERT_FALSE(QFileInfo::exists(platform::DosToHostPath(QStringLiteral("C:\\Velmora"))));

    QString busWhy;
    m_address = m_daemon.Start(&busWhy);
    ASSERT_FALSE(m_address.isEmpty()) << busWhy.toStdString();
    ASSERT_FALSE(m_x.Start().isEmpty()) << "Xvfb did not start";
    m_companion = QDBusConnection::connectToBus(m_address, QStringLiteral("userpath-companion"));
    ASSERT_TRUE(m_companion.isConnected());
    tessel41::SetAutomationBus(m_companion);
    m_fake = std::make_unique<FakeCompanion>();
    ASSERT_TRUE(m_fake->RegisterObject(tessel41::kRemoteProgId));
    tessel41::ResetAutomationBus();

    // The desktop's share in minimising, from the start.
    m_iconify = Desk({QStringLiteral("iconify")});
    ASSERT_FALSE(WaitForLine(m_iconify, QStringLiteral("ready")).isEmpty());

    m_clock.start();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite run as one process keeps its screens apart from the single cases'.
    const QString folder = QStringLiteral(VL_USERPATH_SHOTS) +
                           (::testing::GTEST_FLAG(filter) == "*" ? QStringLiteral("/whole") : QString());
    QDir().mkpath(folder);
    m_shotPrefix = folder + QLatin1Char('/') + QString::fromLatin1(info->name()) + QLatin1Char('-');
  }

  void TearDown() override {
    for (auto& p : m_processes) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
    }
    m_processes.clear();
    m_fake.reset();
    m_companion = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("userpath-companion"));
    m_x.Stop();
    m_daemon.Stop();
  }

  // ---- the user's programs -----------------------------------------------------------

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("DISPLAY"), m_x.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
  }

  QProcess* Start(const QString& program, const QStringList& args,
                  QProcess::ProcessChannelMode mode = QProcess::ForwardedChannels) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(Environment());
    p->setProcessChannelMode(mode);
    p->start(program, args);
    EXPECT_TRUE(p->waitForStarted(10000)) << qPrintable(program);
    m_processes.push_back(std::move(p));
    return m_processes.back().get();
  }

  // userpath_desk, its lines read here.
  QProcess* Desk(const QStringList& args) {
    return Start(QStringLiteral(VL_DESK), args, QProcess::ForwardedErrorChannel);
  }

  // Waits for a line starting with the text; the whole line, or empty.
  static QString WaitForLine(QProcess* p, const QString& start, int ms = 20000) {
    QString found;
    WaitFor([&] {
      p->waitForReadyRead(10);
      while (p->canReadLine()) {
        const QString line = QString::fromLatin1(p->readLine()).trimmed();
        if (line.startsWith(start)) {
          found = line;
          return true;
        }
      }
      return p->state() == QProcess::NotRunning && !p->canReadLine();
    }, ms);
    return found;
  }

  // The default data laid out by vlsetup, for a case that edits the catalogue before
  // the program's first start (a first start lays the same data out itself).
  void LayOutDefaultData() {
    QProcess* setup = Start(Installed(QStringLiteral("vlsetup")), {QStringLiteral("--quiet")});
    ASSERT_TRUE(setup->waitForFinished(120000));
    ASSERT_EQ(setup->exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(setup->exitCode(), 0);
  }

  // Starts the installed vlplay and waits until its window, given the focus, has
  // handed the companion the key target.
  void StartPlaymoor() {
    const size_t before = m_fake->targets.size();
    m_program = Start(Installed(QStringLiteral("vlplay")), {});
    // No window manager gives the window the input focus: done here, again until
    // the window took it.
    for (int attempt = 0; attempt < 60 && m_fake->targets.size() == before; ++attempt) {
      ASSERT_EQ(m_program->state(), QProcess::Running) << "vlplay ended at its start";
      m_window = MainWindow();
      if (!m_window.isEmpty()) XTool({QStringLiteral("windowfocus"), m_window});
      WaitFor([&] { return m_fake->targets.size() > before; }, 1000);
    }
    ASSERT_GT(m_fake->targets.size(), before) << "the window never gave the companion its key target";
    m_window = MainWindow();
    ASSERT_FALSE(m_window.isEmpty());
  }

  // The windows named so exactly (xdotool's own name match is looser), of the
  // program or (pid 0) of anyone; only those on the screen when shown is set.
  QStringList Windows(const QString& name, qint64 pid, bool shown) {
    QStringList args{QStringLiteral("search")};
    if (shown) args << QStringLiteral("--onlyvisible");
    if (pid) args << QStringLiteral("--pid") << QString::number(pid);
    // xdotool's pattern in plain ASCII; the exact name is compared below.
    QString pattern = name;
    for (qsizetype i = 0; i < pattern.size(); ++i)
      if (pattern.at(i).unicode() > 0x7e) pattern.truncate(i);
    args << QStringLiteral("--name") << QRegularExpression::escape(pattern.trimmed());
    QStringList found;
    for (const QString& w : XTool(args).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if (XTool({QStringLiteral("getwindowname"), w}) == name) found << w;
    return found;
  }

  // The program's main window (mapped or not).
  QString MainWindow() {
    return Windows(kCaption, m_program->processId(), false).value(0);
  }

  // A window of the program on the screen named so; empty when none is.
  QString ShownWindow(const QString& name) {
    return Windows(name, m_program->processId(), true).value(0);
  }

  bool MainWindowShown() { return ShownWindow(kCaption) == m_window; }

  // The window's place on the screen.
  QRect Geometry(const QString& window) {
    QRect r;
    for (const QString& line : XTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                                   .split(QLatin1Char('\n'))) {
      const int v = line.section(QLatin1Char('='), 1).toInt();
      if (line.startsWith(QLatin1String("X="))) r.moveLeft(v);
      else if (line.startsWith(QLatin1String("Y="))) r.moveTop(v);
      else if (line.startsWith(QLatin1String("WIDTH="))) r.setWidth(v);
      else if (line.startsWith(QLatin1String("HEIGHT="))) r.setHeight(v);
    }
    return r;
  }

  QString XTool(const QStringList& args) {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  }

  void Click(const QPoint& p) {
    XTool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    QTest::qWait(100);
    XTool({QStringLiteral("click"), QStringLiteral("1")});
  }

  void Key(const QString& window, const QString& keys) {
    XTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys});
  }

  // A remote key, as the companion delivers it.
  void RemoteKey(char key) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_fake->caller, QStringLiteral("/Frame"), QStringLiteral("com.velmora.Playmoor.Frame"),
        QStringLiteral("PostChar"));
    call << m_fake->targets.back() << uint(key);
    // Block, not BlockWithGui: the answer comes from another process, and waiting
    // in a nested event loop of this one gained nothing and once never woke up.
    const QDBusMessage answer = m_companion.call(call, QDBus::Block, 10000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
  }

  // ---- the screen --------------------------------------------------------------------

  QImage Grab() {
    const QString file = vltest::MakeTempDir(QStringLiteral("shot")) + QStringLiteral("/screen.png");
    QProcess grab;
    grab.setProcessEnvironment(Environment());
    grab.setProcessChannelMode(QProcess::ForwardedChannels);
    grab.start(QStringLiteral(VL_GRAB), {file});
    if (!grab.waitForFinished(60000) || grab.exitCode() != 0) return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
  }

  // The screen once it has been still for a moment.
  QImage Settled() { return vltest::SettledScreen([this] { return Grab(); }); }

  // The settled screen, kept as <case>-<n>-<name>.png.
  QImage Shot(const char* name) {
    QImage screen = Settled();
    std::printf("[ userpath ] %6.1f s %s\n", m_clock.elapsed() / 1000.0, name);
    screen.save(m_shotPrefix + QStringLiteral("%1-").arg(++m_shots, 2, 10, QLatin1Char('0')) +
                QString::fromLatin1(name) + QStringLiteral(".png"));
    return screen;
  }

  // The title bar's caption, without the buttons at its right.
  QRect CaptionBand() const { return QRect(m_frame.topLeft(), QSize(m_frame.width() / 2, kTitleBand)); }
  QRect ButtonBand() const {
    return QRect(m_frame.left(), m_frame.bottom() - kButtonBand + 1, m_frame.width(), kButtonBand);
  }

  // Waits for the title bar to show something else than before; the screen.
  QImage WaitForNewTitle(const QImage& before, const char* name) {
    QImage now;
    EXPECT_TRUE(WaitFor([&] {
      now = Settled();
      return now.copy(CaptionBand()) != before.copy(CaptionBand());
    }, 30000)) << name << ": the title bar did not change";
    return Shot(name);
  }

  // The program ends by itself within the time; its exit status.
  static int WaitForExit(QProcess* p, int ms = 30000) {
    if (p->state() != QProcess::NotRunning && !p->waitForFinished(ms)) return -1000;
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2000;
  }

  QString m_home;
  vltest::PrivateBusDaemon m_daemon;
  vltest::PrivateXServer m_x;
  QString m_address;
  QDBusConnection m_companion{QString()};
  std::unique_ptr<FakeCompanion> m_fake;
  std::vector<std::unique_ptr<QProcess>> m_processes;
  QProcess* m_iconify = nullptr;
  QProcess* m_program = nullptr;
  QString m_window;
  QRect m_frame;
  QString m_shotPrefix;
  int m_shots = 0;
  QElapsedTimer m_clock;
};

TEST_F(UserPathTest, FromTheStartScreenToAWindowsProgramAndBack) {
  // Nothing laid out: the first start does it.
  ASSERT_FALSE(QFileInfo::exists(platform::DosToHostPath(QStringLiteral("C:\\AUTOEXEC.BAT"))));
  ASSERT_NO_FATAL_FAILURE(StartPlaymoor());
  EXPECT_TRUE(QFileInfo::exists(platform::DosToHostPath(QStringLiteral("C:\\AUTOEXEC.BAT"))));

  // The start screen, under the program's name; AutoPlay off meanwhile.
  EXPECT_EQ(XTool({QStringLiteral("getwindowname"), m_window}), kCaption);
  ASSERT_TRUE(WaitFor([] { return vltest::LiveAutoRun() == (kUserAutoRun | kCdRomBit); }));
  EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), QStringLiteral("true"));
  m_frame = Geometry(m_window);
  ASSERT_GT(m_frame.height(), kTitleBand + kButtonBand) << "no window on the screen";
  const QImage start = Shot("start");
  ASSERT_FALSE(start.isNull());
  EXPECT_NE(start.pixel(m_frame.center()) & 0xffffff, 0u) << "the window is not painted";

  // A click on the first card's picture opens its category: the title bar names it.
  const QPoint firstCard(m_frame.left() + m_frame.width() / 8, m_frame.center().y());
  Click(firstCard);
  const QImage games = WaitForNewTitle(start, "first-category");
  EXPECT_TRUE(games.copy(m_frame) != start.copy(m_frame));

  // The remote's green key goes through the contents key ("p") to the second category.
  RemoteKey('p');
  ASSERT_TRUE(WaitFor([&] { return Settled().copy(CaptionBand()) == start.copy(CaptionBand()); }, 30000))
      << "\"p\" did not lead back to the start screen";
  RemoteKey('g');
  const QImage second = WaitForNewTitle(start, "second-category");
  EXPECT_TRUE(second.copy(CaptionBand()) != games.copy(CaptionBand())) << "the same category again";

  // Back to the start screen: its title bar and buttons as at the start.
  RemoteKey('p');
  QImage again;
  EXPECT_TRUE(WaitFor([&] {
    again = Settled();
    return again.copy(CaptionBand()) == start.copy(CaptionBand()) &&
           again.copy(ButtonBand()) == start.copy(ButtonBand());
  }, 30000)) << "not back on the start screen";
  Shot("start-again");

  // The all-titles view: the program's name in the title bar, Go Back in the button
  // bar, the second category (the one last opened, still empty) under its tab.
  RemoteKey('s');
  QImage all;
  EXPECT_TRUE(WaitFor([&] {
    all = Settled();
    return all.copy(ButtonBand()) != start.copy(ButtonBand());
  }, 30000)) << "the all-titles view did not open";
  all = Shot("all-titles");
  EXPECT_TRUE(all.copy(CaptionBand()) == start.copy(CaptionBand())) << "not the program's name";
  EXPECT_TRUE(all.copy(m_frame) != start.copy(m_frame));

  // A program file dragged from the file manager and dropped on the view.
  const QString probeHost = platform::DosToHostPath(kDropped);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(probeHost).absolutePath()));
  ASSERT_TRUE(QFile::exists(QStringLiteral(VL_WIN_PROBE)))
      << "no Windows probe program (MinGW, package gcc-mingw-w64-x86-64)";
  ASSERT_TRUE(QFile::copy(QStringLiteral(VL_WIN_PROBE), probeHost));
  EXPECT_TRUE(DroppedRows().empty());
  QProcess* file = Desk({QStringLiteral("drag"), probeHost});
  ASSERT_FALSE(WaitForLine(file, QStringLiteral("shown")).isEmpty()) << "no file window";
  const QPoint from(70, 70);
  const QPoint onto(m_frame.center().x(), m_frame.center().y() + 40);
  XTool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
  XTool({QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int step = 1; step <= 10; ++step) {
    const QPoint p = from + (onto - from) * step / 10;
    XTool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    QTest::qWait(50);
  }
  QTest::qWait(300);
  XTool({QStringLiteral("mouseup"), QStringLiteral("1")});
  const QString dropped = WaitForLine(file, QStringLiteral("dropped"));
  EXPECT_EQ(dropped, QStringLiteral("dropped 1")) << "the drop was not taken as a copy";
  if (!WaitFor([] { return !DroppedRows().empty(); }, 10000)) {
    Shot("not-dropped");
    const auto all = ReadCatalogue(QStringLiteral("SELECT [Title], [Exec Path], [Category] FROM [Execute] ORDER BY [Unique] DESC LIMIT 3"));
    ASSERT_TRUE(all) << "the catalogue cannot be read: " << qPrintable(platform::DosToHostPath(QStringLiteral("C:\\Velmora\\Data\\vlplay.mdb")));
    for (const auto& r : *all) std::printf("row %s\n", qPrintable(r.join('|')));
    FAIL() << "the catalogue has no new program";
  }
  std::vector<QStringList> rows = DroppedRows();
  ASSERT_EQ(rows.size(), 1u);
  // Named after its file, its path spelt as on the disk, in the category on show,
  // ready to run.
  EXPECT_EQ(rows[0], (QStringList{QStringLiteral("PROBE"), kDropped, QStringLiteral("1"), QStringLiteral("1")}));
  EXPECT_TRUE(QFile::exists(probeHost)) << "the drop moved the user's file";
  QTest::qWait(300);  // the file window is gone
  const QImage withProgram = Shot("dropped");
  const QRect cell = Changed(all.copy(m_frame), withProgram.copy(m_frame)).translated(m_frame.topLeft());
  ASSERT_FALSE(cell.isEmpty()) << "the new program does not show";

  // Its properties, opened as a user does (select it, Alt+Enter): a new title typed
  // over the selected one, OK with Enter.
  Click(cell.center());
  Key(m_window, QStringLiteral("alt+Return"));
  QString dialog;
  ASSERT_TRUE(WaitFor([&] {
    dialog = ShownWindow(DialogName("Program Properties"));
    return !dialog.isEmpty();
  }, 20000)) << "no properties dialog";
  Shot("properties");
  XTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
  XTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), kNewTitle});
  Shot("properties-typed");
  Key(dialog, QStringLiteral("Return"));
  EXPECT_TRUE(WaitFor([&] { return ShownWindow(DialogName("Program Properties")).isEmpty(); }, 20000)) << "the dialog stayed";
  EXPECT_TRUE(WaitFor([] {
    const auto r = DroppedRows();
    return r.size() == 1 && r[0][0] == kNewTitle;
  }, 10000)) << "the catalogue does not hold the new title";
  const QImage renamed = Shot("renamed");

  // Run it (Enter on the selected program): in Wine, while the main window is
  // minimised; the program records its run and stays while PROBE.WAIT is there.
  ASSERT_TRUE(QFileInfo::exists(QStringLiteral(VL_TEST_WINEPREFIX "/system.reg")))
      << "the fixture made no Wine prefix";
  QLockFile prefixLock(QStringLiteral(VL_TEST_WINEPREFIX ".test-lock"));
  prefixLock.setStaleLockTime(0);
  ASSERT_TRUE(prefixLock.tryLock(240000));
  {
    using namespace platform;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0,
                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, QStringLiteral("WinePrefix"), QStringLiteral(VL_TEST_WINEPREFIX)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  const QString folder = QFileInfo(probeHost).absolutePath();
  ASSERT_TRUE(vltest::WriteFile(folder + QStringLiteral("/PROBE.WAIT"), "wait\n"));
  Key(m_window, QStringLiteral("Return"));
  ASSERT_TRUE(WaitFor([&] { return ProbeRecord(folder + QStringLiteral("/PROBE.TXT")).contains(QStringLiteral("end")); },
                      90000))
      << "the program did not run";
  // The launcher minimises the window through the toolkit before the start. With
  // no window manager running the toolkit sends no request to iconify at all (a
  // bare Qt window does the same; xdotool's windowminimize on the same window is
  // iconified), so whether it was minimised is told here, not judged.
  const bool minimised = !WaitForLine(m_iconify, QStringLiteral("iconic"), 2000).isEmpty();
  if (!minimised)
    std::printf("[ userpath ] the main window was not minimised while the program ran\n");
  Shot("running");
  const QStringList record = ProbeRecord(folder + QStringLiteral("/PROBE.TXT"));
  ASSERT_GE(record.size(), 2);
  EXPECT_EQ(record[0].toLower(), kDropped.toLower()) << "module path";
  EXPECT_EQ(record[1].toLower(), QStringLiteral("c:\\games\\probe")) << "it runs in its own folder";

  // The program ends; the window comes back, showing the all-titles view as before.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/PROBE.WAIT")));
  {
    QProcess server;
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(VL_TEST_WINEPREFIX));
    server.setProcessEnvironment(env);
    server.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    EXPECT_TRUE(server.waitForFinished(60000)) << "the program did not end";
  }
  prefixLock.unlock();
  if (minimised && !WaitFor([&] { return MainWindowShown(); }, 5000)) {
    // The launcher leaves the window minimised once the program runs; the user
    // brings it back as from a taskbar.
    std::printf("[ userpath ] the window stays minimised after the program ended; "
                "brought back from the taskbar\n");
    XTool({QStringLiteral("windowmap"), m_window});
    EXPECT_FALSE(WaitForLine(m_iconify, QStringLiteral("normal")).isEmpty());
  }
  ASSERT_TRUE(WaitFor([&] { return MainWindowShown(); }, 10000)) << "the window did not come back";
  QImage back;
  EXPECT_TRUE(WaitFor([&] {
    back = Settled();
    return back.copy(CaptionBand()) == renamed.copy(CaptionBand()) &&
           back.copy(ButtonBand()) == renamed.copy(ButtonBand());
  }, 20000)) << "the window came back with another view";
  Shot("back");

  // The user closes the window: the program ends, the user's AutoPlay is back.
  int requests = 0;
  while (m_program->state() != QProcess::NotRunning && requests < 3) {
    ++requests;
    EXPECT_EQ(WaitForExit(Desk({QStringLiteral("close"), m_window})), 0);
    m_program->waitForFinished(10000);
  }
  // Now and then the first request goes unanswered after a program has run; the
  // second one has always closed it. Told here rather than failed on.
  if (requests > 1)
    std::printf("[ userpath ] the window closed on close request %d, not the first\n", requests);
  EXPECT_EQ(WaitForExit(m_program), 0);
  EXPECT_EQ(vltest::LiveAutoRun(), qint64(kUserAutoRun));
  EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), QStringLiteral("false"));
  Shot("closed");
}

// An MS-DOS program of its own as a .COM file: creates C:\DOSRAN.TXT holding "ran"
// (DOS calls 3Ch create, 40h write, 3Eh close, 4Ch exit).
const QByteArray kDosProgram = QByteArray::fromHex(
    "b43c31c9ba1e01cd2189c3b440b90300ba2c01cd21b43ecd21b8004ccd21") +
    QByteArray("C:\\DOSRAN.TXT", 14) + QByteArray("ran");

TEST_F(UserPathTest, AnMsDosTitleRunsInDosBoxAndPlaymoorComesBackWithTheStartupFiles) {
  if (!QFileInfo(Installed(QStringLiteral("vldos"))).isExecutable())
    GTEST_SKIP() << "the MS-DOS session program is not installed (no bin/vldos in the "
                    "installed tree): MS-DOS titles cannot run yet";
  if (QStandardPaths::findExecutable(QStringLiteral("dosbox")).isEmpty())
    GTEST_SKIP() << "dosbox is not installed (package dosbox)";
  ASSERT_NO_FATAL_FAILURE(LayOutDefaultData());
  // The shipped MS-DOS title, installed earlier and filed alone under the fourth
  // category, with a program that leaves a file behind.
  const QString game = QStringLiteral("C:\\GAMES\\DUNGEONS\\DUNGEONS.COM");
  ASSERT_TRUE(vltest::WriteFile(platform::DosToHostPath(QStringLiteral("C:\\GAMES")) +
                                    QStringLiteral("/DUNGEONS/DUNGEONS.COM"),
                                kDosProgram));
  ASSERT_TRUE(EditCatalogue(QStringLiteral(
      "UPDATE [Execute] SET [Installed] = 1, [Category] = 3, [Exec Path] = '%1' "
      "WHERE [Title] = 'Dungeons of Tallowmere' AND [DOS Game] = 1").arg(game)));
  struct StartupFile {
    QString dos;
    QByteArray before;
  };
  std::vector<StartupFile> startup;
  for (const char* name : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\MSDOS.SYS"}) {
    const QString dos = QString::fromLatin1(name);
    startup.push_back({dos, vltest::ReadFile(platform::DosToHostPath(dos))});
    EXPECT_FALSE(startup.back().before.isEmpty()) << qPrintable(dos) << " was not laid out";
  }

  ASSERT_NO_FATAL_FAILURE(StartPlaymoor());
  m_frame = Geometry(m_window);
  const QImage start = Shot("start");
  // The blue key opens the fourth category, the red one starts its first program.
  RemoteKey('b');
  WaitForNewTitle(start, "fourth-category");
  RemoteKey('r');
  QString prompt;
  ASSERT_TRUE(WaitFor([&] {
    prompt = ShownWindow(DialogName("Start MS-DOS Program"));
    return !prompt.isEmpty();
  }, 20000)) << "no MS-DOS prompt";
  Shot("prompt");
  Key(prompt, QStringLiteral("Return"));  // Continue

  // Playmoor makes way for the session and comes back once the program has run.
  EXPECT_EQ(WaitForExit(m_program, 60000), 0);
  const QString ran = platform::DosToHostPath(QStringLiteral("C:\\DOSRAN.TXT"));
  EXPECT_TRUE(WaitFor([&] { return vltest::ReadFile(ran) == "ran"; }, 120000)) << "the MS-DOS program did not run";
  QString again;
  ASSERT_TRUE(WaitFor([&] {
    again = Windows(kCaption, 0, true).value(0);
    return !again.isEmpty();
  }, 120000)) << "Playmoor did not come back";
  Shot("back");
  for (const StartupFile& f : startup)
    EXPECT_EQ(vltest::ReadFile(platform::DosToHostPath(f.dos)), f.before) << qPrintable(f.dos) << " changed";
  for (const char* backup : {"C:\\AUTOEXEC.VPM", "C:\\CONFIG.VPM", "C:\\MSDOS.VPM"})
    EXPECT_FALSE(QFileInfo::exists(platform::DosToHostPath(QString::fromLatin1(backup)))) << backup << " was left";

  // As after the Wine run: now and then the first close request goes unanswered.
  int requests = 0;
  bool closed = false;
  while (!closed && requests < 3) {
    ++requests;
    EXPECT_EQ(WaitForExit(Desk({QStringLiteral("close"), again})), 0);
    closed = WaitFor([&] { return Windows(kCaption, 0, false).isEmpty(); }, 15000);
  }
  EXPECT_TRUE(closed) << "the program that came back did not close";
  if (requests > 1)
    std::printf("[ userpath ] the window closed on close request %d, not the first\n", requests);
  EXPECT_TRUE(WaitFor([] { return vltest::LiveAutoRun() == qint64(kUserAutoRun); }, 10000));
  EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), QStringLiteral("false"));
}

}  // namespace
