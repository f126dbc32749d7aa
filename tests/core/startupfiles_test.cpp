// The start-up files of drive C: always come back: recovery after a swap stopped at
// any step, a copy back that fails, a file changed by someone else, leftovers of an
// earlier swap before a new one.
#include "core/startupfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>

#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "support/small_disk.h"
#include "support/stop_at_step.h"
#include "support/test_env.h"

using namespace platform;
using namespace vlplay::startup;

namespace {

constexpr DWORD kRHS = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Host path of a file on drive C:, for helpers that work on host files; the rest must begin with a
// slash. The DOS-style calls take DOS names instead.
QString C(const QString& rest) { return DriveHostRoot('C') + rest; }
QString L(const char* s) { return QString::fromLatin1(s); }

const QByteArray kOrigAutoexec = "@ECHO OFF\r\nPATH C:\\DOS;C:\\WINDOWS\r\n";
const QByteArray kOrigConfig = "FILES=40\r\nBUFFERS=20\r\n";
const QByteArray kOrigMsdos = "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\n";
const QByteArray kGameAutoexec = "@ECHO OFF\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n";
const QByteArray kGameConfig = "FILES=20\r\nDEVICE=C:\\DOS\\EMM386.EXE\r\n";

// The result of ReadDosFile is dropped, so a failed read shows only as contents that do not match.
QByteArray Read(const char* dos) {
  QByteArray data;
  ReadDosFile(L(dos), &data);
  return data;
}

bool Exists(const char* dos) { return GetFileStatus(L(dos)); }

struct StartupFiles : ::testing::Test {
  void SetUp() override {
    // Some tests call SetUp again on a used drive, where MSDOS.SYS may be read-only and would
    // refuse the write below.
    for (const StartupFile& f : kStartupFiles)
      if (GetFileStatus(L(f.live))) SetFileAttributes(L(f.live), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.BAT"), kOrigAutoexec));
    ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.SYS"), kOrigConfig));
    ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), kOrigMsdos));
    SetFileAttributes(L(kMsdos.live), kRHS);  // hidden and system need extended attributes
    // Notes whether the host file system kept all three attributes; if not, ExpectOriginals asks
    // only for read-only.
    attributesKept = (GetFileAttributes(L(kMsdos.live)) & kRHS) == kRHS;
  }

  // The swap as the launcher makes it, one step at a time; stops after `steps`.
  void Swap(int steps) {
    int done = 0;
    // Skipped steps are counted too. With steps = 3 the calls numbered 0, 1 and 2 run and the rest
    // do nothing, which leaves the new AUTOEXEC.BAT recorded but not yet written.
    auto step = [&](const std::function<void()>& f) {
      if (done++ < steps) f();
    };
    step([] { SetFileAttributes(L(kMsdos.live), FILE_ATTRIBUTE_NORMAL); });
    step([] { ASSERT_TRUE(BackupStartupFiles()); });
    // Each new content is recorded before it is written. In the other order, a stop between the
    // two would leave a live file the journal does not know, and recovery would take it for
    // someone else's edit and leave it in place.
    step([] { ASSERT_TRUE(RecordSwappedIn(L(kAutoexec.live), kGameAutoexec)); });
    step([] { ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.BAT"), kGameAutoexec)); });
    step([] { ASSERT_TRUE(RecordSwappedIn(L(kConfig.live), kGameConfig)); });
    step([] { ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.SYS"), kGameConfig)); });
    step([] { ASSERT_TRUE(RecordSwappedIn(L(kMsdos.live), kOrigMsdos + "Logo=0\r\n")); });
    step([] { ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), kOrigMsdos + "Logo=0\r\n")); });
  }
  // Must equal the number of step calls in Swap; if it is too low, the last steps are never run
  // and a full swap ends early.
  static constexpr int kAllSteps = 8;

  // checkAttributes: MSDOS.SYS was made ordinary by a swap that got as far as its
  // backups, so recovery puts its attributes back.
  void ExpectOriginals(bool checkAttributes = true) {
    EXPECT_EQ(Read(kAutoexec.live), kOrigAutoexec);
    EXPECT_EQ(Read(kConfig.live), kOrigConfig);
    EXPECT_EQ(Read(kMsdos.live), kOrigMsdos);
    // A complete recovery leaves neither backups nor journal behind, since a later run would act
    // on them.
    for (const StartupFile& f : kStartupFiles) EXPECT_FALSE(Exists(f.backup)) << f.backup;
    EXPECT_FALSE(CStartupJournal::Exists());
    const DWORD want = attributesKept ? kRHS : FILE_ATTRIBUTE_READONLY;
    if (checkAttributes) {
      EXPECT_EQ(GetFileAttributes(L(kMsdos.live)) & want, want) << "MSDOS.SYS read-only, hidden, system";
    }
  }

  // What drive C: and the journal's folder hold, temporaries included.
  static QStringList Listing() {
    QStringList names;
    for (const QString& dir : {DriveHostRoot('C'), QFileInfo(CStartupJournal::Path()).absolutePath()})
      for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names << dir + "/" + name;
    return names;
  }

  bool attributesKept = false;
};

}  // namespace

// The recovery itself killed before each of its changes to the file system: the
// next one finishes the work, and what the stopped one left half made goes.
TEST_F(StartupFiles, ARecoveryKilledAtAnyStepIsFinishedByTheNext) {
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE(step);
    SetUp();
    CStartupJournal::Remove();
    const QStringList before = Listing();
    Swap(kAllSteps);
    if (!vltest::StoppedAtStep(step, [] { RecoverStartupFiles(); })) break;
    EXPECT_TRUE(RecoverStartupFiles().Clean());
    ExpectOriginals();
    EXPECT_EQ(Listing(), before);
  }
  EXPECT_GT(step, 6) << "every file put back is a step";
}

// C: on a real small file system. Full, the backups still go back (a move needs no
// room); a text that has to be written from the journal cannot be, and everything
// stays for the next try. Read-only, nothing changes and the recovery says so.
TEST_F(StartupFiles, RecoveryOnAFullOrReadOnlyDisk) {
  struct Case {
    const char* name;
    bool readOnly;
    bool backupsGone;  // a batch that deleted them before it copied them back
    bool clean;
  } cases[] = {
      {"full, backups there", false, false, true},
      {"full, only the journal", false, true, false},
      {"read-only", true, false, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    vltest::SmallDisk disk(DriveHostRoot('C'));
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot().toStdString();
    SetUp();
    Swap(kAllSteps);
    if (t.backupsGone)
      for (const StartupFile& f : kStartupFiles) {
        SetFileAttributes(L(f.backup), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(DeleteFile(L(f.backup)));
      }
    QMap<QString, QByteArray> files;
    for (const QString& name : disk.Files()) files[name] = vltest::ReadFile(C("/" + name));
    ASSERT_TRUE(t.readOnly ? disk.SetReadOnly(true) : disk.Fill());

    const RecoveryResult r = RecoverStartupFiles();
    EXPECT_EQ(r.Clean(), t.clean) << r.kept.join(' ').toStdString();
    if (t.clean) {
      ExpectOriginals();
    } else {
      QMap<QString, QByteArray> now;
      for (const QString& name : disk.Files()) now[name] = vltest::ReadFile(C("/" + name));
      EXPECT_EQ(now, files) << "every file as it was, byte for byte";
      EXPECT_TRUE(CStartupJournal::Exists());
    }
    disk.SetReadOnly(false);
    disk.Empty();
    EXPECT_TRUE(RecoverStartupFiles().Clean()) << "with room again";
    ExpectOriginals();
    CStartupJournal::Remove();
  }
}

TEST_F(StartupFiles, RecoveryAfterASwapStoppedAtAnyStep) {
  for (int steps = 0; steps <= kAllSteps; ++steps) {
    SCOPED_TRACE(steps);
    // The framework runs SetUp once per test, so each further pass has to restore the originals
    // itself.
    SetUp();
    Swap(steps);
    const RecoveryResult r = RecoverStartupFiles();
    EXPECT_TRUE(r.Clean()) << r.kept.join(' ').toStdString();
    // After step 1 alone MSDOS.SYS has lost its attributes but no backup has been made, so
    // recovery has nothing that tells it to put them back. With 0 steps they were never touched.
    ExpectOriginals(steps == 0 || steps >= 2);
  }
}

TEST_F(StartupFiles, JournalLivesOutsideDriveC) {
  Swap(kAllSteps);
  const QString journal = CStartupJournal::Path();
  EXPECT_TRUE(QFile::exists(journal));
  EXPECT_TRUE(journal.startsWith(qEnvironmentVariable("XDG_STATE_HOME") + "/playmoor/")) << journal.toStdString();
  // The slash after the root keeps a sibling folder whose name merely begins like the root's from
  // counting as inside it.
  EXPECT_FALSE(QDir::cleanPath(journal).startsWith(QDir::cleanPath(DriveHostRoot('C')) + "/"));
  CStartupJournal j;
  ASSERT_TRUE(j.Load());
  ASSERT_NE(j.Find(L(kConfig.live)), nullptr);
  EXPECT_EQ(j.Find(L(kConfig.live))->original, kOrigConfig);
  EXPECT_TRUE(j.Find(L(kConfig.live))->swapped.contains(kGameConfig));
}

TEST_F(StartupFiles, ABatchThatDeletedTheBackupsTooEarlyIsMadeGoodFromTheJournal) {
  Swap(kAllSteps);
  for (const StartupFile& f : kStartupFiles) {
    // A read-only backup could not be deleted. Once all are gone, the live files hold the swapped
    // contents and the journal has the only originals.
    SetFileAttributes(L(f.backup), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(DeleteFile(L(f.backup)));
  }
  EXPECT_TRUE(RecoverStartupFiles().Clean());
  ExpectOriginals();
}

TEST_F(StartupFiles, ACopyBackThatFailsKeepsItsBackupUntilItCanBeDone) {
  Swap(kAllSteps);
  // A folder in the way of the live CONFIG.SYS.
  ASSERT_TRUE(QFile::remove(C("/CONFIG.SYS")));
  // The folder has a child, so removing it as an empty folder would not clear the way either.
  ASSERT_TRUE(QDir().mkpath(C("/CONFIG.SYS/in-the-way")));
  RecoveryResult r = RecoverStartupFiles();
  EXPECT_EQ(r.kept, QStringList{L(kConfig.backup)});
  EXPECT_EQ(Read(kConfig.backup), kOrigConfig) << "the only copy of the original is kept";
  EXPECT_EQ(Read(kAutoexec.live), kOrigAutoexec) << "the others come back regardless";
  EXPECT_EQ(Read(kMsdos.live), kOrigMsdos);
  EXPECT_FALSE(Exists(kAutoexec.backup));
  EXPECT_TRUE(CStartupJournal::Exists()) << "the journal stays while a backup is left";
  ASSERT_TRUE(QDir(C("/CONFIG.SYS")).removeRecursively());
  // CONFIG.SYS does not exist at this point; the second recovery has to create it from the kept
  // backup.
  r = RecoverStartupFiles();
  EXPECT_TRUE(r.Clean());
  ExpectOriginals();
}

TEST_F(StartupFiles, AFileChangedSinceTheSwapIsLeftAloneWithItsBackup) {
  Swap(kAllSteps);
  // Matches neither the original nor the recorded swapped contents, so recovery cannot take the
  // file for the swap's own.
  const QByteArray edited = "FILES=99\r\n";
  ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.SYS"), edited));
  const RecoveryResult r = RecoverStartupFiles();
  EXPECT_EQ(r.kept, QStringList{L(kConfig.backup)});
  EXPECT_EQ(Read(kConfig.live), edited);
  EXPECT_EQ(Read(kConfig.backup), kOrigConfig);
  EXPECT_EQ(Read(kAutoexec.live), kOrigAutoexec);
  // A new swap refuses rather than back up over the only copy of the original.
  EXPECT_FALSE(BackupStartupFiles());
  EXPECT_EQ(Read(kConfig.backup), kOrigConfig);
}

TEST_F(StartupFiles, BackupsWithoutAJournalArePutBackAsTheBatchWould) {
  // With no journal there are no recorded contents to compare the live file with, so the backup
  // simply wins. MSDOS.SYS has no backup here, and that must not count as a failure.
  ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.VPM"), kOrigAutoexec));
  ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.BAT"), kGameAutoexec));
  ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.VPM"), kOrigConfig));
  EXPECT_TRUE(RecoverStartupFiles().Clean());
  EXPECT_EQ(Read(kAutoexec.live), kOrigAutoexec);
  EXPECT_EQ(Read(kConfig.live), kOrigConfig);
  EXPECT_FALSE(Exists(kAutoexec.backup));
  EXPECT_FALSE(Exists(kConfig.backup));
}

TEST_F(StartupFiles, ANewSwapAfterAnInterruptedOneBacksUpTheOriginals) {
  Swap(kAllSteps);  // never put back
  // The live files still hold the game's contents here. Copying them straight away would overwrite
  // the backups of the originals, so the call has to recover before it backs up.
  ASSERT_TRUE(BackupStartupFiles());
  EXPECT_EQ(Read(kAutoexec.backup), kOrigAutoexec);
  EXPECT_EQ(Read(kConfig.backup), kOrigConfig);
  EXPECT_EQ(Read(kMsdos.backup), kOrigMsdos);
  EXPECT_EQ(Read(kAutoexec.live), kOrigAutoexec) << "recovered first";
}

TEST_F(StartupFiles, AFailedBackupRemovesOnlyTheBackupsItMade) {
  // The list names the backups finished before the failure. Files are taken in the order AUTOEXEC,
  // CONFIG, MSDOS, so an obstacle at MSDOS.VPM comes after two backups, and both must be gone
  // again.
  struct Case {
    const char* name;
    std::function<void()> obstacle;
    QStringList gone;
  } cases[] = {
      {"CONFIG.SYS missing", [] { ASSERT_TRUE(QFile::remove(C("/CONFIG.SYS"))); }, {L(kAutoexec.backup)}},
      {"a folder in the way of MSDOS.VPM", [] { ASSERT_TRUE(QDir().mkpath(C("/MSDOS.VPM/x"))); },
       {L(kAutoexec.backup), L(kConfig.backup)}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Brings back the CONFIG.SYS that the first case removed, so the second fails for its own
    // reason. SetUp does not clear the MSDOS.VPM folder, so that case has to stay last.
    SetUp();
    t.obstacle();
    QString failed;
    EXPECT_FALSE(BackupStartupFiles(&failed));
    EXPECT_FALSE(failed.isEmpty());
    for (const QString& g : t.gone) EXPECT_FALSE(GetFileStatus(g)) << g.toStdString();
    EXPECT_EQ(Read(kAutoexec.live), kOrigAutoexec);
    // A journal left by a failed backup would give a later recovery a swap to undo that never took
    // place.
    EXPECT_FALSE(CStartupJournal::Exists());
  }
  EXPECT_TRUE(QFileInfo(C("/MSDOS.VPM")).isDir()) << "what was in the way stays";
}
