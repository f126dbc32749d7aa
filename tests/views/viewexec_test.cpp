// CViewExec on a real catalogue: creation and its failure, the layout, paging with
// the remote's keys and the page commands, the coloured keys, "p" and "s", the arrow
// keys, the program menu's live state and its commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <memory>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "views/viewexec.h"
#include "res/resource.h"
#include "platform/drivemap.h"
#include "support/command_menu.h"
#include "support/disc_images.h"
#include "support/test_env.h"
#include "support/fake_frame.h"
#include "support/view_fixture.h"
#include "support/view_messages.h"
#include "tessel41/dlgitem.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "tessel41/dib.h"
#include "res/vlplay_module.h"
#include "viewbase/widget_util.h"
#include "views/drag_events.h"

namespace {

using vltest::Item;
using vltest::Choose;

std::vector<cattest::Row> Programs(int n) {
  std::vector<cattest::Row> rows;
  for (int i = 0; i < n; ++i)
    rows.emplace_back(QStringLiteral("P%1").arg(i), QStringLiteral("Pub"), 0, i % 3 != 2);
  return rows;
}

struct ViewExecTest : ::testing::Test {
  vltest::FakeFrame frame;
  vltest::ViewAnswers answers;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<CViewExec> view;

  void Open(const std::vector<cattest::Row>& rows, QSize size = QSize(800, 400)) {
    cattest::MakeCatalogue(rows);
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    ASSERT_TRUE(doc->SelectCategory(0));
    view = std::make_unique<CViewExec>(frame);
    view->resize(size);
    ASSERT_TRUE(view->Create(doc.get()));
    view->OnUpdate(nullptr, HINT_VIEW_EXEC, nullptr);
    view->show();
  }
  void TearDown() override {
    view.reset();
    doc.reset();
  }

  QStringList Captions() const {
    QStringList out;
    for (int i = 0; i < 4; ++i) out << view->GetPanels()->GetPanel(i)->GetCaption();
    return out;
  }
  void Type(const char* keys) {
    QTest::keyClicks(view.get(), QString::fromLatin1(keys));
    QCoreApplication::processEvents();
  }
  CCommandState State(UINT id) const { return view->Commands().Query(id); }
};

TEST_F(ViewExecTest, CreationNeedsBackdropAndPanelBackground) {
  cattest::MakeCatalogue(Programs(2));
  doc = std::make_unique<CVlplayDoc>();
  CViewExec bare(frame, nullptr, nullptr);
  EXPECT_FALSE(bare.IsReady());
  EXPECT_FALSE(bare.Create(doc.get()));
  EXPECT_EQ(answers.shown, QStringList{"Failed to load application backdrop bitmap."});
  EXPECT_EQ(bare.GetPanels(), nullptr);
  EXPECT_TRUE(bare.findChildren<CGameExec*>().isEmpty());
}

TEST_F(ViewExecTest, FourPanelsLaidOutWithTheGapRule) {
  struct Case {
    QSize size;
    int gap, y;
  } cases[] = {{{800, 400}, 41, 60}, {{500, 200}, -18, 0}, {{592, 281}, 0, 0}};
  Open(Programs(3));
  EXPECT_EQ(Captions(), (QStringList{"P0", "P1", "P2", ""}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.width());
    view->resize(c.size);
    for (int slot = 0; slot < 4; ++slot) {
      CGameExec* panel = view->GetPanels()->GetPanel(slot);
      EXPECT_TRUE(panel->isVisible());
      EXPECT_EQ(panel->pos(), QPoint((slot + 1) * c.gap + slot * 148, c.y));
      EXPECT_EQ(tessel41::GetDlgCtrlID(panel), slot);
    }
  }
}

TEST_F(ViewExecTest, ABurstOfPageKeysMovesOncePacedKeysEachMove) {
  Open(Programs(20));  // pages from 0, 4, 8, 12 and 16
  frame.barEnabled[0] = frame.barEnabled[3] = true;
  // Unpaced: all four keys before the program gets to run the first.
  Type("....");
  EXPECT_EQ(view->GetFirst(), 4);
  // Paced: each key handled before the next comes.
  for (int first : {8, 12, 16}) {
    Type(".");
    EXPECT_EQ(view->GetFirst(), first);
  }
  Type(",,,,");
  EXPECT_EQ(view->GetFirst(), 12);
}

TEST_F(ViewExecTest, PagingWithTheRemoteKeys) {
  Open(Programs(8));
  frame.barEnabled[0] = frame.barEnabled[3] = true;
  EXPECT_FALSE(State(ID_PREV_PAGE).enabled);
  EXPECT_TRUE(State(ID_NEXT_PAGE).enabled);
  // A burst of "." ends on the last page.
  Type("...");
  EXPECT_EQ(view->GetFirst(), 4);
  EXPECT_EQ(Captions(), (QStringList{"P4", "P5", "P6", "P7"}));
  EXPECT_FALSE(State(ID_NEXT_PAGE).enabled);
  EXPECT_TRUE(State(ID_PREV_PAGE).enabled);
  // Called directly, the page step asks again too.
  view->NextPage();
  EXPECT_EQ(view->GetFirst(), 4);
  Type(",,");
  EXPECT_EQ(view->GetFirst(), 0);
  // Without the frame's buttons the keys do nothing.
  frame.barEnabled[3] = false;
  Type(".");
  EXPECT_EQ(view->GetFirst(), 0);
  // Busy: both page commands are off.
  view->OnRemoteVisible(TRUE);
  EXPECT_FALSE(State(ID_NEXT_PAGE).enabled);
  EXPECT_FALSE(view->GetPanels()->GetPanel(0)->isEnabled());
  view->OnRemoteVisible(FALSE);
  EXPECT_TRUE(State(ID_NEXT_PAGE).enabled);
  EXPECT_TRUE(view->GetPanels()->GetPanel(0)->isEnabled());
}

TEST_F(ViewExecTest, SwitchBringsFirstBackIntoRange) {
  // Programs left in the category, the page shown before, the page shown after.
  struct Case {
    int count, first, expected;
  } cases[] = {{6, 8, 4}, {4, 4, 0}, {12, 8, 8}, {9, 8, 8}, {8, 8, 4}, {0, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Open(Programs(12));
    while (view->GetFirst() < c.first) view->NextPage();
    ASSERT_EQ(view->GetFirst(), c.first);
    vltest::Exec(QStringLiteral("DELETE FROM [Execute] WHERE [Unique] > %1").arg(c.count));
    doc->Refresh();
    ASSERT_EQ(doc->GetProgramCount(), c.count);
    view->OnUpdate(nullptr, HINT_VIEW_EXEC, nullptr);
    EXPECT_EQ(view->GetFirst(), c.expected);
    EXPECT_EQ(view->GetPanels()->GetPanel(0)->GetIndex(), c.expected);
    view.reset();
    doc.reset();
  }
}

// An image file dropped on a card of the second page is the disc of the title that
// card shows, a real image made here.
TEST_F(ViewExecTest, AnImageDroppedOnACardIsTheDiscOfTheTitleItShows) {
  Open(Programs(8));
  while (view->GetFirst() < 4) view->NextPage();
  const QString dir = vltest::MakeTempDir("images");
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/p5.iso", "P5", {{"P5.EXE", "x"}}));
  CGameExec* card = view->GetPanels()->GetPanel(1);
  ASSERT_EQ(card->GetCaption(), QString("P5"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(dir + "/p5.iso")});
  const vwtest::DropAnswer a =
      vwtest::DragAndDrop(card, card->GetPictureRect().center(), &data, Qt::CopyAction | Qt::MoveAction);
  EXPECT_TRUE(a.dropAccepted);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(doc->GetDiscImages(doc->GetProgramUnique(i)),
              i == 5 ? QStringList{platform::HostToDosPath(dir + "/p5.iso")} : QStringList{})
        << i;
  EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(ViewExecTest, ColourKeysNeedTheRemote) {
  Open(Programs(4));
  Type("rgyb");
  EXPECT_TRUE(frame.requests.isEmpty());
  frame.remotePresent = true;
  Type("gYb");
  // P2 is not installed: the launcher is still asked, and offers the wizard.
  EXPECT_EQ(frame.requests, (QStringList{"RunProgram P1", "RunProgram P2", "RunProgram P3"}));
  frame.requests.clear();
  Type("pPs");
  EXPECT_EQ(frame.requests, (QStringList{"ShowContents", "ShowContents", "ShowAllTitles"}));
  // Characters the frame passes on arrive the same way; others are not the view's.
  frame.requests.clear();
  EXPECT_TRUE(view->OnChar(QChar('R')));
  EXPECT_FALSE(view->OnChar(QChar('x')));
  EXPECT_EQ(frame.requests, QStringList{"RunProgram P0"});
}

TEST_F(ViewExecTest, ArrowKeysMoveTheFocusAndReturnStarts) {
  Open(Programs(4));
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  CGame* game = view->GetPanels();
  game->FocusPanel(0);
  const struct {
    Qt::Key key;
    int focused;
  } steps[] = {{Qt::Key_Left, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2},
               {Qt::Key_Right, 3}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2}};
  for (const auto& s : steps) {
    // The key reaches the focused panel, which passes it on to the view.
    QTest::keyClick(game->GetPanel(game->GetFocusedPanel()), s.key);
    QCoreApplication::processEvents();
    EXPECT_EQ(game->GetFocusedPanel(), s.focused);
  }
  // Return on the focused panel (the remote's OK) starts its program, as a double
  // click on its picture does.
  frame.requests.clear();
  QTest::keyClick(game->GetPanel(2), Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(frame.requests.size(), 1);
  EXPECT_TRUE(frame.requests[0].startsWith("RunProgram ")) << frame.requests[0].toStdString();
}

// With no panel focused, any arrow or Return gives the focus to the first panel that
// shows a program; the next Return starts it.
TEST_F(ViewExecTest, TheFirstArrowOrReturnFocusesTheFirstPanel) {
  for (Qt::Key first : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
    SCOPED_TRACE(first);
    view.reset();
    Open(Programs(3));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    CGame* game = view->GetPanels();
    view->setFocus();
    ASSERT_EQ(game->GetFocusedPanel(), -1);
    frame.requests.clear();
    QTest::keyClick(view.get(), first);
    QCoreApplication::processEvents();
    EXPECT_EQ(game->GetFocusedPanel(), 0);
    EXPECT_TRUE(frame.requests.isEmpty());
    QTest::keyClick(game->GetPanel(0), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.requests, QStringList{"RunProgram P0"});
  }
}

TEST_F(ViewExecTest, ProgramMenuOnAPanelAndWithoutOne) {
  Open(Programs(7));
  frame.barEnabled[3] = true;
  view->NextPage();  // positions 4, 5, 6
  struct Case {
    const char* what;
    int slot;  // -1: Shift+F10
    int index;
    bool run, other;
  } cases[] = {
      {"installed program", 0, 4, true, true},
      {"program not installed", 1, 5, false, true},
      {"empty panel", 3, 7, false, false},
      {"no panel", -1, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.slot < 0) {
      QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
    } else {
      CGameExec* panel = view->GetPanels()->GetPanel(c.slot);
      QContextMenuEvent event(QContextMenuEvent::Mouse, panel->pos() + QPoint(50, 50),
                              view->mapToGlobal(panel->pos() + QPoint(50, 50)));
      QCoreApplication::sendEvent(view.get(), &event);
    }
    QMenu* menu = view->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(view->GetMenuIndex(), c.index);
    QStringList texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Run", "&Delete", "Ne&w", "&Auto Arrange", "&Properties"}));
    EXPECT_EQ(Item(menu, ID_PROGRAM_RUN)->isEnabled(), c.run);
    EXPECT_EQ(Item(menu, ID_PROGRAM_DELETE)->isEnabled(), c.other);
    EXPECT_EQ(Item(menu, ID_PROGRAM_PROPERTIES)->isEnabled(), c.other);
    EXPECT_TRUE(Item(menu, ID_PROGRAM_NEW)->isEnabled());
    EXPECT_TRUE(Item(menu, ID_AUTO_ARRANGE)->isEnabled());
    EXPECT_FALSE(Item(menu, ID_AUTO_ARRANGE)->isChecked());
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->GetMenu(), nullptr) << "the menu is released once it closes";
  }
  // The Menu key (the remote's too), pressed on a panel that has the focus, opens the
  // menu of that panel's program: Properties is in reach without a mouse.
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  view->GetPanels()->FocusPanel(1);
  QTest::keyClick(view->GetPanels()->GetPanel(1), Qt::Key_Menu);
  QCoreApplication::processEvents();
  ASSERT_NE(view->GetMenu(), nullptr);
  EXPECT_EQ(view->GetMenuIndex(), 5);
  EXPECT_TRUE(Item(view->GetMenu(), ID_PROGRAM_PROPERTIES)->isEnabled());
  view->GetMenu()->close();
  // Shift+F10 on that panel: the menu without a program, Properties disabled.
  QTest::keyClick(view->GetPanels()->GetPanel(1), Qt::Key_F10, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  ASSERT_NE(view->GetMenu(), nullptr);
  EXPECT_EQ(view->GetMenuIndex(), -1);
  EXPECT_FALSE(Item(view->GetMenu(), ID_PROGRAM_PROPERTIES)->isEnabled());
  view->GetMenu()->close();
  // A context menu asked for from the keyboard while no panel has the focus: without
  // a program.
  view->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(view->GetPanels()->GetFocusedPanel(), -1);
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), view->mapToGlobal(QPoint(0, 0)));
  QCoreApplication::sendEvent(view.get(), &key);
  ASSERT_NE(view->GetMenu(), nullptr);
  EXPECT_EQ(view->GetMenuIndex(), -1);
  EXPECT_EQ(view->GetMenu()->pos(), view->mapToGlobal(QPoint(5, 5)));
}

TEST_F(ViewExecTest, RunAndAutoArrangeFromTheMenu) {
  Open({{"Delta", "Pub", 0, 1}, {"Alpha", "Pub", 0, 1}, {"Charlie", "Pub", 0, 1}});
  frame.remotePresent = true;
  view->OpenPanelMenu(view->GetPanels()->GetPanel(1), QPoint(10, 10));
  Choose(view->GetMenu(), ID_PROGRAM_RUN);
  EXPECT_EQ(frame.requests, QStringList{"RunProgram Alpha"});

  view->OpenPanelMenu(nullptr, QPoint(10, 10));
  Choose(view->GetMenu(), ID_AUTO_ARRANGE);
  EXPECT_EQ(doc->GetSortMode(), 1);
  EXPECT_EQ(Captions(), (QStringList{"Alpha", "Charlie", "Delta", ""}));
  view->OpenPanelMenu(nullptr, QPoint(10, 10));
  EXPECT_TRUE(Item(view->GetMenu(), ID_AUTO_ARRANGE)->isChecked());
  Choose(view->GetMenu(), ID_AUTO_ARRANGE);
  EXPECT_EQ(doc->GetSortMode(), 0);
  EXPECT_EQ(Captions(), (QStringList{"Delta", "Alpha", "Charlie", ""}));
}

TEST_F(ViewExecTest, DeleteAsksAndMovesOffAnEmptyLastPage) {
  Open(Programs(5));
  frame.barEnabled[3] = true;
  view->NextPage();
  ASSERT_EQ(view->GetFirst(), 4);
  // Answered No: nothing happens.
  view->OpenPanelMenu(view->GetPanels()->GetPanel(0), QPoint());
  Choose(view->GetMenu(), ID_PROGRAM_DELETE);
  EXPECT_EQ(answers.shown, QStringList{"Are you sure you want to delete P4?"});
  EXPECT_EQ(doc->GetProgramCount(), 5);
  // Yes: the page's only program goes, and so does the page.
  answers.yesNo = IDYES;
  view->OpenPanelMenu(view->GetPanels()->GetPanel(0), QPoint());
  Choose(view->GetMenu(), ID_PROGRAM_DELETE);
  EXPECT_EQ(doc->GetProgramCount(), 4);
  EXPECT_EQ(view->GetFirst(), 0);
  EXPECT_EQ(Captions(), (QStringList{"P0", "P1", "P2", "P3"}));
}

TEST_F(ViewExecTest, PropertiesAndNewGoThroughTheFrame) {
  Open(Programs(6));
  // The dialog cancelled: nothing changes and nothing is said.
  view->OpenPanelMenu(view->GetPanels()->GetPanel(2), QPoint());
  Choose(view->GetMenu(), ID_PROGRAM_PROPERTIES);
  EXPECT_EQ(frame.requests, QStringList{"EditProgramProperties P2"});
  EXPECT_TRUE(answers.shown.isEmpty());
  EXPECT_EQ(doc->GetProgramTitle(2), QStringLiteral("P2"));

  frame.editProgram = [](CExecItem& item) {
    item.m_Title += QStringLiteral(" Gold");
    return IDOK;
  };
  view->OpenPanelMenu(view->GetPanels()->GetPanel(2), QPoint());
  Choose(view->GetMenu(), ID_PROGRAM_PROPERTIES);
  EXPECT_EQ(doc->GetProgramTitle(2), QStringLiteral("P2 Gold"));
  EXPECT_EQ(view->GetPanels()->GetPanel(2)->GetCaption(), QStringLiteral("P2 Gold"));

  // A new program joins the category and its page is shown.
  frame.editProgram = [](CExecItem& item) {
    item.m_Title = QStringLiteral("Zulu");
    item.m_Exec_Path = QStringLiteral("C:\\ZULU.EXE");
    return IDOK;
  };
  view->OpenPanelMenu(nullptr, QPoint());
  Choose(view->GetMenu(), ID_PROGRAM_NEW);
  ASSERT_EQ(doc->GetProgramCount(), 7);
  EXPECT_EQ(view->GetFirst(), 4);
  EXPECT_EQ(Captions(), (QStringList{"P4", "P5", "Zulu", ""}));

  // Cancelled: nothing is written.
  frame.editProgram = [](CExecItem&) { return IDCANCEL; };
  view->OpenPanelMenu(nullptr, QPoint());
  Choose(view->GetMenu(), ID_PROGRAM_NEW);
  EXPECT_EQ(doc->GetProgramCount(), 7);
}

TEST_F(ViewExecTest, RefusedChangesAreReported) {
  struct Case {
    const char* what;
    const char* trigger;  // what the catalogue refuses
    UINT command;
    const char* message;
  } cases[] = {
      {"properties", "BEFORE UPDATE ON [Execute]", ID_PROGRAM_PROPERTIES,
       "Could not save the program information in the database."},
      {"new", "BEFORE INSERT ON [Execute]", ID_PROGRAM_NEW,
       "Could not save the program information in the database."},
      {"delete", "BEFORE DELETE ON [Execute]", ID_PROGRAM_DELETE,
       "Could not delete the specified program from the database."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(Programs(3));
    vltest::Exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
                     .arg(QString::fromLatin1(c.trigger)));
    answers.shown.clear();
    answers.yesNo = IDYES;
    frame.editProgram = [](CExecItem& item) {
      item.m_Title = QStringLiteral("Changed");
      item.m_Exec_Path = QStringLiteral("C:\\X.EXE");
      return IDOK;
    };
    view->OpenPanelMenu(view->GetPanels()->GetPanel(1), QPoint());
    Choose(view->GetMenu(), c.command);
    ASSERT_FALSE(answers.shown.isEmpty());
    EXPECT_EQ(answers.shown.last(), QString::fromLatin1(c.message));
    EXPECT_EQ(doc->GetProgramCount(), 3);
    EXPECT_EQ(Captions(), (QStringList{"P0", "P1", "P2", ""}));
    view.reset();
    doc.reset();
  }
}

TEST_F(ViewExecTest, CatalogueChangedReloadsThePanels) {
  Open(Programs(2));
  vltest::Exec(QStringLiteral("UPDATE [Execute] SET [Title] = 'Renamed' WHERE [Title] = 'P1'"));
  doc->Refresh();
  view->OnUpdate(nullptr, HINT_PROGRAMS_CHANGED, nullptr);
  EXPECT_EQ(Captions()[1], QStringLiteral("P1"));
  view->OnUpdate(nullptr, HINT_CATALOGUE_CHANGED, nullptr);
  EXPECT_EQ(Captions()[1], QStringLiteral("Renamed"));
}

// A page as the user sees it: each slot's disc in its colour, the backdrop between
// the panels. With VL_SCREENSHOT_DIR set, the page and its menu are saved there.
TEST_F(ViewExecTest, PageAsShown) {
  frame.remotePresent = true;
  Open({{"Meadow Run", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\a.bmp", 0xff3070c0)},
        {"Harbour Lights", "Pub", 0, 0, 0, vltest::WriteBitmap("C:\\PICS\\b.bmp", 0xffd0a040)},
        {"Orchard Puzzle Collection", "Pub", 0, 1, 0, ""},
        {"Kite", "Pub", 0, 1, 0, vltest::WriteBitmap("C:\\PICS\\d.bmp", 0xff40a060)}},
       QSize(760, 400));
  const QImage image = vbtest::Grab(view.get());
  const UINT discs[4] = {IDB_KEY_RED, IDB_KEY_GREEN, IDB_KEY_YELLOW, IDB_KEY_BLUE};
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    CGameExec* panel = view->GetPanels()->GetPanel(slot);
    const QPoint at = panel->pos() + panel->GetKeyRect().topLeft();
    CDIB disc;
    ASSERT_TRUE(disc.Load(&vlplay::Module(), discs[slot]));
    if (panel->IsInstalled()) EXPECT_TRUE(vbtest::ShowsImage(image, disc.GetImage(), at));
    else EXPECT_FALSE(vbtest::ShowsImage(image, disc.GetImage(), at));
  }
  const QImage tile = view->GetBackdrop()->GetImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.pixel(10, 10), tile.pixel(10, 10));
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    view->GetPanels()->FocusPanel(0);
    view->grab().save(dir + "/programs_page.png");
    view->OpenPanelMenu(view->GetPanels()->GetPanel(1), view->mapToGlobal(QPoint(250, 150)));
    QCoreApplication::processEvents();
    view->GetMenu()->grab().save(dir + "/program_menu.png");
  }
}

}  // namespace
