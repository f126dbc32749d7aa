// HDMI-CEC: the mapping of libcec's user control codes to the key map's inputs, the
// press/repeat/release tracking, and the adapter itself where one is plugged in.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "support/qstring_print.h"
#include "vlremote/cecmap.h"
#include "vlremote/keymap.h"
#ifdef VLREMOTE_HAVE_CEC
#include <libcec/cectypes.h>

#include "vlremote/cecinput.h"
#endif

namespace {

using vlremote::Binding;
using vlremote::CecKeyName;

#ifdef VLREMOTE_HAVE_CEC
// libcec's own numbering against what the built-in key map makes of each key: the
// television's coloured F keys, arrows, select, exit, channels and power.
TEST(Cec, LibcecKeyCodesReachTheBuiltInKeyMap) {
  using namespace CEC;
  const vlremote::CKeyMap map = vlremote::CKeyMap::Defaults();
  const struct {
    cec_user_control_code code;
    const char* name;
    Binding binding;
  } cases[] = {
      {CEC_USER_CONTROL_CODE_F1_BLUE, "KEY_BLUE", Binding::Character(u'b')},
      {CEC_USER_CONTROL_CODE_F2_RED, "KEY_RED", Binding::Character(u'r')},
      {CEC_USER_CONTROL_CODE_F3_GREEN, "KEY_GREEN", Binding::Character(u'g')},
      {CEC_USER_CONTROL_CODE_F4_YELLOW, "KEY_YELLOW", Binding::Character(u'y')},
      {CEC_USER_CONTROL_CODE_CHANNEL_UP, "KEY_CHANNELUP", Binding::Character(u'.')},
      {CEC_USER_CONTROL_CODE_CHANNEL_DOWN, "KEY_CHANNELDOWN", Binding::Character(u',')},
      {CEC_USER_CONTROL_CODE_FORWARD, "KEY_NEXT", Binding::Character(u'.')},
      {CEC_USER_CONTROL_CODE_BACKWARD, "KEY_PREVIOUS", Binding::Character(u',')},
      {CEC_USER_CONTROL_CODE_ROOT_MENU, "KEY_HOME", Binding::Character(u'p')},
      {CEC_USER_CONTROL_CODE_ELECTRONIC_PROGRAM_GUIDE, "KEY_EPG", Binding::Character(u's')},
      {CEC_USER_CONTROL_CODE_UP, "KEY_UP", Binding::Navigation(vlremote::kNavUp)},
      {CEC_USER_CONTROL_CODE_DOWN, "KEY_DOWN", Binding::Navigation(vlremote::kNavDown)},
      {CEC_USER_CONTROL_CODE_LEFT, "KEY_LEFT", Binding::Navigation(vlremote::kNavLeft)},
      {CEC_USER_CONTROL_CODE_RIGHT, "KEY_RIGHT", Binding::Navigation(vlremote::kNavRight)},
      {CEC_USER_CONTROL_CODE_SELECT, "KEY_SELECT", Binding::Navigation(vlremote::kNavReturn)},
      {CEC_USER_CONTROL_CODE_ENTER, "KEY_ENTER", Binding::Navigation(vlremote::kNavReturn)},
      {CEC_USER_CONTROL_CODE_EXIT, "KEY_EXIT", Binding::Navigation(vlremote::kNavEscape)},
      {CEC_USER_CONTROL_CODE_AN_RETURN, "KEY_BACK", Binding::Navigation(vlremote::kNavEscape)},
      {CEC_USER_CONTROL_CODE_CONTENTS_MENU, "KEY_MENU", Binding::Navigation(vlremote::kNavMenu)},
      // The number keys type text, the clear key deletes.
      {CEC_USER_CONTROL_CODE_NUMBER7, "KEY_NUMERIC_7", Binding::Character(u'7')},
      {CEC_USER_CONTROL_CODE_NUMBER0, "KEY_NUMERIC_0", Binding::Character(u'0')},
      {CEC_USER_CONTROL_CODE_CLEAR, "KEY_CLEAR", Binding::Navigation(vlremote::kNavBackspace)},
      {CEC_USER_CONTROL_CODE_POWER, "KEY_POWER", Binding{Binding::Shutdown, 0, 0}},
      {CEC_USER_CONTROL_CODE_DISPLAY_INFORMATION, "KEY_INFO", Binding{Binding::Hint, 0, 0}},
      // Keys the program has no use for keep a name of their own, for the user's map.
      {CEC_USER_CONTROL_CODE_VOLUME_UP, "KEY_VOLUMEUP", Binding{}},
      {CEC_USER_CONTROL_CODE_F5, "CEC_75", Binding{}},
      {CEC_USER_CONTROL_CODE_POWER_TOGGLE_FUNCTION, "CEC_6B", Binding{}},
      {CEC_USER_CONTROL_CODE_UNKNOWN, "CEC_FF", Binding{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CecKeyName(unsigned(c.code)), QString::fromLatin1(c.name));
    EXPECT_EQ(map.Lookup(CecKeyName(unsigned(c.code))), c.binding);
  }
  // A CEC-only name can be mapped in the user's file like any other.
  vlremote::CKeyMap user = map;
  QStringList problems;
  user.Parse(QStringLiteral("CEC_75 = hint\n"), QStringLiteral("vlremote.conf"), &problems);
  EXPECT_TRUE(problems.isEmpty());
  EXPECT_EQ(user.Lookup(CecKeyName(CEC_USER_CONTROL_CODE_F5)), (Binding{Binding::Hint, 0, 0}));
}
#endif

// libcec reports the press (duration 0), the television's repeats of a held key (more
// presses of it) and the release (its duration): presses and repeats are passed on.
TEST(Cec, PressesRepeatsAndReleasesOfHeldKeys) {
  struct Report {
    unsigned code;
    unsigned duration;
    bool passed;
    bool repeat;
  };
  const struct {
    const char* name;
    std::vector<Report> reports;
  } cases[] = {
      {"press and release", {{0x72, 0, true, false}, {0x72, 180, false, false}}},
      {"held: repeats until released",
       {{0x01, 0, true, false}, {0x01, 0, true, true}, {0x01, 0, true, true}, {0x01, 900, false, false},
        {0x01, 0, true, false}}},
      {"another key while one is held is a press",
       {{0x01, 0, true, false}, {0x02, 0, true, false}, {0x02, 0, true, true}}},
      {"a stray release changes nothing",
       {{0x03, 0, true, false}, {0x04, 300, false, false}, {0x03, 0, true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vlremote::CCecKeyTracker tracker;
    for (size_t i = 0; i < c.reports.size(); ++i) {
      const Report& r = c.reports[i];
      bool repeat = false;
      EXPECT_EQ(tracker.Report(r.code, r.duration, &repeat), r.passed) << i;
      if (r.passed) {
        EXPECT_EQ(repeat, r.repeat) << i;
      }
    }
  }
}

#ifdef VLREMOTE_HAVE_CEC
TEST(Cec, WithoutTheLibraryTheInputSaysWhyAndStaysOut) {
  vlremote::CCecInput input;
  QString why;
  EXPECT_FALSE(input.Start(&why, QStringLiteral("libcec-not-there.so.6")));
  EXPECT_TRUE(why.startsWith(QStringLiteral("libcec is not installed"))) << why.toStdString();
  EXPECT_FALSE(input.IsOpen());
}

// Without an adapter at start the input keeps libcec and looks again each time a
// node an adapter comes as appears (a folder stands in for /dev); other nodes, and
// nodes that go, are not looked at.
TEST(Cec, AnAdapterPluggedInLaterIsLookedFor) {
  vlremote::CCecInput input;
  QString why;
  if (input.Start(&why)) GTEST_SKIP() << "an adapter is plugged in: " << input.AdapterName().toStdString();
  if (why.startsWith(QStringLiteral("libcec is not installed"))) GTEST_SKIP() << why.toStdString();
  ASSERT_EQ(why, QStringLiteral("no CEC adapter found"));
  QTemporaryDir dev;
  ASSERT_TRUE(input.WatchForAdapter(dev.path()));
  EXPECT_TRUE(input.IsWatching());
  const int before = input.Lookups();
  QSignalSpy messages(&input, &vlremote::CCecInput::message);
  auto touch = [&](const QString& name) {
    QFile f(dev.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch(QStringLiteral("pts7"));
  touch(QStringLiteral("ttyS3"));
  QTest::qWait(300);
  EXPECT_EQ(input.Lookups(), before) << "no adapter node appeared";
  touch(QStringLiteral("ttyACM0"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return input.Lookups() == before + 1; }, 5000));
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("HDMI-CEC: a device appeared: no CEC adapter found"));
  EXPECT_TRUE(input.IsWatching()) << "still waiting for a real adapter";
  QFile::remove(dev.path() + QStringLiteral("/ttyACM0"));
  QTest::qWait(300);
  EXPECT_EQ(input.Lookups(), before + 1) << "a node that went is not looked at";
}

TEST(Cec, TheFirstAdapterIsOpenedAndItsKeysArrive) {
  vlremote::CCecInput input;
  QString why;
  if (!input.Start(&why)) GTEST_SKIP() << "HDMI-CEC: " << why.toStdString();
  EXPECT_TRUE(input.IsOpen());
  EXPECT_FALSE(input.AdapterName().isEmpty());
  // The adapter's reports come from libcec's thread through the same path.
  QSignalSpy keys(&input, &vlremote::CCecInput::key);
  input.HandleReport(0x73, 0);
  input.HandleReport(0x73, 120);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys.at(0).at(0).toString(), QStringLiteral("KEY_GREEN"));
}
#endif

}  // namespace
