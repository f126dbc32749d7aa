/*
 * Checks reading and writing of binary values in a subkey below a fixed base key. The tests lay
 * down and inspect values with the plain registry calls, so an error shared by ReadBinary and
 * WriteBinary cannot hide in a round trip. The result and the caller's buffer are checked apart,
 * because a read can fail and still fill the buffer.
 */
#include "core/registrykey.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

const QString kPolicies = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies";

// Creates the key when it is missing. A failed ASSERT leaves only this helper, not the test that
// called it.
void Set(const QString& key, const QString& value, DWORD type, const QByteArray& data) {
  HKEY k = nullptr;
  ASSERT_EQ(
      RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
      ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, value, 0, type, reinterpret_cast<const BYTE*>(data.constData()),
                          static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

// Opening a key does not create it, so the check cannot bring about what it looks for.
bool KeyExists(const QString& path) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

}  // namespace

TEST(CRegistryKey, ReadBinaryIsOneOnlyForAReadRegBinary) {
  const QString explorer = kPolicies + "\\Explorer";
  // The lengths are given because a plain literal would end at its first zero byte; for "abc" the
  // 4 takes in the terminator.
  Set(explorer, "Exact", REG_BINARY, QByteArray("\x95\0\0\0", 4));
  Set(explorer, "Short", REG_BINARY, QByteArray("\x11\x22", 2));
  Set(explorer, "Long", REG_BINARY, QByteArray("\x01\x02\x03\x04\x05\x06", 6));
  Set(explorer, "Dword", REG_DWORD, QByteArray("\xb5\0\0\0", 4));
  Set(explorer, "Text", REG_SZ, QByteArray("abc", 4));

  // The bytes are read as a little-endian DWORD: 11 22 in a zeroed buffer gives 0x2211, and "abc"
  // with its terminator gives 0x00636261.
  struct Case {
    const char* value;
    BOOL result;
    DWORD after;  // the 4-byte buffer after the call, starting from 0
  } cases[] = {
      {"Exact", TRUE, 0x95},       {"Short", TRUE, 0x2211},  // up to size bytes: the two there are
      {"Long", FALSE, 0},                                    // longer than the buffer: left alone
      {"Dword", FALSE, 0xb5},  // another type: the bytes are still taken
      {"Text", FALSE, 0x00636261}, {"Missing", FALSE, 0},
  };
  CRegistryKey key(HKEY_CURRENT_USER, kPolicies);
  for (const Case& t : cases) {
    // Zeroed for each case: "Short" fills just two bytes, so older upper bytes would show in the
    // comparison.
    DWORD buffer = 0;
    EXPECT_EQ(key.ReadBinary("Explorer", t.value, &buffer, 4), t.result) << t.value;
    EXPECT_EQ(buffer, t.after) << t.value;
  }
  // Subkey names compare without regard to case.
  DWORD buffer = 0;
  EXPECT_TRUE(key.ReadBinary("EXPLORER", "exact", &buffer, 4));
}

TEST(CRegistryKey, WriteBinaryStoresRegBinaryWithTheGivenSize) {
  // An unrelated value brings the Explorer key into being, since WriteBinary fails without it.
  Set(kPolicies + "\\Explorer", "Other", REG_DWORD, QByteArray(4, '\0'));
  CRegistryKey key(HKEY_CURRENT_USER, kPolicies);
  const DWORD value = 0x95 | 0x20;
  ASSERT_TRUE(key.WriteBinary("Explorer", "NoDriveTypeAutoRun", &value, 4));

  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kPolicies + "\\Explorer", 0, KEY_QUERY_VALUE, &k),
            ERROR_SUCCESS);
  // Twice the expected size, so a value stored with up to 8 bytes shows up as a wrong size and not
  // as a failed query.
  BYTE data[8] = {};
  DWORD type = 0, size = sizeof data;
  ASSERT_EQ(RegQueryValueEx(k, "NoDriveTypeAutoRun", nullptr, &type, data, &size), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(data, "\xb5\0\0\0", 4), 0);

  DWORD back = 0;
  EXPECT_TRUE(key.ReadBinary("Explorer", "NoDriveTypeAutoRun", &back, 4));
  EXPECT_EQ(back, 0xb5u);
}

TEST(CRegistryKey, NeitherCallCreatesAKey) {
  const DWORD value = 0xb5;
  DWORD buffer = 0;
  // No base key at all, then a base key without the subkey.
  CRegistryKey key(HKEY_CURRENT_USER, kPolicies);
  EXPECT_FALSE(key.WriteBinary("Explorer", "NoDriveTypeAutoRun", &value, 4));
  EXPECT_FALSE(key.ReadBinary("Explorer", "NoDriveTypeAutoRun", &buffer, 4));
  EXPECT_FALSE(KeyExists(kPolicies));

  // Now the base key exists and only the subkey is missing; the same object must still fail both
  // calls.
  Set(kPolicies, "Unrelated", REG_BINARY, QByteArray(1, '\1'));
  EXPECT_FALSE(key.WriteBinary("Explorer", "NoDriveTypeAutoRun", &value, 4));
  EXPECT_FALSE(key.ReadBinary("Explorer", "NoDriveTypeAutoRun", &buffer, 4));
  EXPECT_FALSE(KeyExists(kPolicies + "\\Explorer"));
  EXPECT_EQ(buffer, 0u);
}
