#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "platform/drivemap.h"

namespace vltest {
namespace {
std::unique_ptr<QTemporaryDir>& RootDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
int g_counter = 0;
int g_testsStarted = 0;

// Points the XDG folders at fresh folders below base.
void UseFolders(const QString& base) {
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

// Gives every test case of a process its own XDG folders (so its own registry store
// and drive C:) and puts the working folder and the current DOS directory back
// after it, so that a suite passes whether its cases run in one process or many.
class PerTestIsolation : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    g_testsStarted = ++m_count;
    if (m_count > 1) {
      UseFolders(RootDir()->path() + "/case-" + QString::number(m_count));
      platform::ReloadDriveMap();
    }
    m_cwd = QDir::currentPath();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    QDir::setCurrent(m_cwd);
    platform::SetCurrentDosDirectory(QString());
  }

 private:
  int m_count = 0;
  QString m_cwd;
};
}  // namespace

void IsolateEnvironment() {
  auto& root = RootDir();
  if (root) return;
  root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vltest-XXXXXX");
  UseFolders(root->path());
}

void IsolateEachTest() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestIsolation);
}

bool FirstTestOfProcess() { return g_testsStarted <= 1; }

int RunCurrentTestInChild() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
  if (!child.waitForFinished(240000)) return -1;
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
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
