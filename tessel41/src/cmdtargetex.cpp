/*
 * Puts objects on D-Bus under a well-known name and calls such objects in other processes or in
 * this one. On the serving side an exporter is registered at a fixed path first and the bus name
 * is claimed after it; each incoming call is then turned into a dispatch id and arguments and run
 * through the object's dispatch map. On the calling side a program id is resolved to the
 * connection that owns the name, and calls go to that owner as "Invoke" with an id and a list of
 * variants. Both sides take their bus and their name mapping from the same helpers, so equal
 * program ids meet at the same name.
 */
#include "tessel41/cmdtargetex.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <optional>

namespace tessel41 {
namespace {

// Empty means that the session bus is used. The function-local static is built on first use, so it
// does not depend on the initialization order of other globals.
std::optional<QDBusConnection>& BusOverride() {
  static std::optional<QDBusConnection> bus;
  return bus;
}

// An "av" argument as received: plain values. Each element is one variant on the
// wire; a peer that wraps a value in a variant once more is understood as well.
QVariantList ToVariantList(const QVariant& arg) {
  QVariantList list;
  // The list can arrive still marshalled, as a QDBusArgument, or as a plain list; both end up as
  // the same QVariantList.
  if (arg.canConvert<QDBusArgument>())
    list = qdbus_cast<QVariantList>(arg.value<QDBusArgument>());
  else
    list = arg.toList();
  // Wrappers come off until a plain value is left: 7 inside two variants takes two passes. Only
  // the elements themselves are unwrapped, not values nested deeper in them.
  for (QVariant& v : list)
    while (v.metaType() == QMetaType::fromType<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
  return list;
}

}  // namespace

QDBusConnection AutomationBus() {
  if (BusOverride()) return *BusOverride();
  return QDBusConnection::sessionBus();
}

// Affects later registrations and attachments only; an object already on a bus keeps the
// connection it copied.
void SetAutomationBus(const QDBusConnection& connection) { BusOverride() = connection; }

void ResetAutomationBus() { BusOverride().reset(); }

// Turns a program id into a valid bus name, or an empty string, which the callers take as failure.
// "Shop.Cart.1" becomes "Shop.Cart._1", because an element of a well-known bus name may not begin
// with a digit. "Shop" (one part), "Shop..Cart" (an empty part) and "Shop.My Cart" (a space) all
// give an empty string.
QString BusNameFromProgId(const char* progId) {
  if (!progId || !*progId) return {};
  const QString id = QString::fromLatin1(progId);
  const QStringList parts = id.split(QLatin1Char('.'));
  if (parts.size() < 2) return {};
  QStringList out;
  for (const QString& part : parts) {
    if (part.isEmpty()) return {};
    for (QChar c : part) {
      const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                      c == QLatin1Char('-');
      if (!ok) return {};
    }
    out << (part.front().isDigit() ? QLatin1Char('_') + part : part);
  }
  const QString name = out.join(QLatin1Char('.'));
  // 255 is the longest name D-Bus accepts. The length is tested after the underscores are added,
  // since they count too.
  return name.size() <= 255 ? name : QString();
}

// Compares the sender's unique connection name with the present owner of the program id's name. An
// owner that cannot be determined counts as FALSE. The owner is asked from the bus on each call,
// so the answer follows a change of ownership.
BOOL IsSenderOwnerOf(const QDBusConnection& connection, const QDBusMessage& message,
                     const char* progId) {
  const QString name = BusNameFromProgId(progId);
  if (name.isEmpty() || message.service().isEmpty() || !connection.isConnected() ||
      !connection.interface())
    return FALSE;
  const auto owner = connection.interface()->serviceOwner(name);
  return owner.isValid() && owner.value() == message.service() ? TRUE : FALSE;
}

}  // namespace tessel41

// Answers the bus for one CCmdTargetEx: Invoke by id, and each map entry by name.
class CCmdTargetEx::Exporter : public QDBusVirtualObject {
 public:
  explicit Exporter(CCmdTargetEx* owner) : m_owner(owner) {}

  // Returning false leaves the error reply to the bus library; true means that a reply was already
  // sent here. An empty interface is accepted because D-Bus lets a method call omit it.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (message.path() != QLatin1String(tessel41::kAutomationPath)) return false;
    if (!message.interface().isEmpty() &&
        message.interface() != QLatin1String(tessel41::kAutomationInterface))
      return false;

    DISPID dispId = 0;
    QVariantList args;
    const QVariantList in = message.arguments();
    if (message.member() == QLatin1String("Invoke")) {
      // The signature test also guarantees the two arguments that are read by index below.
      if (message.signature() != QLatin1String("iav")) {
        connection.send(message.createErrorReply(QString::fromLatin1(tessel41::kErrorBadArguments),
                                                 QStringLiteral("Invoke takes (i dispId, av args)")));
        return true;
      }
      dispId = in.at(0).toInt();
      args = tessel41::ToVariantList(in.at(1));
    } else {
      bool found = false;
      for (const auto& [id, entry] : m_owner->m_dispatchMap) {
        if (entry.name == message.member()) {
          dispId = id;
          found = true;
          break;
        }
      }
      if (!found) return false;  // the bus answers with its unknown-method error
      args = in;
    }

    if (m_owner->m_dispatchMap.find(dispId) == m_owner->m_dispatchMap.end()) {
      connection.send(message.createErrorReply(QString::fromLatin1(tessel41::kErrorUnknownName),
                                               QStringLiteral("No method with dispatch id %1").arg(dispId)));
      return true;
    }
    QVariant result;
    // Set only while the method runs, so that a handler can tell who is calling it.
    m_owner->m_currentCaller = message.service();
    const BOOL ok = m_owner->Invoke(dispId, args, &result);
    m_owner->m_currentCaller.clear();
    if (!ok) {
      connection.send(message.createErrorReply(QString::fromLatin1(tessel41::kErrorBadArguments),
                                               QStringLiteral("Dispatch id %1 refused its arguments").arg(dispId)));
      return true;
    }
    // Invoke answers with a list in either case: empty for no result, else with one element, which
    // is what InvokeHelper unpacks. A call by method name gets the bare value or an empty reply.
    QVariantList out;
    if (result.isValid()) out << result;  // one variant: the value itself
    if (message.member() == QLatin1String("Invoke"))
      connection.send(message.createReply(QVariant::fromValue(out)));
    else
      connection.send(result.isValid() ? message.createReply(result) : message.createReply());
    return true;
  }

  QString introspect(const QString&) const override {
    QString xml = QStringLiteral(
                      "<interface name=\"%1\">"
                      "<method name=\"Invoke\"><arg name=\"dispId\" type=\"i\" direction=\"in\"/>"
                      "<arg name=\"args\" type=\"av\" direction=\"in\"/>"
                      "<arg name=\"result\" type=\"av\" direction=\"out\"/></method>")
                      .arg(QLatin1String(tessel41::kAutomationInterface));
    // Read from the map at each request, so methods added after registration show up too.
    for (const auto& [id, entry] : m_owner->m_dispatchMap)
      xml += QStringLiteral("<method name=\"%1\"><annotation name=\"com.velmora.DispId\" value=\"%2\"/></method>")
                 .arg(entry.name)
                 .arg(id);
    xml += QStringLiteral("</interface>");
    return xml;
  }

 private:
  CCmdTargetEx* m_owner;
};

CCmdTargetEx::CCmdTargetEx() = default;

CCmdTargetEx::~CCmdTargetEx() { UnregisterObject(); }

// A bad program id or a missing bus is detected before UnregisterObject, so an existing
// registration survives those failures. It does not survive a refused path, because the old
// exporter has to leave the path before the new one can take it.
BOOL CCmdTargetEx::Export(const char* progId) {
  const QString name = tessel41::BusNameFromProgId(progId);
  if (name.isEmpty()) return FALSE;
  QDBusConnection bus = tessel41::AutomationBus();
  if (!bus.isConnected() || !bus.interface()) return FALSE;
  UnregisterObject();
  auto exporter = std::make_unique<Exporter>(this);
  // The path is the same for every object, so a second object on the same connection is refused
  // here.
  if (!bus.registerVirtualObject(QString::fromLatin1(tessel41::kAutomationPath), exporter.get()))
    return FALSE;
  m_exporter = std::move(exporter);
  m_bus = bus;
  m_busName = name;
  return TRUE;
}

// Cookies start at 1; 0 is what UnregisterObject leaves behind. A new number for each registration
// lets a late answer be matched to the one it belongs to.
void CCmdTargetEx::Entered() {
  static DWORD s_nextCookie = 0;
  m_dwRegister = ++s_nextCookie;
}

BOOL CCmdTargetEx::RegisterObject(const char* progId) {
  if (!Export(progId)) return FALSE;
  const auto reply = m_bus.interface()->registerService(
      m_busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  // The name was not won, so there is none to release: only the path and the members set by Export
  // are taken back.
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    m_bus.unregisterObject(QString::fromLatin1(tessel41::kAutomationPath));
    m_exporter.reset();
    m_bus = QDBusConnection(QString());
    m_busName.clear();
    return FALSE;
  }
  Entered();
  return TRUE;
}

// TRUE means only that the request is on its way. A refusal comes later through onRefused, from
// the event loop.
BOOL CCmdTargetEx::RegisterObjectWithoutWaiting(const char* progId, std::function<void()> onRefused) {
  if (!Export(progId)) return FALSE;
  Entered();
  // RequestName with DBUS_NAME_FLAG_DO_NOT_QUEUE; 1: this connection is the owner.
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  request << m_busName << uint(4);
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request), this);
  // If registration 1 is dropped and registration 2 made before the first answer arrives, that
  // answer finds 1 != 2 and is ignored instead of tearing down the new registration.
  const DWORD cookie = m_dwRegister;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, cookie, onRefused = std::move(onRefused)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<uint> reply = *w;
            if (cookie != m_dwRegister || (!reply.isError() && reply.value() == 1)) return;
            // Unregistering comes before the callback, so onRefused finds the object free and may
            // register it again.
            UnregisterObject();
            if (onRefused) onRefused();
          });
  return TRUE;
}

// Does nothing when no exporter exists, so repeated calls are harmless. The name goes before the
// path, so that callers do not find the name without its object, and the exporter is destroyed
// only after it has left the bus.
void CCmdTargetEx::UnregisterObject() {
  if (!m_exporter) return;
  if (m_bus.isConnected()) {
    if (m_bus.interface()) m_bus.interface()->unregisterService(m_busName);
    m_bus.unregisterObject(QString::fromLatin1(tessel41::kAutomationPath));
  }
  m_bus = QDBusConnection(QString());
  m_exporter.reset();
  m_busName.clear();
  m_dwRegister = 0;
}

// Adding an id that is already present replaces its entry.
void CCmdTargetEx::AddDispatchMethod(DISPID dispId, const QString& name, DispatchMethod method) {
  m_dispatchMap[dispId] = Entry{name, std::move(method)};
}

// FALSE stands for an unknown id, an empty method or a method that refused its arguments.
BOOL CCmdTargetEx::Invoke(DISPID dispId, const QVariantList& args, QVariant* result) {
  const auto it = m_dispatchMap.find(dispId);
  if (it == m_dispatchMap.end() || !it->second.method) return FALSE;
  return it->second.method(args, result);
}

// Needs an exported object. TRUE says the signal was queued for sending, not that anyone received
// it.
BOOL CCmdTargetEx::Broadcast(const char* interfaceName, const char* signalName,
                             const QVariantList& args) {
  if (!m_exporter) return FALSE;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(tessel41::kAutomationPath),
                                                   QString::fromLatin1(interfaceName),
                                                   QString::fromLatin1(signalName));
  signal.setArguments(args);
  return m_bus.send(signal) ? TRUE : FALSE;
}

COleDispatchDriverEx::COleDispatchDriverEx() = default;

COleDispatchDriverEx::~COleDispatchDriverEx() { ReleaseDispatch(); }

// Binds to the process that owns the name now. If that process ends and another takes the name,
// calls fail until AttachDispatch runs again. A failed attach keeps the previous attachment, as
// ReleaseDispatch runs only after the owner is known.
BOOL COleDispatchDriverEx::AttachDispatch(const char* progId) {
  const QString name = tessel41::BusNameFromProgId(progId);
  if (name.isEmpty()) return FALSE;
  QDBusConnection bus = tessel41::AutomationBus();
  if (!bus.isConnected() || !bus.interface()) return FALSE;
  const auto owner = bus.interface()->serviceOwner(name);
  if (!owner.isValid() || owner.value().isEmpty()) return FALSE;
  ReleaseDispatch();
  m_bus = bus;
  m_owner = owner.value();
  return TRUE;
}

void COleDispatchDriverEx::ReleaseDispatch() {
  m_owner.clear();
  m_bus = QDBusConnection(QString());
}

BOOL COleDispatchDriverEx::InvokeHelper(DISPID dispId, const QVariantList& args,
                                        QVariant* pResult, QString* pError) {
  // Cleared first, so a failed call cannot leave an older result behind.
  if (pResult) *pResult = QVariant();
  if (m_owner.isEmpty()) {
    if (pError) *pError = QStringLiteral("No object attached");
    return FALSE;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      m_owner, QString::fromLatin1(tessel41::kAutomationPath),
      QString::fromLatin1(tessel41::kAutomationInterface), QStringLiteral("Invoke"));
  // The arguments as they are: each becomes one variant of the "av".
  call << static_cast<int>(dispId) << QVariant::fromValue(args);
  // The answer may come from this very process: keep its event loop running meanwhile.
  const QDBusMessage reply = m_bus.call(call, QDBus::BlockWithGui, kCallTimeoutMs);
  // An error reply and a timeout both end here.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    if (pError) *pError = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return FALSE;
  }
  // An empty list means the method returned nothing: the call still succeeds and *pResult stays
  // invalid.
  if (pResult && !reply.arguments().isEmpty()) {
    const QVariantList out = tessel41::ToVariantList(reply.arguments().at(0));
    if (!out.isEmpty()) *pResult = out.front();
  }
  return TRUE;
}
