#pragma once
// The views' message boxes go through one replaceable function, so that a caller
// without a screen (or a test) can answer them.
#include <QString>

#include "platform/win32.h"

namespace vlplay {

// standard: the plain message box of the desktop with the program's name as title
// (a failure shown before the product's look can be relied on); otherwise the
// product message box. Returns the button pressed (IDOK, IDYES, IDNO, ...).
using ViewMessageFn = int (*)(const QString& text, UINT type, bool standard);
int ViewMessageBox(const QString& text, UINT type, bool standard = false);
// The same with VLPLAY's string id.
int ViewMessageBox(UINT id, UINT type, bool standard = false);
// Replaces the function (nullptr restores the message boxes); returns the old one.
ViewMessageFn SetViewMessageFn(ViewMessageFn fn);

}  // namespace vlplay
