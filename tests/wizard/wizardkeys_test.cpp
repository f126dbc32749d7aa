// The wizard worked by the keyboard alone (the buttons' Alt letters, Tab, arrows,
// Enter and Space) and by the mouse alone (the boxes' drop-down lists). The pages take none of the remote's characters: the frame drops
// them while a modal dialog is open.
#include <QAbstractItemView>

#include "wizard_fixture.h"

using namespace wiztest;

namespace {

// A button's Alt letter. The button answers it as a click that it shows first:
// pressed now, released and clicked a moment later.
void Mnemonic(CWizardSheet* sheet, Qt::Key key) {
  Key(sheet, key, Qt::AltModifier);
  for (int i = 0; i < 100; ++i) {
    bool down = false;
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL}) down = down || sheet->GetButton(id)->isDown();
    if (!down) return;
    QTest::qWait(10);
  }
  ADD_FAILURE() << "a button stayed pressed";
}

// The sheet's focus widget after Tab presses until it is w (at most 20).
bool TabTo(CWizardSheet* sheet, QWidget* w) {
  for (int i = 0; i < 20 && sheet->focusWidget() != w; ++i) Key(sheet, Qt::Key_Tab);
  return sheet->focusWidget() == w;
}

TEST_F(WizardTest, TheKeyboardAloneInstallsATitle) {
  Open();
  CExecItem entry;
  std::vector<int> pages;
  QString titleAfterBack;
  int categoryAfterBack = -2;
  const int result = RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
    // The buttons' Alt letters work in the window in front, as the sheet is.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    Mnemonic(sheet, Qt::Key_N);  // "&Next >"
    pages.push_back(sheet->GetActiveIndex());
    // The publisher box has the focus: "All Titles", "Acme", "Bolt".
    ASSERT_EQ(sheet->focusWidget(), Combo(sheet, IDC_WIZARD_PUBLISHERS));
    Key(sheet, Qt::Key_Down);
    Key(sheet, Qt::Key_Down);
    ASSERT_TRUE(TabTo(sheet, List(sheet)));
    EXPECT_EQ(Texts(List(sheet)), QStringList({"Alpha Run", "Cave"}));
    Key(sheet, Qt::Key_Down);
    EXPECT_EQ(Selected(List(sheet)), QStringLiteral("Cave"));
    Mnemonic(sheet, Qt::Key_N);
    pages.push_back(sheet->GetActiveIndex());
    ASSERT_EQ(sheet->focusWidget(), Combo(sheet, IDC_WIZARD_CATEGORIES));
    Key(sheet, Qt::Key_End);
    Mnemonic(sheet, Qt::Key_B);  // "< &Back"
    pages.push_back(sheet->GetActiveIndex());
    titleAfterBack = Selected(List(sheet));
    Mnemonic(sheet, Qt::Key_N);
    categoryAfterBack = Combo(sheet, IDC_WIZARD_CATEGORIES)->currentIndex();
    Mnemonic(sheet, Qt::Key_N);
    pages.push_back(sheet->GetActiveIndex());
    Mnemonic(sheet, Qt::Key_N);
    pages.push_back(sheet->GetActiveIndex());
    Key(sheet, Qt::Key_Return);  // Finish is the default button of the last page
  });
  EXPECT_EQ(pages, std::vector<int>({1, 2, 1, 3, 4}));
  EXPECT_EQ(titleAfterBack, QStringLiteral("Cave"));
  EXPECT_EQ(categoryAfterBack, 3);
  EXPECT_EQ(result, ID_WIZFINISH);
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].path, QStringLiteral("E:\\BOLT\\CAVE.EXE"));
  EXPECT_EQ(Rows()[4], QStringLiteral("Cave|Bolt|3|1|5"));
}

// Return on every page presses Next, and Finish on the last: also on the sound page,
// whose "Settings..." button has the focus at first or after Tab.
TEST_F(WizardTest, ReturnOnEveryPagePressesNextOrFinish) {
  const QString bin = vltest::MakeTempDir("bin");
  const QString marker = vltest::TestRoot() + "/ran.txt";
  PathScope path(bin);
  FakeProgram(bin, "gnome-control-center", marker);
  for (bool focusOnPageButtons : {false, true}) {
    SCOPED_TRACE(focusOnPageButtons ? "page buttons focused" : "focus as the page gives it");
    Open();
    boxes.shown.clear();
    CExecItem entry;
    std::vector<int> pages;
    const int result = RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
      sheet->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
      for (int i = 0; i < 5; ++i) {
        pages.push_back(sheet->GetActiveIndex());
        if (sheet->GetActiveIndex() == 1) {  // a title must be chosen before Next: Bolt's "Cave"
          ChooseByKeys(Combo(sheet, IDC_WIZARD_PUBLISHERS), 2);
          ASSERT_TRUE(TabTo(sheet, List(sheet)));
          Key(sheet, Qt::Key_Down);
          ASSERT_EQ(Selected(List(sheet)), QStringLiteral("Cave"));
        }
        if (focusOnPageButtons) {
          for (QPushButton* b : sheet->GetActivePage()->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->isEnabled()) {
              ASSERT_TRUE(TabTo(sheet, b));
            }
          }
        } else {
          EXPECT_EQ(qobject_cast<QPushButton*>(sheet->focusWidget()) &&
                        sheet->focusWidget()->parentWidget() == sheet->GetActivePage(),
                    false)
              << "a page's own button does not get the focus when the page is shown";
        }
        Key(sheet, Qt::Key_Return);
        if (!sheet->isVisible()) break;
      }
      if (sheet->isVisible()) Click(sheet, IDCANCEL);  // a Return that did not go on
    });
    EXPECT_EQ(pages, std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the sound settings were not opened";
    doc.reset();
  }
}

// Cancel reached with Tab and pressed with Space, on the first and the last page.
TEST_F(WizardTest, CancelIsReachedByTabAndPressedBySpace) {
  for (int page : {0, 4}) {
    SCOPED_TRACE(page);
    Open();
    const QStringList before = Rows();
    runner.calls.clear();
    CExecItem entry;
    const int result = RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
      while (sheet->GetActiveIndex() < page) Click(sheet, ID_WIZNEXT);
      ASSERT_TRUE(TabTo(sheet, sheet->GetButton(IDCANCEL)));
      Key(sheet, Qt::Key_Space);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(Rows(), before);
    doc.reset();
  }
}

// Chooses a combo entry from its drop-down list with the mouse: a press opens the
// list, a click on the entry takes it. The list ignores a release that comes at once
// after it opened, as the end of the press that opened it.
void ChooseWithMouse(QComboBox* combo, int index) {
  QTest::mousePress(combo, Qt::LeftButton);
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(view->window()->isVisible()) << "the press opens the list";
  const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
  QTest::mouseMove(view->viewport(), at);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  EXPECT_FALSE(view->window()->isVisible()) << "the click closes the list";
}

// The mouse alone: the publisher and the category from the boxes' lists.
TEST_F(WizardTest, TheMouseAloneInstallsATitle) {
  Open();
  CExecItem entry;
  QStringList titles;
  const int result = RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
    Click(sheet, ID_WIZNEXT);
    ChooseWithMouse(Combo(sheet, IDC_WIZARD_PUBLISHERS), 2);
    EXPECT_EQ(Combo(sheet, IDC_WIZARD_PUBLISHERS)->currentText(), QStringLiteral("Bolt"));
    titles = Texts(List(sheet));
    ClickTitle(sheet, "Cave");
    Click(sheet, ID_WIZNEXT);
    ChooseWithMouse(Combo(sheet, IDC_WIZARD_CATEGORIES), 2);
    while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(titles, QStringList({"Alpha Run", "Cave"}));
  EXPECT_EQ(result, ID_WIZFINISH);
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].path, QStringLiteral("E:\\BOLT\\CAVE.EXE"));
  EXPECT_EQ(Rows()[4], QStringLiteral("Cave|Bolt|2|1|5"));
}

}  // namespace
