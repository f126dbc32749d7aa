// The MS-DOS mode run: the prompt, the swap of the start-up files and the batch file
// as the session finds them, every failure on the real file system with its message
// and its rollback, the default session that refuses, and a new run after one that
// never came back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <iostream>
#include <unistd.h>

#include "catalogue/execitem.h"
#include "core/settings.h"
#include "core/startupfiles.h"
#include "launch/execlauncher.h"
#include "launch/gamescript.h"
#include "launch/startdosdlg.h"
#include "launch_fixture.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/qstring_print.h"
#include "support/small_disk.h"
#include "support/stop_at_step.h"
#include "support/test_env.h"
#include "tessel41/dlgitem.h"

using namespace launchtest;
using namespace platform;
namespace startup = vlplay::startup;

namespace {

// The three attributes MSDOS.SYS carries before a run and must carry again after the rollback.
constexpr DWORD kRHS = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

QString Text(UINT id) { return vlplay::Module().LoadString(id); }
QString L(const char* s) { return QString::fromLatin1(s); }

// The live files and both pairs of templates all differ in content, so reading a file back tells
// which of them is in place.
const QByteArray kAutoexec = "@ECHO OFF\r\nPATH C:\\WINDOWS;C:\\DOS\r\n";
const QByteArray kConfig = "FILES=40\r\n";
const QByteArray kMsdos = "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\nLogo=1\r\n";
const QByteArray kDefaultPma = "@ECHO OFF\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n";
const QByteArray kDefaultPmc = "FILES=30\r\nDOS=HIGH\r\n";
const QByteArray kOwnPma = "@ECHO OFF\r\nLH MOUSE\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n";
const QByteArray kOwnPmc = "FILES=20\r\nDEVICE=C:\\DOS\\EMM386.EXE\r\n";
const char kScript[] = "C:\\VELMORA\\PMGM.BAT";
const char kRestart[] = "C:\\VELMORA\\VLRETURN.EXE";

// The result of the read is dropped. The tests count on a missing file coming back as an empty
// array: the failing-step test recognises a missing CONFIG.SYS that way.
QByteArray Read(const QString& dos) {
  QByteArray data;
  startup::ReadDosFile(dos, &data);
  return data;
}

// File permissions do not hold back the superuser, so the cases that depend on a read-only folder
// cannot fail as intended then.
bool Root() { return ::geteuid() == 0; }

// Gives each test a drive C: with known start-up files, templates and a program. Tests with a
// table of cases call TearDown and SetUp themselves before each case, so both must work when
// repeated within one test.
struct DosRestart : ::testing::Test {
  void SetUp() override {
    UseProgramResources();
    // A clean drive C: and no journal (the cases of one test share a process).
    QDir(DriveHostRoot('C')).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(DriveHostRoot('C')));
    // A journal left by an earlier case would describe a swap of files that no longer exist, so it
    // goes before the new files are written.
    startup::CStartupJournal::Remove();
    ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.BAT"), kAutoexec));
    ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.SYS"), kConfig));
    ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), kMsdos));
    SetFileAttributes(L(startup::kMsdos.live), kRHS);  // hidden and system need extended attributes
    // The attributes are read back because not every file system keeps hidden and system. Where
    // they are lost, ExpectPutBack asks for read-only alone.
    attributesKept = (GetFileAttributes(L(startup::kMsdos.live)) & kRHS) == kRHS;
    // Templates are installed read-only.
    for (auto [path, text] : {std::pair{"/VELMORA/DEFAULT.PMA", kDefaultPma},
                              {"/VELMORA/DEFAULT.PMC", kDefaultPmc},
                              {"/VELMORA/GRID.PMA", kOwnPma},
                              {"/VELMORA/GRID.PMC", kOwnPmc}}) {
      ASSERT_TRUE(vltest::WriteFile(C(path), text));
      QFile::setPermissions(C(path), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    ASSERT_TRUE(vltest::WriteFile(C("/GAMES/DEMO/DEMO.EXE"), "MZ"));
    // Any value but 0 skips the prompt, so tests that are not about it need no answer for it.
    // ThePromptAndItsCheckBox sets its own value after SetUp.
    vlplay::settings::NoMSDOSWarning.Set(1);

    // The host comes first because the frame is built with its event list. TearDown lets them go
    // in the reverse order.
    host = std::make_unique<TestHost>();
    host->SetGameScriptFile(kScript);
    host->SetRestartProgram(kRestart);
    host->SetAutoexecFile("C:\\VELMORA\\DEFAULT.PMA");
    host->SetConfigFile("C:\\VELMORA\\DEFAULT.PMC");
    frame = std::make_unique<TestFrame>(host->events);
  }
  void TearDown() override {
    frame.reset();
    host.reset();
  }

  // An installed MS-DOS title that needs no CD check. The path is spelled in mixed case while the
  // folder on disk is in capitals, so each run also relies on names being found whatever their
  // case. With m_Default_Start TRUE the host's DEFAULT templates are used, otherwise the item's
  // own GRID files.
  static CExecItem DosItem() {
    CExecItem item;
    item.m_Title = "Demo";
    item.m_Exec_Path = "C:\\Games\\Demo\\DEMO.EXE";
    item.m_Command_Line = "-safe";
    item.m_CD_Check_Path.clear();
    item.m_Installed = TRUE;
    item.m_DOS_Game = TRUE;
    item.m_Default_Start = TRUE;
    item.m_DOS_Exec = "C:\\VELMORA\\GRID.PMA";
    item.m_DOS_Config = "C:\\VELMORA\\GRID.PMC";
    return item;
  }

  // Everything as before the run: live files, no backups, no journal, MSDOS.SYS
  // read-only, hidden and system, no restart under way.
  void ExpectPutBack() {
    EXPECT_EQ(Read(L(startup::kAutoexec.live)), kAutoexec);
    EXPECT_EQ(Read(L(startup::kConfig.live)), kConfig);
    EXPECT_EQ(Read(L(startup::kMsdos.live)), kMsdos);
    // A folder under a backup's name is let through: one case puts a folder at CONFIG.VPM, and the
    // rollback must leave it alone.
    for (const startup::StartupFile& f : startup::kStartupFiles)
      EXPECT_FALSE(GetFileStatus(L(f.backup)) && !QFileInfo(DosToHostPath(L(f.backup))).isDir()) << f.backup;
    EXPECT_FALSE(startup::CStartupJournal::Exists());
    const DWORD want = attributesKept ? kRHS : FILE_ATTRIBUTE_READONLY;
    EXPECT_EQ(GetFileAttributes(L(startup::kMsdos.live)) & want, want);
    // Recovering the files does not clear this flag, so after a run that succeeded the tests set
    // it to FALSE before they call this function.
    EXPECT_FALSE(host->RestartPending);
  }

  // Declared before the frame, so that the frame is destroyed first even without TearDown.
  std::unique_ptr<TestHost> host;
  std::unique_ptr<TestFrame> frame;
  bool attributesKept = false;
};

}  // namespace

TEST_F(DosRestart, TheSessionFindsTheSwapAndTheNextStartPutsItBack) {
  // pma and pmc are the contents the live AUTOEXEC.BAT and CONFIG.SYS must have when the session
  // starts. scriptTail is what the batch file holds after the restore block.
  struct Case {
    const char* name;
    BOOL defaultStart;
    bool installer;
    QByteArray pma, pmc;
    QByteArray scriptTail;
  } cases[] = {
      {"default start-up files", TRUE, false, kDefaultPma, kDefaultPmc,
       "\r\nC:\r\nCD C:\\Games\\Demo\r\ncls\r\nc:\\games\\demo\\demo.exe -safe\r\nC:\\VELMORA\\VLRETURN.EXE"},
      {"the entry's own files", FALSE, false, kOwnPma, kOwnPmc,
       "\r\nC:\r\nCD C:\\Games\\Demo\r\ncls\r\nc:\\games\\demo\\demo.exe -safe\r\nC:\\VELMORA\\VLRETURN.EXE"},
      {"an install run: no restart line, no arguments", TRUE, true, kDefaultPma, kDefaultPmc,
       "\r\nC:\r\nCD C:\\Games\\Demo\r\ncls\r\nc:\\games\\demo\\demo.exe\r\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Starts the case on a rebuilt drive C: with a new host, since the run before it left
    // RestartPending set during its checks and the batch file on disk.
    TearDown();
    SetUp();
    // Takes the place of the default session, which refuses. It records each request and what the
    // start-up files held at that moment.
    TestSession session(host->events, true);
    session.frameWindow = frame->Window();
    CExecItem item = DosItem();
    item.m_Default_Start = t.defaultStart;
    CExecLauncher launcher(&item, *frame);
    // Both ways are given the same program. The installer run must leave out the item's command
    // line and the line that returns to Windows.
    const BOOL result = t.installer ? launcher.RunInstaller(item.m_Exec_Path) : launcher.Run();
    EXPECT_EQ(result, TRUE);
    ASSERT_EQ(session.requests.size(), 1);
    EXPECT_EQ(session.requests[0].gameScript, QString(kScript));
    EXPECT_EQ(session.requests[0].installRun, t.installer ? TRUE : FALSE);
    EXPECT_EQ(session.autoexecAtStart, t.pma);
    EXPECT_EQ(session.configAtStart, t.pmc);
    // The file starts with Logo=1 and BootGUI=1. Besides looking for the new values, the test
    // makes sure BootGUI=1 is gone, which rules out a second line added beside the old one.
    EXPECT_TRUE(session.msdosAtStart.contains("Logo=0")) << session.msdosAtStart.toStdString();
    EXPECT_TRUE(session.msdosAtStart.contains("BootGUI=0"));
    EXPECT_FALSE(session.msdosAtStart.contains("BootGUI=1"));
    // The restore block has to come first, so that the start-up files are put back before the
    // program runs. For C:\Games\Demo\DEMO.EXE the tail then changes to C:, goes to C:\Games\Demo,
    // clears the screen and calls the program by its full path in lower case.
    EXPECT_EQ(session.scriptAtStart, vlplay::GameScriptRestoreBlock() + t.scriptTail);
    EXPECT_TRUE(session.windowMinimizedAtStart);
    EXPECT_EQ(*host->events, (QStringList{"autoplay restored", "session"}))
        << "AutoPlay is put back before the restart";
    EXPECT_TRUE(host->RestartPending);
    EXPECT_EQ(Read(L(startup::kConfig.backup)), kConfig);
    EXPECT_EQ(GetFileAttributes(L(startup::kAutoexec.live)) & FILE_ATTRIBUTE_READONLY, 0u)
        << "the live files are ordinary although the templates are read-only";

    // Once the restart is under way nothing else starts.
    CExecItem other = DosItem();
    // The second launcher uses the same frame and host, whose restart is still pending. It must
    // return FALSE without adding a request.
    EXPECT_EQ(CExecLauncher(&other, *frame).Run(), FALSE);
    EXPECT_EQ(session.requests.size(), 1);

    // The session ended without the batch file getting to its restore block.
    EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
    // In real use a new process would start with the flag clear. Here the host lives on, so the
    // test clears it before ExpectPutBack looks at it.
    host->RestartPending = FALSE;
    ExpectPutBack();
  }
}

TEST_F(DosRestart, TheDefaultSessionRefusesAndEverythingComesBack) {
  // Starts at the failing value, so the check also fails if the message box never appeared.
  bool minimizedDuringBox = true;
  ModalScript script;
  // No TestSession is set up in this test, so the launch reaches the default session. The box is
  // examined while it is open because the window must be back on screen before the message, not
  // only after it.
  script.Box("OK", [&](QWidget*) { minimizedDuringBox = frame->window->isMinimized(); });
  CExecItem item = DosItem();
  CExecLauncher launcher(&item, *frame);
  EXPECT_EQ(launcher.Run(), FALSE) << "the program did not start";
  EXPECT_EQ(script.boxTexts, QStringList{Text(IDS_DOS_MODE_UNAVAILABLE)});
  EXPECT_EQ(Text(IDS_DOS_MODE_UNAVAILABLE),
            "Could not start the specified MS-DOS program. MS-DOS mode is not available on this computer.");
  EXPECT_FALSE(minimizedDuringBox);
  EXPECT_FALSE(frame->window->isMinimized());
  ExpectPutBack();
  // After the rollback the launcher works again.
  script.Box("OK");
  // A second run would be refused without a message if the first had left the restart pending.
  // That a second box appears shows that the flag was taken back.
  CExecItem again = DosItem();
  EXPECT_EQ(CExecLauncher(&again, *frame).Run(), FALSE);
  EXPECT_EQ(script.boxTexts.size(), 2);
  ExpectPutBack();
}

TEST_F(DosRestart, EveryFailingStepSaysWhyAndPutsTheFilesBack) {
  // arrange breaks one thing after SetUp has built a working drive, and message is the string the
  // launcher must then show. The step in each name is the one that fails, so later steps have more
  // to roll back.
  struct Case {
    const char* name;
    std::function<void(DosRestart&, CExecItem&)> arrange;
    UINT message;
    bool needsPermissions = false;  // root writes into read-only folders anyway
  } cases[] = {
      // Refused before anything is swapped: the batch file could not reach it.
      {"a space in the program's folder",
       [](DosRestart&, CExecItem& item) {
         ASSERT_TRUE(vltest::WriteFile(C("/My Games/DEMO.EXE"), "MZ"));
         item.m_Exec_Path = "C:\\My Games\\DEMO.EXE";
       },
       IDS_DOS_PATH_HAS_SPACE},
      {"a space in the program's name",
       [](DosRestart&, CExecItem& item) {
         ASSERT_TRUE(vltest::WriteFile(C("/GAMES/DEMO/MY DEMO.EXE"), "MZ"));
         item.m_Exec_Path = "C:\\Games\\Demo\\MY DEMO.EXE";
       },
       IDS_DOS_PATH_HAS_SPACE},
      {"backup: a folder in the way of CONFIG.VPM",
       [](DosRestart&, CExecItem&) { ASSERT_TRUE(QDir().mkpath(C("/CONFIG.VPM/x"))); }, IDS_DOS_BACKUP_FAILED},
      {"backup: CONFIG.SYS missing",
       [](DosRestart&, CExecItem&) { ASSERT_TRUE(QFile::remove(C("/CONFIG.SYS"))); }, IDS_DOS_BACKUP_FAILED},
      {"backup: drive C: read-only",
       [](DosRestart&, CExecItem&) {
         QFile::setPermissions(C(""), QFile::ReadOwner | QFile::ExeOwner);
       },
       IDS_DOS_BACKUP_FAILED, true},
      {"template: no [DOS Exec] and no default start",
       [](DosRestart&, CExecItem& item) {
         // Without the default start the item's own template is wanted, and its name is now empty.
         item.m_Default_Start = FALSE;
         item.m_DOS_Exec.clear();
       },
       IDS_DOS_TEMPLATES_MISSING},
      {"template: the CONFIG template is missing (AUTOEXEC already swapped)",
       [](DosRestart& f, CExecItem&) { f.host->SetConfigFile("C:\\VELMORA\\MISSING.PMC"); },
       IDS_DOS_TEMPLATES_MISSING},
      // The template is there: what fails is writing the live file.
      {"template: CONFIG.SYS read-only",
       [](DosRestart&, CExecItem&) {
         ASSERT_TRUE(QFile::setPermissions(C("/CONFIG.SYS"), QFile::ReadOwner | QFile::ReadGroup));
       },
       IDS_DOS_BACKUP_FAILED},
      {"batch: no GameScriptFile", [](DosRestart& f, CExecItem&) { f.host->SetGameScriptFile(""); },
       IDS_DOS_SCRIPT_FAILED},
      {"batch: a file in the way of its folder",
       [](DosRestart& f, CExecItem&) {
         // NOTDIR is an ordinary file, so no path below it can be created.
         ASSERT_TRUE(vltest::WriteFile(C("/NOTDIR"), "x"));
         f.host->SetGameScriptFile("C:\\NOTDIR\\PMGM.BAT");
       },
       IDS_DOS_SCRIPT_FAILED},
      {"batch: a folder in its place",
       [](DosRestart&, CExecItem&) { ASSERT_TRUE(QDir().mkpath(C("/VELMORA/PMGM.BAT/x"))); },
       IDS_DOS_SCRIPT_FAILED},
      {"batch: its folder read-only",
       [](DosRestart&, CExecItem&) {
         QFile::setPermissions(C("/VELMORA"), QFile::ReadOwner | QFile::ExeOwner);
       },
       IDS_DOS_SCRIPT_FAILED, true},
      {"batch: CR LF in the command line",
       [](DosRestart&, CExecItem& item) { item.m_Command_Line = "-safe\r\ndel c:\\*.*"; },
       IDS_DOS_SCRIPT_FAILED},
      {"batch: a lone LF in the command line",
       [](DosRestart&, CExecItem& item) { item.m_Command_Line = "a\nformat c:"; }, IDS_DOS_SCRIPT_FAILED},
      {"batch: Ctrl-Z in the command line",
       [](DosRestart&, CExecItem& item) { item.m_Command_Line = QString("-x") + QChar(0x1A); },
       IDS_DOS_SCRIPT_FAILED},
      {"batch: NUL in the command line",
       [](DosRestart&, CExecItem& item) { item.m_Command_Line = QString("-x") + QChar(0) + "y"; },
       IDS_DOS_SCRIPT_FAILED},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Only the case that depends on permissions is passed over, with a line in the output. The
    // others still run as root.
    if (t.needsPermissions && Root()) {
      std::cout << "  (skipped as root, which writes into read-only folders: " << t.name << ")\n";
      continue;
    }
    TearDown();
    SetUp();
    TestSession session(host->events, true);
    CExecItem item = DosItem();
    // Runs after SetUp, because some cases change the new host, and before the launcher is made.
    t.arrange(*this, item);
    // Read after arrange, so it is the state the rollback has to return to. It is empty only in
    // the case that removes CONFIG.SYS.
    const QByteArray configBefore = Read(L(startup::kConfig.live));
    ModalScript script;
    script.Box("OK");
    CExecLauncher launcher(&item, *frame);
    EXPECT_EQ(launcher.Run(), FALSE);
    // The permissions come back before the checks and before the next SetUp, which could not empty
    // a folder it may not write to.
    QFile::setPermissions(C(""), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(C("/VELMORA"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Compares the whole list, so a second message for the same failure is an error too.
    EXPECT_EQ(script.boxTexts, QStringList{Text(t.message)});
    EXPECT_TRUE(session.requests.isEmpty()) << "no restart after a failure";
    EXPECT_FALSE(host->RestartPending);
    EXPECT_FALSE(frame->window->isMinimized());
    if (configBefore.isEmpty()) {
      // CONFIG.SYS was missing: the others are untouched, the backup of AUTOEXEC.BAT
      // this run made is gone.
      EXPECT_EQ(Read(L(startup::kAutoexec.live)), kAutoexec);
      EXPECT_FALSE(GetFileStatus(L(startup::kAutoexec.backup)));
      // ExpectPutBack wants the original CONFIG.SYS in place, which cannot hold in this case, so
      // its checks are left out.
      continue;
    }
    EXPECT_EQ(Read(L(startup::kConfig.live)), configBefore);
    SetFileAttributes("C:\\CONFIG.SYS", FILE_ATTRIBUTE_NORMAL);
    ExpectPutBack();
    // What was in the way is left as it was.
    if (QString(t.name).contains("CONFIG.VPM")) {
      EXPECT_TRUE(QFileInfo(C("/CONFIG.VPM")).isDir());
    }
  }
}

TEST_F(DosRestart, ANewRunAfterOneThatNeverCameBackKeepsTheOriginals) {
  {
    // The block ends the first session before the second one is made. Its run uses the default
    // templates and leaves drive C: swapped, with the backups and the journal in place.
    TestSession session(host->events, true);
    CExecItem item = DosItem();
    ASSERT_EQ(CExecLauncher(&item, *frame).Run(), TRUE);
  }
  // The program is started again later (a new process): nothing has put the files
  // back yet, and the backups still hold the originals.
  host = std::make_unique<TestHost>();
  // The new host has no restart pending, as in a new process. With the old one the second launch
  // would be refused.
  host->SetGameScriptFile(kScript);
  host->SetRestartProgram(kRestart);
  host->SetAutoexecFile("C:\\VELMORA\\DEFAULT.PMA");
  host->SetConfigFile("C:\\VELMORA\\DEFAULT.PMC");
  TestSession session(host->events, true);
  CExecItem item = DosItem();
  // The second run uses the entry's own files, so the live AUTOEXEC.BAT differs from the original
  // and from what the first run put there. The three states cannot be mistaken for one another.
  item.m_Default_Start = FALSE;
  ASSERT_EQ(CExecLauncher(&item, *frame).Run(), TRUE);
  EXPECT_EQ(session.autoexecAtStart, kOwnPma);
  // Backing up the live files again would store the first run's template here, and the originals
  // would be lost for good.
  EXPECT_EQ(Read(L(startup::kAutoexec.backup)), kAutoexec) << "not the swapped-in file of the first run";
  EXPECT_EQ(Read(L(startup::kConfig.backup)), kConfig);
  EXPECT_EQ(Read(L(startup::kMsdos.backup)), kMsdos);
  EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
  host->RestartPending = FALSE;
  ExpectPutBack();
}

TEST_F(DosRestart, TheProgramOnAnotherCdDriveGetsThatDriveInTheBatch) {
  // The returned folders are in the order of the letters, so cds[1] stands for F:. The program is
  // put only there, while the item still names D:.
  const QStringList cds = MapCdDrives({"D", "F"});
  ASSERT_TRUE(vltest::WriteFile(cds[1] + "/DEMO/DEMO.EXE", "MZ"));
  host = std::make_unique<TestHost>();  // sees the new drives
  host->SetGameScriptFile(kScript);
  host->SetRestartProgram(kRestart);
  host->SetAutoexecFile("C:\\VELMORA\\DEFAULT.PMA");
  host->SetConfigFile("C:\\VELMORA\\DEFAULT.PMC");
  TestSession session(host->events, true);
  CExecItem item = DosItem();
  item.m_Exec_Path = "D:\\DEMO\\DEMO.EXE";
  item.m_Command_Line.clear();
  ASSERT_EQ(CExecLauncher(&item, *frame).Run(), TRUE);
  // The letter found replaces the stored one in all three places: the drive change, the CD line
  // and the program line. With an empty command line nothing follows the program's name, not even
  // a space.
  EXPECT_EQ(session.scriptAtStart, vlplay::GameScriptRestoreBlock() +
                                       "\r\nF:\r\nCD F:\\DEMO\r\ncls\r\nf:\\demo\\demo.exe\r\nC:\\VELMORA\\VLRETURN.EXE");
}

TEST_F(DosRestart, ThePromptAndItsCheckBox) {
  // sessions is the number of requests expected, 0 or 1, and also decides whether Run must return
  // TRUE. button is used only when the prompt is expected.
  struct Case {
    const char* name;
    int setting;  // "NoMSDOSWarning" before
    bool prompt;
    bool clickBox;
    int button;
    int settingAfter;
    int sessions;
  } cases[] = {
      {"asked, Cancel", 0, true, false, IDCANCEL, 0, 0},
      {"asked, box ticked, then Cancel: the setting stays", 0, true, true, IDCANCEL, 1, 0},
      {"asked, Continue", 0, true, false, IDOK, 0, 1},
      {"not asked when set", 1, false, false, 0, 1, 1},
      {"any value but 0 skips the prompt", 2, false, false, 0, 2, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    TearDown();
    SetUp();
    // Set after SetUp, which turns the prompt off.
    vlplay::settings::NoMSDOSWarning.Set(t.setting);
    TestSession session(host->events, true);
    bool pointerSet = false;
    ModalScript script;
    if (t.prompt)
      script.Dialog(IDD_START_DOS, t.button, [&](QWidget* w) {
        // The global pointer must name this dialog while it is open. After the run it has to be
        // null again, which is checked for the cases without a prompt as well.
        pointerSet = vlplay::OpenStartDOSDlg() == dynamic_cast<CStartDOSDlg*>(w);
        if (!t.clickBox) return;
        auto* box = qobject_cast<QAbstractButton*>(tessel41::GetDlgItem(w, IDC_NO_MSDOS_WARNING));
        ASSERT_NE(box, nullptr);
        // Three clicks take the setting from 0 to 1, to 0 and to 1 again. It is stored at each
        // click and not when the dialog closes, so Cancel afterwards leaves it at 1.
        box->click();
        EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 1) << "written at the click";
        box->click();
        EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 0) << "and at every click";
        box->click();
      });
    CExecItem item = DosItem();
    EXPECT_EQ(CExecLauncher(&item, *frame).Run(), t.sessions ? TRUE : FALSE);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.unexpected, 0) << script.seen.join(" | ").toStdString();
    EXPECT_EQ(pointerSet, t.prompt);
    EXPECT_EQ(vlplay::OpenStartDOSDlg(), nullptr);
    EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), t.settingAfter);
    EXPECT_EQ(session.requests.size(), t.sessions);
    if (t.prompt) {
      // The frame is told FALSE before the prompt opens and TRUE once it has closed, one call each
      // and in that order.
      EXPECT_EQ(frame->modalCalls, (QList<BOOL>{FALSE, TRUE}));
    }
    if (!t.sessions) {
      EXPECT_EQ(Read(L(startup::kAutoexec.live)), kAutoexec) << "Cancel changes nothing";
    }
    // Makes the process ready for the next case. After Cancel nothing was swapped, and the call
    // has nothing to put back.
    host->RestartPending = FALSE;
    startup::RecoverStartupFiles();
  }
}

namespace {

// Drive C:, the batch file's folder and the journal's folder, temporaries included;
// the batch file itself stays after a run, as it does after every swap (and a small
// disk's filler is not counted).
QStringList Listing() {
  // Each name is given with its folder, and entryList sorts by name by default, so listings taken
  // before and after a run can be compared directly. Subfolders are not listed.
  QStringList names;
  for (const QString& dir : {DriveHostRoot('C'), C("/VELMORA"),
                             QFileInfo(startup::CStartupJournal::Path()).absolutePath()})
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
      if (name.compare("PMGM.BAT", Qt::CaseInsensitive) != 0 && name != ".filler") names << dir + "/" + name;
  return names;
}

}  // namespace

// The launcher killed before each change its swap makes to the file system (the
// backups, each journal entry, each live file, the batch file, MSDOS.SYS with its
// two boot options): Playmoor's next start puts everything back and removes what
// the stopped write left, and the next MS-DOS launch swaps again.
TEST_F(DosRestart, ALauncherKilledAtAnyStepIsMadeGoodByTheNextStart) {
  // Declared outside the loop because its final value is checked at the end. The loop has no fixed
  // limit: it ends at the first step number the launch does not reach, when the launcher has run
  // to its end.
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE(step);
    TearDown();
    SetUp();
    vlplay::settings::GameScriptFile.Set(kScript);
    // Taken before the launch, so that a temporary file or backup left by the stopped write shows
    // up as an extra name.
    const QStringList before = Listing();
    const bool stopped = vltest::StoppedAtStep(step, [this] {
      TestSession session(host->events, true);
      CExecItem item = DosItem();
      CExecLauncher(&item, *frame).Run();
    });
    if (!stopped) break;
    // Playmoor's start.
    EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
    SetFileAttributes(L(startup::kMsdos.live), kRHS);  // a kill before the first backup
    ExpectPutBack();
    EXPECT_EQ(Listing(), before);
    // The next launch.
    TestSession session(host->events, true);
    CExecItem item = DosItem();
    // This launch runs to its end on the recovered files. It would fail or save the wrong
    // originals if the recovery had left a journal or a half-written file behind.
    ASSERT_EQ(CExecLauncher(&item, *frame).Run(), TRUE);
    EXPECT_EQ(session.autoexecAtStart, kDefaultPma);
    EXPECT_TRUE(session.msdosAtStart.contains("BootGUI=0"));
    EXPECT_TRUE(session.msdosAtStart.contains("Logo=0"));
    host->RestartPending = FALSE;
    EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
    ExpectPutBack();
  }
  // The loop stopped at the first step not reached, so 13 here means that the launcher was killed
  // at 12 different places. Without this check a launch that never reached a step would pass with
  // nothing tested.
  EXPECT_GT(step, 12) << "each file of the swap is at least one step";
}

// Drive C: on a real small file system with room for only part of the swap, and
// read-only: the launch that cannot write a file rolls back, says that the start-up
// files could not be copied (or, for the batch file, that it could not be made), and
// leaves every file as it was with nothing beside it. With room enough it runs.
TEST_F(DosRestart, ASwapOnAFullOrReadOnlyDiskRollsBackAndSaysSo) {
  int failures = 0, runs = 0;
  QSet<QString> messages;
  // Ten rounds: one on a read-only disk, then nine with the free space growing by one page each
  // time, so that the swap fails at different files and at last has room enough.
  for (int pages = -1; pages <= 8; ++pages) {  // -1: read-only
    SCOPED_TRACE(pages);
    // The old host and frame go before the small disk is mounted over drive C:, and SetUp follows
    // the mount so that its files are written to that disk.
    TearDown();
    vltest::SmallDisk disk(DriveHostRoot('C'));
    // Mounting may not be possible on the machine running the tests. The whole test is then
    // skipped with the reason, not failed.
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot().toStdString();
    SetUp();
    const QStringList before = Listing();
    // The disk is filled or locked only after SetUp, so the start-up files and templates are
    // complete and only the launcher runs short of space.
    ASSERT_TRUE(pages < 0 ? disk.SetReadOnly(true) : disk.Fill(pages));
    TestSession session(host->events, true);
    ModalScript script;
    // Queued for every round because it is not known beforehand which ones fail. In a round that
    // succeeds it stays unused, so the test does not ask whether the script is done.
    script.Box("OK");
    CExecItem item = DosItem();
    if (CExecLauncher(&item, *frame).Run()) {
      ++runs;
      EXPECT_TRUE(script.boxTexts.isEmpty());
      EXPECT_TRUE(session.msdosAtStart.contains("BootGUI=0"));
      host->RestartPending = FALSE;
      EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
    } else {
      ++failures;
      ASSERT_EQ(script.boxTexts.size(), 1);
      // A set keeps each different message once, for the check after the loop that the failed copy
      // was among them.
      messages << script.boxTexts.first();
      EXPECT_TRUE(script.boxTexts.first() == Text(IDS_DOS_BACKUP_FAILED) ||
                  script.boxTexts.first() == Text(IDS_DOS_SCRIPT_FAILED))
          << script.boxTexts.first().toStdString();
      EXPECT_TRUE(session.requests.isEmpty());
    }
    disk.SetReadOnly(false);
    ExpectPutBack();
    EXPECT_EQ(Listing(), before) << "nothing left beside the files";
    // Lets the frame and host go while the disk still exists. The further calls, at the top of the
    // loop and after the test, find both pointers empty and do nothing.
    TearDown();
  }
  // These bounds make sure that the range of sizes really covers both outcomes. If the swap came
  // to need more or less space, the loop could otherwise pass with every round ending the same
  // way.
  EXPECT_GE(failures, 3);
  EXPECT_GE(runs, 1);
  EXPECT_TRUE(messages.contains(Text(IDS_DOS_BACKUP_FAILED)));
}
