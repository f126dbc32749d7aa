/*
 * Describes the launcher's three dialogs as tables and registers them with the program's module.
 * Each table gives the dialog's id, style, size and caption, then its controls as id, class,
 * style, text, position and size. The dialog classes find their controls by these ids, so an id
 * changed here must change there too; controls with id -1 are not looked up.
 */
#include "launch/launchtemplates.h"

#include "launch/discimagechooser.h"
#include "launch/incorrectcddlg.h"
#include "res/resource.h"
#include "res/vlplay_module.h"

namespace vlplay {

namespace {
constexpr DWORD kPopup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Controls that use WS_CHILD without this constant start hidden: the picture icon, shown when the
// picture fails, and the DOS icon's place holder.
constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE;
// Adds the tab stop, so the list box and the check box use it as well as the push buttons.
constexpr DWORD kPush = kCtl | WS_TABSTOP;
}  // namespace

// The picture control is named by its class id ("VELIMAGE.VelImageCtrl.1"). The
// Disc Image... button has a row of its own below the two others.
const tessel41::DialogTemplate kIncorrectCDTemplate{
    IDD_INCORRECT_CD,
    kPopup,
    222,
    110,
    "Incorrect CD-ROM",
    {{IDOK, "Button", kPush | BS_DEFPUSHBUTTON, "&Retry", 77, 74, 67, 14},
     {IDCANCEL, "Button", kPush, "&Select Another", 147, 74, 69, 14},
     {IDC_CD_DISC_IMAGE, "Button", kPush, "Disc &Image...", 147, 91, 69, 14},
     {IDC_CD_MESSAGE, "Static", kCtl | SS_LEFT, "CDROM is not in the drive.", 83, 17, 126, 37},
     {-1, "Button", kCtl | BS_GROUPBOX, "", 77, 4, 139, 59},
     {IDC_PICTURE_ICON, "Static", WS_CHILD | SS_ICON, "#128", 30, 37, 18, 20},
     {IDC_CD_PICTURE, "{116D62C4-49E5-4069-BFDD-E8E634727F90}", kCtl | WS_TABSTOP, "", 7, 8, 64, 79}}};

// The buttons share one row: Continue spans 21 to 80 and Cancel 89 to 148, within the width of
// 169.
const tessel41::DialogTemplate kStartDOSTemplate{
    IDD_START_DOS,
    kPopup,
    169,
    106,
    "Start MS-DOS Program",
    {{IDOK, "Button", kPush | BS_DEFPUSHBUTTON, "&Continue", 21, 85, 59, 14},
     {IDCANCEL, "Button", kPush, "Cancel", 89, 85, 59, 14},
     {-1, "Button", kCtl | BS_GROUPBOX, "", 8, 5, 153, 49},
     {IDC_DOS_ICON, "Static", WS_CHILD | SS_LEFT, "", 20, 16, 16, 16},
     {-1, "Static", kCtl | SS_LEFT,
      "To run this program the system must restart in MS-DOS mode.\n\nDo you want to continue?", 46,
      15, 110, 35},
     {IDC_NO_MSDOS_WARNING, "Button", kPush | BS_AUTOCHECKBOX, "Do not show this message again", 31,
      64, 106, 10},
     {-1, "Button", kCtl | BS_GROUPBOX, "", 8, 56, 153, 21}}};

// The CD dialog's disc image chooser: the list above OK and Cancel.
const tessel41::DialogTemplate kDiscImageChooserTemplate{
    IDD_DISC_IMAGE_CHOOSER,
    kPopup,
    186,
    106,
    CDiscImageChooser::kTitle,
    {{IDC_DISC_IMAGE_LIST, "ListBox", kPush | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, "", 7, 7, 172, 70},
     {IDOK, "Button", kPush | BS_DEFPUSHBUTTON, "OK", 74, 85, 50, 14},
     {IDCANCEL, "Button", kPush, "Cancel", 129, 85, 50, 14}}};

void RegisterLaunchTemplates() {
  // The static's initializer runs once, so every DoModal can call this function without
  // registering the templates twice.
  static const bool registered = [] {
    tessel41::RegisterDialogTemplates(&Module(), {&kIncorrectCDTemplate, &kStartDOSTemplate, &kDiscImageChooserTemplate});
    return true;
  }();
  (void)registered;
}

}  // namespace vlplay
