#pragma once
// A stand-in for Wine whose prefix is made when the test says so. Its "wineboot -i"
// waits until the gate is opened (a file "go" beside it), then fails when the test
// asked for that or else makes the prefix's system.reg; every other call records its
// arguments and environment, one call a line, in the file "ran". A "wineserver"
// beside it ends at once, as a real one does when told to with no server running.
// Configured as the Windows runner while the object lives.
#include <QFile>
#include <QString>

#include "platform/registry.h"
#include "support/test_env.h"

namespace vltest {

class GatedWine {
 public:
  GatedWine() : m_dir(MakeTempDir(QStringLiteral("gatedwine"))) {
    const QByteArray dir = m_dir.toLocal8Bit();
    Script("wine",
           "#!/bin/sh\n"
           "if [ \"$1\" = wineboot ]; then\n"
           "  echo \"boot ${DISPLAY-none}\" >> '" + dir + "/ran'\n"
           "  while [ ! -e '" + dir + "/go' ]; do sleep 0.02; done\n"
           "  [ -e '" + dir + "/fail' ] && exit 1\n"
           "  mkdir -p \"$WINEPREFIX\" && echo 'WINE REGISTRY Version 2' > \"$WINEPREFIX/system.reg\"\n"
           "  exit 0\n"
           "fi\n"
           "echo \"run $*\" >> '" + dir + "/ran'\n");
    Script("wineserver", "#!/bin/sh\nexit 0\n");
    SetRunner(Wine());
  }
  ~GatedWine() {
    Open();  // a wineboot still waiting ends
  }

  QString Wine() const { return m_dir + QStringLiteral("/wine"); }
  // The prefix is made (or, after Fail, not) from now on.
  void Open() const { WriteFile(m_dir + QStringLiteral("/go"), ""); }
  void Fail() const { WriteFile(m_dir + QStringLiteral("/fail"), ""); }
  void Close() const {
    QFile::remove(m_dir + QStringLiteral("/go"));
    QFile::remove(m_dir + QStringLiteral("/fail"));
  }
  // What was called so far: "boot <DISPLAY or none>" and "run <arguments>".
  QStringList Calls() const {
    return QString::fromLocal8Bit(ReadFile(m_dir + QStringLiteral("/ran"))).split('\n', Qt::SkipEmptyParts);
  }

  static void SetRunner(const QString& text) {
    using namespace platform;
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0, nullptr, 0,
                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetStringValue(key, QStringLiteral("WindowsRunner"), text);
    RegCloseKey(key);
  }

 private:
  void Script(const char* name, const QByteArray& text) const {
    const QString path = m_dir + QLatin1Char('/') + QLatin1String(name);
    WriteFile(path, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString m_dir;
};

}  // namespace vltest
