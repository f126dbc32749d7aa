/*
 * Tests how DOS paths and host paths are turned into each other through a map of drive letters to
 * host folders. C: is a folder under the user's data directory, Z: is the host's root, and other
 * letters are set by the tests. The map and the current directory are state of the whole process,
 * so tests that depend on the set of drives turn media detection off first. Files are made through
 * host paths and then looked up through DOS paths, which shows how names are matched.
 */
#include "platform/drivemap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/fileops.h"
#include "support/test_env.h"

using namespace platform;

namespace {
// Drives that do not depend on what the test machine has mounted.
void NoMedia() { ASSERT_TRUE(SetMediaDetection(false)); }
}  // namespace

TEST(DriveMap, DefaultDrivesAndHostPathsBack) {
  NoMedia();
  const QString c = DriveHostRoot('C');
  // The expected path is cleaned as well, so that a doubled or trailing slash in the variable
  // makes no difference.
  EXPECT_EQ(c, QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME") + "/playmoor/drive_c"));
  EXPECT_TRUE(QFileInfo(c).isDir()) << "made on first use";
  EXPECT_EQ(DriveHostRoot('Z'), QString("/"));
  EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType("c:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType("Q:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(DosToHostPath("Z:\\etc\\hostname"), QString("/etc/hostname"));
  EXPECT_EQ(DosToHostPath("C:\\"), c);
  EXPECT_EQ(HostToDosPath(c), QString("C:\\"));
  EXPECT_EQ(HostToDosPath(c + "/Velmora/Data"), QString("C:\\Velmora\\Data"));
  // A root matches only at the end of a path component. Here the text after C:'s root goes on with
  // "_other", so the path falls to Z:, whose root holds everything.
  EXPECT_TRUE(HostToDosPath(c + "_other/x").startsWith("Z:\\"))
      << "a folder that merely starts like C:'s root is not on C:";
  EXPECT_EQ(HostToDosPath("/usr/bin"), QString("Z:\\usr\\bin"));
}

TEST(DriveMap, ComponentsMatchWithoutRegardToCaseExactFirst) {
  const QString c = DriveHostRoot('C');
  ASSERT_TRUE(vltest::WriteFile(c + "/Velmora/Data/vlplay.mdb", "db"));
  // Two names that differ only in case, which needs a case-sensitive file system below the data
  // directory. Upper case sorts before lower case, so README is the first of the two.
  ASSERT_TRUE(vltest::WriteFile(c + "/Twins/readme", "lower"));
  ASSERT_TRUE(vltest::WriteFile(c + "/Twins/README", "upper"));
  struct Case {
    const char* dos;
    QString host;
  } cases[] = {
      {"C:\\Velmora\\Data\\vlplay.mdb", c + "/Velmora/Data/vlplay.mdb"},
      {"C:\\VELMORA\\DATA\\VLPLAY.MDB", c + "/Velmora/Data/vlplay.mdb"},
      {"c:/velmora/data/Vlplay.Mdb", c + "/Velmora/Data/vlplay.mdb"},
      {"C:\\twins\\README", c + "/Twins/README"},
      {"C:\\twins\\readme", c + "/Twins/readme"},
      {"C:\\TWINS\\ReadMe", c + "/Twins/README"},  // no exact name: first in sorted order
      // Missing parts keep their spelling, below the part that exists.
      {"C:\\VELMORA\\New\\File.TXT", c + "/Velmora/New/File.TXT"},
      {"C:\\Velmora\\.\\Data\\..\\Data\\VLPLAY.MDB", c + "/Velmora/Data/vlplay.mdb"},
  };
  for (const Case& t : cases) {
    // Starts at a value other than ERROR_SUCCESS, to show that a successful call sets it too.
    DWORD err = 99;
    EXPECT_EQ(DosToHostPath(t.dos, &err), t.host) << t.dos;
    EXPECT_EQ(err, DWORD(ERROR_SUCCESS)) << t.dos;
  }
  // A folder that appears after a lookup is found: the cached scan notices the change.
  EXPECT_EQ(DosToHostPath("C:\\LATER\\X"), c + "/LATER/X");
  ASSERT_TRUE(QDir().mkpath(c + "/later"));
  EXPECT_EQ(DosToHostPath("C:\\LATER\\X"), c + "/later/X");
  // Even when the folder's time did not move, as when the change falls within the
  // same tick of a coarse file-system clock.
  struct stat before;
  // The order counts: take the folder's times, let a lookup scan it, add the new folder, then put
  // the old times back. Without the lookup in between there would be no stale scan to notice.
  ASSERT_EQ(::stat(QFile::encodeName(c).constData(), &before), 0);
  EXPECT_EQ(DosToHostPath("C:\\LAST\\X"), c + "/LAST/X");
  ASSERT_TRUE(QDir().mkpath(c + "/last"));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // This resets only the access and modification times. The change time cannot be set this way and
  // still moves.
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(c).constData(), times, 0), 0);
  EXPECT_EQ(DosToHostPath("C:\\LAST\\X"), c + "/last/X");
}

TEST(DriveMap, BadPathsGiveAnErrorAndNoPath) {
  struct Case {
    const char* dos;
    DWORD error;
  } cases[] = {
      {"Q:\\GAME.EXE", ERROR_INVALID_DRIVE},
      {"C:\\..\\etc\\passwd", ERROR_BAD_PATHNAME},
      {"C:\\Velmora\\..\\..\\x", ERROR_BAD_PATHNAME},
      {"C:..", ERROR_BAD_PATHNAME},
      {"", ERROR_BAD_PATHNAME},
      {"C:\\a<b", ERROR_INVALID_NAME},
      {"C:\\dir\\x:y", ERROR_INVALID_NAME},
      {"C:\\what?", ERROR_INVALID_NAME},
  };
  for (const Case& t : cases) {
    DWORD err = 0;
    EXPECT_TRUE(DosToHostPath(t.dos, &err).isEmpty()) << t.dos;
    EXPECT_EQ(err, t.error) << t.dos;
  }
  // One level down and one up ends at the root, which is allowed.
  EXPECT_EQ(DosToHostPath("C:\\Velmora\\..\\x"), DriveHostRoot('C') + "/x");
}

TEST(DriveMap, RelativePathsFollowTheCurrentDirectory) {
  NoMedia();
  const QString c = DriveHostRoot('C');
  const QString d = vltest::MakeTempDir("cd");
  ASSERT_TRUE(SetDriveMapping('D', d, DRIVE_CDROM));
  ASSERT_TRUE(QDir().mkpath(c + "/Games/Sub"));
  // The DOS form of the current directory keeps the caller's spelling, apart from the drive
  // letter, while the host process moves to the folder as it is really spelled.
  ASSERT_TRUE(SetCurrentDirectory("c:\\GAMES\\sub"));
  EXPECT_EQ(GetCurrentDirectory(), QString("C:\\GAMES\\sub"));
  EXPECT_EQ(QDir::currentPath(), c + "/Games/Sub");
  struct Case {
    const char* dos;
    // The full name is worked out from the DOS spelling, so it says GAMES; the host path has the
    // real Games.
    QString full;
    QString host;
  } cases[] = {
      {"x.exe", "C:\\GAMES\\sub\\x.exe", c + "/Games/Sub/x.exe"},
      {"..\\y", "C:\\GAMES\\y", c + "/Games/y"},
      {"\\z", "C:\\z", c + "/z"},
      {"C:w", "C:\\GAMES\\sub\\w", c + "/Games/Sub/w"},
      {"D:setup", "D:\\setup", d + "/setup"},  // another drive: from its root
  };
  for (const Case& t : cases) {
    EXPECT_EQ(GetFullPathName(t.dos), t.full) << t.dos;
    EXPECT_EQ(DosToHostPath(t.dos), t.host) << t.dos;
  }
  DWORD err = 0;
  // The current directory is two levels deep, so the third ".." would leave the drive.
  EXPECT_TRUE(DosToHostPath("..\\..\\..\\x", &err).isEmpty());
  EXPECT_EQ(err, DWORD(ERROR_BAD_PATHNAME));
}

TEST(DriveMap, ConfiguredDrivesInTheLogicalDriveList) {
  NoMedia();
  const QString c = DriveHostRoot('C');
  const QString a = vltest::MakeTempDir("floppy");
  // A path in here lies below two roots, and the longer one has to win: SETUP in it is D:\SETUP
  // and not C:\cdroms\one\SETUP.
  const QString d = c + "/cdroms/one";  // inside C:'s folder: D: is the longer root
  const QString f = vltest::MakeTempDir("cd2");
  ASSERT_TRUE(SetDriveMapping('A', a, DRIVE_REMOVABLE));
  ASSERT_TRUE(SetDriveMapping('d', d, DRIVE_CDROM));
  ASSERT_TRUE(SetDriveMapping('F', f, DRIVE_CDROM));
  // A mapping needs an absolute host folder and a letter for the drive.
  EXPECT_FALSE(SetDriveMapping('G', "relative/path", DRIVE_CDROM));
  EXPECT_FALSE(SetDriveMapping('1', f, DRIVE_CDROM));

  char buf[129];
  std::memset(buf, 'x', sizeof buf);
  // Five roots of four bytes each, their zeros included, make 20; the literal's own zero is the
  // 21st.
  const char expected[] = "A:\\\0C:\\\0D:\\\0F:\\\0Z:\\\0";  // and the final zero
  // On success the count leaves out the final zero, so it is 20. A buffer that is too small gets
  // the size needed with that zero, 21, as the check on the small buffer shows.
  ASSERT_EQ(GetLogicalDriveStrings(sizeof buf, buf), DWORD(sizeof expected - 1));
  EXPECT_EQ(std::memcmp(buf, expected, sizeof expected), 0);
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(GetLogicalDriveStrings(sizeof small, small), DWORD(sizeof expected));
  EXPECT_EQ(small[0], 'x') << "too small a buffer stays untouched";

  EXPECT_EQ(GetDriveType("A:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
  // Only the drive counts; the rest of the path need not exist.
  EXPECT_EQ(GetDriveType("F:\\SETUP\\GAME.EXE"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveType("E:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(HostToDosPath(d + "/SETUP"), QString("D:\\SETUP"));

  // Kept in the registry store: a fresh read of the map has them.
  ReloadDriveMap();
  EXPECT_EQ(DriveHostRoot('F'), f);
  ASSERT_TRUE(RemoveDriveMapping('F'));
  EXPECT_EQ(GetDriveType("F:\\"), DRIVE_NO_ROOT_DIR);
  // The roots come in letter order, and removing F: leaves the other mappings alone.
  EXPECT_EQ(LogicalDriveRoots(), (QStringList{"A:\\", "C:\\", "D:\\", "Z:\\"}));
}
