#pragma once
// The main frame's link to the remote-control companion "vlremote.keys" on the
// automation bus (docs/remote-protocol.md):
// - tells the companion, each time the frame is activated, that the frame is the
//   target of the remote's keys (its method 1, sent without waiting for the answer);
// - while the companion was not running at start, looks for it every 5 seconds for
//   at most one minute;
// - exports the frame's bus object at /Frame, whose PostChar delivers the remote's
//   keys as characters and whose PostKey presses a navigation key (arrows, Return,
//   Escape, Menu, Tab, Backspace) as if on the keyboard, modal dialogs included;
// - while a modal window has the focus in a text field, types the remote's number
//   keys there as letters (CMultiTap);
// - passes on the companion's broadcasts "RemoteVisible" and "OrvoShutdown";
// - tells the companion with the frame's signal "KeyTargetActive" when the program
//   stops or starts being the active key target (another program in front, the frame
//   minimized while a started program runs), so that it grabs its receivers only
//   while the program is in front.
//
// Only the current owner of the companion's bus name is obeyed, for the broadcasts
// and for PostChar alike. The owner is followed through the bus's NameOwnerChanged
// signal, which arrives in order with the companion's own messages: a broadcast sent
// just before the companion quits still counts as the companion's.
#include <QChar>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "mainwnd/multitap.h"
#include "platform/win32.h"
#include "tessel41/cmdtargetex.h"

class QDBusMessage;
class QLineEdit;

// The automation client of the companion: attached to "vlremote.keys" at
// construction; IsValid() tells whether that worked.
class CRemoteKeys : public COleDispatchDriverEx {
 public:
  CRemoteKeys() { m_bValid = AttachDispatch(tessel41::kRemoteProgId); }
};

// How often a missing companion is looked for, and for how long.
struct CRemoteLinkTimers {
  int retryMs = 5000;
  int giveUpMs = 60000;
  // The clock of the number keys' typing, in milliseconds; empty: a steady clock.
  std::function<qint64()> clockMs;
};

class CRemoteLink : public QObject {
  Q_OBJECT
 public:
  // The frame's bus object, where the companion sends the keys.
  static constexpr const char kFramePath[] = "/Frame";
  static constexpr const char kFrameInterface[] = "com.velmora.Playmoor.Frame";

  // The navigation keys of PostKey, numbered as X11 keysyms (docs/remote-protocol.md).
  static constexpr uint kKeyUp = 0xFF52, kKeyDown = 0xFF54, kKeyLeft = 0xFF51, kKeyRight = 0xFF53,
                        kKeyReturn = 0xFF0D, kKeyEscape = 0xFF1B, kKeyMenu = 0xFF67,
                        kKeyTab = 0xFF09, kKeyBacktab = 0xFE20, kKeyHelp = 0xFFBE,
                        kKeyBackspace = 0xFF08;
  static BOOL IsNavigationKey(uint keysym);
  // Presses and releases the key at the widget a keyboard's key would reach now: an
  // open popup menu, else the open modal dialog, else the active window, at its
  // focus widget. FALSE (nothing pressed) for another number or while no window of
  // the program is active.
  static BOOL PressNavigationKey(uint keysym);

  // The start-up probe: whether the companion runs now (attaches a CRemoteKeys on
  // the automation bus and lets it go at once).
  static BOOL Probe();

  // bRemotePresent is the start-up probe's result; without it the link looks for the
  // companion until it is found or timers.giveUpMs has passed. Works on the
  // automation bus (tessel41::AutomationBus()) as it is at construction.
  explicit CRemoteLink(BOOL bRemotePresent, QObject* parent = nullptr,
                       CRemoteLinkTimers timers = {});
  ~CRemoteLink() override;
  CRemoteLink(const CRemoteLink&) = delete;
  CRemoteLink& operator=(const CRemoteLink&) = delete;

  // The frame has been activated: window is its 32-bit window number. Sends the
  // companion (when it runs) the key target (window, TRUE, TRUE, TRUE, TRUE) and
  // returns at once; the answer, or a failure, is ignored.
  void OnActivate(DWORD window);
  // The frame has lost the activation.
  void OnDeactivate();
  BOOL IsFrameActive() const { return m_active; }
  // The frame was minimized (as when a started program runs) or shown again.
  void SetFrameMinimized(BOOL minimized);
  // Whether the program is the active key target as the companion was last told: a
  // window of the program is active and the frame is not minimized. Changes after the
  // first activation are told with the frame's signal "KeyTargetActive(b)", so that
  // the companion takes the remote's receivers for itself only then.
  BOOL IsKeyTargetActive() const { return m_targetActive; }
  static constexpr const char kTargetActiveSignal[] = "KeyTargetActive";
  // For tests: the program's windows became active (true) or inactive.
  void SetApplicationActive(bool active);

  // The frame's modal launcher dialogs: FALSE when one opens, TRUE when it is gone.
  // No characters are passed on while one is open, nor while any modal widget is:
  // the coloured keys press the button that shows their disc in the dialog in front
  // instead, and navigation keys go to that dialog, so that the remote can work it.
  // While the dialog's focus is in an editable text field, the digits type letters
  // there (see CMultiTap); other characters are still held back.
  void NotifyModal(BOOL bClosed);
  BOOL IsModal() const;

  // The companion was found: by the start-up probe or later by the retry timer.
  BOOL IsRemotePresent() const { return m_remotePresent; }
  // The retry and give-up timers are running.
  BOOL IsSearching() const { return m_retry.isActive() ? TRUE : FALSE; }
  // The unique bus name of the companion as last seen, empty when it does not run.
  const QString& CompanionOwner() const { return m_owner; }  // for tests
  // /Frame is exported (FALSE without a bus, or when the path is taken already).
  BOOL IsFrameExported() const { return m_frameExported; }  // for tests

 signals:
  // The retry timer found the companion (RemotePresent is now set). When the frame
  // is active the companion has been sent the key target already.
  void remoteFound();
  // The companion's "RemoteVisible": its on-screen window was shown or hidden.
  // Emitted for every such broadcast, also when the value repeats.
  void remoteVisibleChanged(bool visible);
  // The companion's "OrvoShutdown": the program is to close the normal way.
  void shutdownRequested();
  // A key of the remote as a character, for the active view.
  void charReceived(QChar ch);
  // A navigation key of the remote has been pressed (after PostKey was answered).
  void keyPressed(uint keysym);
  // A coloured key pressed the button that shows its disc in the dialog in front.
  void blipButtonPressed(QChar ch);
  // A number key typed into the text field of the dialog in front.
  void digitTyped(QChar digit);

 private slots:
  void OnNameOwnerChanged(const QDBusMessage& message);
  void OnRemoteVisible(const QDBusMessage& message);
  void OnOrvoShutdown(const QDBusMessage& message);
  void OnRetry();
  void OnGiveUp();

 private:
  // Empty when the character was accepted (passed on or held back by a modal
  // dialog), else the bus error name for the caller.
  QString HandlePostChar(const QString& sender, uint window, uint charCode);
  // The same rule for PostKey; the key itself is pressed after the answer.
  QString HandlePostKey(const QString& sender, uint window, uint keysym);
  BOOL IsFromCompanion(const QDBusMessage& message) const;
  // A character that came while a modal dialog is open: a coloured key presses the
  // button showing its disc in the window in front; TRUE when one was pressed.
  BOOL PressBlipButton(QChar ch);
  // A digit that came while a modal dialog is open: typed as a letter into the text
  // field that has the focus there; FALSE when no editable one has it.
  BOOL TypeDigit(QChar digit);
  qint64 NowMs() const;
  void SendKeyTarget();
  void StopSearching();
  void UpdateTargetActive();

  QDBusConnection m_bus{QString()};
  QString m_busName;  // the companion's well-known name
  QString m_owner;    // its current owner's unique name
  BOOL m_remotePresent = FALSE;
  BOOL m_active = FALSE;
  std::optional<DWORD> m_window;  // the window given with the last activation
  int m_modalDialogs = 0;
  bool m_appActive = false;
  BOOL m_minimized = FALSE;
  BOOL m_targetActive = FALSE;
  QTimer m_retry;
  QTimer m_giveUp;
  std::unique_ptr<QObject> m_frameObject;
  BOOL m_frameExported = FALSE;
  std::function<qint64()> m_clockMs;
  QElapsedTimer m_steady;
  CMultiTap m_tap;
  QPointer<QLineEdit> m_tapField;  // where the last digit was typed
  int m_tapCursor = -1;            // its cursor after that digit
};
