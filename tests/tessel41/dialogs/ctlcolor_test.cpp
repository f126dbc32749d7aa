// The colours a sheet and a page give their controls: the sheet tiles the texture and
// lets its own texts show it; a page paints nothing, so its texts and buttons get the
// hollow brush and show the sheet's texture behind the page.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dialogs_support.h"
#include "tessel41/dib.h"
#include "tessel41/propsheetex.h"
#include "tessel41/theme.h"

using namespace tessel41;

namespace {

constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE;

const DialogTemplate kControls{
    210,
    WS_CHILD | DS_CONTROL,
    200,
    90,
    "Controls",
    {{1000, "Static", kCtl | SS_LEFT, "&Name:", 7, 8, 40, 8},
     {1001, "Edit", kCtl | WS_BORDER | WS_TABSTOP, "", 50, 6, 140, 12},
     {1002, "Button", kCtl | BS_AUTOCHECKBOX | WS_TABSTOP, "&Installed", 7, 24, 80, 10},
     {1003, "msctls_trackbar32", kCtl | WS_TABSTOP, "", 7, 40, 150, 15},
     {1004, "Button", kCtl | WS_TABSTOP, "&Browse...", 140, 60, 50, 14},
     {1005, "ListBox", kCtl | WS_BORDER | WS_VSCROLL, "", 7, 60, 100, 24}}};

}  // namespace

TEST(CPropertySheetEx, SheetAndPageGiveTheirControlsTheirOwnColours) {
  RegisterDialogTemplates(&dlgtest::Module(), {&kControls});
  ResourceModuleScope scope(&dlgtest::Module());
  CPropertyPageEx page(&dlgtest::Module(), 210);
  CPropertySheetEx sheet(&dlgtest::Module(), QStringLiteral("Sheet"), nullptr, TRUE);
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  ASSERT_TRUE(page.IsCreated());

  QBrush* bg = QelGetBackGndBrush();
  QBrush* hollow = HollowBrush();
  QBrush* white = WhiteBrush();
  const Qt::BGMode kept = Qt::OpaqueMode, clear = Qt::TransparentMode;
  enum Who { kSheet, kPage };
  struct Case {
    Who who;
    int id;  // a control of the page; 0: the window itself
    UINT kind;
    QBrush* brush;
    Qt::BGMode mode;
  } cases[] = {
      // The sheet.
      {kSheet, 1000, CTLCOLOR_STATIC, hollow, clear},  // a text shows the texture
      {kSheet, 1002, CTLCOLOR_STATIC, bg, kept},       // other controls get the colour
      {kSheet, 1003, CTLCOLOR_STATIC, bg, kept},       // a trackbar alike
      {kSheet, 0, CTLCOLOR_DLG, hollow, kept},
      {kSheet, 1004, CTLCOLOR_BTN, bg, clear},
      {kSheet, 0, CTLCOLOR_SCROLLBAR, bg, clear},
      {kSheet, 1001, CTLCOLOR_EDIT, white, kept},
      {kSheet, 1005, CTLCOLOR_LISTBOX, white, kept},
      {kSheet, 0, CTLCOLOR_MSGBOX, white, kept},
      // The page.
      {kPage, 1000, CTLCOLOR_STATIC, hollow, clear},
      {kPage, 1002, CTLCOLOR_STATIC, bg, clear},  // a check box over the colour
      {kPage, 1003, CTLCOLOR_STATIC, bg, kept},   // its trackbar keeps the mode
      {kPage, 0, CTLCOLOR_DLG, hollow, clear},
      {kPage, 1004, CTLCOLOR_BTN, hollow, clear},
      {kPage, 0, CTLCOLOR_SCROLLBAR, hollow, clear},
      {kPage, 1001, CTLCOLOR_EDIT, white, kept},
      {kPage, 1005, CTLCOLOR_LISTBOX, white, kept},
      {kPage, 0, CTLCOLOR_MSGBOX, white, kept},
  };
  QImage img(4, 4, QImage::Format_RGB32);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.who == kSheet ? "sheet" : "page") << ", control "
                                      << c.id << ", kind " << c.kind);
    CThemedWindow& window = c.who == kSheet ? static_cast<CThemedWindow&>(sheet) : page;
    QWidget* w = c.id ? page.GetDlgItem(c.id) : window.GetThemedWindow();
    ASSERT_NE(w, nullptr);
    QPainter dc(&img);
    dc.setBackgroundMode(Qt::OpaqueMode);
    EXPECT_EQ(window.OnCtlColor(&dc, w, c.kind), c.brush);
    EXPECT_EQ(dc.backgroundMode(), c.mode);
  }

  // The page's answers are what its controls show: the texture through the text and
  // the check box, the background colour behind the trackbar, a white edit field.
  EXPECT_FALSE(page.GetDlgItem(1000)->autoFillBackground());
  EXPECT_FALSE(page.GetDlgItem(1002)->autoFillBackground());
  QWidget* slider = page.GetDlgItem(1003);
  EXPECT_TRUE(slider->autoFillBackground());
  EXPECT_EQ(slider->palette().brush(QPalette::Window).color(), bg->color());
  EXPECT_EQ(page.GetDlgItem(1001)->palette().color(QPalette::Base), QColor(Qt::white));
  UnregisterDialogTemplates(&dlgtest::Module());
}
