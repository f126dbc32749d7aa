#include "app/vlplayapp.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDialog>
#include <QEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

#include "catalogue/vlplaydoc.h"
#include "cataloguewnd/catalogueui.h"
#include "core/dosbox.h"
#include "core/dossessionstarter.h"
#include "core/settings.h"
#include "core/startupfiles.h"
#include "platform/discimage.h"
#include "platform/drivemap.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/wineprefix.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/cmdtargetex.h"
#include "tessel41/dib.h"
#include "tessel41/msgbox.h"
#include "viewbase/gameexec.h"

namespace {

CVlplayApp* g_app = nullptr;

// The signals that end the program as its window's close does. The handler only
// writes the signal's number into a socket pair; the main loop reads it.
constexpr int kCloseSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_signalFds[2] = {-1, -1};
struct sigaction g_previous[3];

extern "C" void OnCloseSignal(int sig) {
  const int saved = errno;
  const char byte = char(sig);
  if (g_signalFds[0] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
  }
  errno = saved;
}

// Registered clipboard formats of the process: the same name (without regard to
// case) gives the same number, from 0xC000 as the system hands them out.
WORD RegisterClipboardFormat(const char* name) {
  static std::map<QString, WORD> formats;
  const QString key = QString::fromLatin1(name).toLower();
  auto it = formats.find(key);
  if (it == formats.end()) it = formats.emplace(key, WORD(0xC000 + formats.size())).first;
  return it->second;
}

// The standard switches of an automation server, as "/Embedding" or "-Embedding",
// without regard to case.
bool HasSwitch(const QStringList& arguments, const char* name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if ((a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('-'))) &&
        a.mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Field n of a document template string ("title\ndocname\nfilenew\n...").
QString DocStringField(const QString& docString, int n) {
  const QStringList fields = docString.split(QLatin1Char('\n'));
  return n < fields.size() ? fields.at(n) : QString();
}
constexpr int kRegFileTypeId = 5;

// How often the close looks again whether the dialogs it rejected have returned,
// and after how many looks a dialog that refuses to be rejected is ended anyway.
constexpr int kClosePollMs = 10;
constexpr int kCloseForceAfter = 100;

// The latest moment after the window was shown at which the catalogue's check starts.
constexpr int kCheckAfterMs = 1000;

// Dispatch id of the class factory's lock.
constexpr DISPID kLockServerDispId = 1;

}  // namespace

// The document type on the bus: the class factory of "Vlplay.Document". The
// document has no automation methods of its own; a client keeps the server copy
// alive with LockServer(true) until LockServer(false) or until it leaves the bus.
class CVlplayDocServer : public CCmdTargetEx {
 public:
  CVlplayDocServer(std::function<void(const QString&)> onLock,
                   std::function<void(const QString&)> onUnlock) {
    AddDispatchMethod(kLockServerDispId, QStringLiteral("LockServer"),
                      [this, onLock, onUnlock](const QVariantList& args, QVariant*) -> BOOL {
                        if (args.size() != 1) return FALSE;
                        if (args.at(0).toBool())
                          onLock(CurrentCaller());
                        else
                          onUnlock(CurrentCaller());
                        return TRUE;
                      });
  }
};

CVlplayApp::CVlplayApp(CFrameHooks hooks, const QStringList& arguments)
    : m_hooks(std::move(hooks)),
      m_arguments(arguments.isEmpty() ? QCoreApplication::arguments() : arguments) {
  g_app = this;
  // The launcher reads the flags, the drive list and the MS-DOS settings from here.
  ILaunchHost::SetCurrent(this);
}

CVlplayApp::~CVlplayApp() {
  if (m_bInitDone && !m_bExitDone) ExitInstance();
  RemoveSignalHandlers();
  if (g_app == this) g_app = nullptr;
}

CVlplayApp* CVlplayApp::Instance() { return g_app; }

int CVlplayApp::Run() {
  if (InitInstance()) {
    // The loop this object ends; a deeper one is a dialog's or a menu's.
    m_nLoopLevel = QThread::currentThread()->loopLevel() + 1;
    m_bInLoop = TRUE;
    const int code = QCoreApplication::exec();
    m_bInLoop = FALSE;
    if (m_nExitCode == 0) m_nExitCode = code;
  }
  return ExitInstance();
}

BOOL CVlplayApp::Fail(const QString& line, int code) {
  std::fprintf(stderr, "vlplay: %s\n", qPrintable(line));
  std::fflush(stderr);
  m_nExitCode = code;
  return FALSE;
}

void CVlplayApp::ShowMessage(const QString& text) {
  if (m_hooks.messageBox)
    m_hooks.messageBox(text);
  else
    QelMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CVlplayApp::InitInstance() {
  m_bInitDone = TRUE;
  // The program's own resources are the current module of the look library (a
  // bitmap static in a program dialog loads from them), and the catalogue's
  // questions and merge progress use the product's windows.
  tessel41::SetCurrentResourceModule(&vlplay::Module());
  InstallCatalogueUi();
  // The program ends when its window closes or it is told to, never because a
  // message box was the last window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  InstallSignalHandlers();
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The end of the desktop session closes the program as its window would; the
    // close is queued, so the session manager gets its answer at once.
    connect(gui, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { OnShutdownRequest(); });
  }
  // A quit from elsewhere (the session's end, a platform's termination request)
  // ends the main loop as well; Run goes on with ExitInstance.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    m_bClosing = TRUE;
    if (m_pIdleTimer) m_pIdleTimer->stop();
  });

  m_strTitle = vlplay::Module().LoadString(IDS_APP_TITLE);
  QGuiApplication::setApplicationDisplayName(m_strTitle);

  if (!m_guard.Acquire(m_strTitle, QString::fromLatin1(kInstanceName))) {
    // Another copy runs and has been brought to the front: nothing else to do.
    if (m_guard.AnotherCopyRuns()) {
      m_nExitCode = 0;
      return FALSE;
    }
    return Fail(QStringLiteral("the single-instance object %1 cannot be created")
                    .arg(QLatin1String(kInstanceName)));
  }

  platform::SetRegistryKey(QStringLiteral("Velmora"));
  platform::SetProfileApplicationName(m_strTitle);

  m_autoPlay.ReadNormalExit();
  PreviousExitNormal = m_autoPlay.PreviousExitNormal;
  m_strRestartProgram = vlplay::settings::RestartProgram.Get();
  m_strAutoexecFile = vlplay::settings::AutoexecFile.Get();
  m_strConfigFile = vlplay::settings::ConfigFile.Get();
  m_strGameScriptFile = vlplay::settings::GameScriptFile.Get();

  // Automation lives on the session bus: without it there is no OLE.
  if (!tessel41::AutomationBus().isConnected()) {
    ShowMessage(vlplay::Module().LoadString(IDS_OLE_INIT_FAILED));
    return Fail(QStringLiteral("the D-Bus session bus is not available"));
  }
  // Hosting the picture control in dialogs needs nothing more here: the class
  // registry loads the control on its first creation.

  ProbeRemote();

  m_cfFormat = RegisterClipboardFormat(kVlplayClipboardFormat);

  m_strDocString = vlplay::Module().LoadString(IDR_MAINFRAME);

  // Embedded is asked first, as the framework does; either way only the document
  // type is served.
  const bool embedded = HasSwitch(m_arguments, "Embedding");
  const bool automation = !embedded && HasSwitch(m_arguments, "Automation");
  if (embedded || automation) {
    m_bServer = TRUE;
    if (!RegisterServer())
      return Fail(QStringLiteral("%1 cannot be registered on the session bus")
                      .arg(DocStringField(m_strDocString, kRegFileTypeId)));
    m_guard.SetNoWindowHandler([this](const QString&) {
      QTimer::singleShot(0, this, &CVlplayApp::OnRaiseWithoutWindow);
    });
    UpdateIdle();
    return TRUE;
  }

  // The name is asked for without waiting for the answer: the bus gives it before it
  // passes on anything this copy sends later (the companion takes its key target
  // only from the name's owner).
  if (!RegisterServer(/*wait=*/false)) WarnNotRegistered();
  return CompleteStart();
}

void CVlplayApp::WarnNotRegistered() {
  std::fprintf(stderr, "vlplay: %s is not registered on the session bus; automation "
                       "clients will not find this copy\n",
               qPrintable(DocStringField(m_strDocString, kRegFileTypeId)));
}

void CVlplayApp::ProbeRemote() {
  RemotePresent = FALSE;
  try {
    if (m_hooks.probeRemote) {
      RemotePresent = m_hooks.probeRemote() ? TRUE : FALSE;
    } else {
      COleDispatchDriverEx remote;
      RemotePresent = remote.AttachDispatch(tessel41::kRemoteProgId) ? TRUE : FALSE;
    }
  } catch (...) {
    RemotePresent = FALSE;
  }
}

BOOL CVlplayApp::RegisterServer(bool wait) {
  if (m_pServer) return TRUE;
  const QByteArray progId = DocStringField(m_strDocString, kRegFileTypeId).toLatin1();
  auto server = std::make_unique<CVlplayDocServer>(
      [this](const QString& peer) { OnClientCall(peer); },
      [this](const QString& peer) { OnClientUnlock(peer); });
  const BOOL registered = wait ? server->RegisterObject(progId.constData())
                               : server->RegisterObjectWithoutWaiting(progId.constData(),
                                                                      [this] { WarnNotRegistered(); });
  if (!registered) return FALSE;
  m_pClientWatcher = new QDBusServiceWatcher(QString(), tessel41::AutomationBus(),
                                             QDBusServiceWatcher::WatchForUnregistration, this);
  connect(m_pClientWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& peer) { OnClientUnlock(peer); });
  m_pServer = std::move(server);
  return TRUE;
}

void CVlplayApp::OnClientCall(const QString& peer) {
  if (peer.isEmpty() || m_bClosing) return;
  if (m_clients.insert(peer).second && m_pClientWatcher) m_pClientWatcher->addWatchedService(peer);
  UpdateIdle();
}

void CVlplayApp::OnClientUnlock(const QString& peer) {
  if (m_clients.erase(peer) && m_pClientWatcher) m_pClientWatcher->removeWatchedService(peer);
  UpdateIdle();
}

void CVlplayApp::UpdateIdle() {
  const bool idle = m_bServer && !m_pMainWnd && m_clients.empty() && !m_bClosing;
  if (!idle) {
    if (m_pIdleTimer) m_pIdleTimer->stop();
    return;
  }
  if (!m_pIdleTimer) {
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setSingleShot(true);
    connect(m_pIdleTimer, &QTimer::timeout, this, [this] {
      if (m_bServer && !m_pMainWnd && m_clients.empty()) OnShutdownRequest();
    });
  }
  m_pIdleTimer->start(m_nServerIdleMs);
}

BOOL CVlplayApp::CompleteStart() {
  // Start-up files left swapped by an MS-DOS run that never came back (a crash, a
  // power cut) go back before anything else reads drive C:. While a session still
  // runs they are its own: it puts them back when it ends.
  if (!vlplay::dos::SessionRunning()) vlplay::startup::RecoverStartupFiles();
  // Disc images left mounted by a run that ended without taking them out (a crash,
  // a kill) are unmounted; the journal is read only when it is there.
  platform::CleanUpDiscMounts();
  // The document opens the catalogue and merges a pending update file. The file's
  // check waits for the first paint of the window (see eventFilter).
  m_pDocument = std::make_unique<CVlplayDoc>(CVlplayDoc::CheckTiming::AfterStart);
  m_pDocument->OnNewDocument();

  if (!m_hooks.createFrame) {
    ShowMessage(QStringLiteral("The main window is not available yet."));
    return Fail(QStringLiteral("the main window is not available yet"));
  }
  QWidget* frame = m_hooks.createFrame(*this, *m_pDocument);
  if (!frame) return Fail(QStringLiteral("the main window could not be created"));
  m_pMainWnd = frame;
  frame->installEventFilter(this);
  connect(frame, &QObject::destroyed, this, [this] {
    if (!m_bClosing && !m_bExitDone) OnShutdownRequest();
  });
  if (m_hooks.showFrame)
    m_hooks.showFrame(frame);
  else
    frame->show();
  UpdateIdle();
  // AutoPlay and the catalogue's check wait for the window's first paint, which its
  // first expose brings; a window that does not come up soon does not hold them up.
  if (QWindow* window = frame->windowHandle()) window->installEventFilter(this);
  QTimer::singleShot(kCheckAfterMs, this, &CVlplayApp::AfterFirstPaint);

  // The panels draw programs that are not installed through it; a bitmap that does
  // not load means no overlay (an empty bitmap ANDed over a picture would blacken it).
  m_pNotInstalled = new CDIB;
  const BOOL overlay = m_pNotInstalled->Load(&vlplay::Module(), IDB_NOT_INSTALLED);
  CGameExec::SetNotInstalledBitmap(overlay ? m_pNotInstalled : nullptr);
  return TRUE;
}

void CVlplayApp::AfterFirstPaint() {
  if (m_bStartDone || !m_pMainWnd || m_bClosing || m_bExitDone) return;
  m_bStartDone = TRUE;
  // The MS-DOS session names this program by its DOS path, which asks for the
  // machine's drives: nothing the first frame needs.
  InstallDosSession();
  // Only now, with the catalogue shown: AutoPlay off until the exit. An MS-DOS
  // restart already under way has put it back for good.
  if (!RestartPending) {
    m_autoPlay.SuppressAutoPlay();
    SavedAutoRun = m_autoPlay.SavedAutoRun;
  }
  StartCatalogueCheck();
  BeginWinePrefix();
  emit started();
}

void CVlplayApp::BeginWinePrefix() {
  if (!m_pDocument || m_pDocument->IsBusy()) return;
  // Only a catalogue with an installed Windows title asks for it: a machine without
  // any never runs wineboot.
  CVlplayDoc& doc = *m_pDocument;
  if (platform::BeginWinePrefix([&doc] { return doc.HasInstalledWindowsProgram() != FALSE; }))
    m_pWinePrefixJob = platform::CWinePrefixJob::Running(platform::WinePrefixFolder());
}

void CVlplayApp::InstallDosSession() {
  if (m_pDosSession) return;
  CDosSessionStarter::Options options;
  options.sessionProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/vldos");
  options.restartCommand =
      QLatin1Char('"') + platform::HostToDosPath(QCoreApplication::applicationFilePath()) + QLatin1Char('"');
  options.waitForName = QString::fromLatin1(kInstanceName);
  m_pDosSession = std::make_unique<CDosSessionStarter>(options);
  // The session runs: the program closes as at a restart (RestartPending stays set,
  // so the exit leaves AutoPlay as the restart put it back).
  m_pDosSession->onStarted = [this] {
    QTimer::singleShot(0, this, &CVlplayApp::OnShutdownRequest);
  };
  IDosSession::SetCurrent(m_pDosSession.get());
}

void CVlplayApp::OnRaiseWithoutWindow() {
  if (m_pMainWnd || m_bClosing || m_bExitDone) return;
  if (!CompleteStart()) {
    // This copy goes on serving its automation clients.
    m_pDocument.reset();
    m_nExitCode = 0;
    UpdateIdle();
  }
}

void CVlplayApp::StartCatalogueCheck() {
  if (m_pDocument && m_pDocument->IsCheckPending()) m_pDocument->StartCheck();
}

bool CVlplayApp::eventFilter(QObject* watched, QEvent* event) {
  // The expose paints the window before anything posted now runs: AutoPlay and
  // the check come once the first paint is through.
  if (event->type() == QEvent::Expose && m_pMainWnd && watched == m_pMainWnd->windowHandle() &&
      m_pMainWnd->windowHandle()->isExposed()) {
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, &CVlplayApp::AfterFirstPaint);
  }
  if (watched == m_pMainWnd && event->type() == QEvent::Close) {
    // Looked at once the window has handled the close: it may refuse it.
    QTimer::singleShot(0, this, [this] {
      if (m_bClosing || m_bExitDone) return;
      if (!m_pMainWnd || !m_pMainWnd->isVisible()) {
        m_bClosing = TRUE;
        Quit(0);
      }
    });
  }
  return QObject::eventFilter(watched, event);
}

void CVlplayApp::OnShutdownRequest() {
  if (m_bExitDone) return;
  if (m_bClosing) return;
  m_bClosing = TRUE;
  if (m_pIdleTimer) m_pIdleTimer->stop();
  ContinueClose();
}

void CVlplayApp::ContinueClose() {
  if (m_bExitDone) return;
  bool waiting = false;
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    waiting = true;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !w->isModal()) continue;
    waiting = true;
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      // A dialog that will not be rejected (a disabled Cancel) is ended anyway
      // after a while: the program must close.
      if (m_nCloseLooks >= kCloseForceAfter)
        dialog->QDialog::done(QDialog::Rejected);
      else
        dialog->reject();
    } else {
      w->close();
    }
  }
  // Nothing is closed or freed while a dialog's or a menu's loop still runs: the
  // code after its exec() would find its objects gone.
  if (waiting || QThread::currentThread()->loopLevel() > m_nLoopLevel) {
    ++m_nCloseLooks;
    QTimer::singleShot(kClosePollMs, this, &CVlplayApp::ContinueClose);
    return;
  }
  m_nCloseLooks = 0;
  if (m_pMainWnd) {
    QWidget* frame = m_pMainWnd;
    if (m_hooks.closeFrame)
      m_hooks.closeFrame(frame);
    else
      frame->close();
  }
  Quit(0);
}

void CVlplayApp::Quit(int code) {
  if (m_bInLoop) QCoreApplication::exit(code);
}

int CVlplayApp::ExitInstance() {
  if (m_bExitDone) return m_nExitCode;
  m_bExitDone = TRUE;
  m_bClosing = TRUE;
  if (m_pIdleTimer) m_pIdleTimer->stop();
  // The window and the document go first: nothing of theirs runs once the
  // user's settings are back.
  if (m_pMainWnd) {
    m_pMainWnd->removeEventFilter(this);
    disconnect(m_pMainWnd, nullptr, this, nullptr);
    delete m_pMainWnd.data();
  }
  m_pDocument.reset();
  // A prefix still being made is left marked as not made (wineboot is ended); the
  // next start or launch makes it again.
  delete m_pWinePrefixJob.data();
  IDosSession::SetCurrent(nullptr);
  m_pDosSession.reset();
  if (m_autoPlay.IsAutoPlayOff() && !RestartPending) RestoreAutoPlay();
  CGameExec::SetNotInstalledBitmap(nullptr);
  delete m_pNotInstalled;
  m_pNotInstalled = nullptr;
  if (m_pServer) m_pServer->UnregisterObject();
  m_pServer.reset();
  m_clients.clear();
  RemoveSignalHandlers();
  return m_nExitCode;
}

void CVlplayApp::RestoreAutoPlay() {
  m_autoPlay.SavedAutoRun = SavedAutoRun;
  m_autoPlay.RestoreAutoPlay();
}

void CVlplayApp::InstallSignalHandlers() {
  if (m_pSignalNotifier || g_signalFds[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
    g_signalFds[0] = g_signalFds[1] = -1;
    std::fprintf(stderr, "vlplay: signals cannot be watched: %s\n", std::strerror(errno));
    return;
  }
  m_pSignalNotifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
  connect(m_pSignalNotifier, &QSocketNotifier::activated, this, &CVlplayApp::OnSignalByte);
  for (int i = 0; i < 3; ++i) {
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kCloseSignals[i], &action, &g_previous[i]);
  }
}

void CVlplayApp::RemoveSignalHandlers() {
  if (!m_pSignalNotifier) return;
  for (int i = 0; i < 3; ++i) sigaction(kCloseSignals[i], &g_previous[i], nullptr);
  delete m_pSignalNotifier;
  m_pSignalNotifier = nullptr;
  ::close(g_signalFds[0]);
  ::close(g_signalFds[1]);
  g_signalFds[0] = g_signalFds[1] = -1;
}

void CVlplayApp::OnSignalByte() {
  char bytes[16];
  while (::read(g_signalFds[1], bytes, sizeof bytes) > 0) {
  }
  OnShutdownRequest();
}
