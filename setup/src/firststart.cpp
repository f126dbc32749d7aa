/*
 * Tells whether drive C: or the catalogue file is absent, and lays out the default data without
 * touching the autorun mask.
 */
#include "setup/firststart.h"

#include <QFileInfo>
#include <QStringList>

#include "platform/drivemap.h"

namespace vlplay {

// Tests presence only: a damaged catalogue file still counts as there.
bool DefaultDataMissing() {
  const QString drive = platform::DriveHostRoot(QLatin1Char('C'));
  if (drive.isEmpty() || !QFileInfo(drive).isDir()) return true;
  const QString catalogue = platform::DosToHostPath(QString::fromLatin1(kCatalogue));
  return catalogue.isEmpty() || !QFileInfo(catalogue).isFile();
}

InstallReport LayOutDefaultData(const QString& programDir) {
  InstallOptions options;
  options.autoRunMask = false;
  QStringList tried;
  options.velimageLibrary = FindPictureControlModule(programDir, &tried);
  InstallReport report = InstallDefaultData(options);
  // With an empty path InstallDefaultData skips registration silently and has already set ok, so
  // both error and flag are added here.
  if (options.velimageLibrary.isEmpty()) {
    report.errors << QStringLiteral("the picture control module was not found (looked for %1)")
                         .arg(tried.join(QStringLiteral(" and ")));
    report.ok = false;
  }
  return report;
}

}  // namespace vlplay
