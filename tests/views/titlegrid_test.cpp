// CTitleGrid on a real catalogue: cell geometry and fitting, the page loader and
// its tool tips, painting (pictures, the frame and icon, the not-installed overlay,
// the edges and the double focus frame), the arrow keys and the keys it reports, the
// hit test, drags through the drag seam and the drop rules, all by real events.
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <memory>

#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"
#include "support/view_fixture.h"
#include "tessel41/dib.h"
#include "tessel41/theme.h"
#include "viewbase/gameexec.h"
#include "viewbase/programicon.h"
#include "viewbase/widget_util.h"
#include "views/titlegrid.h"
#include "drag_events.h"

namespace {

// Shows a CTitleGrid over a small catalogue, drives it with synthetic key, mouse, tool tip and
// drag events, and checks its state, its signals and its pixels. A test calls Open first, which
// writes the catalogue, opens the document on it and then sizes, creates and shows the grid. Two
// kinds of index run through the checks: a cell counts from 0 on the visible page, a position
// counts through the whole category, and position is the first position plus the cell. The drag
// runner and the not-installed bitmap are set through the class and not through one grid, so
// whatever changes them has to put them back for later tests.
std::vector<cattest::Row> Programs(int n, BOOL installed = 1) {
  std::vector<cattest::Row> rows;
  for (int i = 0; i < n; ++i) rows.emplace_back(QStringLiteral("Game %1").arg(i), "Pub", 0, installed);
  return rows;
}

// Hides the tool tip and waits for it to go (it fades out on a timer).
void HideTip() {
  QToolTip::hideText();
  QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000);
}

// Holds what one test needs. The grid is a plain pointer that the fixture never deletes itself;
// Create is given `parent` for it and the document it reads.
struct GridTest : ::testing::Test {
  vltest::FakeFrame frame;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<QWidget> parent;
  CTitleGrid* grid = nullptr;

  // A grid of columns x rows cells over the rows of the catalogue.
  void Open(const std::vector<cattest::Row>& rows, int columns = 3, int cellRows = 2) {
    // The catalogue must be written before the document is constructed, because the document opens
    // it and the check of m_bDatabaseOpen follows at once.
    cattest::MakeCatalogue(rows);
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    doc->SelectCategory(0);
    parent = std::make_unique<QWidget>();
    parent->resize(800, 600);
    grid = new CTitleGrid;
    // A cell takes 74 x 92 and the edges 2 more each way. The extra 30 and 50 are less than a
    // cell, so Fit has something to cut off: 3 x 2 cells start as 254 x 236 and end as 224 x 186.
    // With 0 columns and 0 rows the extra room still holds no cell.
    QRect r(0, 0, columns * 74 + 2 + 30, cellRows * 92 + 2 + 50);
    // Fit changes the rectangle it is given, so Create below gets the fitted size.
    grid->Fit(r);
    ASSERT_TRUE(grid->Create(parent.get(), r, 1, doc.get()));
    grid->SetTop(0);
    grid->show();
    // Qt gives keyboard focus only within the active window, which the key and focus tests rely
    // on.
    ASSERT_TRUE(vbtest::ShowActive(parent.get()));
  }
  // Runs even when an ASSERT has left the test early. The runner may hold references to a test's
  // locals, so it must not outlive the test. The widgets go before the document, since the grid
  // was created with a pointer to it.
  void TearDown() override {
    CTitleGrid::SetDragRunner(nullptr);
    parent.reset();
    doc.reset();
  }
  // Takes a cell of the page, not a position. It also works for a cell without a program, which
  // the drag and drop tests use.
  QPoint CellCentre(int i) const { return grid->GetPictureRect(i).center(); }
};

TEST_F(GridTest, CellsFromBitmap230AndFit) {
  Open(Programs(2));
  EXPECT_EQ(grid->GetCellRect(0).size(), QSize(74, 92));
  // A QRect built from two points includes both, so (6, 7) to (69, 86) is 64 x 80; the message
  // gives the same rectangle with its right and bottom exclusive.
  EXPECT_EQ(grid->GetPictureRect(0), QRect(QPoint(6, 7), QPoint(69, 86))) << "(6, 7, 70, 87)";
  // The page has 3 columns, so cell 4 is one cell right and one down from cell 0.
  EXPECT_EQ(grid->GetPictureRect(4), QRect(6 + 74, 7 + 92, 64, 80)) << "row 1, column 1";
  // Fit keeps the corner and rounds down to whole cells after taking off 2 for the edges. For 300
  // x 200, 298 / 74 gives 4 columns and 198 / 92 gives 2 rows, so the result is 298 x 186. 75 x 93
  // is one pixel short of a cell each way, 76 x 94 is exactly one, and with no cells the 2 x 2 of
  // the edges remains.
  const struct {
    QRect in;
    int columns, rows;
    QRect out;
  } cases[] = {
      {QRect(5, 8, 300, 200), 4, 2, QRect(5, 8, 298, 186)},
      {QRect(0, 0, 75, 93), 0, 0, QRect(0, 0, 2, 2)},
      {QRect(0, 0, 76, 94), 1, 1, QRect(0, 0, 76, 94)},
      {QRect(0, 0, 0, 0), 0, 0, QRect(0, 0, 2, 2)},
  };
  for (const auto& c : cases) {
    QRect r = c.in;
    grid->Fit(r);
    EXPECT_EQ(r, c.out) << c.in.width() << "x" << c.in.height();
    EXPECT_EQ(grid->GetColumns(), c.columns);
    EXPECT_EQ(grid->GetRows(), c.rows);
  }
}

TEST_F(GridTest, PageLoadsOnlyWhatIsLeftAndFollowsTheSize) {
  Open(Programs(8));
  EXPECT_EQ(grid->GetCellCount(), 6);
  EXPECT_EQ(grid->ToolCount(), 6);
  grid->SetTop(6);
  EXPECT_EQ(grid->GetFirstPosition(), 6);
  EXPECT_EQ(grid->GetSelection(), 0);
  // Positions 6 and 7 are all that is left of 8 programs, so the page has 2 cells although 6 would
  // fit.
  EXPECT_EQ(grid->GetCellCount(), 2) << "only the programs from the first position on";
  EXPECT_EQ(grid->GetCell(1)->title, "Game 7");
  grid->SetTop(0);
  // Smaller: surplus cells and their tools go; larger again: loaded again.
  QRect r(0, 0, 2 * 74 + 2, 92 + 2);
  // Fit works out 2 columns and 1 row and the widget then takes that size; the counts are read
  // after both steps.
  grid->Fit(r);
  grid->resize(r.size());
  EXPECT_EQ(grid->GetCellCount(), 2);
  EXPECT_EQ(grid->ToolCount(), 2);
  // Room for 10 cells, but the catalogue has only 8 programs, so cells and tools stop at 8.
  r = QRect(0, 0, 5 * 74 + 2, 2 * 92 + 2);
  grid->Fit(r);
  grid->resize(r.size());
  EXPECT_EQ(grid->GetCellCount(), 8);
  EXPECT_EQ(grid->ToolCount(), 8);
  // Tool ids start at 1 and cells at 0. Comparing the rectangles shows that the tools moved along
  // to the 5-column layout.
  for (int id = 1; id <= 8; ++id) EXPECT_EQ(grid->ToolRect(id), grid->GetPictureRect(id - 1));
  EXPECT_EQ(grid->GetCell(7)->title, "Game 7");
}

TEST_F(GridTest, ToolTipPerCellByRealEvents) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}});
  // The picture of cell 0 covers x 6 to 69 and y 7 to 86, so (10, 10) is inside and (2, 2) is not.
  // x = 114 falls in the picture of cell 1, and x = 178 in that of cell 2, which has no program
  // here.
  const struct {
    QPoint at;
    const char* tip;
  } cases[] = {
      {QPoint(10, 10), "Alpha"},
      {QPoint(74 + 40, 40), "Beta (Not Installed)"},
      {QPoint(2, 2), ""},               // the cell's border, outside the picture
      {QPoint(2 * 74 + 30, 40), ""},    // an empty cell
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip);
    // A tip left over from the previous case would otherwise be read as the answer of a case that
    // expects none.
    HideTip();
    QHelpEvent help(QEvent::ToolTip, c.at, grid->mapToGlobal(c.at));
    QCoreApplication::sendEvent(grid, &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), QString::fromUtf8(c.tip));
  }
  // The pointer resting on a cell shows its tip after the short delay.
  HideTip();
  // Here no help event is sent by hand; the tip has to come from the pointer movement alone.
  QTest::mouseMove(grid, QPoint(20, 30));
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 2000);
  EXPECT_EQ(QToolTip::text(), "Alpha");
  grid->ActivateToolTip(FALSE);
  // The tip shown before the tool tips were switched off may still be up, so it must be gone
  // before the last event is judged.
  HideTip();
  QHelpEvent help(QEvent::ToolTip, QPoint(20, 30), grid->mapToGlobal(QPoint(20, 30)));
  QCoreApplication::sendEvent(grid, &help);
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(GridTest, ArrowKeysWrapWithinThePage) {
  Open(Programs(6));
  grid->setFocus();
  // Left and right step by 1, up and down by the 3 columns, and both wrap at the 6 cells of the
  // page. From 5, right gives 6, which wraps to 0; from 4, down gives 7, which wraps to 1 in the
  // same column; from 1, up gives -2, which wraps to 4.
  const struct {
    int from;
    Qt::Key key;
    int to;
  } cases[] = {
      {5, Qt::Key_Right, 0}, {4, Qt::Key_Down, 1}, {1, Qt::Key_Up, 4}, {0, Qt::Key_Left, 5},
      {1, Qt::Key_Right, 2}, {1, Qt::Key_Down, 4}, {4, Qt::Key_Up, 1}, {2, Qt::Key_Left, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    grid->SetSelection(c.from);
    QTest::keyClick(grid, c.key);
    EXPECT_EQ(grid->GetSelection(), c.to);
  }
  // An auto-repeat gets no handling of ours.
  grid->SetSelection(0);
  // The last argument marks the event as an auto-repeat. A handled Right key would have moved the
  // selection to 1.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(grid, &repeat);
  EXPECT_EQ(grid->GetSelection(), 0);
}

TEST_F(GridTest, KeysWithoutCellsDoNothing) {
  // The rectangle comes out at 32 x 52, too small for one cell, so the page has nothing for the
  // arrow keys to wrap within and the selection must stay at 0.
  Open(Programs(3), 0, 0);
  ASSERT_EQ(grid->GetColumns(), 0);
  grid->setFocus();
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(grid, key);
  EXPECT_EQ(grid->GetSelection(), 0);
  EXPECT_EQ(grid->GetCellCount(), 0);
}

TEST_F(GridTest, ReportsReturnInsertDeleteAndAltReturnPosted) {
  Open(Programs(2));
  grid->setFocus();
  QSignalSpy spy(grid, &CTitleGrid::gridMessage);
  // Enter on the keypad carries KeypadModifier and must still mean run, while Alt turns Return
  // into the properties message.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    UINT message;
  } cases[] = {{Qt::Key_Return, {}, WM_GRID_RUN},
               {Qt::Key_Enter, Qt::KeypadModifier, WM_GRID_RUN},
               {Qt::Key_Insert, {}, WM_GRID_NEW},
               {Qt::Key_Delete, {}, WM_GRID_DELETE},
               {Qt::Key_Return, Qt::AltModifier, WM_GRID_PROPERTIES}};
  for (const auto& c : cases) {
    spy.clear();
    QTest::keyClick(grid, c.key, c.mods);
    // The signal must not come from inside the key handler; it arrives once the event loop runs,
    // which processEvents does next.
    EXPECT_EQ(spy.count(), 0) << "posted, not sent";
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), c.message);
  }
  spy.clear();
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(grid, &repeat);
  // Without this the count would be 0 even if a message had been posted.
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 0) << "auto-repeats report nothing";
}

TEST_F(GridTest, HitTestClampsToTheLastCell) {
  Open(Programs(6));
  // The first cell starts at pixel 1, after the edge. So x = 75 is the first column of cell 1,
  // while (74, 92) is still the last pixel of cell 0. x = 223 would be column 3 and is held to
  // column 2; y = 185 would be row 2 and is held to row 1, giving cell 3.
  const struct {
    QPoint at;
    int cell;
    bool program;
  } cases[] = {
      {QPoint(1, 1), 0, true},        {QPoint(0, 0), 0, true},
      {QPoint(75, 1), 1, true},       {QPoint(74, 92), 0, true},
      {QPoint(3 * 74 + 1, 10), 2, true},   // past the last column
      {QPoint(10, 2 * 92 + 1), 3, true},   // past the last row
      {QPoint(5000, 5000), 5, true},
  };
  for (const auto& c : cases) {
    // HitTest also moves the selection to the cell it finds, so it has to run before the selection
    // is compared.
    EXPECT_EQ(bool(grid->HitTest(c.at.x(), c.at.y())), c.program) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(grid->GetSelection(), c.cell) << c.at.x() << "," << c.at.y();
  }
  grid->SetTop(4);
  // From position 4 of 6 programs only cells 0 and 1 are filled. The empty cell answers false but
  // is selected all the same.
  EXPECT_FALSE(grid->HitTest(2 * 74 + 10, 10)) << "cell 2 of the last page holds nothing";
  EXPECT_EQ(grid->GetSelection(), 2);
}

TEST_F(GridTest, PaintsPictureFrameIconOverlayEdgesAndFocus) {
  const QString pic = vltest::WriteBitmap("C:\\PICS\\red.bmp", 0xffc03020);
  Open({{"Pictured", "Pub", 0, 1, 0, pic},
        {"Plain", "Pub", 0, 1},
        {"Dark", "Pub", 0, 0, 0, pic},
        {"Missing", "Pub", 0, 1, 0, "C:\\PICS\\none.bmp"}});
  // The first image must be free of the focus frame, because the focused image is compared with it
  // further down.
  grid->clearFocus();
  QCoreApplication::processEvents();
  const QImage image = vbtest::Grab(grid);
  const QRect p0 = grid->GetPictureRect(0), p1 = grid->GetPictureRect(1), p2 = grid->GetPictureRect(2);
  EXPECT_EQ(image.pixel(p0.topLeft()), 0xffc03020u);
  EXPECT_EQ(image.pixel(p0.bottomRight()), 0xffc03020u);

  CDIB frameDib;
  ASSERT_TRUE(frameDib.Load(&vlplay::Module(), IDB_GRID_FRAME));
  // The frame is stretched to the picture's 64 x 80 and brought to RGB32, so its pixels compare
  // directly with the grabbed ones.
  const QImage frameImage = frameDib.GetImage().scaled(p1.size()).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.pixel(p1.topLeft()), frameImage.pixel(0, 0)) << "frame 248 behind the icon";
  EXPECT_NE(image.copy(QRect(p1.center() - QPoint(16, 16), QSize(32, 32))),
            frameImage.copy(QRect(p1.width() / 2 - 16, p1.height() / 2 - 16, 32, 32)))
      << "an icon in the middle";
  const QRect p3 = grid->GetPictureRect(3);
  {
    // A picture that does not open: the frame and the program icon resource 275.
    const platform::ResourceBytes bytes = vlplay::Module().FindResource("icon", IDI_PROGRAM);
    ASSERT_TRUE(bytes);
    const QIcon icon275 = vlplay::IconFromIcoData(
        QByteArray(reinterpret_cast<const char*>(bytes.data), int(bytes.size)));
    // The expected cell is built by hand: the frame with the 32 x 32 icon centred at (16, 24).
    QImage want = frameImage.copy();
    QPainter painter(&want);
    icon275.paint(&painter, QRect((p3.width() - 32) / 2, (p3.height() - 32) / 2, 32, 32));
    // The painter has to finish before the image it draws on is compared.
    painter.end();
    EXPECT_TRUE(vbtest::ShowsImage(image, want, p3.topLeft()));
  }

  // Not installed: bitmap 271's top-left part ANDed over the picture.
  CDIB* overlay = CGameExec::NotInstalledBitmap();
  ASSERT_NE(overlay, nullptr);
  const QImage o = overlay->GetImage().convertToFormat(QImage::Format_RGB32);
  int darkened = 0;
  for (int y = 0; y < p2.height(); ++y)
    for (int x = 0; x < p2.width(); ++x) {
      // The AND works on each colour bit: a white overlay pixel leaves the picture as it is, a
      // black one gives black, and 0x808080 over 0xc03020 would give 0x800000. The alpha byte is
      // then set to opaque, as a grabbed pixel has it.
      const QRgb want = (0xffc03020u & o.pixel(x, y)) | 0xff000000u;
      ASSERT_EQ(image.pixel(p2.topLeft() + QPoint(x, y)), want) << x << "," << y;
      darkened += want != 0xffc03020u;
    }
  // An all-white overlay would pass the loop above without showing, so at least a quarter of the
  // 64 x 80 pixels must really have changed.
  EXPECT_GT(darkened, p2.width() * p2.height() / 4) << "the overlay shows";
  CGameExec::SetNotInstalledBitmap(nullptr);
  grid->update();
  const QImage without = vbtest::Grab(grid);
  // Put back before the ASSERTs below, since a failing one leaves the test and later tests share
  // this bitmap.
  CGameExec::SetNotInstalledBitmap(overlay);
  for (int y = 0; y < p2.height(); y += 7)
    for (int x = 0; x < p2.width(); x += 3)
      ASSERT_EQ(without.pixel(p2.topLeft() + QPoint(x, y)), 0xffc03020u) << "no overlay when missing";

  // Edges: light left and top, dark bottom and right; the tiles cover the inner lines.
  const QRgb light = QelResolveColor(PALETTERGB(206, 186, 127)).rgb();
  const QRgb dark = QelResolveColor(PALETTERGB(42, 31, 0)).rgb();
  const int w = grid->width(), h = grid->height();
  // The edges are sampled at their midpoints, away from the corners where a light and a dark edge
  // meet.
  EXPECT_EQ(image.pixel(0, h / 2), light);
  EXPECT_EQ(image.pixel(w / 2, 0), light);
  EXPECT_EQ(image.pixel(w / 2, h - 1), dark);
  EXPECT_EQ(image.pixel(w - 1, h / 2), dark);
  CDIB cell;
  ASSERT_TRUE(cell.Load(&vlplay::Module(), IDB_GRID_CELL));
  // Pixel (1, 1) lies just inside the edge and must be the first pixel of the first cell tile.
  EXPECT_EQ(image.pixel(1, 1), cell.GetImage().convertToFormat(QImage::Format_RGB32).pixel(0, 0));

  // The double dotted focus frame: picture rectangle grown by 3 and by 4, inverted.
  grid->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(grid->hasFocus());
  EXPECT_TRUE(grid->IsFocusShown());
  const QImage focused = vbtest::Grab(grid);
  const QPoint corner3 = p0.topLeft() - QPoint(3, 3), corner4 = p0.topLeft() - QPoint(4, 4);
  // Inverting flips the alpha byte as well, so it is set to opaque again before comparing.
  EXPECT_EQ(focused.pixel(corner3), (~image.pixel(corner3)) | 0xff000000u);
  EXPECT_EQ(focused.pixel(corner4), (~image.pixel(corner4)) | 0xff000000u);
  // Two pixels out from the picture lies inside both frames and must be untouched.
  EXPECT_EQ(focused.pixel(p0.topLeft() - QPoint(2, 2)), image.pixel(p0.topLeft() - QPoint(2, 2)));
  EXPECT_EQ(focused.pixel(corner3 + QPoint(1, 0)), image.pixel(corner3 + QPoint(1, 0))) << "dotted";
  grid->SetSelection(-1);
  // Selecting -1 takes the focus frame away without losing the selected cell.
  EXPECT_FALSE(grid->IsFocusShown());
  EXPECT_EQ(grid->GetSelection(), 0) << "-1 keeps the selection";
}

TEST_F(GridTest, DragStartsOutsideTheSquareWithThePosition) {
  Open(Programs(8));
  grid->SetTop(6);
  struct Drag {
    int count = 0;
    qint32 position = -1, unique = -1;
    Qt::DropActions allowed;
  } drag;
  // This runner takes the place of a real drag, which would wait for the user. It owns the data it
  // is handed, so both numbers are read out during the call.
  CTitleGrid::SetDragRunner([&drag](QWidget*, std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
    ++drag.count;
    vlplay::ReadDragInt(data.get(), vlplay::kProgramDragFormat, &drag.position);
    vlplay::ReadDragInt(data.get(), vlplay::kProgramUniqueFormat, &drag.unique);
    drag.allowed = allowed;
    return Qt::MoveAction;
  });
  const QPoint start = CellCentre(1);
  QTest::mousePress(grid, Qt::LeftButton, {}, start);
  // The 20 x 20 square reaches from 10 pixels before the press to 9 after it. An offset of (9, 9)
  // is therefore still inside, and (10, 0) is the first step outside.
  EXPECT_EQ(grid->GetDragSquare(), QRect(start - QPoint(10, 10), QSize(20, 20)));
  QTest::mouseMove(grid, start + QPoint(9, 9));
  EXPECT_EQ(drag.count, 0) << "inside the square";
  QTest::mouseMove(grid, start + QPoint(10, 0));
  ASSERT_EQ(drag.count, 1);
  // Cell 1 of a page that starts at position 6.
  EXPECT_EQ(drag.position, 7);
  EXPECT_EQ(drag.unique, doc->GetProgramUnique(7));
  EXPECT_EQ(drag.allowed, Qt::DropActions(Qt::MoveAction));
  // The square is cleared once the drag has run.
  EXPECT_TRUE(grid->GetDragSquare().isEmpty());
  QTest::mouseRelease(grid, Qt::LeftButton, {}, start + QPoint(10, 0));

  // A press on an empty cell selects it and starts nothing.
  QTest::mousePress(grid, Qt::LeftButton, {}, CellCentre(4));
  EXPECT_EQ(grid->GetSelection(), 4);
  // Both moves go well beyond 10 pixels and the second ends on a cell with a program, yet no drag
  // may start: what counts is the cell where the button went down.
  QTest::mouseMove(grid, CellCentre(4) + QPoint(30, 0));
  QTest::mouseMove(grid, CellCentre(0));
  QTest::mouseRelease(grid, Qt::LeftButton, {}, CellCentre(0));
  EXPECT_EQ(drag.count, 1);
}

// A program drag whose position is `bytes` long.
QMimeData* ProgramDrag(int bytes) {
  auto* d = new QMimeData;
  // The length is what matters here: the cases use 3 and 8 bytes as a bad position, and 4 as a
  // good one under a bad unique number.
  d->setData(vlplay::kProgramDragFormat, QByteArray(bytes, '\x01'));
  return d;
}

// One drag and the answers expected for it. `data` is a function, so each case gets a fresh
// object, which the caller owns. Where `entered` is false, `done` still names an action the parent
// would have agreed to, so the refusal must come from the grid itself.
struct DropCase {
  const char* what;
  std::function<QMimeData*()> data;
  Qt::DropActions offered;
  bool entered;                  // enter and move accepted, and the parent asked
  Qt::DropAction action;         // what enter and move answer
  Qt::DropAction done;           // what the parent answers
  bool dropped;                  // the drop accepted with `action`
};

TEST_F(GridTest, DropRules) {
  Open(Programs(4));
  const QString file = platform::DosToHostPath("C:\\GAMES\\MAZE.EXE");
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile(file).open(QIODevice::WriteOnly);
  auto files = [file] {
    auto* d = new QMimeData;
    d->setUrls({QUrl::fromLocalFile(file)});
    return d;
  };
  auto program = [] { return vlplay::MakeProgramDragData(1, 2).release(); };
  // A program drag is taken only as a move and files only as a copy, so an offer without that
  // action is refused at enter. The drop then succeeds only if the parent answers with that same
  // action; ignore or a different action makes it fail.
  const DropCase cases[] = {
      {"program", program, Qt::MoveAction, true, Qt::MoveAction, Qt::MoveAction, true},
      {"program the parent could not use", program, Qt::MoveAction, true, Qt::MoveAction,
       Qt::IgnoreAction, false},
      {"program answered with another action", program, Qt::MoveAction, true, Qt::MoveAction,
       Qt::CopyAction, false},
      {"program offered for copy only", program, Qt::CopyAction, false, Qt::IgnoreAction,
       Qt::MoveAction, false},
      {"program position of 3 bytes", [] { return ProgramDrag(3); }, Qt::MoveAction, false,
       Qt::IgnoreAction, Qt::MoveAction, false},
      {"program position of 8 bytes", [] { return ProgramDrag(8); }, Qt::MoveAction, false,
       Qt::IgnoreAction, Qt::MoveAction, false},
      {"program with a [Unique] of 2 bytes",
       [] {
         // The position alone has a valid length, so it is the malformed unique number that gets
         // this drag refused.
         QMimeData* d = ProgramDrag(4);
         d->setData(vlplay::kProgramUniqueFormat, QByteArray(2, '\x01'));
         return d;
       },
       Qt::MoveAction, false, Qt::IgnoreAction, Qt::MoveAction, false},
      {"files, even when move is offered", files, Qt::CopyAction | Qt::MoveAction, true,
       Qt::CopyAction, Qt::CopyAction, true},
      {"files none of which was taken", files, Qt::CopyAction | Qt::MoveAction, true,
       Qt::CopyAction, Qt::IgnoreAction, false},
      {"files offered for move only", files, Qt::MoveAction, false, Qt::IgnoreAction,
       Qt::CopyAction, false},
      {"web links",
       [] {
         // These are URLs but not local files, so they do not count as a file drag.
         auto* d = new QMimeData;
         d->setUrls({QUrl("https://example.org/x.exe")});
         return d;
       },
       Qt::CopyAction | Qt::MoveAction, false, Qt::IgnoreAction, Qt::CopyAction, false},
      {"text", [] {
         // A path given as plain text is not a list of files.
         auto* d = new QMimeData;
         d->setText("C:\\GAMES\\MAZE.EXE");
         return d;
       },
       Qt::CopyAction | Qt::MoveAction, false, Qt::IgnoreAction, Qt::CopyAction, false},
  };
  std::vector<int> asked;  // the target positions the parent was given
  Qt::DropAction answer = Qt::IgnoreAction;
  // The handler reads `answer` by reference, so each case sets the parent's reply just before its
  // events go out.
  grid->SetDropHandler([&](int position, const QMimeData*) {
    asked.push_back(position);
    return answer;
  });
  const QPoint at = CellCentre(3);
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    answer = c.done;
    std::unique_ptr<QMimeData> data(c.data());
    // The last argument sends the drop even after a refused move, so the grid has to refuse it at
    // the drop as well.
    const vwtest::DropAnswer a = vwtest::DragAndDrop(grid, at, data.get(), c.offered, true);
    EXPECT_EQ(a.enterAccepted, c.entered);
    EXPECT_EQ(a.moveAccepted, c.entered);
    // The action is compared only for accepted drags; for a refused one this holds by itself.
    EXPECT_EQ(a.enterAction, c.entered ? c.action : a.enterAction);
    EXPECT_EQ(a.moveAction, c.entered ? c.action : a.moveAction);
    // Exactly one call is expected for an accepted drag: the parent is asked at the drop, not at
    // enter or move.
    EXPECT_EQ(asked, c.entered ? std::vector<int>{3} : std::vector<int>{});
    EXPECT_EQ(a.dropAccepted, c.dropped);
    if (c.entered) {
      EXPECT_EQ(a.dropAction, c.dropped ? c.action : Qt::IgnoreAction) << "never move for a failed drop";
    }
  }
  // Past the last program the target is at or beyond the count.
  grid->SetTop(2);
  asked.clear();
  answer = Qt::MoveAction;
  std::unique_ptr<QMimeData> data = vlplay::MakeProgramDragData(0, 1);
  EXPECT_TRUE(vwtest::DragAndDrop(grid, CellCentre(5), data.get(), Qt::MoveAction).dropAccepted);
  // First position 2 plus cell 5 gives 7, passed on as it is although there are only 4 programs.
  EXPECT_EQ(asked, std::vector<int>{7});
  // The dragged file must still be there after all the drops.
  EXPECT_TRUE(QFileInfo::exists(file));
  // Without a parent to take it, a drop is refused.
  grid->SetDropHandler(nullptr);
  const vwtest::DropAnswer none = vwtest::DragAndDrop(grid, CellCentre(0), data.get(), Qt::MoveAction);
  EXPECT_FALSE(none.dropAccepted);
  EXPECT_EQ(none.dropAction, Qt::IgnoreAction);
}

TEST_F(GridTest, DoubleClickSendsThePosition) {
  Open(Programs(4));
  grid->SetTop(1);
  QSignalSpy spy(grid, &CTitleGrid::doubleClicked);
  QTest::mouseDClick(grid, Qt::LeftButton, {}, CellCentre(2));
  ASSERT_EQ(spy.count(), 1);
  // First position 1 plus cell 2: the signal carries the position, not the cell.
  EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

}  // namespace
