// CCategoryTabCtrl: caption format, tab sizes, the rows a narrow strip wraps into
// with the selected row next to the grid, the outline, base line and text colours
// in pixels, selection by the mouse and drops of programs on tabs by real events.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <memory>

#include "drag_events.h"
#include "platform/drivemap.h"
#include "support/view_fixture.h"
#include "tessel41/dib.h"
#include "tessel41/theme.h"
#include "viewbase/widget_util.h"
#include "views/categorytabctrl.h"
#include "views/titlegrid.h"
#include "support/readability.h"

using vltest::DarkEdgeShare;

namespace {

// The colours given to the strip in Make, used again as the expected pixels of its edges.
const COLORREF kDark = PALETTERGB(42, 31, 0);
const COLORREF kLight = PALETTERGB(206, 186, 127);

// The size is in pixels, so it does not depend on the screen's resolution. Where Arial is not
// installed Qt takes another font; the size test still holds, as it measures with the same font.
QFont BoldArial() {
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  font.setPixelSize(18);
  return font;
}

// Make is called by the tests themselves and not from SetUp, because one of them builds the strip
// twice, with and without a font. A second call replaces parent and the strip in it.
struct TabsTest : ::testing::Test {
  std::unique_ptr<QWidget> parent;
  CCategoryTabCtrl* tabs = nullptr;
  QFont font = BoldArial();

  // The order counts: the font and the captions must be in place before SizeTabs, which derives
  // one size for all tabs from them. Tab 0 is selected at the end, and the click and drop tests
  // rely on that.
  void Make(bool withFont = true) {
    parent = std::make_unique<QWidget>();
    parent->resize(700, 300);
    tabs = new CCategoryTabCtrl;
    tabs->Init(QelGetLightDIB(), QelGetToolbarDIB(), QelGetPalette(), kDark, kLight);
    ASSERT_TRUE(tabs->Create(QRect(10, 10, 490, 32), parent.get(), 2));
    if (withFont) tabs->SetTabFont(&font, TRUE);
    for (int i = 0; i < 4; ++i) tabs->InsertTab(i, QStringLiteral("Category %1").arg(i));
    tabs->SizeTabs();
    tabs->SetCurSel(0);
    parent->show();
  }
  // The strip was given the address of font. Members are destroyed in reverse order, so font would
  // go before parent; resetting parent here takes the strip down first.
  void TearDown() override { parent.reset(); }
  QRgb Colour(COLORREF c) const { return QelResolveColor(c).rgb(); }
};

// Up to 40 characters a caption stays whole; from 41 on it keeps its first 37 and gets "...", 40
// again. Two spaces on each side make 44 at most, and an empty caption is just the four spaces.
TEST(TabCaption, PaddedAndCutFrom41Characters) {
  const QString forty(40, QLatin1Char('x'));
  // 37 letters and 4 more make 41, the shortest caption that is cut; exactly the last four letters
  // give way to the dots.
  const QString fortyOne = QString(37, QLatin1Char('a')) + QStringLiteral("bcde");
  const struct {
    QString in, out;
  } cases[] = {
      {QString(), QStringLiteral("    ")},
      {QStringLiteral("Games"), QStringLiteral("  Games  ")},
      {forty, QStringLiteral("  ") + forty + QStringLiteral("  ")},
      {fortyOne, QStringLiteral("  ") + QString(37, QLatin1Char('a')) + QStringLiteral("...  ")},
      {QString(90, QLatin1Char('z')), QStringLiteral("  ") + QString(37, QLatin1Char('z')) + QStringLiteral("...  ")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CCategoryTabCtrl::FormatCaption(c.in), c.out) << c.in.size();
  }
  CCategoryTabCtrl tabs;
  tabs.InsertTab(0, forty);
  tabs.InsertTab(1, fortyOne);
  EXPECT_EQ(tabs.GetTabText(0).size(), 44) << "40 characters whole, with their spaces";
  EXPECT_EQ(tabs.GetTabText(1).size(), 44) << "37 characters, \"...\" and the spaces";
  tabs.SetTab(0, QStringLiteral("New"));
  EXPECT_EQ(tabs.GetTabText(0), "  New  ");
  // There are only two tabs, so index 7 is refused and reported as false.
  EXPECT_FALSE(tabs.SetTab(7, QStringLiteral("x")));
}

// All tabs share the width of the widest caption. With captions up to 100 wide, a maxWidth of 30
// and a height of 21, a tab would be 130x42 and the strip 4 * 132 = 528 by 42, whatever size it
// was created with.
TEST_F(TabsTest, SizeTabsOneSizeAndNaturalWidth) {
  for (bool withFont : {true, false}) {
    SCOPED_TRACE(withFont ? "font set" : "default GUI font");
    Make(withFont);
    // Without a font of its own the strip measures with the system's general font, so the expected
    // sizes do too.
    const QFontMetrics fm(withFont ? font : QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    int widest = 0;
    for (int i = 0; i < 4; ++i) widest = std::max(widest, fm.horizontalAdvance(tabs->GetTabText(i)));
    const QSize item(widest + fm.maxWidth(), 2 * fm.height());
    EXPECT_EQ(tabs->GetItemSize(), item);
    EXPECT_EQ(tabs->size(), QSize(4 * (item.width() + 2), item.height()));
    EXPECT_EQ(tabs->pos(), QPoint(10, 10)) << "sized, not moved";
    EXPECT_EQ(tabs->GetRowCount(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->GetItemRect(i).size(), item);
  }
}

TEST_F(TabsTest, NarrowStripWrapsWithTheSelectedRowNextToTheGrid) {
  Make();
  const QSize item = tabs->GetItemSize();
  // Wide enough for two tabs but not for a third, so four tabs need two rows.
  tabs->resize(2 + 2 * item.width() + 5, 2 * item.height());
  ASSERT_EQ(tabs->GetRowCount(), 2);
  // Whichever tab is selected, its whole row moves to the bottom and the other goes to the top;
  // the order within a row stays.
  const struct {
    int selected;
    int bottomRow[2];  // the tabs next to the grid
  } cases[] = {{0, {0, 1}}, {1, {0, 1}}, {2, {2, 3}}, {3, {2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    tabs->SetCurSel(c.selected);
    // QRect's bottom() is the last row inside the rectangle, hence the + 1 to compare it with a
    // height.
    for (int i : c.bottomRow) EXPECT_EQ(tabs->GetItemRect(i).bottom() + 1, tabs->height()) << i;
    for (int i = 0; i < 4; ++i) {
      const bool lowest = i == c.bottomRow[0] || i == c.bottomRow[1];
      EXPECT_EQ(tabs->GetItemRect(i).top(), lowest ? tabs->GetItemSize().height() : 0) << i;
    }
  }

  tabs->SetCurSel(2);
  const QImage image = vbtest::Grab(tabs);
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  // Saved for a look by eye, and only when the variable names a folder; the checks do not depend
  // on it.
  if (!dir.isEmpty()) image.save(dir + "/tabs_two_rows.png");
  // With tab 2 selected, tabs 2 and 3 are the lowest row. Tab 1 ends the upper row, tab 3 is an
  // unselected neighbour of the selected one, and the rows meet at y = h.
  const QRect upper = tabs->GetItemRect(1), lower = tabs->GetItemRect(3), sel = tabs->GetItemRect(2);
  const int h = item.height();
  // The upper row reaches 3 pixels further down: its dark right edge goes on below
  // the row's end, under the lower row's lowered tops.
  EXPECT_EQ(image.pixel(upper.right(), h + 1), Colour(kDark));
  EXPECT_EQ(image.pixel(upper.right(), h + 2), Colour(kDark));
  // Unselected tabs of the lowest row: top 3 pixels down, and the light base line.
  EXPECT_EQ(image.pixel(lower.center().x(), lower.top() + 3), Colour(kLight)) << "top edge";
  EXPECT_EQ(image.pixel(lower.center().x(), lower.bottom() + 1 - 3), Colour(kLight)) << "base line";
  EXPECT_EQ(image.pixel(lower.left(), lower.center().y()), Colour(kLight)) << "left edge";
  EXPECT_EQ(image.pixel(lower.right(), lower.center().y()), Colour(kDark)) << "right edge";
  // The selected tab is raised (its top not lowered), 2 pixels wider to the left, no base line.
  EXPECT_EQ(image.pixel(sel.center().x(), sel.top()), Colour(kLight));
  EXPECT_EQ(image.pixel(sel.left() - 2, sel.center().y()), Colour(kLight));
  EXPECT_NE(image.pixel(sel.center().x() + 30, sel.bottom() + 1 - 3), Colour(kLight));
  // Text: white on the selected tab, (198,165,115) on the others.
  auto has = [&image](QRect r, QRgb c) {
    // Letters are smoothed at their rims, so the search is for the exact colour, and one such
    // pixel is enough. The callers shrink the tab's rectangle first, which keeps its edges out of
    // the search.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixel(x, y) == c) return true;
    return false;
  };
  EXPECT_TRUE(has(sel.adjusted(4, 6, -4, -6), Colour(PALETTERGB(255, 255, 255))));
  EXPECT_FALSE(has(lower.adjusted(4, 6, -4, -6), Colour(PALETTERGB(255, 255, 255))));
  EXPECT_TRUE(has(lower.adjusted(4, 6, -4, -6), Colour(PALETTERGB(198, 165, 115))));

  // Narrower still: one tab a row, four rows, the selected one lowest.
  tabs->SetCurSel(3);
  // One tab fits across, so every tab is a row of its own. Tab 0 follows the selected tab 3 in the
  // turn and sits just above it, at (4 - 2) * h = 2h.
  tabs->resize(item.width() + 4, 4 * h);
  EXPECT_EQ(tabs->GetRowCount(), 4);
  EXPECT_EQ(tabs->GetItemRect(3).bottom() + 1, 4 * h);
  EXPECT_EQ(tabs->GetItemRect(0).top(), 2 * h) << "the rows turn: 3 lowest, then 0, 1, 2 above";
}

TEST_F(TabsTest, UnselectedTabsHaveAFaceOfTheirOwn) {
  // A face of one colour for the tabs that are not selected; the selected one keeps
  // the strip's face, and the captions keep their colours.
  CDIB face;
  // A bitmap of one flat colour, so a single pixel tells which face was painted under a tab.
  QFile file(platform::DosToHostPath(vltest::WriteBitmap("C:\\face.bmp", Colour(kDark), QSize(16, 16))));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_TRUE(face.Load(&file));
  Make();
  tabs->SetUnselectedFace(&face);
  tabs->SetCurSel(1);
  const QImage image = vbtest::Grab(tabs);
  const QRect selected = tabs->GetItemRect(1), other = tabs->GetItemRect(2);
  const QPoint inside(4, 7);  // clear of the edges and of the caption
  // The same offset is read in both tabs, so only the face can make the difference.
  EXPECT_EQ(image.pixel(other.topLeft() + inside), Colour(kDark));
  EXPECT_NE(image.pixel(selected.topLeft() + inside), Colour(kDark));
  // The letters are searched for pixel by pixel, because their place depends on the font.
  bool caption = false;
  for (int y = other.top() + 4; y < other.bottom() - 4; ++y)
    for (int x = other.left() + 4; x < other.right() - 4; ++x)
      caption = caption || image.pixel(x, y) == Colour(PALETTERGB(198, 165, 115));
  EXPECT_TRUE(caption) << "the caption in its own colour on the dark face";
}

TEST_F(TabsTest, SelectedCaptionKeepsItsWhiteOnADarkEdge) {
  // The white caption of the selected tab is faint on the light face: its letters get
  // a dark edge all round. The others keep their colour alone.
  Make();
  tabs->SetCurSel(1);
  const QImage image = vbtest::Grab(tabs);
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!dir.isEmpty()) image.save(dir + "/tabs_selected_edge.png");
  // The strip's light face alone, tiled from the same corner but without tabs or letters.
  // DarkEdgeShare gets it beside the grab as the background to compare with. The painter ends with
  // the inner block, before the image is read.
  QImage face(image.size(), QImage::Format_RGB32);
  {
    QPainter p(&face);
    QelGetToolbarDIB()->BitBltTile(&p, face.rect());
  }
  // The bounds lie far apart, at least 0.8 against at most 0.2, so small differences in how
  // letters are smoothed do not upset the test, while a missing or an unwanted edge does.
  const struct {
    const char* what;
    int tab;
    QRgb core;
    double least, most;  // the share of the letters' edge that is dark
  } cases[] = {
      {"selected: white on a dark edge", 1, Colour(PALETTERGB(255, 255, 255)), 0.8, 1.0},
      {"unselected: its own colour alone", 2, Colour(PALETTERGB(198, 165, 115)), 0.0, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect caption = tabs->GetItemRect(c.tab).adjusted(4, 6, -4, -6);
    int core = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
      for (int x = caption.left(); x <= caption.right(); ++x) core += image.pixel(x, y) == c.core;
    // Guards the shares below: with hardly any letters found, a share of their edge would say
    // nothing.
    EXPECT_GT(core, 20) << "the caption's own colour";
    const double edge = DarkEdgeShare(image, face, caption, c.core);
    EXPECT_GE(edge, c.least);
    EXPECT_LE(edge, c.most);
  }
}

TEST_F(TabsTest, ClickSelectsAndNotifies) {
  Make();
  // The spy starts after Make, so the selection made there is not counted. The first click goes
  // from tab 0 to tab 2 and notifies once.
  QSignalSpy spy(tabs, &CCategoryTabCtrl::selChange);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetItemRect(2).center());
  EXPECT_EQ(tabs->GetCurSel(), 2);
  EXPECT_EQ(spy.count(), 1);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->GetItemRect(2).center());
  EXPECT_EQ(spy.count(), 1) << "the selected tab again: no change";
}

TEST_F(TabsTest, DropsOnTabs) {
  Make();
  std::vector<int> asked;  // the tabs the parent was given
  Qt::DropAction answer = Qt::MoveAction;
  // The handler plays the parent: it notes the tab it was asked about and gives the answer set for
  // the case. Both are captured by reference, so each pass of the loop can change them.
  tabs->SetDropHandler([&](int tab, const QMimeData*) {
    asked.push_back(tab);
    return answer;
  });
  std::unique_ptr<QMimeData> program = vlplay::MakeProgramDragData(4, 9);
  QMimeData shortProgram;
  // The right format with too few bytes, so the refusal must come from the length and not from the
  // type of the data.
  shortProgram.setData(vlplay::kProgramDragFormat, QByteArray(2, '\x04'));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("x.exe")))});
  const QRect r1 = tabs->GetItemRect(1);
  // Three stages are told apart: whether the drag may enter the strip, whether the parent is
  // asked, and whether the drop counts as done. A program over the selected tab enters, since
  // another tab could still take it, but the parent is never asked. The strip is 4 * (width + 2)
  // wide, more than its four tabs, so its last column lies past them.
  const struct {
    const char* what;
    const QMimeData* data;
    QPoint at;
    Qt::DropActions offered;
    Qt::DropAction done;  // what the parent answers
    bool entered, asked, dropped;
  } cases[] = {
      {"program on another tab", program.get(), r1.center(), Qt::MoveAction, Qt::MoveAction, true, true, true},
      {"program the parent could not move", program.get(), r1.center(), Qt::MoveAction, Qt::IgnoreAction,
       true, true, false},
      {"program on the selected tab", program.get(), tabs->GetItemRect(0).center(), Qt::MoveAction,
       Qt::MoveAction, true, false, false},
      {"program past the tabs", program.get(), QPoint(tabs->width() - 1, 5), Qt::MoveAction,
       Qt::MoveAction, true, false, false},
      {"program for copy only", program.get(), r1.center(), Qt::CopyAction, Qt::MoveAction, false, false,
       false},
      {"program position of 2 bytes", &shortProgram, r1.center(), Qt::MoveAction, Qt::MoveAction, false,
       false, false},
      {"files", &files, r1.center(), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    answer = c.done;
    const vwtest::DropAnswer a = vwtest::DragAndDrop(tabs, c.at, c.data, c.offered, true);
    EXPECT_EQ(a.enterAccepted, c.entered);
    // The action is compared only for drags that were let in; for the others the refusal is the
    // whole answer.
    if (c.entered) {
      EXPECT_EQ(a.enterAction, Qt::MoveAction);
    }
    EXPECT_EQ(asked, c.asked ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(a.dropAccepted, c.dropped);
    if (c.entered) {
      EXPECT_EQ(a.dropAction, c.dropped ? Qt::MoveAction : Qt::IgnoreAction) << "never move for a failed drop";
    }
  }
  answer = Qt::MoveAction;
  // The same rules without events, by a direct call: a copy is refused, a move succeeds when the
  // handler answers with a move, and with no handler set the drop fails.
  EXPECT_FALSE(tabs->DropOnTab(program.get(), Qt::CopyAction, r1.center().x(), r1.center().y()));
  EXPECT_TRUE(tabs->DropOnTab(program.get(), Qt::MoveAction, r1.center().x(), r1.center().y()));
  tabs->SetDropHandler(nullptr);
  EXPECT_FALSE(tabs->DropOnTab(program.get(), Qt::MoveAction, r1.center().x(), r1.center().y()))
      << "nobody to take it";
}

}  // namespace
