#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace vltest {
namespace {
std::unique_ptr<QTemporaryDir>& RootDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
int g_counter = 0;
}  // namespace

void IsolateEnvironment() {
  auto& root = RootDir();
  if (root) return;
  root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vltest-XXXXXX");
  const QString base = root->path();
  const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
  const char* dirs[] = {"config", "data", "cache", "state"};
  for (int i = 0; i < 4; ++i) {
    QDir().mkpath(base + "/" + dirs[i]);
    qputenv(names[i], (base + "/" + dirs[i]).toLocal8Bit());
  }
  QDir().mkpath(base + "/runtime");
  QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toLocal8Bit());
  // The desktop's settings stay in memory: no test changes the machine's own.
  qputenv("GSETTINGS_BACKEND", "memory");
}

QString TestRoot() { return RootDir() ? RootDir()->path() : QString(); }

QString MakeTempDir(const QString& name) {
  const QString path = TestRoot() + "/" + name + "-" + QString::number(++g_counter);
  QDir().mkpath(path);
  return path;
}

bool WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(data) == data.size();
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace vltest
