#pragma once
// The program's first start on a machine where nobody ran vlsetup: when drive C:
// or the catalogue is missing, the program lays out the default data itself, with
// the same steps as vlsetup, before it opens the catalogue.
#include <QString>

#include "setup/installeddata.h"

namespace vlplay {

// TRUE when the host folder of drive C: or the catalogue file is not there.
bool DefaultDataMissing();

// Lays out the default data for a program in programDir: the picture control module
// is looked for where the installed tree and the build tree keep it. A missing module
// is an error (the program's dialogs need it); the rest is laid out all the same.
InstallReport LayOutDefaultData(const QString& programDir);

}  // namespace vlplay
