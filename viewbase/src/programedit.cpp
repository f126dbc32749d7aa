/*
 * Runs the properties dialog for an existing or a new title and writes the confirmed item to the
 * document. Both paths go through Confirmed, and a document that refuses the change leads to a
 * message and index -1.
 */
#include "viewbase/programedit.h"

#include <QPointer>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "tessel41/msgbox.h"
#include "viewbase/appframe.h"
#include "viewbase/viewmsgbox.h"

namespace vlplay {
namespace {

// The dialog on item; true when it was confirmed and view is still there.
bool Confirmed(QObject* view, IAppFrame& frame, CExecItem& item) {
  // The view may be destroyed while the dialog is open; the guarded pointer then reads null.
  const QPointer<QObject> self(view);
  const int result = frame.EditProgramProperties(item);
  return self && result == IDOK;
}

ProgramEdit Refused() {
  ViewMessageBox(IDS_SAVE_FAILED, MB_OK);
  return ProgramEdit{true, -1};
}

}  // namespace

ProgramEdit EditProgram(QObject* view, IAppFrame& frame, CVlplayDoc& doc, int position) {
  CExecItem item;
  if (!doc.GetProgram(position, item)) return {};
  // Positions can shift during the dialog, so the title is found again by its unique number: if an
  // earlier title goes, 5 becomes 4.
  const LONG unique = doc.GetProgramUnique(position);
  if (!Confirmed(view, frame, item)) return {};
  const int now = doc.FindProgramByUnique(unique);
  if (now < 0 || !doc.UpdateProgram(now, item)) return Refused();
  return ProgramEdit{true, now};
}

ProgramEdit AddNewProgram(QObject* view, IAppFrame& frame, CVlplayDoc& doc) {
  CExecItem item;
  if (!Confirmed(view, frame, item)) return {};
  if (!doc.AddProgram(item)) return Refused();
  return ProgramEdit{true, doc.FindProgramByTitle(item.m_Title)};
}

}  // namespace vlplay
