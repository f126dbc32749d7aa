// The television mode: the factor and the default for screens of every common size,
// and the frame's window in the mode (full screen, the frame area in the middle,
// the dark brown border that takes no clicks, F11).
#include <QScreen>
#include <QTest>

#include "frame_support.h"
#include "mainwnd/tvscale.h"

using frametest::FrameTest;
namespace tv = vlplay::tv;

TEST(TvScale, FactorAndDefaultForEachScreen) {
  struct Case {
    QSize screen;
    int factor;
    bool byDefault;
  } cases[] = {
      {{1024, 768}, 1, false},
      {{1280, 720}, 1, false},    // wide enough for 2, not high enough
      {{1272, 900}, 2, true},     // exactly twice
      {{1271, 900}, 1, false},    // one pixel short
      {{1366, 768}, 1, false},
      {{1920, 1080}, 2, true},    // the height decides: 1080 / 450
      {{2560, 1440}, 3, true},
      {{3840, 2160}, 4, true},
      {{7680, 4320}, 9, true},
      {{1080, 1920}, 1, false},   // portrait: the width decides
      {{2160, 3840}, 3, true},
      {{600, 400}, 1, false},     // smaller than the frame: still 1
      {{0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
    EXPECT_EQ(tv::ScaleFactor(c.screen), c.factor);
    EXPECT_EQ(tv::OnByDefault(c.screen), c.byDefault);
    // The frame scaled by the factor fits on the screen (whenever it fits at all).
    if (c.screen.width() >= 636 && c.screen.height() >= 450) {
      EXPECT_LE(636 * c.factor, c.screen.width());
      EXPECT_LE(450 * c.factor, c.screen.height());
      EXPECT_TRUE(636 * (c.factor + 1) > c.screen.width() || 450 * (c.factor + 1) > c.screen.height());
    }
  }
}

TEST(TvScale, StoredChoiceOverridesTheScreen) {
  struct Case {
    int stored;
    QSize screen;
    bool on;
  } cases[] = {
      {tv::kModeByScreen, {1920, 1080}, true}, {tv::kModeByScreen, {1280, 720}, false},
      {tv::kModeOff, {3840, 2160}, false},     {tv::kModeOn, {1024, 768}, true},
      {7, {1920, 1080}, true},                 {7, {1024, 768}, false},  // not a choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.screen.width() << "x" << c.screen.height());
    EXPECT_EQ(tv::IsOn(c.stored, c.screen), c.on);
  }
}

TEST_F(FrameTest, TvModeCentresTheFrameInABrownBorderThatTakesNoClicks) {
  RegisterRecordingViews();
  CreateAndShow();
  frame->SetTvMode(TRUE);
  QApplication::processEvents();
  EXPECT_TRUE(frame->isFullScreen());
  EXPECT_EQ(frame->size(), frame->screen()->size());
  // The test screen leaves room on every side.
  const QSize size = frame->size();
  ASSERT_GT(size.width(), 636 + 2);
  ASSERT_GT(size.height(), 450 + 2);
  const QRect area(QPoint((size.width() - 636) / 2, (size.height() - 450) / 2), QSize(636, 450));
  EXPECT_EQ(frame->FrameArea(), area);
  EXPECT_EQ(frame->GetTitleBar().geometry(), QRect(area.topLeft(), QSize(636, 43)));
  EXPECT_EQ(frame->GetButtonBar().geometry(), QRect(area.left(), area.bottom() + 1 - 43, 636, 43));
  EXPECT_EQ(frame->GetActiveView()->Window()->geometry(),
            QRect(area.left(), area.top() + 43, 636, 450 - 86));

  const QImage shot = frame->grab().toImage();
  const QRgb brown = CMainFrame::TvBorderColor().rgb();
  EXPECT_EQ(brown & 0xffffff, 0x2a1f00u) << "the product's dark edge colour";
  const QPoint outside[] = {{0, 0},
                            {size.width() - 1, size.height() - 1},
                            {area.left() - 1, area.center().y()},
                            {area.right() + 1, area.center().y()},
                            {area.center().x(), area.top() - 1},
                            {area.center().x(), area.bottom() + 1}};
  for (QPoint p : outside) EXPECT_EQ(shot.pixel(p), brown) << p.x() << "," << p.y();
  EXPECT_NE(shot.pixel(area.topLeft()), brown) << "the title bar starts at the area's corner";

  // Clicks, double clicks and right clicks on the border change nothing.
  frame->OpenCategory(1);
  const int before = frame->GetActiveViewType();
  for (QPoint p : outside) {
    QTest::mouseClick(frame.get(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(frame.get(), Qt::LeftButton, {}, p);
    QTest::mouseClick(frame.get(), Qt::RightButton, {}, p);
  }
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActiveViewType(), before);
  EXPECT_EQ(frame->GetCurrentCategory(), 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FrameTest, F11SwitchesTheWindowOrAsksItsOwner) {
  RegisterRecordingViews();
  CreateAndShow();
  // Without an owner's switch the window itself goes in and out of the mode.
  QTest::keyClick(frame.get(), Qt::Key_F11);
  EXPECT_TRUE(frame->IsTvMode());
  EXPECT_TRUE(frame->isFullScreen());
  QTest::keyClick(frame.get(), Qt::Key_F11);
  EXPECT_FALSE(frame->IsTvMode());
  EXPECT_FALSE(frame->isFullScreen());
  EXPECT_EQ(frame->size(), QSize(636, 450));
  EXPECT_EQ(frame->FrameArea(), frame->rect());
  EXPECT_TRUE(logs[1].chars.empty()) << "F11 is no character for the view";
  // With one, F11 is the owner's alone; other keys still reach the view.
  int asked = 0;
  frame->SetTvSwitch([&asked] { ++asked; });
  QTest::keyClick(frame.get(), Qt::Key_F11);
  QTest::keyClick(frame.get(), Qt::Key_F11, Qt::ShiftModifier);
  QTest::keyClick(frame.get(), Qt::Key_S);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(frame->IsTvMode());
  EXPECT_EQ(logs[1].chars, std::vector<QChar>{QChar('s')});
}
