/*
 * Runs InstallDefaultData against the per-user registry and follows one value through it: the
 * AutoRun mask is created when absent, kept whatever it holds, and reported as an error when it
 * cannot be stored. Mask reads the value back raw, and Mentions looks for its name in the report's
 * lines.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/autoplay.h"
#include "platform/registry.h"
#include "setup/installeddata.h"

using namespace platform;

namespace {
const QString kExplorer = QString::fromLatin1(kPoliciesKey) + "\\" + kExplorerSubKey;

// The mask's type and bytes; type REG_NONE when there is none.
std::pair<DWORD, QByteArray> Mask() {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
    return {REG_NONE, {}};
  BYTE data[16] = {};
  DWORD type = REG_NONE, size = sizeof data;
  // size goes in as the buffer's capacity and comes back as the value's own length, so a two-byte
  // mask is returned as two bytes and not padded to four.
  const LONG rc = RegQueryValueEx(k, kNoDriveTypeAutoRun, nullptr, &type, data, &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return {REG_NONE, {}};
  return {type, QByteArray(reinterpret_cast<const char*>(data), int(size))};
}

bool Mentions(const QStringList& lines, const char* what) {
  return !lines.filter(QString::fromLatin1(what)).isEmpty();
}
}  // namespace

TEST(InstalledData, AutoRunMaskIsCreatedWithTheSystemDefaultOnlyWhenMissing) {
  const vlplay::InstallReport first = vlplay::InstallDefaultData({});
  ASSERT_TRUE(first.ok) << first.errors.join("\n").toStdString();
  // The explicit length keeps the three zero bytes; built from the bare literal, the array would
  // end after the first byte.
  EXPECT_EQ(Mask(), std::make_pair(REG_BINARY, QByteArray("\x95\0\0\0", 4)));
  EXPECT_TRUE(Mentions(first.done, kNoDriveTypeAutoRun));

  // A mask that is there is the user's, whatever its type or size.
  const std::pair<DWORD, QByteArray> own[] = {{REG_BINARY, QByteArray("\xb1\0\0\0", 4)},
                                              {REG_DWORD, QByteArray("\x91\0\0\0", 4)},
                                              {REG_BINARY, QByteArray("\x91\0", 2)}};
  for (const auto& [type, bytes] : own) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_SET_VALUE, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, kNoDriveTypeAutoRun, 0, type,
                            reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
    const vlplay::InstallReport again = vlplay::InstallDefaultData({});
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(Mentions(again.done, kNoDriveTypeAutoRun));
    EXPECT_EQ(Mask(), std::make_pair(type, bytes));
  }
}

TEST(InstalledData, AutoRunMaskThatCannotBeWrittenIsAnError) {
  // The store's lock file as a folder: reads go on, every write fails.
  const QString lock = RegistryFilePath() + ".lock";
  // A plain file left under this name would make mkpath fail.
  QFile::remove(lock);
  ASSERT_TRUE(QDir().mkpath(lock));
  const vlplay::InstallReport r = vlplay::InstallDefaultData({});
  // Removed before the checks, so Mask reads a store that is no longer blocked and REG_NONE means
  // the value is not there.
  QDir(lock).removeRecursively();
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Mentions(r.errors, kNoDriveTypeAutoRun)) << r.errors.join("\n").toStdString();
  EXPECT_EQ(Mask().first, REG_NONE);
}
