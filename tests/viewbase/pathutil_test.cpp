// SplitFileName and StripDrive on DOS paths, and the folder SplitFileName makes current.
#include <gtest/gtest.h>

#include "qt_print.h"

#include "platform/fileops.h"
#include "viewbase/pathutil.h"

namespace {

struct SplitCase {
  const char* path;
  const char* name;
  const char* current;  // current directory afterwards with the flag set; null: unchanged
};

class SplitFileNameTest : public ::testing::TestWithParam<SplitCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::CreateDirectory(QStringLiteral("C:\\GAMES")) ||
                platform::GetLastError() == platform::ERROR_ALREADY_EXISTS);
    platform::CreateDirectory(QStringLiteral("C:\\GAMES\\SUB"));
    platform::CreateDirectory(QStringLiteral("C:\\START"));
    ASSERT_TRUE(platform::SetCurrentDirectory(QStringLiteral("C:\\START")));
  }
};

TEST_P(SplitFileNameTest, NameAndCurrentDirectory) {
  const SplitCase& c = GetParam();
  const QString path = QString::fromUtf8(c.path);

  // Without the flag the current directory never moves.
  EXPECT_EQ(SplitFileName(path, FALSE), QString::fromUtf8(c.name));
  EXPECT_EQ(platform::GetCurrentDirectory(), QStringLiteral("C:\\START"));

  EXPECT_EQ(SplitFileName(path, TRUE), QString::fromUtf8(c.name));
  // The folder keeps the spelling it was given.
  const QString expected = c.current ? QString::fromUtf8(c.current) : QStringLiteral("C:\\START");
  EXPECT_EQ(platform::GetCurrentDirectory().toUpper(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitFileNameTest,
    ::testing::Values(
        SplitCase{"X.EXE", "X.EXE", nullptr},                      // no backslash
        SplitCase{"", "", nullptr},                                 // nothing at all
        SplitCase{"C:X.EXE", "C:X.EXE", nullptr},                   // drive-relative: whole
        SplitCase{"C:", "C:", nullptr},                             // a bare drive
        SplitCase{"C:\\GAMES\\X.EXE", "X.EXE", "C:\\GAMES"},
        SplitCase{"c:\\games\\sub\\x.exe", "x.exe", "C:\\GAMES\\SUB"},
        SplitCase{"C:\\GAMES\\", "", "C:\\GAMES"},                  // trailing backslash
        SplitCase{"C:\\X.EXE", "X.EXE", "C:\\"},                    // the root, not "C:"
        SplitCase{"C:\\", "", "C:\\"},
        SplitCase{"\\X.EXE", "X.EXE", "C:\\"},                      // root of the current drive
        SplitCase{"\\\\", "", nullptr},                             // UNC prefix: no drive
        SplitCase{"\\\\SERVER\\SHARE\\X.EXE", "X.EXE", nullptr},    // UNC: left alone
        SplitCase{"C:\\NOWHERE\\X.EXE", "X.EXE", nullptr},          // missing folder ignored
        SplitCase{"Q:\\GAMES\\X.EXE", "X.EXE", nullptr}));          // unmapped drive ignored

TEST(StripDrive, Table) {
  const struct {
    const char* path;
    const char* stripped;
  } cases[] = {
      {"D:\\SETUP.EXE", "\\SETUP.EXE"},
      {"A:SETUP.EXE", "SETUP.EXE"},
      {"C:", ""},
      {"C:\\", "\\"},
      {":X", "X"},                                       // colon at index 0
      {"SETUP.EXE", "SETUP.EXE"},                        // bare file name
      {"\\\\SERVER\\SHARE\\X.EXE", "\\\\SERVER\\SHARE\\X.EXE"},  // UNC
      {"\\SETUP\\X.EXE", "\\SETUP\\X.EXE"},
      {"AB:X", "AB:X"},                                  // first colon at index 2
      {"\\\\?\\C:\\X", "\\\\?\\C:\\X"},                  // colon further on
      {"D:X:Y", "X:Y"},                                  // only the first colon counts
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StripDrive(QString::fromUtf8(c.path)), QString::fromUtf8(c.stripped)) << c.path;
}

}  // namespace
