/*
 * Checks the typed settings that sit on top of the profile store. Values go in through the raw
 * profile calls and come out through the setting objects, or the other way round, which shows that
 * both reach the same entry whatever the spelling. The last test covers the table lookup that maps
 * a key name to its row.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "platform/profile.h"

using namespace vlplay;

TEST(Settings, DefaultsOfAnEmptyStore) {
  EXPECT_EQ(settings::NormalExit.Get(), 1);
  // 149 is 0x95.
  EXPECT_EQ(settings::AutoPlay.Get(), 149);
  EXPECT_EQ(settings::NoMSDOSWarning.Get(), 0);
  EXPECT_EQ(settings::TvMode.Get(), -1) << "decided by the screen until F11 writes a choice";
  // Get alone cannot tell a missing string from a stored empty one, so IsStored is checked as
  // well.
  for (const StringSetting* s : {&settings::RestartProgram, &settings::AutoexecFile,
                                 &settings::ConfigFile, &settings::GameScriptFile}) {
    SCOPED_TRACE(s->key);
    EXPECT_EQ(s->Get(), QString());
    EXPECT_FALSE(s->IsStored());
  }
  for (UINT c = 0; c < 4; ++c) EXPECT_EQ(settings::GetSortMode(c), 0);

}

TEST(Settings, OneSectionWhateverTheCaseOfSectionOrKey) {
  // Written by another spelling, read by the table's.
  struct Case {
    const char* section;
    const char* key;
    int value;
    const IntSetting* setting;
  };
  // Each value differs from its setting's default (0 against 1, 181 against 149, 1 against 0, 0
  // against -1), so a lookup that misses the entry cannot pass by falling back.
  const Case cases[] = {
      {"CONFIG", "normalexit", 0, &settings::NormalExit},
      {"Config", "AUTOPLAY", 181, &settings::AutoPlay},
      {"config", "NoMsDosWarning", 1, &settings::NoMSDOSWarning},
      {"CONFIG", "tvmode", 0, &settings::TvMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(platform::WriteProfileInt(c.section, c.key, c.value));
    EXPECT_EQ(c.setting->Get(), c.value);
  }

  // The sort keys are spelled "Config", the others "config": one section.
  ASSERT_TRUE(settings::SetSortMode(2, 1));
  // The fallback 9 differs from the stored 1, so a missing entry would show.
  EXPECT_EQ(platform::GetProfileInt("config", "sort2", 9), 1u);
  // Each index has a key of its own: setting 2 leaves 1 at its default.
  EXPECT_EQ(settings::GetSortMode(1), 0);
  ASSERT_TRUE(settings::GameScriptFile.Set("C:\\Velmora\\PMGM.BAT"));
  EXPECT_EQ(platform::GetProfileString("CONFIG", "gamescriptfile"), "C:\\Velmora\\PMGM.BAT");
}

TEST(Settings, StoredEmptyStringIsNotMissing) {
  ASSERT_TRUE(settings::RestartProgram.Set(""));
  EXPECT_TRUE(settings::RestartProgram.IsStored());
  EXPECT_EQ(settings::RestartProgram.Get(), "");
  ASSERT_TRUE(settings::RestartProgram.Set(QString()));
  EXPECT_TRUE(settings::RestartProgram.IsStored()) << "a null string is stored as empty";
  // A string setting stored as an integer reads as its default.
  ASSERT_TRUE(platform::WriteProfileInt("config", "AutoexecFile", 3));
  EXPECT_EQ(settings::AutoexecFile.Get(), QString());
}

TEST(Settings, FindSettingByAnySpelling) {
  struct Case {
    const char* key;
    const char* row;  // nullptr: not a key of the program
  };
  // The sort row stands for "Sort" plus a run of digits, so "SORT12" matches. No digits, a
  // trailing letter or a sign does not, and neither does the pattern's own text.
  const Case cases[] = {
      {"normalexit", "NormalExit"}, {"GAMESCRIPTFILE", "GameScriptFile"},
      {"Sort0", "Sort%u"},          {"sort3", "Sort%u"},
      {"SORT12", "Sort%u"},         {"Sort", nullptr},
      {"Sort1x", nullptr},          {"Sort-1", nullptr},
      {"TVMODE", "TvMode"},
      {"Sort%u", nullptr},          {"Mine", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const SettingInfo* row = FindSetting(QString::fromLatin1(c.key));
    if (!c.row) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    // Ends the test before a null row is dereferenced below.
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->key, c.row);
  }
  const SettingInfo* sort = FindSetting(u"Sort1");
  ASSERT_NE(sort, nullptr);
  EXPECT_STREQ(sort->section, "Config");
  EXPECT_EQ(sort->type, SettingType::Integer);
  const SettingInfo* script = FindSetting(u"gamescriptfile");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->type, SettingType::String);
  EXPECT_STREQ(script->section, "config");
}
