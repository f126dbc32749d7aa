#include "catalogue/catmsgbox.h"

#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"

namespace catalogue {
namespace {

static_assert(kMbOk == MB_OK && kMbYesNo == MB_YESNO);

// The product message box with VLPLAY's string. A box that cannot be shown (no
// screen) answers No to a question: nothing is deleted on a guess.
int DefaultMessageBox(UINT id, UINT type) {
  const int answer = QelMessageBox(vlplay::Module().LoadString(id), type);
  if (answer != 0) return answer;
  return type == kMbYesNo ? IDNO : IDOK;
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
