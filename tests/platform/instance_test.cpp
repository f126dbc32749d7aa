/*
 * Checks the named single-instance object between real processes: one side lives in the test, the
 * other is the helper program in its hold or send mode. When the test owns the name, it must keep
 * its event loop running while the helper sends; when the helper owns it, the lines it prints tell
 * the test how far it got. The tests share one name, so each frees it at its end by destruction or
 * by killing the helper.
 */
#include "platform/instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <csignal>

using namespace platform;

namespace {

// Runs the event loop until the process ends, so requests reach our handler.
bool FinishServing(QProcess& p, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The short wait lets QProcess notice the exit and keeps the loop from spinning, yet soon
    // returns to serving events.
    p.waitForFinished(10);
  }
  return p.state() == QProcess::NotRunning;
}

// Waits in 50 ms slices under one overall deadline. On timeout it returns whatever has arrived, so
// the caller's comparison fails instead of hanging.
QByteArray ReadLine(QProcess& p, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (!p.canReadLine() && !deadline.hasExpired()) p.waitForReadyRead(50);
  return p.readLine().trimmed();
}

}  // namespace

TEST(NamedInstance, SecondProcessFindsTheNameTakenAndReachesTheOwner) {
  NamedInstance first("VLTSPM250");
  ASSERT_EQ(first.Acquire(), NamedInstance::Result::Acquired);
  QStringList requests;
  first.SetRequestHandler([&](const QString& r) { requests << r; });

  QProcess second;
  second.start(VL_PLATFORM_HELPER, {"send", "VLTSPM250", "Velmora Playmoor"});
  ASSERT_TRUE(FinishServing(second));
  EXPECT_EQ(second.readAll().trimmed(), "exists sent");
  EXPECT_EQ(requests, QStringList{"Velmora Playmoor"});

  // Another name is independent.
  NamedInstance other("OTHER");
  EXPECT_EQ(other.Acquire(), NamedInstance::Result::Acquired);
}

TEST(NamedInstance, ClientThatSendsNothingIsDropped) {
  NamedInstance owner("VLTSPM250");
  ASSERT_EQ(owner.Acquire(), NamedInstance::Result::Acquired);
  QLocalSocket idle;
  // Connects to the socket directly, not through SendRequest, so that the connection stays open
  // without any text.
  idle.connectToServer(NamedInstance::Folder() + "/VLTSPM250");
  ASSERT_TRUE(idle.waitForConnected(3000));
  QDeadlineTimer deadline(15000);
  while (idle.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    idle.waitForDisconnected(20);
  }
  EXPECT_EQ(idle.state(), QLocalSocket::UnconnectedState) << "the owner let go of it";

  QStringList requests;
  owner.SetRequestHandler([&](const QString& r) { requests << r; });
  QProcess second;
  second.start(VL_PLATFORM_HELPER, {"send", "VLTSPM250", "after"});
  ASSERT_TRUE(FinishServing(second));
  EXPECT_EQ(requests, QStringList{"after"});
}

TEST(NamedInstance, KilledOwnerDoesNotBlockTheNextStart) {
  QProcess owner;
  owner.start(VL_PLATFORM_HELPER, {"hold", "VLTSPM250"});
  ASSERT_EQ(ReadLine(owner), "acquired");

  NamedInstance mine("VLTSPM250");
  EXPECT_EQ(mine.Acquire(), NamedInstance::Result::AlreadyExists);
  EXPECT_FALSE(mine.Held());
  EXPECT_TRUE(NamedInstance::SendRequest("VLTSPM250", "Velmora Playmoor"));
  EXPECT_EQ(ReadLine(owner), "request Velmora Playmoor");

  owner.kill();
  owner.waitForFinished();
  // The same object tries again: its earlier AlreadyExists must not spoil this call, and the owner
  // died without running a destructor.
  EXPECT_EQ(mine.Acquire(), NamedInstance::Result::Acquired);
  // Its socket was left behind by the killed owner; ours answers now.
  QStringList requests;
  mine.SetRequestHandler([&](const QString& r) { requests << r; });
  QProcess next;
  next.start(VL_PLATFORM_HELPER, {"send", "VLTSPM250", "again"});
  ASSERT_TRUE(FinishServing(next));
  EXPECT_EQ(next.readAll().trimmed(), "exists sent");
  EXPECT_EQ(requests, QStringList{"again"});
}

TEST(NamedInstance, ReleasedWhenTheOwnerGoes) {
  {
    NamedInstance first("VLTSPM250");
    ASSERT_EQ(first.Acquire(), NamedInstance::Result::Acquired);
  }
  QProcess again;
  again.start(VL_PLATFORM_HELPER, {"send", "VLTSPM250", "x"});
  // A plain wait is enough here, since this process no longer owns the name and has no request to
  // serve.
  ASSERT_TRUE(again.waitForFinished(30000));
  EXPECT_EQ(again.readAll().trimmed(), "acquired");
  EXPECT_FALSE(NamedInstance::SendRequest("VLTSPM250", "x", 300)) << "nobody holds it";
}

TEST(NamedInstance, ProgramsStartedByTheOwnerDoNotKeepTheName) {
  // The launcher starts a game and then dies: the game must not hold the name.
  QProcess owner;
  owner.start(VL_PLATFORM_HELPER, {"hold", "VLTSPM250", "/bin/sleep 60"});
  ASSERT_EQ(ReadLine(owner), "acquired");
  const QByteArray started = ReadLine(owner);
  ASSERT_TRUE(started.startsWith("started ")) << started.constData();
  // Skips the eight characters of "started ", so "started 1234" gives 1234.
  const pid_t game = static_cast<pid_t>(started.mid(8).toLongLong());
  owner.kill();
  owner.waitForFinished();

  NamedInstance next("VLTSPM250");
  EXPECT_EQ(next.Acquire(), NamedInstance::Result::Acquired);
  // Signal 0 only asks whether the process exists. Without this check, the name could be free
  // merely because the game had ended too.
  EXPECT_EQ(::kill(game, 0), 0) << "the game still runs";
  ::kill(game, SIGKILL);
}
