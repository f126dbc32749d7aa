// CTabCtrlEx painting on grabbed pixels: tab outlines, page frame, focus, blips,
#include "tessel41/tabctrlex.h"

// label padding and the font set without redraw.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabBar>
#include <vector>

#include "controls_util.h"
#include "tessel41/staticbitmap.h"

using ctltest::BoxOf;
using ctltest::Grab;
using ctltest::Px;
using ctltest::Rgb;

namespace {

int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

// A parent that records the notifications of its controls.
class NotifiedParent : public QWidget {
 public:
  std::vector<NMHDR> notes;
  bool event(QEvent* e) override {
    if (e->type() == tessel41::CNotifyEvent::Type())
      notes.push_back(static_cast<tessel41::CNotifyEvent*>(e)->Header());
    return QWidget::event(e);
  }
};

class TabCtrl : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.resize(420, 200);
    bar = new QTabBar(&parent);
    tessel41::SetDlgCtrlID(bar, 1200);
    bar->setDrawBase(false);
    bar->setExpanding(false);
    bar->addTab(QStringLiteral("General"));
    bar->addTab(QStringLiteral("Program"));
    bar->addTab(QStringLiteral("Disc"));
    bar->setTabData(0, 3u);  // yellow
    bar->setTabData(1, 0u);  // no disc
    bar->setTabData(2, 4u);  // blue
    bar->setGeometry(10, 10, 400, 160);  // taller than the tabs: the page area below
    bar->setCurrentIndex(1);
    ASSERT_TRUE(tab.CreateFromDlgItem(1200, &parent));
    tab.CalcSize();
  }

  // Plain textures make every line stand out from what is around it.
  void UsePlainTextures() {
    tab.SetDIBs(back.get(), face.get(), QelGetPalette(), tab.GetShadowColor(), tab.GetHighlightColor());
  }

  NotifiedParent parent;
  QTabBar* bar = nullptr;
  CTabCtrlEx tab;
  std::unique_ptr<CDIB> back = ctltest::SolidDIB(200);
  std::unique_ptr<CDIB> face = ctltest::SolidDIB(230);
  const QRgb kBack = qRgb(200, 200, 200);
  const QRgb kFace = qRgb(230, 230, 230);
};

TEST_F(TabCtrl, SelectedTabStandsHigherAndWiderOverAGapInThePageFrame) {
  UsePlainTextures();
  const QImage img = Grab(bar);
  ctltest::SaveShot(img, QStringLiteral("tabs_plain"));
  const QRgb hi = Rgb(tab.GetHighlightColor()), sh = Rgb(tab.GetShadowColor());
  const QRect r0 = bar->tabRect(0), r1 = bar->tabRect(1), r2 = bar->tabRect(2);
  const int B = tab.TabsBottom();
  ASSERT_EQ(B, Bottom(r1));
  ASSERT_GT(bar->height(), B + 10);

  // Unselected tabs lose 2 pixels at the top; the selected one keeps them.
  for (const QRect& r : {r0, r2}) {
    EXPECT_EQ(Px(img, r.center().x(), r.top()), kBack);
    EXPECT_EQ(Px(img, r.center().x(), r.top() + 2), hi);
  }
  // Right shadow lines; the selected tab, drawn after its left neighbour, covers that
  // one's shadow with its own light left edge.
  EXPECT_EQ(Px(img, Right(r2) - 2, r2.top() + 6), sh);
  EXPECT_EQ(Px(img, Right(r1) - 2, r1.top() + 6), sh);
  EXPECT_EQ(Px(img, r1.center().x(), r1.top()), hi);
  // ... and the selected one reaches 2 pixels further left.
  EXPECT_EQ(Px(img, r1.left() - 2, r1.top() + 6), hi);

  // Page frame: light along the top with a gap under the selected tab, texture below,
  // shadow on the right and at the bottom.
  EXPECT_EQ(Px(img, r0.center().x(), B), hi);
  EXPECT_EQ(Px(img, r2.center().x(), B), hi);
  EXPECT_EQ(Px(img, r1.center().x(), B), kFace);
  EXPECT_EQ(Px(img, r1.left() + 1, B), kFace);
  EXPECT_EQ(Px(img, 200, B + 20), kFace);
  EXPECT_EQ(Px(img, 0, B + 20), hi);
  EXPECT_EQ(Px(img, bar->width() - 1, B + 20), sh);
  EXPECT_EQ(Px(img, 200, bar->height() - 1), sh);
}

TEST_F(TabCtrl, FocusedTabGetsAFrameFourPixelsInside) {
  UsePlainTextures();
  const QRect r1 = bar->tabRect(1);
  const QRgb focus = Rgb(tab.GetFocusColor());
  // The selected item's rectangle is the tab's from its left edge, moved 2 to the left.
  const QPoint leftSide(r1.left() - 2 + 4, r1.center().y());
  EXPECT_NE(Px(Grab(bar), leftSide.x(), leftSide.y()), focus);

  ASSERT_TRUE(ctltest::Activate(&parent));
  bar->setFocus();
  const QImage img = Grab(bar);
  EXPECT_EQ(Px(img, leftSide.x(), leftSide.y()), focus);
  EXPECT_EQ(Px(img, r1.center().x(), r1.top() + 4), focus);
  EXPECT_TRUE(BoxOf(img, focus, bar->tabRect(0)).isNull());
}

TEST_F(TabCtrl, PaddedLabelsAreDrawnWithoutTheirSpaces) {
  EXPECT_EQ(bar->tabText(0), QStringLiteral("   General"));
  ASSERT_EQ(parent.notes.size(), 1u);
  EXPECT_EQ(parent.notes[0].code, TCN_SELCHANGE);
  EXPECT_EQ(parent.notes[0].idFrom, 1200u);
  EXPECT_EQ(parent.notes[0].hwndFrom, bar);
  tab.CalcSize();
  EXPECT_EQ(bar->tabText(0), QStringLiteral("      General"));

  UsePlainTextures();
  const QImage img = Grab(bar);
  ctltest::SaveShot(img, QStringLiteral("tabs_padded"));
  for (int i = 0; i < 3; ++i) {
    const QRect r = bar->tabRect(i);
    const QRect box = ctltest::InkBox(img, r.adjusted(3, 4, -3, -1));
    ASSERT_FALSE(box.isNull()) << i;
    // Centred in the item rectangle (the selected one sits 2 pixels further left).
    const double itemCentre = r.left() + 2 + (r.width() - 4) / 2.0 - (i == 1 ? 2 : 0);
    EXPECT_NEAR(box.left() + box.width() / 2.0, itemCentre, 2.0) << i;
  }
}

TEST_F(TabCtrl, BlipsByTabDataWithRoomForDiscAndLabel) {
  UsePlainTextures();
  const QImage off = Grab(bar);
  std::vector<int> widths;
  for (int i = 0; i < 3; ++i) widths.push_back(bar->tabRect(i).width());
  tab.ShowBlips(TRUE);
  const QImage on = Grab(bar);
  ctltest::SaveShot(on, QStringLiteral("tabs_blips_plain"));

  CStaticBitmap* yellow = QelGetYellowNipple();
  const QRgb yellowCentre = yellow->GetImage()->GetImage().pixel(7, 7) | 0xFF000000u;
  const QRgb blueCentre = QelGetBlueNipple()->GetImage()->GetImage().pixel(7, 7) | 0xFF000000u;
  const QRect r0 = bar->tabRect(0), r1 = bar->tabRect(1), r2 = bar->tabRect(2);
  const int cy = r0.top() + 2 + (r0.height() - 2 - 15) / 2 + 7;
  EXPECT_EQ(Px(on, r0.left() + 2 + 7 + 7, cy), yellowCentre);
  EXPECT_EQ(Px(on, r2.left() + 2 + 7 + 7, cy), blueCentre);
  EXPECT_TRUE(BoxOf(off, yellowCentre, off.rect()).isNull());
  const QRect discArea(r1.left() - 2, r1.top(), 24, r1.height());
  for (QRgb c : {yellowCentre, blueCentre, QelGetRedNipple()->GetImage()->GetImage().pixel(7, 7) | 0xFF000000u,
                 QelGetGreenNipple()->GetImage()->GetImage().pixel(7, 7) | 0xFF000000u})
    EXPECT_TRUE(BoxOf(on, c, discArea).isNull());  // value 0: no disc

  // Every tab, with a disc or without, grows by the label's indent of 22, and the label
  // sits centred right of the disc with room on both sides.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QRect r = bar->tabRect(i);
    EXPECT_EQ(r.width(), widths[i] + 22);
    const bool selected = i == 1;  // its item rectangle sits 2 pixels further left
    const int itemLeft = r.left() + (selected ? -2 : 2);
    const int itemRight = Right(r) - (selected ? 4 : 2);
    const int areaLeft = itemLeft + 22;  // where the disc ends
    const QRect ink =
        ctltest::InkBox(on, QRect(areaLeft, r.top() + 4, itemRight - areaLeft, r.height() - 5));
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.left() + ink.width() / 2.0, (areaLeft + itemRight) / 2.0, 2.0);
    EXPECT_GE(ink.left() - areaLeft, 6);
    EXPECT_GE(itemRight - (ink.right() + 1), 6);
  }

  tab.ShowBlips(FALSE);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->tabRect(i).width(), widths[i]);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(TabCtrl, FontWithoutRedrawShowsAtTheNextPaintOnly) {
  UsePlainTextures();
  parent.show();
  QTest::qWait(50);
  const QRect inside = bar->tabRect(0).adjusted(3, 4, -3, -1);
  const int before = ctltest::InkBox(Grab(bar), inside).height();

  PaintCounter counter;
  bar->installEventFilter(&counter);  // after the tab's filter: runs first, passes on
  QFont big(QStringLiteral("Arial"));
  big.setPixelSize(22);
  EXPECT_EQ(tab.OnWMSetFont(&big, 0), 0);
  QTest::qWait(50);
  EXPECT_EQ(counter.paints, 0);
  EXPECT_NE(bar->font().pixelSize(), 22);  // the control's own font is not changed
  EXPECT_GT(ctltest::InkBox(Grab(bar), inside).height(), before);

  counter.paints = 0;
  tab.OnWMSetFont(nullptr, 1);
  QTest::qWait(50);
  EXPECT_GT(counter.paints, 0);
  EXPECT_EQ(ctltest::InkBox(Grab(bar), inside).height(), before);
  bar->removeEventFilter(&counter);
}

TEST_F(TabCtrl, ScreenshotWithTheProductTextures) {
  CTabCtrlEx real;
  ASSERT_TRUE(real.CreateFromCTabCtrl(bar));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(14);
  real.OnWMSetFont(&font, 1);
  bar->setTabText(0, QStringLiteral("General"));
  bar->setTabText(1, QStringLiteral("Program"));
  bar->setTabText(2, QStringLiteral("Disc"));
  real.CalcSize();
  real.ShowBlips(TRUE);
  ASSERT_TRUE(ctltest::Activate(&parent));
  bar->setFocus();
  const QImage img = Grab(bar);
  ctltest::SaveShot(img, QStringLiteral("tabs"));
  EXPECT_EQ(Px(img, bar->tabRect(1).center().x(), 0), Rgb(real.GetHighlightColor()));
  EXPECT_EQ(tessel41::GetAttachedObject(bar), &real);
  EXPECT_EQ(tab.GetSafeHwnd(), nullptr);  // the first object let go
}

}  // namespace
