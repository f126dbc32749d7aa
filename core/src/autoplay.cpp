#include "core/autoplay.h"

#include "core/registrykey.h"
#include "core/settings.h"
#include "platform/profile.h"
#include "platform/registry.h"

using namespace platform;

namespace {

namespace settings = vlplay::settings;

BOOL WriteMask(DWORD mask) {
  const BYTE data[4] = {BYTE(mask), BYTE(mask >> 8), BYTE(mask >> 16), BYTE(mask >> 24)};
  CRegistryKey key(HKEY_CURRENT_USER, QString::fromLatin1(kPoliciesKey));
  return key.WriteBinary(QString::fromLatin1(kExplorerSubKey),
                         QString::fromLatin1(kNoDriveTypeAutoRun), data, sizeof data);
}

}  // namespace

DWORD ReadNoDriveTypeAutoRun() {
  // Taking 0 for a value we cannot read would turn autorun on for every drive type
  // at exit; the system's default is what the shell itself assumes then.
  HKEY key = nullptr;
  const QString path =
      QStringLiteral("%1\\%2").arg(QLatin1String(kPoliciesKey), QLatin1String(kExplorerSubKey));
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return kDefaultAutoRun;
  BYTE data[4] = {};
  DWORD type = REG_NONE, size = sizeof data;
  const LONG rc =
      RegQueryValueEx(key, QString::fromLatin1(kNoDriveTypeAutoRun), nullptr, &type, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_BINARY || size != sizeof data) return kDefaultAutoRun;
  return DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
}

CAutoPlayGuard::CAutoPlayGuard(IDesktopAutoRun* desktop)
    : m_desktop(desktop ? *desktop : DesktopAutoRun()) {}

void CAutoPlayGuard::ReadNormalExit() {
  PreviousExitNormal = settings::NormalExit.Get();
}

BOOL CAutoPlayGuard::WriteSetting(const vlplay::IntSetting& setting, int value) {
  return setting.Set(value);
}

BOOL CAutoPlayGuard::SuppressAutoPlay() {
  if (m_bAutoPlayOff) return TRUE;
  BOOL desktopNow = FALSE;
  const bool haveDesktop = m_desktop.GetAutorunNever(&desktopNow);
  const int desktopLive = haveDesktop ? (desktopNow ? 1 : 0) : -1;

  if (PreviousExitNormal != 0) {
    // The live values are the user's own.
    SavedAutoRun = ReadNoDriveTypeAutoRun();
    SavedDesktopNever = desktopLive;
  } else {
    // The last run did not put its values back: the live ones carry its override.
    SavedAutoRun = DWORD(settings::AutoPlay.Get());
    const int saved = settings::DesktopAutoPlay.Get();
    // Nothing saved: that run did not change the desktop, so its value is the user's.
    SavedDesktopNever = saved == 0 || saved == 1 ? saved : desktopLive;
  }

  // The user's values are safe in the settings before NormalExit says they are
  // needed, and both before anything live changes: whatever stops us in between,
  // the next start finds what it needs.
  if (!WriteSetting(settings::AutoPlay, static_cast<int>(SavedAutoRun)) ||
      !WriteSetting(settings::DesktopAutoPlay, SavedDesktopNever) ||
      !WriteSetting(settings::NormalExit, 0))
    return FALSE;
  if (!WriteMask(SavedAutoRun | kCdRomAutoRunBit)) {
    // Nothing live changed: when the live values were the user's, say so again.
    if (PreviousExitNormal != 0) WriteSetting(settings::NormalExit, 1);
    return FALSE;
  }
  // The desktop follows the CD-ROM bit. A switch that refuses stays the user's;
  // setting it back at exit is then harmless.
  if (haveDesktop) m_desktop.SetAutorunNever(TRUE);
  m_bAutoPlayOff = TRUE;
  return TRUE;
}

BOOL CAutoPlayGuard::RestoreAutoPlay() {
  if (!m_bAutoPlayOff) return TRUE;
  BOOL ok = WriteMask(SavedAutoRun);
  if (SavedDesktopNever == 0 || SavedDesktopNever == 1)
    ok = m_desktop.SetAutorunNever(SavedDesktopNever) && ok;
  return ok && WriteSetting(settings::NormalExit, 1);
}
