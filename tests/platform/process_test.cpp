#include "platform/process.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "support/test_env.h"

using namespace platform;

namespace {

QString C(const QString& rest) { return DriveHostRoot('C') + rest; }

// Puts a copy of the helper program at a path below C:.
void InstallHelper(const QString& hostPath) {
  QDir().mkpath(QFileInfo(hostPath).absolutePath());
  ASSERT_TRUE(QFile::copy(VL_PLATFORM_HELPER, hostPath));
}

std::string WaitForFile(const QString& path) {
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    QFile f(path);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
      QByteArray data = f.readAll();
      if (data.endsWith('\n')) return data.toStdString();
    }
    QThread::msleep(20);
  }
  return {};
}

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
  ASSERT_TRUE(QDir().mkpath(C("/Saves")));
  ASSERT_TRUE(SetCurrentDirectory("C:\\SAVES"));
  // An unquoted program path with a blank, and arguments a shell would mangle.
  qint64 pid = 0;
  ASSERT_TRUE(StartProgram(
      "C:\\my tools\\HELPER report out.txt \"two words\" say\"\"\"hi\"\"\" $HOME *.txt", &pid))
      << GetLastError();
  EXPECT_GT(pid, 0);
  const std::string report = WaitForFile(C("/Saves/out.txt"));
  EXPECT_EQ(report, (C("/Saves") + "\nout.txt\ntwo words\nsay\"hi\"\n$HOME\n*.txt\n").toStdString());

  EXPECT_GT(WinExec("\"C:\\My Tools\\helper\" report second.txt", 1), 31u);
  EXPECT_EQ(WaitForFile(C("/Saves/second.txt")), (C("/Saves") + "\nsecond.txt\n").toStdString());
}

TEST(Process, WindowsProgramsGoThroughTheRunner) {
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Quake/QUAKE.EXE"), "MZ"));
  ASSERT_TRUE(QDir().mkpath(C("/Games/Quake/Quake")));  // a folder named like the program
  ASSERT_TRUE(QDir().mkpath(C("/Saves")));
  ASSERT_TRUE(SetCurrentDirectory("C:\\Saves"));
  SetRunner(QStringLiteral("\"%1\" report runner.txt").arg(VL_PLATFORM_HELPER));

  ProgramStart s;
  DWORD err = 0;
  ASSERT_TRUE(ResolveProgramStart("C:\\GAMES\\QUAKE\\quake -game ctf", &s, &err)) << err;
  EXPECT_EQ(s.program, QString(VL_PLATFORM_HELPER));
  EXPECT_EQ(s.arguments,
            (QStringList{"report", "runner.txt", C("/Games/Quake/QUAKE.EXE"), "-game", "ctf"}));
  EXPECT_EQ(s.workingFolder, C("/Saves"));
  EXPECT_GT(WinExec("C:\\GAMES\\QUAKE\\QUAKE.EXE -game ctf", 1), 31u);
  EXPECT_EQ(WaitForFile(C("/Saves/runner.txt")),
            (C("/Saves") + "\nrunner.txt\n" + C("/Games/Quake/QUAKE.EXE") + "\n-game\nctf\n")
                .toStdString());

  SetRunner("");  // no runner at all
  EXPECT_EQ(WinExec("C:\\GAMES\\QUAKE\\QUAKE.EXE", 1), UINT(ERROR_BAD_FORMAT));
}

TEST(Process, ProgramsThatCannotStartGiveTheirError) {
  ASSERT_TRUE(vltest::WriteFile(C("/Docs/readme.txt"), "not a program"));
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
