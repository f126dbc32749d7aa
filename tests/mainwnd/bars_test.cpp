// What the title bar and the button bar draw and where their buttons stand, checked
// on the pixels of the grabbed frame.
#include <QImage>
#include <QSet>

#include "frame_support.h"
#include "viewbase/dibbutton.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/dib.h"

using frametest::FrameTest;

namespace {

QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

QImage Bitmap(UINT id) {
  CDIB dib;
  EXPECT_TRUE(dib.Load(&vlplay::Module(), id)) << id;
  return dib.GetImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the image shows the bitmap whole with its top-left corner at pos.
::testing::AssertionResult ShowsAt(const QImage& image, const QImage& bitmap, QPoint pos) {
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      if (image.pixel(pos.x() + x, pos.y() + y) != bitmap.pixel(x, y))
        return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ") of the bitmap";
  return ::testing::AssertionSuccess();
}

// Bounding box of the pixels of one exact colour inside area.
QRect BoxOf(const QImage& image, QRgb colour, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

// Both bars repeat their 632-pixel texture across a wider frame, from x = 0.
TEST_F(FrameTest, BarsTileTheirTexturesAcrossTheWidth) {
  CreateAndShow();
  frame->resize(1000, 500);
  QApplication::processEvents();
  struct Case {
    const char* name;
    QWidget* bar;
    UINT bitmap;
    int rows;  // rows above every logo, caption and button
  } cases[] = {
      {"title bar", &frame->GetTitleBar(), IDB_TITLE_BAR, 3},
      {"button bar", &frame->GetButtonBar(), IDB_BUTTON_BAR, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage texture = Bitmap(c.bitmap);
    ASSERT_EQ(texture.size(), QSize(632, 43));
    const QImage image = Grab(c.bar);
    ASSERT_EQ(image.width(), 1000);
    int wrong = 0;
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != texture.pixel(x % 632, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
    // A texture of one colour would pass whatever the bar did.
    QSet<QRgb> colours;
    for (int x = 0; x < 632; ++x) colours.insert(texture.pixel(x, 1));
    EXPECT_GT(colours.size(), 4);
  }
}

TEST_F(FrameTest, TitleBarDrawsTheLogoAndTheCaptionWithItsShadow) {
  CreateAndShow();
  CTitleBar& bar = frame->GetTitleBar();
  const QImage logo = Bitmap(IDB_LOGO);
  // The logo stands half its width in and is centred in the bar's height.
  EXPECT_EQ(bar.GetLogoRect(), QRect(logo.width() / 2, (43 - logo.height()) / 2, logo.width(), logo.height()));
  const QImage image = Grab(&bar);
  EXPECT_TRUE(ShowsAt(image, logo, bar.GetLogoRect().topLeft()));

  // Arial, bold italic, a cell of 6/8 of the bar's height.
  EXPECT_EQ(bar.GetCaptionFont().family(), QStringLiteral("Arial"));
  EXPECT_TRUE(bar.GetCaptionFont().bold());
  EXPECT_TRUE(bar.GetCaptionFont().italic());
  EXPECT_LE(QFontMetrics(bar.GetCaptionFont()).height(), 32);
  EXPECT_GE(QFontMetrics(bar.GetCaptionFont()).height(), 28);

  const QRect caption = bar.GetCaptionRect();
  EXPECT_EQ(caption.left(), 2 * logo.width());
  EXPECT_EQ(caption.right() + 1, bar.GetContentsButton()->x());
  const QRect area = caption.adjusted(0, 0, 4, 4) & bar.rect();
  const QRect face = BoxOf(image, qRgb(255, 255, 248), area);
  const QRect shadow = BoxOf(image, qRgb(0, 0, 0), area);
  ASSERT_FALSE(face.isNull());
  ASSERT_FALSE(shadow.isNull());
  EXPECT_GE(face.left(), caption.left());
  // The black copy lies 4 pixels right and 4 down of the light one.
  EXPECT_EQ(shadow.right() - face.right(), 4);
  EXPECT_EQ(shadow.bottom() - face.bottom(), 4);
  EXPECT_EQ(shadow.left() - face.left(), 4);

  // A new caption is drawn at once, the old one is gone.
  bar.SetCaption(QString());
  const QImage empty = Grab(&bar);
  EXPECT_TRUE(BoxOf(empty, qRgb(255, 255, 248), area).isNull());
}

// The help button at the right, half its height from the edge; Contents left of it
// with a gap of a quarter of its height; both vertically centred. The button bar's
// slots by the bar's width, 2 pixels below centre.
TEST_F(FrameTest, ButtonsStandWhereTheBarsPutThemAtEveryWidth) {
  RegisterRecordingViews();
  CreateAndShow();
  frame->OpenCategory(0);  // all four slots shown
  views[2]->canNext = TRUE;
  views[2]->canPrev = TRUE;
  for (int width : {636, 592, 800, 1265}) {
    SCOPED_TRACE(width);
    frame->resize(width, 450);
    QApplication::processEvents();
    ASSERT_EQ(frame->width(), width);
    CTitleBar& title = frame->GetTitleBar();
    const int helpX = width - 30 - 15;
    EXPECT_EQ(title.GetHelpButton()->geometry(), QRect(helpX, 6, 30, 30));
    EXPECT_EQ(title.GetContentsButton()->geometry(), QRect(helpX - 30 / 4 - 112, 6, 112, 30));

    CButtonBar& bar = frame->GetButtonBar();
    const QRect expected[4] = {
        {34 / 4, 6, 64, 34},
        {width / 2 - 128 - 17, 6, 128, 34},
        {width / 2 + 17, 6, 128, 34},
        {width - 64 - 17, 6, 64, 34},
    };
    const QImage image = Grab(&bar);
    const UINT normal[4] = {IDB_PREV_PAGE, IDB_INSTALL, IDB_VIEW_ALL, IDB_NEXT_PAGE};
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(bar.GetButton(slot)->geometry(), expected[slot]) << "slot " << slot;
      EXPECT_TRUE(ShowsAt(image, Bitmap(normal[slot]), expected[slot].topLeft())) << "slot " << slot;
    }
  }
}

// Each button shows the bitmap of its state; Contents shows its disabled bitmap on
// the start screen, the page buttons theirs when the view cannot page.
TEST_F(FrameTest, ButtonsDrawTheBitmapOfTheirState) {
  RegisterRecordingViews();
  CreateAndShow();
  frame->setFocus();
  CTitleBar& title = frame->GetTitleBar();
  EXPECT_TRUE(ShowsAt(Grab(&title), Bitmap(IDB_CONTENTS_DISABLED), title.GetContentsButton()->pos()));
  frame->OpenCategory(1);
  QApplication::processEvents();
  EXPECT_TRUE(ShowsAt(Grab(&title), Bitmap(IDB_CONTENTS), title.GetContentsButton()->pos()));
  EXPECT_TRUE(ShowsAt(Grab(&title), Bitmap(IDB_HELP), title.GetHelpButton()->pos()));

  CButtonBar& bar = frame->GetButtonBar();
  views[2]->canPrev = FALSE;
  views[2]->canNext = TRUE;
  const QImage image = Grab(&bar);
  EXPECT_TRUE(ShowsAt(image, Bitmap(IDB_PREV_PAGE_DISABLED), bar.GetButton(0)->pos()));
  EXPECT_TRUE(ShowsAt(image, Bitmap(IDB_NEXT_PAGE), bar.GetButton(3)->pos()));

  bar.GetButton(3)->setDown(true);
  EXPECT_TRUE(ShowsAt(Grab(&bar), Bitmap(IDB_NEXT_PAGE_DOWN), bar.GetButton(3)->pos()));
  bar.GetButton(3)->setDown(false);
  title.GetHelpButton()->setFocus();
  QApplication::processEvents();
  if (title.GetHelpButton()->hasFocus()) {
    EXPECT_TRUE(ShowsAt(Grab(&title), Bitmap(IDB_HELP_FOCUS), title.GetHelpButton()->pos()));
  }
}

// The frame with the start screen's notice between the bars; saved when asked for.
TEST_F(FrameTest, FrameScreenshot) {
  CreateAndShow();
  const QImage image = Grab(frame.get());
  EXPECT_EQ(image.size(), frame->size());
  const QByteArray where = qgetenv("VL_FRAME_SCREENSHOT");
  if (!where.isEmpty()) {
    EXPECT_TRUE(image.save(QString::fromLocal8Bit(where)));
    frame->OpenCategory(2);
    frame->ShowAllTitles();
    EXPECT_TRUE(Grab(frame.get()).save(QString::fromLocal8Bit(where).replace(".png", "-all.png")));
  }
}
