// The Browse buttons, driven through the toolkit's own file dialog: where it opens,
// its filters, what the chosen file does to the page, and Cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QTest>

#include "core/cdromdrivelist.h"
#include "platform/drivemap.h"
#include "properties/filebrowse.h"
#include "props_fixture.h"
#include "support/disc_images.h"
#include "support/test_env.h"

using namespace pdtest;
using Dlg = CProgramPropertiesDlg;

namespace {

// Filled in while the dialog is up and read by the tests after it has closed, when there is no
// dialog left to ask. All fields stay empty if the button is not found.
struct Seen {
  QString folder;  // host folder the dialog opened in
  QString name;    // initial file name
  QStringList filters;
};

// Clicks a Browse button; in the file dialog that comes up, notes where it opened
// and answers with a file name and Return (an empty answer is Escape).
Seen Browse(CDialogEx* page, int buttonId, const QString& answer) {
  // The callback below holds this by reference and fills it during button->click(), so it has to
  // live in this frame until the click returns.
  Seen seen;
  auto* button = qobject_cast<QAbstractButton*>(page->GetDlgItem(buttonId));
  EXPECT_NE(button, nullptr) << buttonId;
  if (!button) return seen;
  // Set up before the click: control comes back from click() after the dialog has closed, so
  // whatever answers the dialog must already be waiting.
  const FileDialogDriver driver([&seen, answer](QFileDialog* dlg) {
    // As a user would: once the folder is listed (and its file chosen).
    auto* list = dlg->findChild<QListView*>(QStringLiteral("listView"));
    // An ASSERT macro returns from the enclosing function, here just the callback, which must
    // therefore return void. Browse itself carries on after the click.
    ASSERT_NE(list, nullptr);
    const QString initial = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    // True when the dialog proposes a file that is really in the folder it opened in. The list is
    // then expected to select that file, which tells what to wait for below.
    const bool named = !initial.isEmpty() && dlg->directory().exists(initial);
    // Only a pause for the listing: a folder that shows nothing under the chosen
    // filter stays empty, and what the answer did is checked by the caller.
    (void)QTest::qWaitFor(
        [list, named] {
          // With a proposed file that exists, wait for its selection, as a selection arriving
          // later could write over the name typed below. Otherwise one listed row is enough.
          return named ? list->selectionModel()->hasSelection()
                       : list->model()->rowCount(list->rootIndex()) > 0;
        },
        3000);
    // A further short pause for events still queued after the list has filled; it also runs when
    // the wait above has timed out.
    QTest::qWait(50);
    // Read before any answer is given, since Return or Escape ends the dialog and setText replaces
    // the proposed name. The folder is cleaned so that it compares equal to what Host() gives.
    seen.folder = QDir::cleanPath(dlg->directory().absolutePath());
    seen.filters = dlg->nameFilters();
    auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    seen.name = name->text();
    if (answer.isEmpty()) {
      // Escape stands for Cancel. The folder, name and filters noted above are still handed back
      // to the caller.
      QTest::keyClick(name, Qt::Key_Escape);
      return;
    }
    // Put in whole, so that no completion list comes up to take the Return.
    name->setText(answer);
    QTest::keyClick(name, Qt::Key_Return);
  });
  // Runs the whole exchange: the dialog comes up, the driver's callback answers it, and the page
  // has taken the result by the time the expectations in the tests look at it.
  button->click();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the file dialog closed";
  return seen;
}

// Turns a DOS path into the cleaned host form, so that it can be compared with Seen::folder as a
// plain string or typed into the dialog as an answer.
QString Host(const QString& dos) { return QDir::cleanPath(platform::DosToHostPath(dos)); }

using BrowseButtons = DialogTest;

}  // namespace

// The input is pairs of label and patterns split by bars, with a double bar at the end. Semicolons
// become spaces and *.* becomes *. A label that already ends in its patterns does not get them
// twice: "Bitmaps/Icons (*.bmp;*.ico)" comes out as "Bitmaps/Icons (*.bmp *.ico)". An empty string
// gives an empty list.
TEST(FileDialogFilters, StringTableFormAsNameFilters) {
  struct {
    const char* in;
    QStringList out;
  } const cases[] = {
      {"Programs|*.exe;*.bat;*.com|All Files|*.*||", {"Programs (*.exe *.bat *.com)", "All Files (*)"}},
      {"All Files|*.*||", {"All Files (*)"}},
      {"Autoexec.bat Template (*.pma)|*.pma||", {"Autoexec.bat Template (*.pma)"}},
      {"Bitmaps/Icons (*.bmp;*.ico)|*.bmp;*.ico||", {"Bitmaps/Icons (*.bmp *.ico)"}},
      {"Text Files|*.txt|All Files|*.*||", {"Text Files (*.txt)", "All Files (*)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(vlplay::FileDialogFilters(c.in), c.out) << c.in;
}

TEST_F(BrowseButtons, GeneralStartProgramFillsAnEmptyTitle) {
  // README has to exist under its bare name, so that it is taken as it stands. NEWGAME is not
  // created here, and so shows the other path, where .exe is added.
  ASSERT_TRUE(WriteDosFile("C:\\GAMES\\README"));
  CExecItem item = ValidItem();  // C:\GAMES\MAZE.EXE exists
  struct {
    const char* title;  // typed before Browse
    const char* answer;
    const char* program;
    const char* titleAfter;
  } const cases[] = {
      {"", "MAZE.EXE", "C:\\GAMES\\MAZE.EXE", "MAZE"},
      {"My Maze", "MAZE.EXE", "C:\\GAMES\\MAZE.EXE", "My Maze"},
      {"", "README", "C:\\GAMES\\README", ""},          // no extension: no title
      {"", "NEWGAME", "C:\\GAMES\\NEWGAME.exe", "NEWGAME"},  // default extension
  };
  for (const auto& c : cases) {
    // Set before each Open, so that every round starts from the same program and the dialog opens
    // in C:\GAMES proposing OLD.EXE.
    item.m_Exec_Path = QStringLiteral("C:\\GAMES\\OLD.EXE");
    Dlg* dlg = Open(&item);
    CGeneralPage* page = dlg->GetGeneralPage();
    EditOf(page, IDC_TITLE)->setText(QString::fromLatin1(c.title));
    // A marker value: browsing may fill the title, and this shows that it leaves a neighbouring
    // field alone.
    EditOf(page, IDC_PUBLISHER)->setText("Typed");
    const Seen seen = Browse(page, IDC_BROWSE_PROGRAM, QString::fromLatin1(c.answer));
    EXPECT_EQ(seen.folder, Host("C:\\GAMES"));
    EXPECT_EQ(seen.name, QStringLiteral("OLD.EXE"));
    EXPECT_EQ(seen.filters, (QStringList{"Programs (*.exe *.bat *.com)", "All Files (*)"}));
    EXPECT_EQ(EditOf(page, IDC_START_PROGRAM)->text(), QString::fromLatin1(c.program)) << c.answer;
    EXPECT_EQ(EditOf(page, IDC_TITLE)->text(), QString::fromLatin1(c.titleAfter)) << c.answer;
    EXPECT_EQ(EditOf(page, IDC_PUBLISHER)->text(), QStringLiteral("Typed")) << "other fields kept";
  }
  // Cancel changes nothing.
  Dlg* dlg = Open(&item);
  // Emptied because an empty title is the one a chosen program would fill; if Cancel were treated
  // as a choice, it would show here.
  EditOf(dlg->GetGeneralPage(), IDC_TITLE)->clear();
  Browse(dlg->GetGeneralPage(), IDC_BROWSE_PROGRAM, QString());
  EXPECT_EQ(EditOf(dlg->GetGeneralPage(), IDC_START_PROGRAM)->text(), item.m_Exec_Path);
  EXPECT_TRUE(EditOf(dlg->GetGeneralPage(), IDC_TITLE)->text().isEmpty());
}

TEST_F(BrowseButtons, EachFieldItsFilterAndADosPath) {
  ASSERT_TRUE(WriteDosFile("C:\\VELMORA\\OTHER.PMA"));
  ASSERT_TRUE(WriteDosFile("C:\\VELMORA\\OTHER.PMC"));
  ASSERT_TRUE(WriteDosFile("C:\\DOCS\\READ.TXT"));
  ASSERT_TRUE(WriteDosFile("C:\\PICS\\TEXT.BMP", "no picture"));
  ASSERT_TRUE(RegisterPictureControl());
  CExecItem item = ValidItem();
  item.m_Install_Readme = QStringLiteral("C:\\DOCS\\OLD.TXT");
  Dlg* dlg = Open(&item);

  CRunModePage* run = dlg->GetRunModePage();
  dlg->ShowPage(3);
  // A path unrelated to the template about to be chosen, to show that choosing an autoexec
  // template does not replace the config file.
  EditOf(run, IDC_CONFIG_FILE)->setText("C:\\JUST\\TYPED.PMC");
  Seen seen = Browse(run, IDC_BROWSE_AUTOEXEC, "OTHER");
  EXPECT_EQ(seen.folder, Host("C:\\VELMORA"));
  EXPECT_EQ(seen.name, "MAZE.PMA");
  EXPECT_EQ(seen.filters, QStringList{"Autoexec.bat Template (*.pma)"});
  EXPECT_EQ(EditOf(run, IDC_AUTOEXEC_FILE)->text(), "C:\\VELMORA\\OTHER.pma")
      << "no file OTHER: the default extension is added";
  EXPECT_EQ(EditOf(run, IDC_CONFIG_FILE)->text(), "C:\\JUST\\TYPED.PMC") << "a typed path is kept";

  // Puts the field back to a path in C:\VELMORA, because the bare name OTHER.PMC is looked up in
  // the folder where the dialog opens.
  EditOf(run, IDC_CONFIG_FILE)->setText("C:\\VELMORA\\MAZE.PMC");
  seen = Browse(run, IDC_BROWSE_CONFIG, "OTHER.PMC");
  EXPECT_EQ(seen.filters, QStringList{"Config.sys Template (*.pmc)"});
  EXPECT_EQ(EditOf(run, IDC_CONFIG_FILE)->text(), "C:\\VELMORA\\OTHER.PMC");

  CInstallPage* install = dlg->GetInstallPage();
  dlg->ShowPage(4);
  seen = Browse(install, IDC_BROWSE_README, "READ.TXT");
  EXPECT_EQ(seen.folder, Host("C:\\DOCS"));
  EXPECT_EQ(seen.name, "OLD.TXT");
  EXPECT_EQ(seen.filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
  EXPECT_EQ(EditOf(install, IDC_README_FILE)->text(), "C:\\DOCS\\READ.TXT");
  // An absolute host path does not depend on the folder the dialog is in, so the empty or stored
  // install program plays no part in the result.
  seen = Browse(install, IDC_BROWSE_INSTALL, Host("C:\\GAMES\\MAZE.EXE"));
  EXPECT_EQ(seen.filters, (QStringList{"Programs (*.exe *.bat *.com)", "All Files (*)"}));
  EXPECT_EQ(EditOf(install, IDC_INSTALL_PROGRAM)->text(), "C:\\GAMES\\MAZE.EXE")
      << "a host path typed into the dialog is stored as a DOS path";

  CPicturePage* picture = dlg->GetPicturePage();
  dlg->ShowPage(1);
  // The starting state: a picture is shown, so the placeholder expected after the next Browse is
  // the effect of the chosen file.
  EXPECT_FALSE(picture->IsPlaceholderShown());
  // TEXT.BMP has a fitting extension but holds plain text. The path is still taken into the field;
  // just the preview falls back to the placeholder.
  seen = Browse(picture, IDC_BROWSE_PICTURE, "TEXT.BMP");
  EXPECT_EQ(seen.filters, (QStringList{"Bitmaps/Icons (*.bmp *.ico)", "Pictures (*.png *.jpg *.jpeg *.webp *.svg)"}));
  EXPECT_EQ(EditOf(picture, IDC_PICTURE_PATH)->text(), "C:\\PICS\\TEXT.BMP") << "the path is set";
  EXPECT_TRUE(picture->IsPlaceholderShown()) << "no picture in that file";
  // Choosing a real bitmap afterwards must take the placeholder away again, so a failed load
  // leaves no lasting state.
  Browse(picture, IDC_BROWSE_PICTURE, "MAZE.BMP");
  EXPECT_FALSE(picture->IsPlaceholderShown());
}

TEST_F(BrowseButtons, CdCheckStartsOnTheFirstCdRomDrive) {
  platform::SetMediaDetection(false);
  const QString e = vltest::MakeTempDir("cd-e");
  ASSERT_TRUE(platform::SetDriveMapping('E', e, platform::DRIVE_CDROM));
  ASSERT_TRUE(vltest::WriteFile(e + "/SETUP/GAME.EXE", "x"));
  ASSERT_TRUE(vltest::WriteFile(e + "/SETUP/OTHER.EXE", "x"));
  // The cases below rest on E: being the first CD-ROM drive in the list, so the test stops here if
  // it is not.
  ASSERT_EQ(CCDRomDriveList().GetDrive(0), QStringLiteral("E:"));
  // The drive letter of a stored path is not used for the starting folder: "D:\SETUP\GAME.EXE" and
  // "\SETUP\GAME.EXE" both open in SETUP on E: with GAME.EXE proposed. With nothing stored, the
  // dialog opens in the root of E: with no name.
  struct {
    const char* stored;
    QString folder;
    const char* name;
  } const cases[] = {
      {"", QDir::cleanPath(e), ""},
      {"\\SETUP\\GAME.EXE", QDir::cleanPath(e + "/SETUP"), "GAME.EXE"},
      {"D:\\SETUP\\GAME.EXE", QDir::cleanPath(e + "/SETUP"), "GAME.EXE"},  // another drive's letter
  };
  for (const auto& c : cases) {
    CExecItem item = ValidItem();
    item.m_CD_Check_Path = QString::fromLatin1(c.stored);
    Dlg* dlg = Open(&item);
    dlg->ShowPage(2);
    CCDCheckPage* cd = dlg->GetCDCheckPage();
    const Seen seen = Browse(cd, IDC_BROWSE_CD_CHECK, "OTHER.EXE");
    EXPECT_EQ(seen.folder, c.folder) << c.stored;
    EXPECT_EQ(seen.name, QString::fromLatin1(c.name));
    EXPECT_EQ(seen.filters, QStringList{"All Files (*)"});
    // For the empty path the dialog stands in the root, while OTHER.EXE was written to SETUP, so
    // the resulting path is checked just for the cases that open in SETUP.
    if (*c.stored) {
      EXPECT_EQ(EditOf(cd, IDC_CD_CHECK_PATH)->text(), "E:\\SETUP\\OTHER.EXE") << "drive included";
    }
  }
}

// The disc image field: Browse opens on the first disc's folder with the images'
// filter, and the chosen file becomes the first disc, the others kept.
TEST_F(BrowseButtons, DiscImageTakesTheChosenFileAsTheFirstDisc) {
  // Both images get the same content. NEW.CUE must be a real image, because a chosen file that is
  // not one is refused, as the next test shows.
  const QMap<QString, QByteArray> disc{{"MAZE/MAZE.EXE", "the program"}};
  ASSERT_TRUE(vltest::MakeIsoImage(Host("C:\\ISO\\DISC1.ISO"), "MAZE", disc));
  ASSERT_TRUE(vltest::MakeCueBin(Host("C:\\ISO\\NEW.CUE"), "MAZE", disc));
  CExecItem item = ValidItem();
  // DISC2.ISO is not created in this test; it is there to show that the second entry survives when
  // the first is replaced.
  item.m_DiscImages = {"C:\\ISO\\DISC1.ISO", "C:\\ISO\\DISC2.ISO"};
  Dlg* dlg = Open(&item);
  dlg->ShowPage(2);
  CCDCheckPage* cd = dlg->GetCDCheckPage();
  EXPECT_EQ(EditOf(cd, IDC_DISC_IMAGE)->text(), "C:\\ISO\\DISC1.ISO;C:\\ISO\\DISC2.ISO");
  const Seen seen = Browse(cd, IDC_BROWSE_DISC_IMAGE, "NEW.CUE");
  EXPECT_EQ(seen.folder, Host("C:\\ISO"));
  EXPECT_EQ(seen.name, "DISC1.ISO");
  EXPECT_EQ(seen.filters, (QStringList{"Disc Images (*.iso *.cue *.bin *.img *.mdf *.nrg)", "All Files (*)"}));
  EXPECT_EQ(EditOf(cd, IDC_DISC_IMAGE)->text(), "C:\\ISO\\NEW.CUE;C:\\ISO\\DISC2.ISO");
  // The empty answer sends Escape. The two filters were noted before that key, so their count
  // shows that the dialog did open and was then cancelled.
  EXPECT_EQ(Browse(cd, IDC_BROWSE_DISC_IMAGE, "").filters.size(), 2);
  EXPECT_EQ(EditOf(cd, IDC_DISC_IMAGE)->text(), "C:\\ISO\\NEW.CUE;C:\\ISO\\DISC2.ISO") << "Cancel changes nothing";
}

// A chosen file that cannot be a disc is said as a dropped one is, and the field
// keeps what it had, with the focus on it.
TEST_F(BrowseButtons, DiscImageThatCannotBeADiscIsSaidAndNotTaken) {
  // Three ways to be refused: NOTES.ISO has the right extension but 50000 bytes of the letter n,
  // README.TXT is a plain text file, and GONE.ISO is not created at all.
  ASSERT_TRUE(WriteDosFile("C:\\ISO\\NOTES.ISO", QByteArray(50000, 'n')));
  ASSERT_TRUE(WriteDosFile("C:\\ISO\\README.TXT", "text"));
  const QString before = "C:\\ISO\\DISC1.ISO;C:\\ISO\\DISC2.ISO";
  // The reason is set into the general failure message as its second argument. For the missing
  // file the reason names the path too, so the path appears twice in the expected text.
  const struct {
    const char* answer;
    QString message;
  } cases[] = {
      {"NOTES.ISO", Text(IDS_DISC_IMAGE_FAILED).arg("C:\\ISO\\NOTES.ISO", Text(IDS_IMAGE_NOT_AN_IMAGE))},
      {"README.TXT", Text(IDS_DISC_IMAGE_FAILED).arg("C:\\ISO\\README.TXT", Text(IDS_IMAGE_NOT_AN_IMAGE))},
      {"GONE.ISO", Text(IDS_DISC_IMAGE_FAILED)
                       .arg("C:\\ISO\\GONE.ISO", Text(IDS_IMAGE_MISSING).arg("C:\\ISO\\GONE.ISO"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CExecItem item = ValidItem();
    item.m_DiscImages = before.split(';');
    Dlg* dlg = Open(&item);
    dlg->ShowPage(2);
    CCDCheckPage* cd = dlg->GetCDCheckPage();
    // Made anew in each round and before the Browse, so that its texts hold the one message of
    // this case.
    BoxWatcher boxes;
    Browse(cd, IDC_BROWSE_DISC_IMAGE, c.answer);
    EXPECT_EQ(boxes.texts, QStringList{c.message});
    EXPECT_EQ(EditOf(cd, IDC_DISC_IMAGE)->text(), before);
    EXPECT_EQ(dlg->focusWidget(), EditOf(cd, IDC_DISC_IMAGE));
    EXPECT_TRUE(dlg->ValidateAndSave() == FALSE) << "the images it had are still checked on OK";
  }
}

// The Picture page's chooser offers the bitmaps and icons first, then the pictures
// the panels also draw: a PNG chosen under that entry becomes the title's picture.
TEST_F(BrowseButtons, PictureChooserOffersPngJpegWebPAndSvg) {
  ASSERT_TRUE(RegisterPictureControl());
  CExecItem item = ValidItem();
  // One flat colour in a lossless format, so that the preview can be checked by a single exact
  // pixel however the picture is scaled.
  QImage art(300, 400, QImage::Format_RGB32);
  art.fill(QColor(30, 140, 200));
  ASSERT_TRUE(art.save(Host("C:\\PICS\\BOX.PNG"), "PNG"));
  Dlg* dlg = Open(&item);  // the chooser opens beside the red C:\\PICS\\MAZE.BMP
  dlg->ShowPage(1);
  CPicturePage* picture = dlg->GetPicturePage();
  QStringList filters, listed;
  // Browse() types a name under the first filter. This test has to change the filter and pick from
  // the list, so it drives the dialog itself; the locals captured by reference outlive the click
  // below.
  const FileDialogDriver driver([&](QFileDialog* fd) {
    filters = fd->nameFilters();
    // Guards the index 1 on the next line.
    ASSERT_EQ(filters.size(), 2);
    fd->selectNameFilter(filters[1]);
    auto* list = fd->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // The folder as the chosen entry shows it, then the picture clicked as a user would.
    QModelIndex box;
    (void)QTest::qWaitFor(
        [&] {
          // The condition is polled, so the names are gathered afresh each time; otherwise rows
          // from before the filter took effect would stay in the list.
          listed.clear();
          const QAbstractItemModel* m = list->model();
          for (int r = 0; r < m->rowCount(list->rootIndex()); ++r) {
            const QModelIndex i = m->index(r, 0, list->rootIndex());
            listed << i.data().toString();
            if (listed.last() == "BOX.PNG") box = i;
          }
          // Both halves are needed: the PNG must have appeared and the bitmap must have gone, or
          // the click could land while the list is still changing.
          return box.isValid() && !listed.contains("MAZE.BMP");
        },
        3000);
    ASSERT_TRUE(box.isValid()) << listed.join(',').toStdString();
    // The click goes to the row's rectangle in the viewport, so the row has to be scrolled into
    // view first.
    list->scrollTo(box);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box).center());
    auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // The name was not typed: clicking the row is what puts it in, and Return then accepts it.
    QTest::keyClick(name, Qt::Key_Return);
  });
  auto* button = qobject_cast<QAbstractButton*>(picture->GetDlgItem(IDC_BROWSE_PICTURE));
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(filters, (QStringList{"Bitmaps/Icons (*.bmp *.ico)", "Pictures (*.png *.jpg *.jpeg *.webp *.svg)"}));
  EXPECT_FALSE(listed.contains("MAZE.BMP")) << "the second entry lists only its pictures";
  EXPECT_EQ(EditOf(picture, IDC_PICTURE_PATH)->text(), "C:\\PICS\\BOX.PNG");
  EXPECT_FALSE(picture->IsPlaceholderShown());
  // Grabs what the control really draws. The centre pixel must have the PNG's colour, which tells
  // it from the red bitmap shown before; a hidden placeholder alone would not.
  const QImage shot = picture->m_picture.GetSafeHwnd()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(30, 140, 200));
  ASSERT_TRUE(dlg->ValidateAndSave());
  // The field's DOS path reaches the record through ValidateAndSave, so the record is checked
  // after that call.
  EXPECT_EQ(item.m_Bitmap, "C:\\PICS\\BOX.PNG");
}
