/*
 * Tests a registry with Win32-style calls whose whole content sits in one JSON file, along with
 * the profile settings kept under its keys. Tests reach the store through key handles from Create
 * and Open, or go behind them: they plant file content, make the file unreadable, compare its
 * inode, or run helper processes that write at the same time. The API's return codes are then
 * checked against the file on disk, its set-aside copies and the messages on stderr. A change to
 * how the store loads or saves therefore shows up here in several tests at once.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "platform/profile.h"
#include "support/test_env.h"

using namespace platform;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed
// creation the caller still goes on, with whatever is in key, null at the start. The caller closes
// the handle.
HKEY Create(const QString& path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

// Hands the result code back unchecked, since many tests want the open to fail with one particular
// code.
LONG Open(const QString& path, REGSAM access, HKEY* key) {
  return RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, access, key);
}

// Matches on the registry file's own name in its own folder. The entries are bare file names, so a
// caller has to put the folder in front to read one.
QStringList DamagedCopies() {
  QFileInfo info(RegistryFilePath());
  return info.absoluteDir().entryList({info.fileName() + ".damaged-*"}, QDir::Files);
}

// The caller owns the returned process. Only stderr is forwarded to the test's output; stdout
// stays on the pipe, so a test can wait for the helper's first output with waitForReadyRead.
QProcess* StartHelper(const QStringList& args) {
  auto* p = new QProcess;
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(VL_PLATFORM_HELPER, args);
  EXPECT_TRUE(p->waitForStarted());
  return p;
}

}  // namespace

// Writes under one spelling and reads back through a second handle under others, so that neither
// the key path nor the value names can depend on case.
TEST(Registry, TypesSizesAndNamesWithoutRegardToCase) {
  HKEY key = Create("Software\\Test\\MixedCase");
  const BYTE bin[3] = {1, 2, 3};
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDwordValue(key, "Number", 0x12345678), ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, "Text", "abc"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetStringValue(key, "", "default"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetDwordValue(key, "NUMBER", 7), ERROR_SUCCESS);  // same value, new data
  RegCloseKey(key);

  HKEY k = nullptr;
  ASSERT_EQ(Open("SOFTWARE\\test\\MIXEDCASE", KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
  struct Case {
    const char* name;
    DWORD type;
    // Size in bytes as stored. A string counts its terminator: "abc" gives 4 and "default" gives
    // 8. The null name must reach the value that was written under the empty name.
    DWORD size;
  } cases[] = {
      {"blob", REG_BINARY, 3}, {"text", REG_SZ, 4}, {"number", REG_DWORD, 4}, {nullptr, REG_SZ, 8}};
  for (const Case& c : cases) {
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueEx(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  BYTE text[4];
  DWORD size = sizeof text;
  ASSERT_EQ(RegQueryValueEx(k, "TEXT", nullptr, nullptr, text, &size), ERROR_SUCCESS);
  // Compares four bytes, not three, so the terminator has to be in the buffer as well.
  EXPECT_EQ(std::memcmp(text, "abc", 4), 0);
  DWORD n = 0;
  EXPECT_EQ(RegQueryDwordValue(k, "number", &n), ERROR_SUCCESS);
  EXPECT_EQ(n, 7u);
  // Spelling is kept from the first creation.
  QString name;
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // Opens the parent this time, because a key's spelling can be read only by enumerating it from
  // above. Index 1 must then be past the end: opening under another spelling made no second key.
  ASSERT_EQ(Open("software\\test", KEY_READ, &k), ERROR_SUCCESS);
  ASSERT_EQ(RegEnumKey(k, 0, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, QString("MixedCase"));
  EXPECT_EQ(RegEnumKey(k, 1, &name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(k);
}

TEST(Registry, QueryBufferRulesAsWin32) {
  HKEY key = Create("Software\\Test");
  const BYTE six[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(RegSetValueEx(key, "Six", 0, REG_BINARY, six, 6), ERROR_SUCCESS);

  // Filled with 9, a byte that differs from the first stored one, so even a partial copy would
  // show in buf[0].
  BYTE buf[4] = {9, 9, 9, 9};
  DWORD size = sizeof buf, type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Six", nullptr, &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(buf[0], 9) << "a buffer that is too small stays untouched";

  // With no buffer the call is a size query: the incoming 0 is not taken as a capacity, and the
  // answer is success with 6 rather than ERROR_MORE_DATA.
  size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Six", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  // A buffer without a size gives the call no capacity to respect, so it is refused outright.
  EXPECT_EQ(RegQueryValueEx(key, "Six", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // The typed helpers refuse a value of another type.
  DWORD n = 0;
  QString s;
  EXPECT_EQ(RegQueryDwordValue(key, "Six", &n), ERROR_BAD_FORMAT);
  EXPECT_EQ(RegQueryStringValue(key, "Six", &s), ERROR_BAD_FORMAT);
  RegCloseKey(key);
}

TEST(Registry, OpenNeverCreatesAndAccessIsChecked) {
  HKEY key = nullptr;
  EXPECT_EQ(Open("Software\\Nowhere", KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(Open("Software\\Nowhere", KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND)
      << "a failed open must not have made the key";
  // A leading backslash makes the path malformed, which is told apart from a well-formed path that
  // leads nowhere.
  EXPECT_EQ(Open("\\Software", KEY_QUERY_VALUE, &key), ERROR_BAD_PATHNAME);

  DWORD disposition = 0;
  // Creates the missing levels in one call. The disposition speaks of the last key, and the second
  // call with other case must find that same key.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  // Two handles on one key with different rights: access belongs to the handle, not to the key.
  // The value written through one is read through the other, so both see the same data.
  HKEY readOnly = nullptr, writeOnly = nullptr;
  ASSERT_EQ(Open("Software\\A\\B", KEY_QUERY_VALUE, &readOnly), ERROR_SUCCESS);
  ASSERT_EQ(Open("Software\\A\\B", KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegSetDwordValue(readOnly, "X", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetDwordValue(writeOnly, "X", 1), ERROR_SUCCESS);
  DWORD n = 0;
  EXPECT_EQ(RegQueryDwordValue(writeOnly, "X", &n), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryDwordValue(readOnly, "X", &n), ERROR_SUCCESS);
  RegCloseKey(readOnly);
  RegCloseKey(writeOnly);
  // No key is opened between the two closes, so the old handle value cannot have been given out
  // again.
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
}

TEST(Registry, DeleteKeysAndValues) {
  HKEY parent = Create("Software\\Del");
  // The handle refers to Grandchild; Child comes into being only as a step on the path.
  HKEY child = Create("Software\\Del\\Child\\Grandchild");
  EXPECT_EQ(RegDeleteKey(parent, "child"), ERROR_ACCESS_DENIED) << "it has a subkey";
  EXPECT_EQ(RegDeleteTree(parent, "CHILD"), ERROR_SUCCESS);
  // Deleting the tree at Child also takes the key this handle has open. A write must then fail and
  // not bring the key back, yet the handle still has to be closed.
  EXPECT_EQ(RegSetDwordValue(child, "X", 1), ERROR_KEY_DELETED);
  HKEY again = nullptr;
  EXPECT_EQ(Open("Software\\Del\\Child", KEY_READ, &again), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetDwordValue(parent, "V", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(parent, "v"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(parent, "v"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(child);
  RegCloseKey(parent);
}

TEST(Registry, DamagedFileIsReportedOnceAndMovedAside) {
  // Names the right format and version but breaks off inside the root object, so it is the JSON
  // parse that fails and not the format check.
  const QByteArray junk = "{\"format\": \"playmoor-registry\", \"version\": 1, \"root\": {\"ke";
  ASSERT_TRUE(vltest::WriteFile(RegistryFilePath(), junk));

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  // Not found, rather than ERROR_CANTREAD: once the damaged file is out of the way, the store
  // counts as empty and stays usable.
  EXPECT_EQ(Open("Software", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open("Software", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
  // Equal first and last positions mean that the prefix does not occur twice, although the store
  // was opened twice.
  EXPECT_EQ(err.find("playmoor:"), err.rfind("playmoor:")) << "reported once: " << err;

  const QStringList copies = DamagedCopies();
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(vltest::ReadFile(QFileInfo(RegistryFilePath()).absolutePath() + "/" + copies[0]), junk);
  // The store goes on, in a new file; the damaged one is never overwritten.
  HKEY k = Create("Software\\After");
  EXPECT_EQ(RegSetDwordValue(k, "X", 1), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_TRUE(QJsonDocument::fromJson(vltest::ReadFile(RegistryFilePath())).isObject());
  EXPECT_EQ(DamagedCopies().size(), 1);
}

// The counterpart of the damaged file: content that cannot be read may well be good, so it is
// neither moved aside nor replaced, and both reads and writes must fail until it can be read.
TEST(Registry, UnreadableFileIsLeftAloneAndNotWritten) {
  HKEY k = Create("Software\\Kept");
  ASSERT_EQ(RegSetDwordValue(k, "X", 1), ERROR_SUCCESS);
  RegCloseKey(k);
  const QString path = RegistryFilePath();
  const QByteArray before = vltest::ReadFile(path);
  // Without read permission; root reads anything, so there a folder stands in the
  // file's place instead.
  const bool asRoot = ::geteuid() == 0;
  const QString aside = path + ".real";
  if (asRoot) {
    ASSERT_TRUE(QFile::rename(path, aside));
    ASSERT_TRUE(QDir().mkpath(path));
  } else {
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
  }

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(Open("Software\\Kept", KEY_READ, &key), ERROR_CANTREAD);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_CANTREAD);
  // Profile writes go through the same store, so they must report the failure too.
  EXPECT_FALSE(WriteProfileInt("config", "NormalExit", 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
  EXPECT_TRUE(DamagedCopies().isEmpty());

  if (asRoot) {
    EXPECT_TRUE(QFileInfo(path).isDir());
    // The folder has to go first, as QFile::rename does not replace something that already exists.
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(QFile::rename(aside, path));
  } else {
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }
  EXPECT_EQ(vltest::ReadFile(path), before);
  // The earlier failure must not stick: the same process reads the store again as soon as the file
  // allows it.
  EXPECT_EQ(Open("Software\\Kept", KEY_READ, &key), ERROR_SUCCESS) << "readable again";
  RegCloseKey(key);
}

TEST(Registry, FileOfANewerFormatIsLeftAlone) {
  // Valid JSON that differs from an accepted file in its version number, so it must count as
  // unreadable and not as damaged. Moving it aside or saving over it would lose what a newer
  // program stored.
  const QByteArray newer = "{\"format\": \"playmoor-registry\", \"version\": 2, \"root\": {}}";
  ASSERT_TRUE(vltest::WriteFile(RegistryFilePath(), newer));
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(Open("Software", KEY_READ, &key), ERROR_CANTREAD);
  EXPECT_FALSE(WriteProfileInt("config", "NormalExit", 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("format"), std::string::npos) << err;
  EXPECT_EQ(vltest::ReadFile(RegistryFilePath()), newer);
  EXPECT_TRUE(DamagedCopies().isEmpty());
}

TEST(Registry, WriterKilledAtRandomMomentsLeavesAWholeFile) {
  auto* rng = QRandomGenerator::global();
  // The rounds share one store, so from the second on the helper starts from the file that the
  // last kill left.
  for (int round = 0; round < 8; ++round) {
    std::unique_ptr<QProcess> p(StartHelper({"hammer"}));
    // Waits for the helper's first output, so that the random delay of 5 to 119 ms is not spent on
    // process start.
    ASSERT_TRUE(p->waitForReadyRead(20000));
    QThread::msleep(rng->bounded(5, 120));
    p->kill();
    p->waitForFinished();

    ASSERT_TRUE(QJsonDocument::fromJson(vltest::ReadFile(RegistryFilePath())).isObject())
        << "round " << round;
    HKEY key = nullptr;
    ASSERT_EQ(Open("Software\\Hammer", KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD counter = 0;
    QString text;
    // Exactly as large as the blob should be; a longer stored value would fail with
    // ERROR_MORE_DATA.
    QByteArray blob(256 * 1024, '\0');
    DWORD size = static_cast<DWORD>(blob.size()), type = 0;
    ASSERT_EQ(
        RegQueryValueEx(key, "Blob", nullptr, &type, reinterpret_cast<BYTE*>(blob.data()), &size),
        ERROR_SUCCESS);
    const LONG haveCounter = RegQueryDwordValue(key, "Counter", &counter);
    const LONG haveText = RegQueryStringValue(key, "Text", &text);
    RegCloseKey(key);
    ASSERT_EQ(size, 256u * 1024u);
    // The helper fills a blob with one repeated byte, so a mix of two writes would hold a byte
    // unlike the first.
    EXPECT_EQ(blob.count(blob[0]), blob.size()) << "blob written whole";
    // Counter is saved last, so a kill early in the first round can leave a file without it.
    if (haveCounter == ERROR_SUCCESS) {
      // The helper writes Blob, Text, Counter in turn, each its own save.
      ASSERT_EQ(haveText, ERROR_SUCCESS);
      const DWORD t = text.toUInt();
      // A kill between the saves leaves Text one step ahead: with Counter at 41, Text may be 41 or
      // 42.
      EXPECT_TRUE(t == counter || t == counter + 1) << t << " " << counter;
      const BYTE b = static_cast<BYTE>(blob[0]);
      // The blob holds only the low byte, which wraps: with Counter at 255 it may be 255 or 0.
      // Hence the cast after the addition.
      EXPECT_TRUE(b == BYTE(counter) || b == BYTE(counter + 1));
    }
  }
  EXPECT_TRUE(DamagedCopies().isEmpty());
  // A later save sweeps what killed saves left behind.
  HKEY k = Create("Software\\Sweep");
  RegSetDwordValue(k, "X", 1);
  RegCloseKey(k);
  QFileInfo info(RegistryFilePath());
  // Six question marks match a suffix of exactly six characters, the form of the leftover
  // temporary files.
  EXPECT_EQ(info.absoluteDir().entryList({info.fileName() + ".??????"}, QDir::Files),
            QStringList());
}

TEST(Registry, TwoWritingProcessesLoseNothing) {
  // Something of our own in the store first: it must survive both writers.
  ASSERT_TRUE(WriteProfileString("config", "Mine", "kept"));
  constexpr int kCount = 100;
  // Every value exists beforehand as 0 and the writers turn them to 1: each save
  // then leaves a file of the same size, often in the same inode (freed by the
  // save before), which a check of the file's identity alone takes for unchanged.
  HKEY writers = Create("Software\\Writers");
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(RegSetDwordValue(writers, prefix + QString::number(i), 0), ERROR_SUCCESS);
  }
  RegCloseKey(writers);
  // Both writers are started before either is waited for, so that their saves overlap.
  std::unique_ptr<QProcess> a(StartHelper({"writer", "A", QString::number(kCount)}));
  std::unique_ptr<QProcess> b(StartHelper({"writer", "B", QString::number(kCount)}));
  ASSERT_TRUE(a->waitForFinished(120000));
  ASSERT_TRUE(b->waitForFinished(120000));
  EXPECT_EQ(a->exitCode(), 0);
  EXPECT_EQ(b->exitCode(), 0);

  HKEY key = nullptr;
  ASSERT_EQ(Open("Software\\Writers", KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  int found = 0;
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < kCount; ++i) {
      DWORD n = 0;
      // A writer that saved from a stale copy would put the other's values back to 0, so a lost
      // update shows as a value that exists but is not 1. All 200 must be 1.
      if (RegQueryDwordValue(key, prefix + QString::number(i), &n) == ERROR_SUCCESS && n == 1)
        ++found;
    }
  }
  RegCloseKey(key);
  EXPECT_EQ(found, 2 * kCount);
  EXPECT_EQ(GetProfileString("config", "Mine"), QString("kept"));
}

// The first reads expect defaults, so the test needs a store in which this section does not exist
// yet.
TEST(Profile, IntsAndStringsWithDefaultsAndSectionsWithoutCase) {
  EXPECT_EQ(GetProfileInt("config", "NormalExit", 1), 1u);
  EXPECT_EQ(GetProfileInt("config", "AutoPlay", 149), 149u);
  EXPECT_EQ(GetProfileString("config", "RestartProgram"), QString());
  EXPECT_TRUE(WriteProfileInt("config", "NormalExit", 0));
  EXPECT_EQ(GetProfileInt("Config", "normalexit", 1), 0u);
  EXPECT_TRUE(WriteProfileInt("Config", "Sort2", 1));
  EXPECT_EQ(GetProfileInt("config", "Sort2", 0), 1u);
  EXPECT_TRUE(WriteProfileString("config", "AutoexecFile", "C:\\Velmora\\AUTOEXEC.PMA"));
  EXPECT_EQ(GetProfileString("CONFIG", "autoexecfile", "x"), QString("C:\\Velmora\\AUTOEXEC.PMA"));
  EXPECT_TRUE(WriteProfileString("config", "Empty", ""));
  // An empty string is a stored value, not a missing one, so the default must not come back. Only
  // a null string deletes.
  EXPECT_EQ(GetProfileString("config", "Empty", "default"), QString(""));
  // A value of the other type reads as the default.
  EXPECT_EQ(GetProfileInt("config", "AutoexecFile", 5), 5u);
  EXPECT_EQ(GetProfileString("config", "NormalExit", "d"), QString("d"));
  // A null value deletes the entry, a null entry the section.
  EXPECT_TRUE(WriteProfileString("config", "Empty", QString()));
  EXPECT_EQ(GetProfileString("config", "Empty", "gone"), QString("gone"));
  EXPECT_TRUE(WriteProfileString("config", QString(), QString()));
  // NormalExit was stored as 0, so getting the default 1 shows that the whole section went.
  EXPECT_EQ(GetProfileInt("config", "NormalExit", 1), 1u);
}

TEST(Profile, LivesUnderTheCompanyAndApplicationKeys) {
  EXPECT_EQ(ProfileRegistryPath(), QString("Software\\Velmora\\Velmora Playmoor"));
  ASSERT_TRUE(WriteProfileInt("config", "NormalExit", 0));
  HKEY key = nullptr;
  ASSERT_EQ(Open("SOFTWARE\\VELMORA\\VELMORA PLAYMOOR\\CONFIG", KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  // Starts at 9 so that the expected 0 can only come from the store.
  DWORD n = 9;
  EXPECT_EQ(RegQueryDwordValue(key, "NormalExit", &n), ERROR_SUCCESS);
  EXPECT_EQ(n, 0u);
  RegCloseKey(key);

  SetRegistryKey("Other");
  EXPECT_EQ(GetProfileInt("config", "NormalExit", 1), 1u) << "another company, another store";
  // The setting applies to later profile calls, so it is put back; finding the 0 again shows that
  // switching hid the data without deleting it.
  SetRegistryKey("Velmora");
  EXPECT_EQ(GetProfileInt("config", "NormalExit", 1), 0u);
}

// A write that finds the value already as asked leaves the file alone (each save
// syncs to disk); any difference in data or type writes it. The check is made on
// the file as it is now, so a value another process changed is written again.
TEST(Registry, AWriteThatChangesNothingDoesNotSaveAgain) {
  HKEY key = Create("Software\\Test\\Unchanged");
  ASSERT_EQ(RegSetDwordValue(key, "Count", 1), ERROR_SUCCESS);
  const QString path = RegistryFilePath();
  // A save replaces the file: its inode tells one save from none.
  auto inode = [&] {
    // Gives 0 when the file cannot be examined; the loop rules that out before each write, so two
    // failures cannot pass for an unchanged file.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  // The DWORD 2 as its little-endian bytes, so that only the type differs from what the case
  // before stored.
  const BYTE asBinary[4] = {2, 0, 0, 0};
  struct Case {
    const char* name;
    std::function<LONG()> write;
    bool saves;
  };
  // The order matters, as each case starts from what the one before left: Count goes from 1 to 2,
  // then to the same bytes as REG_BINARY.
  const Case cases[] = {
      {"same data", [&] { return RegSetDwordValue(key, "Count", 1); }, false},
      {"same data, name in other case", [&] { return RegSetDwordValue(key, "COUNT", 1); }, false},
      {"new data", [&] { return RegSetDwordValue(key, "Count", 2); }, true},
      {"same bytes, other type",
       [&] { return RegSetValueEx(key, "Count", 0, REG_BINARY, asBinary, 4); }, true},
      {"a new value", [&] { return RegSetStringValue(key, "Other", "x"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read anew for each case, because an inode freed by an earlier save can come back; only the
    // files just before and just after one write are compared.
    const ino_t before = inode();
    ASSERT_NE(before, ino_t(0));
    EXPECT_EQ(c.write(), ERROR_SUCCESS);
    EXPECT_EQ(inode() != before, c.saves);
  }
  DWORD type = 0, size = 4;
  BYTE data[4] = {};
  ASSERT_EQ(RegQueryValueEx(key, "count", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(data[0], 2);
  DWORD n = 0;
  QString name;
  ASSERT_EQ(RegEnumValue(key, 0, &name, &type), ERROR_SUCCESS);
  EXPECT_EQ(name, "Count");  // the first spelling stays

  RegCloseKey(key);

  // Compared with the file as it is now, not as this process last saw it: another
  // process put 1 where this one wrote 2, so writing 2 again is a change.
  HKEY writers = Create("Software\\Writers");
  ASSERT_EQ(RegSetDwordValue(writers, "W0", 2), ERROR_SUCCESS);
  // Sets the single value W0 to 1. The writers handle stays open meanwhile, so the next write has
  // to notice a change made behind an open key.
  std::unique_ptr<QProcess> helper(StartHelper({"writer", "W", "1"}));
  ASSERT_TRUE(helper->waitForFinished());
  ASSERT_EQ(helper->exitCode(), 0);
  const ino_t before = inode();
  EXPECT_EQ(RegSetDwordValue(writers, "W0", 2), ERROR_SUCCESS);
  EXPECT_NE(inode(), before);
  ASSERT_EQ(RegQueryDwordValue(writers, "W0", &n), ERROR_SUCCESS);
  EXPECT_EQ(n, 2u);
  RegCloseKey(writers);
}
