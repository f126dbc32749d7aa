// Disc images checked, mounted through FUSE at a drive letter and put away again,
// and what a process that was killed left behind cleaned up, on real images.
#include "platform/discimage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "support/disc_images.h"
#include "support/qstring_print.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// Builds small ISO and cue/bin images in fresh folders and checks how they are inspected, mounted
// at a drive letter and put away. A CDiscInsertion owns its mount, so the tests look at the drive,
// the mount table and the journal while it lives and again once it is destroyed. The kernel's own
// mount table is read beside LiveDiscMounts, so the bookkeeping is not its own witness. The last
// test writes journal entries by hand to play a process that died with its disc in.
const QMap<QString, QByteArray> kDisc{{QStringLiteral("SETUP/GAME.EXE"), QByteArray("game on the disc")},
                                      {QStringLiteral("README.TXT"), QByteArray("read me")}};

QString Folder() { return vltest::MakeTempDir(QStringLiteral("images")); }

// A file that cannot be opened reads as empty, so a missing label or game file fails the
// comparison with its expected text.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Searches the whole table as plain text, read afresh at each call. A caller that needs an exact
// field must put the surrounding spaces in the text.
bool MountTableHolds(const QString& what) {
  return QString::fromLocal8Bit(ReadAll(QStringLiteral("/proc/self/mounts"))).contains(what);
}

}  // namespace

TEST(DiscImage, InspectTellsImagesFromWhatIsNot) {
  const QString dir = Folder();
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/good.iso", "HARBOUR_CD", kDisc));
  ASSERT_TRUE(vltest::MakeCueBin(dir + "/mixed.cue", "MIXED_CD", kDisc));
  {
    // ISO 9660 puts its first volume descriptor at byte 16 * 2048 = 32768. These 40000 bytes reach
    // past it, so the file has to be refused for its content and not for being short. The block
    // closes the file, which flushes it before the inspection.
    QFile text(dir + "/notes.iso");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(40000, 'x'));
  }
  QFile::copy(dir + "/good.iso", dir + "/cut.iso");
  // Keeps the front of the image, where the label lies, so the case below expects Truncated
  // together with HARBOUR_CD. An image of 409600 bytes would be cut to 204801.
  ASSERT_TRUE(QFile::resize(dir + "/cut.iso", QFileInfo(dir + "/good.iso").size() / 2 + 1));
  {
    QFile cue(dir + "/lonely.cue");
    ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
    cue.write("FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  }
  struct Case {
    const char* file;
    DiscImageError error;
    QString label;
    // Expected on success too: inspecting mixed.cue must name mixed.bin, not the sheet.
    QString badFile;  // file name the error is about
  };
  const Case cases[] = {
      {"good.iso", DiscImageError::None, "HARBOUR_CD", "good.iso"},
      {"mixed.cue", DiscImageError::None, "MIXED_CD", "mixed.bin"},
      {"mixed.bin", DiscImageError::None, "MIXED_CD", "mixed.bin"},  // a raw image alone
      {"missing.iso", DiscImageError::Missing, "", "missing.iso"},
      {"notes.iso", DiscImageError::NotAnImage, "", "notes.iso"},
      {"cut.iso", DiscImageError::Truncated, "HARBOUR_CD", "cut.iso"},
      {"lonely.cue", DiscImageError::Missing, "", "gone.bin"},
      {"", DiscImageError::Missing, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DiscImageInfo info;
    // An empty name must give an empty path; joined to the folder it would name the folder itself.
    const QString path = *c.file ? dir + "/" + c.file : QString();
    EXPECT_EQ(InspectDiscImage(path, &info), c.error);
    EXPECT_EQ(info.label, c.label);
    EXPECT_EQ(QFileInfo(info.badFile).fileName(), c.badFile);
  }
  DiscImageInfo mixed;
  InspectDiscImage(dir + "/mixed.cue", &mixed);
  EXPECT_TRUE(mixed.cueSheet);
  EXPECT_TRUE(mixed.audioTracks);
  EXPECT_EQ(mixed.sectorSize, 2352);
}

TEST(DiscImage, InsertedAtItsLetterForTheLifeOfTheInsertion) {
  ASSERT_TRUE(SetMediaDetection(false));
  const QString dir = Folder();
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/good.iso", "HARBOUR_CD", kDisc));
  ASSERT_TRUE(vltest::MakeCueBin(dir + "/mixed.cue", "MIXED_CD", kDisc));
  // A folder configured as D: is hidden while the disc is in, and back after.
  const QString folderD = Folder();
  ASSERT_TRUE(SetDriveMapping('D', folderD, DRIVE_FIXED));

  for (const QString& image : {dir + "/good.iso", dir + "/mixed.cue"}) {
    SCOPED_TRACE(image.toStdString());
    // Copied out of the block because the checks after it need both paths once the insertion is
    // gone.
    QString mountPoint, root;
    {
      // Starts as a failure, so the check for None shows that a successful Insert writes it.
      DiscImageError error = DiscImageError::MountFailed;
      // The lower-case letter must reach the same drive that the checks call D.
      auto disc = CDiscInsertion::Insert('d', image, &error);
      ASSERT_EQ(error, DiscImageError::None);
      ASSERT_TRUE(disc);
      mountPoint = disc->MountPoint();
      EXPECT_TRUE(mountPoint.startsWith(DiscMountFolder() + "/"));
      EXPECT_TRUE(MountTableHolds(mountPoint));
      EXPECT_EQ(LiveDiscMounts(), QStringList{mountPoint});
      EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
      root = disc->Root();
      EXPECT_EQ(DriveHostRoot('D'), root);
      EXPECT_EQ(ReadAll(root + "/.windows-label"), image.endsWith("cue") ? "MIXED_CD\n" : "HARBOUR_CD\n")
          << "the label where Wine reads it";
      // The image holds SETUP/GAME.EXE, so this lookup has to ignore case.
      EXPECT_TRUE(GetFileStatus("D:\\setup\\game.exe"));
      EXPECT_EQ(ReadAll(DosToHostPath("D:\\SETUP\\GAME.EXE")), QByteArray("game on the disc"));
      EXPECT_TRUE(LogicalDriveRoots().contains("D:\\")) << "survives a reload";
      EXPECT_EQ(DriveHostRoot('D'), root);
      EXPECT_TRUE(QFileInfo::exists(DiscMountJournalPath()));
    }
    // The closing brace above destroyed the insertion; from here its effects must be undone.
    EXPECT_FALSE(MountTableHolds(mountPoint));
    EXPECT_FALSE(QFileInfo::exists(mountPoint)) << "its folder goes with it";
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(image)) << "the links are removed, not followed";
    EXPECT_FALSE(QFileInfo::exists(DiscMountJournalPath()));
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_FIXED);
    EXPECT_EQ(DriveHostRoot('D'), folderD);
  }
}

TEST(DiscImage, NothingMountedWhenTheImageOrFuseIsNotThere) {
  const QString dir = Folder();
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/good.iso", "HARBOUR_CD", kDisc));
  const DiscImageTools real = CurrentDiscImageTools();
  struct Case {
    const char* name;
    QString image;
    DiscImageTools tools;
    DiscImageError error;
  };
  DiscImageTools noDevice = real, noMounter = real;
  // Each copy differs from the real tools in one field, so a NoFuse result has a single cause.
  noDevice.fuseDevice = dir + "/no-fuse";
  noMounter.mounter = QStringLiteral("no-such-fuse-mounter");
  const Case cases[] = {
      {"missing image", dir + "/none.iso", real, DiscImageError::Missing},
      {"no /dev/fuse", dir + "/good.iso", noDevice, DiscImageError::NoFuse},
      {"no mount program", dir + "/good.iso", noMounter, DiscImageError::NoFuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDiscImageTools(c.tools);
    DiscImageError error = DiscImageError::None;
    EXPECT_FALSE(CDiscInsertion::Insert('D', c.image, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(LiveDiscMounts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DiscMountJournalPath()));
    EXPECT_NE(GetDriveType("D:\\"), DRIVE_CDROM);
  }
  // The tools outlast this test. The loop uses only EXPECT checks, which do not return early, so
  // this restore is reached even when a case fails.
  SetDiscImageTools(real);
}

// A process killed with its disc in leaves a journal entry and a live mount; the next
// clean-up takes both away, and leaves a live process's mount alone.
TEST(DiscImage, CleanUpRemovesWhatAKilledProcessLeft) {
  const QString dir = Folder();
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/good.iso", "HARBOUR_CD", kDisc));
  // Comes first because it creates the journal that is read and extended below.
  auto live = CDiscInsertion::Insert('E', dir + "/good.iso", nullptr);
  ASSERT_TRUE(live);

  // The leftover: a mount of a process that has ended, as its journal entry says.
  const pid_t deadPid = ::fork();
  // _exit keeps the child from running the test program's exit handlers or flushing its copied
  // output buffers. The parent then reaps it, since a zombie would still hold the pid.
  if (deadPid == 0) ::_exit(0);
  ASSERT_GT(deadPid, 0);
  ::waitpid(deadPid, nullptr, 0);
  const QString leftover = DiscMountFolder() + "/D-leftover";
  ASSERT_TRUE(QDir().mkpath(leftover));
  // Mounted directly, so no insertion object in this process owns it and only the clean-up can
  // take it away.
  ASSERT_EQ(QProcess::execute("fuseiso", {"-n", dir + "/good.iso", leftover}), 0);
  ASSERT_TRUE(MountTableHolds(leftover));
  QFile journal(DiscMountJournalPath());
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
  QJsonObject root = QJsonDocument::fromJson(journal.readAll()).object();
  journal.close();
  QJsonArray mounts = root["mounts"].toArray();
  ASSERT_EQ(mounts.size(), 1);
  mounts.append(QJsonObject{{"mountPoint", leftover}, {"image", dir + "/good.iso"},
                            {"pid", double(deadPid)}, {"processStart", "1"}});
  // An entry that names a folder not of ours is never unmounted.
  mounts.append(QJsonObject{{"mountPoint", "/proc"}, {"image", "x"}, {"pid", 1.0}, {"processStart", "1"}});
  // toArray gave a copy, so the extended array has to be put back into the root object.
  root["mounts"] = mounts;
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
  journal.write(QJsonDocument(root).toJson());
  // Closing flushes the entries to disk before the clean-up looks at the journal.
  journal.close();

  // Of three entries, the live E: mount stays and /proc is refused, which leaves one removal to
  // count.
  EXPECT_EQ(CleanUpDiscMounts(), 1);
  EXPECT_FALSE(MountTableHolds(leftover));
  EXPECT_FALSE(QFileInfo::exists(leftover));
  EXPECT_EQ(LiveDiscMounts(), QStringList{live->MountPoint()});
  EXPECT_TRUE(GetFileStatus("E:\\README.TXT"));
  live.reset();
  EXPECT_TRUE(LiveDiscMounts().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(DiscMountJournalPath()));
  // The spaces match /proc as a whole field, so a mount below it, such as
  // /proc/sys/fs/binfmt_misc, cannot satisfy the check.
  EXPECT_TRUE(MountTableHolds(" /proc "));
}
