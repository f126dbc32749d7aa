#include "setup/installeddata.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QSet>
#include <cstring>

#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"
#include "tessel41/dib.h"

using namespace platform;

namespace {
QByteArray DosFile(const char* dosPath) { return vltest::ReadFile(DosToHostPath(dosPath)); }

// The picture paths of the installed catalogue: the four categories, then every title.
QStringList CataloguePictures() {
  QStringList out;
  sqlite3* db = nullptr;
  const QByteArray file = DosToHostPath(vlplay::kCatalogue).toUtf8();
  if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT [Bitmap] FROM [Contents] UNION ALL "
                           "SELECT [Bitmap] FROM [Execute]",
                           -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}
}  // namespace

TEST(InstalledData, LaysOutDriveCTemplatesAndSettings) {
  const vlplay::InstallReport r = vlplay::InstallDefaultData({});
  ASSERT_TRUE(r.ok) << r.errors.join("\n").toStdString();

  for (const char* f : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\MSDOS.SYS",
                        "C:\\VELMORA\\DEFAULT.PMA", "C:\\velmora\\default.pmc"}) {
    const QByteArray text = DosFile(f);
    ASSERT_FALSE(text.isEmpty()) << f;
    EXPECT_TRUE(text.endsWith("\r\n")) << f;
    EXPECT_EQ(text.count("\n"), text.count("\r\n")) << f << ": every line ends in CR LF";
  }
  EXPECT_EQ(GetPrivateProfileString("Options", "BootGUI", "", "C:\\MSDOS.SYS"), "1");
  const DWORD attrs = GetFileAttributes("C:\\MSDOS.SYS");
  EXPECT_TRUE(attrs & FILE_ATTRIBUTE_READONLY);

  // The AUTOEXEC template calls the script the MS-DOS launch writes.
  EXPECT_EQ(GetProfileString("config", "GameScriptFile"), vlplay::kGameScript);
  EXPECT_TRUE(DosFile(vlplay::kAutoexecTemplate).contains("CALL C:\\VELMORA\\PMGM.BAT\r\n"));
  EXPECT_EQ(GetProfileString("Config", "AutoexecFile"), vlplay::kAutoexecTemplate);
  EXPECT_EQ(GetProfileString("config", "ConfigFile"), vlplay::kConfigTemplate);
  EXPECT_EQ(GetProfileString("config", "RestartProgram"), vlplay::kRestartCommand);
}

TEST(InstalledData, SecondRunKeepsWhatTheUserChanged) {
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  ASSERT_TRUE(vltest::WriteFile(DosToHostPath("C:\\AUTOEXEC.BAT"), "REM mine\r\n"));
  ASSERT_TRUE(WriteProfileString("config", "RestartProgram", ""));

  const vlplay::InstallReport again = vlplay::InstallDefaultData({});
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.done.isEmpty()) << again.done.join("\n").toStdString();
  EXPECT_EQ(DosFile("C:\\AUTOEXEC.BAT"), "REM mine\r\n");
  EXPECT_EQ(GetProfileString("config", "RestartProgram", "unset"), "");
}

TEST(InstalledData, MissingPictureControlLibraryIsAnError) {
  vlplay::InstallOptions o;
  o.velimageLibrary = vltest::TestRoot() + "/nowhere/libvelimage.so";
  const vlplay::InstallReport r = vlplay::InstallDefaultData(o);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_TRUE(r.errors[0].contains("picture control"));
}

TEST(InstalledData, BuildsTheCatalogueTheDocumentOpens) {
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  CVlplayDoc doc;
  ASSERT_TRUE(doc.m_bDatabaseOpen);
  int categories = 0;
  for (int c = 0; c < 4; ++c) {
    if (doc.GetCategoryName(c).isEmpty()) continue;
    ++categories;
  }
  EXPECT_EQ(categories, 4);
  QString publisher;
  ASSERT_TRUE(doc.GetFirstPublisher(publisher));
  EXPECT_FALSE(publisher.isEmpty());
  // A second run leaves the catalogue as it is.
  ASSERT_TRUE(doc.SelectCategory(0));
  const int programs = doc.GetProgramCount();
  EXPECT_GT(programs, 0);
  ASSERT_TRUE(doc.DeleteProgram(0));
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  doc.Refresh();
  EXPECT_EQ(doc.GetProgramCount(), programs - 1);
}

TEST(InstalledData, InstallsEveryPictureTheCatalogueNames) {
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  const QStringList pictures = CataloguePictures();
  ASSERT_EQ(pictures.size(), 4 + 36);

  CDIB standard;  // the default program picture: the panel's size and the product palette
  ASSERT_TRUE(standard.Load(&vlplay::Module(), 206));
  QSet<QByteArray> distinct;
  for (const QString& dos : pictures) {
    QFile f(DosToHostPath(dos));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << dos.toStdString();
    CDIB dib;
    ASSERT_TRUE(dib.Load(&f)) << dos.toStdString();
    EXPECT_EQ(dib.GetBitmapInfoAddress()->bmiHeader.biBitCount, 8) << dos.toStdString();
    EXPECT_EQ(dib.GetWidth(), standard.GetWidth()) << dos.toStdString();
    EXPECT_EQ(dib.GetHeight(), standard.GetHeight()) << dos.toStdString();
    ASSERT_EQ(dib.GetNumClrEntries(), 256) << dos.toStdString();
    EXPECT_EQ(std::memcmp(static_cast<const CDIB&>(dib).GetClrTabAddress(),
                          static_cast<const CDIB&>(standard).GetClrTabAddress(), 1024),
              0)
        << dos.toStdString();
    f.seek(0);
    distinct.insert(f.readAll());
  }
  EXPECT_EQ(distinct.size(), pictures.size()) << "every entry has a picture of its own";

  // A second run leaves a picture the user changed alone and puts back a deleted one.
  const QString changed = DosToHostPath(pictures[0]);
  const QString deleted = DosToHostPath(pictures[4]);
  ASSERT_TRUE(vltest::WriteFile(changed, "mine"));
  ASSERT_TRUE(QFile::remove(deleted));
  const vlplay::InstallReport again = vlplay::InstallDefaultData({});
  EXPECT_TRUE(again.ok) << again.errors.join("\n").toStdString();
  EXPECT_EQ(vltest::ReadFile(changed), "mine");
  QFile back(deleted);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  CDIB restored;
  EXPECT_TRUE(restored.Load(&back));
  EXPECT_EQ(again.done.size(), 1) << again.done.join("\n").toStdString();
}
