// The launcher's dialogs: their templates, the CD dialog's message, picture or icon
// and blips, the remote's "RemoteVisible", the disc image chooser, and pictures of
// them with the remote on and off (saved to VL_GRAB_DIR when it is set).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "launch/discimagechooser.h"
#include "launch/incorrectcddlg.h"
#include "launch/launchtemplates.h"
#include "launch/startdosdlg.h"
#include "launch_fixture.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"
#include "tessel41/buttonex.h"
#include "tessel41/dib.h"
#include "tessel41/dlgitem.h"
#include "tessel41/theme.h"
#include "tessel41/themedwindow.h"

using namespace launchtest;

namespace {

// Writes a two-colour test bitmap into a fresh temporary folder and returns its path. The block of
// the second colour covers x 30 to 94 and y 40 to 109 of the 124 by 156 picture. A failed save is
// reported here, so a later dialog check does not have to be traced back to a missing file.
QString MakePicture() {
  QImage image(124, 156, QImage::Format_Indexed8);
  image.setColorCount(2);
  image.setColor(0, qRgb(40, 90, 160));
  image.setColor(1, qRgb(230, 200, 60));
  // In an indexed image, fill and setPixel take an index into the colour table, not a colour. The
  // table is therefore set up first: setPixel refuses an index that has no entry.
  image.fill(0);
  for (int y = 40; y < 110; ++y)
    for (int x = 30; x < 95; ++x) image.setPixel(x, y, 1);
  const QString path = vltest::MakeTempDir("pictures") + "/GRID.BMP";
  EXPECT_TRUE(image.save(path, "BMP"));
  return path;
}

// Lets the window settle, then saves its picture if VL_GRAB_DIR is set. The result of the save is
// not checked, so a folder that does not exist gives no picture and no test failure.
void Grab(QWidget* w, const QString& name) {
  (void)QTest::qWaitForWindowActive(w);  // offscreen windows may never report active
  // Runs the event loop for a moment, so that pending layout and paint events are handled before
  // the grab.
  QTest::qWait(50);
  const QString dir = qEnvironmentVariable("VL_GRAB_DIR");
  if (!dir.isEmpty()) w->grab().save(dir + "/" + name);
}

// Gives one entry for each button that has a blip type, in the order of GetButtons(). Empty slots
// and irNone buttons are passed over, so the size of the result is also the number of buttons the
// remote can press.
std::vector<BOOL> BlipsShown(CDialogEx* dlg) {
  std::vector<BOOL> shown;
  for (CButtonEx* b : dlg->GetButtons())
    if (b && b->GetIRButtonType() != CButtonEx::irNone) shown.push_back(b->AreBlipsShown());
  return shown;
}

}  // namespace

TEST(LaunchDialogs, TemplatesKeepEveryCaptionClear) {
  UseProgramResources();
  // The check returns a list of strings, and comparing it with an empty list makes a failure print
  // the entries instead of a bare false.
  EXPECT_EQ(tessel41::CheckButtonCaptions(vlplay::kIncorrectCDTemplate, &vlplay::Module()), QStringList());
  EXPECT_EQ(tessel41::CheckButtonCaptions(vlplay::kStartDOSTemplate, &vlplay::Module()), QStringList());
  EXPECT_EQ(tessel41::CheckButtonCaptions(vlplay::kDiscImageChooserTemplate, &vlplay::Module()), QStringList());
}

TEST(LaunchDialogs, CdDialogShowsThePictureOrTheIcon) {
  UseProgramResources();
  TestHost host;
  TestFrame frame(host.events);
  const QString picture = MakePicture();
  struct Case {
    const char* name;
    QString bitmap;
    bool pictureShown;
  } cases[] = {
      {"a picture", picture, true},
      {"no picture file", vltest::TestRoot() + "/none.bmp", false},
      {"no picture at all", QString(), false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The flag starts at the opposite of what the case expects, so a dialog function that never
    // ran cannot pass that check.
    bool iconVisible = !t.pictureShown, flag = !t.pictureShown;
    QString text, caption;
    ModalScript script;
    // The answer has to be queued before DoModal, which does not return until the dialog has been
    // closed. The values are copied out here because they are compared after that.
    script.Dialog(IDD_INCORRECT_CD, IDCANCEL, [&](QWidget* w) {
      (void)QTest::qWaitForWindowActive(w);  // offscreen windows may never report active
      auto* dlg = dynamic_cast<CIncorrectCDDlg*>(w);
      flag = dlg->m_bPictureShown;
      iconVisible = dlg->GetDlgItem(IDC_PICTURE_ICON)->isVisible();
      text = dlg->GetDlgItemText(IDC_CD_MESSAGE);
      caption = w->windowTitle();
    });
    CIncorrectCDDlg dlg("Gridlock", t.bitmap, frame, FALSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(flag, t.pictureShown ? TRUE : FALSE);
    EXPECT_EQ(iconVisible, !t.pictureShown);
    EXPECT_EQ(caption, QString("Incorrect CD-ROM"));
    EXPECT_EQ(text,
              "The 'Gridlock' CD is not in the CD-ROM drive. Insert it now and press 'Retry' or select another title.");
  }
}

TEST(LaunchDialogs, BlipsFollowTheRemoteAndItsWindow) {
  UseProgramResources();
  TestHost host;
  TestFrame frame(host.events);
  // Three snapshots of the same open dialog: as it comes up, after OnRemoteVisible(1) and after
  // OnRemoteVisible(0). The last one shows that hiding the blips can be undone.
  std::vector<BOOL> atStart, whileRemoteUp, afterRemoteGone;
  int types = 0;
  ModalScript script;
  script.Dialog(IDD_INCORRECT_CD, IDCANCEL, [&](QWidget* w) {
    (void)QTest::qWaitForWindowActive(w);  // offscreen windows may never report active
    auto* dlg = dynamic_cast<CIncorrectCDDlg*>(w);
    atStart = BlipsShown(dlg);
    types = static_cast<int>(atStart.size());
    dlg->OnRemoteVisible(1);
    whileRemoteUp = BlipsShown(dlg);
    dlg->OnRemoteVisible(0);
    afterRemoteGone = BlipsShown(dlg);
  });
  CIncorrectCDDlg dlg("Gridlock", QString(), frame, TRUE);
  dlg.DoModal();
  EXPECT_EQ(types, 2) << "Retry and Select Another carry the remote's keys";
  EXPECT_EQ(atStart, (std::vector<BOOL>{TRUE, TRUE}));
  EXPECT_EQ(whileRemoteUp, (std::vector<BOOL>{FALSE, FALSE})) << "hidden while the remote's window is up";
  EXPECT_EQ(afterRemoteGone, (std::vector<BOOL>{TRUE, TRUE}));
}

// The remote's coloured keys stand for the buttons that show their disc: Retry and
// Select Another of the CD dialog, Continue and Cancel of the MS-DOS question.
TEST(LaunchDialogs, TheColouredKeysPressTheButtonsWithTheirDiscs) {
  UseProgramResources();
  TestHost host;
  TestFrame frame(host.events);
  const struct {
    const char* name;
    bool cdDialog;
    char key;
    int result;
  } cases[] = {
      {"CD dialog, red: Retry", true, 'r', IDOK},
      {"CD dialog, green: Select Another", true, 'g', IDCANCEL},
      {"MS-DOS question, red: Continue", false, 'r', IDOK},
      {"MS-DOS question, green: Cancel", false, 'g', IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start at the failing value, so a timer function that returns early, with no dialog
    // found or none active, fails the checks after DoModal.
    bool yellowPressed = true, pressed = false;
    // The timer fires inside the event loop that DoModal runs. It captures by reference, which
    // holds because these locals outlive the modal call.
    QTimer::singleShot(0, [&] {
      QWidget* w = nullptr;
      if (!QTest::qWaitFor([&] { return (w = QApplication::activeModalWidget()) != nullptr; })) return;
      w->activateWindow();
      if (!QTest::qWaitForWindowActive(w)) return;
      // No button carries the yellow disc: nothing happens.
      yellowPressed = tessel41::PressBlipButton(w, tessel41::BlipTypeOfKey(QLatin1Char('y')));
      pressed = tessel41::PressBlipButton(w, tessel41::BlipTypeOfKey(QLatin1Char(c.key)));
      // If the key reached no button, the dialog is closed by hand so that DoModal returns. In the
      // green cases that gives IDCANCEL as well, so the check of the pressed flag is what tells
      // the two apart.
      if (!pressed) static_cast<QDialog*>(w)->reject();
    });
    int result = 0;
    if (c.cdDialog) {
      CIncorrectCDDlg dlg("Gridlock", QString(), frame, TRUE);
      result = dlg.DoModal();
    } else {
      CStartDOSDlg dlg(frame, TRUE);
      result = dlg.DoModal();
    }
    EXPECT_FALSE(yellowPressed);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(result, c.result);
  }
}

// The CD dialog's disc image chooser is a product window: the light texture round
// its list, the list in the dialog's font, OK and Cancel the product's buttons with
// the remote's discs, in the middle of the CD dialog. The red key takes the entry
// chosen with the arrows; the green one cancels and leaves the CD dialog up.
TEST(LaunchDialogs, TheDiscImageChooserIsAProductWindowWorkedByTheColouredKeys) {
  UseProgramResources();
  TestHost host;
  TestFrame frame(host.events);
  // The test makes no such files: the paths serve only as entries of the list and as the value
  // expected back.
  const QStringList images{"C:\\IMAGES\\DISC1.ISO", "C:\\IMAGES\\DISC2.ISO"};
  const struct {
    const char* name;
    char key;
    int cdResult;
    QString chosen;
  } cases[] = {
      {"red: OK takes disc 2", 'r', IDOK, images[1]},
      {"green: Cancel, the CD dialog stays", 'g', IDCANCEL, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool pressed = false;
    ModalScript script;
    // IDC_CD_DISC_IMAGE is the button that opens the chooser, so the next window the script meets
    // is the chooser, with the CD dialog still open beneath it.
    script.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
        .Window(CDiscImageChooser::kTitle, [&](QWidget* w) {
          auto* chooser = dynamic_cast<CDiscImageChooser*>(w);
          ASSERT_NE(chooser, nullptr);
          QWidget* cd = w->parentWidget()->window();
          cd->setProperty("answered", false);  // answered again once the chooser is gone
          w->activateWindow();
          Grab(w, QStringLiteral("disc-image-chooser-%1.png").arg(c.key));
          // The face: the light texture wherever no control stands.
          const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
          // A reference picture of the window's size, tiled from the same origin. Where nothing
          // covers the background, the pixel at the same position must be equal in both pictures.
          QImage face(w->size(), QImage::Format_RGB32);
          {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read from it.
            QPainter p(&face);
            QelGetLightDIB()->BitBltTile(&p, face.rect());
          }
          const QRect list = chooser->List()->geometry();
          // Three corners, each 2 pixels in from the edges, and a point 4 pixels below the middle
          // of the list's bottom edge.
          for (const QPoint at : {QPoint(2, 2), QPoint(w->width() - 3, 2), QPoint(2, w->height() - 3),
                                  QPoint(list.center().x(), list.bottom() + 4)})
            EXPECT_EQ(QColor(shot.pixel(at)), QColor(face.pixel(at))) << at.x() << "," << at.y();
          EXPECT_EQ(chooser->List()->font(), tessel41::DialogFont(vlplay::kDiscImageChooserTemplate));
          // OK and Cancel are the product's buttons and carry the red and green discs.
          const struct {
            int id;
            CButtonEx::IRButtonType disc;
          } buttons[] = {{IDOK, CButtonEx::irRed}, {IDCANCEL, CButtonEx::irGreen}};
          for (const auto& b : buttons) {
            // The cast gives null for an ordinary push button, so this also proves that the
            // template's buttons were replaced by the product's class.
            const auto* ex = dynamic_cast<const CButtonEx*>(tessel41::GetAttachedObject(chooser->GetDlgItem(b.id)));
            ASSERT_NE(ex, nullptr) << b.id;
            EXPECT_EQ(ex->GetIRButtonType(), b.disc);
            EXPECT_TRUE(ex->IsBlipShown()) << b.id;
          }
          // The sum of the horizontal and vertical distance may be 2, which leaves room for
          // rounding: centres one pixel apart in both directions still pass.
          const QPoint off = w->frameGeometry().center() - cd->frameGeometry().center();
          EXPECT_LE(off.manhattanLength(), 2) << "in the middle of the CD dialog";
          // Moves from the first entry to the second, which is why the red case expects images[1].
          // The green case makes the same move, and its empty result shows that cancelling drops
          // the selection.
          QTest::keyClick(chooser->List(), Qt::Key_Down);
          pressed = tessel41::PressBlipButton(w, tessel41::BlipTypeOfKey(QLatin1Char(c.key)));
          if (!pressed) static_cast<QDialog*>(w)->reject();
        });
    // After the green key the CD dialog is still up and needs an answer of its own. After the red
    // key the chosen image ends it with IDOK, so no second answer is queued.
    if (c.cdResult == IDCANCEL) script.Dialog(IDD_INCORRECT_CD, IDCANCEL);
    CIncorrectCDDlg dlg("Gridlock", QString(), frame, TRUE);
    // The list is handed over before DoModal because the chooser is opened from inside that call.
    dlg.m_DiscImages = images;
    EXPECT_EQ(dlg.DoModal(), c.cdResult);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0) << script.seen.join(", ").toStdString();
    EXPECT_EQ(dlg.m_strChosenImage, c.chosen);
  }
}

TEST(LaunchDialogs, PicturesWithTheRemoteOnAndOff) {
  UseProgramResources();
  TestHost host;
  TestFrame frame(host.events);
  const QString picture = MakePicture();
  for (BOOL remote : {TRUE, FALSE}) {
    SCOPED_TRACE(remote);
    const QString suffix = remote ? "remote-on" : "remote-off";
    QSize cdSize, dosSize;
    ModalScript script;
    // The three answers are queued in the order in which the dialogs are opened below: with the
    // picture, without it, then the MS-DOS question. Changing one order means changing the other.
    script.Dialog(IDD_INCORRECT_CD, IDCANCEL, [&](QWidget* w) {
      Grab(w, "incorrect-cd-" + suffix + ".png");
      cdSize = w->size();
    });
    script.Dialog(IDD_INCORRECT_CD, IDCANCEL, [&](QWidget* w) { Grab(w, "incorrect-cd-icon-" + suffix + ".png"); });
    script.Dialog(IDD_START_DOS, IDCANCEL, [&](QWidget* w) {
      Grab(w, "start-dos-" + suffix + ".png");
      dosSize = w->size();
    });
    CIncorrectCDDlg cd("Gridlock", picture, frame, remote);
    cd.DoModal();
    CIncorrectCDDlg noPicture("Gridlock", QString(), frame, remote);
    noPicture.DoModal();
    CStartDOSDlg dos(frame, remote);
    dos.DoModal();
    EXPECT_TRUE(script.Done());
    // A default QSize has a width of -1, so these checks fail for a dialog that came up far too
    // small and also for one whose function never ran.
    EXPECT_GT(cdSize.width(), 300);
    EXPECT_GT(dosSize.width(), 200);
  }
}
