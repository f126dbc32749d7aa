#include "mainwnd/remotelink.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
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
  using Handler = std::function<QString(const QString& sender, uint window, uint charCode)>;
  explicit FrameObject(Handler handler) : m_handler(std::move(handler)) {}

 public slots:
  Q_SCRIPTABLE void PostChar(uint window, uint charCode) {
    const QString error = m_handler(message().service(), window, charCode);
    if (!error.isEmpty())
      sendErrorReply(error, error == QDBusError::errorString(QDBusError::AccessDenied)
                                ? QStringLiteral("Only the key target's companion may post keys")
                                : QStringLiteral("Not a key for this window"));
  }

 private:
  Handler m_handler;
};

}  // namespace

BOOL CRemoteLink::Probe() {
  const CRemoteKeys keys;
  return keys.IsValid();
}

CRemoteLink::CRemoteLink(BOOL bRemotePresent, QObject* parent, CRemoteLinkTimers timers)
    : QObject(parent),
      m_bus(tessel41::AutomationBus()),
      m_busName(tessel41::BusNameFromProgId(tessel41::kRemoteProgId)),
      m_remotePresent(bRemotePresent ? TRUE : FALSE) {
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
  m_window = window;
  SendKeyTarget();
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
  m_owner = args.at(2).toString();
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
  if (!IsModal()) emit charReceived(QChar(static_cast<char16_t>(charCode)));
  return {};
}

void CRemoteLink::SendKeyTarget() {
  if (m_owner.isEmpty() || !m_window || !m_bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      m_owner, QString::fromLatin1(tessel41::kAutomationPath),
      QString::fromLatin1(tessel41::kAutomationInterface), QStringLiteral("Invoke"));
  QVariantList args;
  args << QVariant::fromValue(QDBusVariant(QVariant::fromValue(quint32(*m_window))));
  for (int i = 0; i < 4; ++i) args << QVariant::fromValue(QDBusVariant(QVariant(true)));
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
