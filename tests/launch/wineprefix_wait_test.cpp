// A Windows launch while Wine's prefix is still being made: it waits behind the
// progress window with the main window up, then starts; Back gives up the launch
// and not the making; a prefix that cannot be made is said and nothing starts.
// Wine is a stand-in whose wineboot goes on when the test says so.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "catalogue/execitem.h"
#include "launch/execlauncher.h"
#include "launch/wineprefixwaitdlg.h"
#include "launch_fixture.h"
#include "platform/drivemap.h"
#include "platform/registry.h"
#include "platform/wineprefix.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/gated_wine.h"
#include "support/qstring_print.h"
#include "support/test_env.h"

using namespace launchtest;
using namespace platform;

namespace {

QString Text(UINT id) { return vlplay::Module().LoadString(id); }

struct WinePrefixWait : ::testing::Test {
  void SetUp() override {
    UseProgramResources();
    // A prefix of this test's own.
    prefix = vltest::MakeTempDir("prefixes") + "/wine";
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Playmoor\\Programs", 0, nullptr, 0,
                                       KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(platform::RegSetStringValue(key, "WinePrefix", prefix), ERROR_SUCCESS);
    platform::RegCloseKey(key);
    ASSERT_TRUE(vltest::WriteFile(C("/Games/Grid/GRID.EXE"), "MZ\x90"));
    item.m_Title = "Gridlock";
    item.m_Exec_Path = "C:\\Games\\Grid\\GRID.EXE";
    item.m_Installed = TRUE;
  }
  QString Started() const { return "run " + platform::DosToHostPath(item.m_Exec_Path); }

  vltest::GatedWine wine;
  QString prefix;
  CExecItem item;
};

}  // namespace

TEST_F(WinePrefixWait, ALaunchWhileThePrefixIsMadeWaitsThenStarts) {
  TestHost host;
  TestFrame frame(host.events);
  bool waitWindow = false, minimizedWhileWaiting = true, repainted = false;
  ModalScript script;
  script.Window(Text(IDS_FRAME_CAPTION), [&](QWidget* w) {
    waitWindow = vlplay::OpenWinePrefixWaitDlg() == w;
    minimizedWhileWaiting = frame.window->isMinimized();
    // The program answers meanwhile: its windows repaint.
    frame.window->repaint();
    w->repaint();
    repainted = true;
    wine.Open();  // the window goes by itself once the prefix is made
  });
  CExecLauncher launcher(&item, frame);
  EXPECT_EQ(launcher.Run(), TRUE);
  EXPECT_TRUE(script.Done()) << script.seen.join(" | ").toStdString();
  EXPECT_EQ(script.unexpected, 0) << script.seen.join(" | ").toStdString();
  EXPECT_TRUE(waitWindow);
  EXPECT_TRUE(repainted);
  EXPECT_FALSE(minimizedWhileWaiting) << "no black screen while the prefix is made";
  EXPECT_EQ(frame.modalCalls, (QList<BOOL>{FALSE, TRUE}));
  EXPECT_EQ(vlplay::OpenWinePrefixWaitDlg(), nullptr);
  EXPECT_TRUE(frame.window->isMinimized()) << "minimised as the program starts";
  QTRY_VERIFY_WITH_TIMEOUT(wine.Calls().size() == 2, 10000);
  EXPECT_EQ(wine.Calls(), (QStringList{"boot none", Started()}));
  QTRY_VERIFY_WITH_TIMEOUT(!frame.window->isMinimized(), 10000);
}

TEST_F(WinePrefixWait, BackGivesUpTheLaunchAndTheMakingGoesOn) {
  TestHost host;
  TestFrame frame(host.events);
  {
    ModalScript script;
    // The remote's Back reaches the open modal window as Escape.
    script.Window(Text(IDS_FRAME_CAPTION), [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    CExecLauncher launcher(&item, frame);
    EXPECT_EQ(launcher.Run(), FALSE);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0) << "no message after Back: " << script.seen.join(" | ").toStdString();
    EXPECT_FALSE(frame.window->isMinimized());
  }
  EXPECT_EQ(wine.Calls(), QStringList{"boot none"}) << "nothing was started";
  CWinePrefixJob* job = CWinePrefixJob::Running(prefix);
  ASSERT_NE(job, nullptr) << "the prefix is still being made";

  // It is made for the next launch, which starts at once, with no window between.
  wine.Open();
  QEventLoop loop;
  job->WhenDone([&](bool) { loop.quit(); });
  loop.exec();
  ASSERT_TRUE(platform::IsWinePrefixMade(prefix));
  ModalScript none;
  CExecLauncher again(&item, frame);
  EXPECT_EQ(again.Run(), TRUE);
  EXPECT_EQ(none.unexpected, 0) << none.seen.join(" | ").toStdString();
  QTRY_VERIFY_WITH_TIMEOUT(wine.Calls().size() == 2, 10000);
  EXPECT_EQ(wine.Calls(), (QStringList{"boot none", Started()}));
}

TEST_F(WinePrefixWait, APrefixThatCannotBeMadeIsSaidAndNothingStarts) {
  TestHost host;
  TestFrame frame(host.events);
  bool minimizedDuringBox = true;
  ModalScript script;
  script.Window(Text(IDS_FRAME_CAPTION), [&](QWidget*) {
    wine.Fail();
    wine.Open();
  });
  script.Box("OK", [&](QWidget*) { minimizedDuringBox = frame.window->isMinimized(); });
  CExecLauncher launcher(&item, frame);
  EXPECT_EQ(launcher.Run(), FALSE);
  EXPECT_TRUE(script.Done()) << script.seen.join(" | ").toStdString();
  EXPECT_EQ(script.boxTexts, QStringList{Text(IDS_PROGRAM_START_FAILED)
                                             .arg(item.m_Exec_Path, Text(IDS_START_NO_WINE_PREFIX).arg(prefix))});
  EXPECT_FALSE(minimizedDuringBox);
  EXPECT_FALSE(frame.window->isMinimized());
  EXPECT_EQ(wine.Calls(), QStringList{"boot none"}) << "nothing was started";
  EXPECT_FALSE(platform::IsWinePrefixMade(prefix));
}
