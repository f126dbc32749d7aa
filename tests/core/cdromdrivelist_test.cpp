/*
 * Checks which drive letters the CD-ROM list holds and how Locate turns a stored program path into
 * one that exists. Temporary folders play the drives: the tests put files in through host paths,
 * then look them up by DOS path. Each test arranges the drives before it constructs the list.
 * Locate rewrites the caller's string on a hit and leaves it as it was on a miss.
 */
#include "core/cdromdrivelist.h"

#include <gtest/gtest.h>

#include "platform/drivemap.h"
#include "support/fake_drives.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// Folders stand in for CD-ROM drives D: and F:; A: is a floppy, not a CD-ROM.
struct TwoDrives {
  QString d = vltest::MakeTempDir("cd-d");
  QString f = vltest::MakeTempDir("cd-f");
  TwoDrives() {
    // With detection on, drives of the machine running the test could add letters and upset the
    // exact counts.
    SetMediaDetection(false);
    SetDriveMapping('A', vltest::MakeTempDir("floppy"), DRIVE_REMOVABLE);
    // F: is mapped before D:, so a list that kept the order of mapping would fail the D:, F: order
    // the tests expect.
    SetDriveMapping('F', f, DRIVE_CDROM);
    SetDriveMapping('D', d, DRIVE_CDROM);
  }
};

}  // namespace

TEST(CCDRomDriveList, CdRomDrivesInDriveOrder) {
  TwoDrives drives;
  CCDRomDriveList list;
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetDrive(0), QString("D:"));
  EXPECT_EQ(list.GetDrive(1), QString("F:"));
  // QString() equals any empty string, so these checks accept an empty result whether or not it is
  // null.
  EXPECT_EQ(list.GetDrive(2), QString()) << "index equal to the count";
  EXPECT_EQ(list.GetDrive(-1), QString());
}

TEST(CCDRomDriveList, LocateFindsTheFileAsStoredOrOnACdRom) {
  TwoDrives drives;
  ASSERT_TRUE(vltest::WriteFile(drives.f + "/SETUP/GAME.EXE", "f"));
  ASSERT_TRUE(vltest::WriteFile(drives.d + "/BOTH/GAME.EXE", "d"));
  ASSERT_TRUE(vltest::WriteFile(drives.f + "/BOTH/GAME.EXE", "f"));
  ASSERT_TRUE(vltest::WriteFile(DriveHostRoot('C') + "/Games/Local/RUN.EXE", "c"));
  CCDRomDriveList list;
  struct Case {
    const char* path;
    BOOL found;
    const char* after;
  } cases[] = {
      {"E:\\SETUP\\GAME.EXE", TRUE, "F:\\SETUP\\GAME.EXE"},              // only on F:
      {"E:\\BOTH\\GAME.EXE", TRUE, "D:\\BOTH\\GAME.EXE"},                // on both: D: first
      {"e:\\setup\\game.exe", TRUE, "F:\\setup\\game.exe"},              // names without case
      {"E:\\SETUP", TRUE, "F:\\SETUP"},                                  // a folder counts
      {"\\SETUP\\GAME.EXE", TRUE, "F:\\SETUP\\GAME.EXE"},                // no drive: the whole path
      {"E:SETUP\\GAME.EXE", TRUE, "F:\\SETUP\\GAME.EXE"},              // drive-relative: from the root
      {"C:\\Games\\Local\\RUN.EXE", TRUE, "C:\\Games\\Local\\RUN.EXE"},  // as stored
      {"E:\\NOWHERE\\GAME.EXE", FALSE, "E:\\NOWHERE\\GAME.EXE"},
  };
  // Locate may change its argument, so each case works on its own copy. E:\BOTH\GAME.EXE does not
  // exist as stored; D: comes first in the list and has it, so only the letter changes.
  for (const Case& t : cases) {
    QString path = t.path;
    EXPECT_EQ(list.Locate(path), t.found) << t.path;
    EXPECT_EQ(path, QString(t.after)) << t.path;
  }
}

TEST(CCDRomDriveList, NoCdRomDrive) {
  SetMediaDetection(false);
  ASSERT_TRUE(vltest::WriteFile(DriveHostRoot('C') + "/X.EXE", "c"));
  CCDRomDriveList list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetDrive(0), QString());
  QString stored = "C:\\X.EXE", missing = "D:\\X.EXE";
  EXPECT_TRUE(list.Locate(stored));
  EXPECT_FALSE(list.Locate(missing));
  EXPECT_EQ(missing, QString("D:\\X.EXE"));
}

TEST(CCDRomDriveList, TheMachinesDrivesOnTheLettersOfTheDriveMapEvenWhileEmpty) {
  SetDriveMapping('D', vltest::MakeTempDir("cd-d"), DRIVE_CDROM);
  vltest::FakeDrives machine;
  // sr0 has no disc yet still takes E:, the next letter after the mapped D:, and the mounted loop3
  // takes F:.
  machine.AddDevice("sr0", "11:0");
  machine.AddDevice("loop3", "7:3", "/images/game.iso");
  const QString image = machine.Mount("loop3", "7:3", "iso9660");
  ReloadDriveMap();
  CCDRomDriveList list;  // made while the optical drive is empty
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetDrive(0), QString("D:"));
  EXPECT_EQ(list.GetDrive(1), QString("E:"));
  EXPECT_EQ(list.GetDrive(2), QString("F:"));
  EXPECT_EQ(DriveHostRoot('F'), image);

  // The disc goes in later: the list made before finds the program on it.
  QString path = "G:\\SETUP\\GAME.EXE";
  EXPECT_FALSE(list.Locate(path));
  // Neither the drive map nor the list is reloaded after this mount, so Locate has to look at the
  // disc when it is called.
  const QString disc = machine.Mount("sr0", "11:0", "iso9660");
  ASSERT_TRUE(vltest::WriteFile(disc + "/SETUP/GAME.EXE", "MZ"));
  EXPECT_TRUE(list.Locate(path));
  EXPECT_EQ(path, QString("E:\\SETUP\\GAME.EXE"));
}
