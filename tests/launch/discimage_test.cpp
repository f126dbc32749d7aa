// A title whose CD is a disc image: the image is in its CD letter for the CD check
// and the run and out again afterwards; a wrong image asks for the disc as a wrong
// disc does; an image that cannot be used is said and nothing starts; an image
// chosen at the CD dialog is the disc for the run and stays with the title.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>

#include "catalogue/execitem.h"
#include "launch/discimagechooser.h"
#include "launch/execlauncher.h"
#include "launch/incorrectcddlg.h"
#include "launch_fixture.h"
#include "platform/discimage.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/disc_images.h"
#include "support/test_env.h"

using namespace launchtest;
using namespace platform;

namespace {

QString Text(UINT id) { return vlplay::Module().LoadString(id); }

const QMap<QString, QByteArray> kDisc{{QStringLiteral("GRID.EXE"), QByteArray("the program on the disc")},
                                      {QStringLiteral("SETUP/CHECK.DAT"), QByteArray("check")}};

CExecItem ImageItem(const QString& image) {
  CExecItem item;
  item.m_Title = "Gridlock";
  item.m_CD_Title = "Gridlock CD";
  item.m_Exec_Path = "D:\\GRID.EXE";
  item.m_CD_Check_Path = "D:\\SETUP\\CHECK.DAT";
  item.m_CD_Autodetect = FALSE;
  item.m_Installed = TRUE;
  item.m_DiscImages = {HostToDosPath(image)};
  return item;
}

struct DiscImageLaunch : ::testing::Test {
  void SetUp() override {
    UseProgramResources();
    ASSERT_TRUE(SetMediaDetection(false));  // no drive of the test machine
    images = vltest::MakeTempDir("images");
    ASSERT_TRUE(vltest::MakeIsoImage(images + "/grid.iso", "GRIDLOCK", kDisc));
    record = vltest::MakeTempDir("record") + "/started";
    // The runner notes its folder and the program file it finds there.
    const QString runner = vltest::MakeTempDir("runner") + "/runner.sh";
    ASSERT_TRUE(vltest::WriteFile(runner, "#!/bin/sh\n{ pwd; cat GRID.EXE; echo; } > '" + record.toLocal8Bit() +
                                              ".part' && mv '" + record.toLocal8Bit() + ".part' '" +
                                              record.toLocal8Bit() + "'\n"));
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetWindowsRunner(runner);
  }
  // Nothing of ours mounted, no journal.
  static bool AllPutAway() {
    return QTest::qWaitFor([] { return LiveDiscMounts().isEmpty(); }, 20000) &&
           !QFileInfo::exists(DiscMountJournalPath()) && GetDriveType("D:\\") == DRIVE_NO_ROOT_DIR;
  }
  QString images, record;
};

}  // namespace

TEST_F(DiscImageLaunch, TheImageIsTheDiscForTheRunAndGoesAfterIt) {
  for (const char* name : {"grid.iso", "grid.cue"}) {
    SCOPED_TRACE(name);
    if (QString(name).endsWith("cue")) {
      ASSERT_TRUE(vltest::MakeCueBin(images + "/grid.cue", "GRIDLOCK", kDisc));
    }
    QFile::remove(record);
    TestHost host;
    TestFrame frame(host.events);
    ModalScript script;  // no CD dialog, no message
    CExecItem item = ImageItem(images + "/" + name);
    const CExecItem before = item;
    {
      CExecLauncher launcher(&item, frame);
      EXPECT_EQ(launcher.DiscLetter(), QChar('D'));
      ASSERT_EQ(launcher.Run(), TRUE);
    }
    const QStringList lines = WaitForRecord(record);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(DiscMountFolder() + "/D-")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QString("the program on the disc"));
    EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(", ").toStdString();
    EXPECT_EQ(script.unexpected, 0);
    // Out once the program has ended.
    EXPECT_TRUE(AllPutAway());
    EXPECT_EQ(item.m_DiscImages, before.m_DiscImages);
  }
}

TEST_F(DiscImageLaunch, AWrongImageAsksForTheDisc) {
  ASSERT_TRUE(vltest::MakeIsoImage(images + "/other.iso", "OTHER", {{"README.TXT", "another disc"}}));
  TestHost host;
  TestFrame frame(host.events);
  bool inWhileAsked = false;
  ModalScript script;
  script.Dialog(IDD_INCORRECT_CD, IDOK, [&](QWidget*) { inWhileAsked = GetDriveType("D:\\") == DRIVE_CDROM; })
      .Dialog(IDD_INCORRECT_CD, IDCANCEL);
  CExecItem item = ImageItem(images + "/other.iso");
  {
    CExecLauncher launcher(&item, frame);
    EXPECT_EQ(launcher.Run(), FALSE);
  }
  EXPECT_EQ(script.seen, QStringList({"dialog 186", "dialog 186"}));
  EXPECT_TRUE(inWhileAsked) << "the image is in while the disc is asked for";
  EXPECT_FALSE(QFileInfo::exists(record)) << "nothing started";
  EXPECT_TRUE(AllPutAway());
}

TEST_F(DiscImageLaunch, AnImageThatCannotBeUsedIsSaidAndNothingStarts) {
  QFile::copy(images + "/grid.iso", images + "/cut.iso");
  ASSERT_TRUE(QFile::resize(images + "/cut.iso", QFileInfo(images + "/grid.iso").size() / 2));
  ASSERT_TRUE(vltest::WriteFile(images + "/notes.iso", QByteArray(50000, 'n')));
  const DiscImageTools real = CurrentDiscImageTools();
  DiscImageTools noFuse = real;
  noFuse.fuseDevice = images + "/no-fuse";
  struct Case {
    const char* name;
    QString image;
    DiscImageTools tools;
    QString reason;
  };
  const Case cases[] = {
      {"missing", images + "/gone.iso", real, Text(IDS_IMAGE_MISSING).arg(HostToDosPath(images + "/gone.iso"))},
      {"not an image", images + "/notes.iso", real, Text(IDS_IMAGE_NOT_AN_IMAGE)},
      {"truncated", images + "/cut.iso", real, Text(IDS_IMAGE_TRUNCATED)},
      {"no FUSE", images + "/grid.iso", noFuse, Text(IDS_IMAGE_NO_FUSE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDiscImageTools(c.tools);
    TestHost host;
    TestFrame frame(host.events);
    ModalScript script;
    script.Box("OK");
    CExecItem item = ImageItem(c.image);
    const QString stored = item.m_DiscImages.first();
    {
      CExecLauncher launcher(&item, frame);
      EXPECT_EQ(launcher.Run(), FALSE);
    }
    ASSERT_EQ(script.boxTexts.size(), 1);
    EXPECT_EQ(script.boxTexts[0].toStdString(), Text(IDS_DISC_IMAGE_FAILED).arg(stored, c.reason).toStdString());
    EXPECT_EQ(script.unexpected, 0) << "no CD dialog after it";
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_FALSE(frame.window->isMinimized());
    EXPECT_TRUE(AllPutAway());
  }
  SetDiscImageTools(real);
}

// Dialog 186 answered with an image: from the title's list (arrows and Enter) or from
// the file chooser. The right one starts the title and becomes its disc 1 (moved up
// or put in front, the others behind it), so that the next start finds the disc at
// once; a chosen image that is wrong too is not kept; a cancelled choice leaves the
// dialog as it was.
TEST_F(DiscImageLaunch, AnImageChosenAtTheCdDialogIsTheDiscAndStaysWithTheTitle) {
  ASSERT_TRUE(vltest::MakeIsoImage(images + "/other.iso", "OTHER", {{"README.TXT", "another disc"}}));
  ASSERT_TRUE(vltest::MakeIsoImage(images + "/third.iso", "THIRD", {{"README.TXT", "a third disc"}}));
  const QString grid = HostToDosPath(images + "/grid.iso"), other = HostToDosPath(images + "/other.iso");
  // Picks row `down` steps below the first with the keys, then OK with Enter.
  auto pick = [](int down) {
    return [down](QWidget* w) {
      auto* chooser = static_cast<CDiscImageChooser*>(w);
      for (int i = 0; i < down; ++i) QTest::keyClick(chooser->List(), Qt::Key_Down);
      QTest::keyClick(chooser->List(), Qt::Key_Return);
    };
  };
  QStringList offered;
  auto listed = [&offered](QWidget* w) {
    offered.clear();
    auto* list = static_cast<CDiscImageChooser*>(w)->List();
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
  };
  // The file chooser answered as a user does: the name typed, then Open.
  auto browseFor = [this](const QString& file) { return [this, file](QWidget* w) {
    auto* files = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(files);
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
      ADD_FAILURE() << "no file name field";
      files->reject();
      return;
    }
    name->setText(images + "/" + file);
    QTest::keyClick(name, Qt::Key_Return);
    if (files->isVisible()) {
      ADD_FAILURE() << "the file chooser took no file";
      files->reject();
    }
  }; };
  const auto browse = browseFor("grid.iso");
  // The window under this one is answered again once this one is closed.
  auto againAfter = [](QWidget* w) { w->parentWidget()->window()->setProperty("answered", false); };
  const QString chooserTitle = CDiscImageChooser::kTitle, browseTitle = CDiscImageChooser::kBrowseTitle;
  struct Case {
    const char* name;
    QStringList stored;
    std::function<void(ModalScript&)> answers;
    bool started;
    QStringList offered;          // the chooser's entries
    QList<QStringList> storedAs;  // what the store was handed
  };
  const QString another = CDiscImageChooser::kOtherImage;
  const Case cases[] = {
      {"no image yet: the file chooser", {},
       [&](ModalScript& s) {
         s.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
             .Window(chooserTitle, [&](QWidget* w) { listed(w); pick(0)(w); })
             .Window(browseTitle, browse);
       },
       true, {another}, {{grid}}},
      {"a wrong image: another from the file chooser", {other},
       [&](ModalScript& s) {
         s.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
             .Window(chooserTitle, [&](QWidget* w) { listed(w); pick(1)(w); })
             .Window(browseTitle, browse);
       },
       true, {"Disc 1: other.iso", another}, {{grid, other}}},
      {"disc 2 of the list", {other, grid},
       [&](ModalScript& s) {
         s.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE).Window(chooserTitle, [&](QWidget* w) {
           listed(w);
           pick(1)(w);
         });
       },
       true, {"Disc 1: other.iso", "Disc 2: grid.iso", another}, {{grid, other}}},
      {"disc 1 chosen again, then the right one", {other, grid},
       [&](ModalScript& s) {
         s.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
             .Window(chooserTitle, [&](QWidget* w) { listed(w); pick(0)(w); })
             .Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
             .Window(chooserTitle, pick(1));
       },
       true, {"Disc 1: other.iso", "Disc 2: grid.iso", another}, {{grid, other}}},
      {"another wrong image: not kept", {other},
       [&](ModalScript& s) {
         s.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
             .Window(chooserTitle, [&](QWidget* w) { listed(w); pick(1)(w); })
             .Window(browseTitle, browseFor("third.iso"))
             .Dialog(IDD_INCORRECT_CD, IDCANCEL);
       },
       false, {"Disc 1: other.iso", another}, {}},
      {"cancelled: the dialog stays, then Select Another", {other},
       [&](ModalScript& s) {
         s.Dialog(IDD_INCORRECT_CD, IDC_CD_DISC_IMAGE)
             .Window(chooserTitle, [&](QWidget* w) { listed(w); pick(1)(w); })
             .Window(browseTitle, [&](QWidget* w) { againAfter(w); static_cast<QDialog*>(w)->reject(); })
             .Window(chooserTitle, [&](QWidget* w) { againAfter(w); static_cast<QDialog*>(w)->reject(); })
             .Dialog(IDD_INCORRECT_CD, IDCANCEL);
       },
       false, {"Disc 1: other.iso", another}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(record);
    offered.clear();
    TestHost host;
    TestFrame frame(host.events);
    ModalScript script;
    c.answers(script);
    CExecItem item = ImageItem(images + "/grid.iso");
    item.m_DiscImages = c.stored;
    QList<QStringList> storedAs;
    {
      CExecLauncher launcher(&item, frame);
      launcher.SetDiscImageStore([&storedAs](const QStringList& images) {
        storedAs << images;
        return TRUE;
      });
      EXPECT_EQ(launcher.Run(), c.started);
    }
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0) << script.seen.join(", ").toStdString();
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(storedAs, c.storedAs);
    if (c.started) {
      const QStringList lines = WaitForRecord(record);
      ASSERT_EQ(lines.size(), 2);
      EXPECT_EQ(lines[1], QString("the program on the disc"));
      EXPECT_EQ(item.m_DiscImages, c.storedAs.isEmpty() ? c.stored : c.storedAs.last());
    } else {
      EXPECT_FALSE(QFileInfo::exists(record));
      EXPECT_EQ(item.m_DiscImages, c.stored);
    }
    EXPECT_TRUE(AllPutAway());
    if (!c.started) continue;
    // Started again with the images as stored: the disc is found without a word.
    QFile::remove(record);
    ModalScript none;
    CExecItem again = ImageItem(images + "/grid.iso");
    again.m_DiscImages = item.m_DiscImages;
    {
      CExecLauncher launcher(&again, frame);
      EXPECT_EQ(launcher.Run(), TRUE);
    }
    EXPECT_TRUE(none.seen.isEmpty()) << none.seen.join(", ").toStdString();
    EXPECT_EQ(WaitForRecord(record).size(), 2);
    EXPECT_TRUE(AllPutAway());
  }
}
