/*
 * Runs programs from DOS-style command lines and checks word splitting, path lookup, the choice
 * between a direct start and the Windows runner, end reports and Wine prefixes. The tests place
 * scripts or the helper program under the host folder of drive C:, start them by DOS path and
 * mostly read back a file the child wrote. Current directory, drive map, registry values and
 * environment are shared state, so each has to be set before the start that depends on it.
 * StartAndWait runs a Qt event loop to receive a program's end; the other starts are judged by
 * return values and files.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <optional>
#include <utility>

#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "support/fake_drives.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// The rest begins with a slash because the two parts are simply joined, as in C("/Saves").
QString C(const QString& rest) { return DriveHostRoot('C') + rest; }

// Puts a copy of the helper program at a path below C:.
void InstallHelper(const QString& hostPath) {
  // QFile::copy neither makes folders nor replaces an existing file, so the folder comes first,
  // and installing twice at one path fails the assertion.
  QDir().mkpath(QFileInfo(hostPath).absolutePath());
  ASSERT_TRUE(QFile::copy(VL_PLATFORM_HELPER, hostPath));
}

// Polls every 20 ms for up to 30 s, since the child runs on its own after the start; a timeout
// gives an empty string, which then fails the caller's comparison.
std::string WaitForFile(const QString& path) {
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    QFile f(path);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
      QByteArray data = f.readAll();
      // The file can be seen after it is created but before it is written, so content counts only
      // once it ends in a newline.
      if (data.endsWith('\n')) return data.toStdString();
    }
    QThread::msleep(20);
  }
  return {};
}

// Stores the runner's command line, which may hold arguments of its own. A failed assertion here
// leaves only this function; the calling test goes on.
void SetRunner(const QString& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Playmoor\\Programs", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, "WindowsRunner", text), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

TEST(Process, SplitsWordsWithoutAShell) {
  struct Case {
    const char* text;
    QStringList words;
  } cases[] = {
      {"GAME.EXE  -a\t-b", {"GAME.EXE", "-a", "-b"}},
      {"\"C:\\Program Files\\G.EXE\" x", {"C:\\Program Files\\G.EXE", "x"}},
      {"say \"a \"\"b\"\" c\"", {"say", "a \"b\" c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"x \"\" y", {"x", "", "y"}},
      {"C:\\DIR\\ \\\\srv", {"C:\\DIR\\", "\\\\srv"}},
      {"$HOME *.txt a;b|c >out `id` 'q'", {"$HOME", "*.txt", "a;b|c", ">out", "`id`", "'q'"}},
      {"   ", {}},
  };
  for (const Case& t : cases) EXPECT_EQ(SplitCommandLine(t.text), t.words) << t.text;
}

TEST(Process, StartedProgramSeesItsFolderAndArguments) {
  InstallHelper(C("/My Tools/helper"));
  ASSERT_TRUE(QDir().mkpath(C("/My")));  // a folder named like the path's first part
  // The command below and the directory call spell names in another case than the disk does, so
  // both depend on lookup that ignores case.
  ASSERT_TRUE(QDir().mkpath(C("/Saves")));
  ASSERT_TRUE(SetCurrentDirectory("C:\\SAVES"));
  // An unquoted program path with a blank, and arguments a shell would mangle.
  qint64 pid = 0;
  // With no quotes around the path, C:\my is a possible program name too, and it matches the
  // folder /My; the search has to pass over it and reach /My Tools/helper. In say"""hi""" the
  // first quote opens, each following pair gives a literal quote and the last one closes, leaving
  // say"hi".
  ASSERT_TRUE(StartProgram(
      "C:\\my tools\\HELPER report out.txt \"two words\" say\"\"\"hi\"\"\" $HOME *.txt", &pid))
      << GetLastError();
  EXPECT_GT(pid, 0);
  // The helper writes its working folder and then its arguments. That the relative out.txt turns
  // up in /Saves shows the child got the directory set above, not the program's own folder.
  const std::string report = WaitForFile(C("/Saves/out.txt"));
  EXPECT_EQ(report, (C("/Saves") + "\nout.txt\ntwo words\nsay\"hi\"\n$HOME\n*.txt\n").toStdString());

  // WinExec answers with a value above 31 on success; lower values are error codes.
  EXPECT_GT(WinExec("\"C:\\My Tools\\helper\" report second.txt", 1), 31u);
  EXPECT_EQ(WaitForFile(C("/Saves/second.txt")), (C("/Saves") + "\nsecond.txt\n").toStdString());
}

TEST(Process, WindowsProgramsGoThroughTheRunner) {
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Quake/QUAKE.EXE"), "MZ"));
  // The command names quake without an extension, which fits this folder exactly; the lookup must
  // still settle on QUAKE.EXE beside it.
  ASSERT_TRUE(QDir().mkpath(C("/Games/Quake/Quake")));  // a folder named like the program
  ASSERT_TRUE(QDir().mkpath(C("/Saves")));
  ASSERT_TRUE(SetCurrentDirectory("C:\\Saves"));
  SetRunner(QStringLiteral("\"%1\" report runner.txt").arg(VL_PLATFORM_HELPER));

  ProgramStart s;
  DWORD err = 0;
  ASSERT_TRUE(ResolveProgramStart("C:\\GAMES\\QUAKE\\quake -game ctf", &s, &err)) << err;
  EXPECT_EQ(s.program, QString(VL_PLATFORM_HELPER));
  // The runner's own words come first, then the program as a host path in its on-disk spelling,
  // then the program's arguments.
  EXPECT_EQ(s.arguments,
            (QStringList{"report", "runner.txt", C("/Games/Quake/QUAKE.EXE"), "-game", "ctf"}));
  EXPECT_EQ(s.workingFolder, C("/Saves"));
  EXPECT_GT(WinExec("C:\\GAMES\\QUAKE\\QUAKE.EXE -game ctf", 1), 31u);
  EXPECT_EQ(WaitForFile(C("/Saves/runner.txt")),
            (C("/Saves") + "\nrunner.txt\n" + C("/Games/Quake/QUAKE.EXE") + "\n-game\nctf\n")
                .toStdString());

  SetRunner("");  // no runner at all
  EXPECT_EQ(WinExec("C:\\GAMES\\QUAKE\\QUAKE.EXE", 1), UINT(ERROR_BAD_ENVIRONMENT));
}

TEST(Process, ProgramsThatCannotStartGiveTheirError) {
  ASSERT_TRUE(vltest::WriteFile(C("/Docs/readme.txt"), "not a program"));
  // An absent last part is "file not found"; an absent folder or unmapped letter is "path not
  // found". The path with .. must not climb out of C: to the host's shell. A folder, or a file
  // without execute permission, is "access denied".
  struct Case {
    const char* command;
    UINT error;
  } cases[] = {
      {"C:\\NOSUCH.EXE", ERROR_FILE_NOT_FOUND},
      {"no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
      {"", ERROR_FILE_NOT_FOUND},
      {"C:\\NoDir\\GAME.EXE", ERROR_PATH_NOT_FOUND},
      {"Q:\\GAME.EXE", ERROR_PATH_NOT_FOUND},
      {"C:\\..\\..\\bin\\sh", ERROR_PATH_NOT_FOUND},
      {"C:\\Docs", ERROR_ACCESS_DENIED},
      {"C:\\Docs\\readme.txt", ERROR_ACCESS_DENIED},
  };
  for (const Case& t : cases) EXPECT_EQ(WinExec(t.command, 1), t.error) << t.command;
}

namespace {
// Starts the command and waits for the report of its end (none after 60 s).
std::optional<ProgramEnd> StartAndWait(const QString& command, BOOL* started) {
  std::optional<ProgramEnd> end;
  QEventLoop loop;
  // The loop is also the timer's receiver, so a timeout still pending when the function returns
  // goes away with it.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a guard against a hang only
  int calls = 0;
  *started = StartProgram(command, [&](const ProgramEnd& e) {
    ++calls;
    end = e;
    loop.quit();
  });
  // A failed start has no end to wait for, so entering the loop then would only sit out the 60 s.
  if (*started) loop.exec();
  // Delivers what is still queued, so that a second report, or one for a failed start, is counted
  // before the checks.
  QCoreApplication::processEvents();
  EXPECT_LE(calls, 1) << "reported once";
  return end;
}
}  // namespace

TEST(Process, TheEndOfAStartedProgramIsReported) {
  ASSERT_TRUE(vltest::WriteFile(C("/Bin/three.sh"), "#!/bin/sh\nexit 3\n"));
  ASSERT_TRUE(vltest::WriteFile(C("/Bin/killed.sh"), "#!/bin/sh\nkill -9 $$\n"));
  // Without the execute bit these starts would fail with ERROR_ACCESS_DENIED, as readme.txt does
  // above.
  for (const char* f : {"/Bin/three.sh", "/Bin/killed.sh"})
    QFile::setPermissions(C(f), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // For a program ended by a signal, exitCode carries the signal number, so kill -9 gives 9 with
  // crashed set; a normal exit 3 gives 3 without it.
  struct Case {
    const char* command;
    int exitCode;
    bool crashed;
  } cases[] = {
      {"C:\\BIN\\three.sh", 3, false},
      {"C:\\BIN\\killed.sh", 9, true},
  };
  for (const Case& t : cases) {
    BOOL started = FALSE;
    const std::optional<ProgramEnd> end = StartAndWait(t.command, &started);
    ASSERT_TRUE(started) << t.command;
    ASSERT_TRUE(end) << t.command << ": no report of its end";
    EXPECT_GT(end->pid, 0);
    EXPECT_EQ(end->exitCode, t.exitCode) << t.command;
    EXPECT_EQ(end->crashed, t.crashed) << t.command;
  }
}

TEST(Process, AProgramThatCannotRunIsNotReportedAsStarted) {
  // Executable files the system refuses: no "#!" line and no program format, and
  // a script whose interpreter is missing.
  ASSERT_TRUE(vltest::WriteFile(C("/Bin/garbage"), "just text\n"));
  ASSERT_TRUE(vltest::WriteFile(C("/Bin/orphan.sh"), "#!/no/such/interpreter\n"));
  // With the execute bit set, a permission check cannot be what turns these files down.
  for (const char* f : {"/Bin/garbage", "/Bin/orphan.sh"})
    QFile::setPermissions(C(f), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  struct Case {
    const char* command;
    UINT error;
  } cases[] = {
      {"C:\\BIN\\garbage", ERROR_BAD_FORMAT},
      {"C:\\BIN\\orphan.sh", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& t : cases) {
    // Starts as TRUE so that the FALSE checked below has to come from the call itself.
    BOOL started = TRUE;
    const std::optional<ProgramEnd> end = StartAndWait(t.command, &started);
    EXPECT_FALSE(started) << t.command;
    EXPECT_EQ(GetLastError(), DWORD(t.error)) << t.command;
    EXPECT_FALSE(end) << t.command << ": no end for what never started";
    EXPECT_EQ(WinExec(t.command, 9), t.error) << t.command;
  }
}

TEST(Process, WinePrefixDrivesFollowTheDriveMap) {
  // Keeps the real drives of the computer running the test from taking letters.
  SetMediaDetection(false);
  // A prefix as Wine leaves it: its own C: and Z:, a serial port, a letter the drive
  // map does not have, and a registry file with other keys.
  const QString prefix = vltest::MakeTempDir("prefix");
  ASSERT_TRUE(QDir().mkpath(prefix + "/dosdevices"));
  ASSERT_TRUE(QDir().mkpath(prefix + "/drive_c/windows/system32"));
  ASSERT_TRUE(QDir().mkpath(prefix + "/drive_c/users"));
  // In Wine's dosdevices folder a name with one colon links to a drive's root and one with two
  // colons to its device, so a dropped letter has to lose both.
  for (auto [name, target] : {std::pair{"c:", "../drive_c"}, {"z:", "/"}, {"com1", "/dev/ttyS0"},
                              {"q:", "/mnt/old"}, {"q::", "/dev/sr9"}})
    ASSERT_EQ(::symlink(target, QFile::encodeName(prefix + "/dosdevices/" + name).constData()), 0);
  // The old Drives section lists q: and must be replaced, while the Other section has to survive
  // byte for byte.
  const QByteArray otherKeys =
      "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
      "[Software\\\\Wine\\\\Drives] 1700000000\n#time=1d9\n\"q:\"=\"cdrom\"\n\n"
      "[Software\\\\Wine\\\\Other] 1700000000\n\"x\"=\"y\"\n";
  ASSERT_TRUE(vltest::WriteFile(prefix + "/system.reg", otherKeys));

  const QString c = DriveHostRoot('C');
  ASSERT_TRUE(QDir().mkpath(c + "/users"));  // ours: stays a folder of our own
  const QString cd = vltest::MakeTempDir("cd"), floppy = vltest::MakeTempDir("floppy");
  ASSERT_TRUE(SetDriveMapping('D', cd, DRIVE_CDROM));
  ASSERT_TRUE(SetDriveMapping('A', floppy, DRIVE_REMOVABLE));
  ASSERT_TRUE(SyncWineDrives(prefix));

  const QString dev = prefix + "/dosdevices/";
  EXPECT_EQ(QFile::symLinkTarget(dev + "c:"), c);
  EXPECT_EQ(QFile::symLinkTarget(dev + "d:"), cd);
  EXPECT_EQ(QFile::symLinkTarget(dev + "a:"), floppy);
  EXPECT_EQ(QFile::symLinkTarget(dev + "z:"), QString("/"));
  EXPECT_FALSE(QFileInfo(dev + "q:").isSymLink()) << "a letter the drive map lacks goes";
  EXPECT_FALSE(QFileInfo(dev + "q::").isSymLink());
  EXPECT_TRUE(QFileInfo(dev + "com1").isSymLink()) << "not a drive: left alone";
  // Wine's system folders reach our drive C: as links; our own folder stays.
  EXPECT_EQ(QFile::symLinkTarget(c + "/windows"), prefix + "/drive_c/windows");
  EXPECT_FALSE(QFileInfo(c + "/users").isSymLink());

  const QByteArray reg = vltest::ReadFile(prefix + "/system.reg");
  EXPECT_TRUE(reg.contains("[Software\\\\Wine\\\\Other] 1700000000\n\"x\"=\"y\"\n"));
  // A count of one shows that the old section was replaced and no second one appended.
  EXPECT_EQ(reg.count("[Software\\\\Wine\\\\Drives]"), 1);
  const qsizetype at = reg.indexOf("[Software\\\\Wine\\\\Drives]");
  // A blank line ends a section, so the slice holds the Drives entries alone.
  const QByteArray section = reg.mid(at, reg.indexOf("\n\n", at) - at);
  // Entries stand in letter order although D: was mapped before A:.
  EXPECT_TRUE(section.contains("\"a:\"=\"floppy\"\n\"d:\"=\"cdrom\"")) << section.toStdString();
  EXPECT_FALSE(section.contains("q:"));

  // Nothing changed: nothing is written again.
  ASSERT_TRUE(SyncWineDrives(prefix));
  EXPECT_EQ(vltest::ReadFile(prefix + "/system.reg"), reg);

  // An empty CD-ROM drive of the machine keeps its letter in Wine too.
  ASSERT_TRUE(SetMediaDetection(true));
  vltest::FakeDrives machine;
  machine.AddDevice("sr0", "11:0");
  ReloadDriveMap();
  // D: is taken by the configured folder, so the detected drive gets the next free letter, E:.
  ASSERT_EQ(GetDriveType("E:\\"), DRIVE_CDROM);
  ASSERT_TRUE(SyncWineDrives(prefix));
  const QFileInfo e(dev + "e:");
  EXPECT_TRUE(e.isSymLink());
  EXPECT_TRUE(QFileInfo(e.symLinkTarget()).isDir()) << "an empty folder while there is no disc";
  EXPECT_TRUE(QDir(e.symLinkTarget()).isEmpty());
  // The mount alone is enough: the next sync moves the e: link from the empty folder to the disc
  // without a reload of the drive map.
  const QString disc = machine.Mount("sr0", "11:0", "iso9660");
  ASSERT_TRUE(SyncWineDrives(prefix));
  EXPECT_EQ(QFile::symLinkTarget(dev + "e:"), disc);
}

TEST(Process, WindowsProgramsRunInPlaymoorsOwnWinePrefix) {
  // A stand-in for Wine: it logs how it was called; "wineboot" makes the prefix
  // unless the test asks it to fail.
  const QString log = C("/Logs/wine.log");
  ASSERT_TRUE(QDir().mkpath(C("/Logs")));
  // Each call logs one line: prefix, debug setting, DLL overrides, display, arguments.
  // ${DISPLAY-none} prints none only when the variable is unset. Logging comes before the fail
  // check, so a refused wineboot leaves its line too.
  ASSERT_TRUE(vltest::WriteFile(C("/Bin/wine"),
                                "#!/bin/sh\n"
                                "echo \"$WINEPREFIX|$WINEDEBUG|$WINEDLLOVERRIDES|${DISPLAY-none}|$*\" >> \"" +
                                    log.toUtf8() +
                                    "\"\n"
                                    "if [ \"$1\" = wineboot ]; then\n"
                                    "  [ -e \"$(dirname \"$WINEPREFIX\")/fail\" ] && exit 1\n"
                                    "  mkdir -p \"$WINEPREFIX\" && echo 'WINE REGISTRY Version 2' > \"$WINEPREFIX/system.reg\"\n"
                                    "fi\n"
                                    "exit 0\n"));
  QFile::setPermissions(C("/Bin/wine"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SetRunner(C("/Bin/wine"));
  ASSERT_TRUE(vltest::WriteFile(C("/Games/GAME.EXE"), "MZ\x90"));
  ASSERT_TRUE(vltest::WriteFile(C("/Games/TEXT.EXE"), "not a program"));
  // Set here so that "none" in a wineboot line proves the variable was removed for that call.
  qputenv("DISPLAY", ":42");
  const QString prefix = qEnvironmentVariable("XDG_DATA_HOME") + "/playmoor/wine";
  const QString failMark = QFileInfo(prefix).absolutePath() + "/fail";
  // Removes the log after reading it, so each check sees only the calls made since the previous
  // one.
  auto logLines = [&] {
    const std::string lines = vltest::ReadFile(log).toStdString();
    QFile::remove(log);
    return lines;
  };

  // An .exe that is no program is refused before Wine is asked anything.
  EXPECT_EQ(WinExec("C:\\GAMES\\TEXT.EXE", 9), UINT(ERROR_BAD_FORMAT));
  EXPECT_EQ(logLines(), "");

  // A prefix that cannot be made: the start fails, nothing is reported as started.
  ASSERT_TRUE(vltest::WriteFile(failMark, ""));
  BOOL started = TRUE;
  EXPECT_FALSE(StartAndWait("C:\\GAMES\\GAME.EXE", &started));
  EXPECT_FALSE(started);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_ENVIRONMENT));
  // An empty right side in the overrides disables both named libraries. The single line also shows
  // that the program was not tried after wineboot failed.
  EXPECT_EQ(logLines(), (prefix + "|-all|mscoree,mshtml=|none|wineboot -i\n").toStdString())
      << "made in our prefix, without a display";

  // Made on first use, then the program runs in it; later starts only run it.
  QFile::remove(failMark);
  // The first round expects two lines, wineboot without a display and then the program with :42.
  // By the second the prefix exists, so only the program's line remains.
  for (int run = 0; run < 2; ++run) {
    const std::optional<ProgramEnd> end = StartAndWait("C:\\GAMES\\GAME.EXE -x", &started);
    ASSERT_TRUE(started);
    ASSERT_TRUE(end);
    QString expected = prefix + "|-all|mscoree,mshtml=|:42|" + C("/Games/GAME.EXE") + " -x\n";
    if (run == 0) expected.prepend(prefix + "|-all|mscoree,mshtml=|none|wineboot -i\n");
    EXPECT_EQ(logLines(), expected.toStdString()) << "run " << run;
  }
  // The script makes no dosdevices folder, so this link comes from the start itself syncing the
  // drives.
  EXPECT_EQ(QFile::symLinkTarget(prefix + "/dosdevices/c:"), DriveHostRoot('C'));
  qunsetenv("DISPLAY");
}
