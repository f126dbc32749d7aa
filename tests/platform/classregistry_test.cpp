// The class registry's own guarantees, with a small test server: what registration
// records about the library, the read-back after self-registration, the checks
// before a library is loaded, and the error texts.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "platform/classregistry.h"
#include "platform/registry.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// The class the test server registers, in binary form. kServerKey spells the same id as text, so
// the two must change together: the bytes 0x91, 0x2A make the fourth group 912A, and the six after
// them the last group.
const CLSID kClsid = {0x3A1F7C20, 0x5B6D, 0x4E8F, {0x91, 0x2A, 0x6C, 0x3B, 0x7D, 0x4E, 0x05, 0xF1}};
const QString kServerKey =
    QStringLiteral("Software\\Classes\\CLSID\\{3A1F7C20-5B6D-4E8F-912A-6C3B7D4E05F1}\\InprocServer32");

// A copy of the test server of its own, so that a test may change the file.
QString CopyOfServer() {
  // The canonical path matters because the tests compare it as text with what the registry holds.
  // A symbolic link somewhere in the temporary path would otherwise make equal files look
  // different.
  const QString path = vltest::MakeTempDir(QStringLiteral("server")) + QStringLiteral("/libserver.so");
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(QFile::copy(QStringLiteral(VL_TEST_SERVER), path));
  return QFileInfo(path).canonicalFilePath();
}

// Reads one value of the server's key under the current user; an empty name asks for the key's
// default value, which holds the library's path. A key that cannot be opened gives an empty
// string, so the caller's comparison fails there.
QString ServerValue(const QString& name) {
  HKEY key = nullptr;
  QString value;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kServerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return value;
  RegQueryStringValue(key, name, &value);
  RegCloseKey(key);
  return value;
}

}  // namespace

TEST(ClassRegistry, RegistrationRecordsTheLibrarysSizeAndDigest) {
  const QString lib = CopyOfServer();
  ASSERT_EQ(RegisterServer(lib), S_OK) << GetLastClassErrorText().toStdString();
  EXPECT_TRUE(GetLastClassErrorText().isEmpty());
  // The expected size and digest are worked out here from the file itself. The registry keeps both
  // as text: the size in decimal, the digest in lower-case hex.
  const QByteArray bytes = vltest::ReadFile(lib);
  EXPECT_EQ(ServerValue(QString()), lib);
  EXPECT_EQ(ServerValue(QStringLiteral("Size")), QString::number(bytes.size()));
  EXPECT_EQ(ServerValue(QStringLiteral("SHA256")),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(VerifyInprocServer(kClsid), S_OK);
}

TEST(ClassRegistry, AnEntryThatDoesNotReadBackFailsTheRegistration) {
  const QString lib = CopyOfServer();
  qputenv("VL_TEST_SERVER_OVERWRITE", "1");
  // EXPECT lets the test go on after a failure, so that the variable is always removed. Left in
  // the environment, it would also spoil the second registration below and later tests in this
  // process.
  EXPECT_EQ(RegisterServer(lib), SELFREG_E_CLASS);
  qunsetenv("VL_TEST_SERVER_OVERWRITE");
  // Fetched before the next registration, because a call that succeeds clears the text.
  const QString text = GetLastClassErrorText();
  EXPECT_TRUE(text.contains(QStringLiteral("VLTEST.Server.1\\CLSID"))) << text.toStdString();
  EXPECT_TRUE(text.contains(lib)) << text.toStdString();
  // Registering again puts it right.
  EXPECT_EQ(RegisterServer(lib), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(QStringLiteral("VLTEST.Server.1"), &clsid), S_OK);
  EXPECT_EQ(clsid, kClsid);
}

TEST(ClassRegistry, ARegistrationWithoutSizeAndDigestIsRefused) {
  const QString lib = CopyOfServer();
  ASSERT_EQ(RegisterServer(lib), S_OK);
  const QByteArray good = vltest::ReadFile(lib);

  HKEY key = nullptr;
  // The key exists only after a registration, hence the one above. This handle stays open while
  // the loop registers again and removes values through it.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kServerKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  struct Case {
    const char* what;
    const char* removeValue;  // a registration made before size and digest were recorded
    HRESULT expected;
    const char* text;
  } cases[] = {
      {"as registered", nullptr, S_OK, ""},
      {"no size", "Size", CO_E_ERRORINDLL, "records no size and digest"},
      {"no digest", "SHA256", CO_E_ERRORINDLL, "records no size and digest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back what the round before removed. Without it the "no digest" round would start with
    // the size missing too and would not test the digest alone.
    ASSERT_EQ(RegisterServer(lib), S_OK);
    if (c.removeValue) {
      ASSERT_EQ(RegDeleteValue(key, QLatin1String(c.removeValue)), ERROR_SUCCESS);
    }
    EXPECT_EQ(VerifyInprocServer(kClsid), c.expected);
    const QString text = GetLastClassErrorText();
    EXPECT_TRUE(text.contains(QLatin1String(c.text))) << text.toStdString();
    if (FAILED(c.expected)) {
      EXPECT_TRUE(text.contains(lib)) << text.toStdString();
    }
  }
  RegCloseKey(key);
  // Neither registering nor checking may change the library file.
  EXPECT_EQ(vltest::ReadFile(lib), good);
}

TEST(ClassRegistry, FailuresNameWhatFailed) {
  const QString dir = vltest::MakeTempDir(QStringLiteral("libs"));
  EXPECT_EQ(RegisterServer(dir + QStringLiteral("/libnone.so")), CO_E_DLLNOTFOUND);
  EXPECT_TRUE(GetLastClassErrorText().contains(dir + QStringLiteral("/libnone.so")));
  // Relies on the failed registration above having left no entry for the class.
  EXPECT_EQ(VerifyInprocServer(kClsid), REGDB_E_CLASSNOTREG);
  EXPECT_TRUE(GetLastClassErrorText().contains(QStringLiteral("{3A1F7C20-5B6D-4E8F-912A-6C3B7D4E05F1}")));
  IClassFactory* factory = nullptr;
  EXPECT_EQ(CoGetClassObject(kClsid, &factory), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(GetLastClassErrorText().isEmpty());

  // A loadable server without class objects.
  const QString lib = CopyOfServer();
  ASSERT_EQ(RegisterServer(lib), S_OK);
  // Registration succeeds here, so this failure comes from a later step than the one above: the
  // library has no entry point that hands out class objects. The factory pointer must stay null.
  EXPECT_EQ(CoGetClassObject(kClsid, &factory), CO_E_ERRORINDLL);
  EXPECT_EQ(factory, nullptr);
  EXPECT_TRUE(GetLastClassErrorText().contains(QStringLiteral("DllGetClassObject")));
  // The next call that succeeds clears the text.
  EXPECT_EQ(UnregisterServer(lib), S_OK);
  EXPECT_TRUE(GetLastClassErrorText().isEmpty());
}
