// The application object: what each kind of start leaves in the store, the exits,
// second copies and automation starts.
#include "app/vlplayapp.h"
#include "core/dosbox.h"
#include "core/startupfiles.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <memory>
#include <stdexcept>

#include "app_fixture.h"
#include "catalogue/daorecordset.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "platform/wineprefix.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/gated_wine.h"
#include "tessel41/dib.h"

using namespace apptest;

namespace {

QString Text(UINT id) { return vlplay::Module().LoadString(id); }

// The stand-in window: captioned with the title; refuses, as the start screen does,
// when the catalogue is not open.
struct TestFrame {
  QStringList boxes;
  int created = 0;
  CFrameHooks Hooks(bool withFrame = true) {
    CFrameHooks hooks;
    hooks.messageBox = [this](const QString& text) { boxes << text; };
    hooks.probeRemote = [] { return FALSE; };
    if (withFrame) {
      hooks.createFrame = [this](CVlplayApp& app, CVlplayDoc& doc) -> QWidget* {
        if (!doc.m_bDatabaseOpen) {
          boxes << Text(IDS_DATABASE_OPEN_FAILED);
          return nullptr;
        }
        ++created;
        auto* w = new QWidget;
        w->setWindowTitle(app.GetTitle());
        return w;
      };
    }
    return hooks;
  }
};

// The main window as a dialog's caller finds it when its exec() returns.
QString State(const QPointer<QWidget>& w) {
  return !w ? QStringLiteral("gone") : w->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
}

QString Catalogue() { return DosToHostPath(QString::fromLatin1(vlplay::kCatalogue)); }

}  // namespace

// Each kind of start, then its exit: what InitInstance answers, what the store holds
// while the program runs and after it has ended.
TEST_F(AppTest, StartStatesAndWhatTheyLeaveInTheStore) {
  enum class Env { Normal, Unwritable, SecondCopy, NoGuard, NoCatalogue, NoBus, NoFrame };
  struct Case {
    const char* name;
    QStringList switches;
    Mask live;                 // live mask before the start
    int normalExit, autoPlay;  // settings before the start (kMissing: not there)
    Env env;
    BOOL init;
    int exitCode;
    const char* box;  // message shown, or nullptr
    // For starts that get their window: the store while running and after the exit.
    Mask running = {};
    int normalExitRunning = kMissing, autoPlayRunning = kMissing;
    Mask after = {};
    int normalExitAfter = kMissing;
  };
  const QString notYet = QStringLiteral("The main window is not available yet.");
  const Case cases[] = {
      {"first run", {}, Bin(0x95), kMissing, kMissing, Env::Normal, TRUE, 0, nullptr,  //
       Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"NormalExit 0 with AutoPlay stored", {}, Bin(0xB1), 0, 0x91, Env::Normal, TRUE, 0, nullptr,
       Bin(0xB1), 0, 0x91, Bin(0x91), 1},
      {"NormalExit 0, AutoPlay never stored", {}, Bin(0xB1), 0, kMissing, Env::Normal, TRUE, 0,
       nullptr, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"mask value missing", {}, Mask{}, 1, kMissing, Env::Normal, TRUE, 0, nullptr,  //
       Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"store not writable", {}, Bin(0x91), 1, kMissing, Env::Unwritable, TRUE, 0, nullptr},
      {"second copy", {}, Bin(0x95), 1, kMissing, Env::SecondCopy, FALSE, 0, nullptr},
      {"/Automation", {"/Automation"}, Bin(0x95), 1, kMissing, Env::Normal, TRUE, 0, nullptr},
      {"-embedding", {"-embedding"}, Bin(0x95), 1, kMissing, Env::Normal, TRUE, 0, nullptr},
      // Ends without a box, but not as if another copy had been found.
      {"single-instance object cannot be made", {}, Bin(0x95), 1, kMissing, Env::NoGuard, FALSE,
       1, nullptr},
      {"catalogue missing", {}, Bin(0x95), 1, kMissing, Env::NoCatalogue, FALSE, 1, "109"},
      {"session bus missing", {}, Bin(0x95), 1, kMissing, Env::NoBus, FALSE, 1, "100"},
      {"no main window yet", {}, Bin(0x95), 1, kMissing, Env::NoFrame, FALSE, 1, "frame"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLiveMask(c.live);
    SetConfig("NormalExit", c.normalExit);
    SetConfig("AutoPlay", c.autoPlay);
    SetConfig("DesktopAutoPlay", kMissing);

    QProcess* first = nullptr;
    if (c.env == Env::SecondCopy) {
      first = StartHelper({QStringLiteral("--minimized")});
      ASSERT_FALSE(WaitForLine(first, "started").empty());
    }
    std::optional<QDBusConnection> noBus;
    if (c.env == Env::NoBus) {
      noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                            QStringLiteral("vltest-nobus"));
      tessel41::SetAutomationBus(*noBus);
    }
    const QString catalogue = Catalogue();
    if (c.env == Env::NoCatalogue) {
      ASSERT_TRUE(QFile::rename(catalogue, catalogue + ".away"));
    }
    std::optional<UnwritableStore> unwritable;
    if (c.env == Env::Unwritable) unwritable.emplace();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (c.env == Env::NoGuard) {
      // A file stands where the per-user folder of the name would go.
      const QString blocker = vltest::MakeTempDir("runtime") + "/file";
      ASSERT_TRUE(vltest::WriteFile(blocker, "x"));
      qputenv("XDG_RUNTIME_DIR", blocker.toLocal8Bit());
    }
    const QByteArray before = StoreFile();

    TestFrame frame;
    {
      CVlplayApp app(frame.Hooks(c.env != Env::NoFrame),
                     QStringList{QStringLiteral("vlplay")} + c.switches);
      EXPECT_EQ(app.InitInstance(), c.init);
      const bool windowed = c.init && c.switches.isEmpty();
      // AutoPlay goes off once the window has been painted.
      if (windowed) {
        EXPECT_FALSE(app.IsAutoPlayOff()) << "not before the first paint";
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.IsStartComplete(); }, 5000));
      }
      EXPECT_EQ(app.GetMainWnd() != nullptr, windowed);
      EXPECT_EQ(app.IsServerStart(), !c.switches.isEmpty());
      if (c.init) {
        EXPECT_EQ(app.GetTitle(), "Velmora Playmoor");
        EXPECT_EQ(app.GetDocString(),
                  "Velmora Playmoor\n\nVlplay\n\n\nVlplay.Document\nVlplay Document");
        EXPECT_GE(app.m_cfFormat, 0xC000);
        EXPECT_EQ(app.RemotePresent, FALSE);
        // The document type is served on the bus in every start that goes on.
        EXPECT_TRUE(m_bus.interface()->isServiceRegistered("Vlplay.Document").value());
        // The MS-DOS launch settings as vlsetup left them.
        EXPECT_EQ(app.GetAutoexecFile(), QString::fromLatin1(vlplay::kAutoexecTemplate));
        EXPECT_EQ(app.GetConfigFile(), QString::fromLatin1(vlplay::kConfigTemplate));
        EXPECT_EQ(app.GetGameScriptFile(), QString::fromLatin1(vlplay::kGameScript));
        EXPECT_FALSE(app.GetRestartProgram().isEmpty());
      }
      if (windowed) {
        EXPECT_EQ(app.GetMainWnd()->windowTitle(), app.GetTitle());
        EXPECT_TRUE(app.GetMainWnd()->isVisible());
        ASSERT_NE(app.m_pNotInstalled, nullptr);
        EXPECT_EQ(app.m_pNotInstalled->GetWidth(), 124);
        EXPECT_EQ(app.m_pNotInstalled->GetHeight(), 156);
      } else {
        EXPECT_EQ(app.m_pNotInstalled, nullptr);
      }
      if (windowed && c.env == Env::Normal) {
        EXPECT_TRUE(app.IsAutoPlayOff());
        EXPECT_EQ(app.PreviousExitNormal, c.normalExit == kMissing ? 1 : c.normalExit);
        EXPECT_EQ(LiveMask(), c.running);
        EXPECT_EQ(Config("NormalExit"), c.normalExitRunning);
        EXPECT_EQ(Config("AutoPlay"), c.autoPlayRunning);
      } else {
        EXPECT_FALSE(app.IsAutoPlayOff());
        EXPECT_EQ(StoreFile(), before) << "nothing written at start";
      }
      EXPECT_EQ(app.ExitInstance(), c.exitCode);
    }
    if (!first) {
      EXPECT_FALSE(m_bus.interface()->isServiceRegistered("Vlplay.Document").value())
          << "the exit takes the document type off the bus";
    }

    if (c.init && c.switches.isEmpty() && c.env == Env::Normal) {
      EXPECT_EQ(LiveMask(), c.after);
      EXPECT_EQ(Config("NormalExit"), c.normalExitAfter);
    } else {
      EXPECT_EQ(StoreFile(), before) << "nothing written at the exit";
    }
    if (c.box == nullptr) {
      EXPECT_TRUE(frame.boxes.isEmpty()) << frame.boxes.join("|").toStdString();
    } else {
      const QString want = QString::fromLatin1(c.box) == "109"   ? Text(IDS_DATABASE_OPEN_FAILED)
                           : QString::fromLatin1(c.box) == "100" ? Text(IDS_OLE_INIT_FAILED)
                                                                 : notYet;
      EXPECT_EQ(frame.boxes.join(" | ").toStdString(), want.toStdString());
    }

    if (first) {
      EXPECT_EQ(WaitForLine(first, "restored"), "restored") << "the first copy came to the front";
      first->terminate();
      EXPECT_TRUE(WaitForExit(first));
      EXPECT_EQ(first->exitCode(), 0);
    }
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (noBus) {
      tessel41::SetAutomationBus(m_bus);
      noBus.reset();
      QDBusConnection::disconnectFromBus(QStringLiteral("vltest-nobus"));
    }
    if (c.env == Env::NoCatalogue) {
      ASSERT_TRUE(QFile::rename(catalogue + ".away", catalogue));
    }
  }
}

// A failed start ends with a line on stderr and a non-zero status, after its box.
TEST_F(AppTest, FailedStartSaysSoOnStderrAndEndsNonZero) {
  struct Case {
    const char* name;
    QStringList args;
    bool removeCatalogue;
    QString box, stderrLine;
  } cases[] = {
      {"catalogue missing", {}, true, Text(IDS_DATABASE_OPEN_FAILED),
       "vlplay: the main window could not be created"},
      {"no main window", {"--no-frame"}, false, "The main window is not available yet.",
       "vlplay: the main window is not available yet"},
  };
  const QString catalogue = Catalogue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeCatalogue) {
      ASSERT_TRUE(QFile::rename(catalogue, catalogue + ".away"));
    }
    const QByteArray before = StoreFile();
    QProcess* p = StartHelper(c.args);
    ASSERT_TRUE(WaitForExit(p));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), kStartFailedExitCode);
    EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), "box: " + c.box);
    EXPECT_TRUE(QString::fromUtf8(p->readAllStandardError()).contains(c.stderrLine));
    EXPECT_EQ(StoreFile(), before);
    if (c.removeCatalogue) {
      ASSERT_TRUE(QFile::rename(catalogue + ".away", catalogue));
    }
  }
}

// Each close signal ends the program through its exit: AutoPlay comes back. With a
// modal dialog open the dialog is rejected first and its caller still finds the
// window open when its exec() returns.
TEST_F(AppTest, SignalsCloseThroughTheExitAndPutAutoPlayBack) {
  struct Case {
    int sig;
    bool modal;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGTERM, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.sig << (c.modal ? " with a dialog" : ""));
    SetLiveMask(Bin(0x91));
    SetConfig("NormalExit", kMissing);
    QProcess* p = StartHelper(c.modal ? QStringList{"--modal"} : QStringList{});
    ASSERT_EQ(WaitForLine(p, "started"), "started 0");
    if (c.modal) {
      ASSERT_EQ(WaitForLine(p, "dialog open"), "dialog open");
    }
    EXPECT_EQ(LiveMask(), Bin(0xB1));
    EXPECT_EQ(Config("NormalExit"), 0);
    ASSERT_EQ(::kill(pid_t(p->processId()), c.sig), 0);
    if (c.modal) {
      EXPECT_EQ(WaitForLine(p, "dialog returned"), "dialog returned 0 frame open");
    }
    ASSERT_TRUE(WaitForExit(p));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(LiveMask(), Bin(0x91));
    EXPECT_EQ(Config("NormalExit"), 1);
    EXPECT_EQ(Config("AutoPlay"), 0x91);
  }
}

// The window's close, a shutdown request and the end of the Qt application all
// leave through ExitInstance; a shutdown request under two nested dialogs waits
// until both loops have returned.
TEST_F(AppTest, EveryWayOutGoesThroughTheExit) {
  enum class Way { CloseWindow, ShutdownRequest, ShutdownUnderDialogs, ApplicationQuit };
  for (Way way : {Way::CloseWindow, Way::ShutdownRequest, Way::ShutdownUnderDialogs,
                  Way::ApplicationQuit}) {
    SCOPED_TRACE(int(way));
    SetLiveMask(Bin(0x95));
    SetConfig("NormalExit", kMissing);
    TestFrame frame;
    CVlplayApp app(frame.Hooks(), {QStringLiteral("vlplay")});
    QStringList events;
    QObject::connect(&app, &CVlplayApp::started, &app, [&] {
      QTimer::singleShot(0, &app, [&] {
        EXPECT_EQ(LiveMask(), Bin(0xB5));
        QPointer<QWidget> main = app.GetMainWnd();
        switch (way) {
          case Way::CloseWindow:
            main->close();
            break;
          case Way::ShutdownRequest:
            app.OnShutdownRequest();
            break;
          case Way::ApplicationQuit:
            QCoreApplication::quit();
            break;
          case Way::ShutdownUnderDialogs: {
            QDialog outer(main);
            QTimer::singleShot(0, &outer, [&] {
              QDialog inner(&outer);
              QTimer::singleShot(0, &inner, [&] { app.OnShutdownRequest(); });
              const int r = inner.exec();
              events << QStringLiteral("inner %1 %2").arg(r).arg(State(main));
            });
            const int r = outer.exec();
            events << QStringLiteral("outer %1 %2").arg(r).arg(State(main));
            break;
          }
        }
      });
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    if (way == Way::ShutdownUnderDialogs) {
      EXPECT_EQ(events.join(" | ").toStdString(), "inner 0 open | outer 0 open");
    }
    EXPECT_EQ(LiveMask(), Bin(0x95));
    EXPECT_EQ(Config("NormalExit"), 1);
  }
}

// A start that ends before its window is first painted (closed at once, killed)
// has switched nothing: the store is as it was, and the next start sees a normal exit.
TEST_F(AppTest, AnExitBeforeTheFirstPaintLeavesAutoPlayAlone) {
  SetLiveMask(Bin(0x95));
  SetConfig("NormalExit", 1);
  const QByteArray before = StoreFile();
  TestFrame frame;
  CVlplayApp app(frame.Hooks(), {QStringLiteral("vlplay")});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(StoreFile(), before);
  app.GetMainWnd()->close();
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_FALSE(app.IsStartComplete());
  EXPECT_EQ(StoreFile(), before);
}

// An MS-DOS restart under way puts AutoPlay back itself; the exit then leaves it.
TEST_F(AppTest, ExitDuringARestartLeavesAutoPlayToTheRestart) {
  SetLiveMask(Bin(0x95));
  TestFrame frame;
  CVlplayApp app(frame.Hooks(), {QStringLiteral("vlplay")});
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.IsAutoPlayOff(); }, 5000));
  app.RestoreAutoPlay();
  EXPECT_EQ(LiveMask(), Bin(0x95));
  EXPECT_EQ(Config("NormalExit"), 1);
  app.RestartPending = TRUE;
  // What the session program's next start would repair if the restart failed.
  SetLiveMask(Bin(0xB5));
  const QByteArray before = StoreFile();
  app.ExitInstance();
  EXPECT_EQ(StoreFile(), before);
}

// An MS-DOS run that never came back (a power cut in the session): the start puts
// the user's start-up file back before it opens anything, and is the launcher's host.
TEST_F(AppTest, StartPutsBackStartUpFilesLeftSwapped) {
  const QString autoexec = platform::DosToHostPath(QStringLiteral("C:\\AUTOEXEC.BAT"));
  const QByteArray original = vltest::ReadFile(autoexec);
  ASSERT_FALSE(original.isEmpty());
  ASSERT_TRUE(vlplay::startup::BackupStartupFiles());
  const QByteArray swapped("@ECHO OFF\r\nREM the title's own start-up file\r\n");
  ASSERT_TRUE(vlplay::startup::RecordSwappedIn(QStringLiteral("C:\\AUTOEXEC.BAT"), swapped));
  ASSERT_TRUE(vltest::WriteFile(autoexec, swapped));

  TestFrame frame;
  CVlplayApp app(frame.Hooks(), {QStringLiteral("vlplay")});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(vltest::ReadFile(autoexec), original);
  EXPECT_FALSE(vlplay::startup::AnyBackupExists());
  EXPECT_EQ(&ILaunchHost::Current(), static_cast<ILaunchHost*>(&app));
  app.ExitInstance();
}

// The whole MS-DOS run of the program: the launcher swaps the files, the session
// program starts and the program closes as at a restart (AutoPlay put back once, by
// the restart); DOSBox runs the batch file and the probe; the session puts the
// start-up files back, waits for the program's name to be free and starts it again.
TEST_F(AppTest, AnMsDosRunClosesTheProgramAndTheSessionStartsItAgain) {
  if (QStandardPaths::findExecutable(QStringLiteral("dosbox")).isEmpty()) GTEST_SKIP() << "DOSBox is not installed";
  // int 21h: write the command tail at 80h into TAIL.TXT in the current folder.
  const QByteArray probe(
      "\xb4\x3c\x31\xc9\xba\x23\x01\xcd\x21\x72\x13\x89\xc3\xb4\x40\x31\xc9\x8a\x0e\x80\x00"
      "\xba\x81\x00\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21TAIL.TXT\x00",
      44);
  const QString c = platform::DriveHostRoot('C');
  ASSERT_TRUE(vltest::WriteFile(c + QStringLiteral("/GAMES/PROBE/PROBE.COM"), probe));
  QByteArray originals[3];
  const char* live[3] = {"C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS", "C:\\MSDOS.SYS"};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(vlplay::startup::ReadDosFile(QString::fromLatin1(live[i]), &originals[i]));
  SetConfig("NoMSDOSWarning", 1);
  SetLiveMask(Bin(0x95));
  const QString marker = vltest::MakeTempDir(QStringLiteral("restart")) + QStringLiteral("/restarted");
  qputenv("VL_HELPER_RESTART_MARKER", QFile::encodeName(marker));
  qputenv("SDL_VIDEODRIVER", "dummy");
  qputenv("SDL_AUDIODRIVER", "dummy");

  QProcess* first = StartHelper({QStringLiteral("--dos-run"), QStringLiteral("C:\\Games\\Probe\\PROBE.COM")});
  EXPECT_FALSE(WaitForLine(first, QStringLiteral("started")).empty());
  EXPECT_EQ(WaitForLine(first, QStringLiteral("dos run")), "dos run 1");
  ASSERT_TRUE(WaitForExit(first, 60000)) << "the program closes as at a restart";
  EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
  EXPECT_EQ(LiveMask(), Bin(0x95));
  EXPECT_EQ(Config("NormalExit"), 1);

  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 60000)) << "not started again";
  EXPECT_EQ(vltest::ReadFile(marker), "free") << "started again only once the first copy was gone";
  EXPECT_EQ(vltest::ReadFile(c + QStringLiteral("/GAMES/PROBE/TAIL.TXT")), " -x");
  for (int i = 0; i < 3; ++i) {
    QByteArray now;
    vlplay::startup::ReadDosFile(QString::fromLatin1(live[i]), &now);
    EXPECT_EQ(now, originals[i]) << live[i];
  }
  EXPECT_FALSE(vlplay::startup::AnyBackupExists());
  EXPECT_TRUE(QTest::qWaitFor([] { return !vlplay::dos::SessionRunning(); }, 10000));
  qunsetenv("VL_HELPER_RESTART_MARKER");
}

// While an MS-DOS session still runs (a copy started by hand meanwhile), the swapped
// files are the session's: the start leaves them for the session to put back.
TEST_F(AppTest, StartLeavesTheFilesOfARunningSessionAlone) {
  const QString autoexec = platform::DosToHostPath(QStringLiteral("C:\\AUTOEXEC.BAT"));
  ASSERT_TRUE(vlplay::startup::BackupStartupFiles());
  const QByteArray swapped("@ECHO OFF\r\nCALL C:\\VELMORA\\PMGM.BAT\r\n");
  ASSERT_TRUE(vlplay::startup::RecordSwappedIn(QStringLiteral("C:\\AUTOEXEC.BAT"), swapped));
  ASSERT_TRUE(vltest::WriteFile(autoexec, swapped));
  platform::NamedInstance session(QString::fromLatin1(vlplay::dos::kSessionName));
  ASSERT_EQ(session.Acquire(), platform::NamedInstance::Result::Acquired);

  TestFrame frame;
  CVlplayApp app(frame.Hooks(), {QStringLiteral("vlplay")});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(vltest::ReadFile(autoexec), swapped);
  EXPECT_TRUE(vlplay::startup::AnyBackupExists());
  app.ExitInstance();
}

// The companion probe: once at start, on the automation bus.
TEST_F(AppTest, RemotePresentWhenTheCompanionRunsAtStart) {
  for (bool companion : {false, true}) {
    SCOPED_TRACE(companion);
    QDBusConnection other = QDBusConnection::connectToBus(m_address, "vltest-companion");
    std::unique_ptr<CCmdTargetEx> remote;
    if (companion) {
      tessel41::SetAutomationBus(other);
      remote = std::make_unique<CCmdTargetEx>();
      ASSERT_TRUE(remote->RegisterObject(tessel41::kRemoteProgId));
      tessel41::SetAutomationBus(m_bus);
    }
    TestFrame frame;
    CFrameHooks hooks = frame.Hooks();
    hooks.probeRemote = nullptr;  // the real probe
    CVlplayApp app(hooks, {QStringLiteral("vlplay")});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.RemotePresent, companion ? TRUE : FALSE);
    app.ExitInstance();
    remote.reset();
    QDBusConnection::disconnectFromBus("vltest-companion");
  }
  // A probe that throws counts as no companion; the start goes on.
  TestFrame frame;
  CFrameHooks hooks = frame.Hooks();
  hooks.probeRemote = []() -> BOOL { throw std::runtime_error("no companion"); };
  CVlplayApp app(hooks, {QStringLiteral("vlplay")});
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.RemotePresent, FALSE);
  app.ExitInstance();
}

// A second normal start raises the running copy and writes nothing.
TEST_F(AppTest, SecondCopyRaisesTheFirstAndWritesNothing) {
  SetLiveMask(Bin(0x95));
  QProcess* first = StartHelper({QStringLiteral("--minimized")});
  ASSERT_EQ(WaitForLine(first, "started"), "started 0");
  const QByteArray running = StoreFile();
  QProcess* second = StartHelper({});
  ASSERT_TRUE(WaitForExit(second));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(second->readAllStandardOutput().toStdString(), "") << "no window, no box";
  EXPECT_EQ(WaitForLine(first, "restored"), "restored");
  EXPECT_EQ(StoreFile(), running);
  first->terminate();
  ASSERT_TRUE(WaitForExit(first));
  EXPECT_EQ(LiveMask(), Bin(0x95));
}

// A copy started for automation: no window, AutoPlay untouched; it ends on its own
// when no client holds it, stays while one does, and becomes the full program when
// a normal start asks it for its window.
TEST_F(AppTest, AutomationCopyServesClientsAndCompletesTheStartWhenAsked) {
  SetLiveMask(Bin(0x95));
  SetConfig("NormalExit", kMissing);
  const QByteArray before = StoreFile();

  // No client: gone after its idle time, nothing written.
  QProcess* idle = StartHelper({"--idle-ms", "200", "/Automation"});
  ASSERT_TRUE(WaitForExit(idle));
  EXPECT_EQ(idle->exitCode(), 0);
  EXPECT_EQ(idle->readAllStandardOutput().toStdString(), "");
  EXPECT_EQ(StoreFile(), before);

  // A client's lock keeps it; a client that leaves the bus lets it go.
  QProcess* server = StartHelper({"--idle-ms", "300", "/Embedding"});
  ASSERT_TRUE(WaitForService("Vlplay.Document"));
  {
    QDBusConnection clientBus = QDBusConnection::connectToBus(m_address, "vltest-client");
    tessel41::SetAutomationBus(clientBus);
    COleDispatchDriverEx client;
    ASSERT_TRUE(client.AttachDispatch("Vlplay.Document"));
    ASSERT_TRUE(client.InvokeHelper(1, {true}));
    EXPECT_FALSE(WaitForExit(server, 1000)) << "a locked server stays";
    ASSERT_TRUE(client.InvokeHelper(1, {false}));
    ASSERT_TRUE(client.InvokeHelper(1, {true}));
    EXPECT_FALSE(WaitForExit(server, 1000)) << "locked again";
    tessel41::SetAutomationBus(m_bus);
  }
  QDBusConnection::disconnectFromBus("vltest-client");  // the client leaves the bus
  ASSERT_TRUE(WaitForExit(server));
  EXPECT_EQ(server->exitCode(), 0);
  EXPECT_EQ(StoreFile(), before);

  // A normal start while it serves: it does the rest of the start itself.
  QProcess* automation = StartHelper({"--idle-ms", "60000", "/Automation"});
  ASSERT_TRUE(WaitForService("Vlplay.Document"));
  QProcess* normal = StartHelper({});
  ASSERT_TRUE(WaitForExit(normal));
  EXPECT_EQ(normal->exitCode(), 0);
  EXPECT_EQ(WaitForLine(automation, "started"), "started 0");
  EXPECT_EQ(LiveMask(), Bin(0xB5));
  EXPECT_EQ(Config("NormalExit"), 0);
  automation->terminate();
  ASSERT_TRUE(WaitForExit(automation));
  EXPECT_EQ(automation->exitCode(), 0);
  EXPECT_EQ(LiveMask(), Bin(0x95));
  EXPECT_EQ(Config("NormalExit"), 1);
}

// The Wine prefix is begun once the start screen is up, only where a Windows title
// will need it; a start that ends before it is made leaves it to be made again.
TEST_F(AppTest, MakesTheWinePrefixAfterTheStartOnlyWhenAWindowsTitleNeedsIt) {
  struct Case {
    const char* name;
    bool installedWindowsTitle;
    bool wineRunner;
    bool prefixMade;
    bool begun;
  } cases[] = {
      {"an installed Windows title, no prefix", true, true, false, true},
      {"no installed Windows title", false, true, false, false},
      {"another runner", true, false, false, false},
      {"the prefix made already", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vltest::GatedWine wine;
    if (!c.wineRunner) vltest::GatedWine::SetRunner(QStringLiteral("/bin/true"));
    const QString prefix = platform::WinePrefixFolder();
    QDir(prefix).removeRecursively();
    if (c.prefixMade) {
      ASSERT_TRUE(vltest::WriteFile(prefix + "/system.reg", "WINE REGISTRY Version 2\n"));
    }
    {
      // The shipped catalogue's titles are not installed; an MS-DOS one that is does
      // not count.
      CDaoDatabase db;
      db.Open(Catalogue());
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Installed] = 0"));
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Installed] = 1, [DOS Game] = 1 WHERE [Title] = 'Stormglass Rally'"));
      if (c.installedWindowsTitle)
        db.Execute(QStringLiteral("UPDATE [Execute] SET [Installed] = 1 WHERE [Title] = 'Harbour Lights'"));
    }

    TestFrame frame;
    CVlplayApp app(frame.Hooks(), {QStringLiteral("vlplay")});
    bool jobAtStart = true;
    QObject::connect(&app, &CVlplayApp::started, &app,
                     [&] { jobAtStart = platform::CWinePrefixJob::Running(prefix) != nullptr; });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(platform::CWinePrefixJob::Running(prefix), nullptr) << "not before the first paint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.IsStartComplete(); }, 5000));
    EXPECT_EQ(jobAtStart, c.begun);
    if (c.begun) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return wine.Calls().contains("boot none"); }, 20000));
    }
    app.ExitInstance();
    EXPECT_EQ(platform::CWinePrefixJob::Running(prefix), nullptr) << "the making ends with the program";
    EXPECT_EQ(platform::IsWinePrefixMade(prefix), c.prefixMade);
    if (!c.begun) {
      EXPECT_TRUE(wine.Calls().isEmpty());
    }
  }
}

// The document's bus name is asked for without waiting for the answer: the copy owns
// it by the time its window is up, and one that the bus refuses (another peer holds
// the name) starts all the same and says so on stderr.
TEST_F(AppTest, TheDocumentNameIsOwnedOnceTheWindowIsUpOrTheRefusalIsSaid) {
  const QString name = QStringLiteral("Vlplay.Document");
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    QDBusConnection other = QDBusConnection::connectToBus(m_address, "vltest-holder");
    if (taken) {
      ASSERT_EQ(other.interface()->registerService(name).value(), QDBusConnectionInterface::ServiceRegistered);
    }
    QProcess* p = StartHelper({});
    ASSERT_EQ(WaitForLine(p, "started"), "started 0");
    const QString owner = m_bus.interface()->serviceOwner(name).value();
    if (taken) {
      EXPECT_EQ(owner, other.baseService());
      EXPECT_TRUE(QTest::qWaitFor([&] {
        return QString::fromLocal8Bit(p->readAllStandardError()).contains("is not registered on the session bus");
      }, 10000)) << "the refusal is said";
    } else {
      EXPECT_FALSE(owner.isEmpty());
      EXPECT_NE(owner, other.baseService());
    }
    p->terminate();
    ASSERT_TRUE(WaitForExit(p));
    EXPECT_EQ(p->exitCode(), 0);
    if (taken) other.interface()->unregisterService(name);
    QDBusConnection::disconnectFromBus("vltest-holder");
  }
}
