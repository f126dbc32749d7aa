/*
 * Reads or writes one value per call by opening the base path, then the subkey, and closing both
 * again before returning. No handle outlives a call, and a key that cannot be opened gives FALSE.
 */
#include "core/registrykey.h"

using namespace platform;

CRegistryKey::CRegistryKey(HKEY root, const QString& basePath)
    : m_hRoot(root), m_strBasePath(basePath) {}

// The caller must close the returned key; nullptr means that either step failed. The base needs
// the requested access too.
HKEY CRegistryKey::Open(const QString& subKey, REGSAM access) const {
  HKEY base = nullptr;
  if (RegOpenKeyEx(m_hRoot, m_strBasePath, 0, access, &base) != ERROR_SUCCESS) return nullptr;
  HKEY sub = nullptr;
  const LONG rc = RegOpenKeyEx(base, subKey, 0, access, &sub);
  RegCloseKey(base);
  return rc == ERROR_SUCCESS ? sub : nullptr;
}

BOOL CRegistryKey::ReadBinary(const QString& subKey, const QString& valueName, void* buffer,
                              DWORD size) {
  HKEY key = Open(subKey, KEY_QUERY_VALUE);
  if (!key) return FALSE;
  DWORD type = REG_NONE;
  // Capacity going in, value length coming out; the length is not passed on.
  DWORD cb = size;
  const LONG rc = RegQueryValueEx(key, valueName, nullptr, &type, static_cast<BYTE*>(buffer), &cb);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_BINARY;
}

BOOL CRegistryKey::WriteBinary(const QString& subKey, const QString& valueName, const void* data,
                               DWORD size) {
  HKEY key = Open(subKey, KEY_SET_VALUE);
  if (!key) return FALSE;
  const LONG rc =
      RegSetValueEx(key, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}
