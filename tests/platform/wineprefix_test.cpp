// The making of the Wine prefix as a job of the event loop, with a stand-in Wine
// whose wineboot waits until the test lets it go on.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QTimer>
#include <functional>

#include "platform/process.h"
#include "platform/wineprefix.h"
#include "support/gated_wine.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// Runs the event loop until the job has ended; whether it made the prefix, or
// nullopt when it did not end within a minute.
std::optional<bool> WaitForJob(CWinePrefixJob* job) {
  std::optional<bool> made;
  QEventLoop loop;
  job->WhenDone([&](bool ok) {
    made = ok;
    loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  return made;
}

struct WinePrefixJob : ::testing::Test {
  void SetUp() override { prefix = vltest::MakeTempDir("prefixes") + "/wine"; }
  void TearDown() override { CWinePrefixJob::StepLimits() = CWinePrefixJob::Limits(); }
  QString prefix;
};

}  // namespace

TEST_F(WinePrefixJob, MakesThePrefixWhileTheEventLoopRuns) {
  vltest::GatedWine wine;
  CWinePrefixJob* job = CWinePrefixJob::Start(wine.Wine(), prefix);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetState(), CWinePrefixJob::State::Running);
  EXPECT_EQ(CWinePrefixJob::Start(wine.Wine(), prefix), job) << "one job per prefix";
  EXPECT_EQ(CWinePrefixJob::Running(prefix), job);

  // The loop goes on while wineboot runs: a timer ticks, and wineboot is let go on
  // only after some ticks with the job still under way.
  int ticks = 0, ticksWhileRunning = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    if (CWinePrefixJob::Running(prefix)) ++ticksWhileRunning;
    if (ticks == 5) wine.Open();
  });
  timer.start(10);
  int told = 0, forgotten = 0;
  job->WhenDone([&](bool) { ++told; });
  const int id = job->WhenDone([&](bool) { ++forgotten; });
  job->Forget(id);
  const std::optional<bool> made = WaitForJob(job);
  ASSERT_TRUE(made) << "the job did not end";
  EXPECT_TRUE(*made);
  EXPECT_GE(ticksWhileRunning, 5);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(forgotten, 0);
  EXPECT_EQ(wine.Calls(), QStringList{"boot none"}) << "made once, without a display";
  EXPECT_TRUE(IsWinePrefixMade(prefix));
  EXPECT_EQ(CWinePrefixJob::Running(prefix), nullptr);
  EXPECT_EQ(CWinePrefixJob::Start(wine.Wine(), prefix), nullptr) << "a made prefix needs no job";
}

TEST_F(WinePrefixJob, BegunInTheBackgroundWhenTheRunnerIsWine) {
  vltest::GatedWine wine;
  const QString own = WinePrefixFolder();
  // Another runner: no prefix to make.
  vltest::GatedWine::SetRunner("/bin/true");
  EXPECT_FALSE(BeginWinePrefix());
  EXPECT_EQ(CWinePrefixJob::Running(own), nullptr);
  int asked = 0;
  const auto notWanted = [&] {
    ++asked;
    return false;
  };
  EXPECT_FALSE(BeginWinePrefix(notWanted));
  EXPECT_EQ(asked, 0) << "not asked for another runner";
  vltest::GatedWine::SetRunner(wine.Wine());
  EXPECT_FALSE(BeginWinePrefix(notWanted));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CWinePrefixJob::Running(own), nullptr) << "not wanted: nothing begun";
  ASSERT_TRUE(BeginWinePrefix([] { return true; }));
  CWinePrefixJob* job = CWinePrefixJob::Running(own);
  ASSERT_NE(job, nullptr) << "the job runs for Playmoor's own prefix";
  EXPECT_TRUE(BeginWinePrefix()) << "asked again: the same job";
  EXPECT_EQ(CWinePrefixJob::Running(own), job);
  wine.Open();
  EXPECT_EQ(WaitForJob(job), std::optional<bool>(true));
  EXPECT_FALSE(BeginWinePrefix()) << "made: nothing to begin";
  EXPECT_FALSE(BeginWinePrefix(notWanted));
  EXPECT_EQ(asked, 1) << "not asked once the prefix is made";
}

TEST_F(WinePrefixJob, AMakingThatFailsLeavesNoPrefixAndIsTriedAgain) {
  struct Case {
    const char* name;
    std::function<QString(const vltest::GatedWine&)> runner;  // sets up the failure
  } cases[] = {
      {"wineboot fails",
       [](const vltest::GatedWine& w) {
         w.Fail();
         w.Open();
         return w.Wine();
       }},
      {"wineboot takes too long",
       [](const vltest::GatedWine& w) {
         CWinePrefixJob::StepLimits().bootMs = 200;
         return w.Wine();
       }},
      {"no such runner", [](const vltest::GatedWine& w) { return w.Wine() + "-missing"; }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    vltest::GatedWine wine;
    const QString runner = t.runner(wine);
    CWinePrefixJob* job = CWinePrefixJob::Start(runner, prefix);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(WaitForJob(job), std::optional<bool>(false));
    EXPECT_FALSE(IsWinePrefixMade(prefix));
    // The next launch tries again, and then it works.
    CWinePrefixJob::StepLimits() = CWinePrefixJob::Limits();
    wine.Close();
    wine.Open();
    job = CWinePrefixJob::Start(wine.Wine(), prefix);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(WaitForJob(job), std::optional<bool>(true));
    EXPECT_TRUE(IsWinePrefixMade(prefix));
    QDir(prefix).removeRecursively();
  }
}

TEST_F(WinePrefixJob, AnotherProcessMakingThePrefixIsWaitedForWithoutBlocking) {
  vltest::GatedWine wine;
  wine.Open();
  // Another process holds the lock beside the prefix while it makes it.
  QDir().mkpath(prefix);
  QLockFile other(prefix + ".lock");
  ASSERT_TRUE(other.tryLock(0));
  CWinePrefixJob* job = CWinePrefixJob::Start(wine.Wine(), prefix);
  ASSERT_NE(job, nullptr);
  QTimer::singleShot(300, [&] {
    ASSERT_TRUE(vltest::WriteFile(prefix + "/system.reg", "WINE REGISTRY Version 2\n"));
    other.unlock();
  });
  EXPECT_EQ(WaitForJob(job), std::optional<bool>(true));
  EXPECT_EQ(wine.Calls(), QStringList()) << "made by the other one: not made again";

  // One that never lets go: the job gives up at its limit.
  QDir(prefix).removeRecursively();
  ASSERT_TRUE(other.tryLock(0));
  CWinePrefixJob::StepLimits().lockMs = 300;
  job = CWinePrefixJob::Start(wine.Wine(), prefix);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(WaitForJob(job), std::optional<bool>(false));
  EXPECT_EQ(wine.Calls(), QStringList());
}
