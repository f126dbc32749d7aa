// Opens the catalogue of the inherited XDG folders and runs the start-up merge of
// its update file, answering every question with No. Exit code 0 when the merge
// went through.
#include <QApplication>

#include "catalogue/catmsgbox.h"
#include "catalogue/dataexecute.h"
#include "catalogue/vlplaydoc.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  catalogue::SetMessageBoxFn(
      [](UINT, UINT type) { return type == catalogue::kMbYesNo ? IDNO : IDOK; });
  CVlplayDoc doc;
  if (!doc.m_bDatabaseOpen) return 2;
  return doc.m_pExecute->MergeUpdateFile() ? 0 : 1;
}
