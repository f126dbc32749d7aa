#pragma once
// The desktop's sound settings, which the install wizard's "Settings..." button
// opens so that the user can read the sound card's set-up.
#include <QString>
#include <QStringList>

#include "platform/win32.h"

namespace vlplay {

// The commands tried, in order, when the setting names none.
QStringList UsualSoundSettingsCommands();
// The command to run: the setting "SoundSettingsCommand" when it is not empty,
// else the first of the usual commands whose program is found; empty when the
// program of neither can be found.
QString FindSoundSettingsCommand();
// The text shown when there is nothing to run.
QString NoSoundSettingsText();
// Starts the command without waiting for it; when there is none, says so in the
// product message box. TRUE when a program was started.
BOOL OpenSoundSettings();

}  // namespace vlplay
