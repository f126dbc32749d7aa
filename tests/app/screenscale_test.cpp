// The scale the program starts with, each case in a process of its own as main
// makes it: the screen the platform reports (an offscreen screen of the case's
// size, given as the program's own -platform argument), the stored "TvMode" choice
// and the user's own QT_SCALE_FACTOR.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QProcess>
#include <QSize>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <optional>

#include "app_fixture.h"
#include "platform/screen.h"
#include "support/private_x.h"
#include "support/test_env.h"

namespace {

struct Started {
  std::string line;
  int exitCode = -1;
};

// Runs the helper with these platform arguments, QT_QPA_PLATFORM unset.
Started StartWith(const QStringList& arguments) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "XDG_SESSION_TYPE"})
    env.remove(QString::fromLatin1(v));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VL_SCALE_HELPER), arguments);
  Started s;
  if (!p.waitForFinished(60000)) return s;
  s.exitCode = p.exitCode();
  s.line = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
  return s;
}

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

namespace {

// Sets up an X display as a desktop might: RandR monitors (through xrandr) and
// the Xft.dpi resource.
struct Monitor {
  const char* name;
  bool primary;
  int x, y, width, height;
};
bool Prepare(const QString& display, const std::vector<Monitor>& monitors, const char* resources) {
  for (const Monitor& m : monitors) {
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(m.width)
                                 .arg(m.width / 4)
                                 .arg(m.height)
                                 .arg(m.height / 4)
                                 .arg(m.x)
                                 .arg(m.y);
    const QString name = QString::fromLatin1(m.primary ? "*" : "") + QString::fromLatin1(m.name);
    if (QProcess::execute(QStringLiteral("xrandr"),
                          {"-display", display, "--setmonitor", name, geometry, "none"}) != 0)
      return false;
  }
  if (!resources) return true;
  xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(c)) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                      8, uint32_t(std::strlen(resources)), resources);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // all handled
  const bool ok = !xcb_connection_has_error(c);
  xcb_disconnect(c);
  return ok;
}

std::string SizeText(const std::optional<QSize>& s) {
  return s ? std::to_string(s->width()) + "x" + std::to_string(s->height()) : "none";
}

}  // namespace

// On an X display the screen is measured without a probing toolkit application,
// and the figure is the toolkit's own: the program's start on the display agrees.
TEST(ScreenScale, AnX11ScreenIsMeasuredAsTheToolkitMeasuresIt) {
  struct Case {
    const char* name;
    const char* server;  // the X screen
    std::vector<Monitor> monitors;
    const char* resources;
    const char* measured;  // "none": the toolkit is asked instead
    const char* start;     // the start of the program on the display
  } cases[] = {
      {"a television", "1920x1080x24", {}, nullptr, "1920x1080",
       "tv 1 factor 2 dpr 2 screen 960x540 during 2 after -"},
      {"a small screen", "1280x800x24", {}, "Xft.dpi:\t96\n", "1280x800",
       "tv 0 factor 1 dpr 1 screen 1280x800 during - after -"},
      {"the primary of two monitors", "3200x1600x24",
       {{"LEFT", false, 0, 0, 1280, 1024}, {"TV", true, 1280, 0, 1920, 1080}}, nullptr, "1920x1080",
       "tv 1 factor 2 dpr 2 screen 960x540 during 2 after -"},
      {"two monitors, none primary", "3200x1600x24",
       {{"LEFT", false, 0, 0, 1280, 1024}, {"TV", false, 1280, 0, 1920, 1080}}, nullptr, nullptr,
       nullptr},
      // The desktop scales by its resource: the toolkit's own figure counts.
      {"a desktop at 192 dpi", "1920x1080x24", {}, "Xcursor.size:\t24\nXft.dpi:\t192\n", "none",
       "tv 0 factor 1 dpr 2 screen 960x540 during - after -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vltest::PrivateXServer x;
    const QString display = x.Start(QString::fromLatin1(c.server));
    ASSERT_FALSE(display.isEmpty());
    ASSERT_TRUE(Prepare(display, c.monitors, c.resources));
    const std::optional<QSize> measured = platform::X11PrimaryScreenSize(display.toLatin1());
    // The toolkit's own figure, from a start where the stored choice is off.
    apptest::SetConfig("TvMode", 0);
    const Started qt = StartWith({"-platform", "xcb", "-display", display});
    ASSERT_EQ(qt.exitCode, 0);
    if (c.measured) {
      EXPECT_EQ(SizeText(measured), c.measured);
    }
    if (measured) {
      EXPECT_NE(qt.line.find(" screen " + SizeText(measured) + " "), std::string::npos) << qt.line;
    }
    apptest::SetConfig("TvMode", apptest::kMissing);
    if (c.start) {
      const Started byScreen = StartWith({"-display", display});
      EXPECT_EQ(byScreen.exitCode, 0);
      EXPECT_EQ(byScreen.line, c.start);
    }
  }
}
