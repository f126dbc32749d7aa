#pragma once
// Helpers on DOS path strings ("C:\GAMES\X.EXE"). Backslash is the separator.
#include <QString>

#include "platform/win32.h"

// The part of path after its last backslash, or the whole path when it has none
// ("C:X.EXE" and "X.EXE" come back unchanged). With changeDirectory TRUE and a
// backslash found, the folder before it becomes the current directory: "C:\GAMES"
// for "C:\GAMES\X.EXE", the drive's root for "C:\X.EXE" and the current drive's root
// for "\X.EXE". UNC paths ("\\SERVER\SHARE\X.EXE") name no drive of the drive map
// and leave the current directory alone. A folder that cannot be made current is
// ignored.
QString SplitFileName(const QString& path, BOOL changeDirectory);

// The path without its drive: when the first colon stands at index 0 or 1, the part
// after it ("D:\SETUP.EXE" gives "\SETUP.EXE", "A:SETUP.EXE" gives "SETUP.EXE");
// otherwise the path unchanged.
QString StripDrive(const QString& path);
