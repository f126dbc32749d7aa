// CPropertySheetEx and CPropertyPageEx: the sheet's buttons and blips, pages made when
// first shown, the tab control around the current page, and the modal run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "dialogs_support.h"
#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/propsheetex.h"

using namespace tessel41;

namespace {

constexpr DWORD kCtl = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;

// The page constructors refer to templates by their first number, here 200, and the caption
// becomes the tab's label.
const DialogTemplate kGeneral{
    200,
    kPage,
    212,
    120,
    "General",
    {{-1, "Static", kCtl, "&Title:", 7, 10, 40, 8},
     {1010, "Edit", kCtl | WS_BORDER | WS_TABSTOP, "", 50, 8, 150, 12},
     {1011, "Button", kCtl | BS_AUTOCHECKBOX | WS_TABSTOP, "&Installed", 50, 28, 80, 10}}};
// Holds one button and one trackbar, so the page test can check both what gets attached to a page
// button and what the page lists as sliders.
const DialogTemplate kPicture{201,
                              kPage,
                              212,
                              120,
                              "Picture",
                              {{1040, "Button", kCtl | WS_TABSTOP, "&Browse...", 150, 8, 50, 14},
                               {1041, "msctls_trackbar32", kCtl | WS_TABSTOP, "", 7, 30, 150, 15}}};
// Deliberately smaller than the other two, 160 by 70 against 212 by 120, so that turning to it
// must shrink the tab control.
const DialogTemplate kInstall{
    202,       kPage,
    160,       70,
    "Install", {{1050, "Button", kCtl | BS_AUTOCHECKBOX | WS_TABSTOP, "Installed", 7, 8, 80, 10}}};

// Has to exist before a sheet or page is used and stay alive for the whole test. The templates are
// handed over by address, which works because they are namespace constants that outlive every
// test.
struct Registered {
  Registered() {
    RegisterDialogTemplates(&dlgtest::Module(), {&kGeneral, &kPicture, &kInstall});
    const_cast<platform::Module&>(dlgtest::Module()).AddStrings({{300, "Program Properties"}});
  }
  // Member initialisers run before the constructor body, so the module is already current when the
  // templates and the string are registered.
  ResourceModuleScope scope{&dlgtest::Module()};
};

// The pages belong to the test and not to the sheet. Declare them before the sheet, so that the
// sheet is destroyed first.
struct Pages {
  CPropertyPageEx general{&dlgtest::Module(), 200};
  CPropertyPageEx picture{&dlgtest::Module(), 201};
  CPropertyPageEx install{&dlgtest::Module(), 202};
  // The order fixes the indices the tests use: general is 0, picture 1 and install 2.
  void AddTo(CPropertySheetEx* sheet) {
    sheet->AddPage(&general);
    sheet->AddPage(&picture);
    sheet->AddPage(&install);
  }
};

CButtonEx* AttachedButton(QWidget* w) { return dynamic_cast<CButtonEx*>(GetAttachedObject(w)); }

// Refuses to be left until allowed.
class StickyPage : public CPropertyPageEx {
 public:
  using CPropertyPageEx::CPropertyPageEx;
  bool allow = false;
  // FALSE refuses to let the page be left; the test flips allow while the sheet is open.
  BOOL OnKillActive() override { return allow; }
};

}  // namespace

TEST(CPropertySheetEx, ButtonsCarryOKRedCancelGreenHelpYellowAndThereIsNoApply) {
  Registered reg;
  const CButtonEx::IRButtonType n = CButtonEx::irNone;
  struct Case {
    const char* name;
    // A factory, because the cases use different constructors and each sheet must be made after
    // the registration above.
    std::function<CPropertySheetEx*()> make;
    CButtonEx::IRButtonType ok, cancel, help;
  } cases[] = {
      {"caption id, remote on",
       [] { return new CPropertySheetEx(&dlgtest::Module(), 300u, nullptr, TRUE); },
       CButtonEx::irRed, CButtonEx::irGreen, CButtonEx::irYellow},
      {"caption text, remote on",
       [] {
         return new CPropertySheetEx(&dlgtest::Module(), QStringLiteral("Program Properties"),
                                     nullptr, TRUE);
       },
       CButtonEx::irRed, CButtonEx::irGreen, CButtonEx::irYellow},
      {"caption id, remote off",
       [] { return new CPropertySheetEx(&dlgtest::Module(), 300u, nullptr, FALSE); }, n, n, n},
      {"ignored ids",
       [] { return new CPropertySheetEx(&dlgtest::Module(), 7u, 8u, 300u, nullptr); }, n, n, n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages;
    // Declared after pages, so the sheet is destroyed before them.
    std::unique_ptr<CPropertySheetEx> sheet(c.make());
    pages.AddTo(sheet.get());
    ASSERT_TRUE(sheet->Create());
    EXPECT_EQ(sheet->windowTitle(), "Program Properties");
    // No Apply button, and a Help button (below).
    EXPECT_EQ(GetDlgItem(sheet.get(), ID_APPLY_NOW), nullptr);
    const std::pair<int, CButtonEx::IRButtonType> want[] = {
        {IDOK, c.ok}, {IDCANCEL, c.cancel}, {IDHELP, c.help}};
    for (const auto& [id, type] : want) {
      CButtonEx* b = AttachedButton(GetDlgItem(sheet.get(), id));
      ASSERT_NE(b, nullptr) << id;
      EXPECT_EQ(b->GetIRButtonType(), type) << id;
    }
    // Together with the three lookups above, this rules out any further button.
    EXPECT_EQ(sheet->GetButtons().size(), 3u);
  }
}

TEST(CPropertySheetEx, PagesAreMadeWhenShownAndTheTabWrapsTheCurrentPage) {
  Registered reg;
  Pages pages;
  CPropertySheetEx sheet(&dlgtest::Module(), 300u, nullptr, TRUE);
  pages.AddTo(&sheet);
  ASSERT_TRUE(sheet.Create());
  QTabBar* tab = sheet.GetTabControl();
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->count(), 3);
  EXPECT_EQ(tab->tabText(0), "   General");  // padded once for the skinned labels
  EXPECT_EQ(tab->tabText(2), "   Install");
  // Create makes only the first page; the others wait until their tab is chosen.
  EXPECT_TRUE(pages.general.IsCreated());
  EXPECT_FALSE(pages.picture.IsCreated());
  EXPECT_TRUE(pages.general.isVisible());
  // The page has to start at or below the row of tabs, not underneath it.
  EXPECT_GE(pages.general.y(), tab->y() + sheet.GetTabCtrlEx().TabsBottom());

  // A real click on the second tab, so the path from the tab bar to the page change is tested as
  // well.
  QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(1).center());
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  ASSERT_TRUE(pages.picture.IsCreated());
  EXPECT_FALSE(pages.general.isVisible());
  // Page buttons get no blips, whatever the sheet's remote setting; trackbars are noted.
  CButtonEx* browse = AttachedButton(pages.picture.GetDlgItem(1040));
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->GetIRButtonType(), CButtonEx::irNone);
  ASSERT_EQ(pages.picture.GetSliders().size(), 1u);

  // The smaller page: the tab control shrinks around it, and grows back.
  const QRect full = tab->geometry();
  ASSERT_TRUE(sheet.SetActivePage(2));
  // AdjustRect with TRUE grows a page rectangle into that of the tab control around it, so the
  // expected geometry is derived from the page and not written as fixed numbers.
  QRect around = pages.install.geometry();
  sheet.GetTabCtrlEx().AdjustRect(TRUE, &around);
  EXPECT_EQ(tab->geometry(), around);
  EXPECT_LT(tab->width(), full.width());
  ASSERT_TRUE(sheet.SetActivePage(0));
  EXPECT_EQ(tab->geometry(), full);
  // The keyboard turns the pages, both ways round.
  QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  // From index 1 the first Page Up goes to 0 and the second wraps round to 2.
  QTest::keyClick(&sheet, Qt::Key_PageUp, Qt::ControlModifier);
  QTest::keyClick(&sheet, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  ASSERT_TRUE(sheet.SetActivePage(0));
  // The sheet holds the tab control and its buttons.
  EXPECT_TRUE(sheet.rect().contains(full));
  EXPECT_TRUE(sheet.rect().contains(GetDlgItem(&sheet, IDHELP)->geometry()));
}

TEST(CPropertySheetEx, ModalRunEndsWithOKOrCancel) {
  Registered reg;
  struct Case {
    const char* name;
    Qt::Key key;
    int result;
  } cases[] = {{"Return", Qt::Key_Return, IDOK}, {"Escape", Qt::Key_Escape, IDCANCEL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages;
    CPropertySheetEx sheet(&dlgtest::Module(), 300u, nullptr, TRUE);
    pages.AddTo(&sheet);
    // Set up before DoModal, which blocks until the key ends the run.
    dlgtest::WhenModal([&](QWidget* w) { QTest::keyClick(w, c.key); });
    EXPECT_EQ(sheet.DoModal(), c.result);
  }
  // A page that does not let go keeps the sheet open on OK.
  StickyPage sticky(&dlgtest::Module(), 200);
  CPropertySheetEx sheet(&dlgtest::Module(), 300u, nullptr, FALSE);
  sheet.AddPage(&sticky);
  dlgtest::WhenModal([&](QWidget* w) {
    // This click must be refused, because OnKillActive still returns FALSE; the second one, after
    // allow is set, ends the run.
    QTest::mouseClick(GetDlgItem(w, IDOK), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    sticky.allow = true;
    QTest::mouseClick(GetDlgItem(w, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST(CPropertySheetEx, BlipsAreShownOnlyWhileTheSheetIsActive) {
  Registered reg;
  Pages pages;
  CPropertySheetEx sheet(&dlgtest::Module(), 300u, nullptr, TRUE);
  pages.AddTo(&sheet);
  ASSERT_TRUE(sheet.Create());
  QWidget other;
  other.resize(50, 50);
  sheet.activateWindow();
  // Activation arrives through the event loop, so the blips may be checked only after the wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  for (CButtonEx* b : sheet.GetButtons()) EXPECT_TRUE(b->AreBlipsShown());
  // Shown only now, so that it could not take activation from the sheet during the first check.
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  for (CButtonEx* b : sheet.GetButtons()) EXPECT_FALSE(b->AreBlipsShown());
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  for (CButtonEx* b : sheet.GetButtons()) EXPECT_TRUE(b->AreBlipsShown());
}

TEST(CPropertySheetEx, DeletedWithItsParentDuringAModalRunAnswersCancel) {
  Registered reg;
  Pages pages;  // the caller's: they outlive the sheet
  auto* parent = new QWidget;
  parent->resize(100, 100);
  parent->show();
  // On the heap because the parent owns it: deleting the parent deletes the sheet too.
  auto* sheet = new CPropertySheetEx(&dlgtest::Module(), 300u, parent, TRUE);
  pages.AddTo(sheet);
  dlgtest::WhenModal([&](QWidget*) { delete parent; });
  // DoModal has to return normally although its own object was destroyed during the run. The sheet
  // pointer is dangling from here on and must not be used again.
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  // The sheet must let go of its pages before it dies. A page still parented to it would be
  // deleted by Qt, although it is a member of a local object.
  EXPECT_EQ(pages.general.parentWidget(), nullptr);
  EXPECT_EQ(CButtonEx::m_UseCount, 0u);
}

TEST(CPropertySheetEx, ButtonCaptionsStandClearOfTheirDiscs) {
  Registered reg;
  Pages pages;
  CPropertySheetEx sheet(&dlgtest::Module(), 300u, nullptr, TRUE);
  pages.AddTo(&sheet);
  ASSERT_TRUE(sheet.Create());
  // Blips are shown only while the sheet is active, so it is activated before the captions are
  // measured against the discs.
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  int width = -1;
  for (int id : {IDOK, IDCANCEL, IDHELP}) {
    SCOPED_TRACE(id);
    QWidget* button = GetDlgItem(&sheet, id);
    CButtonEx* b = AttachedButton(button);
    ASSERT_NE(b, nullptr);
    // The first button sets the reference width; -1 marks that none has been taken yet.
    if (width < 0) width = button->width();
    EXPECT_EQ(button->width(), width);  // one size for all
    dlgtest::ExpectCaptionClearOfDisc(b);
  }
}
