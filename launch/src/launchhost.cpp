/*
 * Gives the program one current launch host, with a plain base object standing in while none is
 * set. Each host reads its settings at construction.
 */
#include "launch/launchhost.h"

#include "core/cdromdrivelist.h"
#include "core/settings.h"

namespace {
ILaunchHost* g_host = nullptr;
}

ILaunchHost::ILaunchHost()
    : m_strRestartProgram(vlplay::settings::RestartProgram.Get()),
      m_strAutoexecFile(vlplay::settings::AutoexecFile.Get()),
      m_strConfigFile(vlplay::settings::ConfigFile.Get()),
      m_strGameScriptFile(vlplay::settings::GameScriptFile.Get()) {}

ILaunchHost::~ILaunchHost() {
  // A host that has already been replaced must not clear its successor.
  if (g_host == this) g_host = nullptr;
}

const CCDRomDriveList& ILaunchHost::DriveList() const {
  // Built on first use: finding the drives asks the system, which the start
  // screen does not need.
  if (!m_pDrives) m_pDrives = std::make_unique<CCDRomDriveList>();
  return *m_pDrives;
}

void ILaunchHost::RestoreAutoPlay() {}

ILaunchHost& ILaunchHost::Current() {
  if (g_host) return *g_host;
  // Built on the first call that finds no host, so its settings are read then.
  static ILaunchHost base;
  return base;
}

void ILaunchHost::SetCurrent(ILaunchHost* host) { g_host = host; }
