/*
 * Holds the layout of the category dialog as a constant private to this file and gives it out
 * through one accessor, which RegisterPropertiesTemplates uses to register it with the others.
 */
#include "properties/templates.h"

#include "res/resource.h"
#include "res/vlplay_module.h"

namespace vlplay {
namespace {
const tessel41::DialogTemplate kCategoryDlg{
    IDD_CATEGORY,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    186,
    62,
    "Category",
    {{-1, "Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, "Properties", 7, 4, 172, 32},
     {-1, "Static", WS_CHILD | WS_VISIBLE, "&Title:", 14, 17, 22, 8},
     {int(IDC_CATEGORY_TITLE), "Edit", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
      "", 40, 15, 132, 12},
     {IDOK, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", 74, 42, 50, 14},
     {IDCANCEL, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Cancel", 129, 42, 50, 14}}};
}  // namespace

// Returns the constant itself, not a copy, so its address may be kept.
const tessel41::DialogTemplate& CategoryDlgTemplate() { return kCategoryDlg; }

}  // namespace vlplay
