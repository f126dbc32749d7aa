// The program's own main window (the frame, its real views, dialogs and menus) in
// the television mode on a 1920x1080 screen: Qt scales the whole process by 2, as
// the program's start sets it for that screen. Input goes to the native window as
// the platform delivers it, in device pixels that Qt maps back; every window the
// frame opens is scaled too; pictures keep whole pixels while text is drawn at
// the larger size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "app/programframe.h"
#include "app/screenscale.h"
#include "app/vlplayapp.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "core/settings.h"
#include "mainwnd/mainframe.h"
#include "res/resource.h"
#include "viewbase/game.h"
#include "viewbase/gameexec.h"
#include "viewbase/commandtable.h"
#include "views/titlegrid.h"
#include "views/viewall.h"
#include "views/viewcontents.h"

namespace {

constexpr int kFactor = 2;

// Before main makes the application: a 1920x1080 offscreen screen and the factor
// the program's start chooses for it.
const bool kScaled = [] {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VL_SOURCE_DIR "/tests/app_tv/screen-1920x1080.json");
  qputenv("QT_SCALE_FACTOR", QByteArray::number(kFactor));
  return true;
}();

// Every 2x2 block of device pixels in rect (device coordinates) one colour: a
// picture drawn with whole pixels.
bool WholePixels(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y + 1 <= rect.bottom(); y += 2)
    for (int x = rect.left(); x + 1 <= rect.right(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
        return false;
    }
  return true;
}

class TvFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kScaled);
    cattest::MakeCatalogue({{"Alpha", "Pub", 0, 1}, {"Beta", "Pub", 0, 1}, {"Gamma", "Pub", 0, 1},
                            {"Delta", "Pub", 0, 1}, {"Omega", "Pub", 1, 1}});
    app = std::make_unique<CVlplayApp>(CFrameHooks{}, QStringList{QStringLiteral("vlplay")});
    app->RemotePresent = TRUE;  // no companion to look for
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    const CFrameHooks hooks = MakeProgramFrameHooks();
    QWidget* window = hooks.createFrame(*app, *doc);
    ASSERT_NE(window, nullptr);
    frame.reset(qobject_cast<CMainFrame*>(window));
    ASSERT_NE(frame, nullptr);
    // As the start turns the mode on for this screen.
    frame->SetTvMode(TRUE);
    hooks.showFrame(frame.get());
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QApplication::processEvents();
  }
  void TearDown() override {
    CTitleGrid::SetDragRunner(nullptr);
    frame.reset();
    doc.reset();
    app.reset();
  }

  QWindow* Native() const { return frame->windowHandle(); }
  // A point of a child widget in the frame's coordinates.
  QPoint InFrame(const QWidget* child, QPoint at) const { return child->mapTo(frame.get(), at); }
  CViewContents* Contents() const {
    return frame->GetView(1) ? static_cast<CViewContents*>(frame->GetView(1)->Window()) : nullptr;
  }

  std::unique_ptr<CVlplayApp> app;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(TvFrameTest, FullScreenAtTheFactorWithTheFrameInTheMiddle) {
  EXPECT_TRUE(frame->isFullScreen());
  EXPECT_DOUBLE_EQ(Native()->devicePixelRatio(), kFactor);
  EXPECT_EQ(frame->size(), QSize(960, 540)) << "the screen in the frame's own pixels";
  EXPECT_EQ(frame->FrameArea(), QRect(162, 45, 636, 450));

  const QImage shot = frame->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(1920, 1080));
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (!dir.isEmpty()) shot.save(dir + "/tv_start_screen_2x.png");
  const QRgb brown = CMainFrame::TvBorderColor().rgb();
  for (QPoint p : {QPoint(0, 0), QPoint(323, 540), QPoint(1596, 540), QPoint(960, 89), QPoint(960, 990)})
    EXPECT_EQ(shot.pixel(p), brown) << p.x() << "," << p.y();
  EXPECT_NE(shot.pixel(324, 90), brown);

  // The logo of the title bar: a picture, every one of its pixels now 2x2.
  const QRect logo = frame->GetTitleBar().GetLogoRect().translated(frame->GetTitleBar().pos());
  EXPECT_TRUE(WholePixels(shot, QRect(logo.topLeft() * kFactor, logo.size() * kFactor)));
  // The caption is drawn at the larger size: edges fall between the 2x2 blocks.
  const QRect caption = frame->GetTitleBar().GetCaptionRect().translated(frame->GetTitleBar().pos());
  EXPECT_FALSE(WholePixels(shot, QRect(caption.topLeft() * kFactor, caption.size() * kFactor)));
}

TEST_F(TvFrameTest, AClickOnACardAtItsScaledPlaceOpensIt) {
  ASSERT_NE(Contents(), nullptr);
  CGameExec* card = Contents()->GetPanels()->GetPanel(1);
  ASSERT_NE(card, nullptr);
  const QPoint at = InFrame(card, card->GetPictureRect().center());
  // The window system delivers it twice as far from the window's corner; Qt maps
  // it back to the frame's pixels.
  QTest::mouseClick(Native(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActiveViewType(), 2);
  EXPECT_EQ(frame->GetCurrentCategory(), 1);
  // A click on the brown border afterwards changes nothing.
  QTest::mouseClick(Native(), Qt::LeftButton, {}, QPoint(20, 20));
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActiveViewType(), 2);
}

TEST_F(TvFrameTest, TheMenuAndTheDialogOpenedFromTheFrameAreScaledToo) {
  ASSERT_NE(Contents(), nullptr);
  CGameExec* card = Contents()->GetPanels()->GetPanel(2);
  QTest::mouseClick(Native(), Qt::RightButton, {}, InFrame(card, card->GetPictureRect().center()));
  QApplication::processEvents();
  QMenu* menu = Contents()->GetMenu();
  ASSERT_NE(menu, nullptr) << "the right click at the scaled place opened the card's menu";
  ASSERT_TRUE(menu->isVisible());
  EXPECT_DOUBLE_EQ(menu->windowHandle()->devicePixelRatio(), kFactor);

  // Properties of the category: the program's category dialog, over the frame.
  QAction* properties = nullptr;
  for (QAction* a : menu->actions())
    if (CommandIdOf(a) == ID_PROGRAM_PROPERTIES)
      properties = a;
  ASSERT_NE(properties, nullptr);
  bool seen = false;
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    EXPECT_DOUBLE_EQ(dialog->windowHandle()->devicePixelRatio(), kFactor);
    const QImage shot = dialog->grab().toImage();
    EXPECT_EQ(shot.size(), dialog->size() * kFactor);
    const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/tv_dialog_2x.png");
    // Over the frame, in the middle of the screen like the frame itself.
    EXPECT_LE(std::abs(dialog->frameGeometry().center().x() - 480), 2);
    // Its texts drawn at the larger size, not doubled.
    EXPECT_FALSE(WholePixels(shot, shot.rect()));
    dialog->reject();
  });
  properties->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(seen) << "the category dialog opened";
  EXPECT_EQ(doc->GetCategoryName(2), QStringLiteral("Cat 2")) << "cancelled: nothing renamed";
}

TEST_F(TvFrameTest, TheInstallWizardStandsInTheMiddleOfTheDarkSurround) {
  const QRgb brown = CMainFrame::TvBorderColor().rgb();
  const QRect area = frame->FrameArea();
  bool seen = false;
  QTimer::singleShot(50, [&] {
    auto* wizard = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!wizard) return;
    seen = true;
    // The frame stays on the screen, full screen, its bars and view covered: the
    // surround alone, also where the frame area was.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isFullScreen());
    const QImage surround = frame->grab().toImage();
    const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) surround.save(dir + "/tv_wizard_surround_2x.png");
    for (QPoint p : {QPoint(0, 0), area.topLeft() * kFactor + QPoint(4, 4), area.center() * kFactor,
                     area.bottomRight() * kFactor - QPoint(4, 4)})
      EXPECT_EQ(surround.pixel(p), brown) << p.x() << "," << p.y();
    // The wizard at the program's scale, in the middle of the screen.
    EXPECT_DOUBLE_EQ(wizard->windowHandle()->devicePixelRatio(), kFactor);
    EXPECT_LE((wizard->frameGeometry().center() - QPoint(480, 270)).manhattanLength(), 3)
        << wizard->frameGeometry().center().x() << "," << wizard->frameGeometry().center().y();
    if (!dir.isEmpty()) wizard->grab().save(dir + "/tv_wizard_2x.png");
    wizard->reject();
  });
  frame->StartInstallWizard(nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(seen) << "the wizard opened";
  // Cancelled: the frame as it was, full screen with its start screen in the middle.
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isFullScreen());
  const QImage after = frame->grab().toImage();
  EXPECT_EQ(after.pixel(0, 0), brown);
  EXPECT_NE(after.pixel(area.center() * kFactor), brown);
}

TEST_F(TvFrameTest, ADragInTheAllTitlesViewAtTheScale) {
  frame->ShowAllTitles();
  QApplication::processEvents();
  ASSERT_EQ(frame->GetActiveViewType(), 3);
  auto* all = static_cast<CViewAll*>(frame->GetActiveView()->Window());
  CTitleGrid* grid = all->GetGrid();
  ASSERT_EQ(grid->GetCellCount(), 4);
  Qt::DropAction result = Qt::IgnoreAction;
  int drags = 0;
  CTitleGrid::SetDragRunner([&](QWidget*, std::unique_ptr<QMimeData> data, Qt::DropActions offered) {
    ++drags;
    // Dropped on the cell of Delta as the drag's events bring it.
    const QPoint target = grid->GetPictureRect(3).center();
    QDragMoveEvent move(target, offered, data.get(), Qt::LeftButton, {});
    QDragEnterEvent enter(target, offered, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid, &enter);
    QCoreApplication::sendEvent(grid, &move);
    QDropEvent drop(target, offered, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid, &drop);
    result = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return result;
  });
  // Press on Alpha, then a move of 6 frame pixels: still inside the 20-pixel square
  // around the press, although it is 12 pixels on the screen; then out of it.
  const QPoint at = InFrame(grid, grid->GetPictureRect(0).center());
  QTest::mousePress(Native(), Qt::LeftButton, {}, at);
  QTest::mouseMove(Native(), at + QPoint(6, 0));
  EXPECT_EQ(drags, 0);
  QTest::mouseMove(Native(), at + QPoint(15, 0));
  QTest::mouseRelease(Native(), Qt::LeftButton, {}, at + QPoint(15, 0));
  QApplication::processEvents();
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(result, Qt::MoveAction);
  EXPECT_EQ(grid->GetCell(2)->title, QStringLiteral("Alpha"));
}

TEST_F(TvFrameTest, F11ToTheWindowedModeStoresTheChoiceAndAsksForANewStart) {
  ASSERT_FALSE(vlplay::RestartRequested());
  // From the all-titles view, whose grid has the focus and passes on keys it has no
  // use for.
  frame->ShowAllTitles();
  QApplication::processEvents();
  auto* all = static_cast<CViewAll*>(frame->GetActiveView()->Window());
  all->GetGrid()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), all->GetGrid());
  QTest::keyClick(Native(), Qt::Key_F11);
  QApplication::processEvents();
  EXPECT_EQ(vlplay::settings::TvMode.Get(), 0);
  // Factor 1 cannot come to a running program: it closes to start again.
  EXPECT_TRUE(vlplay::RestartRequested());
  EXPECT_TRUE(frame->IsTvMode()) << "the window stays as it is until the program closes";
  EXPECT_DOUBLE_EQ(Native()->devicePixelRatio(), kFactor);
}

}  // namespace
