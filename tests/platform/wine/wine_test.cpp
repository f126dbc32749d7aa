// Windows programs started through the platform's program start in Wine, in the
// prefix the test run shares (VL_TEST_WINEPREFIX, made by the "wineprefix" fixture
// before the first of them).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

#include "platform/discimage.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/wineprefix.h"
#include "support/disc_images.h"
#include "support/test_env.h"

using namespace platform;

namespace {

void SetProgramsValue(const QString& name, const QString& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Playmoor\\Programs", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, name, value), ERROR_SUCCESS);
  RegCloseKey(key);
}

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("wine").isEmpty())
      GTEST_SKIP() << "wine is not installed (Debian package wine)";
    if (QString(VL_WIN_PROBE).isEmpty() || !QFileInfo::exists(VL_WIN_PROBE))
      GTEST_SKIP() << "no MinGW cross compiler, so no Windows test program "
                      "(Debian package gcc-mingw-w64-x86-64)";
    m_prefix = QStringLiteral(VL_TEST_WINEPREFIX);
    ASSERT_TRUE(QFileInfo::exists(m_prefix + "/system.reg")) << "the fixture made no prefix";
    // One test at a time drives the shared prefix: its drive C: is this test's.
    m_lock.emplace(m_prefix + ".test-lock");
    m_lock->setStaleLockTime(0);
    ASSERT_TRUE(m_lock->tryLock(240000));
    SetProgramsValue("WinePrefix", m_prefix);
    ASSERT_TRUE(SetMediaDetection(false));
  }

  // Runs the command, waits for its end; the exit code, or nullopt when it did not end.
  std::optional<ProgramEnd> RunToEnd(const QString& command) {
    std::optional<ProgramEnd> end;
    QEventLoop loop;
    // Only a guard against a hang; the run itself takes about a second.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    const UINT rc = WinExec(command, 9, [&](const ProgramEnd& e) {
      end = e;
      loop.quit();
    });
    EXPECT_GT(rc, 31u) << "WinExec " << qPrintable(command);
    if (rc <= 31) return end;
    loop.exec();
    std::printf("[ wine     ] %s: %lld ms\n", qPrintable(command),
                static_cast<long long>(timer.elapsed()));
    return end;
  }

  QString m_prefix;
  std::optional<QLockFile> m_lock;
};

QStringList Lines(const QString& hostPath) {
  QString text = QString::fromUtf8(vltest::ReadFile(hostPath));
  text.replace("\r\n", "\n");
  return text.split('\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST_F(WineTest, AWindowsProgramSeesItsDosPathFolderAndCommandLine) {
  const QString c = DriveHostRoot('C');
  ASSERT_TRUE(QDir().mkpath(c + "/Games/Probe Tool"));
  ASSERT_TRUE(QFile::copy(VL_WIN_PROBE, c + "/Games/Probe Tool/PROBE.EXE"));
  const QString cd = vltest::MakeTempDir("cdrom");
  ASSERT_TRUE(SetDriveMapping('D', cd, DRIVE_CDROM));
  ASSERT_TRUE(QDir().mkpath(cd + "/SETUP"));
  ASSERT_TRUE(QFile::copy(VL_WIN_PROBE, cd + "/SETUP/INSTALL.EXE"));

  // As the launcher starts a program: in its own folder, path and command line.
  ASSERT_TRUE(SetCurrentDirectory("C:\\GAMES\\PROBE TOOL"));
  std::optional<ProgramEnd> end =
      RunToEnd("C:\\GAMES\\PROBE TOOL\\PROBE.EXE out.txt -fast \"two words\"");
  ASSERT_TRUE(end) << "the end of the program was not reported";
  EXPECT_FALSE(end->crashed);
  EXPECT_EQ(end->exitCode, 3) << "its own exit code: the number of its arguments";
  const QStringList lines = Lines(c + "/Games/Probe Tool/out.txt");
  ASSERT_EQ(lines.size(), 8) << lines.join('|').toStdString();
  EXPECT_EQ(lines[0], QString("C:\\Games\\Probe Tool\\PROBE.EXE")) << "module path";
  EXPECT_EQ(lines[1], QString("C:\\Games\\Probe Tool")) << "current folder";
  EXPECT_TRUE(lines[2].endsWith("PROBE.EXE\" out.txt -fast \"two words\"")) << lines[2].toStdString();
  EXPECT_EQ(lines.mid(3, 3), (QStringList{"out.txt", "-fast", "two words"}));
  EXPECT_EQ(lines[6], QString("D: 5")) << "D: is a CD-ROM drive inside Wine too";

  // A program on the CD-ROM drive runs from its letter.
  ASSERT_TRUE(SetCurrentDirectory("D:\\SETUP"));
  ASSERT_TRUE(QDir().mkpath(c + "/Logs"));
  end = RunToEnd("D:\\SETUP\\INSTALL.EXE C:\\Logs\\install.txt");
  ASSERT_TRUE(end);
  const QStringList install = Lines(c + "/Logs/install.txt");
  ASSERT_GE(install.size(), 2);
  EXPECT_EQ(install[0], QString("D:\\SETUP\\INSTALL.EXE"));
  EXPECT_EQ(install[1], QString("D:\\SETUP"));

  // The prefix's drives are those of the drive map, not of the user's own Wine.
  EXPECT_EQ(QFile::symLinkTarget(m_prefix + "/dosdevices/c:"), c);
  EXPECT_EQ(QFile::symLinkTarget(m_prefix + "/dosdevices/d:"), cd);
  EXPECT_EQ(QFile::symLinkTarget(m_prefix + "/dosdevices/z:"), QString("/"));
}

// A disc image inserted at D: is a CD-ROM drive in Wine with the image's volume label
// and its files; nothing stays mounted once it is taken out.
TEST_F(WineTest, ADiscImageIsACdRomDriveWithItsLabel) {
  const QString images = vltest::MakeTempDir("images");
  ASSERT_TRUE(vltest::MakeIsoImage(images + "/probe.iso", "PROBE_CD", {{"DATA.TXT", "from the disc"}}));
  const QString c = DriveHostRoot('C');
  ASSERT_TRUE(QFile::copy(VL_WIN_VOLPROBE, c + "/VOLPROBE.EXE"));
  {
    DiscImageError error = DiscImageError::MountFailed;
    auto disc = CDiscInsertion::Insert('D', images + "/probe.iso", &error);
    ASSERT_TRUE(disc) << int(error);
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    const std::optional<ProgramEnd> end = RunToEnd("C:\\VOLPROBE.EXE C:\\vol.txt");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_EQ(Lines(c + "/vol.txt"), (QStringList{"5", "PROBE_CD", "from the disc"}));
  }
  EXPECT_TRUE(LiveDiscMounts().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(DiscMountJournalPath()));
}

// A prefix of its own, made by real Wine while the event loop goes on: a timer
// ticks all along; the first program then runs in it and sees D: as a CD-ROM drive.
TEST_F(WineTest, AFreshPrefixIsMadeWhileTheEventLoopRuns) {
  const QString fresh = vltest::MakeTempDir("fresh") + "/wine";
  SetProgramsValue("WinePrefix", fresh);
  const QString cd = vltest::MakeTempDir("cdrom");
  ASSERT_TRUE(SetDriveMapping('D', cd, DRIVE_CDROM));
  const QString wine = QStandardPaths::findExecutable("wine");
  CWinePrefixJob* job = CWinePrefixJob::Start(wine, fresh);
  ASSERT_NE(job, nullptr);
  int ticksWhileRunning = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (CWinePrefixJob::Running(fresh)) ++ticksWhileRunning;
  });
  timer.start(20);
  std::optional<bool> made;
  QEventLoop loop;
  job->WhenDone([&](bool ok) {
    made = ok;
    loop.quit();
  });
  QTimer::singleShot(180000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_EQ(made, std::optional<bool>(true));
  EXPECT_GT(ticksWhileRunning, 10) << "the loop ran while wineboot did";
  EXPECT_TRUE(IsWinePrefixMade(fresh));

  const QString c = DriveHostRoot('C');
  ASSERT_TRUE(QDir().mkpath(c + "/Games/Probe"));
  ASSERT_TRUE(QFile::copy(VL_WIN_PROBE, c + "/Games/Probe/PROBE.EXE"));
  ASSERT_TRUE(SetCurrentDirectory("C:\\GAMES\\PROBE"));
  const std::optional<ProgramEnd> end = RunToEnd("C:\\GAMES\\PROBE\\PROBE.EXE out.txt");
  ASSERT_TRUE(end);
  const QStringList lines = Lines(c + "/Games/Probe/out.txt");
  EXPECT_TRUE(lines.contains("D: 5")) << lines.join('|').toStdString();
  EXPECT_EQ(QFile::symLinkTarget(fresh + "/dosdevices/c:"), c);
  // Its server goes before the folder does.
  QProcess server;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("WINEPREFIX", fresh);
  server.setProcessEnvironment(env);
  server.start("wineserver", {"-k"});
  server.waitForFinished(30000);
}
