// The MS-DOS mode run in a real DOSBox, headless: the launcher swaps the start-up
// files and starts the session program, which runs the batch file in DOSBox, puts
// back what the batch did not and starts the stand-in for Playmoor. A small .COM
// program written here records its command tail. Also the refusals (no DOSBox, a
// session still running) and the session program stopped at each of its steps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "catalogue/execitem.h"
#include "core/dosbox.h"
#include "core/dossessionstarter.h"
#include "core/settings.h"
#include "core/startupfiles.h"
#include "launch/execlauncher.h"
#include "launch_fixture.h"
#include "platform/discimage.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/disc_images.h"
#include "support/test_env.h"

using namespace launchtest;
using namespace platform;
namespace startup = vlplay::startup;
namespace dos = vlplay::dos;

namespace {

constexpr DWORD kRHS = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

QString Text(UINT id) { return vlplay::Module().LoadString(id); }
QString L(const char* s) { return QString::fromLatin1(s); }

const QByteArray kAutoexec = "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS;C:\\VELMORA\r\n";
const QByteArray kConfig = "FILES=40\r\nBUFFERS=20\r\n";
const QByteArray kMsdos = "[Paths]\r\nWinDir=C:\\WINDOWS\r\n\r\n[Options]\r\nBootGUI=1\r\nLogo=1\r\n";
// The shipped template calls the batch file; the other one never does, so that the
// session program finds everything still swapped.
const QByteArray kDefaultPma = "@ECHO OFF\r\nPATH C:\\DOS;C:\\VELMORA\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n";
const QByteArray kDefaultPmc = "FILES=30\r\n";
const QByteArray kNoBatchPma = "@ECHO OFF\r\nREM the batch file is not called\r\n";
const QByteArray kNoBatchPmc = "FILES=10\r\n";

// int 21h: create C:TAIL.TXT in the current folder, write the command tail of the
// PSP (length at 80h, text from 81h) into it, close it, end.
const QByteArray kProbeCom = QByteArray(
    "\xb4\x3c\x31\xc9\xba\x23\x01\xcd\x21\x72\x13\x89\xc3\xb4\x40\x31\xc9\x8a\x0e\x80\x00"
    "\xba\x81\x00\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21TAIL.TXT\x00",
    44);

QByteArray Read(const QString& dos) {
  QByteArray data;
  startup::ReadDosFile(dos, &data);
  return data;
}

bool HaveDosBox() { return !QStandardPaths::findExecutable(QStringLiteral("dosbox")).isEmpty(); }

struct DosSession : ::testing::Test {
  void SetUp() override {
    qputenv("SDL_VIDEODRIVER", "dummy");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qunsetenv(vldosStopVariable);
    UseProgramResources();
    QDir(DriveHostRoot('C')).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(DriveHostRoot('C')));
    startup::CStartupJournal::Remove();
    ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.BAT"), kAutoexec));
    ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.SYS"), kConfig));
    ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), kMsdos));
    SetFileAttributes(L(startup::kMsdos.live), kRHS);
    attributesKept = (GetFileAttributes(L(startup::kMsdos.live)) & kRHS) == kRHS;
    for (auto [path, text] : {std::pair{"/VELMORA/DEFAULT.PMA", kDefaultPma},
                              {"/VELMORA/DEFAULT.PMC", kDefaultPmc},
                              {"/VELMORA/NOBATCH.PMA", kNoBatchPma},
                              {"/VELMORA/NOBATCH.PMC", kNoBatchPmc}}) {
      ASSERT_TRUE(vltest::WriteFile(C(path), text));
      QFile::setPermissions(C(path), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    ASSERT_TRUE(vltest::WriteFile(C("/GAMES/PROBE/PROBE.COM"), kProbeCom));
    vlplay::settings::NoMSDOSWarning.Set(1);

    host = std::make_unique<TestHost>();
    host->SetGameScriptFile("C:\\VELMORA\\PMGM.BAT");
    host->SetRestartProgram("exit");
    host->SetAutoexecFile("C:\\VELMORA\\DEFAULT.PMA");
    host->SetConfigFile("C:\\VELMORA\\DEFAULT.PMC");
    frame = std::make_unique<TestFrame>(host->events);

    // The stand-in for Playmoor's restart: notes that it ran.
    const QString dir = vltest::MakeTempDir(QStringLiteral("restart"));
    restartMarker = dir + QStringLiteral("/restarted");
    const QString script = dir + QStringLiteral("/vlplay-again");
    ASSERT_TRUE(vltest::WriteFile(script, "#!/bin/sh\necho ran >> '" + QFile::encodeName(restartMarker) + "'\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    options.sessionProgram = QString::fromLatin1(VL_VLDOS_PATH);
    options.restartCommand = QLatin1Char('"') + HostToDosPath(script) + QLatin1Char('"');
    options.startTimeoutMs = 60000;
  }
  void TearDown() override {
    IDosSession::SetCurrent(nullptr);
    frame.reset();
    host.reset();
  }

  static CExecItem ProbeItem(bool ownTemplates = false) {
    CExecItem item;
    item.m_Title = "Probe";
    item.m_Exec_Path = "C:\\Games\\Probe\\PROBE.COM";
    item.m_Command_Line = "-safe /x";
    item.m_Installed = TRUE;
    item.m_DOS_Game = TRUE;
    item.m_Default_Start = ownTemplates ? FALSE : TRUE;
    item.m_DOS_Exec = "C:\\VELMORA\\NOBATCH.PMA";
    item.m_DOS_Config = "C:\\VELMORA\\NOBATCH.PMC";
    return item;
  }

  // The originals byte for byte, no backup, no journal, MSDOS.SYS read-only, hidden
  // and system.
  // checkAttributes: false where nothing tells the recovery that MSDOS.SYS was made
  // ordinary (a launcher stopped right after doing so, before its first backup).
  void ExpectOriginals(bool checkAttributes = true) {
    EXPECT_EQ(Read(L(startup::kAutoexec.live)), kAutoexec);
    EXPECT_EQ(Read(L(startup::kConfig.live)), kConfig);
    EXPECT_EQ(Read(L(startup::kMsdos.live)), kMsdos);
    for (const startup::StartupFile& f : startup::kStartupFiles)
      EXPECT_FALSE(GetFileStatus(L(f.backup))) << f.backup;
    EXPECT_TRUE(QDir(DriveHostRoot('C')).entryList({QStringLiteral("*.vpm"), QStringLiteral("*.VPM")}).isEmpty());
    EXPECT_FALSE(startup::CStartupJournal::Exists());
    const DWORD want = attributesKept ? kRHS : FILE_ATTRIBUTE_READONLY;
    if (checkAttributes) {
      EXPECT_EQ(GetFileAttributes(L(startup::kMsdos.live)) & want, want);
    }
  }

  bool WaitForRestart(int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return QFileInfo::exists(restartMarker); }, timeoutMs);
  }

  // One whole run through the launcher and the session program.
  void LaunchAndWait(CExecItem item, bool installRun, const QByteArray& tail) {
    QFile::remove(restartMarker);
    QFile::remove(C("/GAMES/PROBE/TAIL.TXT"));
    CDosSessionStarter starter(options);
    int startedCalls = 0;
    starter.onStarted = [&] { ++startedCalls; };
    IDosSession::SetCurrent(&starter);
    CExecLauncher launcher(&item, *frame);
    const BOOL result = installRun ? launcher.RunInstaller(item.m_Exec_Path) : launcher.Run();
    IDosSession::SetCurrent(nullptr);
    ASSERT_EQ(result, TRUE);
    EXPECT_EQ(startedCalls, 1);
    EXPECT_TRUE(host->RestartPending) << "the program closes as at a restart";
    ASSERT_TRUE(WaitForRestart()) << "the stand-in for Playmoor was not started again";
    EXPECT_EQ(vltest::ReadFile(C("/GAMES/PROBE/TAIL.TXT")), tail);
    ExpectOriginals();
    EXPECT_FALSE(dos::SessionRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return starter.SessionProgramEnded(); }, 30000));
    host->RestartPending = FALSE;
  }

  static constexpr const char* vldosStopVariable = "VLDOS_STOP_AT";
  std::unique_ptr<TestHost> host;
  std::unique_ptr<TestFrame> frame;
  CDosSessionStarter::Options options;
  QString restartMarker;
  bool attributesKept = false;
};

}  // namespace

TEST_F(DosSession, AProgramRunsInDosBoxAndTheStartupFilesComeBack) {
  if (!HaveDosBox()) GTEST_SKIP() << "DOSBox is not installed";
  struct Case {
    const char* name;
    bool installRun;
    QByteArray tail;  // what the probe finds at 80h
  } cases[] = {
      {"a program with its command line", false, " -safe /x"},
      {"an install program from the wizard: no arguments, no restart line", true, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    LaunchAndWait(ProbeItem(), t.installRun, t.tail);
    QByteArray script = Read(QStringLiteral("C:\\VELMORA\\PMGM.BAT"));
    EXPECT_EQ(script.endsWith("\r\nexit"), !t.installRun) << script.toStdString();
  }
}

TEST_F(DosSession, RefusalsComeBeforeAnythingIsChanged) {
  struct Case {
    const char* name;
    QString dosbox;  // the configured command; null = the default
    bool holdSession;
    UINT message;
  } cases[] = {
      {"no DOSBox configured", QStringLiteral(""), false, IDS_DOS_NO_DOSBOX},
      {"DOSBox configured but missing", QStringLiteral("/nonexistent/dosbox -fast"), false, IDS_DOS_NO_DOSBOX},
      {"another session still running", QString(), true, IDS_DOS_SESSION_RUNNING},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    if (t.dosbox.isNull() && !HaveDosBox()) continue;
    ASSERT_TRUE(dos::SetDosBoxCommand(t.dosbox));
    platform::NamedInstance other(QString::fromLatin1(dos::kSessionName));
    if (t.holdSession) {
      ASSERT_EQ(other.Acquire(), platform::NamedInstance::Result::Acquired);
    }
    EXPECT_EQ(dos::SessionRunning(), t.holdSession);
    CDosSessionStarter starter(options);
    IDosSession::SetCurrent(&starter);
    ModalScript script;
    script.Box("OK");
    CExecItem item = ProbeItem();
    EXPECT_EQ(CExecLauncher(&item, *frame).Run(), FALSE);
    IDosSession::SetCurrent(nullptr);
    EXPECT_EQ(script.boxTexts, QStringList{Text(t.message)});
    ExpectOriginals();
    EXPECT_FALSE(host->RestartPending);
    EXPECT_FALSE(frame->window->isMinimized());
    EXPECT_FALSE(QFileInfo::exists(restartMarker));
    ASSERT_TRUE(dos::SetDosBoxCommand(QString()));
  }
}

// DOSBox goes away between the look before the swap and the start: the session
// refuses, the launcher puts everything back and says why.
TEST_F(DosSession, ASessionThatRefusesAfterTheSwapIsRolledBack) {
  struct LateRefusal : CDosSessionStarter {
    using CDosSessionStarter::CDosSessionStarter;
    Result CanStart() override { return Result{true, 0}; }
  };
  ASSERT_TRUE(dos::SetDosBoxCommand(QStringLiteral("")));
  LateRefusal starter(options);
  IDosSession::SetCurrent(&starter);
  ModalScript script;
  script.Box("OK");
  CExecItem item = ProbeItem();
  EXPECT_EQ(CExecLauncher(&item, *frame).Run(), FALSE);
  IDosSession::SetCurrent(nullptr);
  EXPECT_EQ(script.boxTexts, QStringList{Text(IDS_DOS_NO_DOSBOX)});
  ExpectOriginals();
  EXPECT_FALSE(host->RestartPending);
}

// The session program ended abruptly at each of its steps, with the batch file run
// by DOSBox or never called: Playmoor's start-up recovery puts the originals back and
// a second launch works.
TEST_F(DosSession, ASessionStoppedAtAnyStepIsMadeGoodByTheNextStart) {
  if (!HaveDosBox()) GTEST_SKIP() << "DOSBox is not installed";
  struct Case {
    const char* step;
    bool batchCalled;
  } cases[] = {
      {"before-dosbox", true},
      {"dosbox-started", true},
      {"before-recovery", false},
      {"during-recovery", false},
      {"before-restart", false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.step);
    QFile::remove(restartMarker);
    // The swap as the launcher makes it, with a session that only says yes.
    TestSession accepting(host->events, true);
    IDosSession::SetCurrent(&accepting);
    CExecItem item = ProbeItem(!t.batchCalled);
    ASSERT_EQ(CExecLauncher(&item, *frame).Run(), TRUE);
    IDosSession::SetCurrent(nullptr);
    host->RestartPending = FALSE;

    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(vldosStopVariable), QString::fromLatin1(t.step));
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start(options.sessionProgram,
                  {QStringLiteral("--restart"), options.restartCommand, QStringLiteral("C:\\VELMORA\\PMGM.BAT")});
    ASSERT_TRUE(session.waitForFinished(60000));
    EXPECT_EQ(session.exitCode(), 86) << "stopped at its step";
    EXPECT_FALSE(QFileInfo::exists(restartMarker));
    EXPECT_FALSE(dos::SessionRunning()) << "the session's name went with it";

    // What Playmoor's start does.
    EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
    ExpectOriginals();

    LaunchAndWait(ProbeItem(), false, " -safe /x");
  }
}

TEST_F(DosSession, TheCommandGivesTheSessionProgramItsRequest) {
  options.waitForName = QStringLiteral("VLTSPM250");
  CDosSessionStarter starter(options);
  const QStringList words = SplitCommandLine(
      starter.CommandFor(IDosSession::Request{QStringLiteral("C:\\VELMORA\\PMGM.BAT"), TRUE},
                         QStringLiteral("/run/x \"y\".status")));
  ASSERT_GE(words.size(), 1);
  EXPECT_EQ(DosToHostPath(words[0]), QFileInfo(options.sessionProgram).absoluteFilePath());
  EXPECT_EQ(words.mid(1), (QStringList{"--status", "/run/x \"y\".status", "--install", "--restart",
                                       options.restartCommand, "--wait-for", "VLTSPM250", "--",
                                       "C:\\VELMORA\\PMGM.BAT"}));
}

// The launcher ended abruptly at each step of its swap (the order PrepareDOSRestart
// follows: backups, then each live file noted in the journal before it is written,
// the batch file, MSDOS.SYS's boot options): Playmoor's next start puts the originals
// back and the next launch swaps again from them. The last row runs that launch in
// DOSBox.
TEST_F(DosSession, ALauncherStoppedAtAnyStepOfTheSwapIsMadeGoodByTheNextStart) {
  const QByteArray msdosSwapped = kMsdos + "Logo=0\r\nBootGUI=0\r\n";
  const std::function<void()> steps[] = {
      [] { SetFileAttributes(L(startup::kMsdos.live), FILE_ATTRIBUTE_NORMAL); },
      [] { ASSERT_TRUE(startup::BackupStartupFiles()); },
      [] { ASSERT_TRUE(startup::RecordSwappedIn(L(startup::kAutoexec.live), kDefaultPma)); },
      [] { ASSERT_TRUE(vltest::WriteFile(C("/AUTOEXEC.BAT"), kDefaultPma)); },
      [] { ASSERT_TRUE(startup::RecordSwappedIn(L(startup::kConfig.live), kDefaultPmc)); },
      [] { ASSERT_TRUE(vltest::WriteFile(C("/CONFIG.SYS"), kDefaultPmc)); },
      [] { ASSERT_TRUE(vltest::WriteFile(C("/VELMORA/PMGM.BAT"), "@echo off\r\n")); },
      [&] { ASSERT_TRUE(startup::RecordSwappedIn(L(startup::kMsdos.live), msdosSwapped)); },
      [&] { ASSERT_TRUE(vltest::WriteFile(C("/MSDOS.SYS"), msdosSwapped)); },
  };
  const int count = int(std::size(steps));
  for (int done = 0; done <= count; ++done) {
    SCOPED_TRACE(done);
    for (int i = 0; i < done; ++i) steps[i]();
    // Playmoor's start.
    EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
    ExpectOriginals(done != 1);

    if (done < count || !HaveDosBox()) {
      // The next launch backs up the originals again.
      TestSession accepting(host->events, true);
      IDosSession::SetCurrent(&accepting);
      CExecItem item = ProbeItem();
      EXPECT_EQ(CExecLauncher(&item, *frame).Run(), TRUE);
      IDosSession::SetCurrent(nullptr);
      EXPECT_EQ(accepting.autoexecAtStart, kDefaultPma);
      EXPECT_EQ(Read(L(startup::kAutoexec.backup)), kAutoexec);
      EXPECT_EQ(Read(L(startup::kMsdos.backup)), kMsdos);
      host->RestartPending = FALSE;
      EXPECT_TRUE(startup::RecoverStartupFiles().Clean());
      ExpectOriginals();
    } else {
      LaunchAndWait(ProbeItem(), false, " -safe /x");
    }
  }
}

// int 21h: open D:\DATA.TXT, read up to 64 bytes, create READ.TXT in the current
// folder with them, end.
const QByteArray kReadDCom = QByteArray(
    "\xb8\x00\x3d\xba\x3d\x01\xcd\x21\x72\x2e\x89\xc3\xb4\x3f\xb9\x40\x00\xba\x52\x01\xcd\x21"
    "\x72\x20\x89\xc6\xb4\x3e\xcd\x21\xb4\x3c\x31\xc9\xba\x49\x01\xcd\x21\x72\x0f\x89\xc3\xb4"
    "\x40\x89\xf1\xba\x52\x01\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21"
    "D:\\DATA.TXT\x00READ.TXT\x00",
    82);

// A title whose CD is an image: DOSBox is given the image itself at the disc's
// letter (a CUE sheet as well, for its audio tracks), the program reads its file
// from D:, and no mount is left once the launch is over.
TEST_F(DosSession, DosBoxIsGivenTheTitlesDiscImage) {
  if (!HaveDosBox()) GTEST_SKIP() << "DOSBox is not installed";
  ASSERT_TRUE(SetMediaDetection(false));
  ASSERT_TRUE(vltest::WriteFile(C("/GAMES/PROBE/READD.COM"), kReadDCom));
  const QString images = vltest::MakeTempDir(QStringLiteral("images"));
  const QMap<QString, QByteArray> disc{{QStringLiteral("DATA.TXT"), QByteArray("from the disc")}};
  ASSERT_TRUE(vltest::MakeIsoImage(images + "/probe.iso", QStringLiteral("PROBE_CD"), disc));
  ASSERT_TRUE(vltest::MakeCueBin(images + "/probe.cue", QStringLiteral("PROBE_CD"), disc));
  for (const char* name : {"probe.iso", "probe.cue"}) {
    SCOPED_TRACE(name);
    const QString image = images + QLatin1Char('/') + QLatin1String(name);
    QFile::remove(restartMarker);
    QFile::remove(C("/GAMES/PROBE/READ.TXT"));
    CExecItem item = ProbeItem();
    item.m_Exec_Path = "C:\\Games\\Probe\\READD.COM";
    item.m_Command_Line.clear();
    item.m_CD_Check_Path = "D:\\DATA.TXT";
    item.m_CD_Autodetect = FALSE;
    item.m_DiscImages = {HostToDosPath(image)};
    CDosSessionStarter starter(options);
    IDosSession::SetCurrent(&starter);
    {
      ModalScript script;  // no CD dialog
      CExecLauncher launcher(&item, *frame);
      ASSERT_EQ(launcher.Run(), TRUE);
      EXPECT_EQ(script.unexpected, 0);
      EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(", ").toStdString();
    }
    IDosSession::SetCurrent(nullptr);
    EXPECT_TRUE(LiveDiscMounts().isEmpty()) << "the check's mount goes with the launcher";
    ASSERT_TRUE(WaitForRestart());
    EXPECT_EQ(vltest::ReadFile(C("/GAMES/PROBE/READ.TXT")), QByteArray("from the disc"));
    const QByteArray conf = vltest::ReadFile(qEnvironmentVariable("XDG_CACHE_HOME") +
                                             "/playmoor/dosbox/session.conf");
    EXPECT_TRUE(conf.contains("imgmount d \"" + QFile::encodeName(image) + "\" -t iso\n")) << conf.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return starter.SessionProgramEnded(); }, 30000));
    ExpectOriginals();
    EXPECT_TRUE(LiveDiscMounts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(DiscMountJournalPath()));
    host->RestartPending = FALSE;
  }
}
