// The launcher's order of checks, the CD check with its dialog, and the Windows start
// through the platform's process start with a runner that records how it was called.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "catalogue/execitem.h"
#include "core/settings.h"
#include "launch/execlauncher.h"
#include "launch/incorrectcddlg.h"
#include "launch_fixture.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"

using namespace launchtest;

namespace {

QString Text(UINT id) { return vlplay::Module().LoadString(id); }

// The title is put in by plain replacement, so a percent sign in it stays as it is.
QString CdMessage(const QString& title) { return Text(IDS_CD_NOT_IN_DRIVE).replace("%s", title); }

// Installed unless the test changes it, so a launch gets past the wizard prompt. An empty check
// path means no CD check.
CExecItem WindowsItem(const QString& exec, const QString& check = QString(), BOOL autodetect = TRUE) {
  CExecItem item;
  item.m_Title = "Gridlock";
  item.m_CD_Title = "Gridlock CD";
  item.m_Exec_Path = exec;
  item.m_CD_Check_Path = check;
  item.m_CD_Autodetect = autodetect;
  item.m_Installed = TRUE;
  return item;
}

struct Launch : ::testing::Test {
  void SetUp() override {
    UseProgramResources();
    // Only a path: the file does not exist until the runner writes it, so its mere presence shows
    // that something was started.
    record = vltest::MakeTempDir("record") + "/started";
    InstallRecordingRunner(record);
  }
  QString record;
};

}  // namespace

// Each row prepares drives and files, queues the expected windows, runs the launcher once and
// compares the result, the windows and the program started. The rows share one fixture, so
// whatever a case leaves behind has to be cleared before the next.
TEST_F(Launch, CdCases) {
  struct Case {
    const char* name;
    QStringList cdLetters;
    const char* checkPath;
    BOOL autodetect;
    const char* execPath;
    // The index counts in cdLetters: with {"D", "F"}, "1:GRID.ID" lands in the folder of F:, while
    // "C:Games/Grid/GRID.EXE" goes below drive C:.
    QStringList files;  // "<drive index or C>:<path>" made before the run
    // Answers to the CD dialog, in order: true Retry, false Select Another; a
    // Retry may first put files on a drive.
    QList<bool> answers;
    // Placed at each Retry of the row, while the dialog is still open.
    QStringList filesBeforeRetry;
    BOOL result;
    // Its letter can differ from the one in execPath, as the program is taken from the drive where
    // the disc was found: with GRID.ID in F:, the stored D:\GRID\GRID.EXE starts as
    // F:\GRID\GRID.EXE. This also holds with autodetect off, when the check path itself names F:.
    const char* startedDos;  // DOS path of the program the runner got, or null
    const char* notFound = nullptr;  // the program named as not found, or null
  } cases[] = {
      {"no CD-ROM drive: the check passes", {}, "D:\\GRID.ID", TRUE, "C:\\Games\\Grid\\GRID.EXE",
       {"C:Games/Grid/GRID.EXE"}, {}, {}, TRUE, "C:\\Games\\Grid\\GRID.EXE"},
      {"no CD-ROM drive, program missing: Retry keeps failing", {}, "D:\\GRID.ID", TRUE,
       "C:\\Games\\Grid\\GRID.EXE", {}, {true, true, false}, {}, FALSE, nullptr},
      {"empty check path: only the program is looked for", {"D"}, "", TRUE, "C:\\Games\\Grid\\GRID.EXE",
       {"C:Games/Grid/GRID.EXE"}, {}, {}, TRUE, "C:\\Games\\Grid\\GRID.EXE"},
      {"autodetect, disc in the second drive", {"D", "F"}, "E:\\GRID.ID", TRUE, "D:\\GRID\\GRID.EXE",
       {"1:GRID.ID", "1:GRID/GRID.EXE"}, {}, {}, TRUE, "F:\\GRID\\GRID.EXE"},
      {"autodetect, drive-relative check path", {"D", "F"}, "D:GRID.ID", TRUE, "D:\\GRID\\GRID.EXE",
       {"1:GRID.ID", "1:GRID/GRID.EXE"}, {}, {}, TRUE, "F:\\GRID\\GRID.EXE"},
      {"autodetect, check path without drive", {"D"}, "GRID\\GRID.ID", TRUE, "D:\\GRID\\GRID.EXE",
       {"0:GRID/GRID.ID", "0:GRID/GRID.EXE"}, {}, {}, TRUE, "D:\\GRID\\GRID.EXE"},
      {"autodetect off: the stored drive only", {"D", "F"}, "D:\\GRID.ID", FALSE, "D:\\GRID\\GRID.EXE",
       {"1:GRID.ID", "1:GRID/GRID.EXE"}, {false}, {}, FALSE, nullptr},
      {"autodetect off, disc at the stored letter", {"D", "F"}, "F:\\GRID.ID", FALSE,
       "D:\\GRID\\GRID.EXE", {"1:GRID.ID", "1:GRID/GRID.EXE"}, {}, {}, TRUE, "F:\\GRID\\GRID.EXE"},
      {"disc inserted before Retry", {"D", "F"}, "D:\\GRID.ID", TRUE, "D:\\GRID\\GRID.EXE", {},
       {true}, {"0:GRID.ID", "0:GRID/GRID.EXE"}, TRUE, "D:\\GRID\\GRID.EXE"},
      {"disc found but not the program: the dialog again", {"D"}, "D:\\GRID.ID", TRUE,
       "D:\\GRID\\GRID.EXE", {"0:GRID.ID"}, {true, false}, {}, FALSE, nullptr},
      {"Select Another", {"D"}, "D:\\GRID.ID", TRUE, "D:\\GRID\\GRID.EXE", {}, {false}, {}, FALSE,
       nullptr},
      // No CD check: a program missing from a fixed drive is named, no disc is asked for.
      {"no CD check, program missing from C:", {"D"}, "", TRUE, "C:\\Games\\Grid\\GRID.EXE", {}, {},
       {}, FALSE, nullptr, "C:\\Games\\Grid\\GRID.EXE"},
      {"no CD check, no CD-ROM drive, program missing", {}, "", TRUE, "C:\\Games\\Grid\\GRID.EXE",
       {}, {}, {}, FALSE, nullptr, "C:\\Games\\Grid\\GRID.EXE"},
      {"no CD check, program missing from the CD-ROM drive: the dialog", {"D"}, "", TRUE,
       "D:\\GRID\\GRID.EXE", {}, {true, false}, {}, FALSE, nullptr},
      {"no CD check, program on a letter that is not there: the dialog", {}, "", TRUE,
       "K:\\GRID\\GRID.EXE", {}, {false}, {}, FALSE, nullptr},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // A fresh drive map for each case.
    for (const platform::DriveMapping& m : platform::DriveMappings())
      if (m.type == platform::DRIVE_CDROM) platform::RemoveDriveMapping(m.letter);
    // A record left from the case before would be read at once as this case's start, or break the
    // check that nothing was started.
    QFile::remove(record);
    // Drive C: is not remapped between cases, so its game folder must be emptied by hand.
    QDir(C("/Games")).removeRecursively();
    const QStringList folders = MapCdDrives(t.cdLetters);
    // An ASSERT in here leaves only the lambda, so the case itself goes on after a failed write.
    auto place = [&](const QStringList& files) {
      for (const QString& f : files) {
        const QString where = f.section(':', 0, 0), rel = f.section(':', 1);
        // "C" is tested first, because toInt() gives 0 for it and would pick the first CD folder.
        const QString root = where == "C" ? platform::DriveHostRoot('C') : folders[where.toInt()];
        ASSERT_TRUE(vltest::WriteFile(root + "/" + rel, "program"));
      }
    };
    place(t.files);

    // The host comes first because the frame writes into its event list. The script has to exist,
    // with its steps queued, before Run() blocks in a modal window.
    TestHost host;
    TestFrame frame(host.events);
    ModalScript script;
    // Queued ahead of the dialog steps; the rows that name a missing program expect this box and
    // no CD dialog.
    if (t.notFound) script.Box("OK");
    // Retry is the dialog's IDOK and Select Another its IDCANCEL. {true, true, false} thus queues
    // three dialogs: the first two Retries find nothing and bring the dialog back, the third
    // answer ends the launch.
    for (bool retry : t.answers) {
      if (retry && !t.filesBeforeRetry.isEmpty())
        script.Dialog(IDD_INCORRECT_CD, IDOK, [&](QWidget*) { place(t.filesBeforeRetry); });
      else
        script.Dialog(IDD_INCORRECT_CD, retry ? IDOK : IDCANCEL);
    }
    CExecItem item = WindowsItem(t.execPath, t.checkPath, t.autodetect);
    CExecLauncher launcher(&item, frame);
    EXPECT_EQ(launcher.Run(), t.result);
    // Steps left over mean that too few windows came; the unexpected count below catches too many.
    // Both are needed to pin the exact number.
    EXPECT_TRUE(script.Done()) << script.seen.join(" | ").toStdString();
    EXPECT_EQ(script.unexpected, 0) << script.seen.join(" | ").toStdString();
    if (t.notFound) {
      // The box names the program by its DOS path, not by the host path behind it.
      EXPECT_EQ(script.boxTexts, QStringList{Text(IDS_PROGRAM_START_FAILED)
                                                 .arg(QString(t.notFound), Text(IDS_START_FILE_NOT_FOUND))});
    }
    EXPECT_EQ(vlplay::OpenIncorrectCDDlg(), nullptr) << "the pointer is cleared after the dialog";
    if (t.startedDos) {
      const QStringList lines = WaitForRecord(record);
      // One line for the folder and one for the program. The entry has no command line, so a third
      // line would be an argument that nobody asked for.
      ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
      // From here to the end of the block, host is the program's path on this machine and hides
      // the TestHost above.
      const QString host = platform::DosToHostPath(t.startedDos);
      EXPECT_EQ(lines[1], host) << "the program the runner was given";
      // Both sides are made canonical, since the shell and Qt may spell the same folder
      // differently when a symbolic link is on the way.
      EXPECT_EQ(QDir(lines[0]).canonicalPath(), QFileInfo(host).canonicalPath())
          << "started in its own folder";
      // WaitForRecord has run no events, so the window can be seen still minimized even though the
      // runner may have ended. The wait below does run them, which lets the window come back.
      EXPECT_TRUE(frame.window->isMinimized());
      // The runner ends once it has written its record: the window comes back.
      QTRY_VERIFY_WITH_TIMEOUT(!frame.window->isMinimized(), 10000);
    } else {
      // Checked without waiting, as Run() has already reported that it started nothing.
      EXPECT_FALSE(QFile::exists(record)) << "nothing was started";
      EXPECT_FALSE(frame.window->isMinimized());
    }
    // The drive found for this launch must not be written back: an entry stored with D: still says
    // D: after a start from F:.
    EXPECT_EQ(item.m_Exec_Path, QString(t.execPath)) << "the entry keeps its stored path";
  }
}

// Looks at the dialog from inside, in the callback that runs before the button is pressed; what it
// sees is copied into locals, because the dialog is gone when Run() returns.
TEST_F(Launch, CdDialogShowsTheTitleAndNotifiesTheFrame) {
  MapCdDrives({"D"});
  TestHost host;
  TestFrame frame(host.events);
  QString message;
  bool pointerSet = false;
  ModalScript script;
  script.Dialog(IDD_INCORRECT_CD, IDCANCEL, [&](QWidget* w) {
    auto* dlg = dynamic_cast<CIncorrectCDDlg*>(w);
    // Leaves only the callback. The message then stays empty and pointerSet false, so the checks
    // after Run() fail as well.
    ASSERT_NE(dlg, nullptr);
    pointerSet = vlplay::OpenIncorrectCDDlg() == dlg;
    message = dlg->GetDlgItemText(IDC_CD_MESSAGE);
    // A single FALSE so far: the frame has been told of the opening, and TRUE may follow only when
    // the dialog goes away.
    EXPECT_EQ(frame.modalCalls, QList<BOOL>{FALSE});
  });
  CExecItem item = WindowsItem("D:\\GRID\\GRID.EXE", "D:\\GRID.ID");
  // The percent sign shows that the title is inserted as text and not read as part of a format.
  item.m_CD_Title = "Gridlock 100% CD";
  CExecLauncher launcher(&item, frame);
  EXPECT_EQ(launcher.Run(), FALSE);
  EXPECT_EQ(message, CdMessage("Gridlock 100% CD"));
  EXPECT_TRUE(pointerSet);
  // The outer parentheses keep the macro from splitting its arguments at the comma in the braces.
  EXPECT_EQ(frame.modalCalls, (QList<BOOL>{FALSE, TRUE})) << "opened, then destroyed";
}

// Follows the command text to the arguments the runner gets. For -level 3 "two words" the record
// holds the folder, the program, then -level, 3 and two words: the quotes join the words and are
// themselves dropped.
TEST_F(Launch, CommandTextAndItsArguments) {
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Grid/GRID.EXE"), "program"));
  struct Case {
    const char* commandLine;
    QStringList args;
  } cases[] = {
      {"", {}},  // no trailing space, no empty argument
      {"-fast", {"-fast"}},
      {"-level 3 \"two words\"", {"-level", "3", "two words"}},
      {"$HOME;rm `x`", {"$HOME;rm", "`x`"}},  // no shell: nothing is expanded
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.commandLine);
    // Needed in each round, or WaitForRecord would return the arguments of the round before.
    QFile::remove(record);
    TestHost host;
    TestFrame frame(host.events);
    CExecItem item = WindowsItem("C:\\Games\\Grid\\GRID.EXE");
    item.m_Command_Line = t.commandLine;
    CExecLauncher launcher(&item, frame);
    ASSERT_EQ(launcher.Run(), TRUE);
    const QStringList lines = WaitForRecord(record);
    // Stops here if the folder and program lines are missing, because the comparison skips exactly
    // those two.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(2), t.args);
    EXPECT_EQ(item.m_Command_Line, QString(t.commandLine)) << "the entry is not changed";
  }
}

// Each row makes the start fail in another way and expects one box that gives the program and the
// reason, with the window up again by then.
TEST_F(Launch, AFailedStartSaysWhyAndBringsTheWindowBack) {
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Grid/GRID.EXE"), "program"));
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Grid/README"), "not a program"));
  // Text that may be run: the system finds it is no program.
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Grid/BROKEN"), "just text\n"));
  // With the right to execute, the file gets past the refusal that README meets, so its content is
  // what stops the start.
  QFile::setPermissions(C("/Games/Grid/BROKEN"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  struct Case {
    const char* name;
    const char* exec;
    // An empty string is not the same as null: it is written to the registry and leaves no runner
    // configured.
    const char* runner;  // null: keep the recording runner
    UINT reason;
    const char* commandLine = "";  // never part of the program's name in the message
  } cases[] = {
      {"no runner for Windows programs", "C:\\Games\\Grid\\GRID.EXE", "", IDS_START_NO_RUNNER},
      {"no runner, with arguments", "C:\\Games\\Grid\\GRID.EXE", "", IDS_START_NO_RUNNER,
       "-fast \"two words\""},
      {"a runner that is not there", "C:\\Games\\Grid\\GRID.EXE", "/nonexistent/runner",
       IDS_START_NO_RUNNER},
      {"a file that may not be run", "C:\\Games\\Grid\\README", nullptr, IDS_START_ACCESS_DENIED},
      {"a file that is no program", "C:\\Games\\Grid\\BROKEN", nullptr, IDS_START_NOT_A_PROGRAM},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    if (t.runner) SetWindowsRunner(t.runner);
    TestHost host;
    TestFrame frame(host.events);
    // Starts as true so that the check below also fails if the box never came and the callback
    // never ran.
    bool minimizedDuringBox = true;
    ModalScript script;
    script.Box("OK", [&](QWidget*) { minimizedDuringBox = frame.window->isMinimized(); });
    CExecItem item = WindowsItem(t.exec);
    item.m_Command_Line = t.commandLine;
    CExecLauncher launcher(&item, frame);
    EXPECT_EQ(launcher.Run(), FALSE) << "never 1 when the program did not start";
    // Must hold before the first text is read below; a second box would be an error too.
    ASSERT_EQ(script.boxTexts.size(), 1);
    EXPECT_EQ(script.boxTexts[0].toStdString(),
              Text(IDS_PROGRAM_START_FAILED).arg(QString(t.exec), Text(t.reason)).toStdString());
    // Taken while the box was open: the window has to be back before the message, not only after
    // it.
    EXPECT_FALSE(minimizedDuringBox);
    EXPECT_FALSE(frame.window->isMinimized());
    // The runner set for this row stays in the registry, so the recording one is put back for the
    // rows that pass null.
    InstallRecordingRunner(record);
  }
}

// Covers the order for an entry that is not installed: first the question, then after Yes the CD
// check, and only then the wizard. No leaves before the disc is looked for.
TEST_F(Launch, NotInstalledOffersTheWizard) {
  MapCdDrives({"D"});
  struct Case {
    const char* name;
    const char* answer;
    bool cdPresent;
    QList<int> cdAnswers;
    int wizardRuns;
  } cases[] = {
      {"No: nothing", "No", true, {}, 0},
      {"Yes: the frame's wizard with the entry", "Yes", true, {}, 1},
      {"Yes, CD missing, Select Another", "Yes", false, {IDCANCEL}, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const QString cd = platform::DriveHostRoot('D');
    // The drive is mapped once for all rows, so a GRID.ID from the row before would make the disc
    // seem present.
    QFile::remove(cd + "/GRID.ID");
    if (t.cdPresent) {
      ASSERT_TRUE(vltest::WriteFile(cd + "/GRID.ID", "id"));
    }
    TestHost host;
    TestFrame frame(host.events);
    ModalScript script;
    // The question is queued ahead of the CD dialog, so a launcher that checked the disc first
    // would fail on this step.
    script.Box(t.answer);
    for (int a : t.cdAnswers) script.Dialog(IDD_INCORRECT_CD, a);
    CExecItem item = WindowsItem("D:\\GRID\\GRID.EXE", "D:\\GRID.ID");
    item.m_Installed = FALSE;
    CExecLauncher launcher(&item, frame);
    // The frame's wizard answers IDOK, yet the launch still counts as not started.
    EXPECT_EQ(launcher.Run(), FALSE) << "0, also after the wizard";
    EXPECT_TRUE(script.Done()) << script.seen.join(" | ").toStdString();
    ASSERT_FALSE(script.boxTexts.isEmpty());
    EXPECT_EQ(script.boxTexts[0], Text(IDS_RUN_INSTALL_WIZARD));
    // Stops the test on a wrong count, as the next check reads the first item.
    ASSERT_EQ(frame.wizardItems.size(), t.wizardRuns);
    if (t.wizardRuns) {
      EXPECT_EQ(frame.wizardItems[0].m_Title, QString("Gridlock"));
    }
    EXPECT_FALSE(QFile::exists(record));
  }
}

// Retry leads on to the wizard once the check file is there. Only GRID.ID is put on the disc, not
// GRID.EXE, so an entry that is not installed must get there without its program being found.
TEST_F(Launch, CdMissingThenInsertedReachesTheWizard) {
  const QStringList cd = MapCdDrives({"D"});
  TestHost host;
  TestFrame frame(host.events);
  ModalScript script;
  script.Box("Yes").Dialog(IDD_INCORRECT_CD, IDOK,
                           [&](QWidget*) { ASSERT_TRUE(vltest::WriteFile(cd[0] + "/GRID.ID", "id")); });
  CExecItem item = WindowsItem("D:\\GRID\\GRID.EXE", "D:\\GRID.ID");
  item.m_Installed = FALSE;
  CExecLauncher launcher(&item, frame);
  EXPECT_EQ(launcher.Run(), FALSE);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(frame.wizardItems.size(), 1);
}

// Two launches that must end in silence: one without a program path, one while a restart is
// pending. Both entries are marked as not installed, so a launcher that asked about the wizard too
// early would be caught by its box.
TEST_F(Launch, NothingToStartOrARestartPending) {
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Grid/GRID.EXE"), "program"));
  TestHost host;
  TestFrame frame(host.events);
  ModalScript script;  // no window may open
  CExecItem empty = WindowsItem("");
  empty.m_Installed = FALSE;
  EXPECT_EQ(CExecLauncher(&empty, frame).Run(), FALSE);
  // The second entry has a path to an existing program, so the pending restart is what has to stop
  // it.
  host.RestartPending = TRUE;
  CExecItem item = WindowsItem("C:\\Games\\Grid\\GRID.EXE");
  item.m_Installed = FALSE;
  EXPECT_EQ(CExecLauncher(&item, frame).Run(), FALSE);
  // Runs events for a while, so the script's 20 ms timer can note a late window and a runner
  // started by mistake has time to write its record.
  QTest::qWait(100);
  EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(" | ").toStdString();
  EXPECT_FALSE(QFile::exists(record));
}

// The entry is not installed and has a command text, the two things that would change a normal
// Run(); here neither may have an effect.
TEST_F(Launch, RunInstallerStartsTheInstallProgramWithoutArguments) {
  ASSERT_TRUE(vltest::WriteFile(C("/Setup/SETUP.EXE"), "program"));
  TestHost host;
  TestFrame frame(host.events);
  ModalScript script;  // the not-installed prompt must not come
  CExecItem item = WindowsItem("C:\\Games\\Grid\\GRID.EXE");
  item.m_Installed = FALSE;
  // Meant for the game, not for its setup program, so it must not turn up in the record.
  item.m_Command_Line = "-fast";
  CExecLauncher launcher(&item, frame);
  EXPECT_EQ(launcher.RunInstaller("C:\\Setup\\SETUP.EXE"), TRUE);
  EXPECT_TRUE(launcher.IsInstallRun());
  const QStringList lines = WaitForRecord(record);
  // Exactly the folder and the program: had -fast been passed on, there would be three lines.
  ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
  EXPECT_EQ(lines[1], C("/Setup/SETUP.EXE"));
  EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(" | ").toStdString();
}
