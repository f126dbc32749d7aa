/*
 * Tests the Win32-style file calls on files below C:'s host folder. The tests set files up and
 * check them through host paths, but make the calls with DOS paths, often in another case, so path
 * translation is exercised along the way. A refused call returns FALSE, leaves its reason in
 * GetLastError and must leave the files as they were. Attributes, the last error and the current
 * directory outlive a single call, so the order of the steps within a test matters.
 */
#include "platform/fileops.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/drivemap.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// Host path of something on C:. The rest starts with a slash and must have the exact case, since
// the host side does no matching.
QString C(const QString& rest) { return DriveHostRoot('C') + rest; }

// Whether the folder's file system keeps our extended attribute.
bool HasUserXattrs(const QString& hostFile) {
  const QByteArray p = QFile::encodeName(hostFile);
  // Tries a real write, because support depends on the file system and not on the platform alone.
  // The file must exist and be writable, so call this before making it read-only.
  if (::setxattr(p.constData(), "user.playmoor.probe", "1", 1, 0) != 0) return false;
  ::removexattr(p.constData(), "user.playmoor.probe");
  return true;
}

}  // namespace

TEST(FileOps, CopyReplacesOrRefusesAsWin32) {
  ASSERT_TRUE(vltest::WriteFile(C("/Src/Game.cfg"), "new"));
  ASSERT_TRUE(vltest::WriteFile(C("/Dst/game.cfg"), "old"));
  ASSERT_TRUE(vltest::WriteFile(C("/Dst/locked.cfg"), "locked"));
  // Set after the file has its content, as a read-only file could no longer be written in the
  // normal way.
  ASSERT_TRUE(SetFileAttributes("C:\\DST\\LOCKED.CFG", FILE_ATTRIBUTE_READONLY));

  struct Case {
    // The rows run in order on the same files. The refusals come first, so game.cfg still holds
    // its old content until the row that replaces it.
    const char* from;
    const char* to;
    BOOL failIfExists;
    DWORD error;  // 0: the copy works
  } cases[] = {
      {"C:\\SRC\\GAME.CFG", "C:\\Dst\\GAME.CFG", TRUE, ERROR_FILE_EXISTS},
      {"C:\\SRC\\GAME.CFG", "C:\\Dst\\locked.cfg", FALSE, ERROR_ACCESS_DENIED},
      {"C:\\SRC\\GAME.CFG", "c:\\src\\game.cfg", FALSE, ERROR_SHARING_VIOLATION},
      {"C:\\SRC\\NONE.CFG", "C:\\Dst\\x.cfg", FALSE, ERROR_FILE_NOT_FOUND},
      {"C:\\SRC\\GAME.CFG", "C:\\NoDir\\x.cfg", FALSE, ERROR_PATH_NOT_FOUND},
      {"C:\\SRC\\GAME.CFG", "Q:\\x.cfg", FALSE, ERROR_PATH_NOT_FOUND},
      {"C:\\SRC\\GAME.CFG", "C:\\..\\x.cfg", FALSE, ERROR_BAD_PATHNAME},
      {"C:\\SRC", "C:\\Dst\\x", FALSE, ERROR_ACCESS_DENIED},
      {"C:\\SRC\\GAME.CFG", "C:\\Dst\\GAME.CFG", FALSE, 0},
      {"C:\\SRC\\GAME.CFG", "C:\\Dst\\fresh.cfg", TRUE, 0},
  };
  for (const Case& t : cases) {
    // Clears what the row before left, so that an old error cannot pass for this row's.
    SetLastError(0);
    const BOOL ok = CopyFile(t.from, t.to, t.failIfExists);
    EXPECT_EQ(ok, t.error == 0 ? TRUE : FALSE) << t.from << " -> " << t.to;
    if (!ok) {
      EXPECT_EQ(GetLastError(), t.error) << t.from << " -> " << t.to;
    }
  }
  // Read under the old lower-case name although the copy was asked to write GAME.CFG: an existing
  // file is replaced under the name it already has.
  EXPECT_EQ(vltest::ReadFile(C("/Dst/game.cfg")), "new");
  EXPECT_EQ(vltest::ReadFile(C("/Dst/fresh.cfg")), "new");
  EXPECT_EQ(vltest::ReadFile(C("/Dst/locked.cfg")), "locked");
  EXPECT_EQ(vltest::ReadFile(C("/Src/Game.cfg")), "new");
  // A copy takes over the modification time of its source.
  EXPECT_EQ(QFileInfo(C("/Dst/game.cfg")).lastModified(),
            QFileInfo(C("/Src/Game.cfg")).lastModified());
}

TEST(FileOps, AttributesAndDelete) {
  ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), "[Options]\r\n"));
  const bool xattrs = HasUserXattrs(C("/MSDOS.SYS"));
  EXPECT_EQ(GetFileAttributes("C:\\msdos.sys"), FILE_ATTRIBUTE_NORMAL);
  const DWORD rhs = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributes("C:\\MSDOS.SYS", rhs));
  // Read-only works on every file system here, while hidden and system need extended attributes.
  // Without those they are dropped, yet setting them still succeeds.
  EXPECT_EQ(GetFileAttributes("C:\\MSDOS.SYS"), xattrs ? rhs : FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFile("C:\\MSDOS.SYS"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(QFile::exists(C("/MSDOS.SYS")));

  // A read-only file cannot be deleted, so the attribute has to go first.
  ASSERT_TRUE(SetFileAttributes("C:\\MSDOS.SYS", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes("C:\\MSDOS.SYS"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFile("C:\\MSDOS.SYS"));
  EXPECT_FALSE(QFile::exists(C("/MSDOS.SYS")));
  EXPECT_FALSE(DeleteFile("C:\\MSDOS.SYS"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributes("C:\\MSDOS.SYS"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributes("C:\\"), FILE_ATTRIBUTE_DIRECTORY);

  FileStatus st;
  ASSERT_TRUE(vltest::WriteFile(C("/Velmora/Data/vlplay.mdb"), "12345"));
  ASSERT_TRUE(GetFileStatus("c:\\velmora\\DATA\\VLPLAY.MDB", &st));
  EXPECT_EQ(st.size, 5);
  // The full name keeps the spelling it was asked with, apart from the drive letter, and does not
  // take on the names on disk.
  EXPECT_EQ(st.fullName, QString("C:\\velmora\\DATA\\VLPLAY.MDB"));
  EXPECT_FALSE(GetFileStatus("C:\\Velmora\\Data\\none.mdb"));
}

TEST(FileOps, InitialisationFileKeepsTheRestAndItsLineEnds) {
  const QByteArray before =
      "; start-up options\r\n"
      "[Paths]\r\n"
      "WinDir=C:\\WINDOWS\r\n"
      "\r\n"
      "[Options]\r\n"
      "BootGUI=1\r\n"
      "Logo = 0\r\n"
      "\r\n"
      "[Tail]\r\n"
      "x=1";  // no line end on the last line
  ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), before));
  // Section and key match without regard to case. Only the value changes: the line keeps its own
  // spelling, BootGUI.
  ASSERT_TRUE(WritePrivateProfileString("options", "BOOTGUI", "0", "C:\\MSDOS.SYS"));
  // A new key goes after the last key of its section, before the blank line that sets off the next
  // one.
  ASSERT_TRUE(WritePrivateProfileString("Options", "BootMulti", "1", "C:\\msdos.sys"));
  // The last line has no line end, so it must get one first; otherwise the result would be
  // "x=1y=2".
  ASSERT_TRUE(WritePrivateProfileString("Tail", "y", "2", "C:\\MSDOS.SYS"));
  // A section that does not exist is added at the end of the file.
  ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", "C:\\MSDOS.SYS"));
  // A null value removes the whole line of the key, while its section stays, even when empty.
  ASSERT_TRUE(WritePrivateProfileString("Paths", "WinDir", QString(), "C:\\MSDOS.SYS"));
  EXPECT_EQ(vltest::ReadFile(C("/MSDOS.SYS")),
            "; start-up options\r\n"
            "[Paths]\r\n"
            "\r\n"
            "[Options]\r\n"
            "BootGUI=0\r\n"
            "Logo = 0\r\n"
            "BootMulti=1\r\n"
            "\r\n"
            "[Tail]\r\n"
            "x=1\r\n"
            "y=2\r\n"
            "[New]\r\n"
            "k=v\r\n");
  EXPECT_EQ(GetPrivateProfileString("OPTIONS", "logo", "", "C:\\MSDOS.SYS"), QString("0"));
  EXPECT_EQ(GetPrivateProfileString("Options", "None", "dflt", "C:\\MSDOS.SYS"), QString("dflt"));

  // A file with LF line ends keeps them; a new file gets CR LF.
  ASSERT_TRUE(vltest::WriteFile(C("/unix.ini"), "[a]\nk=1\n"));
  // The line ends come from the file that is there, so a single write does not leave it with a
  // mixture.
  ASSERT_TRUE(WritePrivateProfileString("a", "j", "2", "C:\\UNIX.INI"));
  EXPECT_EQ(vltest::ReadFile(C("/unix.ini")), "[a]\nk=1\nj=2\n");
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", "C:\\NEW.INI"));
  EXPECT_EQ(vltest::ReadFile(C("/NEW.INI")), "[s]\r\nk=v\r\n");
}

TEST(FileOps, InitialisationFileRefusalsLoseNothing) {
  const QByteArray before = "[Options]\r\nBootGUI=1\r\n";
  ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), before));
  ASSERT_TRUE(SetFileAttributes("C:\\MSDOS.SYS", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WritePrivateProfileString("Options", "BootGUI", "0", "C:\\MSDOS.SYS"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributes("C:\\MSDOS.SYS", FILE_ATTRIBUTE_NORMAL));
  // A line break inside a value would add lines to the file, here a whole new section, so the
  // value is refused.
  EXPECT_FALSE(WritePrivateProfileString("Options", "BootGUI", "0\r\n[Evil]", "C:\\MSDOS.SYS"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The first equals sign ends a key, so this one would read back as key "a" with the value "b=0".
  EXPECT_FALSE(WritePrivateProfileString("Options", "a=b", "0", "C:\\MSDOS.SYS"));
  EXPECT_FALSE(WritePrivateProfileString("Options", "k", "v", "C:\\NoDir\\X.INI"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  // Compares every byte, after the refusals for this file and for the one in a missing folder.
  EXPECT_EQ(vltest::ReadFile(C("/MSDOS.SYS")), before);

  // Hidden and system survive a write where the file system keeps them.
  if (HasUserXattrs(C("/MSDOS.SYS"))) {
    ASSERT_TRUE(SetFileAttributes("C:\\MSDOS.SYS", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(WritePrivateProfileString("Options", "BootGUI", "0", "C:\\MSDOS.SYS"));
    // The write must not reset the attributes, even though it changes the content.
    EXPECT_EQ(GetFileAttributes("C:\\MSDOS.SYS"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
}

TEST(FileOps, CurrentDirectory) {
  ASSERT_TRUE(vltest::WriteFile(C("/Games/Doom/DOOM.EXE"), "x"));
  // Kept to show that none of the three refusals below moves the host process.
  const QString before = QDir::currentPath();
  EXPECT_FALSE(SetCurrentDirectory("C:\\Games\\Nothing"));
  // A missing folder and a name that is a file give different errors.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectory("C:\\Games\\Doom\\DOOM.EXE"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
  EXPECT_FALSE(SetCurrentDirectory("C:\\.."));
  EXPECT_EQ(QDir::currentPath(), before);
  ASSERT_TRUE(SetCurrentDirectory("C:\\GAMES\\DOOM"));
  EXPECT_EQ(QDir::currentPath(), C("/Games/Doom"));
  EXPECT_EQ(GetCurrentDirectory(), QString("C:\\GAMES\\DOOM"));
  // A bare name is looked up in the new current directory, again without regard to case.
  EXPECT_TRUE(GetFileStatus("doom.exe"));
}

TEST(FileOps, RelativeCurrentDirectoryFromTheOneBefore) {
  // Nothing set yet: the host's working folder is the current directory.
  ASSERT_TRUE(QDir().mkpath(C("/Games/Doom/Data")));
  // Goes through Qt and not SetCurrentDirectory, so the first relative path has only the host's
  // folder to start from.
  ASSERT_TRUE(QDir::setCurrent(C("/Games")));
  // Each row starts where the one before ended: Doom, then data inside it, then two levels up to
  // Games again. The DOS form keeps "data" as typed, while the host folder is Data.
  struct Case {
    const char* dos;
    const char* current;
    const char* host;
  } cases[] = {
      {"Doom", "C:\\Games\\Doom", "/Games/Doom"},
      {"data", "C:\\Games\\Doom\\data", "/Games/Doom/Data"},
      {"..\\..", "C:\\Games", "/Games"},
  };
  for (const Case& t : cases) {
    ASSERT_TRUE(SetCurrentDirectory(t.dos)) << t.dos;
    EXPECT_EQ(GetCurrentDirectory(), QString(t.current)) << t.dos;
    EXPECT_EQ(QDir::currentPath(), C(t.host)) << t.dos;
  }
}
