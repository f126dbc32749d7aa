#include "core/autoplay.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <optional>

#include "platform/profile.h"
#include "platform/registry.h"
#include "support/gsettings_env.h"
#include "support/test_env.h"

using namespace platform;
using vltest::DesktopSchema;

namespace {

const QString kExplorer = QString::fromLatin1(kPoliciesKey) + "\\" + kExplorerSubKey;
constexpr int kMissing = -99;

// The live mask as the store holds it; type REG_NONE when there is none.
struct Mask {
  DWORD type = REG_NONE;
  QByteArray bytes;
  bool operator==(const Mask&) const = default;
};

Mask Bin(DWORD v) {
  return {REG_BINARY, QByteArray(reinterpret_cast<const char*>(&v), 4)};  // little-endian host
}

std::ostream& operator<<(std::ostream& os, const Mask& m) {
  return os << "type " << m.type << " bytes " << m.bytes.toHex(' ').toStdString();
}

Mask LiveMask() {
  Mask m;
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return m;
  BYTE data[16] = {};
  DWORD type = REG_NONE, size = sizeof data;
  if (RegQueryValueEx(k, kNoDriveTypeAutoRun, nullptr, &type, data, &size) == ERROR_SUCCESS)
    m = {type, QByteArray(reinterpret_cast<const char*>(data), int(size))};
  RegCloseKey(k);
  return m;
}

bool ExplorerKeyExists() {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kExplorer, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
    return false;
  RegCloseKey(k);
  return true;
}

// Empties the store, then lays down the live mask: nullopt = no Explorer key, a
// Mask of type REG_NONE = the key without the value.
void Reset(const std::optional<Mask>& live) {
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, ""), ERROR_SUCCESS);
  if (!live) return;
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kExplorer, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                           nullptr),
            ERROR_SUCCESS);
  if (live->type != REG_NONE) {
    ASSERT_EQ(RegSetValueEx(k, kNoDriveTypeAutoRun, 0, live->type,
                            reinterpret_cast<const BYTE*>(live->bytes.constData()),
                            DWORD(live->bytes.size())),
              ERROR_SUCCESS);
  }
  RegCloseKey(k);
}

int Config(const char* key) { return int(GetProfileInt("config", key, kMissing)); }
void SetConfig(const char* key, int value) {
  if (value != kMissing) {
    ASSERT_TRUE(WriteProfileInt("config", key, value));
  }
}

// Every write to the store fails while reads go on (its lock file becomes a folder,
// which even root cannot open for writing), until destroyed.
class UnwritableStore {
 public:
  UnwritableStore() : m_lock(RegistryFilePath() + ".lock") {
    QFile::remove(m_lock);
    QDir().mkpath(m_lock);
  }
  ~UnwritableStore() { QDir(m_lock).removeRecursively(); }

 private:
  QString m_lock;
};

}  // namespace

// The start states, without a desktop switch: what start-up and exit leave in the
// store each time.
TEST(CAutoPlayGuard, StartStatesAndWhatStartAndExitLeaveInTheStore) {
  const QString why = vltest::UseDesktopSchema(DesktopSchema::None);
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const Mask none;
  struct Case {
    const char* name;
    std::optional<Mask> live;  // before the start
    int normalExit, autoPlay;  // settings before the start (kMissing: not there)
    bool writable;
    BOOL started;
    DWORD saved;  // SavedAutoRun
    Mask running;
    int normalExitRunning, autoPlayRunning;
    Mask after;  // after the exit
    int normalExitAfter;
  } cases[] = {
      {"first run", Bin(0x95), kMissing, kMissing, true,  //
       TRUE, 0x95, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"first run, the user's own mask", Bin(0x91), kMissing, kMissing, true,  //
       TRUE, 0x91, Bin(0xB1), 0, 0x91, Bin(0x91), 1},
      {"CD-ROM bit already set", Bin(0xB5), 1, 0x91, true,  //
       TRUE, 0xB5, Bin(0xB5), 0, 0xB5, Bin(0xB5), 1},
      {"after a crash: NormalExit 0, AutoPlay saved", Bin(0xB1), 0, 0x91, true,  //
       TRUE, 0x91, Bin(0xB1), 0, 0x91, Bin(0x91), 1},
      {"after a crash, AutoPlay never saved", Bin(0xB1), 0, kMissing, true,  //
       TRUE, 0x95, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      // A mask that cannot be read is the system's default, never 0: writing 0 at
      // exit would turn autorun on for every drive type.
      {"mask missing", none, kMissing, kMissing, true,  //
       TRUE, 0x95, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"mask of type REG_DWORD", Mask{REG_DWORD, Bin(0x91).bytes}, 1, kMissing, true,  //
       TRUE, 0x95, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"mask of 6 bytes", Mask{REG_BINARY, QByteArray("\x91\0\0\0\0\0", 6)}, 1, kMissing, true,
       TRUE, 0x95, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      {"mask of 2 bytes", Mask{REG_BINARY, QByteArray("\x91\0", 2)}, 1, kMissing, true,  //
       TRUE, 0x95, Bin(0xB5), 0, 0x95, Bin(0x95), 1},
      // The mask's key is never created: the start fails and says the mask is the
      // user's again, so the exit has nothing to put back.
      {"Explorer key missing", std::nullopt, kMissing, kMissing, true,  //
       FALSE, 0x95, none, 1, 0x95, none, 1},
      {"store not writable, first run", Bin(0x91), kMissing, kMissing, false,  //
       FALSE, 0x91, Bin(0x91), kMissing, kMissing, Bin(0x91), kMissing},
      {"store not writable, after a crash", Bin(0xB1), 0, 0x91, false,  //
       FALSE, 0x91, Bin(0xB1), 0, 0x91, Bin(0xB1), 0},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset(c.live);
    SetConfig("NormalExit", c.normalExit);
    SetConfig("AutoPlay", c.autoPlay);
    std::optional<UnwritableStore> unwritable;
    if (!c.writable) unwritable.emplace();
    const QByteArray file = vltest::ReadFile(RegistryFilePath());

    CAutoPlayGuard guard;
    guard.ReadNormalExit();
    EXPECT_EQ(guard.PreviousExitNormal, c.normalExit == kMissing ? 1 : c.normalExit);
    EXPECT_EQ(guard.SuppressAutoPlay(), c.started);
    EXPECT_EQ(guard.IsAutoPlayOff(), c.started);
    EXPECT_EQ(guard.SavedAutoRun, c.saved);
    EXPECT_EQ(LiveMask(), c.running);
    EXPECT_EQ(Config("NormalExit"), c.normalExitRunning);
    EXPECT_EQ(Config("AutoPlay"), c.autoPlayRunning);
    EXPECT_EQ(ExplorerKeyExists(), c.live.has_value());

    EXPECT_TRUE(guard.RestoreAutoPlay());
    EXPECT_EQ(LiveMask(), c.after);
    EXPECT_EQ(Config("NormalExit"), c.normalExitAfter);
    if (!c.writable) {
      EXPECT_EQ(vltest::ReadFile(RegistryFilePath()), file) << "store untouched";
    }
  }
}

namespace {
// Fails one settings write, as a full disk would, and writes every other one.
class GuardWithFailingWrite : public CAutoPlayGuard {
 public:
  GuardWithFailingWrite(const char* key, int value) : m_key(key), m_value(value) {}

 protected:
  BOOL WriteSetting(const vlplay::IntSetting& setting, int value) override {
    if (QLatin1String(setting.key) == m_key && value == m_value) return FALSE;
    return CAutoPlayGuard::WriteSetting(setting, value);
  }

 private:
  QString m_key;
  int m_value;
};

BOOL DesktopNever() {
  BOOL never = 7;
  EXPECT_TRUE(DesktopAutoRun().GetAutorunNever(&never));
  return never;
}
}  // namespace

// A run that fails one settings write and then ends without its exit step: the live
// values change only once everything the next start needs is saved, so the next
// start and exit always bring the user's own values back.
TEST(CAutoPlayGuard, AFailedWriteThenACrashNeverLosesTheUserValues) {
  const QString why = vltest::UseDesktopSchema(DesktopSchema::MediaHandling);
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  struct Case {
    const char* key;
    int value;
    BOOL started;
  } cases[] = {
      {"AutoPlay", 0x91, FALSE},
      {"DesktopAutoPlay", 0, FALSE},
      {"NormalExit", 0, FALSE},
      {"NormalExit", 1, TRUE},  // at exit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
    Reset(Bin(0x91));
    ASSERT_TRUE(DesktopAutoRun().SetAutorunNever(FALSE));  // the user's own

    {
      GuardWithFailingWrite run(c.key, c.value);
      run.ReadNormalExit();
      EXPECT_EQ(run.SuppressAutoPlay(), c.started);
      if (!c.started) {
        EXPECT_EQ(LiveMask(), Bin(0x91)) << "a failed start leaves the mask alone";
        EXPECT_FALSE(DesktopNever()) << "and the desktop";
      } else {
        EXPECT_FALSE(run.RestoreAutoPlay());
        EXPECT_EQ(Config("NormalExit"), 0) << "the next start repairs";
      }
    }

    CAutoPlayGuard next;
    next.ReadNormalExit();
    ASSERT_TRUE(next.SuppressAutoPlay());
    EXPECT_EQ(LiveMask(), Bin(0xB1));
    EXPECT_TRUE(DesktopNever());
    ASSERT_TRUE(next.RestoreAutoPlay());
    EXPECT_EQ(LiveMask(), Bin(0x91));
    EXPECT_FALSE(DesktopNever());
    EXPECT_EQ(Config("NormalExit"), 1);
  }
}

// While the program runs the desktop's switch says "never", whatever the user had;
// the user's own value is saved first and comes back at exit.
TEST(CAutoPlayGuard, DesktopSwitchFollowsTheCdRomBitAndComesBack) {
  const QString why = vltest::UseDesktopSchema(DesktopSchema::MediaHandling);
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  for (const BOOL own : {FALSE, TRUE}) {
    SCOPED_TRACE(own ? "user has never" : "user allows autorun");
    Reset(Bin(0x95));
    ASSERT_TRUE(DesktopAutoRun().SetAutorunNever(own));

    CAutoPlayGuard guard;
    guard.ReadNormalExit();
    ASSERT_TRUE(guard.SuppressAutoPlay());
    EXPECT_EQ(guard.SavedDesktopNever, own ? 1 : 0);
    EXPECT_EQ(Config("DesktopAutoPlay"), own ? 1 : 0);
    EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), "true");
    EXPECT_EQ(LiveMask(), Bin(0xB5));

    ASSERT_TRUE(guard.RestoreAutoPlay());
    EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), own ? "true" : "false");
    EXPECT_EQ(LiveMask(), Bin(0x95));
  }

  // A store that cannot be written: the start fails and the desktop stays as it is.
  Reset(Bin(0x91));
  ASSERT_TRUE(DesktopAutoRun().SetAutorunNever(FALSE));
  UnwritableStore unwritable;
  CAutoPlayGuard guard;
  guard.ReadNormalExit();
  EXPECT_FALSE(guard.SuppressAutoPlay());
  EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), "false");
  EXPECT_TRUE(guard.RestoreAutoPlay());
  EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), "false");
}

// Runs that end without their exit step, in processes of their own, twice in a row:
// the next start takes the saved values, not the live ones that still carry the
// override, and its exit puts the user's mask and desktop switch back.
TEST(CAutoPlayGuard, CrashedRunsAreRepairedByTheNextStart) {
  const QString why = vltest::UseDesktopSchema(DesktopSchema::MediaHandling);
  if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
  // This process does not touch the desktop's settings before the crashed runs, so
  // it reads what they left on disk. The user's switch is the schema's default.
  Reset(Bin(0x91));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("crashed run " + std::to_string(run + 1));
    QProcess p;
    p.start(QStringLiteral(VL_AUTOPLAY_HELPER), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "1") << p.readAllStandardError().toStdString();
    EXPECT_EQ(LiveMask(), Bin(0xB1));
    EXPECT_EQ(Config("NormalExit"), 0);
    EXPECT_EQ(Config("AutoPlay"), 0x91);
    EXPECT_EQ(Config("DesktopAutoPlay"), 0);
    EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), "true");
  }

  CAutoPlayGuard guard;
  guard.ReadNormalExit();
  EXPECT_EQ(guard.PreviousExitNormal, 0);
  ASSERT_TRUE(guard.SuppressAutoPlay());
  EXPECT_EQ(guard.SavedAutoRun, 0x91u);
  EXPECT_EQ(guard.SavedDesktopNever, 0);
  ASSERT_TRUE(guard.RestoreAutoPlay());
  EXPECT_EQ(LiveMask(), Bin(0x91));
  EXPECT_EQ(vltest::DesktopKeyfileAutorunNever(), "false");
  EXPECT_EQ(Config("NormalExit"), 1);
}
