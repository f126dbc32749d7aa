#pragma once
// A benchmark's own data and settings folders under root, and the offscreen screen
// unless the caller names another: what it writes never touches the user's.
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vlbench {

inline void UsePrivateHomes(const QTemporaryDir& root) {
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace vlbench
