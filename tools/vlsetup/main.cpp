// vlsetup: lays out what the program expects on its first run (drive C:, the
// MS-DOS mode templates and settings, the catalogue, the picture control's
// registration). Idempotent: a second run changes nothing that is sound.
//   vlsetup [--velimage <path of libvelimage.so>] [--quiet] | --help | --version
// Without --velimage the picture control module is looked for beside the
// libraries of the tree vlsetup runs from (installed or build tree).
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "setup/installeddata.h"

namespace {

const char kUsage[] =
    "Usage: vlsetup [--velimage <library>] [--quiet]\n"
    "Lays out what Playmoor needs (drive C: with its start-up files, the MS-DOS mode\n"
    "templates and settings, the catalogue, the picture control's registration) and\n"
    "repairs what is missing or damaged. vlplay does the same on its first start.\n"
    "\n"
    "  --velimage <library>  register the picture control from this file (default:\n"
    "                        the module beside the libraries of this program)\n"
    "  --quiet               say only what failed\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

}  // namespace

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
    } else if (args[i] == "--velimage") {
      std::fprintf(stderr, "vlsetup: --velimage needs the path of the picture control library\n");
      return 2;
    } else if (args[i] == "--quiet") {
      quiet = true;
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (args[i] == "--version") {
      std::printf("vlsetup %s\n", VL_VERSION);
      return 0;
    } else {
      std::fprintf(stderr, "vlsetup: unknown option %s (see vlsetup --help)\n", qPrintable(args[i]));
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
