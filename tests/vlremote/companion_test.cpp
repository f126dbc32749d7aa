// The companion on a private bus: its name and method, who gets the keys, the
// broadcasts and the repeat limit. Keys come in through OnKey, as every input
// delivers them.
#include <gtest/gtest.h>

#include "companion_fixture.h"
#include "support/qstring_print.h"

namespace vltest {
namespace {

TEST_F(CompanionTest, OwnsItsNameOnceAndAnswersTheProtocolsErrors) {
  StartCompanion();
  auto frame = MakeFrame(QStringLiteral("frame"));
  const auto owner = frame->bus().interface()->serviceOwner(QStringLiteral("vlremote.keys"));
  ASSERT_TRUE(owner.isValid());
  EXPECT_EQ(owner.value(), m_companionBus.baseService());

  // A second companion on another connection does not take the name over.
  QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("second"));
  {
    vlremote::CRemoteCompanion second(other, vlremote::CKeyMap::Defaults());
    QString why;
    EXPECT_FALSE(second.Register(&why));
    EXPECT_EQ(why, QStringLiteral("another companion already owns \"vlremote.keys\""));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("second"));

  auto invoke = [&](int dispId, const QVariantList& plain) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("vlremote.keys"), QStringLiteral("/"),
                                                       QStringLiteral("com.velmora.Automation"),
                                                       QStringLiteral("Invoke"));
    // Each value in a variant of its own inside the "av" element: two variants deep.
    QVariantList wrapped;
    for (const QVariant& v : plain) wrapped << QVariant::fromValue(QDBusVariant(v));
    call << dispId << QVariant::fromValue(wrapped);
    return frame->bus().call(call, QDBus::BlockWithGui, 5000);
  };
  const struct {
    int dispId;
    QVariantList args;
    const char* error;
  } cases[] = {
      {2, {QVariant::fromValue(quint32(7)), true, true, true, true}, "com.velmora.Automation.Error.UnknownName"},
      {1, {QVariant::fromValue(quint32(7)), true, true, true}, "com.velmora.Automation.Error.BadArguments"},
      {1, {QStringLiteral("7"), true, true, true, true}, "com.velmora.Automation.Error.BadArguments"},
      {1, {QVariant::fromValue(quint32(7)), 1, true, true, true}, "com.velmora.Automation.Error.BadArguments"},
  };
  for (const auto& c : cases) {
    const QDBusMessage reply = invoke(c.dispId, c.args);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QString::fromLatin1(c.error));
  }
  EXPECT_TRUE(m_companion->TargetName().isEmpty());  // no refused call set a target

  ASSERT_TRUE(frame->TakeProgramName());
  // A caller that wraps each argument in a variant twice is understood as well.
  const QDBusMessage twice = invoke(1, {QVariant::fromValue(quint32(41)), true, true, true, true});
  EXPECT_EQ(twice.type(), QDBusMessage::ReplyMessage) << twice.errorMessage().toStdString();
  EXPECT_EQ(m_companion->TargetWindow(), 41u);

  // The method also answers by its name with plain arguments.
  QDBusMessage byName = QDBusMessage::createMethodCall(QStringLiteral("vlremote.keys"), QStringLiteral("/"),
                                                       QStringLiteral("com.velmora.Automation"),
                                                       QStringLiteral("SetKeyTarget"));
  byName << quint32(42) << true << true << true << true;
  const QDBusMessage reply = frame->bus().call(byName, QDBus::BlockWithGui, 5000);
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(m_companion->TargetName(), frame->UniqueName());
  EXPECT_EQ(m_companion->TargetWindow(), 42u);

  // Invoke answers with an empty result array.
  const QDBusMessage ok = frame->SetKeyTarget(43);
  ASSERT_EQ(ok.type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(ok.signature(), QStringLiteral("av"));
  EXPECT_EQ(m_companion->TargetWindow(), 43u);
}

TEST_F(CompanionTest, OnlyTheOwnerOfTheProgramsNameSetsTheKeyTarget) {
  StartCompanion();
  auto program = MakeFrame(QStringLiteral("program"));
  auto stranger = MakeFrame(QStringLiteral("stranger"));
  auto byName = [](FakeRemoteFrame& from, quint32 window) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("vlremote.keys"), QStringLiteral("/"),
                                                       QStringLiteral("com.velmora.Automation"),
                                                       QStringLiteral("SetKeyTarget"));
    call << window << true << true << true << true;
    return from.bus().call(call, QDBus::BlockWithGui, 5000);
  };
  auto expectRefused = [](const QDBusMessage& reply) {
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  };

  // While nobody owns the program's name, nobody gets the keys.
  expectRefused(stranger->CallSetKeyTarget(8));
  EXPECT_TRUE(m_companion->TargetName().isEmpty());

  ASSERT_EQ(program->SetKeyTarget(7).type(), QDBusMessage::ReplyMessage);
  // A stranger's call, by dispatch id or by name, leaves the program's target alone.
  expectRefused(stranger->CallSetKeyTarget(8));
  expectRefused(byName(*stranger, 8));
  EXPECT_EQ(m_companion->TargetName(), program->UniqueName());
  EXPECT_EQ(m_companion->TargetWindow(), 7u);
  m_companion->OnKey(QStringLiteral("KEY_RED"), false);
  VL_WAIT_EQ(program->Chars(), QStringLiteral("r"));
  Settle();
  EXPECT_TRUE(stranger->posted.isEmpty());

  // The next copy of the program owns the name once the first has gone.
  program->Leave();
  VL_WAIT_TRUE(m_companion->TargetName().isEmpty());
  ASSERT_TRUE(stranger->TakeProgramName());
  EXPECT_EQ(byName(*stranger, 9).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(m_companion->TargetName(), stranger->UniqueName());
  EXPECT_EQ(m_companion->TargetWindow(), 9u);
}

TEST_F(CompanionTest, KeysGoToTheLastTargetAndToNobodyOnceItLeft) {
  StartCompanion();
  auto a = MakeFrame(QStringLiteral("frameA"));
  auto b = MakeFrame(QStringLiteral("frameB"));

  m_companion->OnKey(QStringLiteral("KEY_RED"), false);  // nobody asked yet
  Settle();
  EXPECT_TRUE(a->posted.isEmpty());

  ASSERT_EQ(a->SetKeyTarget(0x1234).type(), QDBusMessage::ReplyMessage);
  for (const char* k : {"KEY_RED", "KEY_CHANNELUP", "KEY_PREVIOUS", "KEY_HOME", "KEY_EPG", "KEY_VOLUMEUP"})
    m_companion->OnKey(QString::fromLatin1(k), false);
  VL_WAIT_EQ(a->Chars(), QStringLiteral("r.,ps"));
  for (const auto& p : a->posted) EXPECT_EQ(p.first, 0x1234u);

  // Another connection's SetKeyTarget takes over.
  ASSERT_EQ(b->SetKeyTarget(0x99).type(), QDBusMessage::ReplyMessage);
  m_companion->OnKey(QStringLiteral("KEY_BLUE"), false);
  VL_WAIT_EQ(b->Chars(), QStringLiteral("b"));
  EXPECT_EQ(b->posted.front().first, 0x99u);
  Settle();
  EXPECT_EQ(a->Chars(), QStringLiteral("r.,ps"));

  // B leaves the bus: the companion hears it and keys go nowhere, not back to A.
  const QString bName = b->UniqueName();
  b->Leave();
  VL_WAIT_TRUE(m_companion->TargetName().isEmpty());
  m_companion->OnKey(QStringLiteral("KEY_GREEN"), false);
  Settle();
  EXPECT_EQ(a->Chars(), QStringLiteral("r.,ps"));

  // A's leaving while it is not the target changes nothing for the new target.
  ASSERT_EQ(a->SetKeyTarget(5).type(), QDBusMessage::ReplyMessage);
  auto c = MakeFrame(QStringLiteral("frameC"));
  ASSERT_EQ(c->SetKeyTarget(6).type(), QDBusMessage::ReplyMessage);
  a->Leave();
  Settle();
  EXPECT_EQ(m_companion->TargetName(), c->UniqueName());
  m_companion->OnKey(QStringLiteral("KEY_YELLOW"), false);
  VL_WAIT_EQ(c->Chars(), QStringLiteral("y"));
  EXPECT_NE(bName, c->UniqueName());
}

TEST_F(CompanionTest, NavigationKeysArePostedAsKeysymsBesideTheCharacters) {
  StartCompanion();
  auto frame = MakeFrame(QStringLiteral("frame"));
  ASSERT_EQ(frame->SetKeyTarget(0x77).type(), QDBusMessage::ReplyMessage);
  const struct {
    const char* key;
    quint32 keysym;
  } cases[] = {
      {"KEY_UP", 0xFF52},    {"KEY_DOWN", 0xFF54},   {"KEY_LEFT", 0xFF51},
      {"KEY_RIGHT", 0xFF53}, {"KEY_OK", 0xFF0D},     {"KEY_SELECT", 0xFF0D},
      {"KEY_BACK", 0xFF1B},  {"KEY_EXIT", 0xFF1B},   {"KEY_MENU", 0xFF67},
      {"KEY_CONTEXT_MENU", 0xFF67},
  };
  QList<std::pair<quint32, quint32>> expected;
  for (const auto& c : cases) {
    m_companion->OnKey(QString::fromLatin1(c.key), false);
    expected.append({0x77u, c.keysym});
  }
  m_companion->OnKey(QStringLiteral("KEY_GREEN"), false);
  VL_WAIT_EQ(frame->keys, expected);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral("g"));

  // A held arrow repeats like any key: within the interval the repeats are dropped.
  frame->keys.clear();
  m_companion->OnKey(QStringLiteral("KEY_DOWN"), false);
  for (int i = 0; i < 10; ++i) m_companion->OnKey(QStringLiteral("KEY_DOWN"), true);
  Settle();
  EXPECT_EQ(frame->keys.size(), 1);

  // A program that knows only PostChar keeps its characters when a navigation key
  // is refused as an unknown method.
  frame->hasPostKey = false;
  m_companion->OnKey(QStringLiteral("KEY_UP"), false);
  Settle(150);
  EXPECT_EQ(m_companion->TargetName(), frame->UniqueName());
  m_companion->OnKey(QStringLiteral("KEY_RED"), false);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral("gr"));
}

TEST_F(CompanionTest, PowerAndHintKeysBroadcast) {
  StartCompanion();
  auto frame = MakeFrame(QStringLiteral("frame"));
  SignalRecorder recorder(frame->bus());
  ASSERT_EQ(frame->SetKeyTarget(1).type(), QDBusMessage::ReplyMessage);

  m_companion->OnKey(QStringLiteral("KEY_INFO"), false);  // hint up
  VL_WAIT_EQ(recorder.seen, QStringList{QStringLiteral("RemoteVisible 1")});
  EXPECT_TRUE(m_companion->HintVisible());
  m_companion->OnKey(QStringLiteral("KEY_INFO"), true);  // a held hint key does not flicker
  m_companion->OnKey(QStringLiteral("KEY_INFO"), false);  // hint down
  VL_WAIT_EQ(recorder.seen.size(), 2);
  EXPECT_EQ(recorder.seen.at(1), QStringLiteral("RemoteVisible 0"));

  // A key pressed while the hint is up closes it and still counts.
  m_companion->OnKey(QStringLiteral("KEY_INFO"), false);
  m_companion->OnKey(QStringLiteral("KEY_GREEN"), false);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral("g"));
  VL_WAIT_EQ(recorder.seen.size(), 4);
  EXPECT_EQ(recorder.seen.at(3), QStringLiteral("RemoteVisible 0"));
  EXPECT_FALSE(m_companion->HintVisible());

  // The power key: once, however long it is held, and even with no key target.
  m_companion->OnKey(QStringLiteral("KEY_POWER"), false);
  m_companion->OnKey(QStringLiteral("KEY_POWER"), true);
  m_companion->OnKey(QStringLiteral("KEY_POWER"), true);
  VL_WAIT_EQ(recorder.seen.size(), 5);
  EXPECT_EQ(recorder.seen.at(4), QStringLiteral("OrvoShutdown"));
  // The program obeys only the owner of "vlremote.keys": the broadcasts must come from it.
  EXPECT_EQ(recorder.senders, QSet<QString>{m_companionBus.baseService()});
  Settle();
  EXPECT_EQ(recorder.seen.size(), 5);
  EXPECT_EQ(frame->Chars(), QStringLiteral("g"));  // no character for the power key

  // A companion that ends with its hint up takes it down.
  m_companion->OnKey(QStringLiteral("KEY_INFO"), false);
  VL_WAIT_EQ(recorder.seen.size(), 6);
  m_companion.reset();
  VL_WAIT_EQ(recorder.seen.size(), 7);
  EXPECT_EQ(recorder.seen.at(6), QStringLiteral("RemoteVisible 0"));
}

TEST_F(CompanionTest, HeldKeysAreRateLimited) {
  vlremote::CKeyMap map = vlremote::CKeyMap::Defaults();
  map.options().repeatIntervalMs = 400;
  StartCompanion(map);
  auto frame = MakeFrame(QStringLiteral("frame"));
  ASSERT_EQ(frame->SetKeyTarget(1).type(), QDBusMessage::ReplyMessage);

  // A repeat with no press before it (the press went to an earlier target) is dropped.
  m_companion->OnKey(QStringLiteral("KEY_NEXT"), true);
  // A press and a burst of the device's repeats: the press, nothing more.
  m_companion->OnKey(QStringLiteral("KEY_NEXT"), false);
  for (int i = 0; i < 30; ++i) m_companion->OnKey(QStringLiteral("KEY_NEXT"), true);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral("."));
  // Repeats that come while the bus is idle, within the interval: still nothing.
  for (int i = 0; i < 5; ++i) {
    Settle(20);
    m_companion->OnKey(QStringLiteral("KEY_NEXT"), true);
  }
  Settle();
  EXPECT_EQ(frame->Chars(), QStringLiteral("."));

  // Held on past the interval, the key repeats again, once per interval.
  QTest::qWait(450);
  for (int i = 0; i < 30; ++i) m_companion->OnKey(QStringLiteral("KEY_NEXT"), true);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral(".."));
  Settle();
  EXPECT_EQ(frame->Chars(), QStringLiteral(".."));

  // Fresh presses are never limited.
  for (int i = 0; i < 3; ++i) m_companion->OnKey(QStringLiteral("KEY_PREVIOUS"), false);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral("..,,,"));
}

TEST_F(CompanionTest, HeldKeysWaitForABusyProgram) {
  vlremote::CKeyMap map = vlremote::CKeyMap::Defaults();
  map.options().repeatIntervalMs = 0;  // only the unanswered call holds the repeats back
  StartCompanion(map);
  auto frame = MakeFrame(QStringLiteral("frame"));
  ASSERT_EQ(frame->SetKeyTarget(1).type(), QDBusMessage::ReplyMessage);

  frame->holdReplies = true;
  m_companion->OnKey(QStringLiteral("KEY_NEXT"), false);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral("."));
  for (int i = 0; i < 5; ++i) {
    Settle(20);
    m_companion->OnKey(QStringLiteral("KEY_NEXT"), true);
  }
  Settle();
  EXPECT_EQ(frame->Chars(), QStringLiteral("."));

  // Answered, the next repeat goes through; a press never waits.
  frame->holdReplies = false;
  frame->ReleaseReplies();
  Settle();
  m_companion->OnKey(QStringLiteral("KEY_NEXT"), true);
  VL_WAIT_EQ(frame->Chars(), QStringLiteral(".."));
}

}  // namespace
}  // namespace vltest
