// The all-titles view and the desktop's games: the import command of its title menu
// on real desktop entries in private XDG folders, and desktop entries and Linux
// programs dropped by the desktop's file list.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "drag_events.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/fake_frame.h"
#include "support/qstring_print.h"
#include "support/test_env.h"
#include "support/view_fixture.h"
#include "viewbase/commandtable.h"
#include "viewbase/viewmsgbox.h"
#include "viewbase/widget_util.h"
#include "views/titlegrid.h"
#include "views/viewall.h"

namespace {

// Asks the catalogue file itself, not the open document, so a test sees what was really written.
QString Stored(const QString& sql) { return cattest::QueryValue(cattest::CataloguePath(), sql); }

// setPermissions replaces the whole set, leaving the owner read, write and run. The run bit is
// what sets these files apart from plain-text in the drop test.
QString MakeExecutable(const QString& path, const QByteArray& text) {
  EXPECT_TRUE(vltest::WriteFile(path, text));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

struct ViewAllLinux : ::testing::Test {
  vltest::FakeFrame frame;
  QStringList shown;
  std::unique_ptr<CVlplayDoc> doc;
  std::unique_ptr<CViewAll> view;
  // Taken when the fixture is constructed, so before a test body points XDG_DATA_DIRS at its own
  // folder; TearDown puts it back.
  QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");

  void SetUp() override {
    // The message function captures nothing and reaches the list through this static pointer,
    // which has to be set again for every test because each has its own fixture and list.
    static QStringList* messages = nullptr;
    messages = &shown;
    vlplay::SetViewMessageFn([](const QString& text, UINT type, bool) {
      *messages << text;
      // The low four bits of a message box type hold its button set, and 4 is Yes/No. Questions
      // are answered Yes so that the command goes on.
      return (type & 0xF) == 0x4 ? IDYES : IDOK;
    });
    // The one title lies in category 1, the one selected below, so additions must land beside
    // Alpha there and not in category 0.
    cattest::MakeCatalogue({{"Alpha", "Pub", 1, 1}});
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    ASSERT_TRUE(doc->SelectCategory(1));
    view = std::make_unique<CViewAll>(frame);
    view->resize(760, 480);
    ASSERT_TRUE(view->Create(doc.get()));
    ASSERT_TRUE(vbtest::ShowActive(view.get()));
    view->OnActivateView();
  }
  void TearDown() override {
    // The view goes before the document it was created with. The message function goes too, as its
    // static pointer refers to a list that dies with the fixture.
    view.reset();
    doc.reset();
    vlplay::SetViewMessageFn(nullptr);
    qputenv("XDG_DATA_DIRS", oldDirs);
  }
  // sendEvent returns after the grid has handled the event, so the menu can be fetched at once.
  // The result is null if none opened, which callers check.
  QMenu* TitleMenu() {
    CTitleGrid* grid = view->GetGrid();
    const QPoint at = grid->GetPictureRect(0).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
    QCoreApplication::sendEvent(grid, &e);
    return view->GetMenu();
  }
  // The inner SELECT sorts by [Unique] before group_concat joins the titles.
  QString Titles(int category) {
    return Stored(QStringLiteral("SELECT group_concat(Title, ',') FROM (SELECT Title FROM Execute "
                                 "WHERE Category = %1 ORDER BY [Unique])")
                      .arg(category));
  }
};

}  // namespace

// The second round runs on the result of the first: the same two entries must not be added again,
// and the user is told that there is nothing to import.
TEST_F(ViewAllLinux, TheTitleMenuImportsTheDesktopsGamesIntoTheSelectedCategoryOnce) {
  const QString sys = vltest::MakeTempDir("share");
  qputenv("XDG_DATA_DIRS", sys.toLocal8Bit());
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  const QByteArray game = "[Desktop Entry]\nType=Application\nCategories=Game;\nExec=sh\n";
  ASSERT_TRUE(vltest::WriteFile(sys + "/applications/org.test.One.desktop", game + "Name=One\n"));
  ASSERT_TRUE(vltest::WriteFile(sys + "/applications/org.test.Two.desktop", game + "Name=Two\n"));
  // An application, but no game: it must appear neither in the count of 2 nor among the titles.
  ASSERT_TRUE(vltest::WriteFile(sys + "/applications/org.test.Tool.desktop",
                                "[Desktop Entry]\nType=Application\nCategories=Utility;\nExec=sh\nName=Tool\n"));
  const QString category = doc->GetCategoryName(1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shown.clear();
    QMenu* menu = TitleMenu();
    ASSERT_NE(menu, nullptr);
    QAction* import = nullptr;
    for (QAction* a : menu->actions())
      if (CommandIdOf(a) == ID_IMPORT_DESKTOP_GAMES) import = a;
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isEnabled());
    import->trigger();
    // Waits up to five seconds for the second message, so the test does not depend on the import
    // being over when trigger() returns.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
    EXPECT_EQ(shown[0], vlplay::Module().LoadString(IDS_IMPORT_DESKTOP_ASK).arg(category));
    EXPECT_EQ(shown[1], round == 0 ? vlplay::Module().LoadString(IDS_IMPORT_DESKTOP_DONE).arg(2).arg(category)
                                   : vlplay::Module().LoadString(IDS_IMPORT_DESKTOP_NONE));
    EXPECT_EQ(Titles(1), QString("Alpha,One,Two"));
    EXPECT_EQ(view->GetGrid()->GetCellCount(), 3);
  }
}

TEST_F(ViewAllLinux, DroppedDesktopEntriesAndLinuxProgramsBecomeTitles) {
  const QString dir = vltest::MakeTempDir("drop");
  // The literal is split because \x7f would otherwise take the E as another hex digit. The length
  // 8 is given because the header ends in a zero byte.
  MakeExecutable(dir + "/rocket", QByteArray("\x7f" "ELF\x02\x01\x01\x00", 8));
  MakeExecutable(dir + "/Night Drive.sh", "#!/bin/sh\n");
  ASSERT_TRUE(vltest::WriteFile(dir + "/plain-text", "#!/bin/sh\n"));  // no run bit
  ASSERT_TRUE(vltest::WriteFile(dir + "/kart.desktop",
                                "[Desktop Entry]\nType=Application\nName=Kart\nExec=kart --fast %U\n"));
  ASSERT_TRUE(vltest::WriteFile(dir + "/MAZE.EXE", "MZ"));
  QMimeData data;
  QList<QUrl> urls;
  for (const char* n : {"rocket", "Night Drive.sh", "plain-text", "kart.desktop", "MAZE.EXE"})
    urls << QUrl::fromLocalFile(dir + "/" + n);
  data.setUrls(urls);
  CTitleGrid* grid = view->GetGrid();
  const vwtest::DropAnswer a =
      vwtest::DragAndDrop(grid, grid->GetPictureRect(0).center(), &data, Qt::CopyAction);
  EXPECT_TRUE(a.dropAccepted);
  // Five files dropped, four added: plain-text has no run bit. The script loses its .sh, the
  // desktop entry gives its Name, and MAZE.EXE needs no run bit.
  EXPECT_EQ(Titles(1), QString("Alpha,rocket,Night Drive,Kart,MAZE"));
  // The join keeps titles that have a [Linux Program] row. A NULL command line would make the
  // whole joined text NULL and drop the title from the list, so rocket's must be an empty string.
  EXPECT_EQ(Stored("SELECT group_concat(e.Title || '|' || e.[Command Line], ';') FROM Execute e "
                   "JOIN [Linux Program] l ON l.[Unique] = e.[Unique] ORDER BY e.[Unique]"),
            QString("rocket|;Night Drive|;Kart|--fast %U"))
      << "the Windows program is no Linux title";
}

TEST_F(ViewAllLinux, APictureDroppedOnACellIsDrawnFromItsOwnPixelsAtTheTvScale) {
  const QString outside = vltest::MakeTempDir("downloads");
  QImage art(900, 600, QImage::Format_RGB32);  // wide art in a tall cell
  // Neighbouring pixels differ, so a picture shifted by one pixel or scaled twice does not pass
  // for the right one.
  for (int y = 0; y < art.height(); ++y)
    for (int x = 0; x < art.width(); ++x) art.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  ASSERT_TRUE(art.save(outside + "/wide.jpg", "JPEG", 90));
  CTitleGrid* grid = view->GetGrid();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(outside + "/wide.jpg")});
  const vwtest::DropAnswer a = vwtest::DragAndDrop(grid, grid->GetPictureRect(0).center(), &data, Qt::CopyAction);
  EXPECT_TRUE(a.dropAccepted);
  EXPECT_EQ(Titles(1), QString("Alpha")) << "a picture is no program";
  const QString kept = QString("C:\\VELMORA\\PICTURES\\P%1.jpg").arg(doc->GetProgramUnique(0));
  EXPECT_EQ(Stored("SELECT Bitmap FROM Execute"), kept);

  // JPEG loses detail, so the drawing is compared with the decoded file that was kept and not with
  // art. Both sides use RGB32, which makes pixel values comparable.
  const QImage decoded = QImage(platform::DosToHostPath(kept)).convertToFormat(QImage::Format_RGB32);
  for (const qreal scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    QImage shot(grid->size() * scale, QImage::Format_RGB32);
    shot.setDevicePixelRatio(scale);
    grid->render(&shot);
    shot.setDevicePixelRatio(1);
    const QRect p = grid->GetPictureRect(0);
    // The cell's picture area in device pixels: at scale 2 it is twice as wide and high, and must
    // be filled from the file's pixels, not from an enlarged 1x drawing.
    const QRect area(p.topLeft() * scale, p.size() * scale);
    const QImage want = decoded.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(want.width(), area.width());
    // At 3:2 the picture fills the width of the tall cell, as asserted above, and is centred in
    // the height left over.
    const QPoint at(area.left(), area.top() + (area.height() - want.height()) / 2);
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x)
        if (shot.pixel(at + QPoint(x, y)) != want.pixel(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}
