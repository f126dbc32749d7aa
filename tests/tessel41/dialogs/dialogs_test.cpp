// Dialog templates, the builder and CDialogEx: the walk, the remote's blips, control
// colours, modal and modeless runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "dialogs_support.h"
#include "tessel41/buttonex.h"
#include "tessel41/dialogex.h"
#include "tessel41/dib.h"
#include "tessel41/dlgtemplate.h"
#include "tessel41/iconex.h"
#include "tessel41/theme.h"
#include "support/readability.h"

using namespace tessel41;

using vltest::Contrast;

namespace {

// The styles given here reach the built controls bit for bit: the builder test compares
// GetWindowStyle with item.style exactly, so a bit added here must survive BuildDialog.
constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPopup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The order of the items matters. The walk test reads items[id - 999] for ids 1001 to 1003, so
// 1001 must stay at index 2. WS_GROUP on 1002 opens the radio group and on 1004 closes it, label
// 1004 stands directly before edit 1005 to become its buddy, and OK, Cancel, Retry are expected
// from GetButtons in this order.
const DialogTemplate kSample{
    100,
    kPopup,
    222,
    120,
    "Sample",
    {
        {-1, "Button", kCtl | BS_GROUPBOX, "Options", 7, 4, 139, 59},
        {1000, "Static", kCtl | SS_LEFT, "Pick the way the program starts.", 14, 14, 120, 16},
        {1001, "Button", kCtl | BS_AUTOCHECKBOX | WS_TABSTOP, "&Use default files", 14, 32, 120,
         10},
        {1002, "Button", kCtl | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "&Windows", 14, 46, 60,
         10},
        {1003, "Button", kCtl | BS_AUTORADIOBUTTON, "&MS-DOS mode", 76, 46, 60, 10},
        {1004, "Static", kCtl | SS_LEFT | WS_GROUP, "&Title:", 7, 70, 30, 8},
        {1005, "Edit", kCtl | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, "", 40, 68, 106, 12},
        {1006, "msctls_trackbar32", kCtl | WS_TABSTOP, "", 7, 86, 139, 15},
        {1007, "Static", kCtl | SS_ICON, "#1", 160, 8, 20, 20},
        {1, "Button", kCtl | BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 160, 40, 55, 14},
        {2, "Button", kCtl | WS_TABSTOP, "Cancel", 160, 58, 55, 14},
        {4, "Button", kCtl | WS_TABSTOP, "&Retry", 160, 76, 55, 14},
    }};

// With no items there is nothing to walk, which is the case where a dialog must stay unprepared.
const DialogTemplate kEmpty{101, kPopup, 100, 50, "Empty", {}};

// Makes the test module's templates findable by id for as long as the object lives. Declare it
// before the dialogs of a test, so that it is destroyed after them. The registered pointers refer
// to constants at file level and therefore outlive the object.
struct Registered {
  Registered() { RegisterDialogTemplates(&dlgtest::Module(), {&kSample, &kEmpty}); }
  ResourceModuleScope scope{&dlgtest::Module()};
};

// Gives null both for a widget with nothing attached and for one whose attached object is of
// another class.
CButtonEx* AttachedButton(QWidget* w) { return dynamic_cast<CButtonEx*>(GetAttachedObject(w)); }

// A dialog that reports its end and its commands.
class ProbeDialog : public CDialogEx {
 public:
  using CDialogEx::CDialogEx;
  // Writes through a pointer the test supplies, so a test can see the deletion without touching
  // the dead object. The flag must outlive the dialog.
  ~ProbeDialog() override {
    if (deleted) *deleted = true;
  }
  bool* deleted = nullptr;
  // Stays 0 unless OnCommand runs, which tells a button handled as OK or Cancel from one that
  // arrives as a command.
  int command = 0;

 protected:
  // Ends the dialog with the button's own id, so DoModal answers with it: Retry gives IDRETRY both
  // as command and as result.
  BOOL OnCommand(int nID) override {
    command = nID;
    EndDialog(nID);
    return TRUE;
  }
};

}  // namespace

// Builds the sample on a plain QWidget, without CDialogEx, so only the builder's work is seen
// here: positions, class names and styles are still those of the template.
TEST(DialogTemplate, BuildsControlsInDialogUnitsKeepingClassAndStyle) {
  // Horizontal units are quarters of the base width, vertical ones eighths of the base height: 4 *
  // 6 / 4 = 6, 8 * 13 / 8 = 13, 40 * 6 / 4 = 60 and 16 * 13 / 8 = 26.
  EXPECT_EQ(MapDialogRect(QRect(4, 8, 40, 16), QSize(6, 13)), QRect(6, 13, 60, 26));
  // 7 * 6 / 4 = 10.5 becomes 11 and 3 * 13 / 8 = 4.875 becomes 5; cutting off the fraction would
  // give 10 and 4.
  EXPECT_EQ(MapDialogRect(QRect(7, 3, 0, 0), QSize(6, 13)), QRect(11, 5, 0, 0));  // rounded

  const QSize base = DialogBaseUnits(DialogFont(kSample));
  // Ranges instead of exact values, because the metrics depend on the font the platform supplies.
  // All later sizes are computed from the measured base, so they hold for each value in the range.
  EXPECT_GE(base.width(), 4);
  EXPECT_LE(base.width(), 8);
  EXPECT_GE(base.height(), 10);
  EXPECT_LE(base.height(), 16);

  QWidget dlg;
  ASSERT_TRUE(BuildDialog(kSample, &dlg, &dlgtest::Module()));
  EXPECT_EQ(dlg.windowTitle(), "Sample");
  EXPECT_EQ(dlg.size(), MapDialogRect(QRect(0, 0, 222, 120), base).size());
  // The base units must be readable from the finished window too, since other tests compute their
  // expected rectangles through DialogBaseUnitsOf.
  EXPECT_EQ(DialogBaseUnitsOf(&dlg), base);

  for (const DialogItemTemplate& item : kSample.items) {
    // Items with id -1, here the group box, have no id of their own to be looked up by.
    if (item.id < 0) continue;
    SCOPED_TRACE(item.id);
    QWidget* w = GetDlgItem(&dlg, item.id);
    ASSERT_NE(w, nullptr);
    const QRect want = MapDialogRect(QRect(item.x, item.y, item.cx, item.cy), base);
    // QPushButton is itself a QAbstractButton, so it has to be excluded to leave just check boxes
    // and radio buttons; push buttons must match the template's rectangle exactly.
    if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QPushButton*>(w)) {
      // Check boxes and radio buttons may grow to show their whole label.
      EXPECT_EQ(w->geometry().topLeft(), want.topLeft());
      EXPECT_EQ(w->height(), want.height());
      EXPECT_GE(w->width(), want.width());
    } else {
      EXPECT_EQ(w->geometry(), want);
    }
    EXPECT_EQ(GetWindowClass(w), QString::fromLatin1(item.className));
    EXPECT_EQ(GetWindowStyle(w), item.style);
  }
  EXPECT_TRUE(qobject_cast<QCheckBox*>(GetDlgItem(&dlg, 1001)));
  EXPECT_TRUE(qobject_cast<QLineEdit*>(GetDlgItem(&dlg, 1005)));
  EXPECT_TRUE(qobject_cast<QSlider*>(GetDlgItem(&dlg, 1006)));
  auto* ok = qobject_cast<QPushButton*>(GetDlgItem(&dlg, 1));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(qobject_cast<QPushButton*>(GetDlgItem(&dlg, 2))->isDefault());

  // The radio buttons of one group exclude each other; the label's mnemonic leads to
  // the edit after it.
  auto* windows = qobject_cast<QRadioButton*>(GetDlgItem(&dlg, 1002));
  auto* dos = qobject_cast<QRadioButton*>(GetDlgItem(&dlg, 1003));
  // The order counts: the second button is checked while the first one is on, so the first can
  // only go off through the group's exclusion.
  windows->setChecked(true);
  dos->setChecked(true);
  EXPECT_FALSE(windows->isChecked());
  EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(&dlg, 1004))->buddy(), GetDlgItem(&dlg, 1005));
}

// The same template is built with three states of the factory. Id, parent, geometry and class name
// must come out equal each time, so code that looks the control up works whether or not a real
// control could be made.
TEST(DialogTemplate, ClassIdControlsComeFromTheFactoryOrLeaveAPlaceholder) {
  const DialogTemplate tpl{
      102,
      kPopup,
      120,
      100,
      "Picture",
      {{1031, "{5A1C2B3D-0000-4000-8000-00000000A001}", kCtl, "", 7, 8, 64, 79},
       {1, "Button", kCtl | BS_DEFPUSHBUTTON, "OK", 80, 8, 30, 14}}};
  const QString clsid = "{5A1C2B3D-0000-4000-8000-00000000A001}";
  struct Case {
    const char* name;
    // The value also serves as a flag: any value but 0 means a factory is installed and must have
    // been asked.
    int made;  // 0 no factory, 1 factory fails, 2 factory makes a label
  } cases[] = {{"no factory", 0}, {"factory fails", 1}, {"factory makes it", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString askedClsid;
    int askedId = 0;
    if (c.made == 0) {
      SetClassIdControlFactory({});
    } else {
      // The case is captured by value but the two asked variables by reference, and these end with
      // the pass. The factory outlives them, so each pass sets its own before BuildDialog, and the
      // last one is removed after the loop.
      SetClassIdControlFactory([&, c](const QString& id, QWidget* parent, int ctrlId) -> QWidget* {
        askedClsid = id;
        askedId = ctrlId;
        // The label gets the parent passed in, which owns it from then on. A null result makes the
        // builder put its placeholder there.
        return c.made == 2 ? new QLabel("picture", parent) : nullptr;
      });
    }
    QWidget dlg;
    ASSERT_TRUE(BuildDialog(tpl, &dlg, &dlgtest::Module()));
    QWidget* w = GetDlgItem(&dlg, 1031);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &dlg);
    EXPECT_EQ(w->geometry(), MapDialogRect(QRect(7, 8, 64, 79), DialogBaseUnitsOf(&dlg)));
    EXPECT_EQ(GetWindowClass(w), clsid);
    // The placeholder must not be a QLabel, or this check could not tell it from the factory's
    // control.
    EXPECT_EQ(qobject_cast<QLabel*>(w) != nullptr, c.made == 2);
    EXPECT_NE(GetDlgItem(&dlg, 1), nullptr);  // the rest of the dialog is there
    if (c.made) {
      EXPECT_EQ(askedClsid, clsid);
      EXPECT_EQ(askedId, 1031);
    }
  }
  // The factory is shared by the whole process, so it is cleared before later tests build their
  // dialogs.
  SetClassIdControlFactory({});
}

// Create alone must have run the walk: the lists are checked before any explicit Prepare and
// without showing the window. Prepare is then called again to show that controls already taken
// over are not wrapped twice.
TEST(CDialogEx, WalkConvertsPushButtonsIconsAndSliders) {
  Registered reg;
  CDialogEx dlg(100, nullptr, FALSE);
  ASSERT_TRUE(dlg.Create(100));
  EXPECT_TRUE(dlg.IsPrepared());
  ASSERT_EQ(dlg.GetButtons().size(), 3u);
  const int ids[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    QWidget* w = dlg.GetDlgItem(ids[i]);
    EXPECT_EQ(dlg.GetButtons()[i]->GetSafeHwnd(), w);
    EXPECT_EQ(AttachedButton(w), dlg.GetButtons()[i]);
    // Taking a button over replaces its type bits with BS_OWNERDRAW, so the template's
    // BS_DEFPUSHBUTTON on OK can no longer be read from the style.
    EXPECT_EQ(GetWindowStyle(w) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(dlg.GetButtons()[i]->GetIRButtonType(), CButtonEx::irNone);  // remote off
  }
  // Check boxes, radio buttons and group boxes keep their own look.
  for (int id : {1001, 1002, 1003}) {
    // These are of class "Button" in the template as well; the walk has to tell them apart by
    // their type bits or widget class, not by the class name.
    EXPECT_EQ(GetAttachedObject(dlg.GetDlgItem(id)), nullptr);
    EXPECT_EQ(GetWindowStyle(dlg.GetDlgItem(id)) & BS_TYPEMASK,
              kSample.items[id - 999].style & BS_TYPEMASK);
  }
  ASSERT_EQ(dlg.GetIcons().size(), 1u);
  EXPECT_EQ(dlg.GetIcons()[0]->GetSafeHwnd(), dlg.GetDlgItem(1007));
  ASSERT_EQ(dlg.GetSliders().size(), 1u);
  EXPECT_EQ(dlg.GetSliders()[0], dlg.GetDlgItem(1006));

  // A second walk adds nothing.
  dlg.Prepare();
  // The same sizes as before: a repeated walk must not append to the lists.
  EXPECT_EQ(dlg.GetButtons().size(), 3u);
  EXPECT_EQ(dlg.GetIcons().size(), 1u);
  EXPECT_EQ(dlg.GetSliders().size(), 1u);

  // Without children the dialog stays unprepared, also after painting.
  CDialogEx empty(101, nullptr, TRUE);
  ASSERT_TRUE(empty.Create(101));
  EXPECT_FALSE(empty.IsPrepared());
  // grab() renders the widget and so sends it through its paint code without showing it.
  empty.grab();
  EXPECT_FALSE(empty.IsPrepared());
}

// The colours follow the order of the buttons, not their ids: with {2, 1} Cancel gets red and OK
// green. A button whose id is not standard is passed over without using up a colour, so {1000, 1,
// 2} gives none, red, green.
TEST(CDialogEx, EnableAutoIRGivesTheFirstTwoStandardButtonsRedAndGreen) {
  using T = CButtonEx::IRButtonType;
  const T n = CButtonEx::irNone, r = CButtonEx::irRed, g = CButtonEx::irGreen;
  struct Case {
    const char* name;
    std::vector<int> ids;
    BOOL ir;
    // When set, EnableAutoIR is called after Create on a dialog made with the remote off, so the
    // colours must also be given to buttons already converted.
    bool byHand;
    std::vector<T> want;
  } cases[] = {
      {"OK Cancel Retry", {1, 2, 4}, TRUE, false, {r, g, n}},
      {"remote off", {1, 2, 4}, FALSE, false, {n, n, n}},
      {"remote off, by hand", {1, 2, 4}, FALSE, true, {r, g, n}},
      {"Cancel first", {2, 1}, TRUE, false, {r, g}},
      {"1000 then 1 and 2", {1000, 1, 2}, TRUE, false, {n, r, g}},
      {"Yes No Cancel", {6, 7, 2}, TRUE, false, {r, g, n}},
      {"Help is not standard", {9, 5}, TRUE, false, {n, r}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogTemplate tpl{110, kPopup, 200, 40, "IR", {}};
    // Buttons start at 4, 54 and 104 and are 45 wide, which leaves 5 units between them and keeps
    // three of them inside the width of 200.
    for (std::size_t i = 0; i < c.ids.size(); ++i)
      tpl.items.push_back({c.ids[i], "Button", kCtl, "Button", short(4 + 50 * i), 10, 45, 14});
    // All passes use id 110, so Create must find the template registered last; the size check on
    // GetButtons would fail with a different one.
    RegisterDialogTemplates(&dlgtest::Module(), {&tpl});
    ResourceModuleScope scope(&dlgtest::Module());
    CDialogEx dlg(110, nullptr, c.ir);
    ASSERT_TRUE(dlg.Create(110));
    if (c.byHand) dlg.EnableAutoIR();
    ASSERT_EQ(dlg.GetButtons().size(), c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(dlg.GetButtons()[i]->GetIRButtonType(), c.want[i]) << "button " << c.ids[i];
  }
  UnregisterDialogTemplates(&dlgtest::Module());
}

// Calls OnCtlColor directly with a painter on a scratch image and checks both results: the brush
// returned and the background mode left on the painter.
TEST(CDialogEx, ControlColoursFollowTheDialogRules) {
  Registered reg;
  CDialogEx dlg(100, nullptr, FALSE);
  ASSERT_TRUE(dlg.Create(100));
  QBrush* bg = QelGetBackGndBrush();
  struct Case {
    const char* name;
    int id;  // 0: the dialog itself
    UINT kind;
    QBrush* brush;
    Qt::BGMode mode;
  } cases[] = {
      {"push button", 1, CTLCOLOR_BTN, bg, Qt::TransparentMode},
      {"dialog", 0, CTLCOLOR_DLG, bg, Qt::TransparentMode},
      {"scroll bar", 0, CTLCOLOR_SCROLLBAR, bg, Qt::TransparentMode},
      {"static text", 1000, CTLCOLOR_STATIC, HollowBrush(), Qt::TransparentMode},
      {"check box", 1001, CTLCOLOR_STATIC, bg, Qt::TransparentMode},
      {"slider keeps the mode", 1006, CTLCOLOR_STATIC, bg, Qt::OpaqueMode},
      {"edit", 1005, CTLCOLOR_EDIT, WhiteBrush(), Qt::OpaqueMode},
      {"list box", 0, CTLCOLOR_LISTBOX, WhiteBrush(), Qt::OpaqueMode},
      {"message box", 0, CTLCOLOR_MSGBOX, WhiteBrush(), Qt::OpaqueMode},
  };
  QImage img(4, 4, QImage::Format_RGB32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPainter dc(&img);
    // A new QPainter starts in transparent mode. Starting opaque makes the two outcomes distinct:
    // Transparent in the table means the call changed the mode, Opaque that it left it alone.
    dc.setBackgroundMode(Qt::OpaqueMode);
    QWidget* w = c.id ? dlg.GetDlgItem(c.id) : &dlg;
    EXPECT_EQ(dlg.OnCtlColor(&dc, w, c.kind), c.brush);
    EXPECT_EQ(dc.backgroundMode(), c.mode);
  }
  // The rule on the dialog's own style: low five bits 3 make statics opaque.
  SetWindowStyle(&dlg, kPopup | 3);
  // This painter is left in its initial transparent mode, so finding it opaque afterwards proves
  // that OnCtlColor set the mode itself.
  QPainter dc(&img);
  EXPECT_EQ(dlg.OnCtlColor(&dc, dlg.GetDlgItem(1000), CTLCOLOR_STATIC), bg);
  EXPECT_EQ(dc.backgroundMode(), Qt::OpaqueMode);
}

// Draws the expected background separately and compares single pixels with a grab of the dialog.
// They agree inside a control only if the tiling runs on beneath it from the dialog's top left
// corner, not from the control's own.
TEST(CDialogEx, TextureShowsThroughStaticsAndCheckBoxes) {
  Registered reg;
  CDialogEx dlg(100, nullptr, FALSE);
  ASSERT_TRUE(dlg.Create(100));
  // Both images are in RGB32, so their pixel values can be compared directly.
  const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage texture(dlg.size(), QImage::Format_RGB32);
  {
    QPainter p(&texture);
    QelGetLightDIB()->BitBltTile(&p, texture.rect());
  }
  ASSERT_FALSE(texture.isNull());
  // Points inside controls where they draw nothing of their own.
  for (int id : {1000, 1001, 1003}) {
    SCOPED_TRACE(id);
    const QRect r = dlg.GetDlgItem(id)->geometry();
    // Near the bottom right corner, two pixels in and one up, beyond the end of the label's text.
    const QPoint p(r.right() - 2, r.bottom() - 1);
    EXPECT_EQ(shot.pixel(p), texture.pixel(p));
  }
  // A plain point of the dialog, and the edit field is white.
  EXPECT_EQ(shot.pixel(2, shot.height() - 3), texture.pixel(2, shot.height() - 3));
  const QRect edit = dlg.GetDlgItem(1005)->geometry();
  EXPECT_EQ(QColor(shot.pixel(edit.center())), QColor(Qt::white));
}

// Grabs the dialog with each control enabled and then disabled, and compares the pixels of its
// text area with the bare texture at the same place. The face is not one flat colour, so contrast
// is always taken against the pixel directly behind.
TEST(CDialogEx, DisabledTextsOnTheFaceStayReadableAndApartFromEnabledOnes) {
  Registered reg;
  CDialogEx dlg(100, nullptr, FALSE);
  ASSERT_TRUE(dlg.Create(100));
  QImage face(dlg.size(), QImage::Format_RGB32);
  {
    QPainter p(&face);
    QelGetLightDIB()->BitBltTile(&p, face.rect());
  }
  // The group box has id -1, so it is found by its type.
  auto* group = dlg.findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  // Where each control draws its text, in the dialog: the label beside a box or
  // disc, the title in a group box's top line, a static's whole rectangle.
  const auto textArea = [&](QWidget* w) {
    QRect r = w->rect();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // The style works out the label's place from the option, so this leaves out the box or disc,
      // whose dark outline would otherwise count as text.
      QStyleOptionButton opt;
      opt.initFrom(button);
      opt.text = button->text();
      r = button->style()->subElementRect(
          qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
          &opt, button);
    } else if (w == group) {
      r = QRect(8, 0, w->fontMetrics().horizontalAdvance(group->title()), w->fontMetrics().height());
    }
    // Control coordinates become dialog coordinates, the ones that the grabs and the face image
    // use.
    return r.translated(w->mapTo(&dlg, QPoint()));
  };
  // The pixel of the text that stands out most from the face behind it.
  const auto strongest = [&](const QImage& shot, const QRect& area) {
    // Starts with the face's own colour, so an area without any text gives back the background and
    // fails the check for black.
    QRgb best = face.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (Contrast(shot.pixel(x, y), face.pixel(x, y)) > Contrast(best, face.pixel(x, y)))
          best = shot.pixel(x, y);
    // The answer is a colour, not a ratio, so it can be compared with black; the next helper gives
    // the ratio against the face.
    return best;
  };
  const auto contrast = [&](const QImage& shot, const QRect& area) {
    double most = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        most = std::max(most, Contrast(shot.pixel(x, y), face.pixel(x, y)));
    return most;
  };
  const struct {
    const char* what;
    QWidget* control;
  } cases[] = {{"check box", dlg.GetDlgItem(1001)},
               {"radio button", dlg.GetDlgItem(1003)},
               {"group box", group},
               {"static text", dlg.GetDlgItem(1000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.control, nullptr);
    const QRect area = textArea(c.control);
    // Enabled comes first within the same pass, so both grabs cover the same area and differ by
    // the control's state.
    c.control->setEnabled(true);
    const QImage enabled = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(Contrast(strongest(enabled, area), qRgb(0, 0, 0)), 1.1) << "an enabled text stays black";
    c.control->setEnabled(false);
    const QImage disabled = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Readable across a room: at least the contrast asked of body text.
    EXPECT_GE(contrast(disabled, area), 4.5);
    // And still not the enabled colour.
    EXPECT_GE(Contrast(strongest(disabled, area), qRgb(0, 0, 0)), 1.8);
  }
}

// Each run is driven from inside the modal loop. OK, Cancel and closing the window are handled
// without OnCommand, so command stays 0; a different button goes through OnCommand and ends the
// dialog there.
TEST(CDialogEx, ModalRunsEndWithThePlatformCodes) {
  Registered reg;
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    int result;
    int command;
  } cases[] = {
      {"Return presses the default button", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
       IDOK, 0},
      {"Escape cancels", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL, 0},
      {"Cancel button",
       [](QWidget* w) { QTest::mouseClick(GetDlgItem(w, IDCANCEL), Qt::LeftButton); }, IDCANCEL, 0},
      {"closing the window", [](QWidget* w) { w->close(); }, IDCANCEL, 0},
      {"another button is a command",
       [](QWidget* w) { QTest::mouseClick(GetDlgItem(w, IDRETRY), Qt::LeftButton); }, IDRETRY,
       IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeDialog dlg(100, nullptr, TRUE);
    // Must be set before DoModal, which does not return until the dialog ends; the timer then
    // fires within its loop.
    dlgtest::WhenModal(c.act);
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.command, c.command);
    EXPECT_FALSE(dlg.isVisible());
  }
  // Return with the default button disabled does nothing; Escape still cancels.
  ProbeDialog dlg(100, nullptr, FALSE);
  dlgtest::WhenModal([](QWidget* w) {
    // Return has to leave the window open here. The Escape that follows ends the run, so the
    // answer IDCANCEL also shows that Return did not end it with IDOK.
    GetDlgItem(w, IDOK)->setEnabled(false);
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);

  // No template is registered under 999, so there is no window and no loop to act on: DoModal
  // returns -1 at once.
  CDialogEx missing(999, nullptr, FALSE);
  EXPECT_EQ(missing.DoModal(), -1);
}

// The dialog stays visible throughout and only loses and regains activation, so the blips must
// follow the active state and not visibility.
TEST(CDialogEx, BlipsAreShownOnlyWhileTheDialogIsActive) {
  Registered reg;
  CDialogEx dlg(100, nullptr, TRUE);
  ASSERT_TRUE(dlg.Create(100));
  QWidget other;
  other.resize(50, 50);
  dlg.show();
  dlg.activateWindow();
  // Activation arrives through the window system's events, so the state of the buttons is read
  // only after waiting for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  for (CButtonEx* b : dlg.GetButtons()) EXPECT_TRUE(b->AreBlipsShown());
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  for (CButtonEx* b : dlg.GetButtons()) EXPECT_FALSE(b->AreBlipsShown());
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  for (CButtonEx* b : dlg.GetButtons()) EXPECT_TRUE(b->AreBlipsShown());
}

TEST(CDialogEx, AutoDeleteEndsTheObjectWithItsWindow) {
  Registered reg;
  // The count is shared by all buttons in the process. It has to be 0 at the start, or the later
  // checks for 3 and 0 would measure leftovers of other tests.
  ASSERT_EQ(CButtonEx::m_UseCount, 0u);
  bool deleted = false;
  auto* modeless = new ProbeDialog(100, nullptr, FALSE);
  modeless->deleted = &deleted;
  modeless->SetAutoDelete();
  ASSERT_TRUE(modeless->Create(100));
  // One for each of the sample's push buttons: OK, Cancel and Retry.
  EXPECT_EQ(CButtonEx::m_UseCount, 3u);
  // The object is gone when this returns, so modeless must not be used again; only the flag and
  // the button count are read.
  modeless->DestroyWindow();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);

  deleted = false;
  auto* modal = new ProbeDialog(100, nullptr, FALSE);
  modal->deleted = &deleted;
  modal->SetAutoDelete();
  dlgtest::WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  // DoModal still has to deliver its answer although the object deletes itself at the end of the
  // run.
  EXPECT_EQ(modal->DoModal(), IDOK);
  EXPECT_TRUE(deleted);

  // Attached to a dialog it did not make: it goes when that window goes.
  auto* window = new QDialog;
  auto* button = new QPushButton("OK", window);
  SetDlgCtrlID(button, IDOK);
  // Template id 0 stands for no template: the window comes from CreateFromHWND, which also walks
  // its buttons. The only one has id IDOK and the remote is on, so it turns red.
  auto* attached = new ProbeDialog(0u, nullptr, TRUE);
  deleted = false;
  attached->deleted = &deleted;
  attached->SetAutoDelete();
  ASSERT_TRUE(attached->CreateFromHWND(window));
  ASSERT_EQ(attached->GetButtons().size(), 1u);
  EXPECT_EQ(attached->GetButtons()[0]->GetIRButtonType(), CButtonEx::irRed);
  // Deleting the foreign window must take the attached object and its button wrapper along, which
  // brings the count back to 0.
  delete window;
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);
}

// The dialog is destroyed while its own DoModal is still on the stack. The call must therefore
// leave its loop and return IDCANCEL without using members after that point; the test itself reads
// only the flag afterwards.
TEST(CDialogEx, DeletedWithItsParentDuringAModalRunAnswersCancel) {
  Registered reg;
  auto* parent = new QWidget;
  parent->resize(100, 100);
  parent->show();
  bool deleted = false;
  // No SetAutoDelete here: the dialog is a child of parent, and Qt deletes children with their
  // parent.
  auto* dlg = new ProbeDialog(100, parent, TRUE);
  dlg->deleted = &deleted;
  dlgtest::WhenModal([&](QWidget*) { delete parent; });
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);
}

TEST(CDialogEx, ReturnAndEscapeInAChildDialogEndTheDialogAroundIt) {
  Registered reg;
  const DialogTemplate page{104, WS_CHILD | WS_VISIBLE | DS_CONTROL, 100, 40, "Page",
                            {{1060, "Edit", kCtl | WS_BORDER | WS_TABSTOP, "", 4, 4, 80, 12}}};
  // Adds to the module's templates, and 100 must remain findable beside 104, because the host is
  // made from it afterwards.
  RegisterDialogTemplates(&dlgtest::Module(), {&page});
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    ProbeDialog host(100, nullptr, FALSE);
    // Declared after host so that it is destroyed first and leaves the host's list of children. In
    // the other order the host would try to delete an object on the stack.
    CDialogEx child(0u, nullptr, FALSE);
    bool childShown = false;
    dlgtest::WhenModal([&](QWidget* w) {
      ASSERT_TRUE(child.Create(104, w));
      QWidget* edit = child.GetDlgItem(1060);
      edit->setFocus();
      QTest::keyClick(edit, key);
      // isVisibleTo asks whether the child would show if w did, so it still answers true once the
      // key has hidden the host, unless the child itself was hidden.
      childShown = child.isVisibleTo(w);
      // Ends the run if the key did not, so the test fails or finishes instead of hanging.
      if (w->isVisible()) w->close();
    });
    EXPECT_EQ(host.DoModal(), key == Qt::Key_Return ? IDOK : IDCANCEL);
    EXPECT_TRUE(childShown);  // the page itself stays
  }
  UnregisterDialogTemplates(&dlgtest::Module());
}

TEST(CDialogEx, ChildTemplateMakesAWindowInsideItsParent) {
  const DialogTemplate page{103,    WS_CHILD | WS_VISIBLE | DS_CONTROL,
                            100,    40,
                            "Page", {{1000, "Button", kCtl, "&Browse...", 4, 4, 50, 14}}};
  RegisterDialogTemplates(&dlgtest::Module(), {&page});
  ResourceModuleScope scope(&dlgtest::Module());
  // A template id may be given as text with or without the leading #; both must lead to template
  // 103.
  for (const QString& name : {QStringLiteral("#103"), QStringLiteral("103")}) {
    SCOPED_TRACE(name.toStdString());
    QWidget host;
    // Declared after host for the same reason of ownership: it must be gone before its parent is
    // destroyed.
    CDialogEx dlg(0u, nullptr, FALSE);
    ASSERT_TRUE(dlg.Create(name, &host));
    EXPECT_FALSE(dlg.isWindow());
    EXPECT_EQ(dlg.parentWidget(), &host);
    // The host is never shown, so plain isVisible would be false; this checks that WS_VISIBLE was
    // applied to the child.
    EXPECT_TRUE(dlg.isVisibleTo(&host));
    EXPECT_EQ(dlg.size(), MapDialogRect(QRect(0, 0, 100, 40), DialogBaseUnitsOf(&dlg)).size());
    ASSERT_EQ(dlg.GetButtons().size(), 1u);
    EXPECT_EQ(dlg.GetButtons()[0]->GetIRButtonType(), CButtonEx::irNone);  // not a standard id
  }
  CDialogEx bad(0u, nullptr, FALSE);
  // "Page" is the caption of template 103, not its name, and a caption does not find a template:
  // Create must return FALSE.
  EXPECT_FALSE(bad.Create(QStringLiteral("Page")));
  UnregisterDialogTemplates(&dlgtest::Module());
}
