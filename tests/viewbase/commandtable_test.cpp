/*
 * Tests how commands get from handler tables, through a route, to menus and buttons. A test fills
 * tables with commands, appends the tables to a route in order of precedence, and builds a menu or
 * binds a button by command id. The widget asks the route for its state when it opens or repaints.
 * A click only posts the command, and the route asks for the state again before running it, so
 * RunPosted has to come between a click and the check of a run count. The probes record what ran
 * and must outlive every call to their commands.
 */
#include "viewbase/commandtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "res/resource.h"

namespace {

// A command whose enabled and checked states and run count the test controls.
struct Probe {
  bool enabled = true;
  bool checked = false;
  int runs = 0;
  // The three lambdas hold this, so a Probe has to stay where it is once its command is in a
  // table. They read the fields when called, so setting enabled or checked after Add takes effect
  // at the next query.
  CCommand Command() {
    return {[this] { ++runs; }, [this] { return enabled ? TRUE : FALSE; },
            [this] { return checked ? TRUE : FALSE; }};
  }
};

// Gives the first item with the id, or null if the menu has none. Separators carry id 0, so a
// search for a real command passes over them.
QAction* ActionFor(QMenu* menu, UINT id) {
  for (QAction* a : menu->actions())
    if (CommandIdOf(a) == id) return a;
  return nullptr;
}

// Opens the menu offscreen as a context menu would be, and waits until it shows.
void Open(QMenu* menu) {
  // popup() returns at once, where exec() would hold the test in the menu's own loop and no click
  // could be sent.
  menu->popup(QPoint(40, 40));
  // A failed ASSERT here leaves only this helper; the calling test records the failure and goes
  // on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
}

// An action is not a widget, so the click goes to the menu at the middle of the item's rectangle.
// That needs a menu that is laid out and showing: call Open first.
void ClickItem(QMenu* menu, QAction* action) {
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// What the event loop does once the click's handler has returned: posted commands run.
void RunPosted() { QCoreApplication::sendPostedEvents(); }

}  // namespace

TEST(CommandRoute, ActiveViewFirstThenFrame) {
  CCommandTable viewA, viewB, frame;
  Probe runA, runB, frameRun, frameViewAll, disabledInView, frameShadowed;
  viewA.Add(ID_PROGRAM_RUN, runA.Command());
  viewB.Add(ID_PROGRAM_RUN, runB.Command());
  frame.Add(ID_PROGRAM_RUN, frameRun.Command());
  frame.Add(ID_VIEW_ALL, frameViewAll.Command());
  disabledInView.enabled = false;
  viewA.Add(ID_PROGRAM_DELETE, disabledInView.Command());
  frame.Add(ID_PROGRAM_DELETE, frameShadowed.Command());

  const CCommandTable* active = &viewA;
  CCommandRoute route;
  // Tables are asked in the order they were appended. This first entry is a function that reads
  // active at each call, so assigning active below redirects the route without rebuilding it.
  route.Append([&active] { return active; });
  route.Append(&frame);

  EXPECT_TRUE(route.Execute(ID_PROGRAM_RUN));
  EXPECT_TRUE(route.Execute(ID_VIEW_ALL)) << "a command the view lacks reaches the frame";
  EXPECT_EQ(runA.runs, 1);
  EXPECT_EQ(frameRun.runs, 0);
  EXPECT_EQ(frameViewAll.runs, 1);

  // The view that has the command decides, also when it disables it.
  EXPECT_FALSE(route.Execute(ID_PROGRAM_DELETE));
  EXPECT_EQ(disabledInView.runs, 0);
  EXPECT_EQ(frameShadowed.runs, 0);
  const CCommandState s = route.Query(ID_PROGRAM_DELETE);
  EXPECT_TRUE(s.handled);
  EXPECT_FALSE(s.enabled);

  active = &viewB;  // the frame switched views
  // runB goes from 0 to 1 while runA stays at 1, so the route kept no pointer to the earlier view.
  route.Execute(ID_PROGRAM_RUN);
  EXPECT_EQ(runB.runs, 1);
  EXPECT_EQ(runA.runs, 1);

  active = nullptr;  // no view yet
  // A null table is skipped, and the frame's entry, untouched so far, runs for the first time.
  route.Execute(ID_PROGRAM_RUN);
  EXPECT_EQ(frameRun.runs, 1);
  EXPECT_TRUE(route.Query(ID_PROGRAM_DELETE).enabled) << "the frame's own entry, enabled";

  const CCommandState none = route.Query(ID_AUTO_ARRANGE);
  // The handled field tells two disabled cases apart: true when a table has the command and
  // disables it, as with Delete above, and false when no table has it.
  EXPECT_FALSE(none.handled);
  EXPECT_FALSE(none.enabled) << "a command nobody handles is disabled";
  EXPECT_FALSE(route.Execute(ID_AUTO_ARRANGE));
}

TEST(CommandTable, ExecuteAsksTheQueryEachTime) {
  CCommandTable table;
  Probe p;
  table.Add(ID_PROGRAM_NEW, p.Command());
  EXPECT_TRUE(table.Execute(ID_PROGRAM_NEW));
  p.enabled = false;
  EXPECT_FALSE(table.Execute(ID_PROGRAM_NEW));
  p.enabled = true;
  EXPECT_TRUE(table.Execute(ID_PROGRAM_NEW));
  // Three calls, the middle one refused: 1 + 0 + 1 = 2.
  EXPECT_EQ(p.runs, 2);

  // No queries: enabled and unchecked.
  int plain = 0;
  table.Add(ID_GO_BACK, {[&plain] { ++plain; }, {}, {}});
  const CCommandState s = table.Query(ID_GO_BACK);
  EXPECT_TRUE(s.enabled);
  EXPECT_FALSE(s.checked);
  EXPECT_TRUE(table.Execute(ID_GO_BACK));
  EXPECT_EQ(plain, 1);

  // A handler that removes its own entry while it runs.
  int selfRemoving = 0;
  // The increment uses the lambda's captures after Remove has dropped its entry, so Execute has to
  // keep the running handler alive until it returns. The replacement does nothing, so the count of
  // 1 can only come from the first handler.
  table.Add(ID_INSTALL_WIZARD, {[&] {
              table.Remove(ID_INSTALL_WIZARD);
              table.Add(ID_INSTALL_WIZARD, {[] {}, {}, {}});
              ++selfRemoving;
            },
                                {},
                                {}});
  EXPECT_TRUE(table.Execute(ID_INSTALL_WIZARD));
  EXPECT_EQ(selfRemoving, 1);
}

TEST(CommandMenu, ProgramMenuHasTheResourceItems) {
  CCommandRoute route;
  std::unique_ptr<QMenu> menu(CreateCommandMenu(IDR_PROGRAM_MENU, &route));
  ASSERT_TRUE(menu);
  struct Item {
    UINT id;
    const char* text;
  };
  // Id 0 with null text stands for a separator.
  const Item expected[] = {{ID_PROGRAM_RUN, "&Run"},         {ID_PROGRAM_DELETE, "&Delete"},
                           {0, nullptr},                     {ID_PROGRAM_NEW, "Ne&w"},
                           {ID_AUTO_ARRANGE, "&Auto Arrange"}, {0, nullptr},
                           {ID_PROGRAM_PROPERTIES, "&Properties"}};
  const QList<QAction*> actions = menu->actions();
  // Stops the test on a wrong count, since the loop below indexes actions by the size of expected.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CommandIdOf(actions[i]), expected[i].id);
    EXPECT_EQ(actions[i]->isSeparator(), expected[i].id == 0);
    if (expected[i].text) {
      EXPECT_EQ(actions[i]->text(), QString(expected[i].text));
    }
  }
  EXPECT_EQ(CreateCommandMenu(999u, &route), nullptr);
}

TEST(CommandMenu, StateFollowsTheQueryAtEachOpening) {
  CCommandTable view;
  Probe run, del, arrange;
  view.Add(ID_PROGRAM_RUN, run.Command());
  view.Add(ID_PROGRAM_DELETE, del.Command());
  view.Add(ID_AUTO_ARRANGE, arrange.Command());
  CCommandRoute route;
  route.Append(&view);
  std::unique_ptr<QMenu> menu(CreateCommandMenu(IDR_PROGRAM_MENU, &route));
  QAction* aRun = ActionFor(menu.get(), ID_PROGRAM_RUN);
  QAction* aDelete = ActionFor(menu.get(), ID_PROGRAM_DELETE);
  QAction* aArrange = ActionFor(menu.get(), ID_AUTO_ARRANGE);
  QAction* aNew = ActionFor(menu.get(), ID_PROGRAM_NEW);

  struct Case {
    bool runEnabled, deleteEnabled, arranged;
  };
  // Run and arrange go on, off, on and delete goes off, on, on, so a state left over from the
  // opening before would show.
  for (const Case c : {Case{true, false, true}, Case{false, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.runEnabled << c.deleteEnabled << c.arranged);
    run.enabled = c.runEnabled;
    del.enabled = c.deleteEnabled;
    arrange.checked = c.arranged;
    Open(menu.get());
    EXPECT_EQ(aRun->isEnabled(), c.runEnabled);
    EXPECT_EQ(aDelete->isEnabled(), c.deleteEnabled);
    EXPECT_TRUE(aArrange->isEnabled());
    EXPECT_EQ(aArrange->isChecked(), c.arranged);
    EXPECT_FALSE(aNew->isEnabled()) << "nothing on the route handles New";
    // Hidden so that the next pass is a new opening, which is when the states are asked.
    menu->hide();
  }
}

TEST(CommandMenu, ChoosingRunsThroughTheRouteAndRechecks) {
  CCommandTable view, frame;
  Probe run, props;
  view.Add(ID_PROGRAM_RUN, run.Command());
  frame.Add(ID_PROGRAM_PROPERTIES, props.Command());
  CCommandRoute route;
  route.Append(&view);
  route.Append(&frame);

  // The category menu: "&Open" is the run command.
  std::unique_ptr<QMenu> menu(CreateCommandMenu(IDR_CATEGORY_MENU, &route));
  QAction* open = ActionFor(menu.get(), ID_PROGRAM_RUN);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->text(), QString("&Open"));

  // The command runs once the menu has closed and its handler has returned (a
  // command may open a dialog with its own loop, or free the menu).
  Open(menu.get());
  ClickItem(menu.get(), open);
  EXPECT_EQ(run.runs, 0) << "not from inside the menu's own handler";
  EXPECT_FALSE(menu->isVisible());
  RunPosted();
  EXPECT_EQ(run.runs, 1);

  // Enabled when the menu opened, disabled by the time it runs: nothing runs.
  Open(menu.get());
  ASSERT_TRUE(open->isEnabled());
  ClickItem(menu.get(), open);
  // Changed between the click and the posted run, so only the second query can stop the command.
  run.enabled = false;
  RunPosted();
  EXPECT_EQ(run.runs, 1);
  menu->hide();

  Open(menu.get());
  ClickItem(menu.get(), ActionFor(menu.get(), ID_PROGRAM_PROPERTIES));
  RunPosted();
  EXPECT_EQ(props.runs, 1) << "the frame's handler, through the chain";

  // A command that frees the menu it was chosen from and runs a loop of its own, as
  // a dialog does: the menu is gone, nothing of it runs afterwards.
  QMenu* owned = menu.release();
  int freed = 0;
  // Adding under an id already present replaces the entry. The new one has no enabled query, so
  // the probe's enabled = false from above no longer counts.
  view.Add(ID_PROGRAM_RUN, {[&] {
             delete owned;
             QEventLoop loop;
             // A zero timer fires in the loop's first pass and ends it, after pending events have
             // had a chance to run.
             QTimer::singleShot(0, &loop, &QEventLoop::quit);
             loop.exec();
             ++freed;
           },
                            {},
                            {}});
  Open(owned);
  ClickItem(owned, ActionFor(owned, ID_PROGRAM_RUN));
  RunPosted();
  EXPECT_EQ(freed, 1);
}

TEST(CommandMenu, OutlivingItsRouteDoesNothing) {
  auto route = std::make_unique<CCommandRoute>();
  CCommandTable view;
  Probe run;
  view.Add(ID_PROGRAM_RUN, run.Command());
  route->Append(&view);
  std::unique_ptr<QMenu> menu(CreateCommandMenu(IDR_CATEGORY_MENU, route.get()));
  // The view and probe live on, so a command that still got through would show as a count of 1.
  route.reset();
  Open(menu.get());
  ActionFor(menu.get(), ID_PROGRAM_RUN)->trigger();
  RunPosted();
  EXPECT_EQ(run.runs, 0);
}

TEST(CommandButton, EnabledStateFollowsTheQueryOnRepaint) {
  CCommandTable frame;
  Probe next, prev;
  frame.Add(ID_NEXT_PAGE, next.Command());
  frame.Add(ID_PREV_PAGE, prev.Command());
  CCommandRoute route;
  route.Append(&frame);

  QWidget bar;
  bar.resize(200, 40);
  auto* bNext = new QPushButton("&.", &bar);
  auto* bPrev = new QPushButton("&,", &bar);
  bPrev->move(100, 0);
  auto* bUnbound = new QPushButton("x", &bar);
  BindCommandButton(bNext, ID_NEXT_PAGE, &route);
  BindCommandButton(bPrev, ID_PREV_PAGE, &route);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

  QTest::mouseClick(bNext, Qt::LeftButton);
  EXPECT_EQ(next.runs, 0) << "posted: the click's handler returns first";
  RunPosted();
  EXPECT_EQ(next.runs, 1);

  next.enabled = false;
  // repaint() paints before it returns, so the new state can be checked on the next line; update()
  // would only schedule it.
  bNext->repaint();
  EXPECT_FALSE(bNext->isEnabled());
  QTest::mouseClick(bNext, Qt::LeftButton);
  RunPosted();
  EXPECT_EQ(next.runs, 1);

  // Asked all at once, as after a view switch.
  next.enabled = true;
  prev.enabled = false;
  UpdateCommandButtons(&bar);
  EXPECT_TRUE(bNext->isEnabled());
  EXPECT_FALSE(bPrev->isEnabled());
  EXPECT_TRUE(bUnbound->isEnabled()) << "a button without a command is left alone";

  // Bound again, the button follows its new command only.
  BindCommandButton(bPrev, ID_NEXT_PAGE, &route);
  // Binding asks for the state at once: the button was disabled by its old command and is enabled
  // here without a repaint.
  EXPECT_TRUE(bPrev->isEnabled());
  QTest::mouseClick(bPrev, Qt::LeftButton);
  RunPosted();
  // One run from the first click and one from this one; the old binding would have raised
  // prev.runs.
  EXPECT_EQ(next.runs, 2);
  EXPECT_EQ(prev.runs, 0);
}
