/*
 * Keeps class and type library registrations under the current user's registry keys and turns a
 * class id into live objects by loading the shared library registered for it. Registration writes
 * the library's path, size and SHA-256 digest; CoGetClassObject compares these with the file
 * before a first load, then asks the library for its factory, and CoCreateInstance has that
 * factory make the control. Loaded libraries sit in one process-wide list, keyed by canonical
 * path, until CoFreeUnusedLibraries drops them. The error text and the journal of registry writes
 * are kept per thread. RegisterServer sets up the journal, runs the library's own registration,
 * and then reads the recorded entries back.
 */
#include "platform/classregistry.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <QCryptographicHash>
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

// Gives 38 upper-case characters with braces. Data4 is split after its second byte, so
// IID_IDispatch becomes {00020400-0000-0000-C000-000000000046}. GUIDFromString accepts this form,
// and the registry key names are built from it.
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

// Accepts upper and lower case digits. On failure the target is left as it was; a null target
// makes the call a pure syntax check.
bool GUIDFromString(const QString& text, GUID* guid) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
    return false;
  // Positions in the full text including the opening brace: 1 + 8 = 9, then 9 + 1 + 4 = 14, 19 and
  // 24. The loop skips positions 0 and 37, whose braces are checked already.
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
  // With the dashes gone, hex holds 32 digits: 0 to 7 for Data1, 8 to 11 for Data2, 12 to 15 for
  // Data3, and two for each byte of Data4 from 16 on.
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

// Reads back the pointer that SetControlOfWindow stored as an integer in a dynamic property. A
// null window, a window without the property and a stored null all give null.
IControl* ControlOfWindow(QObject* window) {
  if (!window) return nullptr;
  const QVariant v = window->property(kControlProperty);
  return v.isValid() ? reinterpret_cast<IControl*>(v.value<quintptr>()) : nullptr;
}

// The property holds a bare address and owns nothing, so it must be reset to null before the
// control goes away while its window lives on; otherwise ControlOfWindow would return a dangling
// pointer.
void SetControlOfWindow(QObject* window, IControl* control) {
  if (window) window->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(control)));
}

// ---- errors ------------------------------------------------------------------------------

namespace {

// Each thread has its own text, so a caller must ask GetLastClassErrorText on the thread where the
// call failed.
thread_local QString t_lastError;

void ClearError() { t_lastError.clear(); }

// Keeps the first reason of a failure: the later ones follow from it.
void NoteError(const QString& text) {
  if (t_lastError.isEmpty()) t_lastError = text;
}

// Unlike NoteError this replaces whatever text is there, so the outermost failing step decides the
// message. It returns hr to let callers report and leave in one statement.
HRESULT Fail(HRESULT hr, const QString& text) {
  t_lastError = text;
  return hr;
}

// The cast to unsigned keeps a failing, negative code at eight digits: -2147467259 prints as
// 0x80004005.
QString Hex(HRESULT hr) { return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0')); }

}  // namespace

QString GetLastClassErrorText() { return t_lastError; }

// ---- registry entries --------------------------------------------------------------------

namespace {

// Relative to HKEY_CURRENT_USER and ending in a backslash, so subkey names are appended directly.
const QString kClasses = QStringLiteral("Software\\Classes\\");
const QString kSizeValue = QStringLiteral("Size");
const QString kDigestValue = QStringLiteral("SHA256");

// What a self-registration wrote, so that RegisterServer can read it all back
// afterwards. A later write of the same entry replaces the earlier one.
struct Written {
  QString keyPath;
  QString name;
  QString value;
  // Tells a bare key made by CreateKey from a write to a key's default value; both have an empty
  // name, but they are read back differently.
  bool keyOnly = false;
};
// Points at the journal of the RegisterServer call running on this thread and is null outside one,
// in which case Record does nothing.
thread_local std::vector<Written>* t_journal = nullptr;

// Key paths and value names are matched without regard to case, as the registry treats them.
// Without the replacement, an entry written twice would leave its first value in the journal and
// fail the read-back.
void Record(const QString& keyPath, const QString& name, const QString& value, bool keyOnly) {
  if (!t_journal) return;
  for (auto& w : *t_journal) {
    if (w.keyOnly == keyOnly && w.keyPath.compare(keyPath, Qt::CaseInsensitive) == 0 &&
        w.name.compare(name, Qt::CaseInsensitive) == 0) {
      w.value = value;
      return;
    }
  }
  t_journal->push_back({keyPath, name, value, keyOnly});
}

QString EntryName(const QString& keyPath, const QString& name) {
  QString text = QStringLiteral("HKEY_CURRENT_USER\\") + keyPath;
  if (!name.isEmpty()) text += QStringLiteral(" (value \"%1\")").arg(name);
  return text;
}

// Sets a string value, creating the key and its parents.
bool SetValue(const QString& keyPath, const QString& name, const QString& value) {
  // Recorded before the write is tried, so a write that fails is in the journal too and is noticed
  // by RegisterServer even if the library reports success.
  Record(keyPath, name, value, false);
  HKEY key = nullptr;
  bool ok = RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                           nullptr, &key, nullptr) == ERROR_SUCCESS;
  if (ok) {
    ok = RegSetStringValue(key, name, value) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  if (!ok) NoteError(QStringLiteral("Could not write the registry entry %1.").arg(EntryName(keyPath, name)));
  return ok;
}

bool CreateKey(const QString& keyPath) {
  Record(keyPath, QString(), QString(), true);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                     &key, nullptr) != ERROR_SUCCESS) {
    NoteError(QStringLiteral("Could not make the registry key %1.").arg(EntryName(keyPath, QString())));
    return false;
  }
  RegCloseKey(key);
  return true;
}

bool KeyExists(const QString& keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The flag separates a missing value from one that is present but empty, since both return an
// empty string.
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

// A library file's length and SHA-256 digest, as registration records them.
struct FileImage {
  qint64 size = -1;
  QString sha256;
};

// Hashes the file as a stream instead of loading it whole. The image is filled in only on success,
// so a failed read leaves it unchanged.
bool ReadFileImage(const QString& path, FileImage* image) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return false;
  image->size = file.size();
  image->sha256 = QString::fromLatin1(hash.result().toHex());
  return true;
}

bool WriteClassKeys(const ClassRegistration& reg) {
  if (reg.progId.isEmpty() || reg.libraryPath.isEmpty()) {
    NoteError(QStringLiteral("A class registration needs a ProgID and a library path."));
    return false;
  }
  // The library is read before the first registry write, so an unreadable file leaves the registry
  // untouched.
  FileImage image;
  if (!ReadFileImage(reg.libraryPath, &image)) {
    NoteError(QStringLiteral("Could not read %1 to record its size and digest.").arg(reg.libraryPath));
    return false;
  }
  const QString key = ClsidKey(reg.clsid);
  const QString server = key + QStringLiteral("\\InprocServer32");
  const QString progKey = kClasses + reg.progId;
  // Each step runs only if the ones before it succeeded. Nothing is rolled back: after a failure
  // the entries written so far stay.
  bool ok = SetValue(key, QString(), reg.typeName);
  ok = ok && SetValue(server, QString(), reg.libraryPath);
  ok = ok && SetValue(server, kSizeValue, QString::number(image.size));
  ok = ok && SetValue(server, kDigestValue, image.sha256);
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
    // Insertable is a marker that carries no value: the key's presence is the information, so it
    // is created bare, under both the class id and the ProgID.
    ok = ok && CreateKey(key + QStringLiteral("\\Insertable"));
    ok = ok && CreateKey(progKey + QStringLiteral("\\Insertable"));
  }
  ok = ok && SetValue(key + QStringLiteral("\\MiscStatus"), QString(), QStringLiteral("0"));
  ok = ok && SetValue(key + QStringLiteral("\\MiscStatus\\1"), QString(), QString::number(reg.miscStatus));
  // The value joins path and resource number with a comma and a space, for example "/opt/lib/a.so,
  // 101".
  ok = ok && SetValue(key + QStringLiteral("\\ToolboxBitmap32"), QString(),
                      QStringLiteral("%1, %2").arg(reg.cls.libraryPath).arg(reg.toolboxBitmapId));
  ok = ok && SetValue(key + QStringLiteral("\\TypeLib"), QString(), StringFromGUID(reg.typeLib));
  ok = ok && SetValue(key + QStringLiteral("\\Version"), QString(),
                      QStringLiteral("%1.%2").arg(reg.versionMajor).arg(reg.versionMinor));
  return ok;
}

// Removes the class key first and then the ProgID key, unless that names a different class. A
// failure in the first step does not stop the second, and keys that are already gone count as
// removed.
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
// Versions of one library are sibling subkeys below its id, such as ...\TypeLib\{id}\1.0, so one
// can be removed without the others.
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
  // The key of the library id is shared by its versions, so it goes only once nothing is left in
  // it. If it does not exist, IsEmptyKey is false and the step is skipped.
  if (IsEmptyKey(libKey)) ok = DeleteTree(libKey) && ok;
  for (const auto& itf : reg.interfaces) {
    const QString ikey = kClasses + QStringLiteral("Interface\\") + StringFromGUID(itf.iid);
    bool found = false;
    const QString lib = GetValue(ikey + QStringLiteral("\\TypeLib"), QString(), &found);
    GUID g{};
    // An interface whose TypeLib entry names another library now belongs to that one and is kept;
    // one without such an entry is removed. DeleteTree stands before "&& ok" so that it runs even
    // after an earlier failure.
    if (!found || (GUIDFromString(lib, &g) && g == reg.libid)) ok = DeleteTree(ikey) && ok;
  }
  return ok;
}

// ---- lookups ----------------------------------------------------------------------------

HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  bool found = false;
  const QString text = GetValue(kClasses + progId + QStringLiteral("\\CLSID"), QString(), &found);
  // An empty ProgID, a missing entry and a malformed class id all count as not registered, and in
  // each case *clsid keeps its old value.
  if (progId.isEmpty() || !found || !GUIDFromString(text, clsid)) return REGDB_E_CLASSNOTREG;
  return S_OK;
}

// Returns the path as recorded, without checking that the file exists; an empty string means there
// is none. CheckRegistration does the checking.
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
  // The expected machine is taken from the ELF header of the binary this code itself runs in, read
  // once per process. If that cannot be read the value is EM_NONE, which a library built for a
  // real machine does not match.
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
  // Subtracting instead of adding keeps huge values from wrapping round. With size 100, offset 90
  // and length 20, the test is 20 <= 10 and fails; the offset is compared first, so the
  // subtraction cannot go below zero.
  const auto within = [size](quint64 offset, quint64 length) {
    return offset <= quint64(size) && length <= quint64(size) - offset;
  };
  if (!within(eh.e_phoff, quint64(eh.e_phnum) * eh.e_phentsize)) return false;
  // A zero offset means the file has no section table, which is allowed.
  if (eh.e_shoff != 0 && !within(eh.e_shoff, quint64(eh.e_shnum) * eh.e_shentsize)) return false;
  if (!file.seek(qint64(eh.e_phoff))) return false;
  // Reads the program headers one after another, which relies on the check above that an entry has
  // exactly the size of this structure.
  for (int i = 0; i < eh.e_phnum; ++i) {
    ElfW(Phdr) ph{};
    if (file.read(reinterpret_cast<char*>(&ph), sizeof ph) != qint64(sizeof ph)) return false;
    // The size in the file is compared, not the size in memory: zero-filled data makes a segment
    // larger in memory than in the file.
    if ((ph.p_type == PT_LOAD || ph.p_type == PT_DYNAMIC) && !within(ph.p_offset, ph.p_filesz)) return false;
  }
  return true;
}

// Returns the existing entry or loads the library and adds one. The pointer leads into the vector,
// so it holds only until the list next grows or shrinks; callers must not keep it.
HRESULT LoadServer(const QString& path, Server** out) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile())
    return Fail(CO_E_DLLNOTFOUND, QStringLiteral("The library %1 does not exist.").arg(path));
  // Resolving symbolic links makes different spellings of a path find the same entry, so a library
  // is listed once.
  const QString canonical = info.canonicalFilePath();
  auto& servers = Servers();
  for (auto& s : servers) {
    if (s.path == canonical) {
      *out = &s;
      return S_OK;
    }
  }
  if (!LooksLoadable(canonical))
    return Fail(CO_E_ERRORINDLL,
                QStringLiteral("%1 is not a complete shared library for this machine.").arg(canonical));
  // RTLD_NOW makes an unresolved function fail here with a message instead of at its first call.
  // RTLD_LOCAL keeps the library's symbols out of the resolution of other libraries, which may
  // well export the same entry names.
  void* handle = dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror forgets its message once read, so it is fetched a single time and kept.
    const char* why = dlerror();
    return Fail(CO_E_ERRORINDLL, QStringLiteral("%1 cannot be loaded: %2")
                                     .arg(canonical, why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error")));
  }
  Server s;
  s.path = canonical;
  s.handle = handle;
  // Either entry may be missing. Without the first, CoGetClassObject fails later but
  // self-registration still works; without the second, the library is never unloaded.
  s.getClassObject = reinterpret_cast<PFN_DllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  s.canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
  servers.push_back(s);
  *out = &servers.back();
  return S_OK;
}

}  // namespace

namespace {

// The registered library of a class, when it is registered by an absolute path to a
// file that is there; with checkImage also when that file still has the size and
// digest recorded at registration.
HRESULT CheckRegistration(const CLSID& clsid, bool checkImage, QString* libraryPath) {
  const QString classId = StringFromGUID(clsid);
  const QString path = InprocServerPath(clsid);
  if (path.isEmpty()) return Fail(REGDB_E_CLASSNOTREG, QStringLiteral("The class %1 is not registered.").arg(classId));
  // Registration always records an absolute path; a relative one would load whatever
  // library of that name sits in the current folder, which follows the programs the
  // launcher starts.
  if (QFileInfo(path).isRelative())
    return Fail(CO_E_DLLNOTFOUND,
                QStringLiteral("The class %1 names its library %2 by a relative path.").arg(classId, path));
  if (!QFileInfo(path).isFile())
    return Fail(CO_E_DLLNOTFOUND, QStringLiteral("The library %1 of the class %2 does not exist.").arg(path, classId));
  *libraryPath = path;
  if (!checkImage) return S_OK;

  const QString server = ClsidKey(clsid) + QStringLiteral("\\InprocServer32");
  bool hasSize = false, hasDigest = false;
  const QString sizeText = GetValue(server, kSizeValue, &hasSize);
  const QString digest = GetValue(server, kDigestValue, &hasDigest);
  bool sizeOk = false;
  const qint64 size = sizeText.toLongLong(&sizeOk);
  // A size that is missing or not a number is refused like a missing digest: without both there is
  // nothing to compare the file with.
  if (!hasSize || !hasDigest || !sizeOk)
    return Fail(CO_E_ERRORINDLL, QStringLiteral("The registration of %1 records no size and digest of the "
                                                "library; it is not loaded until it is registered again.")
                                     .arg(path));
  // The size first: a file cut short is told without reading it whole.
  const qint64 actual = QFileInfo(path).size();
  if (actual != size)
    return Fail(CO_E_ERRORINDLL, QStringLiteral("The library %1 is %2 bytes long but was registered at %3 bytes: "
                                                "it is damaged or was replaced, and is not loaded.")
                                     .arg(path)
                                     .arg(actual)
                                     .arg(size));
  FileImage image;
  if (!ReadFileImage(path, &image))
    return Fail(CO_E_ERRORINDLL, QStringLiteral("The library %1 cannot be read.").arg(path));
  if (image.sha256.compare(digest, Qt::CaseInsensitive) != 0)
    return Fail(CO_E_ERRORINDLL, QStringLiteral("The library %1 does not match the digest recorded when it was "
                                                "registered: it is damaged or was replaced, and is not loaded.")
                                     .arg(path));
  return S_OK;
}

}  // namespace

// Does the full check, digest included, without loading the library, even when it is loaded
// already.
HRESULT VerifyInprocServer(const CLSID& clsid) {
  ClearError();
  QString path;
  return CheckRegistration(clsid, true, &path);
}

HRESULT CoGetClassObject(const CLSID& clsid, IClassFactory** factory) {
  ClearError();
  if (!factory) return Fail(E_POINTER, QStringLiteral("No place for the class object was given."));
  *factory = nullptr;
  QString path;
  // A library loaded already was checked when it was loaded, and its file is not read again.
  HRESULT hr = CheckRegistration(clsid, !IsServerLoaded(InprocServerPath(clsid)), &path);
  // CheckRegistration and LoadServer have set the error text, so their codes are passed on
  // unchanged.
  if (FAILED(hr)) return hr;
  Server* server = nullptr;
  hr = LoadServer(path, &server);
  if (FAILED(hr)) return hr;
  if (!server->getClassObject)
    return Fail(CO_E_ERRORINDLL, QStringLiteral("The library %1 has no DllGetClassObject.").arg(server->path));
  void* object = nullptr;
  // The library is asked for exactly IID_IClassFactory; the cast from the untyped pointer below
  // depends on it returning that interface.
  hr = server->getClassObject(&clsid, &IID_IClassFactory, &object);
  if (FAILED(hr))
    return Fail(hr, QStringLiteral("The library %1 has no class object for %2 (%3).")
                        .arg(server->path, StringFromGUID(clsid), Hex(hr)));
  // A library can report success and still leave the pointer null, which would otherwise reach the
  // caller as a valid result.
  if (!object)
    return Fail(E_UNEXPECTED, QStringLiteral("The library %1 handed out no class object.").arg(server->path));
  *factory = static_cast<IClassFactory*>(object);
  return S_OK;
}

// On failure *control is null, once a place for it was given, and the text tells which step
// failed. Errors from finding the factory keep the text set by CoGetClassObject.
HRESULT CoCreateInstance(const CLSID& clsid, QWidget* parent, IControl** control) {
  if (!control) return Fail(E_POINTER, QStringLiteral("No place for the new object was given."));
  *control = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, &factory);
  if (FAILED(hr)) return hr;
  void* object = nullptr;
  hr = factory->CreateInstance(parent, IID_IControl, &object);
  if (FAILED(hr))
    return Fail(hr, QStringLiteral("The class %1 could not make an object (%2).").arg(StringFromGUID(clsid), Hex(hr)));
  if (!object) return Fail(E_UNEXPECTED, QStringLiteral("The class %1 made no object.").arg(StringFromGUID(clsid)));
  *control = static_cast<IControl*>(object);
  return S_OK;
}

// A library is closed only when its DllCanUnloadNow answers exactly S_OK. Closing it unmaps its
// code, so pointers to its factories or functions are invalid afterwards. A later request for the
// class loads it again, with the file check repeated.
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
  // The canonical path is empty for a file that does not exist, so a library whose file was
  // deleted counts as not loaded even while it is still mapped.
  if (canonical.isEmpty()) return false;
  const auto& servers = Servers();
  return std::any_of(servers.begin(), servers.end(), [&](const Server& s) { return s.path == canonical; });
}

namespace {
// Shared by registering and unregistering, whose entry points have the same signature. The
// registration check is not consulted, because the size and digest it compares are themselves
// written by registering.
HRESULT CallSelfRegistration(const QString& libraryPath, const char* entry) {
  Server* server = nullptr;
  HRESULT hr = LoadServer(libraryPath, &server);
  if (FAILED(hr)) return hr;
  auto fn = reinterpret_cast<PFN_DllRegisterServer>(dlsym(server->handle, entry));
  if (!fn)
    return Fail(CO_E_ERRORINDLL, QStringLiteral("The library %1 has no %2.").arg(server->path, QLatin1String(entry)));
  hr = fn();
  if (FAILED(hr)) {
    // If the library failed in this module's registration functions on this thread, their reason
    // is already in the text. It is copied before being overwritten and appended, giving
    // "DllRegisterServer of <path> failed (0x80004005): <reason>".
    const QString why = t_lastError;
    t_lastError = QStringLiteral("%1 of %2 failed (%3)").arg(QLatin1String(entry), server->path, Hex(hr));
    t_lastError += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why;
  }
  return hr;
}

// Tells RegisterServer whether a wrong entry belongs to the type library or to a class, which
// decides the error code.
bool IsTypeLibEntry(const QString& keyPath) {
  return keyPath.startsWith(kClasses + QStringLiteral("TypeLib\\"), Qt::CaseInsensitive) ||
         keyPath.startsWith(kClasses + QStringLiteral("Interface\\"), Qt::CaseInsensitive);
}
}  // namespace

HRESULT RegisterServer(const QString& libraryPath) {
  ClearError();
  std::vector<Written> journal;
  // The previous pointer is put back before any return, since the journal is a local variable. A
  // registration nested in another records into its own journal and leaves the outer one intact.
  std::vector<Written>* outer = t_journal;
  t_journal = &journal;
  const HRESULT hr = CallSelfRegistration(libraryPath, "DllRegisterServer");
  t_journal = outer;
  if (FAILED(hr)) return hr;
  // A registration cut short by an earlier run, or another writer of the same keys,
  // must not pass for a complete one.
  for (const Written& w : journal) {
    bool found = false;
    // GetValue has to run before found is read, hence the order of the operands. The flag matters
    // for empty values: a missing entry also returns an empty string and would compare equal.
    const bool same = w.keyOnly ? KeyExists(w.keyPath) : (GetValue(w.keyPath, w.name, &found) == w.value && found);
    if (!same)
      return Fail(IsTypeLibEntry(w.keyPath) ? SELFREG_E_TYPELIB : SELFREG_E_CLASS,
                  QStringLiteral("After registering %1 the registry entry %2 does not read back as written.")
                      .arg(libraryPath, EntryName(w.keyPath, w.name)));
  }
  // Returns the library's own success code rather than a plain S_OK.
  return hr;
}

HRESULT UnregisterServer(const QString& libraryPath) {
  ClearError();
  return CallSelfRegistration(libraryPath, "DllUnregisterServer");
}

// Gives the file of the loaded module that contains the address, or an empty string if there is
// none. The path is absolute, but symbolic links are not resolved; a relative name is completed
// from the folder current at the time of the call.
QString LibraryPathOfAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return QString();
  return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

}  // namespace platform
