#pragma once
// The in-memory program record: a copy of one catalogue row for the dialogs, the
// launcher and the install wizard. Its fields are the columns of [Execute] marked
// as item columns in executecolumns.h, each named after its column; [Unique],
// [User Order], [Working Directory] and [Install Location] have none.
#include <QString>
#include <QStringList>

#include "catalogue/executecolumns.h"
#include "platform/win32.h"

// What a title that is a Linux program keeps beside its row: the catalogue's own
// table [Linux Program], one row per such title keyed by its [Unique], which the
// update merge and older copies of the program never read (a title without a row
// there is a Windows or MS-DOS program, as before).
struct CLinuxProgram {
  BOOL m_bLinux = FALSE;       // started directly: no runner, no CD check
  QString m_strDesktopId;      // the desktop file id it was filed from, or empty
  QString m_strDesktopFile;    // host path of that desktop entry (the Exec key's %k)
  QString m_strWorkingFolder;  // host path; empty: the home folder for an entry from
                               // the desktop, else the program file's own folder
};

class CExecItem {
 public:
  // [CD Autodetect] and [Default Start] on, [Publisher] "Unknown" (string 141),
  // everything else 0 or empty.
  CExecItem();

  VL_EXECUTE_COLUMNS(VL_EXEC_ITEM_MEMBER)

  // The title's disc images (DOS paths, disc 1 first), kept beside the row rather
  // than in it (catalogue/discimages.h): the document fills them with the row and
  // stores them with it.
  QStringList m_DiscImages;
  // Not a column of [Execute]: the document reads and writes it with the row.
  CLinuxProgram m_Linux;
};
