#include "catalogue/catmsgbox.h"

#include <QApplication>
#include <QMessageBox>

#include "res/vlplay_module.h"

namespace catalogue {
namespace {

// Until the product message box is available this shows a plain one with the same
// text and buttons.
int DefaultMessageBox(UINT id, UINT type) {
  const QString text = vlplay::Module().LoadString(id);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return type == kMbYesNo ? IDNO : IDOK;
  const QString title = vlplay::Module().LoadString(57344);
  if (type == kMbYesNo) {
    return QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes
               ? IDYES
               : IDNO;
  }
  QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
  return IDOK;
}

MessageBoxFn g_fn = &DefaultMessageBox;

}  // namespace

int MessageBox(UINT id, UINT type) { return g_fn(id, type); }

MessageBoxFn SetMessageBoxFn(MessageBoxFn fn) {
  MessageBoxFn old = g_fn;
  g_fn = fn ? fn : &DefaultMessageBox;
  return old;
}

}  // namespace catalogue
