// vlsetup: lays out what the program expects on its first run (drive C:, the
// MS-DOS mode templates and settings, the catalogue, the picture control's
// registration). Idempotent: a second run changes nothing.
//   vlsetup [--velimage <path of libvelimage.so>] [--quiet]
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "setup/installeddata.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vlplay::InstallOptions options;
  options.velimageLibrary = QCoreApplication::applicationDirPath() + "/../lib/libvelimage.so";
  bool quiet = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--velimage" && i + 1 < args.size()) {
      options.velimageLibrary = args[++i];
    } else if (args[i] == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: vlsetup [--velimage <library>] [--quiet]\n");
      return 2;
    }
  }
  options.velimageLibrary = QFileInfo(options.velimageLibrary).absoluteFilePath();

  const vlplay::InstallReport report = vlplay::InstallDefaultData(options);
  if (!quiet)
    for (const QString& line : report.done) std::printf("vlsetup: %s\n", qPrintable(line));
  for (const QString& line : report.errors) std::fprintf(stderr, "vlsetup: %s\n", qPrintable(line));
  if (!quiet && report.done.isEmpty() && report.ok) std::printf("vlsetup: everything in place\n");
  return report.ok ? 0 : 1;
}
