#pragma once
// The application object: the first and the last code of the program to run.
//
// Start-up (InitInstance) makes sure only one copy runs, reads the settings, checks
// the session bus, probes once for the remote-control companion, registers the
// drag-and-drop format and the document type "Vlplay.Document", creates the
// document with the main window and its start screen, and only then switches CD
// AutoPlay off. Every way out (the window closed, a shutdown request, SIGTERM,
// SIGHUP or SIGINT, the end of the desktop session) ends the main loop and goes
// through ExitInstance, which puts the user's AutoPlay setting back.
//
// Started with /Embedding or /Automation the program serves automation clients
// only: it registers the document type, creates no window and leaves AutoPlay
// alone. Such a copy holds the single-instance name; when a normal start asks it to
// raise its window it does the rest of the start-up itself, and with no client for
// a while (ServerIdleTimeoutMs) it ends.
//
// The main window is reached through CFrameHooks, so that the application object
// does not depend on how the frame is built.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "app/instanceguard.h"
#include "core/autoplay.h"
#include "core/cdromdrivelist.h"
#include "launch/launchhost.h"
#include "platform/win32.h"

class CDIB;
class CDosSessionStarter;
class CVlplayApp;
class CVlplayDoc;
class CCmdTargetEx;
class QSocketNotifier;
class QTimer;


// What the application object needs of the main window. Only createFrame is
// required; without it the program says that the main window is not available yet
// and ends with a non-zero status.
struct CFrameHooks {
  // Creates the main window for the document, with its first view (the start
  // screen), captioned exactly with the application title, not yet shown. The
  // application object owns the window and deletes it after the main loop. nullptr
  // when the window or its first view could not be created; the window has then
  // told the user why (a view that finds no catalogue shows message 109).
  std::function<QWidget*(CVlplayApp& app, CVlplayDoc& doc)> createFrame;
  // Shows the window created by createFrame. Empty: QWidget::show().
  std::function<void(QWidget* frame)> showFrame;
  // Closes the window at the end of the program (no dialog is open any more).
  // Empty: QWidget::close().
  std::function<void(QWidget* frame)> closeFrame;
  // Shows one of the application object's own messages (the OLE failure, the
  // missing main window). Empty: QelMessageBox.
  std::function<void(const QString& text)> messageBox;
  // The one probe for the remote-control companion at start: TRUE when its running
  // object "vlremote.keys" could be attached. Empty: COleDispatchDriverEx on the
  // automation bus. May throw; that counts as not present.
  std::function<BOOL()> probeRemote;
};

// Name and MIME type of the drag-and-drop format of catalogue entries.
inline constexpr char kVlplayClipboardFormat[] = "VLPlayCF";
inline constexpr char kVlplayClipboardMime[] = "application/x-vlplaycf";
// The single-instance name.
inline constexpr char kInstanceName[] = "VLTSPM250";
// Exit status of a start that failed (a message box and a line on stderr said why).
inline constexpr int kStartFailedExitCode = 1;

class CVlplayApp : public QObject, public ILaunchHost {
  Q_OBJECT
 public:
  // arguments: the command line (program name first); a null list takes the Qt
  // application's. A QApplication must exist. One CVlplayApp at a time.
  explicit CVlplayApp(CFrameHooks hooks = {}, const QStringList& arguments = QStringList());
  ~CVlplayApp() override;
  CVlplayApp(const CVlplayApp&) = delete;
  CVlplayApp& operator=(const CVlplayApp&) = delete;

  // The application object of the process, or nullptr.
  static CVlplayApp* Instance();

  // Start-up, InitInstance, the main loop and ExitInstance; the process's exit code.
  int Run();

  // Start-up. TRUE: run the main loop. FALSE: end (ExitInstance still runs); the
  // exit code is 0 when another copy was brought to the front, else non-zero.
  BOOL InitInstance();
  // Shutdown: AutoPlay back unless an MS-DOS restart is under way, the bitmap
  // deleted, the window and the document destroyed. Returns the exit code.
  int ExitInstance();
  // Writes the user's AutoPlay setting back; when that worked, "NormalExit" = 1.
  void RestoreAutoPlay() override;

  // The window title, string 57344.
  const QString& GetTitle() const { return m_strTitle; }
  // The document template string (resource 128).
  const QString& GetDocString() const { return m_strDocString; }  // for tests
  // TRUE when started with /Embedding or /Automation.
  BOOL IsServerStart() const { return m_bServer; }  // for tests
  // TRUE once AutoPlay has been switched off.
  BOOL IsAutoPlayOff() const { return m_autoPlay.IsAutoPlayOff(); }
  // TRUE once the steps that wait for the window's first paint have run (started).
  BOOL IsStartComplete() const { return m_bStartDone; }  // for tests
  CVlplayDoc* GetDocument() const { return m_pDocument.get(); }
  QWidget* GetMainWnd() const { return m_pMainWnd; }
  // The exit code Run will return, as far as it is known.
  int ExitCode() const { return m_nExitCode; }

  // How long a server copy without any client waits before it ends.
  void SetServerIdleTimeoutMs(int ms) { m_nServerIdleMs = ms; }  // for tests
  int ServerIdleTimeoutMs() const { return m_nServerIdleMs; }

  // Automation clients of this copy: a peer counts from its LockServer(true) on
  // "Vlplay.Document" until its LockServer(false) or until it leaves the bus.
  int ClientCount() const { return int(m_clients.size()); }

  // Process-wide state read and written by the other parts of the program.
  CDIB* m_pNotInstalled = nullptr;  // bitmap 271, owned
  WORD m_cfFormat = 0;              // "VLPlayCF"
  int PreviousExitNormal = 0;
  DWORD SavedAutoRun = 0;

 public slots:
  // Closes the program as the window's close would: the remote's shutdown
  // broadcast, a signal, the end of the session. Open modal dialogs are rejected
  // first; the window closes once their loops have returned.
  void OnShutdownRequest();

 signals:
  // The rest of the start-up is done: the window is shown and painted, AutoPlay
  // is off.
  void started();

 private:
  BOOL Fail(const QString& line, int code = kStartFailedExitCode);
  void ShowMessage(const QString& text);
  // Steps 12 to 16 of the start: registration, document and window, AutoPlay off,
  // the bitmap. FALSE, with a message, when the window cannot be made.
  BOOL CompleteStart();
  void InstallDosSession();
  // wait: FALSE only when the bus refused the name; else the name is asked for and a
  // refusal comes later, as WarnNotRegistered.
  BOOL RegisterServer(bool wait = true);
  void WarnNotRegistered();
  void ProbeRemote();
  void OnRaiseWithoutWindow();
  void ContinueClose();
  void Quit(int code);
  void OnSignalByte();
  void OnClientCall(const QString& peer);
  void OnClientUnlock(const QString& peer);
  void UpdateIdle();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The steps put off until the window is up: AutoPlay off, the catalogue's check.
  void AfterFirstPaint();
  void StartCatalogueCheck();
  // The Wine prefix made in the background on a machine whose catalogue has an
  // installed Windows title, so that its first launch does not wait for it.
  void BeginWinePrefix();
  void InstallSignalHandlers();
  void RemoveSignalHandlers();

  CFrameHooks m_hooks;
  QStringList m_arguments;
  CAutoPlayGuard m_autoPlay;
  CInstanceGuard m_guard;
  QString m_strTitle;
  QString m_strDocString;
  BOOL m_bServer = FALSE;
  BOOL m_bInitDone = FALSE;
  BOOL m_bStartDone = FALSE;  // AfterFirstPaint ran
  BOOL m_bExitDone = FALSE;
  BOOL m_bClosing = FALSE;
  BOOL m_bInLoop = FALSE;
  int m_nLoopLevel = 0;
  int m_nCloseLooks = 0;
  int m_nExitCode = 0;
  int m_nServerIdleMs = 10000;
  std::unique_ptr<CVlplayDoc> m_pDocument;
  // The MS-DOS session: the session program beside this one. Installed with the
  // window; a session that starts closes the program as at a restart.
  std::unique_ptr<CDosSessionStarter> m_pDosSession;
  QPointer<QWidget> m_pMainWnd;
  QPointer<QObject> m_pWinePrefixJob;  // begun by BeginWinePrefix, ended at the exit
  std::unique_ptr<CCmdTargetEx> m_pServer;  // "Vlplay.Document" on the bus
  std::set<QString> m_clients;
  QTimer* m_pIdleTimer = nullptr;
  class QDBusServiceWatcher* m_pClientWatcher = nullptr;
  QSocketNotifier* m_pSignalNotifier = nullptr;
};
