#pragma once
// The in-memory program record: a copy of one catalogue row for the dialogs, the
// launcher and the install wizard. Its fields are the columns of [Execute] marked
// as item columns in executecolumns.h, each named after its column; [Unique],
// [User Order], [Working Directory] and [Install Location] have none.
#include <QString>
#include <QStringList>

#include "catalogue/executecolumns.h"
#include "platform/win32.h"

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
};
