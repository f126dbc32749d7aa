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

namespace settings {
// 1 = the last run put the AutoPlay setting back (or no run has happened yet).
inline constexpr IntSetting NormalExit{kConfigSection, "NormalExit", 1};
// The user's own AutoPlay mask, saved while the program overrides it.
inline constexpr IntSetting AutoPlay{kConfigSection, "AutoPlay", 149};
// Last line of the MS-DOS mode batch file: the command that brings the launcher back.
inline constexpr StringSetting RestartProgram{kConfigSection, "RestartProgram", ""};
// Default AUTOEXEC and CONFIG templates of entries that use the default start-up files.
inline constexpr StringSetting AutoexecFile{kConfigSection, "AutoexecFile", ""};
inline constexpr StringSetting ConfigFile{kConfigSection, "ConfigFile", ""};
// Path of the batch file the MS-DOS mode launch writes.
inline constexpr StringSetting GameScriptFile{kConfigSection, "GameScriptFile", ""};
// The desktop's own "never autorun" switch as it was before the program changed it:
// 1 on, 0 off, -1 the desktop has no such switch.
inline constexpr IntSetting DesktopAutoPlay{kConfigSection, "DesktopAutoPlay", -1};
// 1 = start MS-DOS programs without asking first.
inline constexpr IntSetting NoMSDOSWarning{kConfigSection, "NoMSDOSWarning", 0};
// The command that opens the desktop's sound settings (the install wizard's
// "Settings..." button); empty = the first of the usual commands found on PATH.
inline constexpr StringSetting SoundSettingsCommand{kConfigSection, "SoundSettingsCommand", ""};
// The television mode (full screen, everything drawn larger on a big screen):
// 1 on, 0 off, -1 on when the screen is at least twice the window both ways. F11
// writes 1 or 0.
inline constexpr IntSetting TvMode{kConfigSection, "TvMode", -1};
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
