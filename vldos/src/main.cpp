// vldos: one MS-DOS mode session in DOSBox (vldos/session.h).
#include <QCoreApplication>
#include <cstdio>

#include "core/dosbox.h"
#include "vldos/session.h"

namespace {

const char kUsage[] =
    "Usage: vldos [--status FILE] [--install] [--restart COMMAND] [--wait-for NAME] [--] BATCH-FILE\n"
    "Runs one MS-DOS mode session: DOSBox with drive C:, the CD-ROM and floppy letters\n"
    "of Playmoor's drive map, booting the swapped C:\\AUTOEXEC.BAT; afterwards the\n"
    "start-up files are put back and Playmoor is started again. Playmoor starts it.\n"
    "  --status FILE       write \"started\" to FILE once DOSBox runs\n"
    "  --install           an install run\n"
    "  --restart COMMAND   the program to start again afterwards (default: vlplay beside vldos)\n"
    "  --wait-for NAME     wait until this single-instance name is free before restarting\n"
    "  --image D: IMAGE    a disc image (ISO, CUE) as the CD-ROM drive D:; repeat for more discs\n"
    "  --help              show this text\n"
    "  --version           show the version\n";

}  // namespace

int main(int argc, char** argv) {
  // Must exist before the arguments are read, and RunSession() relies on it for the program's
  // folder and for its event loop.
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // Help and version count only as the sole argument. Next to others they go to ParseArguments(),
  // which rejects "--help" and "--version" as unknown options.
  if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 2 && args[1] == QLatin1String("--version")) {
    std::printf("vldos %s\n", VL_VERSION);
    return 0;
  }
  vldos::Options options;
  QString error;
  // The options are filled in only on success; on failure the error text goes to stderr and
  // nothing has been started.
  if (!vldos::ParseArguments(QCoreApplication::arguments(), &options, &error)) {
    std::fprintf(stderr,
                 "vldos: %s (see vldos --help)\n",
                 qPrintable(error));
    return vlplay::dos::kSessionUsage;
  }
  // From here the exit code is the session's own, so whoever started the program can tell a
  // refused session from a finished one.
  return vldos::RunSession(options);
}
