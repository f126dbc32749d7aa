#pragma once
// What the process start and the making of the Wine prefix share.
#include <QString>
#include <QStringList>

namespace platform {

// The environment Wine runs with: our prefix, quiet, no installer prompts
// (NAME=value).
QStringList WineEnvironment(const QString& prefix);
// True while a Wine server runs on the prefix.
bool WineServerRunning(const QString& prefix);
// The wineserver program that goes with the runner: the one beside it, else the one
// on PATH; empty when there is none.
QString WineServerProgram(const QString& wine);

}  // namespace platform
