// Push buttons of template dialogs are built wide enough for their caption beside the
// remote's disc, and the check that any module's templates can be run through.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>

#include "dialogs_support.h"
#include "tessel41/buttonex.h"
#include "tessel41/dialogex.h"
#include "tessel41/dib.h"
#include "tessel41/dlgtemplate.h"

using namespace tessel41;

namespace {

constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPopup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPush = kCtl | WS_TABSTOP;

// Laid out as the program's "Incorrect CD-ROM" box: a picture on the left, the message
// in a frame, and a right-aligned row whose second caption is far too long for it.
const DialogTemplate kCdBox{
    186,
    kPopup,
    222,
    99,
    "Incorrect CD-ROM",
    {{1, "Button", kPush | BS_DEFPUSHBUTTON, "&Retry", 77, 74, 67, 14},
     {2, "Button", kPush, "&Select Another", 147, 74, 69, 14},
     {1000, "Static", kCtl | SS_LEFT, "CDROM is not in the drive.", 83, 17, 126, 37},
     {-1, "Button", kCtl | BS_GROUPBOX, "", 77, 4, 139, 59},
     {1059, "Static", WS_CHILD | SS_ICON, "#128", 30, 37, 18, 20},
     {1031, "{5A1C2B3D-0000-4000-8000-00000000A001}", kCtl, "", 7, 8, 64, 79}}};

// OK at the right with free room between it and the text on its left.
const DialogTemplate kAbout{
    187,
    kPopup,
    260,
    55,
    "About",
    {{-1, "Static", kCtl | SS_LEFT | SS_NOPREFIX, "Picture Control, Version 1.0", 40, 10, 170, 8},
     {1, "Button", kPush | BS_DEFPUSHBUTTON, "OK", 221, 7, 32, 14}}};

// A row at the left with the whole dialog free on its right.
const DialogTemplate kLeftRow{188,
                              kPopup,
                              200,
                              40,
                              "Left",
                              {{1, "Button", kPush | BS_DEFPUSHBUTTON, "OK", 7, 20, 30, 14},
                               {2, "Button", kPush, "Cancel", 40, 20, 30, 14}}};

// A column of buttons at the right edge beside a text.
const DialogTemplate kColumn{
    189,
    kPopup,
    200,
    80,
    "Column",
    {{-1, "Static", kCtl | SS_LEFT, "Which one?", 7, 7, 120, 60},
     {1, "Button", kPush | BS_DEFPUSHBUTTON, "OK", 140, 7, 50, 14},
     {2, "Button", kPush, "Cancel", 140, 24, 50, 14},
     {1000, "Button", kPush, "&Select Another", 140, 41, 50, 14}}};

// Narrow buttons packed in a row with an edit field right after them.
const DialogTemplate kPacked{
    190,
    kPopup,
    200,
    40,
    "Packed",
    {{1, "Button", kPush, "Button", 4, 10, 45, 14},
     {2, "Button", kPush, "Button", 54, 10, 45, 14},
     {4, "Button", kPush, "Button", 104, 10, 45, 14},
     {1060, "Edit", kCtl | WS_BORDER | WS_TABSTOP, "", 154, 10, 40, 12}}};

QRect TemplateRect(const DialogTemplate& tpl, int index, const QWidget* dlg) {
  const DialogItemTemplate& item = tpl.items[std::size_t(index)];
  return MapDialogRect(QRect(item.x, item.y, item.cx, item.cy), DialogBaseUnitsOf(dlg));
}

QSize TemplateSize(const DialogTemplate& tpl, const QWidget* dlg) {
  return MapDialogRect(QRect(0, 0, tpl.cx, tpl.cy), DialogBaseUnitsOf(dlg)).size();
}

}  // namespace

TEST(DialogTemplate, PushButtonsAreWideEnoughForCaptionAndDisc) {
  struct Case {
    const DialogTemplate* tpl;
    // What else the fit must keep: checked on the built window.
    std::function<void(const DialogTemplate&, QWidget*)> keeps;
  } cases[] = {
      {&kCdBox,
       [](const DialogTemplate& tpl, QWidget* dlg) {
         // No room on either side: the dialog grows; the picture stays where it was,
         // the two buttons keep their order and their gap.
         EXPECT_GT(dlg->width(), TemplateSize(tpl, dlg).width());
         EXPECT_EQ(GetDlgItem(dlg, 1031)->geometry(), TemplateRect(tpl, 5, dlg));
         const QRect retry = GetDlgItem(dlg, 1)->geometry(), other = GetDlgItem(dlg, 2)->geometry();
         EXPECT_EQ(other.left() - retry.right(),
                   TemplateRect(tpl, 1, dlg).left() - TemplateRect(tpl, 0, dlg).right());
       }},
      {&kAbout,
       [](const DialogTemplate& tpl, QWidget* dlg) {
         // OK grows to the left into the free room; the dialog keeps its size.
         EXPECT_EQ(dlg->size(), TemplateSize(tpl, dlg));
         EXPECT_EQ(GetDlgItem(dlg, 1)->geometry().right(), TemplateRect(tpl, 1, dlg).right());
       }},
      {&kLeftRow,
       [](const DialogTemplate& tpl, QWidget* dlg) {
         EXPECT_EQ(dlg->size(), TemplateSize(tpl, dlg));
         EXPECT_EQ(GetDlgItem(dlg, 1)->x(), TemplateRect(tpl, 0, dlg).x());
       }},
      {&kColumn,
       [](const DialogTemplate&, QWidget* dlg) {
         // One width down the column.
         const int w = GetDlgItem(dlg, 1000)->width();
         EXPECT_EQ(GetDlgItem(dlg, 1)->width(), w);
         EXPECT_EQ(GetDlgItem(dlg, 2)->width(), w);
         EXPECT_EQ(GetDlgItem(dlg, 1)->x(), GetDlgItem(dlg, 1000)->x());
       }},
      {&kPacked,
       [](const DialogTemplate& tpl, QWidget* dlg) {
         // The edit after the row moves along, as wide as before.
         QWidget* edit = GetDlgItem(dlg, 1060);
         EXPECT_GT(edit->x(), TemplateRect(tpl, 3, dlg).x());
         EXPECT_EQ(edit->size(), TemplateRect(tpl, 3, dlg).size());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tpl->caption);
    EXPECT_EQ(CheckButtonCaptions(*c.tpl, &dlgtest::Module()), QStringList());
    QWidget dlg;
    ASSERT_TRUE(BuildDialog(*c.tpl, &dlg, &dlgtest::Module()));
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
      EXPECT_GE(b->width(), ButtonWidthFor(b->text(), true)) << b->text().toStdString();
    c.keeps(*c.tpl, &dlg);
  }
}

TEST(DialogTemplate, ButtonCheckNamesClippedAndOverlappingButtons) {
  QWidget dlg;
  ASSERT_TRUE(BuildDialog(kCdBox, &dlg, &dlgtest::Module()));
  ASSERT_EQ(CheckButtonCaptions(kCdBox, &dlg), QStringList());

  // Back at its template width the long caption is clipped again.
  QWidget* other = GetDlgItem(&dlg, 2);
  const QRect fitted = other->geometry();
  other->resize(TemplateRect(kCdBox, 1, &dlg).size());
  QStringList faults = CheckButtonCaptions(kCdBox, &dlg);
  ASSERT_EQ(faults.size(), 1);
  EXPECT_TRUE(faults[0].startsWith("dialog 186, button 2 \"&Select Another\": ")) << faults[0].toStdString();
  EXPECT_TRUE(faults[0].contains(QString::number(ButtonWidthFor("&Select Another", true))));

  // Moved onto Retry (both are named), and past the dialog's right edge.
  other->setGeometry(fitted.translated(-20, 0));
  faults = CheckButtonCaptions(kCdBox, &dlg);
  ASSERT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].endsWith("button 1 \"&Retry\": runs into control 2"));
  EXPECT_TRUE(faults[1].endsWith("button 2 \"&Select Another\": runs into control 1"));
  other->setGeometry(fitted.translated(dlg.width() - fitted.left() - 10, 0));
  faults = CheckButtonCaptions(kCdBox, &dlg);
  ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].endsWith("reaches past the dialog's edge")) << faults[0].toStdString();
}

TEST(CDialogEx, LongCaptionsOfBlippedTemplateButtonsAreNotClipped) {
  RegisterDialogTemplates(&dlgtest::Module(), {&kCdBox, &kPacked});
  ResourceModuleScope scope(&dlgtest::Module());
  for (UINT id : {186u, 190u}) {
    SCOPED_TRACE(id);
    CDialogEx dlg(id, nullptr, TRUE);
    ASSERT_TRUE(dlg.Create(id));
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    int blipped = 0;
    for (CButtonEx* b : dlg.GetButtons()) {
      if (b->GetIRButtonType() == CButtonEx::irNone) continue;
      SCOPED_TRACE(b->GetDlgCtrlID());
      ++blipped;
      dlgtest::ExpectCaptionClearOfDisc(b);
    }
    EXPECT_EQ(blipped, 2);
  }
  UnregisterDialogTemplates(&dlgtest::Module());
}
