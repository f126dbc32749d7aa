/*
 * Shows message boxes for the views through one replaceable function. Both overloads end in the
 * text version, which calls the installed function or, without one, Show.
 */
#include "viewbase/viewmsgbox.h"

#include <QApplication>
#include <QMessageBox>

#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"

namespace vlplay {
namespace {
ViewMessageFn g_fn = nullptr;

// The standard box ignores type: it has a single OK button and returns IDOK.
int Show(const QString& text, UINT type, bool standard) {
  if (!standard) return QelMessageBox(text, type);
  QMessageBox box(QMessageBox::Critical, vlplay::Module().LoadString(IDS_APP_TITLE), text,
                  QMessageBox::Ok, tessel41::MainWindow());
  box.setTextFormat(Qt::PlainText);  // the text may hold a title or a path
  box.exec();
  return IDOK;
}
}  // namespace

int ViewMessageBox(const QString& text, UINT type, bool standard) {
  return g_fn ? g_fn(text, type, standard) : Show(text, type, standard);
}

int ViewMessageBox(UINT id, UINT type, bool standard) {
  return ViewMessageBox(vlplay::Module().LoadString(id), type, standard);
}

// Returns the previous function so that a caller can put it back; null restores the real boxes.
ViewMessageFn SetViewMessageFn(ViewMessageFn fn) {
  ViewMessageFn old = g_fn;
  g_fn = fn;
  return old;
}

}  // namespace vlplay
