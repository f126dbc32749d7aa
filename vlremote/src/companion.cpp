/*
 * Turns named remote keys into D-Bus traffic for one program that has made itself the key target.
 * Register puts an object at "/" and then claims a bus name; the program calls SetKeyTarget there,
 * directly or through Invoke, and OnKey then posts mapped characters and navigation keys to that
 * caller's frame object. DropTarget forgets the target when its connection goes or its frame
 * object turns out to be missing. The shutdown and hint bindings go out as signals instead and
 * need no target.
 */
#include "vlremote/companion.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>

namespace vlremote {
namespace {

const QString kDBusService = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");
// Also bounds how long an unanswered call counts in m_pendingCalls, and so how long it can hold
// back repeats.
constexpr int kPostCharTimeoutMs = 5000;
constexpr int kBusDaemonTimeoutMs = 5000;
// Repeats are dropped while this many PostChar calls are still unanswered.
constexpr int kMaxPendingForRepeat = 1;

QVariantList ToVariantList(const QVariant& arg) {
  QVariantList list;
  if (arg.canConvert<QDBusArgument>())
    list = qdbus_cast<QVariantList>(arg.value<QDBusArgument>());
  else
    list = arg.toList();
  // One variant per argument, as documented; a value wrapped in a variant once more
  // is taken as well.
  for (QVariant& v : list)
    while (v.metaType() == QMetaType::fromType<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
  return list;
}

// SetKeyTarget's arguments: a 32-bit window handle and four BOOLs.
bool ParseTargetArgs(const QVariantList& args, quint32* window) {
  // The count is checked first because the at() calls below need all five entries. *window is
  // written only once every type has matched, so a refused call leaves it alone.
  if (args.size() != 5) return false;
  const int windowType = args.at(0).metaType().id();
  if (windowType != QMetaType::UInt && windowType != QMetaType::Int) return false;
  for (int i = 1; i < 5; ++i)
    if (args.at(i).metaType().id() != QMetaType::Bool) return false;
  *window = args.at(0).toUInt();
  return true;
}

}  // namespace

// Answers the bus at "/": Invoke(i, av) and SetKeyTarget(u, b, b, b, b).
class CRemoteCompanion::Exporter : public QDBusVirtualObject {
 public:
  explicit Exporter(CRemoteCompanion* owner) : m_owner(owner) {}

  // Returning true tells Qt that the message has been answered here, errors included; false hands
  // it back, and Qt sends its own error reply. Both call forms meet in args, so the type check and
  // the ownership check below cover Invoke and SetKeyTarget alike.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (message.path() != QLatin1String(kObjectPath)) return false;
    // D-Bus lets a method call leave out its interface, so an empty one is accepted.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kAutomationInterface))
      return false;
    const QString badArgs = QStringLiteral("com.velmora.Automation.Error.BadArguments");
    QVariantList args;
    if (message.member() == QLatin1String("Invoke")) {
      // The signature guarantees an int and a variant array, which makes at(0) and at(1) below
      // valid.
      if (message.signature() != QLatin1String("iav")) {
        connection.send(message.createErrorReply(badArgs, QStringLiteral("Invoke takes (i dispId, av args)")));
        return true;
      }
      const int dispId = message.arguments().at(0).toInt();
      if (dispId != kSetKeyTargetDispId) {
        connection.send(message.createErrorReply(QStringLiteral("com.velmora.Automation.Error.UnknownName"),
                                                 QStringLiteral("No method with dispatch id %1").arg(dispId)));
        return true;
      }
      args = ToVariantList(message.arguments().at(1));
    } else if (message.member() == QLatin1String("SetKeyTarget")) {
      args = message.arguments();
    } else {
      return false;
    }
    quint32 window = 0;
    if (!ParseTargetArgs(args, &window)) {
      connection.send(message.createErrorReply(
          badArgs, QStringLiteral("SetKeyTarget takes (u window, b, b, b, b)")));
      return true;
    }
    // Only the program may take the keys: another connection would leave the remote
    // dead once it went away.
    if (!m_owner->IsProgram(message.service())) {
      connection.send(message.createErrorReply(
          QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
          QStringLiteral("SetKeyTarget is taken only from the owner of \"%1\"")
              .arg(QLatin1String(kProgramBusName))));
      return true;
    }
    m_owner->SetKeyTarget(message.service(), window);
    // Invoke is declared with an av result, so its reply carries an empty list; SetKeyTarget has
    // no out argument.
    if (message.member() == QLatin1String("Invoke"))
      connection.send(message.createReply(QVariant::fromValue(QVariantList())));
    else
      connection.send(message.createReply());
    return true;
  }

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"com.velmora.Automation\">"
        "<method name=\"Invoke\"><arg name=\"dispId\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"args\" type=\"av\" direction=\"in\"/>"
        "<arg name=\"result\" type=\"av\" direction=\"out\"/></method>"
        "<method name=\"SetKeyTarget\"><annotation name=\"com.velmora.DispId\" value=\"1\"/>"
        "<arg name=\"window\" type=\"u\" direction=\"in\"/>"
        "<arg name=\"flag1\" type=\"b\" direction=\"in\"/><arg name=\"flag2\" type=\"b\" direction=\"in\"/>"
        "<arg name=\"flag3\" type=\"b\" direction=\"in\"/><arg name=\"flag4\" type=\"b\" direction=\"in\"/>"
        "</method></interface>"
        "<interface name=\"com.velmora.Remote\">"
        "<signal name=\"RemoteVisible\"><arg name=\"wParam\" type=\"u\"/></signal>"
        "<signal name=\"OrvoShutdown\"/></interface>");
  }

 private:
  CRemoteCompanion* m_owner;
};

CRemoteCompanion::CRemoteCompanion(const QDBusConnection& bus, CKeyMap keyMap, QObject* parent)
    : QObject(parent), m_bus(bus), m_keyMap(std::move(keyMap)) {
  m_clock.start();
}

CRemoteCompanion::~CRemoteCompanion() {
  // Never leave the program blocked behind a hint that nobody can close any more.
  if (m_hintVisible) ShowHint(false);
  Unwatch();
  // The exporter must be off the bus before the member that owns it is destroyed, or a late call
  // would reach a freed object.
  if (m_registered && m_bus.isConnected()) {
    if (m_bus.interface()) m_bus.interface()->unregisterService(QString::fromLatin1(kBusName));
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
  }
}

// The object is exported before the name is claimed, so whoever finds the name also finds the
// object. On failure *why gets the reason, if given, and m_registered stays false, which lets a
// later call try again.
bool CRemoteCompanion::Register(QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (m_registered) return true;
  if (!m_bus.isConnected() || !m_bus.interface())
    return fail(QStringLiteral("the session bus is not there"));
  auto exporter = std::make_unique<Exporter>(this);
  if (!m_bus.registerVirtualObject(QString::fromLatin1(kObjectPath), exporter.get()))
    return fail(QStringLiteral("object path / is already taken on this connection"));
  const auto reply = m_bus.interface()->registerService(QString::fromLatin1(kBusName),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    // The local exporter is freed on return, so its registration has to go first.
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    return fail(reply.isValid() ? QStringLiteral("another companion already owns \"%1\"").arg(QLatin1String(kBusName))
                                : reply.error().message());
  }
  m_exporter = std::move(exporter);
  m_registered = true;
  return true;
}

// Asks the bus daemon who owns the program's name and compares that unique name with the caller's:
// if the owner is ":1.42", a call from ":1.57" is refused.
bool CRemoteCompanion::IsProgram(const QString& caller) const {
  if (caller.isEmpty() || !m_bus.isConnected()) return false;
  // Asked while the call is handled: the program that calls keeps its name while it
  // runs, and it registers the name before its window can be activated.
  QDBusMessage ask = QDBusMessage::createMethodCall(kDBusService, kDBusPath, kDBusService,
                                                    QStringLiteral("GetNameOwner"));
  ask << QString::fromLatin1(kProgramBusName);
  const QDBusMessage reply = m_bus.call(ask, QDBus::Block, kBusDaemonTimeoutMs);
  // With no owner the daemon answers with an error, which counts as no. The signature is tested
  // before at(0) is read.
  return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("s") &&
         reply.arguments().at(0).toString() == caller;
}

// A later call replaces the target, also when the same connection names a new window. m_target is
// set before SetTargetActive, so the target is in place when the signal goes out.
void CRemoteCompanion::SetKeyTarget(const QString& caller, quint32 window) {
  if (caller.isEmpty()) return;
  m_target = caller;
  m_window = window;
  Watch(caller);
  // The program calls as its window is activated: it is the active key target.
  SetTargetActive(true);
}

// One name is watched at a time: a new one first releases the matches of the old, and the same one
// again adds nothing.
void CRemoteCompanion::Watch(const QString& name) {
  if (m_watched == name) return;
  Unwatch();
  m_bus.connect(kDBusService, kDBusPath, kDBusService, QStringLiteral("NameOwnerChanged"), {name},
                QString(), this, SLOT(OnNameOwnerChanged(QDBusMessage)));
  // The frame's own word on whether it is in front; a unique name as the sender, so
  // no other connection can speak for it.
  m_bus.connect(name, QString::fromLatin1(kFramePath), QString::fromLatin1(kFrameInterface),
                QString::fromLatin1(kTargetActiveSignal), this, SLOT(OnTargetActive(QDBusMessage)));
  m_watched = name;
}

void CRemoteCompanion::Unwatch() {
  if (m_watched.isEmpty()) return;
  // Disconnecting needs the same arguments as the connects in Watch, so the two must change
  // together; m_watched is cleared last because both calls use it.
  m_bus.disconnect(kDBusService, kDBusPath, kDBusService, QStringLiteral("NameOwnerChanged"),
                   {m_watched}, QString(), this, SLOT(OnNameOwnerChanged(QDBusMessage)));
  m_bus.disconnect(m_watched, QString::fromLatin1(kFramePath), QString::fromLatin1(kFrameInterface),
                   QString::fromLatin1(kTargetActiveSignal), this, SLOT(OnTargetActive(QDBusMessage)));
  m_watched.clear();
}

// False leaves the target in place: OnKey goes on posting to it, and listeners of
// targetActiveChanged learn that it is not in front.
void CRemoteCompanion::OnTargetActive(const QDBusMessage& message) {
  if (m_target.isEmpty() || message.service() != m_target || message.signature() != QLatin1String("b"))
    return;
  SetTargetActive(message.arguments().at(0).toBool());
}

void CRemoteCompanion::SetTargetActive(bool active) {
  if (active == m_targetActive) return;
  m_targetActive = active;
  emit targetActiveChanged(active);
}

void CRemoteCompanion::DropTarget() {
  m_target.clear();
  m_window = 0;
  // Without its entry a key still held down has its repeats dropped, so the next target gets
  // nothing from it until a fresh press.
  m_lastDelivery.clear();
  Unwatch();
  SetTargetActive(false);
}

void CRemoteCompanion::OnNameOwnerChanged(const QDBusMessage& message) {
  if (message.service() != kDBusService || message.signature() != QLatin1String("sss")) return;
  // The three strings are the name, its old owner and its new owner; an empty third one means
  // nobody owns it now.
  const QVariantList args = message.arguments();
  // A unique name never changes hands: once it has no owner, its connection is gone.
  if (args.at(0).toString() != m_target || !args.at(2).toString().isEmpty()) return;
  DropTarget();
}

// Ends in keyHandled with a short account of what became of the key, except for repeats of the
// shutdown and hint keys, which return silently.
void CRemoteCompanion::OnKey(const QString& keyName, bool repeat) {
  const Binding binding = m_keyMap.Lookup(keyName);
  switch (binding.kind) {
    case Binding::None:
      emit keyHandled(keyName, QStringLiteral("not in the key map"));
      return;
    case Binding::Shutdown:
      if (repeat) return;  // a held power key asks once
      if (m_registered)
        m_bus.send(QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                              QString::fromLatin1(kRemoteInterface),
                                              QStringLiteral("OrvoShutdown")));
      emit keyHandled(keyName, QStringLiteral("OrvoShutdown"));
      return;
    case Binding::Hint:
      // The hint toggles on a press, so letting repeats through would make it flicker while the
      // key is held.
      if (repeat) return;
      ShowHint(!m_hintVisible);
      emit keyHandled(keyName, QStringLiteral("RemoteVisible %1").arg(m_hintVisible ? 1 : 0));
      return;
    case Binding::Char:
    case Binding::Nav:
      break;
  }
  if (m_target.isEmpty()) {
    emit keyHandled(keyName, QStringLiteral("no key target"));
    return;
  }
  const QString key = keyName.toUpper();
  const qint64 now = m_clock.elapsed();
  if (repeat) {
    // A repeat goes through only if its key was delivered before, long enough ago, and no call is
    // pending. With an interval of 200 ms and a delivery at 1000, a repeat at 1150 is dropped and
    // one at 1200 passes. Dropped repeats do not move the recorded time.
    const auto last = m_lastDelivery.constFind(key);
    if (last == m_lastDelivery.cend() || now - *last < m_keyMap.options().repeatIntervalMs ||
        m_pendingCalls >= kMaxPendingForRepeat) {
      emit keyHandled(keyName, QStringLiteral("repeat dropped"));
      return;
    }
  }
  // A key pressed while the hint is up also closes it.
  if (m_hintVisible) ShowHint(false);
  const bool nav = binding.kind == Binding::Nav;
  Post(nav ? QStringLiteral("PostKey") : QStringLiteral("PostChar"), nav ? binding.key : quint32(binding.ch));
  m_lastDelivery.insert(key, now);
  emit keyHandled(keyName, nav ? QStringLiteral("PostKey %1").arg(Binding::NavKeyName(binding.key))
                               : QStringLiteral("PostChar %1").arg(QChar(binding.ch)));
}

// Does not wait for the answer: the watcher counts the call down when it finishes, by reply, error
// or timeout, and OnKey uses that count to hold back repeats.
void CRemoteCompanion::Post(const QString& method, quint32 code) {
  QDBusMessage call = QDBusMessage::createMethodCall(m_target, QString::fromLatin1(kFramePath),
                                                     QString::fromLatin1(kFrameInterface), method);
  call << m_window << code;
  const QDBusPendingCall pending = m_bus.asyncCall(call, kPostCharTimeoutMs);
  ++m_pendingCalls;
  auto* watcher = new QDBusPendingCallWatcher(pending, this);
  // The target may change before the answer comes; the copy keeps a late error from the old one
  // from dropping the new.
  const QString target = m_target;
  // A frame that has PostChar but not yet PostKey keeps getting its characters.
  const bool charCall = method == QLatin1String("PostChar");
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, target, charCall](QDBusPendingCallWatcher* w) {
    --m_pendingCalls;
    // The frame's own refusals (a wrong window, a dialog) are its business; a target
    // without a frame object gets no more keys.
    const QDBusError::ErrorType type = w->isError() ? w->error().type() : QDBusError::NoError;
    if (w->isError() && target == m_target &&
        (type == QDBusError::UnknownObject || type == QDBusError::ServiceUnknown ||
         (charCall && (type == QDBusError::UnknownMethod || type == QDBusError::UnknownInterface)))) {
      DropTarget();
    }
    // The watcher is still emitting its signal here, so it cannot be deleted directly.
    w->deleteLater();
  });
}

void CRemoteCompanion::ShowHint(bool visible) {
  // Recorded even when nothing can be sent, because OnKey toggles on this value.
  m_hintVisible = visible;
  if (!m_registered) return;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                   QString::fromLatin1(kRemoteInterface),
                                                   QStringLiteral("RemoteVisible"));
  signal << static_cast<quint32>(visible ? 1 : 0);
  m_bus.send(signal);
}

}  // namespace vlremote
