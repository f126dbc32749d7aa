// The button bar's page arrows on the program's own frame with its real views: each
// page move, by a click on an arrow or by the remote's "," and ".", leaves both
// arrows drawn as their commands say, with no repaint in between, so the next click
// on an arrow that has just become enabled pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/programframe.h"
#include "app/vlplayapp.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "mainwnd/buttonbar.h"
#include "mainwnd/mainframe.h"
#include "viewbase/dibbutton.h"

namespace {

class PageButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ten programs in the first category (its pages of four start at 0, 4 and 8),
    // thirty in the second (several pages of the all-titles grid).
    std::vector<cattest::Row> rows;
    for (int i = 0; i < 40; ++i)
      rows.emplace_back(QStringLiteral("Title %1").arg(i, 2, 10, QChar('0')), "Pub", i < 10 ? 0 : 1, 1);
    cattest::MakeCatalogue(rows);
    app = std::make_unique<CVlplayApp>(CFrameHooks{}, QStringList{QStringLiteral("vlplay")});
    app->RemotePresent = TRUE;  // no companion to look for
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    const CFrameHooks hooks = MakeProgramFrameHooks();
    frame.reset(qobject_cast<CMainFrame*>(hooks.createFrame(*app, *doc)));
    ASSERT_NE(frame, nullptr);
    hooks.showFrame(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QApplication::processEvents();
  }
  void TearDown() override {
    frame.reset();
    doc.reset();
    app.reset();
  }

  // The arrows as they are drawn now: enabled or not, without asking the commands.
  std::pair<bool, bool> Arrows() {
    return {frame->GetButtonBar().GetButton(0)->isEnabled(),
            frame->GetButtonBar().GetButton(3)->isEnabled()};
  }
  void Click(int slot) {
    QTest::mouseClick(frame->GetButtonBar().GetButton(slot), Qt::LeftButton);
    QApplication::processEvents();
  }
  void Key(char c) {
    QWidget* view = frame->GetView(frame->GetActiveViewType())->Window();
    QTest::keyClick(view, c);
    QApplication::processEvents();
  }

  std::unique_ptr<CVlplayApp> app;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(PageButtonsTest, TheArrowsFollowEveryPageMoveInBothViews) {
  // Each row: a move (a click on an arrow, or its key) and the arrows (previous,
  // next) it must leave.
  enum Move { kClickPrev, kClickNext, kKeyPrev, kKeyNext };
  struct Step {
    Move move;
    bool prev, next;
  };
  const Step steps[] = {{kClickNext, true, true},  {kKeyNext, true, false},
                        {kClickNext, true, false},  // at the end: nothing moves
                        {kClickPrev, true, true},  {kKeyPrev, false, true},
                        {kKeyNext, true, true},    {kKeyPrev, false, true},
                        {kClickPrev, false, true}};

  // The programs view of the first category: three pages.
  frame->OpenCategory(0);
  QApplication::processEvents();
  ASSERT_EQ(frame->GetActiveViewType(), 2);
  EXPECT_EQ(Arrows(), std::make_pair(false, true)) << "the first page";
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++);
    switch (s.move) {
      case kClickPrev: Click(0); break;
      case kClickNext: Click(3); break;
      case kKeyPrev: Key(','); break;
      case kKeyNext: Key('.'); break;
    }
    EXPECT_EQ(Arrows(), std::make_pair(s.prev, s.next));
  }

  // The all-titles view of the second category (thirty titles): page on with a click
  // until the end, back with the key.
  frame->ShowAllTitles();
  QApplication::processEvents();
  ASSERT_EQ(frame->GetActiveViewType(), 3);
  frame->SwitchView(3, 1);
  QApplication::processEvents();
  EXPECT_EQ(Arrows().first, false) << "the first page";
  ASSERT_TRUE(Arrows().second) << "thirty titles fill more than one page";
  int pages = 0;
  while (Arrows().second && pages < 40) {
    Click(3);
    ++pages;
    EXPECT_TRUE(Arrows().first) << "after a page on, the way back is open";
  }
  EXPECT_FALSE(Arrows().second) << "the last page";
  for (int i = 0; i < pages; ++i) {
    EXPECT_TRUE(Arrows().first);
    Key(',');
    EXPECT_TRUE(Arrows().second) << "after a page back, the way on is open";
  }
  EXPECT_EQ(Arrows(), std::make_pair(false, true)) << "back on the first page";
}

}  // namespace
