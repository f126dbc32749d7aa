// The desktop's games filed as Linux titles: real desktop entries in private XDG
// folders, imported into a real catalogue once, and what the titles keep.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "catalogue/desktopimport.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "platform/desktopentry.h"
#include "platform/drivemap.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

// Runs each test against a fresh set of desktop entries in which Codes and Plain are the two an
// import should file. The other four are near misses, each with one reason to be left out, so a
// count of two covers the filters as well. PATH and LANG belong to the whole test process, which
// is why SetUp saves them and TearDown puts them back.
struct DesktopGames : ::testing::Test {
  void SetUp() override {
    oldPath = qgetenv("PATH");
    oldLang = qgetenv("LANG");
    home = qEnvironmentVariable("XDG_DATA_HOME");
    sys = vltest::MakeTempDir("share");
    // Replaces the system data folders instead of adding to them, since games installed on the
    // machine would otherwise upset the exact counts below.
    qputenv("XDG_DATA_DIRS", sys.toLocal8Bit());
    // The Kde entry carries OnlyShowIn=KDE, so it is hidden because the desktop named here is a
    // different one.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    bin = vltest::MakeTempDir("bin");
    probe = bin + "/probe-game";
    ASSERT_TRUE(vltest::WriteFile(probe, "#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The new folder goes in front, so the bare name probe-game in the Exec lines resolves to this
    // file; the rest of PATH stays usable.
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
    icon = home + "/icons/hicolor/64x64/apps/probe-icon.png";
    ASSERT_TRUE(vltest::WriteFile(icon, "png"));
    workDir = vltest::MakeTempDir("work dir");

    const QByteArray game = "Type=Application\nCategories=Game;LogicGame;\n";
    // Holds the awkward parts together: a translated name, an Exec found through PATH, field
    // codes, a quoted argument, a doubled percent sign, a working folder, and an icon given by
    // name without folder or extension.
    Entry(sys, "org.test.Codes.desktop",
          "Name=Codes\nName[de]=Kodes\n" + game + "Exec=probe-game --name=%c %U \"two words\" 100%%\nPath=" +
              workDir.toUtf8() + "\nIcon=probe-icon\n");
    // The opposite case: an absolute Exec with no arguments, Path or Icon, so those fields must
    // come out empty.
    Entry(sys, "org.test.Plain.desktop", "Name=Plain\n" + game + "Exec=" + probe.toUtf8() + "\n");
    Entry(sys, "org.test.Hidden.desktop", "Name=Hidden\nNoDisplay=true\n" + game + "Exec=probe-game\n");
    Entry(sys, "org.test.Kde.desktop", "Name=Kde\nOnlyShowIn=KDE;\n" + game + "Exec=probe-game\n");
    Entry(sys, "org.test.Office.desktop",
          "Name=Office\nType=Application\nCategories=Office;\nExec=probe-game\n");
    Entry(sys, catalogue::kOwnDesktopId, "Name=Playmoor\n" + game + "Exec=vlplay\n");
  }
  // The file name under applications/ becomes the desktop id, and the group header is added here
  // so that callers pass keys alone. A failed assertion leaves just this helper, but googletest
  // then skips the test body because SetUp has recorded a fatal failure.
  void Entry(const QString& share, const QString& id, const QByteArray& body) {
    ASSERT_TRUE(vltest::WriteFile(share + "/applications/" + id, "[Desktop Entry]\n" + body));
  }
  // "title|exec|command line|bitmap|desktop id|folder" of the category's titles.
  static QStringList Titles(CVlplayDoc& doc, UINT category) {
    // Leaves the document on this category, so a caller that wants to check the current category
    // has to do it before calling.
    doc.SelectCategory(category);
    QStringList out;
    for (int i = 0; i < doc.GetProgramCount(); ++i) {
      // A new item per title keeps fields of the previous one from showing up in the next line.
      CExecItem item;
      // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns a
      // value.
      EXPECT_TRUE(doc.GetProgram(i, item));
      out << QStringList{item.m_Title, item.m_Exec_Path, item.m_Command_Line, item.m_Bitmap,
                         item.m_Linux.m_bLinux ? item.m_Linux.m_strDesktopId : QString("-"),
                         item.m_Linux.m_strWorkingFolder}
                 .join('|');
    }
    return out;
  }
  void TearDown() override {
    qputenv("PATH", oldPath);
    qputenv("LANG", oldLang);
    qunsetenv("XDG_DATA_DIRS");
  }
  QByteArray oldPath, oldLang;
  QString home, sys, bin, probe, icon, workDir;
};

}  // namespace

TEST_F(DesktopGames, EachShownGameIsFiledOnceByItsDesktopFileId) {
  // Set before the import, which then picks Name[de]: the entry is filed as Kodes, not Codes.
  qputenv("LANG", "de_DE.UTF-8");
  cattest::MakeCatalogue({Row("Old Title", "Pub", 2, 1)});
  cattest::Answers answers;
  // Program and picture are stored as DOS paths, while the working folder and the desktop file
  // keep their host form.
  const QString probeDos = platform::HostToDosPath(probe);
  const QString iconDos = platform::HostToDosPath(icon);
  const QStringList expected{
      "Old Title||||-|",  // the catalogue's own rows are untouched
      "Kodes|" + probeDos + "|--name=%c %U \"two words\" 100%%|" + iconDos + "|org.test.Codes.desktop|" +
          workDir,
      "Plain|" + probeDos + "|||org.test.Plain.desktop|",
  };
  {
    CVlplayDoc doc;
    ASSERT_TRUE(doc.m_bDatabaseOpen);
    // A category other than the import's target, so the check after the import can tell whether
    // the selection survived.
    doc.SelectCategory(1);
    const catalogue::DesktopImportResult first = catalogue::ImportDesktopGames(doc, 2);
    EXPECT_EQ(first.added, 2);
    // Entries that are filtered out are not counted as failures.
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(doc.GetCurrentCategory(), 1u) << "the current category is as before";
    EXPECT_EQ(Titles(doc, 2), expected);

    // Again, and into another category: nothing new.
    const catalogue::DesktopImportResult second = catalogue::ImportDesktopGames(doc, 3);
    // Known desktop ids are looked for in the whole catalogue, not just in the target category:
    // both games sit in category 2 and are still skipped for category 3.
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(doc.GetDesktopIds().size(), 2);
    doc.SelectCategory(3);
    EXPECT_EQ(doc.GetProgramCount(), 0);

    // An edit through the properties keeps the title a Linux program.
    doc.SelectCategory(2);
    const int plain = doc.FindProgramByTitle("Plain");
    CExecItem item;
    ASSERT_TRUE(doc.GetProgram(plain, item));
    // The item was read whole and one field is changed, so the Linux part travels back with the
    // update.
    item.m_Command_Line = "--fullscreen";
    ASSERT_TRUE(doc.UpdateProgram(plain, item));
  }
  {
    // The kind is in the file: a new document reads it back.
    CVlplayDoc doc;
    doc.SelectCategory(2);
    CExecItem item;
    ASSERT_TRUE(doc.GetProgram(doc.FindProgramByTitle("Plain"), item));
    EXPECT_TRUE(item.m_Linux.m_bLinux);
    EXPECT_EQ(item.m_Command_Line, QString("--fullscreen"));
    EXPECT_EQ(item.m_Linux.m_strDesktopFile, sys + "/applications/org.test.Plain.desktop");
    ASSERT_TRUE(doc.GetProgram(doc.FindProgramByTitle("Old Title"), item));
    EXPECT_FALSE(item.m_Linux.m_bLinux);

    // A deleted title takes its entry with it: the next import files it again.
    ASSERT_TRUE(doc.DeleteProgram(doc.FindProgramByTitle("Kodes")));
    EXPECT_EQ(doc.GetDesktopIds(), QStringList{"org.test.Plain.desktop"});
    // Two titles were imported and one deleted, so one row is left in the table that holds the
    // Linux part.
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Linux Program]"),
              QString("1"));
    // Plain still has its id in the catalogue, so Codes alone is filed again.
    EXPECT_EQ(catalogue::ImportDesktopGames(doc, 2).added, 1);
  }
  // The [Execute] table itself is as before: every column of the old row the same.
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(),
                                "SELECT count(*) FROM pragma_table_info('Execute')"),
            QString("23"));
}

TEST_F(DesktopGames, DroppedFilesThatAreLinuxPrograms) {
  const QString dir = vltest::MakeTempDir("drops");
  ASSERT_TRUE(vltest::WriteFile(dir + "/Star Run.sh", "#!/bin/sh\n"));
  QFile::setPermissions(dir + "/Star Run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(vltest::WriteFile(dir + "/notes.txt", "text"));
  // A well-formed entry whose Type is Link: it has nothing to run, so it is refused further down.
  ASSERT_TRUE(vltest::WriteFile(dir + "/link.desktop", "[Desktop Entry]\nType=Link\nURL=x\nName=L\n"));

  CExecItem item;
  ASSERT_TRUE(catalogue::ItemFromLinuxFile(dir + "/Star Run.sh", &item));
  EXPECT_EQ(item.m_Title, QString("Star Run"));
  EXPECT_EQ(item.m_Exec_Path, platform::HostToDosPath(dir + "/Star Run.sh"));
  EXPECT_TRUE(item.m_Linux.m_bLinux);
  EXPECT_TRUE(item.m_Linux.m_strDesktopId.isEmpty());

  // A desktop entry dropped from its applications folder keeps its id, so a later
  // import does not file it twice; from anywhere else it has none.
  ASSERT_TRUE(catalogue::ItemFromLinuxFile(sys + "/applications/org.test.Codes.desktop", &item));
  EXPECT_EQ(item.m_Linux.m_strDesktopId, QString("org.test.Codes.desktop"));
  // LANG is not set to German in this test, so the untranslated Name is the title.
  EXPECT_EQ(item.m_Title, QString("Codes"));
  // Same content, other folder: the id follows from where the file lies. The item still holds the
  // id of the previous call, so the empty id below also shows that old values are overwritten.
  QFile::copy(sys + "/applications/org.test.Codes.desktop", dir + "/copy.desktop");
  ASSERT_TRUE(catalogue::ItemFromLinuxFile(dir + "/copy.desktop", &item));
  EXPECT_TRUE(item.m_Linux.m_strDesktopId.isEmpty());
  EXPECT_EQ(item.m_Linux.m_strDesktopFile, dir + "/copy.desktop");

  EXPECT_FALSE(catalogue::ItemFromLinuxFile(dir + "/notes.txt", &item));
  EXPECT_FALSE(catalogue::ItemFromLinuxFile(dir + "/link.desktop", &item));
  EXPECT_FALSE(catalogue::ItemFromLinuxFile(dir, &item));
}

TEST_F(DesktopGames, ATitlesPictureIsARasterSizeOfItsIconWhereTheThemeHasOne) {
  const QString apps = home + "/icons/hicolor/";
  // The icon "both" exists in two raster sizes and as a drawing, "drawn" as a drawing alone, and
  // "none" has no file.
  for (const char* file : {"48x48/apps/both.png", "256x256/apps/both.png", "scalable/apps/both.svg",
                           "scalable/apps/drawn.svg"})
    ASSERT_TRUE(vltest::WriteFile(apps + file, "picture"));
  struct Case {
    const char* icon;
    QString picture;
  } cases[] = {
      {"both", apps + "256x256/apps/both.png"},  // any reader draws it; the panels look again
      {"drawn", apps + "scalable/apps/drawn.svg"},  // only a drawing: the drawing
      {"none", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    platform::DesktopEntry entry;
    entry.name = "Game";
    entry.exec = probe;
    entry.icon = c.icon;
    CExecItem item;
    // A missing icon does not make the entry fail: the item is still made, with an empty picture.
    ASSERT_TRUE(catalogue::ItemFromDesktopEntry(entry, &item));
    EXPECT_EQ(item.m_Bitmap, c.picture.isEmpty() ? QString() : platform::HostToDosPath(c.picture));
  }
}
