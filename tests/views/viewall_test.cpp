// CViewAll on a real catalogue: layout of strip and grid (also wrapped into several
// tab rows), the commands and their availability through the title menu, the remote's
// keys, Run, Delete, New and Properties through the frame, and drag and drop by real
// events (reorder, move to another category's tab, files added), with the catalogue
// read back from its file afterwards. A program is found again by [Unique] after every
// nested loop: programs that vanish meanwhile are left alone.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <functional>
#include <memory>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "drag_events.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "support/command_menu.h"
#include "support/disc_images.h"
#include "support/test_env.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"
#include "support/qstring_print.h"
#include "support/view_fixture.h"
#include "viewbase/commandtable.h"
#include "viewbase/viewmsgbox.h"
#include "viewbase/widget_util.h"
#include "views/categorytabctrl.h"
#include "views/titlegrid.h"
#include "views/viewall.h"

namespace {

// The views' message boxes, answered by a function of the test.
struct Answers {
  // The texts in the order shown, recorded before the answer is worked out.
  QStringList shown;
  // Runs while the question is open, so a test can change the catalogue at that moment. When
  // empty, the default below answers.
  std::function<int(const QString&, UINT)> answer;
  Answers() {
    // The message function captures nothing, so it finds this object through Current(). One
    // Answers at a time can therefore be in use.
    Current() = this;
    vlplay::SetViewMessageFn([](const QString& text, UINT type, bool) {
      Answers* self = Current();
      self->shown << text;
      if (self->answer) return self->answer(text, type);
      // Button set 4 is Yes/No. The default is No, so a test that sets no answer changes nothing
      // by a question.
      return (type & 0xF) == 0x4 ? IDNO : IDOK;
    });
  }
  ~Answers() {
    // The function goes before the pointer it dereferences is cleared.
    vlplay::SetViewMessageFn(nullptr);
    Current() = nullptr;
  }
  // Returns a reference to the static pointer, so that the constructor and destructor can assign
  // through it.
  static Answers*& Current() {
    static Answers* current = nullptr;
    return current;
  }
};

// Titles are padded to two digits, Game 00, Game 01 and so on, so that for up to 100 programs the
// title order is also the numeric order.
std::vector<cattest::Row> Programs(int n, LONG category = 0) {
  std::vector<cattest::Row> rows;
  for (int i = 0; i < n; ++i) rows.emplace_back(QStringLiteral("Game %1").arg(i, 2, 10, QLatin1Char('0')), "Pub", category, 1);
  return rows;
}

// The titles of a category in the user order, read from the catalogue file.
QString StoredOrder(int category) {
  // The inner SELECT sorts before group_concat joins. Programs with the same [User Order] fall
  // back to [Unique], which keeps the result definite.
  return cattest::QueryValue(cattest::CataloguePath(),
                             QStringLiteral("SELECT group_concat(Title, ',') FROM (SELECT Title FROM Execute "
                                            "WHERE Category = %1 ORDER BY [User Order], [Unique])")
                                 .arg(category));
}

// Bypasses the document, so a change held in memory but not written does not pass.
QString Stored(const QString& sql) { return cattest::QueryValue(cattest::CataloguePath(), sql); }

using vltest::Item;

// Members are destroyed in reverse order, so the frame and the message answers outlive the
// document and the view, even if a test ends early.
struct ViewAllTest : ::testing::Test {
  vltest::FakeFrame frame;
  Answers answers;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<CViewAll> view;

  // Catalogue, document and view are made in this order since each needs the one before. Category
  // 0 is the one shown. A test may call it again for a fresh catalogue, after resetting the old
  // view.
  void Open(const std::vector<cattest::Row>& rows, QSize size = QSize(760, 480)) {
    cattest::MakeCatalogue(rows);
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    ASSERT_TRUE(doc->SelectCategory(0));
    view = std::make_unique<CViewAll>(frame);
    view->resize(size);
    ASSERT_TRUE(view->Create(doc.get()));
    ASSERT_TRUE(vbtest::ShowActive(view.get()));
    view->OnActivateView();
  }
  // The drag runner is static and would last into the next test. The view goes before the document
  // it was created with.
  void TearDown() override {
    CTitleGrid::SetDragRunner(nullptr);
    view.reset();
    doc.reset();
  }
  CTitleGrid* Grid() const { return view->GetGrid(); }
  CCategoryTabCtrl* Tabs() const { return view->GetTabs(); }
  // A point of the grid's cell in the view's coordinates.
  QPoint CellInView(int cell) const { return Grid()->pos() + Grid()->GetPictureRect(cell).center(); }
  QPoint TabInView(int tab) const { return Tabs()->pos() + Tabs()->GetItemRect(tab).center(); }
  // A real click, so the selection and the focus change the way they do for a user.
  void Select(int cell) {
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, Grid()->GetPictureRect(cell).center());
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(Grid(), key, mods);
    // Lets posted events run, so that the effect of the key can be checked as soon as this
    // returns.
    QCoreApplication::processEvents();
  }
  void Type(const char* keys) {
    QTest::keyClicks(Grid(), QString::fromLatin1(keys));
    QCoreApplication::processEvents();
  }
  // Sends the press, the context menu event and the release as a mouse would. The press is part of
  // it because the clicked cell is expected to become the selected one. Returns null if no menu
  // opened.
  QMenu* RightClickOnGrid(int cell) {
    const QPoint at = Grid()->GetPictureRect(cell).center();
    QTest::mousePress(Grid(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Grid()->mapToGlobal(at));
    QCoreApplication::sendEvent(Grid(), &event);
    QTest::mouseRelease(Grid(), Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    return view->GetMenu();
  }
  // Starts a drag on cell of the grid by mouse events; during the drag run fn with
  // the dragged data; returns the drag's result.
  Qt::DropAction DragCell(int cell, std::function<Qt::DropAction(const QMimeData*)> fn) {
    // Stays IgnoreAction if the mouse events start no drag at all, so a missing drag looks like a
    // refused one.
    Qt::DropAction result = Qt::IgnoreAction;
    // The runner takes the place of the real drag loop. It is called from inside the mouse move,
    // so fn runs while the grid is still in its own handler, as a drop in a real drag would. The
    // data belongs to the runner and is gone when fn has returned.
    CTitleGrid::SetDragRunner([&](QWidget*, std::unique_ptr<QMimeData> data, Qt::DropActions) {
      result = fn(data.get());
      return result;
    });
    const QPoint at = Grid()->GetPictureRect(cell).center();
    QTest::mousePress(Grid(), Qt::LeftButton, {}, at);
    // 15 pixels is more than Qt's default start distance of 10, so the move counts as a drag and
    // not as an unsteady click.
    QTest::mouseMove(Grid(), at + QPoint(15, 0));
    QTest::mouseRelease(Grid(), Qt::LeftButton, {}, at + QPoint(15, 0));
    // The runner refers to fn and result, which end with this call, so it must not stay installed.
    CTitleGrid::SetDragRunner(nullptr);
    return result;
  }
  Qt::DropAction DropOn(QWidget* target, QPoint at, const QMimeData* data) {
    const vwtest::DropAnswer a = vwtest::DragAndDrop(target, at, data, Qt::MoveAction);
    // The action counts when the drop was accepted; a refused event may still carry the action
    // that was proposed.
    return a.dropAccepted ? a.dropAction : Qt::IgnoreAction;
  }
};

TEST_F(ViewAllTest, LayoutCentresStripAndGridAndWrapsNarrowTabs) {
  Open(Programs(3));
  const QFontMetrics fm(view->GetTabFont());
  EXPECT_TRUE(view->GetTabFont().bold());
  // A character cell of 18 pixels, or the nearest below that the font's sizes give.
  EXPECT_LE(fm.height(), 18);
  EXPECT_GE(fm.height(), 16);
  const QRect tabRect = view->GetTabRect();
  EXPECT_EQ(tabRect.topLeft(), QPoint(10, 10));
  // Four tabs side by side, each two pixels wider than its item, in one row.
  EXPECT_EQ(tabRect.size(), QSize(4 * (Tabs()->GetItemSize().width() + 2), Tabs()->GetItemSize().height()));

  // The last two sizes are meant to be narrower than the four tabs in one row, which leads to the
  // wrapped branch below.
  struct Case {
    QSize size;
  } cases[] = {{QSize(760, 480)}, {QSize(900, 700)}, {QSize(250, 600)}, {QSize(170, 700)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
    view->resize(c.size);
    // Read after the resize, since the number of rows follows from the new width.
    const int rows = Tabs()->GetRowCount();
    const int stripHeight = rows * tabRect.height();
    // The room for the grid: ten pixels off both ways, and the strip's height off the height. At
    // 760x480 with one row of tabs of height h this is 750 by 470 - h.
    QRect fitted(0, 0, c.size.width() - 10, c.size.height() - 10 - stripHeight);
    // A separate grid works out the expected size: Fit changes the rectangle to the size a grid
    // takes in that room, and the view's own grid must have come to the same.
    CTitleGrid probe;
    probe.Fit(fitted);
    EXPECT_EQ(Grid()->size(), fitted.size());
    // What the fitted grid and the strip leave over is shared equally between both sides, which
    // centres the two as one block.
    const int x = (c.size.width() - fitted.width()) / 2, y = (c.size.height() - fitted.height() - stripHeight) / 2;
    EXPECT_EQ(Tabs()->geometry(), QRect(x, y, std::min(tabRect.width(), fitted.width()), stripHeight));
    // The grid starts one pixel above the strip's end, so that the two borders overlap.
    EXPECT_EQ(Grid()->pos(), QPoint(x, y + stripHeight - 1)) << "the grid's top row under the strip's last";
    if (c.size.width() < tabRect.width()) {
      EXPECT_GT(rows, 1) << "a narrow strip wraps";
      const QRect sel = Tabs()->GetItemRect(Tabs()->GetCurSel());
      // QRect::bottom() is the last row inside the rectangle, hence the + 1 to compare it with a
      // height.
      EXPECT_EQ(sel.bottom() + 1, stripHeight) << "the selected row next to the grid";
    } else {
      EXPECT_EQ(rows, 1);
    }
  }
}

TEST_F(ViewAllTest, CommandAvailabilityInTheTitleMenu) {
  // Gamma is in category 1 and not on show, so cells 0 and 1 are filled and cell 4 is empty.
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}, {"Gamma", "Pub", 1, 1}});
  struct Case {
    const char* what;
    std::function<void()> setup;
    int cell;
    // The cases share one view and document. The sorted one comes last because the order it sets
    // would stay for those after it.
    bool run, del, props, checked;
  } cases[] = {
      {"installed", [] {}, 0, true, true, true, false},
      {"not installed", [] {}, 1, false, true, true, false},
      {"empty cell", [] {}, 4, false, false, false, false},
      {"sorted by title", [this] { doc->SortByTitle(); }, 0, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    // The setup changes the document behind the grid's back, so the grid is loaded again before
    // the click.
    Grid()->Reload();
    QMenu* menu = RightClickOnGrid(c.cell);
    ASSERT_NE(menu, nullptr);
    // The right click selects the cell under it, even an empty one; the commands then go by that
    // selection.
    EXPECT_EQ(Grid()->GetSelection(), c.cell);
    EXPECT_EQ(Item(menu, ID_PROGRAM_RUN)->isEnabled(), c.run);
    EXPECT_EQ(Item(menu, ID_PROGRAM_DELETE)->isEnabled(), c.del);
    EXPECT_EQ(Item(menu, ID_PROGRAM_PROPERTIES)->isEnabled(), c.props);
    EXPECT_TRUE(Item(menu, ID_PROGRAM_NEW)->isEnabled());
    EXPECT_TRUE(Item(menu, ID_AUTO_ARRANGE)->isEnabled());
    EXPECT_EQ(Item(menu, ID_AUTO_ARRANGE)->isChecked(), c.checked);
    // Closed and its events handled, so that the next round gets a menu of its own.
    menu->close();
    QCoreApplication::processEvents();
  }
  // Outside the grid there is no menu; Shift+F10 and the Menu key open it at the
  // view's corner.
  const QPoint outside(2, view->height() - 2);
  QContextMenuEvent onView(QContextMenuEvent::Mouse, outside, view->mapToGlobal(outside));
  QCoreApplication::sendEvent(view.get(), &onView);
  EXPECT_EQ(view->GetMenu(), nullptr);
  for (auto [key, mods] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                           std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}}) {
    Key(key, mods);
    ASSERT_NE(view->GetMenu(), nullptr) << key;
    EXPECT_EQ(view->GetMenu()->pos(), view->mapToGlobal(QPoint(5, 5)));
    view->GetMenu()->close();
    QCoreApplication::processEvents();
  }
}

TEST_F(ViewAllTest, EmptyCategoryOnlyNewAndAutoArrange) {
  // The single program is in category 2 while Open shows category 0, so the catalogue has a title
  // but the view has none.
  Open({{"Elsewhere", "Pub", 2, 1}});
  const CCommandTable& t = view->Commands();
  for (UINT id : {ID_PROGRAM_RUN, ID_PROGRAM_DELETE, ID_PROGRAM_PROPERTIES, ID_NEXT_PAGE, ID_PREV_PAGE})
    EXPECT_FALSE(t.Query(id).enabled) << id;
  EXPECT_TRUE(t.Query(ID_PROGRAM_NEW).enabled);
  EXPECT_TRUE(t.Query(ID_AUTO_ARRANGE).enabled);
  // The keys and the double click must do nothing, not merely be shown as disabled: no request
  // reaches the frame and no question is asked.
  Key(Qt::Key_Return);
  Key(Qt::Key_Delete);
  Key(Qt::Key_Return, Qt::AltModifier);
  QTest::mouseDClick(Grid(), Qt::LeftButton, {}, Grid()->GetPictureRect(0).center());
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame.requests.isEmpty());
  EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(ViewAllTest, NoCellIsChosenUntilTheUserChooses) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 1}});
  view->OnActivateView();  // shown again: still nothing chosen
  EXPECT_EQ(Grid()->GetSelection(), -1);
  EXPECT_EQ(view->GetSelectedPosition(), -1);
  EXPECT_FALSE(Grid()->IsFocusShown()) << "no frame on a cell nobody chose";
  const CCommandTable& t = view->Commands();
  for (UINT id : {ID_PROGRAM_RUN, ID_PROGRAM_DELETE, ID_PROGRAM_PROPERTIES}) EXPECT_FALSE(t.Query(id).enabled) << id;
  EXPECT_TRUE(t.Query(ID_PROGRAM_NEW).enabled);
  Key(Qt::Key_Delete);
  Key(Qt::Key_Return, Qt::AltModifier);
  EXPECT_TRUE(answers.shown.isEmpty()) << "Delete asked about a title nobody chose";
  EXPECT_TRUE(frame.requests.isEmpty());
  // The default answer is No, so this alone would not show that Delete kept quiet; the empty
  // message list above does.
  EXPECT_EQ(StoredOrder(0), "Alpha,Beta");
  // The first arrow, whichever, or Return (the remote's OK) chooses the first cell
  // and runs nothing; Delete then asks about it, the next Return runs it.
  for (Qt::Key first : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
    SCOPED_TRACE(first);
    // Choosing a cell lasts as long as the view, so each key needs a fresh one with nothing
    // chosen.
    view.reset();
    Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 1}});
    ASSERT_EQ(view->GetSelectedPosition(), -1);
    Key(first);
    EXPECT_EQ(view->GetSelectedPosition(), 0);
    EXPECT_TRUE(Grid()->IsFocusShown());
    // Return is among these keys: with nothing chosen it chooses and must not run in the same
    // stroke.
    EXPECT_TRUE(frame.requests.isEmpty());
  }
  Key(Qt::Key_Delete);
  // This is the view left from the last round, with Alpha chosen by Return. The question is
  // answered No by default, so Alpha is still there for the next Return to run.
  EXPECT_EQ(answers.shown, QStringList{"Are you sure you want to delete Alpha?"});
  Key(Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.requests.size(), 1) << frame.requests.join(',').toStdString();
}

TEST_F(ViewAllTest, RemoteKeysPageAndSwitch) {
  Open(Programs(90));
  const int page = Grid()->GetRows() * Grid()->GetColumns();
  ASSERT_GT(page, 0);
  // Fewer than 45 cells a page means that 90 programs fill more than two pages, so a turn forward
  // always has a full page to go to.
  ASSERT_LT(page, 45);
  Type(".");
  EXPECT_EQ(Grid()->GetFirstPosition(), 0) << "the frame's arrow is disabled";
  // As the checks show, entry 3 of the frame's bar goes with the full stop and entry 0 with the
  // comma. The keys obey the same enabled state as the frame's arrows.
  frame.barEnabled[3] = true;
  Type(".");
  EXPECT_EQ(Grid()->GetFirstPosition(), page);
  // Turning the page chooses the first cell of the new page.
  EXPECT_EQ(Grid()->GetSelection(), 0);
  Type(",");
  EXPECT_EQ(Grid()->GetFirstPosition(), page);
  frame.barEnabled[0] = true;
  // The first comma goes back from the second page to 0; the second finds the command disabled.
  Type(",,");
  EXPECT_EQ(Grid()->GetFirstPosition(), 0) << "never below 0; the second is disabled";
  for (int i = 0; i < 10; ++i) Type(".");
  EXPECT_LT(Grid()->GetFirstPosition(), 90) << "never past the last program";
  // The first position of the last page. With 20 cells a page, 89 / 20 is 4 and the page starts at
  // 80. Ten turns are enough to get there from 9 cells a page upwards.
  EXPECT_EQ(Grid()->GetFirstPosition(), (89 / page) * page);
  Type("Ps");
  EXPECT_EQ(frame.requests, (QStringList{"ShowContents", "GoBack"}));
}

TEST_F(ViewAllTest, ToolTipsAndArrowKeysOfTheGrid) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}});
  // Made by hand, as the pointer does not really rest on the cell.
  QHelpEvent help(QEvent::ToolTip, Grid()->GetPictureRect(1).center(),
                  Grid()->mapToGlobal(Grid()->GetPictureRect(1).center()));
  QCoreApplication::sendEvent(Grid(), &help);
  EXPECT_EQ(QToolTip::text(), "Beta (Not Installed)");
  Select(0);
  Key(Qt::Key_Left);
  // Left from the first cell wraps to the last cell of the page, which is empty with two programs.
  // The grid has a selected cell then, but the view reports no program; Right wraps back to Alpha.
  EXPECT_EQ(Grid()->GetSelection(), Grid()->GetRows() * Grid()->GetColumns() - 1);
  EXPECT_EQ(view->GetSelectedPosition(), -1) << "an empty cell is no selection";
  Key(Qt::Key_Right);
  EXPECT_EQ(view->GetSelectedPosition(), 0);
}

// A title's tool tip goes as the title menu opens, by the mouse or by the Menu key,
// and none comes while the menu is open: it would cover "Run". It is back once the
// menu has gone.
TEST_F(ViewAllTest, NoToolTipOverTheTitleMenu) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}});
  const QPoint at = Grid()->GetPictureRect(1).center();
  // Stands for the pointer resting on Beta. It is sent before, during and after the menu, so that
  // the same event is seen to give a tip, none, and a tip again.
  const auto pointerRests = [&] {
    QHelpEvent help(QEvent::ToolTip, at, Grid()->mapToGlobal(at));
    QCoreApplication::sendEvent(Grid(), &help);
  };
  const struct {
    const char* how;
    std::function<QMenu*()> open;
  } cases[] = {
      {"right click", [&] { return RightClickOnGrid(1); }},
      {"Menu key",
       [&] {
         Key(Qt::Key_Menu);
         return view->GetMenu();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    pointerRests();
    // Without a visible tip at this point, its absence after the menu opens would prove nothing.
    ASSERT_TRUE(QToolTip::isVisible());
    ASSERT_EQ(QToolTip::text(), "Beta (Not Installed)");
    QMenu* menu = c.open();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(QToolTip::isVisible()) << "gone as the menu opens";
    pointerRests();
    EXPECT_FALSE(QToolTip::isVisible()) << "none while the menu is open";
    menu->close();
    // The tip depends on the menu being gone, so the events of its closing are handled before the
    // pointer rests again.
    QCoreApplication::processEvents();
    pointerRests();
    EXPECT_TRUE(QToolTip::isVisible()) << "back once the menu has gone";
  }
}

TEST_F(ViewAllTest, RunHandsTheProgramToTheLauncher) {
  // Return runs the selected title and the double click the one under it, hence Beta before Alpha
  // in the list. The view does not stop the title that is not installed.
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 0}});
  Select(1);
  Key(Qt::Key_Return);
  QTest::mouseDClick(Grid(), Qt::LeftButton, {}, Grid()->GetPictureRect(0).center());
  EXPECT_EQ(frame.requests, (QStringList{"RunProgram Beta", "RunProgram Alpha"}))
      << "not installed: still the launcher's";
}

TEST_F(ViewAllTest, DeleteAsksAndFindsTheProgramAgain) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 1}, {"Gamma", "Pub", 0, 1}});
  // The cases run in turn on one catalogue and always delete at cell 1. That is Beta in the first
  // two; once Beta has gone it is Gamma, so the last case names Gamma.
  struct Case {
    const char* what;
    int answer;
    std::function<void()> meanwhile;  // while the question is open
    const char* left;
    QStringList messages;
  } cases[] = {
      {"no", IDNO, nullptr, "Alpha,Beta,Gamma", {"Are you sure you want to delete Beta?"}},
      {"gone meanwhile", IDYES,
       [this] { doc->DeleteProgram(doc->FindProgramByTitle("Beta")); }, "Alpha,Gamma",
       {"Are you sure you want to delete Beta?"}},
      {"yes", IDYES, nullptr, "Alpha", {"Are you sure you want to delete Gamma?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answers.shown.clear();
    // Refers to the loop's case, so it is good for this round; the next round, and the code after
    // the loop, set another.
    answers.answer = [&c](const QString&, UINT) {
      if (c.meanwhile) c.meanwhile();
      return c.answer;
    };
    Select(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(answers.shown, c.messages);
    EXPECT_EQ(StoredOrder(0), c.left);
    EXPECT_TRUE(Grid()->hasFocus());
  }
  // A delete the catalogue refuses: message 116.
  doc->m_bDamaged = TRUE;
  answers.shown.clear();
  answers.answer = [](const QString&, UINT) { return IDYES; };
  Select(0);
  Key(Qt::Key_Delete);
  // The question is entry 0 and the failure entry 1. value() gives an empty string if the second
  // message never came, so the check fails instead of reading past the list.
  EXPECT_EQ(answers.shown.value(1), "Could not delete the specified program from the database.");
  EXPECT_EQ(StoredOrder(0), "Alpha");
}

TEST_F(ViewAllTest, PropertiesWriteTheSameProgramOrNone) {
  Open({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 1}, {"Gamma", "Pub", 0, 1}});
  // Plays the properties dialog: it changes the item in place and answers OK, after which the view
  // is to store the item.
  frame.editProgram = [](CExecItem& item) {
    item.m_Title = item.m_Title + " II";
    return IDOK;
  };
  Select(1);
  Key(Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(frame.requests, QStringList{"EditProgramProperties Beta"});
  EXPECT_EQ(StoredOrder(0), "Alpha,Beta II,Gamma");
  EXPECT_EQ(Grid()->GetSelection(), 1);
  EXPECT_EQ(Grid()->GetCell(1)->title, "Beta II");

  // The program deleted while the dialog is open: Gamma, now at its place, stays,
  // and the user is told that the edit was not saved (message 115).
  frame.editProgram = [this](CExecItem& item) {
    // The program is looked up by its old title, so this has to come before the title is
    // overwritten.
    doc->DeleteProgram(doc->FindProgramByTitle(item.m_Title));
    item.m_Title = "Overwritten";
    return IDOK;
  };
  Select(1);
  Key(Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(StoredOrder(0), "Alpha,Gamma");
  EXPECT_EQ(answers.shown, QStringList{"Could not save the program information in the database."});
  answers.shown.clear();

  // Refused by the catalogue: message 115. Cancelled: nothing is said.
  doc->m_bDamaged = TRUE;
  frame.editProgram = [](CExecItem&) { return IDOK; };
  Select(0);
  // Called directly and not by the keys, so the result depends on the handler alone.
  view->OnProgramProperties();
  EXPECT_EQ(answers.shown, QStringList{"Could not save the program information in the database."});
  frame.editProgram = nullptr;
  answers.shown.clear();
  view->OnProgramProperties();
  EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(ViewAllTest, NewAddsAndSelectsTheProgram) {
  Open({{"Alpha", "Pub", 0, 1}, {"Gamma", "Pub", 0, 1}});
  // In title order Beta belongs between Alpha and Gamma. In user order a new program at the end
  // would be at cell 2, so cell 1 below shows that it was searched for.
  doc->SortByTitle();
  Grid()->Reload();
  frame.editProgram = [](CExecItem& item) {
    // Checked inside the dialog: the publisher is filled in before the user sees the item.
    EXPECT_EQ(item.m_Publisher, "Unknown");
    item.m_Title = "Beta";
    return IDOK;
  };
  Key(Qt::Key_Insert);
  EXPECT_EQ(Stored("SELECT Publisher || '|' || Category FROM Execute WHERE Title = 'Beta'"), "Unknown|0");
  EXPECT_EQ(Grid()->GetSelection(), 1) << "selected at its place in the title order";
  EXPECT_EQ(Grid()->GetCell(1)->title, "Beta");
  // The item is changed and then cancelled, so the title must not reach the catalogue: the count
  // stays at Alpha, Gamma and Beta.
  frame.editProgram = [](CExecItem& item) {
    item.m_Title = "Delta";
    return IDCANCEL;
  };
  view->OnProgramNew();
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM Execute"), "3");
}

TEST_F(ViewAllTest, DragOntoAnotherCellReorders) {
  Open(Programs(5));
  // Game 00 dragged onto the cell of Game 03: it takes that place.
  const Qt::DropAction action = DragCell(0, [this](const QMimeData* data) {
    return DropOn(Grid(), Grid()->GetPictureRect(3).center(), data);
  });
  EXPECT_EQ(action, Qt::MoveAction);
  EXPECT_EQ(StoredOrder(0), "Game 01,Game 02,Game 00,Game 03,Game 04");
  EXPECT_EQ(Grid()->GetCell(2)->title, "Game 00");
  EXPECT_FALSE(Grid()->IsFocusShown()) << "the focus frame hidden after the move";
  // Onto an empty cell past the last program: it goes last.
  DragCell(0, [this](const QMimeData* data) { return DropOn(Grid(), Grid()->GetPictureRect(7).center(), data); });
  EXPECT_EQ(StoredOrder(0), "Game 02,Game 00,Game 03,Game 04,Game 01");
}

TEST_F(ViewAllTest, DraggedProgramGoneDuringTheDragIsLeftAlone) {
  Open(Programs(4));
  const Qt::DropAction action = DragCell(1, [this](const QMimeData* data) {
    // Deletes the dragged Game 01 itself, between the start of the drag and the drop. The position
    // in the drag data then belongs to Game 02.
    doc->DeleteProgram(1);  // meanwhile, elsewhere
    return DropOn(Grid(), Grid()->GetPictureRect(3).center(), data);
  });
  EXPECT_EQ(action, Qt::IgnoreAction) << "nothing moved: the drop is refused";
  EXPECT_EQ(StoredOrder(0), "Game 00,Game 02,Game 03") << "Game 02, now at position 1, not moved";
  // And the program moved to another place meanwhile is still the one moved.
  const Qt::DropAction moved = DragCell(0, [this](const QMimeData* data) {
    // After the deletion three programs are left, so 3 means past the last one. Game 02 is at
    // position 0 now, and a drop that trusted the old position would send it to category 2 in
    // place of Game 00.
    doc->MoveProgram(3, 0);  // Game 00 goes last meanwhile
    doc->Refresh();
    return DropOn(Tabs(), Tabs()->GetItemRect(2).center(), data);
  });
  EXPECT_EQ(moved, Qt::MoveAction);
  EXPECT_EQ(Stored("SELECT Category FROM Execute WHERE Title = 'Game 00'"), "2");
  EXPECT_EQ(StoredOrder(0), "Game 02,Game 03");
}

TEST_F(ViewAllTest, RefusedMovesStayInsideTheHandlers) {
  Open(Programs(4));
  // The catalogue file refuses every change of order and category.
  vltest::Exec("CREATE TRIGGER refuse_order BEFORE UPDATE OF [User Order] ON [Execute] "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  vltest::Exec("CREATE TRIGGER refuse_category BEFORE UPDATE OF [Category] ON [Execute] "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const Qt::DropAction onCell = DragCell(0, [this](const QMimeData* data) {
    return DropOn(Grid(), Grid()->GetPictureRect(2).center(), data);
  });
  EXPECT_EQ(onCell, Qt::IgnoreAction) << "a refused move is no move for the source";
  const Qt::DropAction onTab = DragCell(1, [this](const QMimeData* data) {
    return DropOn(Tabs(), Tabs()->GetItemRect(3).center(), data);
  });
  EXPECT_EQ(onTab, Qt::IgnoreAction);
  EXPECT_EQ(StoredOrder(0), "Game 00,Game 01,Game 02,Game 03");
  // The same two moves by calling the handlers with valid data, without the drag events around
  // them: the failure has to end there and come back as IgnoreAction.
  std::unique_ptr<QMimeData> data = vlplay::MakeProgramDragData(0, doc->GetProgramUnique(0));
  EXPECT_EQ(view->OnGridDrop(2, data.get()), Qt::IgnoreAction);
  EXPECT_EQ(view->OnTabDrop(2, data.get()), Qt::IgnoreAction);
  // Data that cannot be read: a position or a [Unique] of another size than four bytes.
  for (int bytes : {1, 3, 5, 8}) {
    SCOPED_TRACE(bytes);
    QMimeData wrong;
    wrong.setData(vlplay::kProgramDragFormat, QByteArray(bytes, '\x01'));
    EXPECT_EQ(view->OnTabDrop(2, &wrong), Qt::IgnoreAction);
    EXPECT_EQ(view->OnGridDrop(2, &wrong), Qt::IgnoreAction);
    // Valid data at first, so that the position can be read; then the [Unique] alone is replaced
    // by bytes of the wrong size.
    std::unique_ptr<QMimeData> badUnique = vlplay::MakeProgramDragData(0, 1);
    badUnique->setData(vlplay::kProgramUniqueFormat, QByteArray(bytes, '\x01'));
    EXPECT_EQ(view->OnTabDrop(2, badUnique.get()), Qt::IgnoreAction);
    EXPECT_EQ(view->OnGridDrop(2, badUnique.get()), Qt::IgnoreAction);
  }
  EXPECT_EQ(Grid()->GetCellCount(), 4);
}

TEST_F(ViewAllTest, DragOntoATabMovesToThatCategory) {
  Open(Programs(3));
  // Pictures of the view are saved when this variable names a folder; otherwise the test runs
  // without them.
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  const Qt::DropAction onTab = DragCell(1, [&](const QMimeData* data) {
    const QPoint at = Tabs()->GetItemRect(2).center();
    // An enter event on its own, so that the picture shows the strip while a drag is over tab 2.
    // DropOn then sends a complete drag of its own.
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Tabs(), &enter);
    if (!dir.isEmpty()) view->grab().save(dir + "/viewall_drag_over_tab.png");
    return DropOn(Tabs(), at, data);
  });
  EXPECT_EQ(onTab, Qt::MoveAction);
  EXPECT_EQ(Stored("SELECT Category FROM Execute WHERE Title = 'Game 01'"), "2");
  EXPECT_EQ(StoredOrder(0), "Game 00,Game 02");
  EXPECT_EQ(Grid()->GetCellCount(), 2);
  // The selected tab and the space past the tabs take nothing.
  for (QPoint at : {Tabs()->GetItemRect(0).center(), QPoint(Tabs()->width() - 1, 3)}) {
    const Qt::DropAction action =
        DragCell(0, [&](const QMimeData* data) { return DropOn(Tabs(), at, data); });
    EXPECT_EQ(action, Qt::IgnoreAction);
  }
  EXPECT_EQ(StoredOrder(0), "Game 00,Game 02");
  // The tab strip's category follows a click.
  QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->GetItemRect(2).center());
  EXPECT_EQ(doc->GetCurrentCategory(), 2u);
  EXPECT_EQ(Grid()->GetCell(0)->title, "Game 01");
  // Changing the category by a click chooses its first title, unlike opening the view, where
  // nothing is chosen.
  EXPECT_EQ(Grid()->GetSelection(), 0);
}

// The title menu's moves, for a remote: each one leaves the catalogue as the drag
// or drop it stands for does (that drag made first on a catalogue of its own), is
// announced once, and keeps the selection on the moved title while it is still on
// the page. The other categories are offered by name; the ends offer no move past them.
TEST_F(ViewAllTest, TheTitleMenuMovesATitleAsTheDragDoes) {
  // Joins the document as one more view and notes the hints it gets, which shows how often a
  // change was announced.
  struct HintLog : platform::CView {
    std::vector<long> hints;
    void OnUpdate(platform::CView*, long hint, void*) override { hints.push_back(hint); }
  };
  // User order and title order differ, so that sorting by title shows.
  const std::vector<cattest::Row> rows = {{"Delta", "Pub", 0, 1, 1},   {"Alpha", "Pub", 0, 1, 2},
                                          {"Echo", "Pub", 0, 1, 3},    {"Bravo", "Pub", 0, 1, 4},
                                          {"Charlie", "Pub", 0, 1, 5}, {"Foxtrot", "Pub", 1, 1, 1}};
  // The order of four categories in one text, so that a title lost, doubled or put in the wrong
  // category shows as well as a wrong place.
  const auto everything = [] {
    return StoredOrder(0) + "|" + StoredOrder(1) + "|" + StoredOrder(2) + "|" + StoredOrder(3);
  };
  enum Drop { kOnCell, kOnTab };
  struct Case {
    const char* what;
    bool sorted;
    int cell;
    UINT command;
    Drop drop;
    int target;  // the cell or tab the matching drag ends on
    bool selectionOnTitle;
  } cases[] = {
      {"earlier", false, 2, ID_MOVE_EARLIER, kOnCell, 1, true},
      {"later", false, 1, ID_MOVE_LATER, kOnCell, 3, true},
      {"later, to the end", false, 3, ID_MOVE_LATER, kOnCell, 7, true},
      {"to the second category", false, 1, ID_MOVE_TO_CATEGORY + 1, kOnTab, 1, false},
      {"to the last category", false, 4, ID_MOVE_TO_CATEGORY + 3, kOnTab, 3, false},
      {"earlier, sorted by title", true, 2, ID_MOVE_EARLIER, kOnCell, 1, true},
      {"later, sorted by title", true, 0, ID_MOVE_LATER, kOnCell, 2, true},
      {"to a category, sorted by title", true, 0, ID_MOVE_TO_CATEGORY + 2, kOnTab, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run once for the drag and once for the menu, so that both start from the same catalogue,
    // order and selection.
    const auto open = [&] {
      view.reset();
      doc.reset();
      Open(rows);
      if (c.sorted) {
        doc->SortByTitle();
        Grid()->Reload();
      }
      Select(c.cell);
    };
    open();
    const QString title = Grid()->GetCell(c.cell)->title;
    const Qt::DropAction dropped = DragCell(c.cell, [&](const QMimeData* data) {
      return c.drop == kOnCell ? DropOn(Grid(), Grid()->GetPictureRect(c.target).center(), data)
                               : DropOn(Tabs(), Tabs()->GetItemRect(c.target).center(), data);
    });
    ASSERT_EQ(dropped, Qt::MoveAction);
    const QString byDrag = everything();
    const int cellAfterDrag = Grid()->GetSelection();

    open();
    HintLog log;
    // Added after opening, so that the log holds what the menu command causes and nothing from
    // loading or sorting.
    doc->AddView(&log);
    QMenu* menu = RightClickOnGrid(c.cell);
    ASSERT_NE(menu, nullptr);
    QMenu* moveTo = nullptr;
    for (QAction* a : menu->actions())
      if (a->menu()) moveTo = a->menu();
    ASSERT_NE(moveTo, nullptr);
    QStringList others;
    for (QAction* a : moveTo->actions()) others << a->text();
    // The title's own category, 0, is not offered.
    EXPECT_EQ(others, (QStringList{doc->GetCategoryName(1), doc->GetCategoryName(2), doc->GetCategoryName(3)}));
    // The category commands start at ID_MOVE_TO_CATEGORY and are found in the submenu; the other
    // two are in the title menu itself.
    if (c.command >= ID_MOVE_TO_CATEGORY) vltest::Choose(moveTo, c.command);
    else vltest::Choose(menu, c.command);
    // The log ends with this round, while the document lives on until the next one, so it must be
    // taken off the document's views.
    doc->RemoveView(&log);
    EXPECT_EQ(everything(), byDrag);
    EXPECT_EQ(log.hints, std::vector<long>{HINT_PROGRAMS_CHANGED}) << "announced once";
    if (c.selectionOnTitle) {
      EXPECT_EQ(Grid()->GetCell(Grid()->GetSelection())->title, title);
      EXPECT_TRUE(Grid()->IsFocusShown());
    } else {
      // The title has left the grid, so the selection cannot follow it and stays at the cell where
      // the drag left it.
      EXPECT_EQ(Grid()->GetSelection(), cellAfterDrag) << "the cell kept, as after the drop";
      EXPECT_EQ(Stored("SELECT Category FROM Execute WHERE Title = '" + title + "'").toInt(), c.target);
    }
    EXPECT_EQ(doc->GetCurrentCategory(), 0u) << "the grid stays, as after the drop";
  }

  // What is offered: no move past an end (of the order shown), none without a title.
  struct Offer {
    const char* what;
    bool sorted;
    int cell;
    bool earlier, later, moveTo;
  } offers[] = {
      {"first", false, 0, false, true, true},
      {"last", false, 4, true, false, true},
      {"first by title", true, 0, false, true, true},
      {"last by title", true, 4, true, false, true},
      {"empty cell", false, 6, false, false, false},
  };
  view.reset();
  doc.reset();
  Open(rows);
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.what);
    // Set in both directions, because the document keeps the order of the round before.
    if (o.sorted) doc->SortByTitle();
    else doc->SortByUserOrder();
    Grid()->Reload();
    QMenu* menu = RightClickOnGrid(o.cell);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Item(menu, ID_MOVE_EARLIER)->isEnabled(), o.earlier);
    EXPECT_EQ(Item(menu, ID_MOVE_LATER)->isEnabled(), o.later);
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        EXPECT_EQ(a->isEnabled(), o.moveTo);
      }
    }
    menu->close();
    QCoreApplication::processEvents();
  }

  // Off the page: the page turns with the title, the selection stays on it.
  view.reset();
  doc.reset();
  std::vector<cattest::Row> many;
  for (int i = 0; i < 60; ++i) many.emplace_back(QStringLiteral("Game %1").arg(i, 2, 10, QLatin1Char('0')), "Pub", 0, 1, i + 1);
  Open(many);
  const int page = Grid()->GetRows() * Grid()->GetColumns();
  // Makes sure that the last title of the first page has another one after it to change places
  // with.
  ASSERT_LT(page, 59);
  Select(page - 1);
  QMenu* menu = RightClickOnGrid(page - 1);
  ASSERT_NE(menu, nullptr);
  // With 20 cells a page, Game 19 goes from position 19 to 20, the first cell of the second page.
  // The grid must turn to that page, and moving back must return to the first with cell 19
  // selected.
  vltest::Choose(menu, ID_MOVE_LATER);
  EXPECT_EQ(Grid()->GetFirstPosition(), page);
  EXPECT_EQ(view->GetSelectedPosition(), page);
  EXPECT_EQ(Grid()->GetCell(Grid()->GetSelection())->title, QStringLiteral("Game %1").arg(page - 1, 2, 10, QLatin1Char('0')));
  menu = RightClickOnGrid(Grid()->GetSelection());
  vltest::Choose(menu, ID_MOVE_EARLIER);
  EXPECT_EQ(Grid()->GetFirstPosition(), 0);
  EXPECT_EQ(view->GetSelectedPosition(), page - 1);
}

// With the keys alone: Menu on the chosen title, the arrows to "Move to", OK opens
// it on its first category, Down and OK move the title to the next one.
TEST_F(ViewAllTest, TheMenuKeyAndArrowsMoveATitleToAnotherCategory) {
  Open({{"Alpha", "Pub", 0, 1, 1}, {"Beta", "Pub", 0, 1, 2}});
  Key(Qt::Key_Right);  // the first title chosen
  // The first Right merely chose Alpha; this one goes on to Beta.
  Key(Qt::Key_Right);
  ASSERT_EQ(view->GetSelectedPosition(), 1);
  Key(Qt::Key_Menu);
  QMenu* menu = view->GetMenu();
  ASSERT_NE(menu, nullptr);
  QAction* moveTo = nullptr;
  for (QAction* a : menu->actions())
    if (a->menu()) moveTo = a;
  ASSERT_NE(moveTo, nullptr);
  // At most 20 steps, so a menu in which the entry cannot be reached by Down fails the check below
  // and does not loop for ever.
  for (int i = 0; i < 20 && menu->activeAction() != moveTo; ++i) QTest::keyClick(menu, Qt::Key_Down);
  ASSERT_EQ(menu->activeAction(), moveTo);
  QTest::keyClick(menu, Qt::Key_Return);
  QMenu* sub = moveTo->menu();
  ASSERT_TRUE(sub->isVisible());
  // Opened by a key, the submenu has its first entry active. That is category 1, since the current
  // category 0 is not offered, so one Down leads to category 2.
  EXPECT_EQ(sub->activeAction(), sub->actions().value(0));
  QTest::keyClick(sub, Qt::Key_Down);
  QTest::keyClick(sub, Qt::Key_Return);
  // The command and the end of the menu may be posted, so both are let through before the
  // catalogue and the menu pointer are checked.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->GetMenu(), nullptr);
  EXPECT_EQ(Stored("SELECT Category FROM Execute WHERE Title = 'Beta'"), "2");
  EXPECT_EQ(StoredOrder(0), "Alpha");
  EXPECT_TRUE(Grid()->hasFocus());
}

TEST_F(ViewAllTest, DroppedFilesAreAddedAndStay) {
  Open({{"Alpha", "Pub", 1, 1}});
  // Away from category 0, so that files added to the first category and not to the current one
  // would be noticed. OnActivateView brings the view up to date.
  doc->SelectCategory(1);
  view->OnActivateView();
  const QString root = platform::DosToHostPath("C:\\DROP");
  QDir().mkpath(root + "/x.exe");                       // a folder, not a program
  QDir().mkpath(root + "/Tools.exe.d");
  const QStringList names = {"MAZE.EXE", "setup.bat", "readme.txt", "Shortcut to MAZE.EXE.lnk",
                             "Tools.exe.d/notes.doc", "Run.Com",
                             QString(250, QLatin1Char('n')) + ".exe",
                             "new\nline.exe", "tab\there.exe", "pipe|d.exe"};
  QList<QUrl> urls;
  for (const QString& n : names) {
    QFile f(root + "/" + n);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    urls << QUrl::fromLocalFile(root + "/" + n);
  }
  // Both end in .exe, but one is a folder and the other no local file, so the name alone must not
  // decide.
  urls << QUrl::fromLocalFile(root + "/x.exe") << QUrl("https://example.org/web.exe");
  QMimeData data;
  data.setUrls(urls);
  // The source offers copy and move alike, so choosing copy is the grid's doing.
  const vwtest::DropAnswer a =
      vwtest::DragAndDrop(Grid(), Grid()->GetPictureRect(0).center(), &data, Qt::CopyAction | Qt::MoveAction);
  EXPECT_EQ(a.enterAction, Qt::CopyAction);
  EXPECT_EQ(a.moveAction, Qt::CopyAction);
  EXPECT_TRUE(a.dropAccepted);
  EXPECT_EQ(a.dropAction, Qt::CopyAction) << "the user's files are never moved";
  // Alpha is left out and the rest sorted by [Unique]. That gives the three programs as they came
  // in the drop, each marked as installed, with no DOS game among them.
  EXPECT_EQ(Stored("SELECT group_concat(Title || '|' || [Exec Path] || '|' || Publisher || '|' || Installed || '|' "
                   "|| [DOS Game], ';') FROM (SELECT * FROM Execute WHERE Category = 1 AND Title <> 'Alpha' "
                   "ORDER BY [Unique])"),
            "MAZE|C:\\DROP\\MAZE.EXE|Unknown|1|0;setup|C:\\DROP\\setup.bat|Unknown|1|0;"
            "Run|C:\\DROP\\Run.Com|Unknown|1|0")
      << "case kept; the long name skipped, not cut; control characters and | refused";
  for (const QString& n : names) EXPECT_TRUE(QFileInfo::exists(root + "/" + n)) << qPrintable(n);
  // After the drop the first cell, Alpha's, is selected, not one of the new titles. The four cells
  // are Alpha and the three programs.
  EXPECT_EQ(Grid()->GetSelection(), 0);
  EXPECT_EQ(Grid()->GetCellCount(), 4);
  // A drop of which no file could be taken is refused.
  QMimeData refused;
  refused.setUrls({QUrl::fromLocalFile(root + "/readme.txt"), QUrl::fromLocalFile(root + "/new\nline.exe")});
  const vwtest::DropAnswer none =
      vwtest::DragAndDrop(Grid(), Grid()->GetPictureRect(0).center(), &refused, Qt::CopyAction);
  // The move is accepted although the drop is not: files are welcome while they hover, and their
  // names are judged at the drop.
  EXPECT_TRUE(none.moveAccepted);
  EXPECT_FALSE(none.dropAccepted);
  EXPECT_EQ(none.dropAction, Qt::IgnoreAction);
  EXPECT_EQ(Grid()->GetCellCount(), 4);
}

// A disc image dropped on a cell is that title's disc, a real image made here; a file
// that is no image is said and changes nothing; neither adds a title.
TEST_F(ViewAllTest, ADiscImageDroppedOnACellIsThatTitlesDisc) {
  Open(Programs(2));
  const QString dir = vltest::MakeTempDir("images");
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/game.iso", "GAME", {{"GAME.EXE", "x"}}));
  // Has the right extension but 50000 equal bytes as its content, so it can be refused by what is
  // in it and not by its name.
  ASSERT_TRUE(vltest::WriteFile(dir + "/notes.iso", QByteArray(50000, 'n')));
  const QString good = platform::HostToDosPath(dir + "/game.iso"), bad = platform::HostToDosPath(dir + "/notes.iso");
  auto drop = [&](int cell, const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    return vwtest::DragAndDrop(Grid(), Grid()->GetPictureRect(cell).center(), &data, Qt::CopyAction | Qt::MoveAction);
  };
  // Disc images belong to a program's [Unique], not to its position, so the position is translated
  // first.
  auto images = [&](int i) { return doc->GetDiscImages(doc->GetProgramUnique(i)); };
  const vwtest::DropAnswer a = drop(1, dir + "/game.iso");
  EXPECT_TRUE(a.dropAccepted);
  EXPECT_EQ(a.dropAction, Qt::CopyAction);
  EXPECT_EQ(images(1), QStringList{good});
  EXPECT_TRUE(images(0).isEmpty()) << "only the title it was dropped on";
  EXPECT_TRUE(answers.shown.isEmpty());
  const vwtest::DropAnswer refused = drop(1, dir + "/notes.iso");
  EXPECT_FALSE(refused.dropAccepted);
  // The message names the file by its DOS path. Both texts go into one arg() call, so a percent
  // sign in the path is not taken for a place marker.
  EXPECT_EQ(answers.shown, QStringList{vlplay::Module().LoadString(IDS_DISC_IMAGE_FAILED)
                                           .arg(bad, vlplay::Module().LoadString(IDS_IMAGE_NOT_AN_IMAGE))});
  // The failed drop must not clear or replace the image set before.
  EXPECT_EQ(images(1), QStringList{good});
  EXPECT_EQ(Grid()->GetCellCount(), 2);
  EXPECT_EQ(Stored("SELECT count(*) FROM Execute"), "2");
}

// An empty result means refused. A control character anywhere in the path refuses it; .EXE in a
// folder's name, before a final .lnk or as the start of a longer extension does not make a
// program, nor does a name without an extension.
TEST(ProgramPathFromDrop, OnlyTheLastComponentsExtensionCaseKept) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\GAMES\\SETUP.EXE", "C:\\GAMES\\SETUP.EXE"},
      {"C:\\GAMES\\X.COM", "C:\\GAMES\\X.COM"},
      {"Z:\\tmp\\Games\\Go.Bat", "Z:\\tmp\\Games\\Go.Bat"},
      {"C:\\GAMES\\NEW\nLINE.EXE", ""},
      {"C:\\GAMES\\TAB\tBED.EXE", ""},
      {"C:\\GA\x01MES\\X.EXE", ""},
      {"C:\\GAMES.EXE\\README.TXT", ""},
      {"C:\\DESKTOP\\Shortcut to MAZE.EXE.lnk", ""},
      {"C:\\GAMES\\MAZE.EXECUTE", ""},
      {"C:\\GAMES\\MAZE", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CViewAll::ProgramPathFromDrop(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(ViewAllTest, HintsRenameTabsReloadAndActivate) {
  Open(Programs(90));
  // Longer than a tab shows: of the 45 letters 37 remain, with three dots 40 characters, and two
  // spaces on either side.
  doc->RenameCategory(1, QString(45, QLatin1Char('L')));
  // The hints are passed to the view by hand, so each reaction is tested apart from whoever would
  // send it.
  view->OnUpdate(nullptr, HINT_CATEGORY_NAMES, nullptr);
  EXPECT_EQ(Tabs()->GetTabText(1), "  " + QString(37, QLatin1Char('L')) + "...  ");
  frame.barEnabled[3] = true;
  Type(".");
  // The grid must be off its first page, or the return to position 0 below would prove nothing.
  ASSERT_GT(Grid()->GetFirstPosition(), 0);
  // Back from another view with a smaller category: page 0 of the current category.
  doc->SelectCategory(3);
  view->OnUpdate(nullptr, HINT_VIEW_ALL, nullptr);
  EXPECT_EQ(Tabs()->GetCurSel(), 3);
  EXPECT_EQ(Grid()->GetFirstPosition(), 0);
  EXPECT_EQ(Grid()->GetCellCount(), 0);
  doc->SelectCategory(0);
  view->OnUpdate(nullptr, HINT_VIEW_ALL, nullptr);
  // 90 programs are more than a page, so every cell of the page is filled.
  EXPECT_EQ(Grid()->GetCellCount(), Grid()->GetRows() * Grid()->GetColumns());
  // Written to the file past the document, so the document has to read it again before the view is
  // told. The hint alone would show the old title.
  vltest::Exec("UPDATE Execute SET Title = 'Renamed' WHERE Title = 'Game 00'");
  doc->Refresh();
  view->OnUpdate(nullptr, HINT_CATALOGUE_CHANGED, nullptr);
  EXPECT_EQ(Grid()->GetCell(0)->title, "Renamed");
}

TEST_F(ViewAllTest, FewAndManyProgramsOnScreen) {
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  // Two titles have a picture and two have none, with an installed and an uninstalled one in both
  // pairs, so a saved picture shows the four ways a cell is drawn.
  std::vector<cattest::Row> rows = {
      {"Alpha Centauri", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\a.bmp", 0xff3070c0)},
      {"Beta Quest", "Pub", 0, 0, 0, vltest::WriteBitmap("C:\\PICS\\b.bmp", 0xffd0a040)},
      {"Gamma Run", "Pub", 0, 1},
      {"Delta Force", "Pub", 0, 0}};
  Open(rows);
  Select(2);
  EXPECT_EQ(Grid()->GetCellCount(), 4);
  EXPECT_EQ(Tabs()->GetRowCount(), 1);
  // Asked after a click on the grid, with the view already shown and activated.
  EXPECT_TRUE(Grid()->hasFocus()) << "the view's focus is the grid's";
  if (!dir.isEmpty()) view->grab().save(dir + "/viewall_few.png");
  view.reset();
  doc.reset();
  // Many programs in a narrow view: several pages, several tab rows.
  Open(Programs(60), QSize(330, 520));
  frame.barEnabled[3] = true;
  Type(".");
  Select(1);
  EXPECT_GT(Tabs()->GetRowCount(), 1);
  EXPECT_EQ(Grid()->GetFirstPosition(), Grid()->GetRows() * Grid()->GetColumns());
  // Cell 1 of the second page is position page + 1, which in this catalogue is also the number in
  // the title: with 12 cells a page it is Game 13.
  EXPECT_EQ(Grid()->GetCell(1)->title, QStringLiteral("Game %1").arg(Grid()->GetFirstPosition() + 1, 2, 10, QLatin1Char('0')));
  if (!dir.isEmpty()) view->grab().save(dir + "/viewall_many_narrow.png");
}

}  // namespace
