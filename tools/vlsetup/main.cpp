// vlsetup: lays out what the program expects on its first run (drive C:, the
// MS-DOS mode templates and settings, the catalogue, the picture control's
// registration). Idempotent: a second run changes nothing that is sound.
//   vlsetup [--velimage <path of libvelimage.so>] [--quiet]
// Without --velimage the picture control module is looked for beside the
// libraries of the tree vlsetup runs from (installed or build tree).
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "setup/installeddata.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vlplay::InstallOptions options;
  bool quiet = false;
  bool given = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--velimage" && i + 1 < args.size()) {
      options.velimageLibrary = QFileInfo(args[++i]).absoluteFilePath();
      given = true;
    } else if (args[i] == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: vlsetup [--velimage <library>] [--quiet]\n");
      return 2;
    }
  }
  QStringList tried;
  if (!given) options.velimageLibrary = vlplay::FindPictureControlModule(QCoreApplication::applicationDirPath(), &tried);

  const vlplay::InstallReport report = vlplay::InstallDefaultData(options);
  if (!quiet)
    for (const QString& line : report.done) std::printf("vlsetup: %s\n", qPrintable(line));
  for (const QString& line : report.errors) std::fprintf(stderr, "vlsetup: %s\n", qPrintable(line));
  bool ok = report.ok;
  if (!given && options.velimageLibrary.isEmpty()) {
    std::fprintf(stderr,
                 "vlsetup: the picture control module was not found (looked for %s); "
                 "name it with --velimage\n",
                 qPrintable(tried.join(QStringLiteral(" and "))));
    ok = false;
  }
  if (!quiet && report.done.isEmpty() && ok) std::printf("vlsetup: everything in place\n");
  return ok ? 0 : 1;
}
