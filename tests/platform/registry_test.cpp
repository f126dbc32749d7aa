#include <gtest/gtest.h>

#include <QFile>

#include "platform/profile.h"
#include "platform/registry.h"
#include "support/test_env.h"

using namespace platform;

namespace {

HKEY Create(const QString& path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

}  // namespace

TEST(Registry, TypedValuesKeepTypeAndSizeAndNamesIgnoreCase) {
  HKEY key = Create("Software\\Test\\Types");
  const BYTE bin[3] = {1, 2, 3};
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDwordValue(key, "Number", 0x12345678), ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, "Text", "abc"), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY k2 = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\test\\TYPES", 0, KEY_QUERY_VALUE, &k2),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueEx(k2, "blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 3u);
  ASSERT_EQ(RegQueryValueEx(k2, "TEXT", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 4u);  // with the terminating zero
  DWORD n = 0;
  EXPECT_EQ(RegQueryDwordValue(k2, "number", &n), ERROR_SUCCESS);
  EXPECT_EQ(n, 0x12345678u);
  RegCloseKey(k2);
}

TEST(Profile, IntAndStringWithDefaultsAndSectionCase) {
  EXPECT_EQ(GetProfileInt("config", "NormalExit", 1), 1u);
  EXPECT_TRUE(WriteProfileInt("config", "NormalExit", 0));
  EXPECT_EQ(GetProfileInt("Config", "normalexit", 1), 0u);
  EXPECT_TRUE(WriteProfileString("config", "AutoexecFile", "C:\\X.PMA"));
  EXPECT_EQ(GetProfileString("CONFIG", "AutoexecFile"), QString("C:\\X.PMA"));
  EXPECT_TRUE(QFile::exists(RegistryFilePath()));
}
