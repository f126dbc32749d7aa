// Creation by class id: lookup, loading once, the unload test, the dispatch calls,
// and clean failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "fixtures.h"
#include "platform/classregistry.h"
#include "platform/registry.h"
#include "support/test_env.h"
#include "viewbase/velimage.h"

using namespace platform;

namespace {

// Opens the class's existing key rather than creating one, so the class must be registered before
// this is called. It then replaces the library path and leaves the rest of the registration alone.
// An ASSERT here ends only this helper, not the test that calls it.
void PointClassAt(const QString& library) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER,
                         QStringLiteral("Software\\Classes\\CLSID\\") + StringFromGUID(CVelImage::clsid) +
                             QStringLiteral("\\InprocServer32"),
                         0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, QString(), library), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

TEST(CreationByClassId, FailsCleanlyWhenTheControlCannotBeMade) {
  const QString dir = vltest::MakeTempDir(QStringLiteral("libs"));
  const QString damaged = dir + QStringLiteral("/libvelimage-damaged.so");
  // The first 8192 bytes of the real module: it starts like a proper library but breaks off,
  // unlike the garbage file below, which has no valid header at all.
  ASSERT_TRUE(vltest::WriteFile(damaged, vltest::ReadFile(vitest::ModulePath()).left(8192)));
  const QString garbage = dir + QStringLiteral("/libgarbage.so");
  ASSERT_TRUE(vltest::WriteFile(garbage, QByteArray(4096, 'x')));
  // Whichever binary holds StringFromGUID. It is a sound file that loads, so this case can fail
  // only at the later step of getting a class object from it.
  const QString noEntryPoints = LibraryPathOfAddress(reinterpret_cast<const void*>(&StringFromGUID));

  struct Case {
    const char* what;
    QString library;  // empty: not registered at all
    HRESULT expected;
  } cases[] = {
      {"not registered", QString(), REGDB_E_CLASSNOTREG},
      {"library missing", dir + QStringLiteral("/libgone.so"), CO_E_DLLNOTFOUND},
      {"library damaged", damaged, CO_E_ERRORINDLL},
      {"not a library", garbage, CO_E_ERRORINDLL},
      {"no class objects", noEntryPoints, CO_E_ERRORINDLL},
      // Found only through the current folder, which follows the programs started.
      {"relative path", QFileInfo(vitest::ModulePath()).fileName(), CO_E_DLLNOTFOUND},
  };
  // Makes the bare file name of the last case resolve to a real, intact module. CO_E_DLLNOTFOUND
  // then means the relative path was refused, not that no such file was there.
  QDir::setCurrent(QFileInfo(vitest::ModulePath()).absolutePath());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.library.isEmpty()) {
      // Registering the real module first creates the key that PointClassAt opens; only the path
      // differs afterwards.
      ASSERT_EQ(RegisterServer(vitest::ModulePath()), S_OK);
      PointClassAt(c.library);
    }
    QWidget parent;
    // Starts as a junk non-null value, so the nullptr check below proves that the failing call
    // cleared the pointer itself.
    IControl* control = reinterpret_cast<IControl*>(1);
    EXPECT_EQ(CoCreateInstance(CVelImage::clsid, &parent, &control), c.expected);
    EXPECT_EQ(control, nullptr);
    CVelImage image;
    // The same failure through the wrapper class: Create reports it, no window is bound, and
    // SetImage on the unbound object returns false instead of reaching for a control.
    EXPECT_FALSE(image.Create(QString(), 0x50000000, QRect(0, 0, 200, 150), &parent, 1030));
    EXPECT_EQ(image.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(image.SetImage(QStringLiteral("/nothing.bmp")));
    // A failed creation must not leave a half-made child window in the parent.
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
    // Each round ends unregistered. The first case registered nothing in its round, so
    // unregistering has to succeed then too.
    ASSERT_EQ(UnregisterServer(vitest::ModulePath()), S_OK);
  }
}

TEST(CreationByClassId, RefusesAModuleDamagedSinceItWasRegistered) {
  // Loading a damaged module can fault inside the dynamic loader; creation must
  // refuse it before that, by its recorded size and digest.
  const QByteArray good = vltest::ReadFile(vitest::ModulePath());
  // Keeps the damage meaningful: for a module of 100000 bytes the cut leaves 90000, and the
  // changed byte is at 50000.
  ASSERT_GT(good.size(), 65536);
  QByteArray flipped = good;
  // XOR with 0xff changes the byte whatever its value was. The length stays the same, so the size
  // check passes and only the digest can tell.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0xff);
  struct Case {
    const char* what;
    QByteArray bytes;
    HRESULT expected;
    const char* text;
  } cases[] = {
      {"intact copy", good, S_OK, ""},
      {"cut short", good.left(good.size() * 9 / 10), CO_E_ERRORINDLL, "bytes long but was registered at"},
      {"one byte changed", flipped, CO_E_ERRORINDLL, "does not match the digest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString copy = vltest::MakeTempDir(QStringLiteral("module")) + QStringLiteral("/libvelimage.so");
    ASSERT_TRUE(vltest::WriteFile(copy, good));
    // Registered while the copy is still intact, so the recorded size and digest are those of the
    // good bytes.
    ASSERT_EQ(RegisterServer(copy), S_OK);
    // The library must be out of memory here; otherwise creation could be served by the loaded one
    // and not look at the replaced file.
    CoFreeUnusedLibraries();
    ASSERT_FALSE(IsServerLoaded(copy));
    // A new file in its place, as a damaged download or a half-finished copy would be.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(vltest::WriteFile(copy, c.bytes));

    QWidget parent;
    IControl* control = reinterpret_cast<IControl*>(1);
    EXPECT_EQ(CoCreateInstance(CVelImage::clsid, &parent, &control), c.expected);
    // Read at once, before the Create below tries another creation.
    const QString text = GetLastClassErrorText();
    if (FAILED(c.expected)) {
      EXPECT_EQ(control, nullptr);
      EXPECT_FALSE(IsServerLoaded(copy));
      // canonicalFilePath resolves links and is empty for a missing file; the copy was written
      // again above, so a real path is compared.
      EXPECT_TRUE(text.contains(QFileInfo(copy).canonicalFilePath())) << text.toStdString();
      EXPECT_TRUE(text.contains(QLatin1String(c.text))) << text.toStdString();
      CVelImage image;
      EXPECT_FALSE(image.Create(QString(), 0x50000000, QRect(0, 0, 200, 150), &parent, 1030));
      EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
    } else {
      ASSERT_NE(control, nullptr);
      EXPECT_TRUE(text.isEmpty()) << text.toStdString();
      // The control is disposed of through its window. With no object left, the library can be
      // unloaded before the next case.
      delete control->Window();
      CoFreeUnusedLibraries();
    }
  }
}

TEST(CreationByClassId, LoadsTheLibraryOnceAndUnloadsItOnlyWhenUnused) {
  ASSERT_TRUE(vitest::RegisterModule());
  const QString lib = vitest::ModulePath();
  QWidget parent;
  IClassFactory* first = nullptr;
  IClassFactory* second = nullptr;
  ASSERT_EQ(CoGetClassObject(CVelImage::clsid, &first), S_OK);
  ASSERT_EQ(CoGetClassObject(CVelImage::clsid, &second), S_OK);
  EXPECT_EQ(first, second);  // one library, one class object

  IControl* a = nullptr;
  IControl* b = nullptr;
  ASSERT_EQ(CoCreateInstance(CVelImage::clsid, &parent, &a), S_OK);
  ASSERT_EQ(CoCreateInstance(CVelImage::clsid, &parent, &b), S_OK);
  ASSERT_NE(a->Window(), b->Window());
  EXPECT_EQ(a->Window()->parentWidget(), &parent);
  EXPECT_EQ(ControlOfWindow(a->Window()), a);

  // Two objects and no lock: the objects alone must keep the library loaded.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsServerLoaded(lib)) << "objects are alive";
  // Locked before the windows go, so that at the next check the lock is the only thing left
  // holding the library.
  first->LockServer(TRUE);
  delete a->Window();
  delete b->Window();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsServerLoaded(lib)) << "the server is locked";
  first->LockServer(FALSE);
  // The library goes although first and second are still held: class object pointers do not keep
  // it loaded, and neither may be used after this.
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsServerLoaded(lib));

  // Loaded again on the next creation, and working.
  CVelImage image;
  ASSERT_TRUE(image.Create(QString(), 0x50000000, QRect(0, 0, 200, 150), &parent, 1030));
  EXPECT_TRUE(IsServerLoaded(lib));
  const QString bmp = vltest::MakeTempDir() + QStringLiteral("/a.bmp");
  ASSERT_TRUE(vltest::WriteFile(bmp, vitest::MakeBmp(10, 10, Qt::red)));
  EXPECT_TRUE(image.SetImage(bmp));
}

TEST(CreationByClassId, DispatchCallsCheckIdsArgumentsAndTypes) {
  ASSERT_TRUE(vitest::RegisterModule());
  QWidget parent;
  IControl* control = nullptr;
  // The control's window is a child of parent and is destroyed with it, so there is no delete
  // here.
  ASSERT_EQ(CoCreateInstance(CVelImage::clsid, &parent, &control), S_OK);
  const QString bmp = vltest::MakeTempDir() + QStringLiteral("/a.bmp");
  ASSERT_TRUE(vltest::WriteFile(bmp, vitest::MakeBmp(10, 10, Qt::red)));

  // Each failing case has one thing wrong and is otherwise a valid SetImage call. A missing
  // picture is no dispatch error: the call returns S_OK and the result carries false.
  struct Case {
    const char* what;
    DISPID id;
    WORD flags;
    QVariantList args;
    HRESULT expected;
    QVariant result;
  } cases[] = {
      {"SetImage", 1, DISPATCH_METHOD, {bmp}, S_OK, true},
      {"SetImage, missing file", 1, DISPATCH_METHOD, {QStringLiteral("/no/such.bmp")}, S_OK, false},
      {"no argument", 1, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, {}},
      {"two arguments", 1, DISPATCH_METHOD, {bmp, bmp}, DISP_E_BADPARAMCOUNT, {}},
      {"boolean argument", 1, DISPATCH_METHOD, {true}, DISP_E_TYPEMISMATCH, {}},
      {"read as a property", 1, DISPATCH_PROPERTYGET, {bmp}, DISP_E_MEMBERNOTFOUND, {}},
      {"unknown id", 2, DISPATCH_METHOD, {bmp}, DISP_E_MEMBERNOTFOUND, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts invalid, which is what the failing cases expect to find afterwards.
    QVariant result;
    EXPECT_EQ(control->Invoke(c.id, c.flags, c.args, &result), c.expected);
    EXPECT_EQ(result, c.result);
  }
}
