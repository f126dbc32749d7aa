#pragma once
// Classes by class id, as an in-process server registry does it on Win32:
// - class ids, ProgIDs and type libraries are recorded in the registry store under
//   HKEY_CURRENT_USER\Software\Classes (CLSID\{...}\InprocServer32 = library path);
// - creation by class id looks the class up, loads its library once (dlopen), asks
//   the library's DllGetClassObject for the class factory and lets it make an
//   instance;
// - instances answer calls by dispatch id (IDispatch::Invoke) with string and
//   boolean arguments and results, carried as QVariant;
// - CoFreeUnusedLibraries unloads a library only when its DllCanUnloadNow agrees.
// Everything runs on the user-interface thread.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

class QObject;
class QWidget;

namespace platform {

// ---- result codes -------------------------------------------------------------
using HRESULT = LONG;
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT MakeHResult(std::uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);
// Results of DllRegisterServer / DllUnregisterServer.
constexpr HRESULT SELFREG_E_TYPELIB = MakeHResult(0x80040200u);
constexpr HRESULT SELFREG_E_CLASS = MakeHResult(0x80040201u);

// ---- identifiers ------------------------------------------------------------------
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using CLSID = GUID;
using IID = GUID;

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals, as the registry keeps it.
QString StringFromGUID(const GUID& guid);
// Accepts the braced form in either case; false for anything else.
bool GUIDFromString(const QString& text, GUID* guid);

// ---- interfaces ---------------------------------------------------------------------
using DISPID = LONG;
constexpr DISPID DISPID_ABOUTBOX = -552;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;

// Calls by dispatch id. Arguments and the result are QString (string) or bool
// (boolean); an empty QVariant is "no value".
class IDispatch {
 public:
  virtual HRESULT Invoke(DISPID id, WORD flags, const QVariantList& args, QVariant* result) = 0;

 protected:
  virtual ~IDispatch();
};

// An object that lives in a window (a control or a property page). The window owns
// the object: deleting the window ends it.
class IControl : public IDispatch {
 public:
  virtual QWidget* Window() = 0;
};

class IClassFactory {
 public:
  // Makes a new instance as a child window of parent (null: a top-level window the
  // caller deletes). riid must be IID_IControl or IID_IDispatch.
  virtual HRESULT CreateInstance(QWidget* parent, const IID& riid, void** object) = 0;
  // Keeps the library loaded while locked, whatever its object count.
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  virtual ~IClassFactory();
};

extern const IID IID_IClassFactory;
extern const IID IID_IDispatch;
extern const IID IID_IControl;

// The four entry points an in-process server exports with C linkage.
using PFN_DllGetClassObject = HRESULT (*)(const CLSID* clsid, const IID* iid, void** object);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();

// The IControl behind a window that a class factory made, or null. Used to bind a
// control that a dialog template created to its wrapper.
IControl* ControlOfWindow(QObject* window);
// Class factories call this on each window they hand out.
void SetControlOfWindow(QObject* window, IControl* control);

// ---- registration -------------------------------------------------------------------
// A creatable class: CLSID\{clsid} (default = type name) with InprocServer32 (default =
// library path, ThreadingModel "Apartment" when apartment is set, "Size" = the library
// file's length in bytes in decimal, "SHA256" = its SHA-256 digest in lower-case hex)
// and ProgID; the ProgID key (default = type name) points back with its own CLSID key.
// Size and digest let creation refuse a library damaged or replaced since it was
// registered: loading such a file can fault inside the dynamic loader.
struct ClassRegistration {
  CLSID clsid{};
  QString progId;
  QString typeName;
  QString libraryPath;
  bool apartment = true;
};

// A control class adds Insertable (on both keys), MiscStatus (default "0", subkey "1" =
// the status in decimal), ToolboxBitmap32 ("<library path>, <id>"), TypeLib and Version.
constexpr DWORD RegInsertable = 0x1;
constexpr DWORD RegApartmentThreading = 0x2;
struct ControlRegistration {
  ClassRegistration cls;
  DWORD regFlags = RegInsertable | RegApartmentThreading;
  DWORD miscStatus = 0;
  UINT toolboxBitmapId = 0;
  GUID typeLib{};
  WORD versionMajor = 1;
  WORD versionMinor = 0;
};

// A type library: TypeLib\{libid}\<major>.<minor> (default = description) with
// 0\win32 = the library holding the description as its resource TYPELIB 1, FLAGS and
// HELPDIR; each interface as Interface\{iid} (default = name) with TypeLib and Version.
struct TypeLibRegistration {
  GUID libid{};
  WORD versionMajor = 1;
  WORD versionMinor = 0;
  QString description;
  QString libraryPath;
  struct Interface {
    IID iid;
    QString name;
  };
  std::vector<Interface> interfaces;
};

bool RegisterClass(const ClassRegistration& reg);
bool RegisterControlClass(const ControlRegistration& reg);
// Removes CLSID\{clsid} and the ProgID key (when it points at this class). True also
// when nothing was registered.
bool UnregisterClass(const CLSID& clsid, const QString& progId);
bool RegisterTypeLib(const TypeLibRegistration& reg);
bool UnregisterTypeLib(const TypeLibRegistration& reg);

// ---- lookups -----------------------------------------------------------------------------
HRESULT CLSIDFromProgID(const QString& progId, CLSID* clsid);
// The InprocServer32 path of a class, or empty when it is not registered.
QString InprocServerPath(const CLSID& clsid);

// ---- creation ------------------------------------------------------------------------------
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when its
// library file is missing (or named by a relative path), CO_E_ERRORINDLL when the file
// no longer has the size and digest recorded at registration (or none are recorded),
// when it cannot be loaded or lacks DllGetClassObject, else what the library answers.
// GetLastClassErrorText() says what failed.
HRESULT CoGetClassObject(const CLSID& clsid, IClassFactory** factory);
HRESULT CoCreateInstance(const CLSID& clsid, QWidget* parent, IControl** control);
// Unloads every loaded library whose DllCanUnloadNow returns S_OK.
void CoFreeUnusedLibraries();  // for tests
// True while the library at that path is loaded by the class registry.
bool IsServerLoaded(const QString& libraryPath);

// The checks creation makes before it loads a class's library: registered, an absolute
// path, the file there, and the size and digest recorded at registration matching it.
// S_OK or the codes of CoGetClassObject; GetLastClassErrorText() says what failed.
HRESULT VerifyInprocServer(const CLSID& clsid);

// ---- self-registration ---------------------------------------------------------------
// Loads the library at path and calls its DllRegisterServer / DllUnregisterServer.
// CO_E_DLLNOTFOUND / CO_E_ERRORINDLL when it cannot be loaded or lacks the entry point,
// else the entry point's result (S_OK, SELFREG_E_TYPELIB, SELFREG_E_CLASS).
// After a successful DllRegisterServer every key and value it wrote through this
// class registry is read back from the store; one that does not read back as written
// turns the result into SELFREG_E_TYPELIB (type library and interface entries) or
// SELFREG_E_CLASS (the rest).
HRESULT RegisterServer(const QString& libraryPath);
HRESULT UnregisterServer(const QString& libraryPath);  // for tests

// What the last failing call of the creation, verification and self-registration
// functions above found on this thread, in plain words naming the library file or
// registry entry at fault; empty when the last such call succeeded.
QString GetLastClassErrorText();

// The absolute path of the loaded library that holds address (for a library to name
// itself in InprocServer32), or empty.
QString LibraryPathOfAddress(const void* address);

}  // namespace platform
