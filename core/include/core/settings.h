#pragma once
// Every per-user setting of the program, declared once: its section, key, type and
// default, with typed access through the framework's settings store
// (platform/profile.h). All keys live in one section: "config", which the sort
// keys spell "Config"; the store compares section and key names without regard to
// case, so both spellings reach the same values.
#include <QString>
#include <QStringView>
#include <span>

#include "platform/win32.h"

namespace vlplay {

inline constexpr char kConfigSection[] = "config";
// The same section as the sort keys have always spelled it.
inline constexpr char kConfigSectionSort[] = "Config";

struct IntSetting {
  const char* section;
  const char* key;
  int defaultValue;

  // The stored integer, or the default when the key is missing or not an integer.
  int Get() const;
  // FALSE when the store cannot be written.
  BOOL Set(int value) const;
};

struct StringSetting {
  const char* section;
  const char* key;
  const char* defaultValue;

  // The stored string, or the default when the key is missing or not a string.
  QString Get() const;
  BOOL Set(const QString& value) const;
  // Whether a string of that name is stored, the empty string included.
  bool IsStored() const;
};

// Every per-user setting of the config section, once: X(name, kind, key, default).
// The typed constants below and the settings table (AllSettings) are both made
// from this list, in its order.
#define VL_CONFIG_SETTINGS(X)                                                          \
  /* 1 = the last run put the AutoPlay setting back (or no run has happened yet). */ \
  X(NormalExit, IntSetting, "NormalExit", 1)                                           \
  /* The user's own AutoPlay mask, saved while the program overrides it; the      */ \
  /* default is the shell's own, 95 00 00 00.                                     */ \
  X(AutoPlay, IntSetting, "AutoPlay", 0x95)                                            \
  /* The desktop's own "never autorun" switch as it was before the program        */ \
  /* changed it: 1 on, 0 off, -1 the desktop has no such switch.                  */ \
  X(DesktopAutoPlay, IntSetting, "DesktopAutoPlay", -1)                                \
  /* Last line of the MS-DOS mode batch file: the command that brings the         */ \
  /* launcher back.                                                               */ \
  X(RestartProgram, StringSetting, "RestartProgram", "")                               \
  /* Default AUTOEXEC and CONFIG templates of entries that use the default        */ \
  /* start-up files.                                                              */ \
  X(AutoexecFile, StringSetting, "AutoexecFile", "")                                   \
  X(ConfigFile, StringSetting, "ConfigFile", "")                                       \
  /* Path of the batch file the MS-DOS mode launch writes.                        */ \
  X(GameScriptFile, StringSetting, "GameScriptFile", "")                               \
  /* 1 = start MS-DOS programs without asking first.                              */ \
  X(NoMSDOSWarning, IntSetting, "NoMSDOSWarning", 0)                                   \
  /* The command that opens the desktop's sound settings (the install wizard's    */ \
  /* "Settings..." button); empty = the first of the usual commands on PATH.      */ \
  X(SoundSettingsCommand, StringSetting, "SoundSettingsCommand", "")                   \
  /* The television mode (full screen, everything drawn larger on a big screen):  */ \
  /* 1 on, 0 off, -1 on when the screen is at least twice the window both ways.   */ \
  /* F11 writes 1 or 0.                                                           */ \
  X(TvMode, IntSetting, "TvMode", -1)

namespace settings {
#define VL_DECLARE_SETTING(name, kind, key, value) \
  inline constexpr kind name{kConfigSection, key, value};
VL_CONFIG_SETTINGS(VL_DECLARE_SETTING)
#undef VL_DECLARE_SETTING

// "Sort%u", one per category: 1 = the category is ordered by title, anything else
// = the user's own order.
inline constexpr char kSortKeyFormat[] = "Sort%u";
inline constexpr int kSortDefault = 0;

// "Sort0" for category 0, and so on.
QString SortKey(UINT category);
int GetSortMode(UINT category);
BOOL SetSortMode(UINT category, int mode);
}  // namespace settings

enum class SettingType { Integer, String };

// One row of the settings table.
struct SettingInfo {
  const char* section;
  const char* key;  // kSortKeyFormat stands for the four sort keys
  SettingType type;
  int intDefault;             // Integer settings
  const char* stringDefault;  // String settings
};

// Every setting the program reads or writes, in a fixed order.
std::span<const SettingInfo> AllSettings();
// The row of that key, compared without regard to case ("sort2" finds the row of
// the sort keys); nullptr for a key the program does not use.
const SettingInfo* FindSetting(QStringView key);

}  // namespace vlplay
