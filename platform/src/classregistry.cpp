#include "platform/classregistry.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/registry.h"

namespace platform {

IDispatch::~IDispatch() = default;
IClassFactory::~IClassFactory() = default;

// The platform's own interface ids for the factory and dispatch interfaces; the
// control interface is ours.
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IControl = {0x5E0C4A31, 0x8B7D, 0x4E26, {0x9F, 0x41, 0x2D, 0x6C, 0x0B, 0x93, 0x7A, 0x15}};

bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

QString StringFromGUID(const GUID& g) {
  QString s = QStringLiteral("{%1-%2-%3-").arg(g.Data1, 8, 16, QLatin1Char('0'))
                  .arg(g.Data2, 4, 16, QLatin1Char('0'))
                  .arg(g.Data3, 4, 16, QLatin1Char('0'));
  for (int i = 0; i < 8; ++i) {
    if (i == 2) s += QLatin1Char('-');
    s += QStringLiteral("%1").arg(g.Data4[i], 2, 16, QLatin1Char('0'));
  }
  s += QLatin1Char('}');
  return s.toUpper();
}

bool GUIDFromString(const QString& text, GUID* guid) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
    return false;
  static const int dashes[] = {9, 14, 19, 24};
  QString hex;
  for (int i = 1; i < 37; ++i) {
    const QChar c = text[i];
    if (std::find(std::begin(dashes), std::end(dashes), i) != std::end(dashes)) {
      if (c != QLatin1Char('-')) return false;
      continue;
    }
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))) return false;
    hex += c;
  }
  // Every character is a hexadecimal digit now, so the conversions cannot fail.
  GUID g{};
  g.Data1 = hex.mid(0, 8).toUInt(nullptr, 16);
  g.Data2 = static_cast<std::uint16_t>(hex.mid(8, 4).toUInt(nullptr, 16));
  g.Data3 = static_cast<std::uint16_t>(hex.mid(12, 4).toUInt(nullptr, 16));
  for (int i = 0; i < 8; ++i)
    g.Data4[i] = static_cast<std::uint8_t>(hex.mid(16 + 2 * i, 2).toUInt(nullptr, 16));
  if (guid) *guid = g;
  return true;
}

// ---- windows and their controls ------------------------------------------------------

namespace {
constexpr const char* kControlProperty = "_vl_control";
}

IControl* ControlOfWindow(QObject* window) {
  if (!window) return nullptr;
  const QVariant v = window->property(kControlProperty);
  return v.isValid() ? reinterpret_cast<IControl*>(v.value<quintptr>()) : nullptr;
}

void SetControlOfWindow(QObject* window, IControl* control) {
  if (window) window->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(control)));
}

// ---- registry entries --------------------------------------------------------------------

namespace {

const QString kClasses = QStringLiteral("Software\\Classes\\");

// Sets a string value, creating the key and its parents.
bool SetValue(const QString& keyPath, const QString& name, const QString& value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return false;
  const bool ok = RegSetStringValue(key, name, value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

bool CreateKey(const QString& keyPath) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

QString GetValue(const QString& keyPath, const QString& name, bool* found) {
  *found = false;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return QString();
  QString value;
  *found = RegQueryStringValue(key, name, &value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return *found ? value : QString();
}

// True when the key is gone afterwards (also when it never existed).
bool DeleteTree(const QString& keyPath) {
  const LONG rc = RegDeleteTree(HKEY_CURRENT_USER, keyPath);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// A key without subkeys and values.
bool IsEmptyKey(const QString& keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  QString name;
  const bool empty = RegEnumKey(key, 0, &name) == ERROR_NO_MORE_ITEMS &&
                     RegEnumValue(key, 0, &name, nullptr) == ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  return empty;
}

QString ClsidKey(const CLSID& clsid) { return kClasses + QStringLiteral("CLSID\\") + StringFromGUID(clsid); }

bool WriteClassKeys(const ClassRegistration& reg) {
  if (reg.progId.isEmpty() || reg.libraryPath.isEmpty()) return false;
  const QString key = ClsidKey(reg.clsid);
  const QString progKey = kClasses + reg.progId;
  bool ok = SetValue(key, QString(), reg.typeName);
  ok = ok && SetValue(key + QStringLiteral("\\InprocServer32"), QString(), reg.libraryPath);
  if (ok && reg.apartment)
    ok = SetValue(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
                  QStringLiteral("Apartment"));
  ok = ok && SetValue(key + QStringLiteral("\\ProgID"), QString(), reg.progId);
  ok = ok && SetValue(progKey, QString(), reg.typeName);
  ok = ok && SetValue(progKey + QStringLiteral("\\CLSID"), QString(), StringFromGUID(reg.clsid));
  return ok;
}

}  // namespace

bool RegisterClass(const ClassRegistration& reg) { return WriteClassKeys(reg); }

bool RegisterControlClass(const ControlRegistration& reg) {
  if (!WriteClassKeys(reg.cls)) return false;
  const QString key = ClsidKey(reg.cls.clsid);
  const QString progKey = kClasses + reg.cls.progId;
  bool ok = true;
  if (reg.regFlags & RegInsertable) {
    ok = ok && CreateKey(key + QStringLiteral("\\Insertable"));
    ok = ok && CreateKey(progKey + QStringLiteral("\\Insertable"));
  }
  ok = ok && SetValue(key + QStringLiteral("\\MiscStatus"), QString(), QStringLiteral("0"));
  ok = ok && SetValue(key + QStringLiteral("\\MiscStatus\\1"), QString(), QString::number(reg.miscStatus));
  ok = ok && SetValue(key + QStringLiteral("\\ToolboxBitmap32"), QString(),
                      QStringLiteral("%1, %2").arg(reg.cls.libraryPath).arg(reg.toolboxBitmapId));
  ok = ok && SetValue(key + QStringLiteral("\\TypeLib"), QString(), StringFromGUID(reg.typeLib));
  ok = ok && SetValue(key + QStringLiteral("\\Version"), QString(),
                      QStringLiteral("%1.%2").arg(reg.versionMajor).arg(reg.versionMinor));
  return ok;
}

bool UnregisterClass(const CLSID& clsid, const QString& progId) {
  bool ok = DeleteTree(ClsidKey(clsid));
  if (!progId.isEmpty()) {
    const QString progKey = kClasses + progId;
    bool found = false;
    const QString target = GetValue(progKey + QStringLiteral("\\CLSID"), QString(), &found);
    GUID g{};
    // Another class that took the ProgID over keeps it.
    if (!found || (GUIDFromString(target, &g) && g == clsid)) ok = DeleteTree(progKey) && ok;
  }
  return ok;
}

namespace {
QString TypeLibVersionKey(const TypeLibRegistration& reg) {
  return kClasses + QStringLiteral("TypeLib\\") + StringFromGUID(reg.libid) + QLatin1Char('\\') +
         QStringLiteral("%1.%2").arg(reg.versionMajor).arg(reg.versionMinor);
}
}  // namespace

bool RegisterTypeLib(const TypeLibRegistration& reg) {
  if (reg.libraryPath.isEmpty()) return false;
  const QString key = TypeLibVersionKey(reg);
  const QString version = QStringLiteral("%1.%2").arg(reg.versionMajor).arg(reg.versionMinor);
  bool ok = SetValue(key, QString(), reg.description);
  ok = ok && SetValue(key + QStringLiteral("\\0\\win32"), QString(), reg.libraryPath);
  ok = ok && SetValue(key + QStringLiteral("\\FLAGS"), QString(), QStringLiteral("0"));
  ok = ok && SetValue(key + QStringLiteral("\\HELPDIR"), QString(), QFileInfo(reg.libraryPath).absolutePath());
  for (const auto& itf : reg.interfaces) {
    if (!ok) break;
    const QString ikey = kClasses + QStringLiteral("Interface\\") + StringFromGUID(itf.iid);
    ok = SetValue(ikey, QString(), itf.name);
    ok = ok && SetValue(ikey + QStringLiteral("\\TypeLib"), QString(), StringFromGUID(reg.libid));
    ok = ok && SetValue(ikey + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), version);
  }
  return ok;
}

bool UnregisterTypeLib(const TypeLibRegistration& reg) {
  bool ok = DeleteTree(TypeLibVersionKey(reg));
  const QString libKey = kClasses + QStringLiteral("TypeLib\\") + StringFromGUID(reg.libid);
  if (IsEmptyKey(libKey)) ok = DeleteTree(libKey) && ok;
  for (const auto& itf : reg.interfaces) {
    const QString ikey = kClasses + QStringLiteral("Interface\\") + StringFromGUID(itf.iid);
    bool found = false;
    const QString lib = GetValue(ikey + QStringLiteral("\\TypeLib"), QString(), &found);
    GUID g{};
    if (!found || (GUIDFromString(lib, &g) && g == reg.libid)) ok = DeleteTree(ikey) && ok;
  }
  return ok;
}

// ---- lookups ----------------------------------------------------------------------------

HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  bool found = false;
  const QString text = GetValue(kClasses + progId + QStringLiteral("\\CLSID"), QString(), &found);
  if (progId.isEmpty() || !found || !GUIDFromString(text, clsid)) return REGDB_E_CLASSNOTREG;
  return S_OK;
}

QString InprocServerPath(const CLSID& clsid) {
  bool found = false;
  const QString path = GetValue(ClsidKey(clsid) + QStringLiteral("\\InprocServer32"), QString(), &found);
  return found ? path : QString();
}

// ---- loaded libraries ------------------------------------------------------------------

namespace {

struct Server {
  QString path;  // canonical
  void* handle = nullptr;
  PFN_DllGetClassObject getClassObject = nullptr;
  PFN_DllCanUnloadNow canUnloadNow = nullptr;
};

// Handles stay open to the end of the process unless CoFreeUnusedLibraries closes them.
std::vector<Server>& Servers() {
  static std::vector<Server> servers;
  return servers;
}

// dlopen maps a library's segments as its headers describe them; a file cut short
// faults inside the loader instead of failing. So a library is loaded only when it
// is a shared object for this machine whose loadable segments and tables lie inside
// the file.
bool LooksLoadable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  ElfW(Ehdr) eh{};
  if (file.read(reinterpret_cast<char*>(&eh), sizeof eh) != qint64(sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return false;
  static const ElfW(Half) machine = [] {
    ElfW(Ehdr) own{};
    QFile self(LibraryPathOfAddress(reinterpret_cast<const void*>(&LibraryPathOfAddress)));
    if (!self.open(QIODevice::ReadOnly) || self.read(reinterpret_cast<char*>(&own), sizeof own) != qint64(sizeof own))
      return ElfW(Half)(EM_NONE);
    return own.e_machine;
  }();
  const unsigned char nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (eh.e_ident[EI_CLASS] != nativeClass || eh.e_type != ET_DYN || eh.e_machine != machine) return false;
  if (eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0) return false;
  const auto within = [size](quint64 offset, quint64 length) {
    return offset <= quint64(size) && length <= quint64(size) - offset;
  };
  if (!within(eh.e_phoff, quint64(eh.e_phnum) * eh.e_phentsize)) return false;
  if (eh.e_shoff != 0 && !within(eh.e_shoff, quint64(eh.e_shnum) * eh.e_shentsize)) return false;
  if (!file.seek(qint64(eh.e_phoff))) return false;
  for (int i = 0; i < eh.e_phnum; ++i) {
    ElfW(Phdr) ph{};
    if (file.read(reinterpret_cast<char*>(&ph), sizeof ph) != qint64(sizeof ph)) return false;
    if ((ph.p_type == PT_LOAD || ph.p_type == PT_DYNAMIC) && !within(ph.p_offset, ph.p_filesz)) return false;
  }
  return true;
}

HRESULT LoadServer(const QString& path, Server** out) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return CO_E_DLLNOTFOUND;
  const QString canonical = info.canonicalFilePath();
  auto& servers = Servers();
  for (auto& s : servers) {
    if (s.path == canonical) {
      *out = &s;
      return S_OK;
    }
  }
  if (!LooksLoadable(canonical)) return CO_E_ERRORINDLL;
  void* handle = dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return CO_E_ERRORINDLL;
  Server s;
  s.path = canonical;
  s.handle = handle;
  s.getClassObject = reinterpret_cast<PFN_DllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  s.canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
  servers.push_back(s);
  *out = &servers.back();
  return S_OK;
}

}  // namespace

HRESULT CoGetClassObject(const CLSID& clsid, IClassFactory** factory) {
  if (!factory) return E_POINTER;
  *factory = nullptr;
  const QString path = InprocServerPath(clsid);
  if (path.isEmpty()) return REGDB_E_CLASSNOTREG;
  // Registration always records an absolute path; a relative one would load whatever
  // library of that name sits in the current folder, which follows the programs the
  // launcher starts.
  if (QFileInfo(path).isRelative()) return CO_E_DLLNOTFOUND;
  Server* server = nullptr;
  HRESULT hr = LoadServer(path, &server);
  if (FAILED(hr)) return hr;
  if (!server->getClassObject) return CO_E_ERRORINDLL;
  void* object = nullptr;
  hr = server->getClassObject(&clsid, &IID_IClassFactory, &object);
  if (FAILED(hr)) return hr;
  if (!object) return E_UNEXPECTED;
  *factory = static_cast<IClassFactory*>(object);
  return S_OK;
}

HRESULT CoCreateInstance(const CLSID& clsid, QWidget* parent, IControl** control) {
  if (!control) return E_POINTER;
  *control = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, &factory);
  if (FAILED(hr)) return hr;
  void* object = nullptr;
  hr = factory->CreateInstance(parent, IID_IControl, &object);
  if (FAILED(hr)) return hr;
  if (!object) return E_UNEXPECTED;
  *control = static_cast<IControl*>(object);
  return S_OK;
}

void CoFreeUnusedLibraries() {
  auto& servers = Servers();
  for (auto it = servers.begin(); it != servers.end();) {
    if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
      dlclose(it->handle);
      it = servers.erase(it);
    } else {
      ++it;
    }
  }
}

bool IsServerLoaded(const QString& libraryPath) {
  const QString canonical = QFileInfo(libraryPath).canonicalFilePath();
  if (canonical.isEmpty()) return false;
  const auto& servers = Servers();
  return std::any_of(servers.begin(), servers.end(), [&](const Server& s) { return s.path == canonical; });
}

namespace {
HRESULT CallSelfRegistration(const QString& libraryPath, const char* entry) {
  Server* server = nullptr;
  const HRESULT hr = LoadServer(libraryPath, &server);
  if (FAILED(hr)) return hr;
  auto fn = reinterpret_cast<PFN_DllRegisterServer>(dlsym(server->handle, entry));
  if (!fn) return CO_E_ERRORINDLL;
  return fn();
}
}  // namespace

HRESULT RegisterServer(const QString& libraryPath) {
  return CallSelfRegistration(libraryPath, "DllRegisterServer");
}

HRESULT UnregisterServer(const QString& libraryPath) {
  return CallSelfRegistration(libraryPath, "DllUnregisterServer");
}

QString LibraryPathOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return QString();
  return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

}  // namespace platform
