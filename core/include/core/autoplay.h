#pragma once
#include "core/settings.h"
// CD AutoPlay while the program runs: the shell's autorun mask NoDriveTypeAutoRun
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer,
// 4 bytes REG_BINARY, one bit per drive type) gets the CD-ROM bit 0x20, and the
// desktop's own switch (platform/desktopsettings.h) is set to "never" as well, so
// that inserting a game CD does not start the CD's own menu. At exit both get the
// user's values back.
//
// Across runs, settings "NormalExit" and "AutoPlay" (section "config") carry the
// protocol: start-up saves the user's values, writes NormalExit 0 and only then
// overrides; the exit writes the values back and then NormalExit 1. A start after a
// run that did not get that far (NormalExit 0) takes the user's values from the
// settings, because the live ones still carry the program's override. The user's
// desktop switch is saved beside them as "DesktopAutoPlay" (0 or 1; -1 when the
// desktop has no switch).
//
// The application object reads NormalExit early (ReadNormalExit), switches AutoPlay
// off once its window is up (SuppressAutoPlay) and puts it back at exit unless an
// MS-DOS restart is under way (RestoreAutoPlay); the MS-DOS restart calls
// RestoreAutoPlay itself before it restarts. Nothing is restored on destruction.
#include <QString>

#include "platform/desktopsettings.h"
#include "platform/win32.h"

// Where the autorun mask lives, below HKEY_CURRENT_USER.
inline constexpr char kPoliciesKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
inline constexpr char kExplorerSubKey[] = "Explorer";
inline constexpr char kNoDriveTypeAutoRun[] = "NoDriveTypeAutoRun";
// The system's own default mask, taken whenever the live value cannot be read: the
// default of the saved-mask setting.
inline constexpr DWORD kDefaultAutoRun = DWORD(vlplay::settings::AutoPlay.defaultValue);
// Drive type 5, DRIVE_CDROM.
inline constexpr DWORD kCdRomAutoRunBit = 0x20;

class CAutoPlayGuard {
 public:
  // desktop: the desktop's switch; null = the process's (platform::DesktopAutoRun()).
  explicit CAutoPlayGuard(platform::IDesktopAutoRun* desktop = nullptr);
  virtual ~CAutoPlayGuard() = default;
  CAutoPlayGuard(const CAutoPlayGuard&) = delete;
  CAutoPlayGuard& operator=(const CAutoPlayGuard&) = delete;

  // Reads "NormalExit" (default 1) into PreviousExitNormal.
  void ReadNormalExit();

  // Saves the user's values (from the live settings when PreviousExitNormal is not
  // 0, else from "AutoPlay", default 149, and "DesktopAutoPlay"), writes NormalExit
  // 0 and then sets bit 0x20 in the live mask and the desktop switch. A live mask
  // that is missing, not REG_BINARY or not 4 bytes counts as 0x95. 1 when AutoPlay
  // is off. 0 when a settings write or the mask's write failed: then the mask and
  // the desktop switch are as they were, and so is NormalExit where that matters.
  BOOL SuppressAutoPlay();

  // Writes SavedAutoRun back as the live mask and the saved desktop value back to
  // the desktop; only when all of that worked, NormalExit 1 (otherwise the next start
  // repairs from the saved values). 1 when the user's values are in place again,
  // also when SuppressAutoPlay never switched anything off (nothing is written then).
  BOOL RestoreAutoPlay();

  // The AutoPlay-off flag: 1 once SuppressAutoPlay has switched AutoPlay off.
  BOOL IsAutoPlayOff() const { return m_bAutoPlayOff; }

  // "NormalExit" as read at start.
  int PreviousExitNormal = 0;
  // The user's own autorun mask, written back at exit.
  DWORD SavedAutoRun = 0;
  // The user's own desktop switch: 1 never, 0 autorun allowed, -1 no switch.
  int SavedDesktopNever = -1;

 protected:
  // One of the settings; TRUE when written.
  virtual BOOL WriteSetting(const vlplay::IntSetting& setting, int value);

 private:
  platform::IDesktopAutoRun& m_desktop;
  BOOL m_bAutoPlayOff = FALSE;
};

// The live autorun mask, or 0x95 when it is missing, not REG_BINARY or not 4 bytes.
DWORD ReadNoDriveTypeAutoRun();
