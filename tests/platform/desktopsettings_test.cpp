/*
 * Tests the desktop's autorun switch against settings schemas that the test support puts in place.
 * Each test first picks a schema and skips, with the reason, if that cannot be done; only then
 * does it ask for the desktop object. The first test compares what is written with the keyfile on
 * disk, and the parameterised one runs the same calls against schemas that offer no usable switch.
 */
#include "platform/desktopsettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

#include "support/gsettings_env.h"

using namespace platform;
using vltest::DesktopSchema;

namespace vltest {
// Makes gtest print a parameter as its number. It is found by argument-dependent lookup, so it has
// to stand in the enum's own namespace.
void PrintTo(DesktopSchema kind, std::ostream* os) { *os << int(kind); }
}  // namespace vltest

TEST(DesktopAutoRun, SwitchIsReadAndWrittenThroughTheSettingsBackend) {
  const QString why = vltest::UseDesktopSchema(DesktopSchema::MediaHandling);
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  IDesktopAutoRun& desktop = DesktopAutoRun();
  BOOL never = TRUE;
  ASSERT_TRUE(desktop.GetAutorunNever(&never));
  EXPECT_FALSE(never) << "the schema's default";

  // Starts with the opposite of the default and alternates, so each write has to change the stored
  // value.
  for (const BOOL value : {TRUE, FALSE, TRUE}) {
    ASSERT_TRUE(desktop.SetAutorunNever(value));
    // On disk at once: a process that ends right after keeps the change.
    EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), value ? "true" : "false");
    ASSERT_TRUE(desktop.GetAutorunNever(&never));
    EXPECT_EQ(never, value);
  }
}

// A desktop without a usable switch: every call says so, nothing is written and,
// above all, the process goes on (a settings object for a missing schema aborts it).
class DesktopWithoutSwitch : public testing::TestWithParam<DesktopSchema> {};

TEST_P(DesktopWithoutSwitch, AnswersFalseAndWritesNothing) {
  const QString why = vltest::UseDesktopSchema(GetParam());
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  IDesktopAutoRun& desktop = DesktopAutoRun();
  // Neither TRUE nor FALSE, so a write of either one would show.
  BOOL never = 7;
  EXPECT_FALSE(desktop.GetAutorunNever(&never));
  EXPECT_EQ(never, 7) << "left alone";
  EXPECT_FALSE(desktop.SetAutorunNever(TRUE));
  EXPECT_FALSE(QFile::exists(vltest::DesktopKeyfile()));
}

INSTANTIATE_TEST_SUITE_P(DesktopAutoRun, DesktopWithoutSwitch,
                         testing::Values(DesktopSchema::None, DesktopSchema::WithoutKey,
                                         DesktopSchema::WrongType),
                         [](const testing::TestParamInfo<DesktopSchema>& info) {
                           // The names become part of the test names, where gtest wants them
                           // unique and made of letters, digits or underscores.
                           switch (info.param) {
                             case DesktopSchema::None:
                               return "NoSchema";
                             case DesktopSchema::WithoutKey:
                               return "NoKey";
                             case DesktopSchema::WrongType:
                               return "KeyNotBoolean";
                             default:
                               return "Other";
                           }
                         });
