/*
 * Finds a program that shows the desktop's sound settings and starts it. OpenSoundSettings asks
 * FindSoundSettingsCommand for a command, which tests candidates with CanStart before one is
 * chosen; an empty answer leads to a message box instead of a start.
 */
#include "wizard/soundsettings.h"

#include "core/settings.h"
#include "platform/process.h"
#include "tessel41/msgbox.h"
#include "viewbase/viewmsgbox.h"

namespace vlplay {

QStringList UsualSoundSettingsCommands() {
  return {QStringLiteral("gnome-control-center sound"),
          QStringLiteral("pavucontrol"),
          QStringLiteral("pavucontrol-qt"),
          QStringLiteral("kcmshell6 kcm_pulseaudio"),
          QStringLiteral("kcmshell5 kcm_pulseaudio"),
          QStringLiteral("mate-volume-control"),
          QStringLiteral("cinnamon-settings sound"),
          QStringLiteral("xfce4-mixer")};
}

namespace {
// The error code is dropped: the search only needs to know whether the program resolves.
bool CanStart(const QString& command) {
  DWORD error = 0;
  return platform::ResolveProgramStart(command, nullptr, &error);
}
}  // namespace

QString FindSoundSettingsCommand() {
  const QString configured = settings::SoundSettingsCommand.Get().trimmed();
  // A configured command that cannot start gives an empty result and not one of the usual
  // commands, so the user gets the message instead of a program other than the one named.
  if (!configured.isEmpty()) return CanStart(configured) ? configured : QString();
  for (const QString& command : UsualSoundSettingsCommands())
    if (CanStart(command)) return command;
  return {};
}

QString NoSoundSettingsText() {
  return QStringLiteral(
      "The sound settings cannot be shown: no sound settings program was found on this "
      "computer.\n\nInstall the desktop's sound settings (for example pavucontrol), or name "
      "the command to use in the setting \"SoundSettingsCommand\".");
}

BOOL OpenSoundSettings() {
  const QString command = FindSoundSettingsCommand();
  if (command.isEmpty()) {
    ViewMessageBox(NoSoundSettingsText(), MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  // As the control panel was: started and left to itself, its result not reported.
  return platform::StartProgram(command);
}

}  // namespace vlplay
