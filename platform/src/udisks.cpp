/*
 * Asks the UDisks2 service over D-Bus for its whole object tree in one call and reduces the answer
 * to a list of optical drives. The query passes a chain of checks (application object, connection,
 * running service, shape of the reply), and a failure at one of them ends it. In the tree a block
 * device only names its drive by object path, so the drive's properties are looked up in the same
 * map. Small helpers turn the loosely typed property values into text, paths and a yes or no.
 */
#include "udisks.h"

#include <sys/sysmacros.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QVariantMap>
#include <atomic>

namespace {
using InterfaceMap = QMap<QString, QVariantMap>;
using ObjectMap = QMap<QDBusObjectPath, InterfaceMap>;
}  // namespace
// The macro takes a single argument, so the aliases keep the commas of the map types out of it. It
// must stand outside any namespace because it specializes a global template.
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ObjectMap)

namespace platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kPartition = QStringLiteral("org.freedesktop.UDisks2.Partition");

// A byte-string property ("ay", zero-terminated) as text.
QString ByteString(const QVariant& v) {
  QByteArray bytes = v.toByteArray();
  // A value that is still marshalled has to be read through QDBusArgument; a plain byte array was
  // already taken above.
  if (v.canConvert<QDBusArgument>()) {
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg >> bytes;
  }
  const qsizetype nul = bytes.indexOf('\0');
  // Cuts at the first zero byte, which would otherwise become part of the device path.
  if (nul >= 0) bytes.truncate(nul);
  return QFile::decodeName(bytes);
}

// Either sign is enough: the Optical flag, or a supported medium such as "optical_cd", which also
// holds for a drive with no disc in it. An empty map, as looked up for an object without the Drive
// interface, gives false.
bool IsOpticalDrive(const QVariantMap& drive) {
  if (drive.value(QStringLiteral("Optical")).toBool()) return true;
  QStringList media;
  const QVariant compat = drive.value(QStringLiteral("MediaCompatibility"));
  if (compat.canConvert<QDBusArgument>())
    compat.value<QDBusArgument>() >> media;
  else
    media = compat.toStringList();
  for (const QString& m : media)
    if (m.startsWith(QLatin1String("optical"))) return true;
  return false;
}

// A value of neither kind gives an empty path, which the query skips.
QDBusObjectPath ObjectPathOf(const QVariant& v) {
  if (v.canConvert<QDBusObjectPath>()) return v.value<QDBusObjectPath>();
  if (v.canConvert<QDBusArgument>()) {
    QDBusObjectPath p;
    v.value<QDBusArgument>() >> p;
    return p;
  }
  return QDBusObjectPath();
}

}  // namespace

bool QueryUDisksOpticalDrives(const QString& bus, int timeoutMs, std::vector<OpticalDrive>* out) {
  // QtDBus needs the application object for its connections.
  if (!QCoreApplication::instance()) return false;
  // Atomic, so that calls on several threads get different connection names; with a name already
  // in use QtDBus would hand back the existing connection.
  static std::atomic<int> serial{0};
  QString connectionName;
  QDBusConnection conn(QString{});
  if (bus.isEmpty()) {
    conn = QDBusConnection::systemBus();
  } else {
    connectionName = QStringLiteral("playmoor-udisks-%1").arg(++serial);
    conn = QDBusConnection::connectToBus(bus, connectionName);
  }
  // Closes the private connection on every return below. For the system bus the name is empty, so
  // that shared connection stays open.
  struct Disconnect {
    const QString& name;
    ~Disconnect() {
      if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
    }
  } disconnect{connectionName};
  if (!conn.isConnected()) return false;

  qDBusRegisterMetaType<InterfaceMap>();
  qDBusRegisterMetaType<ObjectMap>();

  // Only a running service: activating it could take longer than we may wait.
  QDBusMessage hasOwner = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  hasOwner << kService;
  const QDBusMessage owned = conn.call(hasOwner, QDBus::Block, timeoutMs);
  if (owned.type() != QDBusMessage::ReplyMessage || owned.arguments().isEmpty() ||
      !owned.arguments().first().toBool())
    return false;

  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, QStringLiteral("/org/freedesktop/UDisks2"),
      QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
  // The service may have gone since the question above; without this the call could start it.
  call.setAutoStartService(false);
  const QDBusMessage reply = conn.call(call, QDBus::Block, timeoutMs);
  // Checking the signature makes a reply of another shape a failure instead of a list that merely
  // looks empty.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
      reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
    return false;
  const ObjectMap objects = qdbus_cast<ObjectMap>(reply.arguments().first());

  std::vector<OpticalDrive> found;
  for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
    const InterfaceMap& ifaces = it.value();
    if (!ifaces.contains(kBlock) || ifaces.contains(kPartition)) continue;
    const QVariantMap block = ifaces.value(kBlock);
    const QDBusObjectPath drivePath = ObjectPathOf(block.value(QStringLiteral("Drive")));
    // UDisks2 gives "/" for a block device that belongs to no drive, a loop device for example.
    if (drivePath.path().isEmpty() || drivePath.path() == QLatin1String("/")) continue;
    const auto drive = objects.constFind(drivePath);
    if (drive == objects.cend() || !IsOpticalDrive(drive.value().value(kDrive))) continue;
    OpticalDrive d;
    d.devicePath = ByteString(block.value(QStringLiteral("Device")));
    if (d.devicePath.isEmpty()) continue;
    d.name = QFileInfo(d.devicePath).fileName();
    // One number holds both parts of the device number: 2816 (0xB00) splits into major 11 and
    // minor 0.
    const quint64 number = block.value(QStringLiteral("DeviceNumber")).toULongLong();
    d.major = major(number);
    d.minor = minor(number);
    found.push_back(d);
  }
  *out = std::move(found);
  return true;
}

}  // namespace platform
