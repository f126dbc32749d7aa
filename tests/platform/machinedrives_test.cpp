// The machine's own CD-ROM drives in the drive map: optical drives, mounted images,
// their letters and mount points, read from a fake sysfs tree and mount table, and
// from a fake UDisks2 service on a private bus.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>

#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "support/fake_drives.h"
#include "support/test_env.h"

using namespace platform;
using vltest::FakeDrives;

namespace {

// Letter -> device of the detected drives, as one text ("E=/dev/sr0 F=/dev/sr1").
QString DetectedDrives() {
  QStringList out;
  for (const DriveMapping& d : DriveMappings())
    if (d.detected) out << QString(d.letter) + "=" + d.device;
  return out.join(' ');
}

}  // namespace

TEST(MachineDrives, EmptyOpticalDrivesKeepTheirLetterAndADiscIsFoundWhenInserted) {
  ASSERT_TRUE(SetDriveMapping('D', vltest::MakeTempDir("cdfolder"), DRIVE_CDROM));
  FakeDrives machine;
  machine.AddDevice("sr1", "11:1");
  machine.AddDevice("sr0", "11:0");
  machine.AddDevice("vda", "254:0");
  ReloadDriveMap();

  EXPECT_EQ(DetectedDrives(), QString("E=/dev/sr0 F=/dev/sr1"))
      << "after the configured D:, in the order of the device names";
  EXPECT_EQ(LogicalDriveRoots(), (QStringList{"C:\\", "D:\\", "E:\\", "F:\\", "Z:\\"}));
  EXPECT_EQ(GetDriveType("E:\\"), DRIVE_CDROM);
  EXPECT_EQ(GetDriveType("F:"), DRIVE_CDROM);
  DWORD err = 0;
  EXPECT_TRUE(DosToHostPath("F:\\SETUP.EXE", &err).isEmpty());
  EXPECT_EQ(err, DWORD(ERROR_NOT_READY)) << "a drive without a disc";
  EXPECT_FALSE(GetFileStatus("F:\\SETUP.EXE"));
  EXPECT_TRUE(DriveHostRoot('F').isEmpty());

  // A disc goes into the second drive: found without a reload of the map.
  const QString disc = machine.Mount("sr1", "11:1", "iso9660");
  ASSERT_TRUE(vltest::WriteFile(disc + "/Setup.exe", "MZ"));
  EXPECT_EQ(DosToHostPath("F:\\SETUP.EXE"), disc + "/Setup.exe");
  EXPECT_TRUE(GetFileStatus("f:\\setup.exe"));
  EXPECT_EQ(HostToDosPath(disc + "/Setup.exe"), QString("F:\\Setup.exe"));
  EXPECT_EQ(DetectedDrives(), QString("E=/dev/sr0 F=/dev/sr1")) << "no new drive for the disc";

  // Ejected: the drive stays, empty again; its old folder belongs to Z: once more.
  machine.Unmount(disc);
  EXPECT_TRUE(DosToHostPath("F:\\SETUP.EXE", &err).isEmpty());
  EXPECT_EQ(err, DWORD(ERROR_NOT_READY));
  EXPECT_TRUE(HostToDosPath(disc).startsWith("Z:\\"));
  EXPECT_EQ(GetDriveType("F:\\"), DRIVE_CDROM);
}

// The start only looks at drive C:; asking UDisks2 and the sysfs tree for the
// machine's drives waits for the first lookup that can need them.
TEST(MachineDrives, LookupsOfConfiguredDrivesLeaveTheMachinesDrivesUnread) {
  FakeDrives machine;
  ReloadDriveMap();
  EXPECT_FALSE(DriveHostRoot('C').isEmpty());
  EXPECT_EQ(DosToHostPath("C:\\CATALOG.MDB"), DriveHostRoot('C') + "/CATALOG.MDB");
  EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
  // Read only now: a drive plugged in after the load is there without a reload.
  machine.AddDevice("sr0", "11:0");
  EXPECT_EQ(DetectedDrives(), QString("D=/dev/sr0"));
}

TEST(MachineDrives, LettersStayWithTheirDrivesAcrossChangesAndRuns) {
  FakeDrives machine;
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* expected;
  } steps[] = {
      {"two drives", [&] { machine.AddDevice("sr0", "11:0"); machine.AddDevice("sr1", "11:1"); },
       "D=/dev/sr0 E=/dev/sr1"},
      {"the first one unplugged: the second keeps E:",
       [&] { machine.RemoveDevice("sr0"); }, "E=/dev/sr1"},
      {"a new drive does not take the letter of the absent one",
       [&] { machine.AddDevice("sr2", "11:2"); }, "E=/dev/sr1 F=/dev/sr2"},
      {"the first one back on its letter", [&] { machine.AddDevice("sr0", "11:0"); },
       "D=/dev/sr0 E=/dev/sr1 F=/dev/sr2"},
      {"a configured drive takes E:: the drive moves to a free letter",
       [&] { SetDriveMapping('E', vltest::MakeTempDir("cdfolder"), DRIVE_CDROM); },
       "D=/dev/sr0 F=/dev/sr2 G=/dev/sr1"},
      {"the configured drive removed: sr1 keeps its new letter",
       [&] { RemoveDriveMapping('E'); }, "D=/dev/sr0 F=/dev/sr2 G=/dev/sr1"},
  };
  for (const Step& s : steps) {
    s.change();
    ReloadDriveMap();
    EXPECT_EQ(DetectedDrives(), QString(s.expected)) << s.what;
  }
  // Another run: a fresh process reads the letters from the registry store.
  QProcess run;
  run.setProgram(VL_PLATFORM_HELPER);
  run.setArguments({"drives", machine.Root() + "/sys", machine.Root() + "/mountinfo"});
  run.start();
  ASSERT_TRUE(run.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).trimmed(),
            QString("D=/dev/sr0 F=/dev/sr2 G=/dev/sr1"));

  ASSERT_TRUE(SetMediaDetection(false));
  EXPECT_EQ(DetectedDrives(), QString()) << "detection switched off";
}

TEST(MachineDrives, MountedImagesAreCdRomDrivesWhileMounted) {
  FakeDrives machine;
  machine.AddDevice("sr0", "11:0");
  machine.AddDevice("loop0", "7:0", "/home/ann/Images/Game Disc.ISO");
  machine.AddDevice("loop1", "7:1", "/home/ann/disk.img");
  machine.AddDevice("loop2", "7:2", "/home/ann/Images/other.iso");
  ReloadDriveMap();
  EXPECT_EQ(DetectedDrives(), QString("D=/dev/sr0"));

  const QString game = machine.Mount("loop0", "7:0", "iso9660");
  const QString disk = machine.Mount("loop1", "7:1", "ext4");           // not a disc image
  const QString udf = machine.Mount("fuse-disc", "0:61", "udf");        // a disc file system
  const QString other = machine.Mount("loop2", "7:2", "fuse.fuseiso");  // an .iso by name
  ASSERT_TRUE(vltest::WriteFile(game + "/SETUP/GAME.EXE", "MZ"));
  // Found at the first lookup after the mount, without a reload.
  EXPECT_EQ(DosToHostPath("E:\\SETUP\\GAME.EXE"), game + "/SETUP/GAME.EXE");
  EXPECT_EQ(DetectedDrives(), QString("D=/dev/sr0 E=/home/ann/Images/Game Disc.ISO "
                                      "F=/dev/fuse-disc G=/home/ann/Images/other.iso"));
  EXPECT_EQ(DriveHostRoot('F'), udf);
  EXPECT_EQ(DriveHostRoot('G'), other);
  EXPECT_TRUE(HostToDosPath(disk).startsWith("Z:\\"));

  // Unmounted: the image's drive is gone, the others keep their letters.
  machine.Unmount(game);
  EXPECT_EQ(GetDriveType("E:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(DetectedDrives(),
            QString("D=/dev/sr0 F=/dev/fuse-disc G=/home/ann/Images/other.iso"));
  // Mounted again: the same letter.
  machine.Mount("loop0", "7:0", "iso9660");
  EXPECT_EQ(GetDriveType("E:\\"), DRIVE_CDROM);
  EXPECT_EQ(DetectedDrives(), QString("D=/dev/sr0 E=/home/ann/Images/Game Disc.ISO "
                                      "F=/dev/fuse-disc G=/home/ann/Images/other.iso"));
}

TEST(MachineDrives, MountTableLines) {
  const QByteArray mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 11:0 / /media/ann/GAME\\040DISC ro,nosuid shared:20 - iso9660 /dev/sr0 ro\n"
      "41 22 0:45 / /run/user/1000 rw - tmpfs tmpfs rw\n"
      "42 22 11:1 /sub /mnt/part ro master:3 - udf /dev/sr1 ro\n"
      "garbage line\n";
  const std::vector<MountEntry> m = ParseMountInfo(mountinfo);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[1].mountPoint, QString("/media/ann/GAME DISC"));
  EXPECT_EQ(m[1].fsType, QString("iso9660"));
  EXPECT_EQ(m[1].source, QString("/dev/sr0"));
  EXPECT_EQ(m[1].major, 11u);
  EXPECT_EQ(m[1].minor, 0u);
  EXPECT_EQ(m[3].root, QString("/sub"));
  EXPECT_EQ(m[3].minor, 1u);
  EXPECT_EQ(m[2].source, QString("tmpfs"));
}

namespace {

// A private bus with a fake UDisks2 service whose answers come from a state file.
class UDisksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({"--session", "--print-address", "--nofork"});
    m_daemon.start();
    ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon did not start";
    while (!m_daemon.canReadLine()) ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_state = vltest::MakeTempDir("udisks") + "/state.json";
  }
  void TearDown() override {
    if (m_fake.state() != QProcess::NotRunning) {
      m_fake.kill();
      m_fake.waitForFinished(5000);
    }
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
  }
  void WriteState(const QJsonObject& state) {
    ASSERT_TRUE(vltest::WriteFile(m_state, QJsonDocument(state).toJson()));
  }
  void StartFake() {
    m_fake.start(VL_FAKE_UDISKS, {m_address, m_state});
    ASSERT_TRUE(m_fake.waitForStarted(5000));
    while (!m_fake.canReadLine()) ASSERT_TRUE(m_fake.waitForReadyRead(10000)) << "no fake UDisks2";
  }
  static QJsonObject Machine(int delayMs = 0) {
    // sr0 in a DVD drive, sr1 in a drive that reports optical media only, a
    // partition of the DVD drive, the system disk and a loop device.
    QJsonArray blocks{
        QJsonObject{{"name", "sr0"}, {"number", "11:0"}, {"drive", "dvd"}},
        QJsonObject{{"name", "sr1"}, {"number", "11:1"}, {"drive", "cd"}},
        QJsonObject{{"name", "sr0p1"}, {"number", "11:8"}, {"drive", "dvd"}, {"partition", true}},
        QJsonObject{{"name", "vda"}, {"number", "254:0"}, {"drive", "disk"}},
        QJsonObject{{"name", "loop0"}, {"number", "7:0"}, {"loop", "/x.iso"}},
    };
    QJsonArray drives{
        QJsonObject{{"id", "dvd"}, {"optical", false}, {"compat", QJsonArray{"optical_cd", "optical_dvd"}}},
        QJsonObject{{"id", "cd"}, {"optical", true}, {"compat", QJsonArray{}}},
        QJsonObject{{"id", "disk"}, {"optical", false}, {"compat", QJsonArray{}}},
    };
    return {{"delayMs", delayMs}, {"blocks", blocks}, {"drives", drives}};
  }

  QProcess m_daemon, m_fake;
  QString m_address, m_state;
};

}  // namespace

TEST_F(UDisksTest, OpticalDrivesComeFromUDisksWhenItAnswers) {
  WriteState(Machine());
  StartFake();
  FakeDrives machine(m_address);
  machine.AddDevice("sr7", "11:7");  // only in sysfs: not asked while UDisks2 answers
  DriveProbe probe = CurrentDriveProbe();
  bool fromUDisks = false;
  const std::vector<OpticalDrive> drives = ProbeOpticalDrives(probe, &fromUDisks);
  EXPECT_TRUE(fromUDisks);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].name, QString("sr0"));
  EXPECT_EQ(drives[0].devicePath, QString("/dev/sr0"));
  EXPECT_EQ(drives[0].major, 11u);
  EXPECT_EQ(drives[1].name, QString("sr1"));
  EXPECT_EQ(drives[1].minor, 1u);

  ReloadDriveMap();
  EXPECT_EQ(DetectedDrives(), QString("D=/dev/sr0 E=/dev/sr1"));
  // Its disc is found by the device number in the mount table.
  const QString disc = machine.Mount("sr1", "11:1", "udf");
  EXPECT_EQ(DriveHostRoot('E'), disc);
}

TEST_F(UDisksTest, ASlowOrMissingServiceFallsBackToSysfs) {
  FakeDrives machine(m_address);
  machine.AddDevice("sr7", "11:7");
  bool fromUDisks = true;
  // A bus without the service.
  std::vector<OpticalDrive> drives = ProbeOpticalDrives(CurrentDriveProbe(), &fromUDisks);
  EXPECT_FALSE(fromUDisks);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].name, QString("sr7"));
  EXPECT_EQ(drives[0].major, 11u);
  EXPECT_EQ(drives[0].minor, 7u);

  // A service that answers later than the probe waits (500 ms).
  WriteState(Machine(3000));
  StartFake();
  drives = ProbeOpticalDrives(CurrentDriveProbe(), &fromUDisks);
  EXPECT_FALSE(fromUDisks);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].name, QString("sr7"));

  // No bus at all.
  DriveProbe gone = CurrentDriveProbe();
  gone.udisksBus = "unix:path=" + vltest::TestRoot() + "/no-such-bus";
  drives = ProbeOpticalDrives(gone, &fromUDisks);
  EXPECT_FALSE(fromUDisks);
  EXPECT_EQ(drives.size(), 1u);
}
