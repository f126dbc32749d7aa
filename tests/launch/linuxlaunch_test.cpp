// Titles that are Linux programs: started directly by a real probe program that
// records its folder and arguments, never through the Windows runner or a CD check.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "catalogue/execitem.h"
#include "launch/execlauncher.h"
#include "launch_fixture.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"

using namespace launchtest;

namespace {

// Runs CExecLauncher on titles marked as Linux programs and checks what the started process saw,
// or what the user was told when the start failed. The fixture writes a shell script that acts as
// the game and leaves its folder and arguments in a record file, while the Windows runner gets a
// record file of its own. A successful launch must fill the first and never create the second; a
// failed one must leave both absent. The frame's minimised state is followed through each launch
// as well.
QString Text(UINT id) { return vlplay::Module().LoadString(id); }

struct LinuxLaunch : ::testing::Test {
  void SetUp() override {
    UseProgramResources();
    // The Windows runner records elsewhere: a Linux title must never reach it.
    runnerRecord = vltest::MakeTempDir("runner") + "/runner-started";
    InstallRecordingRunner(runnerRecord);
    record = vltest::MakeTempDir("record") + "/started";
    probe = vltest::MakeTempDir("game folder") + "/probe game";
    // The script writes the folder on the first line and each argument on its own line after it.
    // It fills a ".part" file and renames it at the end, so a test waiting for the record never
    // reads a half-written one.
    ASSERT_TRUE(vltest::WriteFile(
        probe, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                   record.toLocal8Bit() + ".part' && mv '" + record.toLocal8Bit() + ".part' '" +
                   record.toLocal8Bit() + "'\n"));
    // The script is executed directly, so without the run bit each start would be refused like the
    // "not executable" case below.
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  CExecItem Item(const QString& exec, const QString& commandLine = {}) const {
    CExecItem item;
    item.m_Title = "Star Run";
    item.m_Exec_Path = exec;
    item.m_Command_Line = commandLine;
    item.m_Installed = TRUE;
    // A CD check that could never pass: a Linux title has none.
    item.m_CD_Check_Path = "Q:\\NOWHERE\\DISC.ID";
    item.m_CD_Autodetect = FALSE;
    item.m_Linux.m_bLinux = TRUE;
    return item;
  }
  QString record, runnerRecord, probe;
};

}  // namespace

TEST_F(LinuxLaunch, StartsDirectlyWithTheDesktopEntrysArgumentsInItsFolder) {
  MapCdDrives({"D"});
  const QString work = vltest::MakeTempDir("work");
  const QString desktopFile = vltest::MakeTempDir("apps") + "/star.desktop";
  // In the first case %c becomes the title inside one argument, %U has no files and leaves no
  // argument, 100%% becomes 100%, and %k becomes the desktop file's path, giving six arguments in
  // all.
  struct Case {
    const char* name;
    QString exec;
    QString commandLine;
    QString desktopFile, folder;
    QString expectedFolder;
    QStringList args;
  } cases[] = {
      {"field codes, quotes and the entry's Path", platform::HostToDosPath(probe),
       "--name=%c %U \"two words\" 100%% --from %k \"a \\\"q\\\"\"", desktopFile, work, work,
       {"--name=Star Run", "two words", "100%", "--from", desktopFile, "a \"q\""}},
      {"a program file in its own folder, by its host path", probe, "-x", {}, {},
       QFileInfo(probe).absolutePath(), {"-x"}},
      {"an entry without Path runs in the home folder", platform::HostToDosPath(probe), "",
       desktopFile, {}, QDir::homePath(), {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The cases share one record path; a file left by the previous case would end the wait at once
    // with old lines.
    QFile::remove(record);
    TestHost host;
    TestFrame frame(host.events);
    frame.window->show();
    CExecItem item = Item(t.exec, t.commandLine);
    item.m_Linux.m_strDesktopFile = t.desktopFile;
    item.m_Linux.m_strWorkingFolder = t.folder;
    CExecLauncher launcher(&item, frame);
    ModalScript script;  // no window is expected
    ASSERT_EQ(launcher.Run(), TRUE);
    EXPECT_TRUE(frame.window->isMinimized()) << "out of the way while the program runs";
    const QStringList lines = WaitForRecord(record);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], t.expectedFolder);
    EXPECT_EQ(lines.mid(1), t.args);
    // Run returns while the window is still minimised; it comes back later, so this polls for up
    // to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!frame.window->isMinimized(), 10000);
    EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(", ").toStdString();
  }
  EXPECT_FALSE(QFile::exists(runnerRecord)) << "the Windows runner was never used";
}

TEST_F(LinuxLaunch, AFailedStartSaysWhyAndChangesNothing) {
  const QString dir = vltest::MakeTempDir("bad");
  ASSERT_TRUE(vltest::WriteFile(dir + "/readme", "#!/bin/sh\n"));  // no run bit
  // The last two cases use the working probe, so only the folder or the open quote can make them
  // fail.
  struct Case {
    const char* name;
    QString exec;
    QString commandLine;
    QString folder;
    UINT reason;
  } cases[] = {
      {"no such program", dir + "/missing", "", {}, IDS_START_FILE_NOT_FOUND},
      {"no such name on PATH", "no-such-game-anywhere", "", {}, IDS_START_FILE_NOT_FOUND},
      {"not executable", dir + "/readme", "", {}, IDS_START_ACCESS_DENIED},
      {"a folder", dir, "", {}, IDS_START_ACCESS_DENIED},
      {"its working folder is gone", probe, "", dir + "/gone", IDS_START_PATH_NOT_FOUND},
      {"a quote left open", probe, "\"open", {}, IDS_START_BAD_COMMAND_LINE},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    TestHost host;
    TestFrame frame(host.events);
    frame.window->show();
    ModalScript script;
    // Starts as true so that the check below also fails if the box never opens.
    bool minimizedDuringBox = true;
    script.Box("OK", [&](QWidget*) { minimizedDuringBox = frame.window->isMinimized(); });
    CExecItem item = Item(t.exec, t.commandLine);
    item.m_Linux.m_strWorkingFolder = t.folder;
    // The launcher holds a pointer to the item, so a copy taken before Run shows whether it
    // altered the entry.
    const CExecItem before = item;
    CExecLauncher launcher(&item, frame);
    EXPECT_EQ(launcher.Run(), FALSE);
    // Stops here unless exactly one box was shown, since the next check reads the first text.
    ASSERT_EQ(script.boxTexts.size(), 1);
    EXPECT_EQ(script.boxTexts[0].toStdString(),
              Text(IDS_PROGRAM_START_FAILED).arg(t.exec, Text(t.reason)).toStdString());
    EXPECT_FALSE(minimizedDuringBox);
    EXPECT_FALSE(frame.window->isMinimized());
    EXPECT_EQ(item.m_Exec_Path, before.m_Exec_Path);
    EXPECT_EQ(item.m_Command_Line, before.m_Command_Line);
  }
  EXPECT_FALSE(QFile::exists(record));
  EXPECT_FALSE(QFile::exists(runnerRecord));
}
