#pragma once
// The catalogue's message boxes go through one replaceable function, so that a
// caller without a screen (or a test) can answer them.
#include "platform/win32.h"

namespace catalogue {

constexpr UINT kMbOk = 0x0;     // MB_OK
constexpr UINT kMbYesNo = 0x4;  // MB_YESNO

// Shows VLPLAY's string `id` with the buttons of `type` in the product message box;
// returns IDOK, IDYES or IDNO.
using MessageBoxFn = int (*)(UINT id, UINT type);
int MessageBox(UINT id, UINT type);
// Replaces the function (nullptr restores the product message box); returns the old one.
MessageBoxFn SetMessageBoxFn(MessageBoxFn fn);

}  // namespace catalogue
