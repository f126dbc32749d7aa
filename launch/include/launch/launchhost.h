#pragma once
// ILaunchHost: the application-wide state the launcher reads and changes, which the
// application object owns: the remote-control and restart flags, the CD-ROM drive
// list, the AutoPlay setting to put back before an MS-DOS restart and the four
// settings of that restart as read at start.
//
// The application object derives from it and makes itself the current host; until
// then the base serves: its own flags, a drive list and the settings read when it
// is made, and an AutoPlay setting that it never switched off (so nothing to put
// back).
#include <QString>
#include <memory>

#include "platform/win32.h"

class CCDRomDriveList;

class ILaunchHost {
 public:
  ILaunchHost();
  virtual ~ILaunchHost();
  ILaunchHost(const ILaunchHost&) = delete;
  ILaunchHost& operator=(const ILaunchHost&) = delete;

  // The remote-control program is attached: dialogs are made with remote navigation.
  BOOL RemotePresent = FALSE;
  // An MS-DOS restart is under way: the launcher starts nothing, the exit leaves the
  // AutoPlay setting alone.
  BOOL RestartPending = FALSE;

  virtual const CCDRomDriveList& DriveList() const;
  // Puts the user's AutoPlay setting back and records a normal exit.
  virtual void RestoreAutoPlay();

  QString GetRestartProgram() const { return m_strRestartProgram; }
  QString GetAutoexecFile() const { return m_strAutoexecFile; }
  QString GetConfigFile() const { return m_strConfigFile; }
  QString GetGameScriptFile() const { return m_strGameScriptFile; }

  // The host in use: the one set with SetCurrent, else a base host (never null).
  static ILaunchHost& Current();
  // Not owned; null goes back to the base host. A host that is destroyed while it is
  // current stops being it.
  static void SetCurrent(ILaunchHost* host);

 protected:
  QString m_strRestartProgram, m_strAutoexecFile, m_strConfigFile, m_strGameScriptFile;

 private:
  mutable std::unique_ptr<CCDRomDriveList> m_pDrives;  // made by DriveList
};
