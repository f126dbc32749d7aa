// The scale the program starts with, each case in a process of its own as main
// makes it: the screen the platform reports (an offscreen screen of the case's
// size, given as the program's own -platform argument), the stored "TvMode" choice
// and the user's own QT_SCALE_FACTOR.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSize>

#include "app_fixture.h"
#include "support/test_env.h"

namespace {

struct Started {
  std::string line;
  int exitCode = -1;
};

// Runs the helper on an offscreen screen of that size.
Started StartOn(QSize screen, const char* userFactor) {
  const QString dir = vltest::MakeTempDir(QStringLiteral("screen"));
  const QString config = dir + "/screens.json";
  EXPECT_TRUE(vltest::WriteFile(
      config, QStringLiteral("{\"screens\": [{\"name\": \"tv\", \"x\": 0, \"y\": 0, \"width\": %1, "
                             "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                  .arg(screen.width())
                  .arg(screen.height())
                  .toUtf8()));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Only the argument names the screen: a probe that took it away from the real
  // application would leave that one on the default offscreen screen.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (userFactor)
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(userFactor));
  else
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VL_SCALE_HELPER),
          {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config});
  Started s;
  if (!p.waitForFinished(60000)) return s;
  s.exitCode = p.exitCode();
  s.line = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
  return s;
}

}  // namespace

TEST(ScreenScale, FactorAtStartForScreensAndChoices) {
  struct Case {
    QSize screen;
    int stored;  // apptest::kMissing: no choice stored
    const char* userFactor;
    const char* line;
  } cases[] = {
      {{1920, 1080}, apptest::kMissing, nullptr,
       "tv 1 factor 2 dpr 2 screen 960x540 during 2 after -"},
      {{3840, 2160}, apptest::kMissing, nullptr,
       "tv 1 factor 4 dpr 4 screen 960x540 during 4 after -"},
      {{2560, 1440}, apptest::kMissing, nullptr,
       "tv 1 factor 3 dpr 3 screen 853x480 during 3 after -"},
      {{1280, 720}, apptest::kMissing, nullptr,
       "tv 0 factor 1 dpr 1 screen 1280x720 during - after -"},
      {{1080, 1920}, apptest::kMissing, nullptr,
       "tv 0 factor 1 dpr 1 screen 1080x1920 during - after -"},
      // The stored choice wins over the screen.
      {{3840, 2160}, 0, nullptr, "tv 0 factor 1 dpr 1 screen 3840x2160 during - after -"},
      {{1024, 768}, 1, nullptr, "tv 1 factor 1 dpr 1 screen 1024x768 during - after -"},
      // The user's own factor stays, for the program and for what it starts; the
      // screen it leaves decides the default.
      {{1920, 1080}, apptest::kMissing, "1.5",
       "tv 0 factor 1 dpr 1.5 screen 1280x720 during 1.5 after 1.5"},
      {{1920, 1080}, 1, "1.5", "tv 1 factor 1 dpr 1.5 screen 1280x720 during 1.5 after 1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height() << " stored "
                                    << c.stored);
    apptest::SetConfig("TvMode", c.stored);
    const Started s = StartOn(c.screen, c.userFactor);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.line, c.line);
  }
}
