// VELIMAGE's entry points: self-registration, the class objects and the unload test.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/classregistry.h"
#include "velimage_res.h"
#include "velimagectrl.h"
#include "velimageppg.h"

using namespace platform;

// C linkage keeps the entry points' names unmangled and default visibility keeps them exported
// even in a build that hides symbols, so a loader can look them up by name.
#define VELIMAGE_EXPORT extern "C" __attribute__((visibility("default")))

VELIMAGE_EXPORT HRESULT DllRegisterServer();
VELIMAGE_EXPORT HRESULT DllUnregisterServer();
VELIMAGE_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** object);
VELIMAGE_EXPORT HRESULT DllCanUnloadNow();

namespace velimage {
namespace {

// The address of a function inside this library identifies the library, so the path registered is
// that of the copy actually running.
QString ThisLibrary() { return LibraryPathOfAddress(reinterpret_cast<const void*>(&DllRegisterServer)); }

// The type library, read from the module's resource TYPELIB 1.
bool ReadTypeLib(TypeLibRegistration* reg) {
  const ResourceBytes res = Module().FindResource("typelib", IDR_TYPELIB);
  if (!res) return false;
  // fromRawData does not copy, so the bytes must stay valid while the JSON is parsed. Text that
  // fails to parse gives an empty object, and the checks below then turn it down.
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray::fromRawData(reinterpret_cast<const char*>(res.data), static_cast<qsizetype>(res.size)));
  const QJsonObject lib = doc.object();
  if (!GUIDFromString(lib.value(QLatin1String("uuid")).toString(), &reg->libid)) return false;
  const QStringList version = lib.value(QLatin1String("version")).toString().split(QLatin1Char('.'));
  bool okMajor = false, okMinor = false;
  // Exactly two parts are accepted: "1.0" gives major 1 and minor 0, while "1", "1.0.2" or a
  // missing version (one empty part) fails.
  if (version.size() != 2) return false;
  reg->versionMajor = static_cast<WORD>(version[0].toUInt(&okMajor));
  reg->versionMinor = static_cast<WORD>(version[1].toUInt(&okMinor));
  if (!okMajor || !okMinor) return false;
  reg->description = lib.value(QLatin1String("helpstring")).toString();
  reg->interfaces.clear();
  for (const QJsonValue& v : lib.value(QLatin1String("items")).toArray()) {
    const QJsonObject item = v.toObject();
    // Other kinds of item are skipped, but a dispinterface with a bad uuid fails the whole read.
    // By then reg is partly filled, so callers must not use it after false.
    if (item.value(QLatin1String("kind")).toString() != QLatin1String("dispinterface")) continue;
    TypeLibRegistration::Interface itf{};
    if (!GUIDFromString(item.value(QLatin1String("uuid")).toString(), &itf.iid)) return false;
    itf.name = item.value(QLatin1String("name")).toString();
    reg->interfaces.push_back(itf);
  }
  reg->libraryPath = ThisLibrary();
  return true;
}

ControlRegistration ControlClass(const QString& path) {
  ControlRegistration reg;
  reg.cls.clsid = CLSID_VelImage;
  reg.cls.progId = QString::fromLatin1(kControlProgId);
  reg.cls.typeName = Module().LoadString(IDS_VELIMAGE);
  reg.cls.libraryPath = path;
  reg.cls.apartment = true;
  reg.regFlags = RegInsertable | RegApartmentThreading;
  reg.miscStatus = kMiscStatus;
  reg.toolboxBitmapId = IDB_VELIMAGE;
  // The library's id and version come from constants here but from the JSON resource in
  // ReadTypeLib. The two must agree, or the control's registration names a type library other than
  // the one registered.
  reg.typeLib = LIBID_VELIMAGELib;
  reg.versionMajor = kVersionMajor;
  reg.versionMinor = kVersionMinor;
  return reg;
}

ClassRegistration PropPageClass(const QString& path) {
  ClassRegistration reg;
  reg.clsid = CLSID_VelImagePropPage;
  reg.progId = QString::fromLatin1(kPropPageProgId);
  reg.typeName = Module().LoadString(IDS_VELIMAGE_PPG);
  reg.libraryPath = path;
  reg.apartment = true;
  return reg;
}

// One class object per class, alive for the life of the library.
class ClassFactory final : public IClassFactory {
 public:
  using Creator = IControl* (*)(QWidget* parent);
  explicit ClassFactory(Creator create) : m_create(create) {}
  HRESULT CreateInstance(QWidget* parent, const IID& riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The interface is checked before anything is created, so a refused request leaves no object
    // behind. The pointer is stored as the exact interface asked for, because a void pointer loses
    // its type and the caller must cast it back to that same one.
    if (riid != IID_IControl && riid != IID_IDispatch) return E_NOINTERFACE;
    IControl* control = m_create(parent);
    *object = riid == IID_IDispatch ? static_cast<void*>(static_cast<IDispatch*>(control))
                                    : static_cast<void*>(control);
    return S_OK;
  }
  HRESULT LockServer(BOOL lock) override {
    // The qualified name reaches the module's lock counter; unqualified, it would find this member
    // and call itself without end.
    velimage::LockServer(lock != FALSE);
    return S_OK;
  }

 private:
  Creator m_create;
};

IControl* NewControl(QWidget* parent) { return new CVelImageCtrl(parent); }
IControl* NewPropPage(QWidget* parent) { return new CVelImagePropPage(parent); }

}  // namespace
}  // namespace velimage

// The type library goes first because reading it also yields the library path, which both class
// registrations then reuse.
HRESULT DllRegisterServer() {
  TypeLibRegistration typeLib;
  if (!velimage::ReadTypeLib(&typeLib) || !RegisterTypeLib(typeLib)) return SELFREG_E_TYPELIB;
  const QString path = typeLib.libraryPath;
  if (!RegisterControlClass(velimage::ControlClass(path)) || !RegisterClass(velimage::PropPageClass(path)))
    return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT DllUnregisterServer() {
  TypeLibRegistration typeLib;
  // The resource is read again because the entry to remove is described by the same data that
  // registered it.
  if (!velimage::ReadTypeLib(&typeLib) || !UnregisterTypeLib(typeLib)) return SELFREG_E_TYPELIB;
  if (!UnregisterClass(velimage::CLSID_VelImage, QString::fromLatin1(velimage::kControlProgId)) ||
      !UnregisterClass(velimage::CLSID_VelImagePropPage, QString::fromLatin1(velimage::kPropPageProgId)))
    return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** object) {
  // The result is cleared before the other checks, so every later failure leaves the caller with
  // null.
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  // Each factory is built on the first call to get this far and then shared by all callers, who
  // must not delete it.
  static velimage::ClassFactory controlFactory(velimage::NewControl);
  static velimage::ClassFactory pageFactory(velimage::NewPropPage);
  IClassFactory* factory = nullptr;
  if (*clsid == velimage::CLSID_VelImage) factory = &controlFactory;
  else if (*clsid == velimage::CLSID_VelImagePropPage) factory = &pageFactory;
  else return CLASS_E_CLASSNOTAVAILABLE;
  // The class is matched first, so an unknown class reports CLASS_E_CLASSNOTAVAILABLE even when
  // the interface is wrong too.
  if (*iid != IID_IClassFactory) return E_NOINTERFACE;
  *object = factory;
  return S_OK;
}

// S_FALSE is a success code as well, so a caller must compare with S_OK rather than test for
// failure.
HRESULT DllCanUnloadNow() { return velimage::CanUnload() ? S_OK : S_FALSE; }
