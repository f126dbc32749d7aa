// The MS-DOS mode batch file, byte for byte.
#include "launch/gamescript.h"

#include <gtest/gtest.h>

namespace {

// There is no line end after the last command, so each expected tail in the cases starts with its
// own \r\n. The test also compares this text directly with what GameScriptRestoreBlock returns.
const QByteArray kRestore =
    "@echo off\r\n"
    "copy c:\\autoexec.vpm c:\\autoexec.bat\r\n"
    "copy c:\\config.vpm c:\\config.sys\r\n"
    "attrib -r -h c:\\msdos.sys\r\n"
    "copy c:\\msdos.vpm c:\\msdos.sys\r\n"
    "attrib +s +r +h -a c:\\msdos.sys\r\n"
    "attrib -r -h c:\\msdos.vpm\r\n"
    "del c:\\*.vpm";

}  // namespace

// The tail is built from the path as given: its first two characters make the drive line and the
// part before the last backslash makes the CD line, both in their original case. Only the program
// line is lower-cased, so C:\Games\Demo\DEMO.EXE gives CD C:\Games\Demo but
// c:\games\demo\demo.exe.
TEST(GameScript, TextByteForByte) {
  struct Case {
    const char* name;
    const char* execPath;
    const char* commandLine;  // as the launcher passes it: with its leading space
    const char* restartLine;  // empty for an install run
    QByteArray tail;          // what follows the restore block
    const char* lowered;
  } cases[] = {
      {"Windows-style path with a command line", "C:\\Games\\Demo\\DEMO.EXE", " -safe",
       "C:\\VELMORA\\VLRETURN.EXE",
       "\r\nC:\r\nCD C:\\Games\\Demo\r\ncls\r\nc:\\games\\demo\\demo.exe -safe\r\nC:\\VELMORA\\VLRETURN.EXE",
       "c:\\games\\demo\\demo.exe"},
      {"batch file, any case of .bat", "C:\\GAMES\\QUEST\\PLAY.BAT", "", "WIN",
       "\r\nC:\r\nCD C:\\GAMES\\QUEST\r\ncls\r\ncall c:\\games\\quest\\play.bat\r\nWIN",
       "c:\\games\\quest\\play.bat"},
      {"install run: an empty last line", "D:\\SETUP\\INSTALL.EXE", "", "",
       "\r\nD:\r\nCD D:\\SETUP\r\ncls\r\nd:\\setup\\install.exe\r\n", "d:\\setup\\install.exe"},
      {"program in the root of D:", "D:\\GAME.COM", " /s", "WIN",
       "\r\nD:\r\nCD D:\r\ncls\r\nd:\\game.com /s\r\nWIN", "d:\\game.com"},
      {".exe and .com get no call", "C:\\X\\BATTLE.EXE", "", "WIN",
       "\r\nC:\r\nCD C:\\X\r\ncls\r\nc:\\x\\battle.exe\r\nWIN", "c:\\x\\battle.exe"},
      {"no backslash at all", "GAME.EXE", "", "WIN",
       "\r\nGA\r\nCD \r\ncls\r\ngame.exe\r\nWIN", "game.exe"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // A fresh copy for each case, because BuildGameScript changes the string it is handed.
    QString path = QString::fromLatin1(t.execPath);
    const QByteArray text =
        vlplay::BuildGameScript(path, QString::fromLatin1(t.commandLine), QString::fromLatin1(t.restartLine));
    EXPECT_EQ(text, kRestore + t.tail);
    EXPECT_EQ(path, QString::fromLatin1(t.lowered)) << "the exec path is lower-cased in place";
  }
  EXPECT_EQ(vlplay::GameScriptRestoreBlock(), kRestore);
}

TEST(GameScript, CharactersThatWouldAddLines) {
  // The \x1A is Ctrl-Z, which DOS takes as the end of a text file, so it would cut the script
  // short.
  for (const char* bad : {"a\rb", "a\nb", "\r\ndel c:\\*.*", "x\x1Ay"})
    EXPECT_TRUE(vlplay::BreaksBatchLine(QString::fromLatin1(bad))) << bad;
  // A NUL cannot come through the const char* list, where it would end the string, so it is put in
  // as a QChar.
  EXPECT_TRUE(vlplay::BreaksBatchLine(QString(QChar(0)) + "x"));
  for (const char* ok : {"", " -safe", "C:\\GAMES\\A B\\X.EXE", " -x=1,2 /q"})
    EXPECT_FALSE(vlplay::BreaksBatchLine(QString::fromLatin1(ok))) << ok;
}
