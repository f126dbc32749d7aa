// The session program's DOSBox configuration from a snapshot of AUTOEXEC.BAT and the
// drive map, and its command line.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/drivemap.h"
#include "support/test_env.h"
#include "vldos/session.h"

using namespace vldos;

namespace {

// Yields the lines after the [autoexec] header up to the end of the configuration, so a section
// written after it would show up in the result and fail the comparison. Without a header the list
// is empty.
QList<QByteArray> AutoexecSection(const QByteArray& config) {
  const qsizetype at = config.indexOf("[autoexec]\n");
  if (at < 0) return {};
  // The header with its newline is 11 bytes, so mid() begins at the first command.
  QList<QByteArray> lines = config.mid(at + 11).split('\n');
  // A final newline makes split() add one empty element: "exit\n" gives "exit" and "". Only that
  // one goes; a further blank line stays visible to the test.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

TEST(VldosConfig, TheSnapshotsLinesAsTheConfigurationReaderTakesThem) {
  struct Case {
    const char* name;
    QByteArray autoexec;
    QList<QByteArray> lines;
  } cases[] = {
      {"CR LF ends", "@ECHO OFF\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n", {"@ECHO OFF", "CALL C:\\VELMORA\\PMGM.BAT"}},
      {"LF ends and no end on the last line", "PATH C:\\DOS\nMOUSE", {"PATH C:\\DOS", "MOUSE"}},
      {"blank lines are left out", "A\r\n\r\n   \r\nB\r\n", {"A", "B"}},
      {"text after an end-of-file mark is not MS-DOS's", "A\r\n\x1a" "B\r\n", {"A"}},
      {"a section, a comment or a variable first would be lost", "[menu]\r\n# x\r\n%COMSPEC% /c x\r\n",
       {"@[menu]", "@# x", "@%COMSPEC% /c x"}},
      {"a lone CR cannot split a line", "ECHO a\rexit\r\n", {"ECHO a exit"}},
  };
  // Lines starting with [, # or % are expected back with an @ in front, which keeps them as
  // commands. In the end-of-file case the literal is split after \x1a because B is a hex digit and
  // would join the escape.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(AutoexecLines(t.autoexec), t.lines);
  }
}

TEST(VldosConfig, MountsThenTheSnapshotThenExitWithoutSound) {
  ConfigInput in;
  in.mounts = {{QLatin1Char('C'), QStringLiteral("/home/u/drive c"), QString()},
               {QLatin1Char('D'), QStringLiteral("/media/cd"), QStringLiteral("cdrom")},
               {QLatin1Char('A'), QStringLiteral("/srv/floppy"), QStringLiteral("floppy")}};
  in.autoexec = "@ECHO OFF\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n";
  // Both runs expect the same commands and sound settings; only the fullscreen line may differ.
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "on the screen");
    in.headless = headless;
    const QByteArray config = BuildDosBoxConfig(in);
    // Comparing the whole list fixes the order too: mounts as given with the letter in lower case,
    // then the snapshot's lines, then exit. C has an empty type and so gets no -t.
    EXPECT_EQ(AutoexecSection(config),
              (QList<QByteArray>{"mount c \"/home/u/drive c\"", "mount d \"/media/cd\" -t cdrom",
                                 "mount a \"/srv/floppy\" -t floppy", "@ECHO OFF", "CALL C:\\VELMORA\\PMGM.BAT",
                                 "exit"}));
    EXPECT_TRUE(config.contains("[mixer]\nnosound=true\n"));
    EXPECT_TRUE(config.contains("sbtype=none"));
    EXPECT_TRUE(config.contains("pcspeaker=false"));
    EXPECT_EQ(config.contains("fullscreen=false"), headless);
  }
}

TEST(VldosConfig, TheDriveMapsCAndItsCdRomAndFloppyLetters) {
  using namespace platform;
  const QString cd = vltest::MakeTempDir(QStringLiteral("cd"));
  const QString floppy = vltest::MakeTempDir(QStringLiteral("floppy"));
  const QString games = vltest::MakeTempDir(QStringLiteral("games"));
  // The list below is compared exactly, so detection is switched off before the mappings are made.
  ASSERT_TRUE(SetMediaDetection(false));
  ASSERT_TRUE(SetDriveMapping('E', cd, DRIVE_CDROM));
  ASSERT_TRUE(SetDriveMapping('A', floppy, DRIVE_REMOVABLE));
  ASSERT_TRUE(SetDriveMapping('G', games, DRIVE_FIXED));  // not a drive of MS-DOS mode
  // The folder "gone" is never created. The mapping itself must still succeed; it is SessionMounts
  // that leaves F out and reports it.
  ASSERT_TRUE(SetDriveMapping('F', QDir(cd).filePath(QStringLiteral("gone")), DRIVE_CDROM));
  ASSERT_TRUE(QDir().mkpath(DriveHostRoot('C')));
  QStringList skipped;
  const QList<Mount> mounts = SessionMounts(&skipped);
  QStringList seen;
  // The three-argument arg() fills all places in one pass, so a % in a path cannot be taken for a
  // place marker. An empty type leaves the trailing space seen in C's expected entry.
  for (const Mount& m : mounts) seen << QStringLiteral("%1 %2 %3").arg(m.letter, m.hostFolder, m.type);
  // The result is in letter order, although E was mapped before A. G appears neither here nor
  // among the skipped, whose single entry is for F.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("A %1 floppy").arg(floppy),
                               QStringLiteral("C %1 ").arg(DriveHostRoot('C')),
                               QStringLiteral("E %1 cdrom").arg(cd)}));
  EXPECT_EQ(skipped.size(), 1) << "a CD-ROM folder that is not there";
}

TEST(VldosArguments, TheCommandLine) {
  struct Case {
    QStringList args;
    bool ok;
    const char* script;
    bool install;
    const char* status;
    const char* restart;
  } cases[] = {
      {{"vldos", "C:\\VELMORA\\PMGM.BAT"}, true, "C:\\VELMORA\\PMGM.BAT", false, "", ""},
      {{"vldos", "--install", "--status", "/run/s", "--restart", "\"Z:\\bin\\vlplay\"", "--", "--odd.bat"},
       true, "--odd.bat", true, "/run/s", "\"Z:\\bin\\vlplay\""},
      {{"vldos"}, false, "", false, "", ""},
      {{"vldos", "--status"}, false, "", false, "", ""},
      {{"vldos", "--fast", "X.BAT"}, false, "", false, "", ""},
      {{"vldos", "A.BAT", "B.BAT"}, false, "", false, "", ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args.join(QLatin1Char(' ')).toStdString());
    // Fresh options for each case, so the empty strings and false in the table check the defaults
    // and nothing carries over.
    Options o;
    QString error;
    ASSERT_EQ(ParseArguments(t.args, &o, &error), t.ok) << error.toStdString();
    // A refused command line only has to give an error text; what it left in the options is not
    // checked.
    if (!t.ok) {
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    EXPECT_EQ(o.gameScript, QString::fromLatin1(t.script));
    EXPECT_EQ(o.installRun, t.install);
    EXPECT_EQ(o.statusFile, QString::fromLatin1(t.status));
    EXPECT_EQ(o.restartCommand, QString::fromLatin1(t.restart));
  }
}

// A title's disc images: the letter is imgmounted from the images (every disc, for
// DOSBox's own swap key) in place of the drive's folder; images that DOSBox cannot
// be given are named; --image takes one letter for all the discs.
TEST(VldosConfig, DiscImagesAreImgmountedAtTheirLetter) {
  using namespace platform;
  const QString cd = vltest::MakeTempDir(QStringLiteral("cd"));
  const QString images = vltest::MakeTempDir(QStringLiteral("images"));
  ASSERT_TRUE(vltest::WriteFile(images + "/disc1.cue", "FILE \"disc1.bin\" BINARY\n"));
  ASSERT_TRUE(vltest::WriteFile(images + "/disc2.iso", "x"));
  // A name that would break the configuration's line: a command of its own after it.
  const QString broken = images + "/x.iso\nmount z .";
  // This file exists, so it can only be refused for the newline in its name, whereas gone.iso is
  // refused for being absent.
  ASSERT_TRUE(vltest::WriteFile(broken, "x"));
  ASSERT_TRUE(SetMediaDetection(false));
  ASSERT_TRUE(SetDriveMapping('D', cd, DRIVE_CDROM));
  ASSERT_TRUE(QDir().mkpath(DriveHostRoot('C')));
  QStringList skipped;
  // The letter is passed in lower case and must still match drive D, coming back as a capital.
  const QList<Mount> mounts = SessionMounts(&skipped, QChar('d'),
                                            {images + "/disc1.cue", images + "/disc2.iso", images + "/gone.iso", broken});
  // C and D, in that order; stopping here on any other count keeps mounts[1] within the list.
  ASSERT_EQ(mounts.size(), 2);
  EXPECT_EQ(mounts[1].letter, QChar('D'));
  EXPECT_EQ(mounts[1].images, QStringList({images + "/disc1.cue", images + "/disc2.iso"}));
  EXPECT_EQ(skipped, QStringList({"D: " + images + "/gone.iso", "D: " + broken}));
  ConfigInput input;
  input.mounts = mounts;
  const QByteArray config = BuildDosBoxConfig(input);
  EXPECT_TRUE(config.contains("imgmount d \"" + QFile::encodeName(images) + "/disc1.cue\" \"" +
                              QFile::encodeName(images) + "/disc2.iso\" -t iso\n"))
      << config.toStdString();
  // The search includes the folder's path because "mount d" alone would also be found inside the
  // imgmount line.
  EXPECT_FALSE(config.contains("mount d \"" + QFile::encodeName(cd)));

  Options o;
  QString error;
  // Each --image takes a letter and a path. "d:" and "D:" count as the same letter, and the images
  // keep the order given.
  ASSERT_TRUE(ParseArguments({"vldos", "--image", "d:", "Z:\\a.cue", "--image", "D:", "Z:\\b.iso", "X.BAT"}, &o, &error))
      << error.toStdString();
  EXPECT_EQ(o.discLetter, QChar('D'));
  EXPECT_EQ(o.discImages, QStringList({"Z:\\a.cue", "Z:\\b.iso"}));
  EXPECT_FALSE(ParseArguments({"vldos", "--image", "D:", "Z:\\a.iso", "--image", "E:", "Z:\\b.iso", "X.BAT"}, &o, &error));
  // X.BAT can serve as the image or as the script but not as both, so the line is one argument
  // short.
  EXPECT_FALSE(ParseArguments({"vldos", "--image", "D:", "X.BAT"}, &o, &error));
}
