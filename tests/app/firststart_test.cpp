// The first start without vlsetup: the program lays out drive C:, the catalogue and
// the settings itself, from the build tree as from an installed one, and comes up on
// the start screen; a lay-out that fails says why and stops the start.
#include "app/firststart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>

#include "app/programframe.h"
#include "app/vlplayapp.h"
#include "app_fixture.h"
#include "catalogue/vlplaydoc.h"
#include "mainwnd/mainframe.h"
#include "platform/classregistry.h"
#include "platform/drivemap.h"
#include "setup/firststart.h"

using namespace apptest;

namespace {

class FirstStartTest : public AppTest {
 protected:
  bool LaysOutData() const override { return false; }
};

// The programs' folder of the build tree: the picture control is found from there.
const QString kProgramDir = QStringLiteral(VL_BINARY_DIR "/bin");

QString CatalogueFile() { return DosToHostPath(QString::fromLatin1(vlplay::kCatalogue)); }
QString DriveC() { return platform::DriveHostRoot(QLatin1Char('C')); }

}  // namespace

TEST_F(FirstStartTest, EmptyFoldersComeUpOnTheStartScreen) {
  ASSERT_FALSE(QFileInfo::exists(CatalogueFile()));
  ASSERT_TRUE(vlplay::DefaultDataMissing());

  QStringList boxes;
  const auto box = [&boxes](const QString& text) { boxes << text; };
  ASSERT_TRUE(vlplay::PrepareFirstStart(kProgramDir, box)) << boxes.join("|").toStdString();
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_FALSE(vlplay::DefaultDataMissing());
  EXPECT_TRUE(QFileInfo(CatalogueFile()).isFile());
  EXPECT_EQ(GetProfileString("config", "GameScriptFile", ""), QString::fromLatin1(vlplay::kGameScript));
  // The shell's autorun mask is the installer's to lay down, never the program's:
  // without it AutoPlay is never switched off.
  HKEY explorer = nullptr;
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_QUERY_VALUE, &explorer), ERROR_SUCCESS);

  CFrameHooks hooks = MakeProgramFrameHooks();
  hooks.messageBox = box;
  hooks.probeRemote = [] { return FALSE; };
  CVlplayApp app(hooks, {QStringLiteral("vlplay")});
  ASSERT_TRUE(app.InitInstance()) << boxes.join("|").toStdString();
  ASSERT_NE(app.GetDocument(), nullptr);
  EXPECT_TRUE(app.GetDocument()->m_bDatabaseOpen);
  auto* frame = qobject_cast<CMainFrame*>(app.GetMainWnd());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->GetActiveViewType(), 1) << "the start screen";
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.IsStartComplete(); }, 5000));
  EXPECT_FALSE(app.IsAutoPlayOff());
  EXPECT_EQ(LiveMask(), Mask{}) << "no mask made";
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_QUERY_VALUE, &explorer), ERROR_SUCCESS);
}

// One machine, one state after another: what each start finds, whether it lays
// out, what the user is told.
TEST_F(FirstStartTest, LaysOutWhatIsMissingAndStopsWhenItCannot) {
  struct Case {
    const char* name;
    std::function<void()> before;
    QString programDir;
    BOOL ok;
    const char* boxHas;  // nullptr: no message
    bool storeUntouched;
  } cases[] = {
      {"empty folders", [] {}, kProgramDir, TRUE, nullptr, false},
      {"everything there", [] {}, kProgramDir, TRUE, nullptr, true},
      {"catalogue missing",
       [] { ASSERT_TRUE(QFile::remove(CatalogueFile())); }, kProgramDir, TRUE, nullptr, false},
      {"picture control module not found",
       [] { ASSERT_TRUE(QFile::remove(CatalogueFile())); }, vltest::MakeTempDir("nomodule"), FALSE,
       "the picture control module was not found (looked for ", false},
      {"drive C: cannot be made",
       [] {
         const QString c = DriveC();
         ASSERT_TRUE(QDir(c).removeRecursively());
         ASSERT_TRUE(vltest::WriteFile(c, "not a folder"));
       },
       kProgramDir, FALSE, "could not make the folder C:\\Velmora\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const QByteArray store = StoreFile();
    QStringList boxes;
    EXPECT_EQ(vlplay::PrepareFirstStart(c.programDir, [&boxes](const QString& t) { boxes << t; }), c.ok);
    if (c.boxHas) {
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].startsWith("Playmoor could not lay out its data for the first start:"));
      EXPECT_TRUE(boxes[0].contains(QString::fromLatin1(c.boxHas))) << boxes[0].toStdString();
      EXPECT_TRUE(boxes[0].endsWith("Run vlsetup to repair the installation."));
      EXPECT_LE(boxes[0].count('\n'), 4 + 6) << "a few problems, not every file";
    } else {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
      EXPECT_TRUE(QFileInfo(CatalogueFile()).isFile());
    }
    if (c.storeUntouched) {
      EXPECT_EQ(StoreFile(), store);
    }
  }
}

// --help and --version answer; an option the program does not know is an error; the
// automation switches and plain arguments go on to the start.
TEST(CommandLine, WhatEachArgumentListAsksFor) {
  using R = vlplay::CommandLineRequest;
  struct Case {
    QStringList args;
    R::Kind kind;
    const char* option;
  } cases[] = {
      {{}, R::Start, ""},
      {{"/Embedding"}, R::Start, ""},
      {{"-automation"}, R::Start, ""},
      {{"somefile"}, R::Start, ""},
      {{"--help"}, R::Help, ""},
      {{"-h"}, R::Help, ""},
      {{"--version"}, R::Version, ""},
      {{"--version", "--help"}, R::Help, ""},
      {{"--bogus", "--version"}, R::Version, ""},
      {{"--bogus"}, R::UnknownOption, "--bogus"},
      {{"/Embedding", "-x", "--y"}, R::UnknownOption, "-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const R r = vlplay::ParseCommandLine(QStringList{"vlplay"} + c.args);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.option, QString::fromLatin1(c.option));
  }
}

// The toolkit's own options wait for the toolkit; anything else is answered at once.
TEST(CommandLine, TellsTheToolkitsOptionsFromUnknownOnes) {
  struct Case {
    const char* arg;
    bool toolkit;
  } cases[] = {{"-platform", true},  {"--platform", true}, {"-style=fusion", true},
               {"-session", true},   {"--bogus", false},   {"-platformx", false},
               {"--help-all", false}};
  for (const Case& c : cases) EXPECT_EQ(vlplay::IsToolkitOption(QString::fromLatin1(c.arg)), c.toolkit) << c.arg;
}
