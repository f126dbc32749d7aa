/*
 * Runs InstallDefaultData on the test's own drive C: and registry, then reads the results back
 * from files, profile entries, registry keys and the catalogue. The report it returns carries the
 * verdict in ok, what the run changed in done, and what went wrong in errors. Many tests run it
 * twice or more: a later run must repair what is missing or damaged, leave the user's changes
 * alone, and report nothing in done when nothing needed changing. Helpers turn DOS paths into host
 * paths, as the installer's constants are DOS paths.
 */
#include "setup/installeddata.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cstring>

#include "catalogue/vlplaydoc.h"
#include "platform/classregistry.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "res/vlplay_module.h"
#include "support/small_disk.h"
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
  // Read-only, so a missing catalogue is not created by looking at it. Any failure gives a short
  // or empty list, which the caller notices by its count.
  if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // UNION ALL keeps repeated paths, so the list has one entry per row and the caller can count
    // on that.
    if (sqlite3_prepare_v2(db,
                           "SELECT [Bitmap] FROM [Contents] UNION ALL "
                           "SELECT [Bitmap] FROM [Execute]",
                           -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  // SQLite can hand back a handle even when opening fails, so the close stands outside the success
  // branch.
  sqlite3_close(db);
  return out;
}
}  // namespace

TEST(InstalledData, LaysOutDriveCTemplatesAndSettings) {
  const vlplay::InstallReport r = vlplay::InstallDefaultData({});
  ASSERT_TRUE(r.ok) << r.errors.join("\n").toStdString();

  for (const char* f : {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\MSDOS.SYS",
                        "C:\\VELMORA\\DEFAULT.PMA", "C:\\velmora\\default.pmc"}) {
    // The last path is in lower case on purpose: DOS names must be found whatever their case.
    const QByteArray text = DosFile(f);
    ASSERT_FALSE(text.isEmpty()) << f;
    EXPECT_TRUE(text.endsWith("\r\n")) << f;
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(text.count("\n"), text.count("\r\n")) << f << ": every line ends in CR LF";
  }
  EXPECT_EQ(GetPrivateProfileString("Options", "BootGUI", "", "C:\\MSDOS.SYS"), "1");
  const DWORD attrs = GetFileAttributes("C:\\MSDOS.SYS");
  EXPECT_TRUE(attrs & FILE_ATTRIBUTE_READONLY);

  // The AUTOEXEC template calls the script the MS-DOS launch writes.
  EXPECT_EQ(GetProfileString("config", "GameScriptFile"), vlplay::kGameScript);
  // The script's path is spelled out in the template, so changing the constant alone would part
  // the two; this line and the one on GameScriptFile hold them together.
  EXPECT_TRUE(DosFile(vlplay::kAutoexecTemplate).contains("CALL C:\\VELMORA\\PMGM.BAT\r\n"));
  // The section is asked for as "Config" here and "config" elsewhere, and both must reach the same
  // entries.
  EXPECT_EQ(GetProfileString("Config", "AutoexecFile"), vlplay::kAutoexecTemplate);
  EXPECT_EQ(GetProfileString("config", "ConfigFile"), vlplay::kConfigTemplate);
  EXPECT_EQ(GetProfileString("config", "RestartProgram"), vlplay::kRestartCommand);
}

TEST(InstalledData, SecondRunKeepsWhatTheUserChanged) {
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  ASSERT_TRUE(vltest::WriteFile(DosToHostPath("C:\\AUTOEXEC.BAT"), "REM mine\r\n"));
  // An empty value is still the user's choice and must not be taken for a missing one.
  ASSERT_TRUE(WriteProfileString("config", "RestartProgram", ""));

  const vlplay::InstallReport again = vlplay::InstallDefaultData({});
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.done.isEmpty()) << again.done.join("\n").toStdString();
  EXPECT_EQ(DosFile("C:\\AUTOEXEC.BAT"), "REM mine\r\n");
  // The fallback "unset" would come back if the entry were gone, so an empty result proves that it
  // is there and empty.
  EXPECT_EQ(GetProfileString("config", "RestartProgram", "unset"), "");
}

TEST(InstalledData, MissingPictureControlLibraryIsAnError) {
  vlplay::InstallOptions o;
  o.velimageLibrary = vltest::TestRoot() + "/nowhere/libvelimage.so";
  const vlplay::InstallReport r = vlplay::InstallDefaultData(o);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_EQ(r.errors[0], "the picture control module " + o.velimageLibrary + " does not exist");
  CLSID clsid{};
  // The failed run must not leave a registration pointing at a file that does not exist.
  EXPECT_EQ(CLSIDFromProgID("VELIMAGE.VelImageCtrl.1", &clsid), REGDB_E_CLASSNOTREG);
}

TEST(InstalledData, RegistersThePictureControlAgainOnEveryRunAndReadsItBack) {
  vlplay::InstallOptions o;
  o.velimageLibrary = QStringLiteral(VL_VELIMAGE_PATH);
  // The report and the registry are expected to name the resolved path, so links and relative
  // parts are removed before comparing.
  const QString lib = QFileInfo(o.velimageLibrary).canonicalFilePath();
  const QString registered = "picture control registered from " + lib;
  vlplay::InstallReport r = vlplay::InstallDefaultData(o);
  ASSERT_TRUE(r.ok) << r.errors.join("\n").toStdString();
  EXPECT_TRUE(r.done.contains(registered)) << r.done.join("\n").toStdString();

  const QString classes = QStringLiteral("Software\\Classes\\");
  const QString control = classes + "CLSID\\{116D62C4-49E5-4069-BFDD-E8E634727F90}";
  // What a run cut short, or a registration from an older build, leaves behind while
  // the control's InprocServer32 still names the library.
  struct Case {
    const char* what;
    QString key;
    QString value;  // empty: the whole key goes
  } cases[] = {
      {"property page class missing", classes + "CLSID\\{76064FC7-70F7-4ABF-8F4F-3CD002C4DE97}", {}},
      {"ProgID missing", classes + "VELIMAGE.VelImageCtrl.1", {}},
      {"type library missing", classes + "TypeLib", {}},
      {"no digest recorded", control + "\\InprocServer32", "SHA256"},
      {"miscellaneous status missing", control + "\\MiscStatus", {}},
  };
  // Each round starts from the complete registration left by the round before, breaks one piece,
  // and expects a single run to restore it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY key = nullptr;
    // Opening the key first proves that the earlier run had written it, so the deletion really
    // takes something away.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, c.key, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    if (c.value.isEmpty()) {
      // The handle is closed before its key is deleted.
      RegCloseKey(key);
      ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, c.key), ERROR_SUCCESS);
    } else {
      ASSERT_EQ(RegDeleteValue(key, c.value), ERROR_SUCCESS);
      RegCloseKey(key);
    }
    CLSID clsid{};
    ASSERT_TRUE(GUIDFromString("{116D62C4-49E5-4069-BFDD-E8E634727F90}", &clsid));
    // The library path still reads correctly after the damage, so looking at that entry alone
    // would not reveal the broken registration.
    EXPECT_EQ(InprocServerPath(clsid), lib);

    r = vlplay::InstallDefaultData(o);
    ASSERT_TRUE(r.ok) << r.errors.join("\n").toStdString();
    // The repair is the one thing reported; everything else was already in place.
    EXPECT_EQ(r.done, QStringList{registered});
    for (const char* progId : {"VELIMAGE.VelImageCtrl.1", "VELIMAGE.VelImagePropPage.1"}) {
      CLSID clsid{};
      ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
      // Finding the class by its ProgID is not enough; the recorded library must also pass
      // verification, which the case without a digest depends on.
      EXPECT_EQ(VerifyInprocServer(clsid), S_OK) << progId;
    }
    EXPECT_TRUE(RegOpenKeyEx(HKEY_CURRENT_USER, control + "\\MiscStatus\\1", 0, KEY_READ, &key) == ERROR_SUCCESS);
    RegCloseKey(key);

    // Complete again: the next run registers once more and has nothing to report.
    r = vlplay::InstallDefaultData(o);
    EXPECT_TRUE(r.ok);
    // Registration happens on each run, but it appears in done only when it changed something.
    EXPECT_TRUE(r.done.isEmpty()) << r.done.join("\n").toStdString();
  }
}

TEST(InstalledData, ARegistryThatCannotBeWrittenIsReportedWithTheReason) {
  // A registry file that cannot be read is never written over.
  QDir().mkpath(RegistryFilePath());
  vlplay::InstallOptions o;
  o.velimageLibrary = QStringLiteral(VL_VELIMAGE_PATH);
  const vlplay::InstallReport r = vlplay::InstallDefaultData(o);
  EXPECT_FALSE(r.ok);
  // Other steps may fail for the same cause, so only the picture control's message is picked out,
  // and there must be exactly one.
  const QStringList control = r.errors.filter("picture control");
  ASSERT_EQ(control.size(), 1) << r.errors.join("\n").toStdString();
  // The message has to carry both the numeric code and a reason in words.
  EXPECT_TRUE(control[0].contains("0x80040200")) << control[0].toStdString();
  EXPECT_TRUE(control[0].contains("registry entry")) << control[0].toStdString();
}

TEST(InstalledData, FindsThePictureControlModuleBesideTheLibrariesOfItsTree) {
  const QString name = QFileInfo(QStringLiteral(VL_VELIMAGE_PATH)).fileName();
  const QString root = vltest::MakeTempDir(QStringLiteral("tree"));
  const QString bin = root + "/bin";
  QDir().mkpath(bin);
  // bin/../lib/playmoor and bin/../lib with the default layout.
  const QString installed = QDir::cleanPath(bin + "/" VL_INSTALLED_MODULE_DIR "/" + name);
  const QString built = QDir::cleanPath(bin + "/" VL_BUILD_MODULE_DIR "/" + name);
  // If both settings named one folder, the preference tested below would mean nothing.
  ASSERT_NE(installed, built);
  QStringList tried;
  EXPECT_TRUE(vlplay::FindPictureControlModule(bin, &tried).isEmpty());
  // With neither file present, the list shows both places in the order they were searched,
  // installed tree first.
  EXPECT_EQ(tried, (QStringList{installed, built}));

  // The build tree keeps it beside the libraries, an installed tree in their playmoor folder.
  ASSERT_TRUE(vltest::WriteFile(built, "build"));
  // The file holds plain text, not a library: the search goes by the file being there and does not
  // load it.
  EXPECT_EQ(vlplay::FindPictureControlModule(bin), built);
  ASSERT_TRUE(vltest::WriteFile(installed, "installed"));
  // With both present the installed copy wins.
  EXPECT_EQ(vlplay::FindPictureControlModule(bin), installed);
}

TEST(InstalledData, ACatalogueThatIsNoCatalogueIsKeptAsideAndLaidOutAgain) {
  const QString host = DosToHostPath(vlplay::kCatalogue);
  QByteArray onlyExecute;  // a database with [Execute] alone, as an update file has it
  {
    const QString path = vltest::MakeTempDir() + "/update.mdb";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE [Execute] ([Unique] INTEGER PRIMARY KEY, [Title] TEXT)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Closed before the file is read, so the bytes taken are those of a finished database.
    sqlite3_close(db);
    onlyExecute = vltest::ReadFile(path);
  }
  // Each row is a catalogue that cannot be used, with words the report must give as the reason.
  // The third is a sound database that merely lacks a table, so being readable by SQLite is not
  // enough.
  struct Case {
    const char* what;
    QByteArray bytes;
    QByteArray journal;  // a companion journal left beside it, or empty
    const char* reason;
  } cases[] = {
      {"empty file", QByteArray(), QByteArray(), "the file is empty"},
      {"not a database", QByteArray(8192, 'x'), QByteArray(), "not a database"},
      {"without its other tables", onlyExecute, QByteArray(), "no table [Contents]"},
      {"empty file with a journal", QByteArray(), QByteArray(512, '\x7f'), "the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces whatever is there; from the second round on that is the good catalogue laid out by
    // the round before.
    ASSERT_TRUE(vltest::WriteFile(host, c.bytes));
    if (!c.journal.isEmpty()) {
      ASSERT_TRUE(vltest::WriteFile(host + "-journal", c.journal));
    }
    // Copies kept aside in earlier rounds stay in the folder, so their names are noted now and
    // taken out of the later listing.
    const QStringList asideBefore = QDir(QFileInfo(host).absolutePath()).entryList({"vlplay.mdb.damaged-*"});

    const vlplay::InstallReport r = vlplay::InstallDefaultData({});
    ASSERT_TRUE(r.ok) << r.errors.join("\n").toStdString();
    const QStringList damaged = r.done.filter("was damaged");
    // Damage that was put right is listed in done, not in errors, and the run still counts as a
    // success.
    ASSERT_EQ(damaged.size(), 1) << r.done.join("\n").toStdString();
    EXPECT_TRUE(damaged[0].contains(c.reason)) << damaged[0].toStdString();
    EXPECT_TRUE(r.done.contains(vlplay::kCatalogue));

    // The bad file is kept, with its journal beside it under the matching name.
    QStringList aside = QDir(QFileInfo(host).absolutePath()).entryList({"vlplay.mdb.damaged-*"});
    for (const QString& old : asideBefore) aside.removeAll(old);
    // With a journal two new names appear, one being the other plus "-journal". The database copy
    // is the one whose name ends in a digit.
    const QString keptName = c.journal.isEmpty() ? aside.value(0) : aside.filter(QRegularExpression("\\d$")).value(0);
    ASSERT_EQ(aside.size(), c.journal.isEmpty() ? 1 : 2) << aside.join(" ").toStdString();
    const QString kept = QFileInfo(host).absolutePath() + "/" + keptName;
    EXPECT_TRUE(damaged[0].contains(kept)) << damaged[0].toStdString();
    EXPECT_EQ(vltest::ReadFile(kept), c.bytes);
    if (!c.journal.isEmpty()) {
      EXPECT_EQ(vltest::ReadFile(kept + "-journal"), c.journal);
    }
    // SQLite pairs a journal with its database by name, so one left here would be attached to the
    // new catalogue.
    EXPECT_FALSE(QFileInfo::exists(host + "-journal"));

    CVlplayDoc doc;
    ASSERT_TRUE(doc.m_bDatabaseOpen);
    ASSERT_TRUE(doc.SelectCategory(0));
    EXPECT_GT(doc.GetProgramCount(), 0);
    // A further run finds nothing to do, even while the document above has the catalogue open.
    EXPECT_TRUE(vlplay::InstallDefaultData({}).done.isEmpty());
  }
}

TEST(InstalledData, ACatalogueInUseIsLeftAsItIs) {
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  const QString host = DosToHostPath(vlplay::kCatalogue);
  const QByteArray before = vltest::ReadFile(host);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(host.toUtf8().constData(), &db), SQLITE_OK);
  // The exclusive lock keeps other connections out, so the installer cannot tell whether the
  // catalogue is good. It must then report an error rather than treat the file as damaged.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const vlplay::InstallReport r = vlplay::InstallDefaultData({});
  // The lock is released and the handle closed before the first ASSERT, which would otherwise
  // leave both behind on failure.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_TRUE(r.errors[0].startsWith("could not check the catalogue C:\\Velmora\\Data\\vlplay.mdb"))
      << r.errors[0].toStdString();
  EXPECT_TRUE(r.errors[0].endsWith("it was left as it is")) << r.errors[0].toStdString();
  // The bytes are unchanged and, as the next line checks, no copy was put aside.
  EXPECT_EQ(vltest::ReadFile(host), before);
  EXPECT_TRUE(QDir(QFileInfo(host).absolutePath()).entryList({"vlplay.mdb.damaged-*"}).isEmpty());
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
  // Deleting a program stands for a user's change, which the next run must not undo.
  ASSERT_TRUE(doc.DeleteProgram(0));
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  // Reads the catalogue again, so the count reflects the file after the second run and not what
  // the document remembered.
  doc.Refresh();
  EXPECT_EQ(doc.GetProgramCount(), programs - 1);
}

TEST(InstalledData, InstallsEveryPictureTheCatalogueNames) {
  ASSERT_TRUE(vlplay::InstallDefaultData({}).ok);
  const QStringList pictures = CataloguePictures();
  // Four categories and 36 titles. The count also catches a catalogue that could not be opened, as
  // the list would then be too short.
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
    // Fatal, because the comparison below reads 1024 bytes, which is 256 entries of four bytes
    // each.
    ASSERT_EQ(dib.GetNumClrEntries(), 256) << dos.toStdString();
    EXPECT_EQ(std::memcmp(static_cast<const CDIB&>(dib).GetClrTabAddress(),
                          static_cast<const CDIB&>(standard).GetClrTabAddress(), 1024),
              0)
        << dos.toStdString();
    // Load has moved the position in the file, so it goes back to the start to take in the whole
    // content.
    f.seek(0);
    distinct.insert(f.readAll());
  }
  // A set drops duplicates, so equal sizes mean that no two files have the same bytes.
  EXPECT_EQ(distinct.size(), pictures.size()) << "every entry has a picture of its own";

  // A second run leaves a picture the user changed alone and puts back a deleted one.
  const QString changed = DosToHostPath(pictures[0]);
  // Index 4 is the first title, after the four categories, so one picture of each kind is put to
  // the test.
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
  // Only the restored picture is reported; the changed one counts as present although it is no
  // longer a picture.
  EXPECT_EQ(again.done.size(), 1) << again.done.join("\n").toStdString();
}

// Drive C: on a real small file system that is full, then read-only: the files that
// cannot be written are reported and none is left cut off (a later run would take
// such a file for the user's own and keep it); with room again they are written whole.
TEST(InstalledData, AFullOrReadOnlyDriveCIsReportedAndLeavesNoCutOffFile) {
  // Put in place of drive C:'s host folder before the first install, so everything the installer
  // writes to C: lands on it.
  vltest::SmallDisk disk(DriveHostRoot('C'), 8192);
  // Where such a disk cannot be mounted the test is skipped with the reason, not failed.
  if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot().toStdString();
  const char* startupFiles[] = {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\MSDOS.SYS"};
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    ASSERT_TRUE(readOnly ? disk.SetReadOnly(true) : disk.Fill());
    const vlplay::InstallReport r = vlplay::InstallDefaultData({});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.errors.join("\n").contains("could not write C:\\AUTOEXEC.BAT")) << r.errors.join("\n").toStdString();
    // Not even an empty or partial file may exist under the final name.
    for (const char* f : startupFiles) EXPECT_FALSE(GetFileStatus(f)) << f;
    EXPECT_EQ(disk.Files(), QStringList()) << "no temporary file is left";
    // Write access has to return before the disk can be emptied; after the full round this call
    // changes nothing.
    disk.SetReadOnly(false);
    disk.Empty();
  }
  // The disk is empty and writable again, so this run must succeed without any trace of the two
  // failed ones in its way.
  const vlplay::InstallReport again = vlplay::InstallDefaultData({});
  EXPECT_TRUE(again.ok) << again.errors.join("\n").toStdString();
  for (const char* f : startupFiles) EXPECT_TRUE(DosFile(f).endsWith("\r\n")) << f;
  EXPECT_EQ(GetPrivateProfileString("Options", "BootGUI", "", "C:\\MSDOS.SYS"), "1");
}
