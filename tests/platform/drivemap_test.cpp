#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "platform/drivemap.h"
#include "support/test_env.h"

using namespace platform;

TEST(DriveMap, DefaultDrivesCAndZ) {
  const QString c = DriveHostRoot('C');
  EXPECT_TRUE(c.endsWith("/playmoor/drive_c"));
  EXPECT_TRUE(QFileInfo(c).isDir());
  EXPECT_EQ(DriveHostRoot('Z'), QString("/"));
  EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(DosToHostPath("Z:\\etc\\hostname"), QString("/etc/hostname"));
  EXPECT_EQ(HostToDosPath(c + "/Velmora/Data"), QString("C:\\Velmora\\Data"));
  EXPECT_EQ(HostToDosPath("/usr/bin"), QString("Z:\\usr\\bin"));
}

TEST(DriveMap, CaseInsensitiveComponents) {
  const QString c = DriveHostRoot('C');
  ASSERT_TRUE(vltest::WriteFile(c + "/Velmora/Data/vlplay.mdb", "x"));
  EXPECT_EQ(DosToHostPath("C:\\Velmora\\Data\\vlplay.mdb"), c + "/Velmora/Data/vlplay.mdb");
  EXPECT_EQ(DosToHostPath("C:\\VELMORA\\DATA\\VLPLAY.MDB"), c + "/Velmora/Data/vlplay.mdb");
}
