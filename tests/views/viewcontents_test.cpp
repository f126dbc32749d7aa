// CViewContents on a real catalogue: message 109 without one, the four category
// cards, the remote's keys, the arrow keys, the category menu and the rename through
// the frame's Category dialog, and the collages following program changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "catalogue/vlplaydoc.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/command_menu.h"
#include "support/fake_frame.h"
#include "support/view_fixture.h"
#include "support/view_messages.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "viewbase/widget_util.h"
#include "views/viewcontents.h"

namespace {

using vltest::Item;
using vltest::Choose;

// A second view hung on the same document, so it records the hints the document sends out. Hints a
// test hands straight to view->OnUpdate do not reach it.
struct HintLog : platform::CView {
  std::vector<long> hints;
  void OnUpdate(platform::CView*, long hint, void*) override { hints.push_back(hint); }
};

// Open must run before Panel, Type or MenuOn, since these use the view without a null check. The
// log is the last member and so is destroyed first, which is why TearDown detaches it from the
// document beforehand.
struct ContentsTest : ::testing::Test {
  vltest::FakeFrame frame;
  vltest::ViewAnswers answers;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<CViewContents> view;
  HintLog log;

  // The catalogue is written first because the document has to find it while being constructed:
  // m_bDatabaseOpen is checked straight after. An ASSERT that fails in here leaves only this
  // helper, and the calling test runs on. The width of 760 fixes the gaps: four cards of 148 take
  // 592, and the remaining 168 over five gaps gives 33, rounded down.
  void Open(const std::vector<cattest::Row>& rows = {}) {
    cattest::MakeCatalogue(rows);
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    view = std::make_unique<CViewContents>(frame);
    view->resize(760, 400);
    ASSERT_TRUE(view->Create(doc.get()));
    // Attached after Create, so the log holds only hints sent once the view is set up.
    doc->AddView(&log);
    view->show();
  }
  void TearDown() override {
    // A test that never called Open has no document to detach from. The view goes before the
    // document it was created on.
    if (doc) doc->RemoveView(&log);
    view.reset();
    doc.reset();
  }
  CGameExec* Panel(int i) const { return view->GetPanels()->GetPanel(i); }
  // The keys are all sent before the events they post are run, so callers can check frame.requests
  // as soon as this returns.
  void Type(const char* keys) {
    QTest::keyClicks(view.get(), QString::fromLatin1(keys));
    QCoreApplication::processEvents();
  }
  // A negative category asks for the menu by keyboard, with no card meant. Otherwise a mouse event
  // goes to the view itself, which must work out the card from the position. For category 2 the
  // card stands at x = 3 * 33 + 2 * 148 = 395, y = 60, so the event falls at (435, 300).
  void MenuOn(int category) {
    if (category < 0) {
      QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
    } else {
      const QPoint at = Panel(category)->pos() + QPoint(40, 240);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
      QCoreApplication::sendEvent(view.get(), &event);
    }
    ASSERT_NE(view->GetMenu(), nullptr);
  }
};

// Uses no fixture, because Open insists on a catalogue that opens.
TEST(Contents, WithoutACatalogueMessage109) {
  vltest::FakeFrame frame;
  vltest::ViewAnswers answers;
  CVlplayDoc doc;  // no catalogue file on drive C:
  ASSERT_FALSE(doc.m_bDatabaseOpen);
  CViewContents view(frame);
  EXPECT_FALSE(view.Create(&doc));
  EXPECT_EQ(answers.shown, QStringList{"Could not open Playmoor database file VLPLAY.MDB"});
  EXPECT_EQ(answers.standard, QList<bool>{true}) << "the plain message box";
  EXPECT_TRUE(view.findChildren<CGameExec*>().isEmpty());
}

// The catalogue exists here, so the failure comes from the two null arguments and not from the
// database.
TEST(Contents, WithoutABackdropNoViewAndNoMessage) {
  vltest::FakeFrame frame;
  vltest::ViewAnswers answers;
  cattest::MakeCatalogue({});
  CVlplayDoc doc;
  CViewContents view(frame, nullptr, nullptr);
  EXPECT_FALSE(view.Create(&doc));
  EXPECT_TRUE(answers.shown.isEmpty());
  EXPECT_EQ(view.GetPanels(), nullptr);
}

// The two programs lie in categories 0 and 2 and each has a bitmap, so only those two cards may
// have a first collage picture.
TEST_F(ContentsTest, FourCategoryCards) {
  frame.remotePresent = true;
  Open({{"A", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\a.bmp", 0xff3070c0)},
        {"B", "Pub", 2, 1, 0, vltest::WriteBitmap("C:\\PICS\\b.bmp", 0xffd0a040)}});
  // Ordered by card: the index is both the category and the slot.
  const UINT discs[4] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW, IDB_KEY_BLUE};
  const QImage image = vbtest::Grab(view.get());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CGameExec* panel = Panel(i);
    EXPECT_EQ(panel->GetMode(), CGameExec::kCategoryMode);
    EXPECT_EQ(panel->GetCaption(), QStringLiteral("Cat %1").arg(i));
    EXPECT_EQ(tessel41::GetDlgCtrlID(panel), i);
    EXPECT_EQ(panel->pos(), QPoint((i + 1) * 33 + i * 148, 60));
    CDIB disc;
    ASSERT_TRUE(disc.Load(&vlplay::Module(), discs[i]));
    // The key rectangle is relative to the card, so the card's position is added to find the disc
    // in the grab of the whole view.
    EXPECT_TRUE(vbtest::ShowsImage(image, disc.GetImage(), panel->pos() + panel->GetKeyRect().topLeft()));
    EXPECT_EQ(panel->GetCollagePicture(0) != nullptr, i == 0 || i == 2);
  }
  // The pictures are saved only on request; nothing is checked in this block.
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    view->grab().save(dir + "/start_screen.png");
    MenuOn(2);
    QCoreApplication::processEvents();
    view->GetMenu()->grab().save(dir + "/category_menu.png");
  }
}

TEST_F(ContentsTest, RemoteKeysOpenCategories) {
  Open();
  Type("rgybp");
  EXPECT_TRUE(frame.requests.isEmpty()) << "colour keys need the remote; p is not ours";
  // A click on a card works without the remote.
  QTest::mouseClick(Panel(1), Qt::LeftButton, {}, QPoint(70, 100));
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.requests, QStringList{"OpenCategory 1"});
  frame.requests.clear();
  frame.remotePresent = true;
  // One small and one capital letter, to show that case does not matter. Requests come in key
  // order, and the document is expected to end on the category of the last key, R.
  Type("yR");
  EXPECT_EQ(frame.requests, (QStringList{"OpenCategory 2", "OpenCategory 0"}));
  EXPECT_EQ(doc->GetCurrentCategory(), 0u);
  frame.requests.clear();
  Type("S");
  EXPECT_EQ(frame.requests, QStringList{"ShowAllTitles"});
}

// Starts on the last card: Right stays on 3, three Lefts reach 0, a further Left stays there, and
// Right ends on 1, the card that Return then opens.
TEST_F(ContentsTest, ArrowKeysDoNotWrapAndReturnOpens) {
  Open();
  // Qt gives a widget keyboard focus only in the active window, so the focus checks wait for
  // activation.
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  CGame* game = view->GetPanels();
  game->FocusPanel(3);
  const struct {
    Qt::Key key;
    int focused;
  } steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Left, 2}, {Qt::Key_Left, 1},
               {Qt::Key_Left, 0}, {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
  for (const auto& s : steps) {
    // The focused card is looked up anew at each step, as the key before may have moved the focus.
    QTest::keyClick(game->GetPanel(game->GetFocusedPanel()), s.key);
    QCoreApplication::processEvents();
    EXPECT_EQ(game->GetFocusedPanel(), s.focused);
  }
  // Return on the focused card (the remote's OK) opens it, as a click does.
  frame.requests.clear();
  QTest::keyClick(game->GetPanel(1), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.requests, QStringList{"OpenCategory 1"});
}

// With no card focused (as the view starts), any arrow or Return (the remote's OK)
// gives the focus to the first card and opens nothing; the next Return opens it.
TEST_F(ContentsTest, TheFirstArrowOrReturnFocusesTheFirstCard) {
  for (Qt::Key first : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
    SCOPED_TRACE(first);
    // Open replaces the document on each round, so the log and the old view must let go of the
    // previous one first. On the first round there is none yet.
    if (doc) doc->RemoveView(&log);
    view.reset();
    Open();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    CGame* game = view->GetPanels();
    // Focus on the view itself leaves every card without it, hence the -1.
    view->setFocus();
    ASSERT_EQ(game->GetFocusedPanel(), -1);
    frame.requests.clear();
    QTest::keyClick(view.get(), first);
    QCoreApplication::processEvents();
    EXPECT_EQ(game->GetFocusedPanel(), 0);
    EXPECT_TRUE(frame.requests.isEmpty());
    QTest::keyClick(game->GetPanel(0), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.requests, QStringList{"OpenCategory 0"});
  }
}

TEST_F(ContentsTest, BlockedPanelsIgnoreTheMouse) {
  Open();
  view->OnRemoteVisible(TRUE);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Panel(i)->isEnabled());
  // The same click opens category 1 in RemoteKeysOpenCategories, so the silence here is due to the
  // blocking.
  QTest::mouseClick(Panel(1), Qt::LeftButton, {}, QPoint(70, 100));
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame.requests.isEmpty());
  view->OnRemoteVisible(FALSE);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Panel(i)->isEnabled());
}

TEST_F(ContentsTest, CategoryMenuOpensAndRenames) {
  Open();
  MenuOn(2);
  QStringList texts;
  for (QAction* a : view->GetMenu()->actions()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"&Open", "&Properties"}));
  EXPECT_EQ(view->GetMenuCategory(), 2);
  Choose(view->GetMenu(), ID_PROGRAM_RUN);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.requests, QStringList{"OpenCategory 2"});

  struct Case {
    const char* what;
    // Stands in for the dialog: the text comes in by reference, may be changed, and the return
    // value is the button pressed. The cancelled case changes the text as well, to prove that it
    // is dropped; the emptied case answers OK with blanks only, which must also leave the name
    // alone.
    std::function<int(QString&)> dialog;
    const char* name;  // afterwards, in the catalogue and on the card
    // What the document sends out: nothing unless a name was really written, and then one hint.
    std::vector<long> hints;
    int messages;
  } cases[] = {
      {"cancelled", [](QString& t) { t = "Nope"; return IDCANCEL; }, "Cat 2", {}, 0},
      {"emptied", [](QString& t) { t = "  "; return IDOK; }, "Cat 2", {}, 0},
      {"renamed", [](QString& t) { t = "Puzzles"; return IDOK; }, "Puzzles",
       {HINT_CATEGORY_NAMES}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests, messages and hints pile up over the rounds, so each case starts from empty lists.
    frame.requests.clear();
    answers.shown.clear();
    log.hints.clear();
    frame.editCategory = c.dialog;
    MenuOn(2);
    Choose(view->GetMenu(), ID_PROGRAM_PROPERTIES);
    EXPECT_EQ(frame.requests, QStringList{"EditCategoryName Cat 2"});
    EXPECT_EQ(doc->GetCategoryName(2), QString::fromUtf8(c.name));
    EXPECT_EQ(Panel(2)->GetCaption(), QString::fromUtf8(c.name));
    EXPECT_EQ(log.hints, c.hints);
    EXPECT_EQ(answers.shown.size(), c.messages);
    // The request text contains the old name, so each case has to begin with "Cat 2". The comma
    // puts both the name and the caption under the one condition.
    if (doc->GetCategoryName(2) != "Cat 2") doc->RenameCategory(2, "Cat 2"), Panel(2)->SetCaption("Cat 2");
  }
}

TEST_F(ContentsTest, MenuWithoutAPanelDoesNothing) {
  Open();
  // Would rename whatever it is asked about, so unchanged names prove that the dialog was not
  // reached. The last step uses it for a real rename to "X".
  frame.editCategory = [](QString& t) {
    t = "X";
    return IDOK;
  };
  MenuOn(-1);
  EXPECT_EQ(view->GetMenuCategory(), -1);
  EXPECT_EQ(view->GetMenu()->pos(), view->mapToGlobal(QPoint(5, 5)));
  Choose(view->GetMenu(), ID_PROGRAM_RUN);
  MenuOn(-1);
  Choose(view->GetMenu(), ID_PROGRAM_PROPERTIES);
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame.requests.isEmpty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc->GetCategoryName(i), QStringLiteral("Cat %1").arg(i));
  // The Menu key on a focused card: the menu of that card's category, whose
  // Properties renames it.
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  view->GetPanels()->FocusPanel(2);
  // Shift+F10 there: the menu without a category.
  QTest::keyClick(Panel(2), Qt::Key_F10, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  ASSERT_NE(view->GetMenu(), nullptr);
  EXPECT_EQ(view->GetMenuCategory(), -1);
  // Closed first, so that the next key goes to the card with no popup open.
  view->GetMenu()->close();
  QTest::keyClick(Panel(2), Qt::Key_Menu);
  QCoreApplication::processEvents();
  ASSERT_NE(view->GetMenu(), nullptr);
  EXPECT_EQ(view->GetMenuCategory(), 2);
  Choose(view->GetMenu(), ID_PROGRAM_PROPERTIES);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.requests, QStringList{"EditCategoryName Cat 2"});
  EXPECT_EQ(doc->GetCategoryName(2), QStringLiteral("X"));
}

TEST_F(ContentsTest, RefusedRenameIsNotReported) {
  Open();
  // Category names are kept in [Contents], so the trigger makes the write itself fail after the
  // dialog has answered OK. It is created after Open, once the catalogue has been filled. Name,
  // caption and hints must all stay as they were.
  vltest::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON [Contents] "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  frame.editCategory = [](QString& t) {
    t = "Refused";
    return IDOK;
  };
  MenuOn(1);
  Choose(view->GetMenu(), ID_PROGRAM_PROPERTIES);
  EXPECT_EQ(doc->GetCategoryName(1), QStringLiteral("Cat 1"));
  EXPECT_EQ(Panel(1)->GetCaption(), QStringLiteral("Cat 1"));
  EXPECT_TRUE(answers.shown.isEmpty());
  EXPECT_TRUE(log.hints.empty());
}

TEST_F(ContentsTest, HintsRefreshCollagesAndNames) {
  Open({{"A", "Pub", 1, 1}});
  EXPECT_EQ(Panel(1)->GetCollagePicture(0), nullptr);
  vltest::WriteBitmap("C:\\PICS\\new.bmp", 0xff3070c0);
  // Changed by SQL behind the document's back, so no hint goes out by itself and each one is
  // handed to the view by hand. The catalogue has one program, so no WHERE is needed.
  vltest::Exec(QStringLiteral("UPDATE [Execute] SET [Bitmap] = 'C:\\PICS\\new.bmp'"));
  vltest::Exec(QStringLiteral("UPDATE [Contents] SET [Title] = 'Renamed' WHERE [Category] = 3"));
  view->OnUpdate(nullptr, HINT_VIEW_EXEC, nullptr);
  EXPECT_EQ(Panel(1)->GetCollagePicture(0), nullptr) << "a view switch leaves the cards alone";
  view->OnUpdate(nullptr, HINT_PROGRAMS_CHANGED, nullptr);
  EXPECT_NE(Panel(1)->GetCollagePicture(0), nullptr);
  view->OnUpdate(nullptr, HINT_CATEGORY_NAMES, nullptr);
  // Compared with the name the document holds, because the card takes its caption from there and
  // not from the table.
  EXPECT_EQ(Panel(3)->GetCaption(), doc->GetCategoryName(3));
}

}  // namespace
