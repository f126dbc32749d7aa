// Opens the catalogue of the inherited XDG folders and runs the start-up merge of
// its update file without a user interface (every question is answered No). Exit
// code 0 when the merge went through.
#include <QCoreApplication>

#include "catalogue/dataexecute.h"
#include "catalogue/vlplaydoc.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  CVlplayDoc doc;
  if (!doc.m_bDatabaseOpen) return 2;
  return doc.m_pExecute->MergeUpdateFile() ? 0 : 1;
}
