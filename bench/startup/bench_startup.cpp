// Process start to the first complete frame, as the X server sees it: the time from
// starting a program until the last change of its top-level window's picture, the
// frame after which the window stays as it is, and the resident memory at that
// moment. Three programs are timed side by side:
//   bare   an empty Qt Widgets window (bench_yardstick_bare, only Qt),
//   text   the start screen's texts in its fonts and four 8-bit pictures of a
//          panel's size (bench_yardstick_text, only Qt),
//   vlplay the start screen on catalogues of 1k, 10k and 50k programs (laid out
//          by vlsetup, then filled), each in a home of its own.
// Every round starts each of them once, in a random order of its own, on the same
// private X server (Xvfb, -noreset, its display chosen by the server) and a private
// session bus: a machine that slows down for a while weighs on every figure alike.
// The output names the font set (the fonts decide the cost of text), the cores,
// the medians with their spread and the ratios, also taken round by round.
//
//   bench_startup [--rounds N] [--quiet-ms MS] [--seed S] [--compare VLPLAY]
// --compare times another vlplay binary (an older build) in the same rounds, on
// the same homes.
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "support/bench_catalogue.h"
#include "support/bench_stats.h"

using vlbench::Quantile;
using vlbench::Ratios;
using vlbench::Spread;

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

struct Subject {
  const char* name;
  QString program;
  QString home;  // XDG folders of vlplay's runs; empty for the yardsticks
  std::vector<double> ms, firstPaintMs, rssMb;
};

struct Sample {
  double ms = -1;            // the last change of the window's picture
  double firstPaintMs = -1;  // the first picture that is not all black
  double rssMb = 0;          // resident memory at the last change
};

// A hash of the window's picture; 0 when it could not be read.
uint64_t PictureHash(xcb_connection_t* c, xcb_window_t w, uint16_t width, uint16_t height,
                     bool* black) {
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
  if (!image) return 0;
  const uint8_t* data = xcb_get_image_data(image);
  const int length = xcb_get_image_data_length(image);
  *black = std::all_of(data, data + length, [](uint8_t b) { return b == 0; });
  const uint64_t hash = std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(data), size_t(length)));
  free(image);
  return hash | 1;
}

double ResidentMb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').at(0).toDouble() / 1024;
  return 0;
}

// Starts the program, watches its first top-level window until its picture has
// not changed for quietMs and ends the process.
Sample TimeToCompleteFrame(const Subject& subject, int quietMs) {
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
  if (!subject.home.isEmpty())
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      env.insert(QString::fromLatin1(v),
                 subject.home + QLatin1Char('/') + QString::fromLatin1(v).toLower());
  p.setProcessEnvironment(env);
  const Clock::time_point start = Clock::now();
  p.start(subject.program, {});
  if (!p.waitForStarted(10000)) Fail("cannot start", subject.program);
  const qint64 pid = p.processId();
  auto since = [start](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
  };

  Sample sample;
  xcb_window_t window = XCB_NONE;
  uint16_t width = 0, height = 0;
  uint64_t last = 0;
  Clock::time_point changed = start;
  const Clock::time_point giveUp = start + std::chrono::seconds(60);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now > giveUp) break;
    if (sample.ms >= 0 && now - changed > std::chrono::milliseconds(quietMs)) break;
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
    if (window != XCB_NONE) {
      bool black = true;
      const uint64_t hash = PictureHash(c, window, width, height, &black);
      const Clock::time_point seen = Clock::now();
      if (hash != 0 && hash != last && !black) {
        last = hash;
        changed = seen;
        sample.ms = since(seen);
        sample.rssMb = ResidentMb(pid);
        if (sample.firstPaintMs < 0) sample.firstPaintMs = sample.ms;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  p.terminate();
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished(10000);
  }
  xcb_disconnect(c);
  if (sample.ms < 0) Fail("no painted window from", subject.program);
  return sample;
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

QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The fonts the programs find: how many faces, the Debian packages that hold them
// and the faces the texts' "Arial" comes out as.
void PrintFontSet() {
  const QStringList files =
      Run(QStringLiteral("fc-list"), {QStringLiteral("--format=%{file}\\n")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList packages;
  for (const QString& line : Run(QStringLiteral("dpkg-query"), QStringList{QStringLiteral("-S")} + files).split(QLatin1Char('\n'))) {
    for (const QString& p : line.section(QLatin1Char(':'), 0, 0).split(QLatin1Char(',')))
      if (!p.trimmed().isEmpty() && !packages.contains(p.trimmed())) packages << p.trimmed();
  }
  packages.sort();
  std::printf("font set: %lld faces (fc-list) from %s\n", qlonglong(files.size()),
              qPrintable(packages.join(QStringLiteral(", "))));
  std::printf("  Arial bold italic -> %s\n",
              qPrintable(Run(QStringLiteral("fc-match"), {QStringLiteral("Arial:bold:italic")})));
  std::printf("  Arial bold        -> %s\n",
              qPrintable(Run(QStringLiteral("fc-match"), {QStringLiteral("Arial:bold")})));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  auto option = [&args](const char* name, int fallback) {
    const int i = int(args.indexOf(QLatin1String(name)));
    return i > 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
  };
  // A child run that fills the catalogue of the home it was started in.
  if (const int n = option("--make-catalogue", 0); n > 0) {
    vlbench::MakeCatalogue({n, 124, 156, true});
    // No Windows runner: the start is timed, not the Wine prefix that a start on a
    // catalogue with installed Windows titles begins to make after its first paint.
    using namespace platform;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Playmoor\\Programs"), 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
        RegSetStringValue(key, QStringLiteral("WindowsRunner"), QString()) != ERROR_SUCCESS)
      return 1;
    RegCloseKey(key);
    return 0;
  }
  const int rounds = option("--rounds", 15);
  const int quietMs = option("--quiet-ms", 1500);
  const unsigned seed = unsigned(option("--seed", int(std::random_device{}())));
  const int compareAt = int(args.indexOf(QLatin1String("--compare")));
  const QString compare = compareAt > 0 && compareAt + 1 < args.size() ? args.at(compareAt + 1) : QString();

  QTemporaryDir root;
  // A runtime folder of its own: the single-instance name of other copies on the
  // machine is not seen.
  const QString runtime = root.path() + QStringLiteral("/runtime");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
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

  std::vector<Subject> subjects = {
      {"bare Qt window", QStringLiteral(VL_YARDSTICK_BARE), {}, {}, {}, {}},
      {"texts+pictures", QStringLiteral(VL_YARDSTICK_TEXT), {}, {}, {}, {}},
  };
  for (const int n : {1000, 10000, 50000}) {
    const QString home = root.path() + QStringLiteral("/home%1k").arg(n / 1000);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const QString dir = home + QLatin1Char('/') + QString::fromLatin1(v).toLower();
      QDir().mkpath(dir);
      env.insert(QString::fromLatin1(v), dir);
    }
    for (const auto& [program, arguments] :
         {std::pair{QStringLiteral(VL_VLSETUP), QStringList{QStringLiteral("--quiet")}},
          std::pair{QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--make-catalogue"), QString::number(n)}}}) {
      QProcess step;
      step.setProcessEnvironment(env);
      step.setProcessChannelMode(QProcess::ForwardedChannels);
      step.start(program, arguments);
      if (!step.waitForFinished(300000) || step.exitCode() != 0) Fail("cannot prepare", program);
    }
    static const char* const names[] = {"vlplay 1k", "vlplay 10k", "vlplay 50k"};
    static const char* const others[] = {"compare 1k", "compare 10k", "compare 50k"};
    const size_t k = n == 1000 ? 0 : n == 10000 ? 1 : 2;
    subjects.push_back({names[k], QStringLiteral(VL_VLPLAY), home, {}, {}, {}});
    if (!compare.isEmpty()) subjects.push_back({others[k], compare, home, {}, {}, {}});
  }
  if (!compare.isEmpty()) std::printf("compare: %s\n", qPrintable(compare));

  PrintFontSet();
  std::printf("cores: %d, rounds: %d, seed: %u, quiet after the last change: %d ms\n",
              int(std::thread::hardware_concurrency()), rounds, seed, quietMs);
  std::fflush(stdout);

  // One untimed start of each first: the disk cache holds every file afterwards.
  for (Subject& s : subjects) TimeToCompleteFrame(s, 300);
  std::mt19937 random(seed);
  std::vector<size_t> order(subjects.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), random);
    for (const size_t i : order) {
      const Sample s = TimeToCompleteFrame(subjects[i], quietMs);
      subjects[i].ms.push_back(s.ms);
      subjects[i].firstPaintMs.push_back(s.firstPaintMs);
      subjects[i].rssMb.push_back(s.rssMb);
    }
  }

  std::printf("\nmedian [25th 75th percentile] of %d interleaved starts\n", rounds);
  std::printf("%-15s %-24s %-24s %-22s\n", "", "complete frame ms", "first paint ms",
              "resident MB");
  for (const Subject& s : subjects)
    std::printf("%-15s %-24s %-24s %-22s\n", s.name, qPrintable(Spread(s.ms, 1)),
                qPrintable(Spread(s.firstPaintMs, 1)), qPrintable(Spread(s.rssMb, 1)));
  const Subject& bare = subjects[0];
  const Subject& text = subjects[1];
  std::printf("\nratios, round by round: median [25th 75th percentile]\n");
  std::printf("%-15s %-22s %-22s %-22s\n", "", "time / bare", "time / texts+pictures",
              "memory / texts+pictures");
  for (size_t i = 1; i < subjects.size(); ++i) {
    const Subject& s = subjects[i];
    std::printf("%-15s %-22s %-22s %-22s\n", s.name, qPrintable(Spread(Ratios(s.ms, bare.ms), 2)),
                i == 1 ? "" : qPrintable(Spread(Ratios(s.ms, text.ms), 2)),
                i == 1 ? "" : qPrintable(Spread(Ratios(s.rssMb, text.rssMb), 2)));
  }
  return 0;
}
