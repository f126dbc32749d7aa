/*
 * Checks the single-instance guard across real processes, with this test as one copy and the
 * helper program as the other. The copy holding the name must see its minimised window restored
 * when another copy tries to acquire it, so whichever side is first has to keep its event loop
 * running. Windows and results are then compared on both sides.
 */
#include "app/instanceguard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWidget>

#include "support/test_env.h"

namespace {

const QString kTitle = "Velmora Playmoor";
const QString kName = "VLTSPM250";

// Runs the event loop until the process ends, so the raise request is served.
bool FinishServing(QProcess& p) {
  QDeadlineTimer deadline(30000);
  while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(10);
  }
  return p.state() == QProcess::NotRunning;
}

// Waits on the child's output without running this process's event loop, so it suits only a child
// that needs nothing served here. After 30 seconds it returns whatever has arrived, perhaps
// nothing.
QByteArray ReadLine(QProcess& p) {
  QDeadlineTimer deadline(30000);
  while (!p.canReadLine() && !deadline.hasExpired()) p.waitForReadyRead(50);
  return p.readLine().trimmed();
}

}  // namespace

TEST(CInstanceGuard, SecondCopyGetsZeroAndTheFirstComesToTheFront) {
  QWidget main, similar;
  main.setWindowTitle(kTitle);
  similar.setWindowTitle(kTitle + " ");  // not exactly the caption
  main.showMinimized();
  similar.showMinimized();
  CInstanceGuard guard;
  ASSERT_EQ(guard.Acquire(kTitle, kName), TRUE);

  QProcess second;
  second.start(VL_GUARD_HELPER, {kTitle, kName});
  ASSERT_TRUE(FinishServing(second));
  EXPECT_EQ(second.readAll().trimmed(), "0");
  EXPECT_FALSE(main.isMinimized());
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(similar.isMinimized());
}

TEST(CInstanceGuard, KilledFirstCopyDoesNotBlockTheNextStart) {
  QProcess first;
  first.start(VL_GUARD_HELPER, {kTitle, kName});
  ASSERT_EQ(ReadLine(first), "1");

  {
    CInstanceGuard second;
    EXPECT_EQ(second.Acquire(kTitle, kName), FALSE);
    EXPECT_EQ(ReadLine(first), "restored") << "the first copy got the raise request";
  }
  // A kill gives the helper no chance to release the name itself; waiting ensures it is gone
  // before the next Acquire.
  first.kill();
  first.waitForFinished();
  CInstanceGuard next;
  EXPECT_EQ(next.Acquire(kTitle, kName), TRUE);
}

TEST(CInstanceGuard, ObjectThatCannotBeCreatedGivesZero) {
  // The per-user folder cannot be made: a file stands where it would go.
  const QString blocker = vltest::MakeTempDir("runtime") + "/file";
  ASSERT_TRUE(vltest::WriteFile(blocker, "x"));
  qputenv("XDG_RUNTIME_DIR", blocker.toLocal8Bit());
  CInstanceGuard guard;
  // A failed creation gives the same FALSE as a second copy.
  EXPECT_EQ(guard.Acquire(kTitle, kName), FALSE);
}
