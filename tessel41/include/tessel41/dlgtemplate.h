#pragma once
// Dialog templates as C++ tables and the one builder that turns them into widgets.
//
// A template lists the dialog's caption, style, size and font and, in child order,
// its controls: control id, window class name ("Button", "Static", "Edit",
// "ComboBox", "ListBox", "ScrollBar", "msctls_trackbar32", "msctls_progress32",
// "SysTabControl32", or a class id "{xxxxxxxx-...}" for a control made by class id),
// style, text and rectangle. Positions and sizes are in dialog units: a horizontal
// unit is a quarter of the dialog font's average character width, a vertical unit an
// eighth of its height. Every widget the builder makes keeps its control id, class
// name and style (tessel41/dlgitem.h), so code that walks a dialog's children sees
// them as the platform's controls.
//
// Templates belong to the module that uses them: a module registers its tables once
// (RegisterDialogTemplates) and dialogs look them up by module and id. Styles are
// written out in full, WS_CHILD | WS_VISIBLE included, as a compiled template holds
// them. For example:
//
//   const tessel41::DialogTemplate kCategoryDlg{
//       272, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 186, 62, "Category",
//       {{-1, "Button", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, "Properties", 7, 4, 172, 32},
//        {-1, "Static", WS_CHILD | WS_VISIBLE, "&Title:", 14, 17, 22, 8},
//        {1064, "Edit", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "",
//         40, 15, 132, 12},
//        {1, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK",
//         74, 42, 50, 14},
//        {2, "Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Cancel", 129, 42, 50, 14}}};
//   tessel41::RegisterDialogTemplates(&vlplay::Module(), {&kCategoryDlg});
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/module.h"
#include "platform/win32.h"
#include "tessel41/dlgitem.h"

class QWidget;

using platform::HINSTANCE;

// ---- window styles (the high word is shared by all classes) ---------------------
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_HSCROLL = 0x00100000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x400;

// Button types beyond those in dlgitem.h.
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;

// Statics.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;

// Edits.
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Combo boxes and list boxes.
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;

// Scroll bars, trackbars, progress bars.
constexpr DWORD SBS_VERT = 0x1;
constexpr DWORD TBS_AUTOTICKS = 0x1;
constexpr DWORD TBS_VERT = 0x2;
constexpr DWORD TBS_NOTICKS = 0x10;
constexpr DWORD PBS_VERTICAL = 0x4;

namespace tessel41 {

// One control. Text is UTF-8; for icon and bitmap statics "#<id>" names the icon or
// bitmap resource of the dialog's module. initData holds the first strings of a
// combo box or list box, separated by '\n'.
struct DialogItemTemplate {
  int id;
  const char* className;
  DWORD style;
  const char* text;
  short x, y, cx, cy;
  DWORD exStyle = 0;
  const char* initData = nullptr;
};

// A whole dialog. A style with WS_CHILD makes a dialog meant to sit inside another
// window (a tab page); the font defaults to 8-point "MS Sans Serif".
struct DialogTemplate {
  UINT id;
  DWORD style;
  short cx, cy;
  const char* caption;
  std::vector<DialogItemTemplate> items;
  int pointSize = 8;
  const char* faceName = "MS Sans Serif";
};

// ---- the module's table -----------------------------------------------------------
// Registers templates of a module; the tables must outlive every dialog built from
// them (they are static data). A second template with the same id replaces the first.
void RegisterDialogTemplates(HINSTANCE module, std::initializer_list<const DialogTemplate*> tpls);
void UnregisterDialogTemplates(HINSTANCE module);
// The module's template with that id, or null.
const DialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id);
// A template name is "#<id>" or the decimal id; 0 for anything else.
UINT DialogTemplateIdFromName(const QString& name);

// ---- controls made by class id ----------------------------------------------------
// Makes the control named by a class id inside a dialog; returns null when it cannot.
using ClassIdControlFactory =
    std::function<QWidget*(const QString& clsid, QWidget* parent, int id)>;
// Installs the factory (an empty function removes it). Without a factory, or when it
// returns null, the builder puts an empty placeholder of the same size in its place.
void SetClassIdControlFactory(ClassIdControlFactory factory);

// ---- dialog units -----------------------------------------------------------------
// The font a template asks for, as this system draws it: the face mapped to an
// installed metric-compatible one, the point size at 96 dots per inch.
QFont DialogFont(const DialogTemplate& tpl);
QFont DialogFont(const QString& faceName, int pointSize);
// Average character width (of the 52 letters, rounded as the platform does) and
// character height of a font: the dialog base units.
QSize DialogBaseUnits(const QFont& font);
// A rectangle in dialog units as pixels for those base units.
QRect MapDialogRect(const QRect& dlu, const QSize& baseUnits);
// The base units a built dialog was laid out with (from its font when it was not built
// from a template).
QSize DialogBaseUnitsOf(const QWidget* dialog);

// ---- the builder ------------------------------------------------------------------
// Gives dialog the template's caption, font and client size and makes its controls as
// children, in template order. Icon and bitmap statics load their pictures from
// module. Returns FALSE (and makes nothing) when dialog is null.
//
// Every push button is made at least as wide as its caption needs beside the remote's
// disc (ButtonWidthFor), since any of them may carry one: a row of buttons grows into
// the free room beside it, then pushes what stands to its right along and widens the
// dialog; buttons of one column keep one width.
BOOL BuildDialog(const DialogTemplate& tpl, QWidget* dialog, HINSTANCE module);

// Builds the template into a scratch window and describes, one line each, the push
// buttons that come out wrong: a caption clipped beside its disc (the button narrower
// than ButtonWidthFor says), a button overlapping a control it stood clear of in the
// template, or one reaching past the dialog's edge. Empty when all are right.
QStringList CheckButtonCaptions(const DialogTemplate& tpl, HINSTANCE module = nullptr);
// The same for a window already built from the template (its direct children are the
// template's controls, in order).
QStringList CheckButtonCaptions(const DialogTemplate& tpl, const QWidget* dialog);
// One control of a template, as a child of parent, laid out with the base units.
QWidget* CreateDialogItem(const DialogItemTemplate& item, QWidget* parent, const QSize& baseUnits,
                          HINSTANCE module);

}  // namespace tessel41
