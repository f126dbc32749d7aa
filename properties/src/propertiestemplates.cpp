/*
 * Holds the layouts of the properties dialog and its five pages as constant tables and registers
 * them, with the Category dialog's, under the resource module. Dialog and page constructors call
 * RegisterPropertiesTemplates before they are created by template id. The control ids are the link
 * to the page code, which finds its fields by them, while the order of the entries carries meaning
 * for labels, radio groups and overlapping controls.
 */
#include "properties/propertiestemplates.h"
#include "properties/templates.h"

#include "res/resource.h"
#include "res/vlplay_module.h"

namespace vlplay {
namespace {

using tessel41::DialogTemplate;

// The styles build on one another: a control that takes no Tab stop uses kCtl alone, and the
// others add WS_TABSTOP.
constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kCtl | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = kCtl | WS_TABSTOP;
constexpr DWORD kCheck = kCtl | WS_TABSTOP | BS_AUTOCHECKBOX;
// Has no WS_VISIBLE, so a page stays hidden until its tab is chosen. DS_CONTROL marks a dialog
// that lives as a child inside another one.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;

// The picture control, made by its class id.
constexpr char kPictureClass[] = "{116D62C4-49E5-4069-BFDD-E8E634727F90}";

// The tab control ends at 7 + 158 = 165, above the buttons at 171, and its right edge, 7 + 256 =
// 263, is also that of Help (207 + 56). Its 158 units of height hold the row of tabs and a page of
// 135, so a taller page needs a taller dialog.
const DialogTemplate kPropertiesDlg{
    IDD_PROGRAM_PROPERTIES,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    270,
    192,
    "Program Properties",
    {{int(IDC_PROPERTY_TABS), "SysTabControl32", kCtl | WS_TABSTOP, "", 7, 7, 256, 158},
     {IDOK, "Button", kButton | BS_DEFPUSHBUTTON, "OK", 83, 171, 56, 14},
     {IDCANCEL, "Button", kButton, "Cancel", 143, 171, 60, 14},
     {int(IDC_PROPERTIES_HELP), "Button", kButton, "&Help", 207, 171, 56, 14}}};

// The one page with WS_VISIBLE, as its tab is the first shown. Here and on the other pages a label
// stands directly before its field, since by Windows convention the label's access key leads to
// the next control that can take the focus. Browse ends at 177 + 66 = 243, level with the path
// field below it (7 + 236).
const DialogTemplate kGeneralPage{
    IDD_GENERAL_PAGE,
    kPage | WS_VISIBLE,
    250,
    135,
    "General",
    {{-1, "Static", kCtl, "&Title:", 7, 10, 60, 8},
     {int(IDC_TITLE), "Edit", kEdit, "", 70, 8, 172, 12},
     // The program's path has the page's whole width below its label, so that a
     // long one is read whole; Browse stands at the right of the label.
     {-1, "Static", kCtl, "&Start Program:", 7, 30, 60, 8},
     {int(IDC_START_PROGRAM), "Edit", kEdit, "", 7, 44, 236, 12},
     {int(IDC_BROWSE_PROGRAM), "Button", kButton, "B&rowse...", 177, 27, 66, 14},
     {-1, "Static", kCtl, "Command &Line:", 7, 66, 60, 8},
     {int(IDC_COMMAND_LINE), "Edit", kEdit, "", 70, 64, 172, 12},
     {-1, "Static", kCtl, "&Working folder:", 7, 86, 60, 8},
     {int(IDC_WORKING_FOLDER), "Edit", kEdit | WS_DISABLED, "", 70, 84, 172, 12},
     {-1, "Static", kCtl, "P&ublisher:", 7, 106, 60, 8},
     {int(IDC_PUBLISHER), "Edit", kEdit, "", 70, 104, 172, 12}}};

// The icon's middle (41 + 10, 53 + 10) falls on that of the picture control (7 + 45, 7 + 56) to
// within a unit. It has no WS_VISIBLE: CPicturePage::SetPlaceholder shows it and raises it above
// the picture. Whoever moves or resizes the picture control has to move the icon too.
const DialogTemplate kPicturePage{
    IDD_PICTURE_PAGE,
    kPage,
    250,
    135,
    "Picture",
    {{int(IDC_PICTURE), kPictureClass, kCtl, "", 7, 7, 90, 112},
     // Over the middle of the picture control, shown while it has no picture.
     {int(IDC_PICTURE_ICON), "Static", WS_CHILD | SS_ICON, "#128", 41, 53, 21, 20},
     {-1, "Static", kCtl,
      "The picture shown for this program: a PNG, JPEG, WebP or bitmap (.bmp) picture "
      "or an icon (.ico) file. Without one, the program's own icon stands in.",
      105, 7, 138, 46},
     {int(IDC_PICTURE_PATH), "Edit", kEdit, "", 105, 56, 138, 12},
     {int(IDC_BROWSE_PICTURE), "Button", kButton, "&Browse...", 177, 74, 66, 14}}};

// The two Browse buttons use different access keys, W and S, so that each can be reached directly;
// neither letter is taken by a label of this page.
const DialogTemplate kCDCheckPage{
    IDD_CD_CHECK_PAGE,
    kPage,
    250,
    135,
    "CD Check",
    {{-1, "Static", kCtl, "CD &Title", 7, 10, 60, 8},
     {int(IDC_CD_TITLE), "Edit", kEdit, "", 70, 8, 172, 12},
     {-1, "Static", kCtl, "&CD Check Path:", 7, 30, 60, 8},
     {int(IDC_CD_CHECK_PATH), "Edit", kEdit, "", 70, 28, 103, 12},
     {int(IDC_BROWSE_CD_CHECK), "Button", kButton, "Bro&wse...", 177, 27, 66, 14},
     {int(IDC_CD_AUTODETECT), "Button", kCheck, "Auto Detect CD-ROM drive", 70, 48, 172, 10},
     {-1, "Static", kCtl, "Disc &Image:", 7, 72, 60, 8},
     {int(IDC_DISC_IMAGE), "Edit", kEdit, "", 70, 70, 103, 12},
     {int(IDC_BROWSE_DISC_IMAGE), "Button", kButton, "Brow&se...", 177, 69, 66, 14},
     {-1, "Static", kCtl,
      "An ISO or CUE/BIN file that stands in for the CD; for more discs, their files "
      "separated by ';'.",
      70, 88, 172, 24}}};

// WS_GROUP on the first radio button opens the group and WS_GROUP on the box after the second
// closes it, so the arrow keys stay between the two. Only the first has WS_TABSTOP. The path
// fields end at 72 + 101 = 173, four units before their buttons at 177.
const DialogTemplate kRunModePage{
    IDD_RUN_MODE_PAGE,
    kPage,
    250,
    135,
    "Run Mode",
    {{int(IDC_RUN_WINDOWS), "Button", kCtl | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
      "The program will run without restarting Windows 95", 7, 8, 236, 10},
     {int(IDC_RUN_MSDOS), "Button", kCtl | BS_AUTORADIOBUTTON,
      "The program will only run in MS-DOS mode (system will restart)", 7, 22, 236, 10},
     {-1, "Button", kCtl | WS_GROUP | BS_GROUPBOX, "MS-DOS mode", 7, 38, 240, 90},
     {int(IDC_DEFAULT_STARTUP), "Button", kCheck, "Use default startup files", 15, 52, 200, 10},
     {-1, "Static", kCtl, "&Autoexec file:", 15, 70, 55, 8},
     {int(IDC_AUTOEXEC_FILE), "Edit", kEdit, "", 72, 68, 101, 12},
     {int(IDC_BROWSE_AUTOEXEC), "Button", kButton, "B&rowse...", 177, 67, 66, 14},
     {-1, "Static", kCtl, "&Config file:", 15, 90, 55, 8},
     {int(IDC_CONFIG_FILE), "Edit", kEdit, "", 72, 88, 101, 12},
     {int(IDC_BROWSE_CONFIG), "Button", kButton, "B&rowse...", 177, 87, 66, 14},
     {int(IDC_PROMPT_MSDOS), "Button", kCheck, "Prompt before restarting in MS-DOS mode", 15, 110,
      200, 10}}};

// The position in the list is the value kept in the record's install medium: 0 for CD-ROM, 1 for
// Floppy Diskette, 2 for Install Program Path. Reordering the entries would change the meaning of
// records already stored, so a new entry belongs at the end.
const DialogTemplate kInstallPage{
    IDD_INSTALL_PAGE,
    kPage,
    250,
    135,
    "Install",
    {{-1, "Static", kCtl, "Install &Program:", 7, 10, 60, 8},
     {int(IDC_INSTALL_PROGRAM), "Edit", kEdit, "", 70, 8, 103, 12},
     {int(IDC_BROWSE_INSTALL), "Button", kButton, "&Browse...", 177, 7, 66, 14},
     {-1, "Static", kCtl, "Install &From:", 7, 30, 60, 8},
     {int(IDC_INSTALL_FROM), "ComboBox", kCtl | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, "", 70,
      28, 103, 60, 0, "CD-ROM\nFloppy Diskette\nInstall Program Path"},
     {-1, "Static", kCtl, "&Readme file:", 7, 50, 60, 8},
     {int(IDC_README_FILE), "Edit", kEdit, "", 70, 48, 103, 12},
     {int(IDC_BROWSE_README), "Button", kButton, "Bro&wse...", 177, 47, 66, 14},
     {int(IDC_INSTALLED), "Button", kCheck, "&Installed", 70, 68, 100, 10}}};

}  // namespace

// May be called any number of times: the static's initializer runs once, on the first call, and
// later calls find it done. The module receives pointers, which stay good because the tables live
// as long as the program.
void RegisterPropertiesTemplates() {
  static const bool registered = [] {
    tessel41::RegisterDialogTemplates(&Module(), {&kPropertiesDlg, &kGeneralPage, &kPicturePage,
                                                  &kCDCheckPage, &kRunModePage, &kInstallPage,
                                                  &CategoryDlgTemplate()});
    return true;
  }();
  (void)registered;
}

// Lists the tables of this dialog and its pages only; the Category dialog's is registered above
// but left out here. A new page table has to be added in both places.
std::vector<const tessel41::DialogTemplate*> PropertiesTemplates() {
  return {&kPropertiesDlg, &kGeneralPage, &kPicturePage, &kCDCheckPage, &kRunModePage, &kInstallPage};
}

}  // namespace vlplay
