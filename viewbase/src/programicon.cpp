#include "viewbase/programicon.h"

#include <QApplication>
#include <QPixmap>

#include "catalogue/vlplaydoc.h"

QIcon LoadProgramIcon(CVlplayDoc& doc, int index) {
  const QByteArray bytes = doc.LoadProgramIcon(index);
  QPixmap pixmap;
  if (!bytes.isEmpty() && pixmap.loadFromData(bytes)) return QIcon(pixmap);
  return QApplication::windowIcon();
}
