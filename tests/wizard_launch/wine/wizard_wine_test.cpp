// The shipped catalogue installed from the wizard for real. "Harbour Lights" keeps
// its install program on the CD-ROM (D:\SETUP.EXE, install medium 0) and its check
// file and read-me there too; a folder configured as drive D: is that CD. The test
// install program (winprog/setup.c) runs in Wine in the run's shared prefix, copies
// the title's program to C:\GAMES\HARBOURL\HARBOURL.EXE where the catalogue expects
// it, and the card then starts that program in Wine. Before that, an install program
// that is no program fails to start: the wizard takes the installed mark back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "launch/execlauncher.h"
#include "launch/launchhost.h"
#include "platform/drivemap.h"
#include "platform/registry.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "setup/installeddata.h"
#include "support/test_env.h"
#include "tessel41/dib.h"
#include "support/fake_frame.h"
#include "viewbase/appframe.h"
#include "viewbase/gameexec.h"
#include "wizard_fixture.h"

using namespace wiztest;

namespace {

constexpr int kTools = 3;
const char* const kTitle = "Harbour Lights";
const char* const kRowQuery =
    "SELECT [Installed] || '|' || [Category] FROM [Execute] WHERE [Title] = 'Harbour Lights'";

// The launcher behind the wizard's install programs, as the application plugs it in.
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

// The main frame as far as the card and the launcher reach it: its window, the
// launcher for a program, the wizard for one that is not installed.
struct Frame : vltest::FakeFrame {
  CVlplayDoc* doc = nullptr;
  const CCDRomDriveList* drives = nullptr;
  LauncherRunner installers{*this};
  std::vector<int> wizardResults;

  BOOL RunProgram(const CExecItem& item) override {
    CExecItem copy = item;
    CExecLauncher launcher(&copy, *this);
    return launcher.Run();
  }
  int StartInstallWizard(const CExecItem* preset) override {
    CExecItem entry;
    wizardResults.push_back(RunWizard(entry, preset));
    return wizardResults.back();
  }
  int RunWizard(CExecItem& entry, const CExecItem* preset) {
    CInstallWizard wizard(doc, window, preset);
    wizard.SetDriveList(drives);
    wizard.SetInstallerRunner(&installers);
    return wizard.Run(entry);
  }
};

// Answers what opens modally while the program waits in its own loops: the wizard
// sheet goes to the test's steps once, message boxes are kept and answered ("&Yes"
// to the launcher's offer of the wizard, the default button otherwise).
struct Modals {
  QTimer timer;
  QStringList boxes;
  std::function<void(CWizardSheet*)> drive;
  CWizardSheet* driven = nullptr;
  int sheets = 0;

  Modals() {
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start(20);
  }
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* sheet = dynamic_cast<CWizardSheet*>(modal)) {
      if (sheet == driven || !drive) return;
      driven = sheet;
      ++sheets;
      drive(sheet);
      // A failed assertion left the steps early: the sheet must not wait for them.
      if (::testing::Test::HasFatalFailure() && sheet->isVisible()) sheet->close();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible()) return;
    boxes << box->text();
    QAbstractButton* press = box->defaultButton();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("&Yes")) press = b;
    if (press)
      QTest::mouseClick(press, Qt::LeftButton);
    else
      box->reject();
  }
};

void SetProgramsValue(const QString& name, const QString& value) {
  using namespace platform;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Playmoor\\Programs", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, name, value), ERROR_SUCCESS);
  RegCloseKey(key);
}

QStringList Lines(const QString& hostPath) {
  QString text = QString::fromUtf8(vltest::ReadFile(hostPath));
  text.replace("\r\n", "\n");
  return text.split('\n', Qt::SkipEmptyParts);
}

// Waits (in the event loop) until the file's last line is last.
bool WaitForLastLine(const QString& hostPath, const QString& last) {
  // Only a guard against a hang: Wine starts a program in a second or two.
  for (int i = 0; i < 1200; ++i) {
    const QStringList lines = Lines(hostPath);
    if (!lines.isEmpty() && lines.last() == last) return true;
    QTest::qWait(100);
  }
  return false;
}

class WizardWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("wine").isEmpty())
      GTEST_SKIP() << "wine is not installed (Debian package wine)";
    if (QString(VL_WIN_SETUP).isEmpty() || !QFileInfo::exists(VL_WIN_SETUP))
      GTEST_SKIP() << "no MinGW cross compiler, so no Windows test install program "
                      "(Debian package gcc-mingw-w64-x86-64)";
    const QString prefix = QStringLiteral(VL_TEST_WINEPREFIX);
    ASSERT_TRUE(QFileInfo::exists(prefix + "/system.reg")) << "the fixture made no prefix";
    // One test at a time drives the shared prefix: its drive letters are this test's.
    m_lock.emplace(prefix + ".test-lock");
    m_lock->setStaleLockTime(0);
    ASSERT_TRUE(m_lock->tryLock(240000));
    SetProgramsValue("WinePrefix", prefix);
    ASSERT_TRUE(platform::SetMediaDetection(false));

    cd = vltest::MakeTempDir("harbour-lights-cd");
    ASSERT_TRUE(platform::SetDriveMapping('D', cd, platform::DRIVE_CDROM));
    const vlplay::InstallReport report = vlplay::InstallDefaultData({});
    ASSERT_TRUE(report.ok) << report.errors.join('\n').toStdString();
    // Made after drive D:, so that its drive list has the CD.
    host = std::make_unique<ILaunchHost>();
    ILaunchHost::SetCurrent(host.get());

    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
    main.resize(400, 320);
    main.setWindowTitle(QStringLiteral("Playmoor"));
    main.show();
    frame.doc = doc.get();
    frame.window = &main;
    frame.drives = &host->DriveList();
    ASSERT_TRUE(background.Load(&vlplay::Module(), IDB_PANEL));
  }
  void TearDown() override {
    ILaunchHost::SetCurrent(nullptr);
  }

  // The title's card on the programs page of its category, as the programs view
  // makes it (the first panel).
  std::unique_ptr<CGameExec> Card(int category) {
    EXPECT_TRUE(doc->SelectCategory(UINT(category)));
    EXPECT_EQ(doc->GetProgramTitle(0), QString::fromLatin1(kTitle));
    auto card = std::make_unique<CGameExec>(0, doc->GetProgramTitle(0), doc->GetProgramBitmap(0),
                                            IDB_KEY_RED, doc.get(), frame, &background,
                                            CGameExec::kProgramMode);
    EXPECT_TRUE(card->Create(&main, 0));
    card->show();
    return card;
  }

  static void DoubleClick(CGameExec* card) {
    QTest::mouseDClick(card, Qt::LeftButton, {}, card->GetPictureRect().center());
  }

  QString cd;
  std::unique_ptr<ILaunchHost> host;
  std::unique_ptr<CVlplayDoc> doc;
  QWidget main;
  Frame frame;
  CDIB background;
  std::optional<QLockFile> m_lock;
};

TEST_F(WizardWineTest, TheWizardInstallsAShippedTitleFromTheCdAndItsCardStartsIt) {
  const QString c = platform::DriveHostRoot('C');
  ASSERT_TRUE(vltest::WriteFile(cd + "/HARBOURL.DAT", "disc"));
  ASSERT_TRUE(vltest::WriteFile(cd + "/README.TXT",
                                "Choose the full install: the harbour sounds are on the disc.\r\n"
                                "Second line.\r\n"));
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), kRowQuery), QStringLiteral("0|0"));

  // 1. The frame's wizard command; the CD's SETUP.EXE is no program.
  ASSERT_TRUE(vltest::WriteFile(cd + "/SETUP.EXE", "this is not a program"));
  bool hiddenDuringWizard = false;
  QString readme;
  {
    Modals modals;
    modals.drive = [&](CWizardSheet* sheet) {
      hiddenDuringWizard = !main.isVisible();
      Shot(sheet, "shipped-1-intro");
      Click(sheet, ID_WIZNEXT);
      ClickTitle(sheet, kTitle);
      Shot(sheet, "shipped-2-name");
      Click(sheet, ID_WIZNEXT);
      ChooseByKeys(Combo(sheet, IDC_WIZARD_CATEGORIES), kTools);
      Shot(sheet, "shipped-3-category");
      Click(sheet, ID_WIZNEXT);
      Shot(sheet, "shipped-4-info");
      Click(sheet, ID_WIZNEXT);
      if (auto* box = qobject_cast<QLabel*>(sheet->GetActivePage()->GetDlgItem(int(IDC_WIZARD_README))))
        readme = box->isVisible() ? box->text() : QString();
      Shot(sheet, "shipped-5-run");
      Click(sheet, ID_WIZFINISH);
    };
    CExecItem entry;
    EXPECT_EQ(frame.RunWizard(entry, nullptr), IDCANCEL);
    EXPECT_EQ(modals.sheets, 1);
    ASSERT_EQ(modals.boxes.size(), 1) << "the launcher says why it did not start";
    EXPECT_TRUE(modals.boxes[0].startsWith("Could not start the program 'D:\\SETUP.EXE'."))
        << modals.boxes[0].toStdString();
  }
  EXPECT_TRUE(hiddenDuringWizard);
  EXPECT_EQ(readme, QStringLiteral("Choose the full install: the harbour sounds are on the disc."));
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(main.isMinimized()) << "shown normally after a failed start";
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), kRowQuery),
            QStringLiteral("0|%1").arg(kTools))
      << "not installed, but filed in the chosen category";

  // 2. The install program on the CD. The card of the title that is not installed
  // offers the wizard, which starts with the title and its category chosen.
  ASSERT_TRUE(QFile::remove(cd + "/SETUP.EXE"));
  ASSERT_TRUE(QFile::copy(VL_WIN_SETUP, cd + "/SETUP.EXE"));
  ASSERT_TRUE(vltest::WriteFile(cd + "/SETUP.LST", "SETUP.EXE C:\\GAMES\\HARBOURL\\HARBOURL.EXE\r\n"));
  std::unique_ptr<CGameExec> card = Card(kTools);
  EXPECT_FALSE(card->IsInstalled());
  QString presetTitle, presetCategory;
  {
    Modals modals;
    modals.drive = [&](CWizardSheet* sheet) {
      hiddenDuringWizard = !main.isVisible();
      Click(sheet, ID_WIZNEXT);
      presetTitle = Selected(List(sheet));
      Click(sheet, ID_WIZNEXT);
      presetCategory = Combo(sheet, IDC_WIZARD_CATEGORIES)->currentText();
      while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
      Click(sheet, ID_WIZFINISH);
    };
    DoubleClick(card.get());
    EXPECT_EQ(modals.sheets, 1);
    ASSERT_EQ(modals.boxes.size(), 1) << modals.boxes.join('\n').toStdString();
    EXPECT_TRUE(modals.boxes[0].startsWith("The selected program is not currently installed."));
  }
  EXPECT_EQ(frame.wizardResults, std::vector<int>({ID_WIZFINISH}));
  EXPECT_TRUE(hiddenDuringWizard);
  EXPECT_EQ(presetTitle, QString::fromLatin1(kTitle));
  EXPECT_EQ(presetCategory, QStringLiteral("Tools"));
  EXPECT_TRUE(main.isMinimized()) << "minimised after a started install";
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), kRowQuery),
            QStringLiteral("0|%1").arg(kTools))
      << "filed in its category; installed once the install program has done so";

  const QString gameFolder = c + "/GAMES/HARBOURL";
  ASSERT_TRUE(WaitForLastLine(gameFolder + "/INSTALL.LOG", "done")) << "the install program did not finish";
  // Its end finds the title's program where the catalogue expects it.
  QTRY_COMPARE_WITH_TIMEOUT(cattest::QueryValue(cattest::CataloguePath(), kRowQuery),
                            QStringLiteral("1|%1").arg(kTools), 30000);
  const QStringList install = Lines(gameFolder + "/INSTALL.LOG");
  ASSERT_EQ(install.size(), 5) << install.join('|').toStdString();
  EXPECT_EQ(install[0], QStringLiteral("D:\\SETUP.EXE")) << "it ran from the CD-ROM drive";
  EXPECT_EQ(install[1].left(2), QStringLiteral("D:")) << "in the CD's folder";
  EXPECT_TRUE(install[2].endsWith("SETUP.EXE") || install[2].endsWith("SETUP.EXE\""))
      << "without arguments: " << install[2].toStdString();
  EXPECT_EQ(install[3], QStringLiteral("C:\\GAMES\\HARBOURL\\HARBOURL.EXE"));
  EXPECT_EQ(vltest::ReadFile(gameFolder + "/HARBOURL.EXE"), vltest::ReadFile(VL_WIN_SETUP));

  // 3. The card of the installed title starts the installed program in Wine.
  main.showNormal();
  card = Card(kTools);
  EXPECT_TRUE(card->IsInstalled());
  {
    Modals modals;
    DoubleClick(card.get());
    EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join('\n').toStdString();
  }
  EXPECT_TRUE(main.isMinimized());
  ASSERT_TRUE(WaitForLastLine(gameFolder + "/RAN.LOG", "end")) << "the installed program did not run";
  const QStringList ran = Lines(gameFolder + "/RAN.LOG");
  ASSERT_EQ(ran.size(), 4) << ran.join('|').toStdString();
  EXPECT_EQ(ran[0], QStringLiteral("C:\\GAMES\\HARBOURL\\HARBOURL.EXE"));
  EXPECT_EQ(ran[1], QStringLiteral("C:\\GAMES\\HARBOURL")) << "in its own folder";
  // The program has ended: the main window comes back.
  QTRY_VERIFY_WITH_TIMEOUT(!main.isMinimized(), 30000);
}

}  // namespace
