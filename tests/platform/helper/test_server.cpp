// A small in-process server for the class-registry tests: one class, registered
// through the class registry. With VL_TEST_SERVER_OVERWRITE set, DllRegisterServer
// afterwards points the class's ProgID elsewhere behind the class registry's back
// and still answers success, as a registration whose entries another writer
// changed would look.
#include <QByteArray>

#include "platform/classregistry.h"
#include "platform/registry.h"

using namespace platform;

#define TEST_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

TEST_SERVER_EXPORT HRESULT DllRegisterServer();
TEST_SERVER_EXPORT HRESULT DllUnregisterServer();

namespace {
const CLSID kClsid = {0x3A1F7C20, 0x5B6D, 0x4E8F, {0x91, 0x2A, 0x6C, 0x3B, 0x7D, 0x4E, 0x05, 0xF1}};
const char* const kProgId = "VLTEST.Server.1";
}  // namespace

HRESULT DllRegisterServer() {
  ClassRegistration reg;
  reg.clsid = kClsid;
  reg.progId = QString::fromLatin1(kProgId);
  reg.typeName = QStringLiteral("Test Server");
  reg.libraryPath = LibraryPathOfAddress(reinterpret_cast<const void*>(&DllRegisterServer));
  if (!RegisterClass(reg)) return SELFREG_E_CLASS;
  if (!qEnvironmentVariableIsEmpty("VL_TEST_SERVER_OVERWRITE")) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\VLTEST.Server.1\\CLSID"), 0,
                     KEY_SET_VALUE, &key) != ERROR_SUCCESS)
      return E_FAIL;
    RegSetStringValue(key, QString(), QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
    RegCloseKey(key);
  }
  return S_OK;
}

HRESULT DllUnregisterServer() {
  return UnregisterClass(kClsid, QString::fromLatin1(kProgId)) ? S_OK : SELFREG_E_CLASS;
}
