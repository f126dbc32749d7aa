// A second process for the platform tests. It inherits the test's XDG folders, so
// it sees the same registry store and per-user names.
//   hammer                 rewrites a consistent set of values forever
//   writer <prefix> <n>    sets values <prefix>0 .. <prefix>n-1 of Software\Writers to 1,
//                          one save each
//   report <file> [args]   writes its working folder and all its arguments to file
//   hold <name> [command]  takes the named object, starts command (if any) and
//                          prints each request it gets
//   send <name> <text>     takes the named object or hands text to its owner
//   wineprefix <folder>    makes a fresh Wine prefix there with the Wine on PATH
//                          (an old one is removed first); says how long it took
//   drives <sys> <mountinfo>  prints the machine's drives found in that sysfs tree and
//                          mount table, as "D=/dev/sr0 E=..."
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/drivemap.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "platform/registry.h"

using namespace platform;

namespace {

HKEY CreateKey(const QString& path) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
    std::exit(2);
  }
  return key;
}

int Hammer() {
  HKEY key = CreateKey("Software\\Hammer");
  for (DWORD i = 1;; ++i) {
    // Three values that always change together; the blob makes each save slow
    // enough to be killed in the middle.
    QByteArray blob(256 * 1024, static_cast<char>(i & 0xff));
    RegSetValueEx(key, "Blob", 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.constData()),
                  static_cast<DWORD>(blob.size()));
    RegSetStringValue(key, "Text", QString::number(i));
    RegSetDwordValue(key, "Counter", i);
    if (i == 1) {
      std::printf("started\n");
      std::fflush(stdout);
    }
  }
}

int Writer(const QString& prefix, int count) {
  HKEY key = CreateKey("Software\\Writers");
  for (int i = 0; i < count; ++i) {
    if (RegSetDwordValue(key, prefix + QString::number(i), 1) != ERROR_SUCCESS) return 3;
  }
  RegCloseKey(key);
  return 0;
}

int Report(const QStringList& args) {
  QFile f(args.value(0));
  if (!f.open(QIODevice::WriteOnly)) return 2;
  QByteArray out = QDir::currentPath().toUtf8() + "\n";
  for (const QString& a : args) out += a.toUtf8() + "\n";
  f.write(out);
  return 0;
}

int Hold(const QString& name, const QString& command) {
  NamedInstance instance(name);
  if (instance.Acquire() != NamedInstance::Result::Acquired) {
    std::printf("not acquired\n");
    return 1;
  }
  instance.SetRequestHandler([](const QString& text) {
    std::printf("request %s\n", qPrintable(text));
    std::fflush(stdout);
  });
  std::printf("acquired\n");
  qint64 pid = 0;
  if (!command.isEmpty() && StartProgram(command, &pid)) std::printf("started %lld\n", pid);
  std::fflush(stdout);
  return QCoreApplication::exec();
}

int Send(const QString& name, const QString& text) {
  NamedInstance instance(name);
  switch (instance.Acquire()) {
    case NamedInstance::Result::Acquired:
      std::printf("acquired\n");
      return 0;
    case NamedInstance::Result::AlreadyExists:
      std::printf(NamedInstance::SendRequest(name, text) ? "exists sent\n" : "exists unsent\n");
      return 0;
    case NamedInstance::Result::Failed:
      std::printf("failed\n");
      return 1;
  }
  return 1;
}

int Drives(const QString& sys, const QString& mountinfo) {
  DriveProbe probe;
  probe.sysRoot = sys;
  probe.mountInfo = mountinfo;
  probe.udisksBus = QStringLiteral("none");
  SetDriveProbe(probe);
  QStringList out;
  for (const DriveMapping& d : DriveMappings())
    if (d.detected) out << QString(d.letter) + "=" + d.device;
  std::printf("%s\n", qPrintable(out.join(' ')));
  return 0;
}

int WinePrefix(const QString& folder) {
  // Run outside the user's own settings and drive C:.
  QTemporaryDir home;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    const QString dir = home.path() + "/" + name;
    QDir().mkpath(dir);
    qputenv(name, QFile::encodeName(dir));
  }
  QDir(folder).removeRecursively();
  const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
  if (wine.isEmpty()) {
    std::printf("no wine on PATH: no prefix made, the Wine tests skip\n");
    return 0;
  }
  QElapsedTimer timer;
  timer.start();
  if (!PrepareWinePrefix(wine, folder)) {
    std::printf("the Wine prefix could not be made in %s\n", qPrintable(folder));
    return 1;
  }
  std::printf("Wine prefix made in %lld ms\n", static_cast<long long>(timer.elapsed()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString mode = args.isEmpty() ? QString() : args.takeFirst();
  if (mode == "hammer") return Hammer();
  if (mode == "writer" && args.size() == 2) return Writer(args[0], args[1].toInt());
  if (mode == "report" && !args.isEmpty()) return Report(args);
  if (mode == "hold" && !args.isEmpty()) return Hold(args[0], args.value(1));
  if (mode == "send" && args.size() == 2) return Send(args[0], args[1]);
  if (mode == "drives" && args.size() == 2) return Drives(args[0], args[1]);
  if (mode == "wineprefix" && args.size() == 1) return WinePrefix(args[0]);
  std::fprintf(stderr, "usage: platform_helper hammer|writer|report|hold|send|drives|wineprefix ...\n");
  return 2;
}
