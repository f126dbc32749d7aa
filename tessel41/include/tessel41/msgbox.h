#pragma once
// The product's message box: the framework's standard box (a QMessageBox titled with
// the application's name) that takes the product look and the remote's blips.
//
// The first call brings the main window to the front and installs an application-wide
// watch that stands in for a window-creation hook: from then on every dialog shown
// with the application's name as its title is taken over by a self-deleting
// CDialogEx with remote navigation on, so its first two standard buttons (by child
// order) carry the red and green discs.
#include <QString>

#include "platform/win32.h"

class QWidget;

// Box types: buttons, icon, default button, modality.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// Hook code of a window being created.
constexpr int HCBT_CREATEWND = 3;

// Shows the box; returns the id of the button pressed (IDOK, IDCANCEL, IDABORT,
// IDRETRY, IDIGNORE, IDYES, IDNO) or 0 when no box could be shown. Escape answers
// Cancel when the box has one, OK when OK is its only button, and does nothing
// otherwise. nIDHelp is kept for the help engine and does not change the box.
int QelMessageBox(const QString& text, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the message from the current resource module's string table;
// nIDHelp -1 means the prompt's id.
int QelMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// One step of the creation watch: a dialog window created (shown for the first time)
// with the application's name as its title gets its CDialogEx. Returns 0 (the next
// hook's answer: there is none).
LONG CBTHookProc(int nCode, QWidget* hWnd, void* lParam);

namespace tessel41 {
// The window the first message box brings to the front. Without one set, the first
// visible top-level main window of the application.
void SetMainWindow(QWidget* w);
QWidget* MainWindow();
}  // namespace tessel41
