// vldos: one MS-DOS mode session in DOSBox (vldos/session.h).
#include <QCoreApplication>
#include <cstdio>

#include "core/dosbox.h"
#include "vldos/session.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vldos::Options options;
  QString error;
  if (!vldos::ParseArguments(QCoreApplication::arguments(), &options, &error)) {
    std::fprintf(stderr,
                 "vldos: %s\nusage: vldos [--status FILE] [--install] [--restart COMMAND] "
                 "[--wait-for NAME] [--] BATCH-FILE\n",
                 qPrintable(error));
    return vlplay::dos::kSessionUsage;
  }
  return vldos::RunSession(options);
}
