// Writes on a real small file system that is full, and on one that is read-only:
// the registry store's save, CopyFile over a file and an initialisation-file write
// each report the failure, and the file they would have replaced is byte for byte
// as it was, with no temporary file left beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/atomicfile.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/registry.h"
#include "support/small_disk.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// Bigger than any room a case leaves, yet small enough for a buffered writer to
// keep it all until its commit, where a failed flush went unseen.
const QByteArray kBig(6000, 'x');

struct Write {
  const char* name;
  QString file;                               // relative to the disk
  std::function<void(const QString& disk)> before;  // with room: the old file
  std::function<bool(const QString& disk)> write;   // the write that must fail
};

LONG SetValue(const QByteArray& data) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Velmora\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueEx(key, "v", 0, REG_BINARY, reinterpret_cast<const BYTE*>(data.constData()),
                     static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return rc;
}

QString Dos(const QString& host) { return HostToDosPath(host); }

std::vector<Write> Writes() {
  return {
      {"the registry store's save", "playmoor/registry.json",
       [](const QString& disk) {
         qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk));
         ASSERT_EQ(SetValue("old value"), ERROR_SUCCESS);
       },
       [](const QString&) { return SetValue(kBig) == ERROR_SUCCESS; }},
      {"CopyFile over a file", "TARGET.TXT",
       [](const QString& disk) {
         ASSERT_TRUE(vltest::WriteFile(disk + "/TARGET.TXT", "the old target\r\n"));
         ASSERT_TRUE(vltest::WriteFile(vltest::TestRoot() + "/big.src", kBig));
       },
       [](const QString& disk) {
         return CopyFile(Dos(vltest::TestRoot() + "/big.src"), Dos(disk + "/TARGET.TXT"), FALSE) == TRUE;
       }},
      {"an initialisation file", "MSDOS.SYS",
       [](const QString& disk) {
         ASSERT_TRUE(vltest::WriteFile(disk + "/MSDOS.SYS", "[Options]\r\nBootGUI=1\r\n"));
       },
       [](const QString& disk) {
         return WritePrivateProfileStrings("Options", {{"Logo", "0"}, {"Filler", QString::fromLatin1(kBig)}},
                                           Dos(disk + "/MSDOS.SYS")) == TRUE;
       }},
      {"a whole new content", "DATA.BIN",
       [](const QString& disk) { ASSERT_TRUE(vltest::WriteFile(disk + "/DATA.BIN", "old data")); },
       [](const QString& disk) { return WriteFileAtomically(disk + "/DATA.BIN", kBig); }},
  };
}

}  // namespace

TEST(FullDisk, AWriteThatDoesNotFitLeavesTheOldFileWhole) {
  const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
  for (const bool readOnly : {false, true}) {
    for (const Write& w : Writes()) {
      SCOPED_TRACE(std::string(w.name) + (readOnly ? " on a read-only disk" : " on a full disk"));
      vltest::SmallDisk disk(vltest::MakeTempDir("disk"));
      if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot().toStdString();
      w.before(disk.Folder());
      const QString file = disk.Folder() + "/" + w.file;
      const QByteArray old = vltest::ReadFile(file);
      ASSERT_FALSE(old.isEmpty());
      const QStringList filesBefore = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files);
      ASSERT_TRUE(readOnly ? disk.SetReadOnly(true) : disk.Fill());

      SetLastError(0);
      EXPECT_FALSE(w.write(disk.Folder()));
      EXPECT_EQ(vltest::ReadFile(file), old);
      EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), filesBefore)
          << "no temporary file is left";
      if (!readOnly && QString(w.name).startsWith("CopyFile")) {
        EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
      }
      if (readOnly) disk.SetReadOnly(false);
      qputenv("XDG_CONFIG_HOME", configHome);
    }
  }
}

// A stop between the steps of a replacement leaves the target whole (the old text or
// the new); what it leaves beside it is a temporary file by its name.
TEST(FullDisk, AReplacementStoppedBeforeItsRenameLeavesTheTargetAndATemporary) {
  const QString dir = vltest::MakeTempDir("stop");
  const QString target = dir + "/AUTOEXEC.BAT";
  ASSERT_TRUE(vltest::WriteFile(target, "old"));
  CAtomicFile f(target);
  ASSERT_TRUE(f.Open());
  ASSERT_TRUE(f.Write(QByteArray("new text")));
  const QStringList names = QDir(dir).entryList(QDir::Files);
  ASSERT_EQ(names.size(), 2);
  const QString temporary = names.at(names.at(0) == "AUTOEXEC.BAT" ? 1 : 0);
  EXPECT_TRUE(IsTemporaryOf(temporary, "autoexec.bat")) << temporary.toStdString();
  EXPECT_FALSE(IsTemporaryOf("AUTOEXEC.BAT.BAK", "AUTOEXEC.BAT"));
  EXPECT_FALSE(IsTemporaryOf("AUTOEXEC.BAT.abc-12", "AUTOEXEC.BAT"));
  EXPECT_EQ(vltest::ReadFile(target), "old");
  ASSERT_TRUE(f.Commit());
  EXPECT_EQ(vltest::ReadFile(target), "new text");
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AUTOEXEC.BAT"});
}
