#include <gtest/gtest.h>

#include "app/installeddata.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "support/test_env.h"

using namespace platform;

namespace {
QByteArray DosFile(const char* dosPath) { return vltest::ReadFile(DosToHostPath(dosPath)); }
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
