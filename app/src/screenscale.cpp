#include "app/screenscale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/tvscale.h"
#include "app/vlplayapp.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/screen.h"
#include "res/resource.h"
#include "res/vlplay_module.h"

namespace vlplay {
namespace {

constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";

ScreenScale g_scale;
bool g_restart = false;
// The user's own QT_SCALE_FACTOR (set or not) to put back.
bool g_userVariableSet = false;
QByteArray g_userVariable;
// The original arguments, for a new start.
std::vector<std::string> g_arguments;

// The settings store as the application object names it.
int StoredMode() {
  platform::SetRegistryKey(QStringLiteral("Velmora"));
  platform::SetProfileApplicationName(Module().LoadString(IDS_APP_TITLE));
  return settings::TvMode.Get();
}

// The X display the application will open, when it will surely run on X11 with
// the screen's pixels as its sizes: the platform the arguments or QT_QPA_PLATFORM
// name (else the session's kind), the -display argument, and none of the
// variables that scale screens. Otherwise the toolkit itself has to be asked.
std::optional<QByteArray> PlainX11Display(const std::vector<std::string>& args) {
  QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
  QByteArray display = qgetenv("DISPLAY");
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    std::string option = args[i];
    if (option.rfind("--", 0) == 0) option.erase(0, 1);
    if (option == "-platform") platformName = QByteArray::fromStdString(args[++i]);
    else if (option == "-display") display = QByteArray::fromStdString(args[++i]);
  }
  if (platformName.isEmpty()) {
    if (qgetenv("XDG_SESSION_TYPE") == "wayland") return std::nullopt;
  } else if (platformName.split(':').first() != "xcb") {
    return std::nullopt;
  }
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
    if (qEnvironmentVariableIsSet(scaling)) return std::nullopt;
  return display;
}

}  // namespace

void PrepareScreenScale(int argc, char** argv) {
  g_arguments.assign(argv, argv + argc);
  g_userVariableSet = qEnvironmentVariableIsSet(kScaleVariable);
  g_userVariable = qgetenv(kScaleVariable);
  g_scale = ScreenScale();
  g_scale.userFactor = g_userVariableSet;

  // The probe sees the platform arguments as the real application will (-platform,
  // -display), on a copy: the real one must see them too.
  std::vector<std::string> copies(g_arguments);
  std::vector<char*> pointers;
  for (std::string& a : copies) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int probeArgc = argc;
  int mode = tv::kModeByScreen;
  // On a plain X11 display a few requests measure the screen; otherwise a
  // short-lived toolkit application does.
  std::optional<QSize> direct;
  if (const std::optional<QByteArray> display = PlainX11Display(g_arguments))
    direct = platform::X11PrimaryScreenSize(*display);
  if (direct) {
    mode = StoredMode();
    g_scale.screen = *direct;
    g_scale.measured = !g_scale.screen.isEmpty();
  } else {
    QGuiApplication probe(probeArgc, pointers.data());
    mode = StoredMode();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      // A factor the platform applies already (a high-resolution desktop) counts
      // as part of the screen's size: ours comes on top of it.
      g_scale.screen = screen->size();
      g_scale.measured = !g_scale.screen.isEmpty();
    }
  }
  g_scale.tvMode = g_scale.measured && tv::IsOn(mode, g_scale.screen);
  if (g_scale.userFactor) return;
  g_scale.factor = g_scale.tvMode ? tv::ScaleFactor(g_scale.screen) : 1;
  if (g_scale.factor > 1) qputenv(kScaleVariable, QByteArray::number(g_scale.factor));
}

void RestoreScaleEnvironment() {
  if (g_userVariableSet)
    qputenv(kScaleVariable, g_userVariable);
  else
    qunsetenv(kScaleVariable);
}

const ScreenScale& CurrentScreenScale() { return g_scale; }

void SwitchTvMode(CVlplayApp& app, CMainFrame& frame) {
  const bool on = !frame.IsTvMode();
  settings::TvMode.Set(on ? tv::kModeOn : tv::kModeOff);
  int current = g_scale.factor;
  QSize screen = g_scale.screen;
  if (!g_scale.measured) {
    // Started without a measurement: the factor the windows have and the screen
    // as it would be without it.
    current = std::max(1, qRound(frame.devicePixelRatioF()));
    if (QScreen* s = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen())
      screen = s->size() * current;
  }
  const int wanted = g_scale.userFactor ? current : on ? tv::ScaleFactor(screen) : 1;
  if (wanted == current) {
    g_scale.tvMode = on;
    frame.SetTvMode(on ? TRUE : FALSE);
    return;
  }
  // The factor of a running application is fixed: close as the user would, and
  // main starts the program again with the new one.
  g_restart = true;
  app.OnShutdownRequest();
}

bool RestartRequested() { return g_restart; }

int RestartIfRequested(int code) {
  if (!g_restart || g_arguments.empty()) return code;
  g_restart = false;
  const QString why = platform::StartAgainInPlace(g_arguments);
  std::fprintf(stderr, "vlplay: the program cannot start again at the new scale: %s\n",
               qPrintable(why));
  return code;
}

}  // namespace vlplay
