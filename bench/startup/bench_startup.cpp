// Process start to the first painted window, as the X server sees it: the time from
// starting the process until its top-level window is mapped and holds anything but
// the black root behind it. vlplay shows its start screen on real catalogues of 1k,
// 10k and 50k programs (laid out by vlsetup, then filled). The yardsticks are shown
// by the same binary (VLPLAY_YARDSTICK), so they load and link what vlplay does: a
// bare QWidget, and the same window with one line of text in the caption's font. A
// private X server (Xvfb) and a private session bus keep the run apart from the
// desktop. At the end the ratios to both are printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "platform/drivemap.h"
#include "support/bench_catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

QString g_display;
std::vector<QProcess*> g_daemons;  // the private bus and X server, ended on failure

[[noreturn]] void Fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "bench_startup: %s %s\n", what, qPrintable(detail));
  for (QProcess* d : g_daemons) d->kill();
  for (QProcess* d : g_daemons) d->waitForFinished(5000);
  std::_Exit(1);
}
// Catalogue size -> seconds; the yardsticks under these keys.
constexpr int kBare = -1, kText = -2;
std::map<int, std::vector<double>> g_times;



// n programs spread over the four categories.
void MakeCatalogue(int n) { vlbench::MakeCatalogue({n, 124, 156, true}); }

// Whether the window's picture on the screen holds a pixel that is not black.
bool Painted(xcb_connection_t* c, xcb_window_t w, uint16_t width, uint16_t height) {
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
  if (!image) return false;
  const uint8_t* data = xcb_get_image_data(image);
  const int length = xcb_get_image_data_length(image);
  const bool any = std::any_of(data, data + length, [](uint8_t b) { return b != 0; });
  free(image);
  return any;
}

// Starts the program and waits until its first top-level window is mapped and
// painted; the seconds that took. The process is ended afterwards.
double TimeToFirstPaint(const QString& program, const char* yardstick = nullptr) {
  xcb_connection_t* c = xcb_connect(g_display.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(c)) Fail("cannot connect to the X server", g_display);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (yardstick) env.insert(QStringLiteral("VLPLAY_YARDSTICK"), QString::fromLatin1(yardstick));
  p.setProcessEnvironment(env);
  const Clock::time_point start = Clock::now();
  p.start(program, {});
  if (!p.waitForStarted(10000)) Fail("cannot start", program);

  xcb_window_t window = XCB_NONE;
  uint16_t width = 0, height = 0;
  double seconds = -1;
  const Clock::time_point giveUp = start + std::chrono::seconds(60);
  while (seconds < 0 && Clock::now() < giveUp) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && window == XCB_NONE) {
        auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr);
        if (g && !map->override_redirect && g->width > 1 && g->height > 1) {
          window = map->window;
          width = g->width;
          height = g->height;
        }
        free(g);
      }
      free(e);
    }
    if (window != XCB_NONE && Painted(c, window, width, height))
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  p.terminate();
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(10000);
  }
  xcb_disconnect(c);
  if (seconds < 0) Fail("no painted window from", program);
  return seconds;
}

void BM_BareWindow(benchmark::State& state) {
  for (auto _ : state) {
    const double s = TimeToFirstPaint(QStringLiteral(VL_VLPLAY), "bare");
    g_times[kBare].push_back(s);
    state.SetIterationTime(s);
  }
}

void BM_TextWindow(benchmark::State& state) {
  for (auto _ : state) {
    const double s = TimeToFirstPaint(QStringLiteral(VL_VLPLAY), "text");
    g_times[kText].push_back(s);
    state.SetIterationTime(s);
  }
}

void BM_StartScreen(benchmark::State& state) {
  const int n = int(state.range(0));
  MakeCatalogue(n);
  for (auto _ : state) {
    const double s = TimeToFirstPaint(QStringLiteral(VL_VLPLAY));
    g_times[n].push_back(s);
    state.SetIterationTime(s);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A helper process that prints one line and stays up until it is ended.
struct Daemon {
  QProcess p;
  QString StartAndReadLine(const QString& program, const QStringList& args) {
    p.start(program, args);
    if (!p.waitForStarted(10000)) return {};
    while (!p.canReadLine())
      if (!p.waitForReadyRead(10000)) return {};
    return QString::fromUtf8(p.readLine()).trimmed();
  }
  ~Daemon() {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
    p.waitForFinished(5000);
  }
};

}  // namespace

// Five starts a run, four runs of each, interleaved at random (see main): a machine
// that slows down for a while weighs on every figure alike.
BENCHMARK(BM_BareWindow)->UseManualTime()->Iterations(5)->Repetitions(4)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWindow)->UseManualTime()->Iterations(5)->Repetitions(4)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreen)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(5)
    ->Repetitions(4)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir root;
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const QString dir = root.path() + QLatin1Char('/') + QString::fromLatin1(v).toLower();
    QDir().mkpath(dir);
    qputenv(v, dir.toLocal8Bit());
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("SESSION_MANAGER");

  Daemon bus, x;
  g_daemons = {&bus.p, &x.p};
  const QString address = bus.StartAndReadLine(
      QStringLiteral("dbus-daemon"), {"--session", "--print-address", "--nofork"});
  g_display = QStringLiteral(":") +
              x.StartAndReadLine(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                                         "1024x768x24", "-br", "-nolisten", "tcp",
                                                         "-noreset"});
  if (address.isEmpty() || g_display == QLatin1String(":")) {
    std::fprintf(stderr, "bench_startup needs dbus-daemon and Xvfb\n");
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  qputenv("DISPLAY", g_display.toLatin1());

  QProcess setup;
  setup.setProcessChannelMode(QProcess::ForwardedChannels);
  setup.start(QStringLiteral(VL_VLSETUP), {QStringLiteral("--quiet")});
  if (!setup.waitForFinished(120000) || setup.exitCode() != 0) Fail("vlsetup failed");

  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double bare = Median(g_times[kBare]), text = Median(g_times[kText]);
  if (bare > 0 && text > 0) {
    std::printf("\nmedian time to the first painted window (ratios to the bare window and to "
                "the window with one line of text):\n");
    std::printf("  bare QWidget       %7.1f ms\n", bare * 1e3);
    std::printf("  one line of text   %7.1f ms  %.2fx\n", text * 1e3, text / bare);
    for (const auto& [n, times] : g_times) {
      if (n <= 0 || times.empty()) continue;
      const double m = Median(times);
      std::printf("  start screen %5dk %6.1f ms  %.2fx  %.2fx\n", n / 1000, m * 1e3, m / bare,
                  m / text);
    }
  }
  return 0;
}
