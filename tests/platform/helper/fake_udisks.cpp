// A stand-in for the UDisks2 service on a private bus, for the drive-map tests.
//   fake_udisks <bus address> <state.json>
// Owns org.freedesktop.UDisks2 and answers GetManagedObjects on /org/freedesktop/UDisks2
// from the state file, read again at every call so that a test can change the
// machine while the service runs:
//   {"delayMs": 0,
//    "blocks": [{"name": "sr0", "number": "11:0", "drive": "dvd", "partition": false,
//                "loop": "/images/game.iso"}],
//    "drives": [{"id": "dvd", "optical": false, "compat": ["optical_cd"]}]}
// Prints "ready" once the name is owned.
#include <sys/sysmacros.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdio>

namespace {
using InterfaceMap = QMap<QString, QVariantMap>;
using ObjectMap = QMap<QDBusObjectPath, InterfaceMap>;
}  // namespace
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ObjectMap)

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");

class FakeUDisks : public QDBusVirtualObject {
 public:
  FakeUDisks(QDBusConnection bus, QString stateFile) : m_bus(bus), m_stateFile(stateFile) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.member() != QLatin1String("GetManagedObjects")) return false;
    QFile f(m_stateFile);
    f.open(QIODevice::ReadOnly);
    const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    QThread::msleep(static_cast<unsigned long>(state.value("delayMs").toInt()));
    ObjectMap objects;
    for (const QJsonValue& v : state.value("drives").toArray()) {
      const QJsonObject d = v.toObject();
      QVariantMap drive;
      drive["Optical"] = d.value("optical").toBool();
      drive["MediaCompatibility"] = d.value("compat").toVariant().toStringList();
      drive["Removable"] = true;
      objects[QDBusObjectPath(kRoot + "/drives/" + d.value("id").toString())]
             ["org.freedesktop.UDisks2.Drive"] = drive;
    }
    for (const QJsonValue& v : state.value("blocks").toArray()) {
      const QJsonObject b = v.toObject();
      const QString name = b.value("name").toString();
      const QStringList mm = b.value("number").toString().split(':');
      QVariantMap block;
      block["Device"] = QByteArray("/dev/" + name.toUtf8() + '\0');
      block["DeviceNumber"] = static_cast<qulonglong>(
          makedev(mm.value(0).toUInt(), mm.value(1).toUInt()));
      const QString driveId = b.value("drive").toString();
      block["Drive"] = QVariant::fromValue(
          QDBusObjectPath(driveId.isEmpty() ? QStringLiteral("/") : kRoot + "/drives/" + driveId));
      InterfaceMap& ifaces = objects[QDBusObjectPath(kRoot + "/block_devices/" + name)];
      ifaces["org.freedesktop.UDisks2.Block"] = block;
      if (b.value("partition").toBool())
        ifaces["org.freedesktop.UDisks2.Partition"] = QVariantMap{{"Number", 1u}};
      if (b.contains("loop"))
        ifaces["org.freedesktop.UDisks2.Loop"] =
            QVariantMap{{"BackingFile", QByteArray(b.value("loop").toString().toUtf8() + '\0')}};
    }
    m_bus.send(message.createReply(QVariant::fromValue(objects)));
    return true;
  }

 private:
  QDBusConnection m_bus;
  QString m_stateFile;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  qDBusRegisterMetaType<InterfaceMap>();
  qDBusRegisterMetaType<ObjectMap>();
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "fake");
  if (!bus.isConnected()) return 3;
  FakeUDisks udisks(bus, QString::fromLocal8Bit(argv[2]));
  if (!bus.registerVirtualObject(kRoot, &udisks, QDBusConnection::SingleNode)) return 4;
  if (!bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))) return 5;
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
