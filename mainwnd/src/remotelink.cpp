#include "mainwnd/remotelink.h"

#include "tessel41/themedwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// The frame's object on the bus. Every call is handed to the link together with
// the caller's unique name; the link decides whether it is obeyed.
class FrameObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.velmora.Playmoor.Frame")
 public:
  // Returns an empty string when accepted, else the error name for the caller.
  using Handler = std::function<QString(const QString& sender, uint window, uint code)>;
  FrameObject(Handler onChar, Handler onKey) : m_onChar(std::move(onChar)), m_onKey(std::move(onKey)) {}

 public slots:
  Q_SCRIPTABLE void PostChar(uint window, uint charCode) {
    Answer(m_onChar(message().service(), window, charCode), "Not a key for this window");
  }
  Q_SCRIPTABLE void PostKey(uint window, uint key) {
    Answer(m_onKey(message().service(), window, key), "Not a navigation key for this window");
  }

 private:
  void Answer(const QString& error, const char* invalid) {
    if (error.isEmpty()) return;
    sendErrorReply(error, error == QDBusError::errorString(QDBusError::AccessDenied)
                              ? QStringLiteral("Only the key target's companion may post keys")
                              : QString::fromLatin1(invalid));
  }

  Handler m_onChar;
  Handler m_onKey;
};

// The navigation keys of PostKey, numbered as X11 keysyms, and the key each one is
// for the widgets: what the keyboard's key would give.
struct NavKey {
  uint keysym;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
};
constexpr NavKey kNavKeys[] = {
    {CRemoteLink::kKeyUp, Qt::Key_Up, Qt::NoModifier, ""},
    {CRemoteLink::kKeyDown, Qt::Key_Down, Qt::NoModifier, ""},
    {CRemoteLink::kKeyLeft, Qt::Key_Left, Qt::NoModifier, ""},
    {CRemoteLink::kKeyRight, Qt::Key_Right, Qt::NoModifier, ""},
    {CRemoteLink::kKeyReturn, Qt::Key_Return, Qt::NoModifier, "\r"},
    {CRemoteLink::kKeyEscape, Qt::Key_Escape, Qt::NoModifier, "\x1b"},
    {CRemoteLink::kKeyMenu, Qt::Key_Menu, Qt::NoModifier, ""},
    {CRemoteLink::kKeyTab, Qt::Key_Tab, Qt::NoModifier, "\t"},
    {CRemoteLink::kKeyBacktab, Qt::Key_Backtab, Qt::ShiftModifier, ""},
    {CRemoteLink::kKeyHelp, Qt::Key_F1, Qt::NoModifier, ""},
    {CRemoteLink::kKeyBackspace, Qt::Key_Backspace, Qt::NoModifier, "\b"},
};

const NavKey* FindNavKey(uint keysym) {
  for (const NavKey& k : kNavKeys)
    if (k.keysym == keysym) return &k;
  return nullptr;
}

// The widget a key pressed on the keyboard now would reach: an open popup menu, else
// the open modal dialog, else the active window, each at its focus widget. None while
// no window of the program is active.
QWidget* KeyReceiver() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* window = QApplication::activePopupWidget();
  if (!window && QApplication::activeWindow()) {
    window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
  }
  if (!window) return nullptr;
  QWidget* focus = window->focusWidget();
  return focus && focus->window() == window ? focus : window;
}

// The editable text field that has the focus at the receiver, when there is one: a
// line edit, or the line edit of a spin box or of an editable combo box.
QLineEdit* FocusedTextField(QWidget* receiver) {
  QLineEdit* edit = qobject_cast<QLineEdit*>(receiver);
  if (!edit && qobject_cast<QAbstractSpinBox*>(receiver)) edit = receiver->findChild<QLineEdit*>();
  if (!edit)
    if (auto* combo = qobject_cast<QComboBox*>(receiver); combo && combo->isEditable())
      edit = combo->lineEdit();
  if (!edit || edit->isReadOnly() || !edit->isEnabled()) return nullptr;
  return edit;
}

}  // namespace

BOOL CRemoteLink::IsNavigationKey(uint keysym) { return FindNavKey(keysym) ? TRUE : FALSE; }

BOOL CRemoteLink::PressNavigationKey(uint keysym) {
  const NavKey* nav = FindNavKey(keysym);
  if (!nav) return FALSE;
  QPointer<QWidget> receiver = KeyReceiver();
  if (!receiver) return FALSE;
  const QString text = QString::fromLatin1(nav->text);
  QKeyEvent press(QEvent::KeyPress, nav->key, nav->modifiers, text);
  QCoreApplication::sendEvent(receiver, &press);
  // The Menu key of a keyboard also asks for a context menu when the key itself was
  // not taken; the remote's does the same.
  if (nav->key == Qt::Key_Menu && !press.isAccepted() && receiver) {
    const QPoint pos = receiver->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, receiver->mapToGlobal(pos));
    QCoreApplication::sendEvent(receiver, &menu);
  }
  // The release goes where the key would be released: the focus may have moved.
  if (QWidget* now = KeyReceiver()) {
    QKeyEvent release(QEvent::KeyRelease, nav->key, nav->modifiers, text);
    QCoreApplication::sendEvent(now, &release);
  }
  return TRUE;
}

BOOL CRemoteLink::Probe() {
  const CRemoteKeys keys;
  return keys.IsValid();
}

CRemoteLink::CRemoteLink(BOOL bRemotePresent, QObject* parent, CRemoteLinkTimers timers)
    : QObject(parent),
      m_bus(tessel41::AutomationBus()),
      m_busName(tessel41::BusNameFromProgId(tessel41::kRemoteProgId)),
      m_remotePresent(bRemotePresent ? TRUE : FALSE),
      m_clockMs(std::move(timers.clockMs)) {
  m_steady.start();
  m_retry.setInterval(timers.retryMs);
  m_giveUp.setInterval(timers.giveUpMs);
  m_giveUp.setSingleShot(true);
  connect(&m_retry, &QTimer::timeout, this, &CRemoteLink::OnRetry);
  connect(&m_giveUp, &QTimer::timeout, this, &CRemoteLink::OnGiveUp);

  if (m_bus.isConnected()) {
    // Subscribe first, then ask once: a change after the answer arrives as a
    // signal, and the signals are handled in the order the bus sent them.
    m_bus.connect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"),
                  {m_busName}, QString(), this, SLOT(OnNameOwnerChanged(QDBusMessage)));
    const QString remote = QString::fromLatin1(tessel41::kRemoteInterface);
    const QString path = QString::fromLatin1(tessel41::kAutomationPath);
    m_bus.connect(QString(), path, remote, QString::fromLatin1(tessel41::kRemoteVisibleSignal),
                  this, SLOT(OnRemoteVisible(QDBusMessage)));
    m_bus.connect(QString(), path, remote, QString::fromLatin1(tessel41::kOrvoShutdownSignal),
                  this, SLOT(OnOrvoShutdown(QDBusMessage)));

    m_frameObject = std::make_unique<FrameObject>(
        [this](const QString& sender, uint window, uint charCode) {
          return HandlePostChar(sender, window, charCode);
        },
        [this](const QString& sender, uint window, uint keysym) {
          return HandlePostKey(sender, window, keysym);
        });
    m_frameExported = m_bus.registerObject(QString::fromLatin1(kFramePath), m_frameObject.get(),
                                           QDBusConnection::ExportScriptableSlots)
                          ? TRUE
                          : FALSE;

    if (m_bus.interface()) {
      const auto owner = m_bus.interface()->serviceOwner(m_busName);
      if (owner.isValid()) m_owner = owner.value();
    }
  }

  if (!m_remotePresent) {
    m_retry.start();
    m_giveUp.start();
    // Where the companion is installed, the bus starts it (its activation file); the
    // program does not wait for that, it sees the companion's name taken.
    if (m_bus.isConnected() && m_owner.isEmpty()) {
      QDBusMessage start = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                          QStringLiteral("StartServiceByName"));
      start << m_busName << quint32(0);
      m_bus.asyncCall(start);
    }
  }

  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    m_appActive = gui->applicationState() == Qt::ApplicationActive;
    connect(gui, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { SetApplicationActive(state == Qt::ApplicationActive); });
  }
}

CRemoteLink::~CRemoteLink() {
  StopSearching();
  if (!m_bus.isConnected()) return;
  if (m_frameExported) m_bus.unregisterObject(QString::fromLatin1(kFramePath));
  m_bus.disconnect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"),
                   {m_busName}, QString(), this, SLOT(OnNameOwnerChanged(QDBusMessage)));
  const QString remote = QString::fromLatin1(tessel41::kRemoteInterface);
  const QString path = QString::fromLatin1(tessel41::kAutomationPath);
  m_bus.disconnect(QString(), path, remote, QString::fromLatin1(tessel41::kRemoteVisibleSignal),
                   this, SLOT(OnRemoteVisible(QDBusMessage)));
  m_bus.disconnect(QString(), path, remote, QString::fromLatin1(tessel41::kOrvoShutdownSignal),
                   this, SLOT(OnOrvoShutdown(QDBusMessage)));
}

void CRemoteLink::OnActivate(DWORD window) {
  m_active = TRUE;
  m_appActive = true;
  m_minimized = FALSE;
  m_window = window;
  SendKeyTarget();
  // The companion takes SetKeyTarget for "in front".
  m_targetActive = TRUE;
}

void CRemoteLink::SetFrameMinimized(BOOL minimized) {
  m_minimized = minimized ? TRUE : FALSE;
  UpdateTargetActive();
}

void CRemoteLink::SetApplicationActive(bool active) {
  m_appActive = active;
  UpdateTargetActive();
}

void CRemoteLink::UpdateTargetActive() {
  // Nothing to tell before the first activation: the companion has no target yet.
  if (!m_window) return;
  const BOOL now = m_appActive && !m_minimized ? TRUE : FALSE;
  if (now == m_targetActive) return;
  m_targetActive = now;
  if (!m_frameExported || !m_bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kFramePath),
                                                   QString::fromLatin1(kFrameInterface),
                                                   QString::fromLatin1(kTargetActiveSignal));
  signal << bool(now);
  m_bus.send(signal);
}

void CRemoteLink::OnDeactivate() { m_active = FALSE; }

void CRemoteLink::NotifyModal(BOOL bClosed) {
  if (!bClosed)
    ++m_modalDialogs;
  else if (m_modalDialogs > 0)
    --m_modalDialogs;
}

BOOL CRemoteLink::IsModal() const {
  if (m_modalDialogs > 0) return TRUE;
  // activeModalWidget needs a widget application; a core-only process has no modal widgets.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget())
    return TRUE;
  return FALSE;
}

void CRemoteLink::OnNameOwnerChanged(const QDBusMessage& message) {
  // Only the bus itself speaks for the owners of names.
  if (message.service() != kBusService || message.signature() != QLatin1String("sss")) return;
  const QVariantList args = message.arguments();
  if (args.at(0).toString() != m_busName) return;
  const QString previous = m_owner;
  m_owner = args.at(2).toString();
  if (m_owner.isEmpty() || m_owner == previous) return;
  // A companion that appears while it is looked for is found at once; one that
  // (re)starts later, while the frame is the active window, gets the key target at
  // once, not only at the frame's next activation.
  if (IsSearching())
    OnRetry();
  else if (m_active)
    SendKeyTarget();
}

BOOL CRemoteLink::IsFromCompanion(const QDBusMessage& message) const {
  return !m_owner.isEmpty() && message.service() == m_owner ? TRUE : FALSE;
}

void CRemoteLink::OnRemoteVisible(const QDBusMessage& message) {
  if (!IsFromCompanion(message) || message.signature() != QLatin1String("u")) return;
  emit remoteVisibleChanged(message.arguments().at(0).toUInt() != 0);
}

void CRemoteLink::OnOrvoShutdown(const QDBusMessage& message) {
  if (!IsFromCompanion(message)) return;
  emit shutdownRequested();
}

QString CRemoteLink::HandlePostChar(const QString& sender, uint window, uint charCode) {
  if (m_owner.isEmpty() || sender != m_owner)
    return QDBusError::errorString(QDBusError::AccessDenied);
  // The character must be one QChar of its own: no code point beyond the BMP, no half
  // of a surrogate pair, no NUL.
  const bool validChar = charCode != 0 && charCode <= 0xFFFF &&
                         !QChar::isSurrogate(static_cast<char32_t>(charCode));
  if (!m_window || window != *m_window || !validChar)
    return QDBusError::errorString(QDBusError::InvalidArgs);
  // Delivered once the answer is on its way, like PostKey: a character may open a
  // dialog whose own event loop would keep the companion waiting. No character while a
  // modal dialog is open, by the time it is delivered.
  QMetaObject::invokeMethod(
      this,
      [this, charCode] {
        const QChar ch(static_cast<char16_t>(charCode));
        if (!IsModal())
          emit charReceived(ch);
        else if (!TypeDigit(ch))
          PressBlipButton(ch);
      },
      Qt::QueuedConnection);
  return {};
}

BOOL CRemoteLink::PressBlipButton(QChar ch) {
  // The coloured keys press the button that shows their disc in the window in front
  // (a dialog, a sheet, a message box); nothing else of a character gets through.
  const CButtonEx::IRButtonType type = tessel41::BlipTypeOfKey(ch);
  if (type == CButtonEx::irNone || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return FALSE;
  QWidget* window = QApplication::activeModalWidget();
  if (!window) window = QApplication::activeWindow();
  if (!window || !tessel41::PressBlipButton(window, type)) return FALSE;
  emit blipButtonPressed(ch);
  return TRUE;
}

qint64 CRemoteLink::NowMs() const { return m_clockMs ? m_clockMs() : m_steady.elapsed(); }

BOOL CRemoteLink::TypeDigit(QChar digit) {
  if (!digit.isDigit() || digit.unicode() > '9' || !IsModal()) return FALSE;
  QLineEdit* edit = FocusedTextField(KeyReceiver());
  if (!edit) return FALSE;
  // A field whose text only takes digits (a spin box's) gets the digit itself.
  if (const QValidator* validator = edit->validator()) {
    QString letter = CMultiTap::CharactersOf(digit).left(1);
    int pos = 0;
    if (validator->validate(letter, pos) == QValidator::Invalid) {
      m_tap.Accept();
      m_tapField = nullptr;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (digit.unicode() - '0'), Qt::NoModifier, QString(digit));
      QCoreApplication::sendEvent(edit, &press);
      emit digitTyped(digit);
      return TRUE;
    }
  }
  // The character in progress counts only where it was typed: in another field, or
  // after the cursor moved, the key starts a new one.
  if (edit != m_tapField || edit->cursorPosition() != m_tapCursor || edit->hasSelectedText())
    m_tap.Accept();
  const QString text = edit->text();
  const int cursor = edit->cursorPosition();
  const CMultiTap::Edit step = m_tap.Press(digit, NowMs(), QStringView(text).left(cursor));
  if (step.replace) edit->cursorBackward(true, 1);  // the insertion replaces the selection
  edit->insert(QString(step.ch));
  const int from = step.replace ? cursor - 1 : cursor;
  if (edit->text() != text.left(from) + step.ch + text.mid(cursor)) {
    // The field refused the letter (full, or not a text it takes): the text stays as
    // it was, and the next press does not replace a letter it never got.
    if (edit->text() != text) edit->setText(text);
    edit->setCursorPosition(cursor);
    m_tap.Accept();
    m_tapField = nullptr;
    return TRUE;
  }
  m_tapField = edit;
  m_tapCursor = edit->cursorPosition();
  emit digitTyped(digit);
  return TRUE;
}

QString CRemoteLink::HandlePostKey(const QString& sender, uint window, uint keysym) {
  if (m_owner.isEmpty() || sender != m_owner)
    return QDBusError::errorString(QDBusError::AccessDenied);
  if (!m_window || window != *m_window || !IsNavigationKey(keysym))
    return QDBusError::errorString(QDBusError::InvalidArgs);
  // Pressed once the answer is on its way: the key may open a dialog or a menu that
  // runs its own event loop, and the companion is not kept waiting for it to close.
  QMetaObject::invokeMethod(
      this,
      [this, keysym] {
        // Any navigation key (an arrow, Backspace) accepts the letter being typed.
        m_tap.Accept();
        if (PressNavigationKey(keysym)) emit keyPressed(keysym);
      },
      Qt::QueuedConnection);
  return {};
}

void CRemoteLink::SendKeyTarget() {
  if (m_owner.isEmpty() || !m_window || !m_bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      m_owner, QString::fromLatin1(tessel41::kAutomationPath),
      QString::fromLatin1(tessel41::kAutomationInterface), QStringLiteral("Invoke"));
  // Each element of an "av" is one variant holding the value itself.
  QVariantList args;
  args << QVariant::fromValue(quint32(*m_window));
  for (int i = 0; i < 4; ++i) args << QVariant(true);
  call << static_cast<int>(tessel41::kRemoteSetTargetDispId) << QVariant::fromValue(args);
  // Activation must not wait for the companion; its answer is of no interest.
  m_bus.asyncCall(call, COleDispatchDriverEx::kCallTimeoutMs);
}

void CRemoteLink::OnRetry() {
  if (m_owner.isEmpty()) return;
  StopSearching();
  m_remotePresent = TRUE;
  if (m_active) SendKeyTarget();
  emit remoteFound();
}

void CRemoteLink::OnGiveUp() { StopSearching(); }

void CRemoteLink::StopSearching() {
  m_retry.stop();
  m_giveUp.stop();
}

#include "remotelink.moc"
