// Finish with the launcher as the install-program runner, as the application plugs
// it in: the program found on the floppy runs in its own folder, without arguments,
// and the wizard counts it as started. The title is marked installed when the
// install program has ended and the title's program is there; one that ends without
// installing, or cannot start, leaves the mark as it was. A title whose CD is a disc
// image installs from the image, which is put away once the install program ends; so
// does one given an image on the last page or at the CD dialog, and the title keeps
// that image as its disc 1.
#include <QFileInfo>
#include <QMessageBox>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>

#include "launch/discimagechooser.h"
#include "launch/execlauncher.h"
#include "launch/incorrectcddlg.h"
#include "platform/discimage.h"
#include "support/disc_images.h"
#include "support/fake_frame.h"
#include "res/vlplay_module.h"
#include "viewbase/appframe.h"
#include "wizard_fixture.h"

using namespace wiztest;

namespace {

// The application's runner: the launcher on a copy of the working entry.
struct LauncherRunner : IInstallerRunner {
  explicit LauncherRunner(IAppFrame& f) : frame(f) {}
  BOOL RunInstaller(const CExecItem& item, const QString& path, std::function<void()> onEnded) override {
    CExecItem copy = item;
    CExecLauncher launcher(&copy, frame, TRUE);
    if (GetDiscImageStore()) launcher.SetDiscImageStore(GetDiscImageStore());
    return launcher.RunInstaller(path, std::move(onEnded));
  }
  IAppFrame& frame;
};

// The title the wizard is opened for.
CExecItem AlphaRunPreset() {
  CExecItem preset;
  preset.m_Publisher = "Bolt";
  preset.m_Title = "Alpha Run";
  preset.m_Category = 1;
  return preset;
}

// Once the wizard's sheet shows: Next to the last page, then Finish.
void FinishOnceShown() {
  QTimer::singleShot(0, [] {
    auto* sheet = dynamic_cast<CWizardSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZFINISH);
  });
}

TEST_F(WizardTest, TheLauncherStartsTheInstallProgramFoundOnTheFloppy) {
  Open();
  // The frame the launcher minimises: the wizard's main window.
  vltest::FakeFrame frame;
  frame.window = &main;
  const QString marker = vltest::TestRoot() + "/installer-ran.txt";
  const QString game = platform::DriveHostRoot('C') + "/ALPHA/ALPHA.EXE";
  struct Case {
    const char* what;
    bool executable;
    const char* installs;  // the install program's last line
    int result;
    const char* installed;  // after the install program's end
    bool toldNotFinished;
  } cases[] = {
      {"installs the program", true, "echo game > \"$GAME\"", ID_WIZFINISH, "1", false},
      {"ends without installing", true, "exit 1", ID_WIZFINISH, "0", true},
      {"cannot be started", false, "", IDCANCEL, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(marker);
    QFile::remove(game);
    QDir().mkpath(QFileInfo(game).path());
    const QString program = floppyB + "/INSTALL.SH";
    // The marker is written last: the install program has done its work then.
    ASSERT_TRUE(vltest::WriteFile(program, ("#!/bin/sh\nGAME='" + game + "'\n{ pwd; echo \"args:$#\"; } > '" +
                                            marker + ".part'\nmv '" + marker + ".part' '" + marker + "'\n" +
                                            c.installs + "\n")
                                               .toUtf8()));
    QFile::setPermissions(program, c.executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner);
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Install Program] = 'A:\\INSTALL.SH', "
                                "[Exec Path] = 'C:\\ALPHA\\ALPHA.EXE', [Installed] = 0 "
                                "WHERE [Title] = 'Alpha Run'"));
    }
    boxes.shown.clear();
    LauncherRunner launcher(frame);
    const CExecItem preset = AlphaRunPreset();
    CInstallWizard presetWizard(doc.get(), &main, &preset);
    presetWizard.SetInstallerRunner(&launcher);
    FinishOnceShown();
    // The launcher's own message when the program does not start: kept and closed.
    QStringList launcherBoxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        launcherBoxes << box->text();
        box->accept();
      }
    });
    answer.start(20);
    CExecItem entry;
    const int result = presetWizard.Run(entry);
    // Looked at at once: the window comes back when the install program has ended.
    const bool minimisedAfterRun = main.isMinimized();
    answer.stop();
    EXPECT_EQ(launcherBoxes.size(), c.executable ? 0 : 1) << launcherBoxes.join('\n').toStdString();
    EXPECT_EQ(result, c.result);
    const auto installed = [] {
      return cattest::QueryValue(cattest::CataloguePath(),
                                 "SELECT [Installed] FROM [Execute] WHERE [Title] = 'Alpha Run'");
    };
    EXPECT_EQ(installed(), QStringLiteral("0")) << "not before the install program has ended";
    if (c.executable) {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
      const QList<QByteArray> lines = vltest::ReadFile(marker).split('\n');
      ASSERT_GE(lines.size(), 2);
      EXPECT_EQ(QFileInfo(QString::fromUtf8(lines[0])).canonicalFilePath(),
                QFileInfo(floppyB).canonicalFilePath())
          << "the install program runs in its own folder";
      EXPECT_EQ(lines[1], QByteArray("args:0"));
      EXPECT_TRUE(minimisedAfterRun);
      // Its end brings the window back and decides the mark.
      QTRY_VERIFY_WITH_TIMEOUT(!main.isMinimized(), 10000);
      QTRY_COMPARE_WITH_TIMEOUT(installed(), QString::fromLatin1(c.installed), 10000);
      QTRY_COMPARE_WITH_TIMEOUT(
          boxes.shown, c.toldNotFinished ? QStringList{vlplay::Module()
                                                           .LoadString(IDS_INSTALL_NOT_FINISHED)
                                                           .arg("Alpha Run", "C:\\ALPHA\\ALPHA.EXE")}
                                         : QStringList{},
          10000);
    } else {
      EXPECT_FALSE(minimisedAfterRun);
      EXPECT_TRUE(main.isVisible());
    }
    main.showNormal();
  }
}

TEST_F(WizardTest, TheLauncherInstallsFromTheTitlesDiscImage) {
  Open();
  // The frame the launcher minimises: the wizard's main window.
  vltest::FakeFrame frame;
  frame.window = &main;
  ASSERT_TRUE(platform::SetMediaDetection(false));
  const QString game = platform::DriveHostRoot('C') + "/ALPHA/ALPHA.EXE";
  QFile::remove(game);
  QDir().mkpath(QFileInfo(game).path());
  // The install program on the disc notes where it ran and makes the title's program.
  const QString marker = vltest::TestRoot() + "/image-installer-ran.txt";
  const QString iso = vltest::MakeTempDir("images") + "/alpha.iso";
  ASSERT_TRUE(vltest::MakeIsoImage(
      iso, "ALPHA",
      {{"INSTALL.SH", ("#!/bin/sh\npwd > '" + marker + ".part'\nmv '" + marker + ".part' '" + marker +
                       "'\necho game > '" + game + "'\n")
                          .toUtf8()}},
      true));
  {
    CDaoDatabase db;
    db.Open(cattest::CataloguePath());
    db.Execute(QStringLiteral("UPDATE [Execute] SET [Install Program] = 'D:\\INSTALL.SH', [Install Media] = 0, "
                              "[Exec Path] = 'C:\\ALPHA\\ALPHA.EXE', [Installed] = 0, [CD Check Path] = '' "
                              "WHERE [Title] = 'Alpha Run'"));
  }
  doc->Refresh();
  const int index = doc->FindProgramByTitle("Alpha Run");
  ASSERT_GE(index, 0);
  ASSERT_TRUE(doc->SetDiscImages(doc->GetProgramUnique(index), {platform::HostToDosPath(iso)}));
  LauncherRunner launcher(frame);
  const CExecItem preset = AlphaRunPreset();
  CInstallWizard wizard(doc.get(), &main, &preset);
  wizard.SetInstallerRunner(&launcher);
  FinishOnceShown();
  // Nothing asks for the disc: a window that does is noted and closed.
  QStringList asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && !dynamic_cast<CWizardSheet*>(w)) {
      asked << w->windowTitle();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    }
  });
  answer.start(20);
  CExecItem entry;
  EXPECT_EQ(wizard.Run(entry), ID_WIZFINISH);
  answer.stop();
  EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
  EXPECT_TRUE(vltest::ReadFile(marker).startsWith(platform::DiscMountFolder().toUtf8() + "/D-"))
      << "the install program runs from the mounted image";
  QTRY_COMPARE_WITH_TIMEOUT(cattest::QueryValue(cattest::CataloguePath(),
                                                "SELECT [Installed] FROM [Execute] WHERE [Title] = 'Alpha Run'"),
                            QStringLiteral("1"), 10000);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('\n').toStdString();
  // Put away after the install program, and still the title's for its CD check.
  EXPECT_TRUE(QTest::qWaitFor([] { return platform::LiveDiscMounts().isEmpty(); }, 20000));
  EXPECT_FALSE(QFileInfo::exists(platform::DiscMountJournalPath()));
  EXPECT_EQ(doc->GetDiscImages(doc->GetProgramUnique(doc->FindProgramByTitle("Alpha Run"))),
            QStringList{platform::HostToDosPath(iso)});
  main.showNormal();
}

// An image the title does not have yet, chosen on the wizard's last page or at the CD
// dialog while the install program is looked for: the install program runs from it,
// and the title keeps it, in front of a wrong one it had. A file that is no image is
// said on the page and not taken.
TEST_F(WizardTest, AnImageChosenForTheInstallIsItsDiscAndStaysWithTheTitle) {
  Open();
  // The frame the launcher minimises: the wizard's main window.
  vltest::FakeFrame frame;
  frame.window = &main;
  ASSERT_TRUE(platform::SetMediaDetection(false));
  const QString game = platform::DriveHostRoot('C') + "/ALPHA/ALPHA.EXE";
  const QString marker = vltest::TestRoot() + "/chosen-installer-ran.txt";
  const QString dir = vltest::MakeTempDir("chosen-images");
  ASSERT_TRUE(vltest::MakeIsoImage(
      dir + "/alpha.iso", "ALPHA",
      {{"INSTALL.SH", ("#!/bin/sh\npwd > '" + marker + ".part'\nmv '" + marker + ".part' '" + marker +
                       "'\necho game > '" + game + "'\n")
                          .toUtf8()}},
      true));
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/other.iso", "OTHER", {{"README.TXT", "another disc"}}));
  ASSERT_TRUE(vltest::WriteFile(dir + "/notes.iso", QByteArray(50000, 'n')));
  const QString alpha = platform::HostToDosPath(dir + "/alpha.iso"), other = platform::HostToDosPath(dir + "/other.iso");
  const QString bad = vlplay::Module()
                          .LoadString(IDS_DISC_IMAGE_FAILED)
                          .arg(platform::HostToDosPath(dir + "/notes.iso"),
                               vlplay::Module().LoadString(IDS_IMAGE_NOT_AN_IMAGE));
  struct Case {
    const char* what;
    QStringList stored;
    QStringList onPage;  // files chosen with the page's Disc Image button, in turn
    bool atCdDialog;     // the CD dialog answered with alpha.iso from the file chooser
    QStringList boxes;
    QStringList kept;
  } cases[] = {
      {"on the page, after one that is no image", {}, {"notes.iso", "alpha.iso"}, false, {bad}, {alpha}},
      {"on the page, over a wrong one", {other}, {"alpha.iso"}, false, {}, {alpha, other}},
      {"at the CD dialog", {other}, {}, true, {}, {alpha, other}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(marker);
    QFile::remove(game);
    QDir().mkpath(QFileInfo(game).path());
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Install Program] = 'D:\\INSTALL.SH', [Install Media] = 0, "
                                "[Exec Path] = 'C:\\ALPHA\\ALPHA.EXE', [Installed] = 0, [CD Check Path] = '' "
                                "WHERE [Title] = 'Alpha Run'"));
    }
    doc->Refresh();
    const LONG unique = doc->GetProgramUnique(doc->FindProgramByTitle("Alpha Run"));
    ASSERT_TRUE(doc->SetDiscImages(unique, c.stored));
    boxes.shown.clear();
    // The windows over the sheet, answered as a user does. Each is answered once, after
    // the poll has returned (an answer may open the next window).
    QStringList files = c.onPage, seen;
    if (c.atCdDialog) files << "alpha.iso";
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || dynamic_cast<CWizardSheet*>(w) || w->property("answered").toBool()) return;
      w->setProperty("answered", true);
      QPointer<QWidget> target(w);
      QTimer::singleShot(0, [&, target] {
        if (!target) return;
        if (auto* files_ = qobject_cast<QFileDialog*>(target.data())) {
          seen << "file chooser";
          auto* name = files_->findChild<QLineEdit*>("fileNameEdit");
          if (!name || files.isEmpty()) {
            files_->reject();
            return;
          }
          name->setText(dir + "/" + files.takeFirst());
          QTest::keyClick(name, Qt::Key_Return);
        } else if (dynamic_cast<CIncorrectCDDlg*>(target.data())) {
          seen << "CD dialog";
          for (auto* b : target->findChildren<QAbstractButton*>())
            if (b->text() == "Disc &Image...") b->click();
        } else if (auto* chooser = dynamic_cast<CDiscImageChooser*>(target.data())) {
          seen << "chooser";
          chooser->List()->setCurrentRow(chooser->List()->count() - 1);  // another image
          QTest::keyClick(chooser->List(), Qt::Key_Return);
        } else {
          seen << target->windowTitle();
          if (auto* d = qobject_cast<QDialog*>(target.data())) d->reject();
        }
      });
    });
    answer.start(20);
    LauncherRunner launcher(frame);
    const CExecItem preset = AlphaRunPreset();
    CInstallWizard wizard(doc.get(), &main, &preset);
    wizard.SetInstallerRunner(&launcher);
    QString shownName;
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<CWizardSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
      auto* button = qobject_cast<QAbstractButton*>(sheet->GetActivePage()->GetDlgItem(int(IDC_BROWSE_DISC_IMAGE)));
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isVisible()) << "offered for a title installed from CD-ROM";
      for (qsizetype i = 0; i < c.onPage.size(); ++i) QTest::mouseClick(button, Qt::LeftButton);
      if (auto* name = qobject_cast<QLabel*>(sheet->GetActivePage()->GetDlgItem(int(IDC_DISC_IMAGE))))
        shownName = name->text();
      Click(sheet, ID_WIZFINISH);
    });
    CExecItem entry;
    EXPECT_EQ(wizard.Run(entry), ID_WIZFINISH);
    answer.stop();
    EXPECT_EQ(boxes.shown, c.boxes);
    EXPECT_TRUE(files.isEmpty()) << "every file chosen: " << seen.join(", ").toStdString();
    // The page names the image chosen there, else the title's own first disc.
    EXPECT_EQ(shownName, !c.onPage.isEmpty() ? QString("alpha.iso") : c.stored.isEmpty() ? QString() : QString("other.iso"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
    EXPECT_TRUE(vltest::ReadFile(marker).startsWith(platform::DiscMountFolder().toUtf8() + "/D-"))
        << "the install program runs from the mounted image";
    QTRY_COMPARE_WITH_TIMEOUT(cattest::QueryValue(cattest::CataloguePath(),
                                                  "SELECT [Installed] FROM [Execute] WHERE [Title] = 'Alpha Run'"),
                              QStringLiteral("1"), 10000);
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::LiveDiscMounts().isEmpty(); }, 20000));
    EXPECT_EQ(doc->GetDiscImages(unique), c.kept);
    main.showNormal();
  }
}

}  // namespace
