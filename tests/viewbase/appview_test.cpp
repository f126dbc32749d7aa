// CAppView: the backdrop tiled over the view (pixels of a grab), the default
// background without one, the page commands, child moves in one batch, and the frame
// the view asks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "catalogue/execitem.h"
#include "qt_print.h"
#include "support/fake_frame.h"
#include "tessel41/dib.h"
#include "tessel41/theme.h"
#include "res/resource.h"
#include "viewbase/appview.h"
#include "viewbase/commandtable.h"
#include "widget_util.h"

namespace {

vltest::FakeFrame g_frame;

// A view with a backdrop of its own choosing, counting its page calls.
class TestView : public CAppView {
 public:
  explicit TestView(CDIB* backdrop, QWidget* parent = nullptr) : CAppView(g_frame, parent, backdrop) {}
  int next = 0, prev = 0;
  void NextPage() override { ++next; }
  void PrevPage() override { ++prev; }
};

// A 7 x 5 backdrop whose every pixel has its own grey.
void MakeBackdrop(CDIB& dib) {
  ASSERT_TRUE(dib.Create(7, 5));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) *dib.GetPixelAddress(x, y) = BYTE(10 + x + 7 * y);
}

TEST(AppView, BackdropIsTiledOverTheWholeView) {
  CDIB backdrop;
  MakeBackdrop(backdrop);
  const QImage tile = backdrop.GetImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(tile.size(), QSize(7, 5));

  // Narrower and lower than one tile, exactly two by two tiles, and partial tiles at
  // the right and bottom edges.
  for (const QSize size : {QSize(3, 2), QSize(14, 10), QSize(20, 12), QSize(1, 31)}) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    TestView view(&backdrop);
    ASSERT_TRUE(view.IsBackdropValid());
    view.resize(size);
    const QImage image = vbtest::Grab(&view);
    ASSERT_EQ(image.size(), size);
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        if (image.pixel(x, y) != tile.pixel(x % 7, y % 5)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(AppView, SharedLightBackdropByDefault) {
  CAppView view(g_frame);
  ASSERT_TRUE(view.IsBackdropValid());
  EXPECT_EQ(view.GetBackdrop(), QelGetLightDIB());
  EXPECT_EQ(view.GetBusy(), 0);
  const QImage tile = QelGetLightDIB()->GetImage();
  const int w = tile.width(), h = tile.height();
  view.resize(w + 10, h + 10);
  const QImage image = vbtest::Grab(&view);
  EXPECT_TRUE(vbtest::ShowsImage(image, tile, {0, 0}));
  EXPECT_TRUE(vbtest::ShowsImage(image, tile, {w, 0}));
  EXPECT_TRUE(vbtest::ShowsImage(image, tile, {0, h}));
  EXPECT_TRUE(vbtest::ShowsImage(image, tile, {w, h}));
}

TEST(AppView, WithoutBackdropTheDefaultBackgroundAndChildrenStillShow) {
  {
    TestView view(nullptr);
    EXPECT_FALSE(view.IsBackdropValid());
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    view.setPalette(pal);
    view.resize(60, 40);
    auto* child = new QWidget(&view);
    child->setAutoFillBackground(true);
    QPalette childPal = child->palette();
    childPal.setColor(QPalette::Window, QColor(200, 0, 0));
    child->setPalette(childPal);
    child->setGeometry(30, 20, 10, 10);
    QPainter none;
    EXPECT_FALSE(view.EraseBackdrop(&none));
    const QImage image = vbtest::Grab(&view);
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(image.pixel(35, 25)), QColor(200, 0, 0));
  }
}

TEST(AppView, PageCommandsCallThePageOperations) {
  CDIB backdrop;
  MakeBackdrop(backdrop);
  TestView view(&backdrop);
  view.OnNextPage();
  view.OnNextPage();
  view.OnPrevPage();
  EXPECT_EQ(view.next, 2);
  EXPECT_EQ(view.prev, 1);
  // The base operations do nothing (and do not fail).
  CAppView base(g_frame);
  base.OnNextPage();
  base.OnPrevPage();
  base.OnRemoteVisible(TRUE);
  base.SetBusy(1);
  EXPECT_EQ(base.GetBusy(), 1);
}

TEST(AppView, MoveChildBatchesMovesAndShows) {
  CAppView view(g_frame);
  view.resize(300, 200);
  auto* a = new QPushButton(&view);
  auto* b = new QPushButton(&view);
  a->setGeometry(1, 1, 40, 30);
  b->setGeometry(2, 2, 50, 20);
  a->hide();
  b->hide();

  CWindowPosBatch batch(3);
  EXPECT_EQ(CAppView::MoveChild(&batch, a, 100, 50), &batch);
  EXPECT_EQ(CAppView::MoveChild(&batch, nullptr, 7, 7), &batch);  // still an entry
  EXPECT_EQ(CAppView::MoveChild(&batch, b, -10, 150), &batch);
  EXPECT_EQ(batch.Count(), 3);
  EXPECT_EQ(batch.Moves()[1].window, nullptr);
  // Nothing moves before the batch is applied.
  EXPECT_EQ(a->pos(), QPoint(1, 1));

  delete b;  // a window that went away meanwhile is skipped
  batch.Apply();
  EXPECT_EQ(a->geometry(), QRect(100, 50, 40, 30));
  EXPECT_FALSE(a->isHidden());
  EXPECT_EQ(CAppView::MoveChild(nullptr, a, 0, 0), nullptr);
}

// A view whose characters go to the shared paging keys, counting its next pages.
class PagingView : public CAppView {
 public:
  explicit PagingView(IAppFrame& frame) : CAppView(frame, nullptr, nullptr) {
    commands.Add(ID_NEXT_PAGE, {[this] { ++pages; }, {}, {}});
  }
  BOOL OnChar(QChar ch) override { return OnPageChar(ch.toLower(), commands); }
  CCommandTable commands;
  int pages = 0;
};

TEST(AppView, AViewAsksTheFrameItWasMadeFor) {
  vltest::FakeFrame mine, other;
  other.barEnabled[3] = true;
  PagingView view(mine);
  EXPECT_EQ(&view.Frame(), &mine);
  // "." pages on only while the view's own frame has its arrow enabled; "p" shows the
  // start screen, asked of that frame too.
  for (bool enabled : {false, true}) {
    mine.barEnabled[3] = enabled;
    view.OnChar(u'.');
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(view.pages, 1);
  view.OnChar(u'p');
  EXPECT_EQ(mine.requests, QStringList{"ShowContents"});
  EXPECT_TRUE(other.requests.isEmpty());
}

}  // namespace
