// VLPLAY entry point. The main window is not part of this build yet: the program
// opens the catalogue that vlsetup laid out, says what it holds, and says plainly
// that it cannot show it.
#include <QCoreApplication>
#include <cstdio>

#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "viewbase/catalogueui.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The catalogue's message boxes and merge progress (only with a widget application).
  InstallCatalogueUi();
  CVlplayDoc doc;
  const QString path = platform::DosToHostPath("C:\\Velmora\\Data\\vlplay.mdb");
  if (!doc.m_bDatabaseOpen) {
    std::fprintf(stderr, "vlplay: the catalogue C:\\Velmora\\Data\\vlplay.mdb (%s) cannot be opened; "
                         "run vlsetup first\n", qPrintable(path));
    return 1;
  }
  std::printf("vlplay: catalogue C:\\Velmora\\Data\\vlplay.mdb (%s)\n", qPrintable(path));
  for (UINT category = 0; category < 4; ++category) {
    if (!doc.SelectCategory(category)) continue;
    int installed = 0;
    for (int i = 0; i < doc.GetProgramCount(); ++i) installed += doc.IsProgramInstalled(i) ? 1 : 0;
    std::printf("  %u  %-12s %3d programs, %d installed\n", category,
                qPrintable(doc.GetCategoryName(category)), doc.GetProgramCount(), installed);
  }
  std::fprintf(stderr,
               "vlplay: the main window is not built yet, so nothing can be shown or started;\n"
               "the catalogue, the look library and the picture control are covered by the test suite.\n");
  return 3;
}
