#pragma once
// Reads and writes binary values below one registry key, opening only what each
// call needs and never creating a key.
#include <QString>

#include "platform/registry.h"
#include "platform/win32.h"

class CRegistryKey {
 public:
  CRegistryKey(platform::HKEY root, const QString& basePath);

  // Copies up to size bytes of the value into buffer. 1 only when the value was
  // read and its type is REG_BINARY; a value of another type that fits is still
  // copied (and 0 returned), a longer one leaves the buffer alone.
  BOOL ReadBinary(const QString& subKey, const QString& valueName, void* buffer, DWORD size);
  // Writes size bytes as a REG_BINARY value; 1 when it was written.
  BOOL WriteBinary(const QString& subKey, const QString& valueName, const void* data, DWORD size);

 private:
  // Opens root\basePath\subKey with the given access, closing what it opened on failure.
  platform::HKEY Open(const QString& subKey, platform::REGSAM access) const;

  platform::HKEY m_hRoot;
  QString m_strBasePath;
};
