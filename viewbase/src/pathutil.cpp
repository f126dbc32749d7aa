#include "viewbase/pathutil.h"

#include "platform/fileops.h"

QString SplitFileName(const QString& path, BOOL changeDirectory) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
  if (slash < 0) return path;
  if (changeDirectory && !path.startsWith(QLatin1String("\\\\"))) {
    QString folder = path.left(slash);
    // "C:\X.EXE" and "\X.EXE" live in a root: "C:" alone would mean the drive's
    // current directory and "" no folder at all, so the root keeps its backslash.
    if (folder.isEmpty() || (folder.size() == 2 && folder.at(1) == QLatin1Char(':')))
      folder += QLatin1Char('\\');
    platform::SetCurrentDirectory(folder);
  }
  return path.mid(slash + 1);
}

QString StripDrive(const QString& path) {
  const qsizetype colon = path.indexOf(QLatin1Char(':'));
  if (colon == 0 || colon == 1) return path.mid(colon + 1);
  return path;
}
