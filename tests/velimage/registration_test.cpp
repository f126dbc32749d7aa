// Self-registration: the entries written into this test's own registry, their
// removal, and the failure codes.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "fixtures.h"
#include "platform/classregistry.h"
#include "platform/registry.h"
#include "support/test_env.h"
#include "viewbase/velimage.h"

using namespace platform;

namespace {

// Paths in this file are relative to this key in HKEY_CURRENT_USER: SetString puts it in front of
// the path it is given, and the dump leaves it out, so its entries start at "CLSID\..." or at a
// ProgID.
const QString kClasses = QStringLiteral("Software\\Classes");

// Every value below the key as "path|name=data", and every empty key two or more
// levels down as "path\" (so the bare CLSID, TypeLib and Interface folders that stay
// after unregistration do not show).
void Dump(HKEY key, const QString& path, int depth, QStringList* out) {
  QString name;
  DWORD type = 0;
  int values = 0;
  // A key's default value has an empty name, so it shows as "path|=data". The two counters are
  // kept for the empty-key test at the end.
  for (DWORD i = 0; RegEnumValue(key, i, &name, &type) == ERROR_SUCCESS; ++i, ++values) {
    QString data;
    RegQueryStringValue(key, name, &data);
    out->append(path + QLatin1Char('|') + name + QLatin1Char('=') + data);
  }
  int subkeys = 0;
  for (DWORD i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i, ++subkeys) {
    HKEY sub = nullptr;
    // ASSERT macros return from the enclosing function and so need one that returns void, which is
    // why the lines are collected through a pointer.
    ASSERT_EQ(RegOpenKeyEx(key, name, 0, KEY_READ, &sub), ERROR_SUCCESS);
    // The root is passed as an empty path, so names directly below it get no leading backslash.
    Dump(sub, path.isEmpty() ? name : path + QLatin1Char('\\') + name, depth + 1, out);
    RegCloseKey(sub);
  }
  // The root has depth 0, "CLSID" depth 1 and "CLSID\{...}" depth 2. An empty
  // "VELIMAGE.VelImageCtrl.1\Insertable" (depth 2) is therefore listed, while a "CLSID" folder
  // with nothing left in it is not.
  if (values == 0 && subkeys == 0 && depth >= 2) out->append(path + QLatin1Char('\\'));
}

QStringList DumpClasses() {
  QStringList out;
  HKEY key = nullptr;
  // A missing Classes key gives the same empty list as an empty one.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kClasses, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
  Dump(key, QString(), 0, &out);
  RegCloseKey(key);
  // Enumeration order is of no interest, so the list is sorted; whatever it is compared with must
  // be sorted by the same rule.
  out.sort(Qt::CaseInsensitive);
  return out;
}

// An empty name sets the key's default value. A failed ASSERT in here leaves only this helper: the
// calling test is marked as failed but carries on.
void SetString(const QString& path, const QString& name, const QString& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kClasses + QLatin1Char('\\') + path, 0, nullptr, 0,
                           KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, name, value), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

TEST(VelImageRegistration, WritesExactlyTheClassEntriesAndUnregistrationRemovesThem) {
  // Entries of another server that must survive our unregistration.
  SetString(QStringLiteral("CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32"), QString(),
            QStringLiteral("/opt/other.so"));
  SetString(QStringLiteral("Other.Thing.1\\CLSID"), QString(),
            QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
  // The baseline is taken after the other server's entries are written and before ours, so it
  // serves both as the start of the expected list and as the state to return to.
  const QStringList foreign = DumpClasses();

  ASSERT_EQ(RegisterServer(vitest::ModulePath()), S_OK);
  // The registry must hold the canonical path, with symbolic links resolved, although
  // RegisterServer is given the module path as it stands.
  const QString lib = QFileInfo(vitest::ModulePath()).canonicalFilePath();
  const QString ctl = QStringLiteral("CLSID\\{116D62C4-49E5-4069-BFDD-E8E634727F90}");
  const QString ppg = QStringLiteral("CLSID\\{76064FC7-70F7-4ABF-8F4F-3CD002C4DE97}");
  const QString tlb = QStringLiteral("TypeLib\\{C5756CB8-D40E-4965-95E0-052224C30B26}\\1.0");
  const QString libid = QStringLiteral("{C5756CB8-D40E-4965-95E0-052224C30B26}");
  // Both classes record the library's length and digest beside its path.
  const QByteArray bytes = vltest::ReadFile(lib);
  // Size and digest are computed from the file itself, so the test holds for whatever library was
  // built. toHex() yields lower-case digits and the lists are compared case-sensitively, so the
  // registered digest must be lower case too.
  const QString size = QString::number(bytes.size());
  const QString digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  QStringList expected = foreign;
  // "key|=data" is a default value, "key|name=data" a named one, and a trailing backslash, as
  // after Insertable, a key that exists with nothing in it.
  expected << ctl + "|=VelImage Control" << ctl + "\\InprocServer32|=" + lib
           << ctl + "\\InprocServer32|ThreadingModel=Apartment"
           << ctl + "\\InprocServer32|Size=" + size << ctl + "\\InprocServer32|SHA256=" + digest
           << ctl + "\\ProgID|=VELIMAGE.VelImageCtrl.1" << ctl + "\\Insertable\\"
           << ctl + "\\MiscStatus|=0" << ctl + "\\MiscStatus\\1|=131473"
           << ctl + "\\ToolboxBitmap32|=" + lib + ", 1" << ctl + "\\TypeLib|=" + libid
           << ctl + "\\Version|=1.0"
           << "VELIMAGE.VelImageCtrl.1|=VelImage Control"
           << "VELIMAGE.VelImageCtrl.1\\CLSID|={116D62C4-49E5-4069-BFDD-E8E634727F90}"
           << "VELIMAGE.VelImageCtrl.1\\Insertable\\"
           << ppg + "|=VelImage Property Page" << ppg + "\\InprocServer32|=" + lib
           << ppg + "\\InprocServer32|ThreadingModel=Apartment"
           << ppg + "\\InprocServer32|Size=" + size << ppg + "\\InprocServer32|SHA256=" + digest
           << ppg + "\\ProgID|=VELIMAGE.VelImagePropPage.1"
           << "VELIMAGE.VelImagePropPage.1|=VelImage Property Page"
           << "VELIMAGE.VelImagePropPage.1\\CLSID|={76064FC7-70F7-4ABF-8F4F-3CD002C4DE97}"
           << tlb + "|=VelImage OLE control module" << tlb + "\\0\\win32|=" + lib
           << tlb + "\\FLAGS|=0" << tlb + "\\HELPDIR|=" + QFileInfo(lib).absolutePath()
           << "Interface\\{A9EE87A5-59F2-4A64-8A92-645EC7065F37}|=_DVelImage"
           << "Interface\\{A9EE87A5-59F2-4A64-8A92-645EC7065F37}\\TypeLib|=" + libid
           << "Interface\\{A9EE87A5-59F2-4A64-8A92-645EC7065F37}\\TypeLib|Version=1.0"
           << "Interface\\{7BFB5ECC-36C7-4639-85F7-7F83824E9AC0}|=_DVelImageEvents"
           << "Interface\\{7BFB5ECC-36C7-4639-85F7-7F83824E9AC0}\\TypeLib|=" + libid
           << "Interface\\{7BFB5ECC-36C7-4639-85F7-7F83824E9AC0}\\TypeLib|Version=1.0";
  expected.sort(Qt::CaseInsensitive);
  // Whole lists are compared, so an entry too many fails the test just as a missing one does.
  EXPECT_EQ(DumpClasses(), expected);

  // The program finds the control by its ProgID under the class id it creates.
  CLSID clsid{};
  // The ProgID is written in lower case here but registered in mixed case, so the lookup must
  // ignore case.
  ASSERT_EQ(CLSIDFromProgID(QStringLiteral("velimage.velimagectrl.1"), &clsid), S_OK);
  EXPECT_EQ(clsid, CVelImage::clsid);
  EXPECT_EQ(InprocServerPath(clsid), lib);

  // Registering again changes nothing; unregistering leaves only the foreign entries,
  // and a second unregistration still succeeds.
  ASSERT_EQ(RegisterServer(vitest::ModulePath()), S_OK);
  EXPECT_EQ(DumpClasses(), expected);
  ASSERT_EQ(UnregisterServer(vitest::ModulePath()), S_OK);
  // Class id folders left empty at depth 1 would not show up here, but an emptied key any deeper
  // would.
  EXPECT_EQ(DumpClasses(), foreign);
  EXPECT_EQ(UnregisterServer(vitest::ModulePath()), S_OK);
  EXPECT_EQ(CLSIDFromProgID(QStringLiteral("VELIMAGE.VelImageCtrl.1"), &clsid), REGDB_E_CLASSNOTREG);
}

TEST(VelImageRegistration, AProgIdTakenOverByAnotherClassIsKept) {
  ASSERT_EQ(RegisterServer(vitest::ModulePath()), S_OK);
  // Only the ProgID's CLSID value is redirected; the property page's own class id entries are
  // still ours when unregistration starts.
  SetString(QStringLiteral("VELIMAGE.VelImagePropPage.1\\CLSID"), QString(),
            QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
  ASSERT_EQ(UnregisterServer(vitest::ModulePath()), S_OK);
  CLSID clsid{};
  // The redirected ProgID still resolves, to the other class, while the control's ProgID, which
  // still named our class, is gone. What a ProgID points to decides whether it is removed, not its
  // name.
  EXPECT_EQ(CLSIDFromProgID(QStringLiteral("VELIMAGE.VelImagePropPage.1"), &clsid), S_OK);
  EXPECT_EQ(StringFromGUID(clsid), QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
  EXPECT_EQ(CLSIDFromProgID(QStringLiteral("VELIMAGE.VelImageCtrl.1"), &clsid), REGDB_E_CLASSNOTREG);
}

TEST(VelImageRegistration, AnUnwritableRegistryFailsWithTheTypeLibraryCode) {
  // A registry file that cannot be read is never written over.
  QDir().mkpath(RegistryFilePath());
  EXPECT_EQ(RegisterServer(vitest::ModulePath()), SELFREG_E_TYPELIB);
  EXPECT_TRUE(QFileInfo(RegistryFilePath()).isDir());
}

TEST(VelImageRegistration, LibrariesThatCannotBeLoadedAreReported) {
  const QString dir = vltest::MakeTempDir(QStringLiteral("libs"));
  const QString damaged = dir + QStringLiteral("/libdamaged.so");
  // The first 4096 bytes of the real module make a file that exists but cannot be loaded, which
  // must be told apart from the missing file below.
  ASSERT_TRUE(vltest::WriteFile(damaged, vltest::ReadFile(vitest::ModulePath()).left(4096)));
  EXPECT_EQ(RegisterServer(damaged), CO_E_ERRORINDLL);
  EXPECT_EQ(RegisterServer(dir + QStringLiteral("/libmissing.so")), CO_E_DLLNOTFOUND);
  // A loadable library without the entry point.
  const QString platformLib = LibraryPathOfAddress(reinterpret_cast<const void*>(&StringFromGUID));
  ASSERT_FALSE(platformLib.isEmpty());
  EXPECT_EQ(RegisterServer(platformLib), CO_E_ERRORINDLL);
}

TEST(ClassIds, TextFormRoundTripsAndRejectsMalformedText) {
  GUID g{};
  ASSERT_TRUE(GUIDFromString(QStringLiteral("{116d62c4-49e5-4069-bfdd-e8e634727f90}"), &g));
  EXPECT_EQ(g, CVelImage::clsid);
  // Lower-case digits are accepted on input, but the text form is written in upper case.
  EXPECT_EQ(StringFromGUID(g), QStringLiteral("{116D62C4-49E5-4069-BFDD-E8E634727F90}"));
  // In order: empty, no braces, one digit short, a letter that is no hex digit, a digit in place
  // of the first hyphen, one digit too many, and two Arabic-Indic digits. The last has the right
  // length and its final characters are digits to Unicode, so a parser must accept ASCII digits
  // only.
  for (const char* bad : {"", "116D62C4-49E5-4069-BFDD-E8E634727F90", "{116D62C4-49E5-4069-BFDD-E8E634727F9}",
                          "{116D62C4-49E5-4069-BFDD-E8E634727F9G}", "{116D62C4049E5-4069-BFDD-E8E634727F90}",
                          "{116D62C4-49E5-4069-BFDD-E8E634727F900}",
                          "{116D62C4-49E5-4069-BFDD-E8E634727F\u0669\u0660}"})
    EXPECT_FALSE(GUIDFromString(QString::fromUtf8(bad), &g)) << bad;
}
