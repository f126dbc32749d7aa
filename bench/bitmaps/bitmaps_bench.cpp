// Our blits and loader against Qt's BMP reader and QPainter on the same work:
//   - tiling the light texture (646 x 121) over 1920 x 1080,
//   - stretching a 124 x 156 picture to 248 x 312,
//   - loading 100 small 8-bit BMP files.
// After the runs the ratios (ours / Qt's, lower is faster) are printed.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "tessel41/dib.h"
#include "tessel41/module.h"
#include "tessel41/theme.h"

namespace {

QImage QtImageOf(UINT module_bitmap) {
  const platform::ResourceBytes r = tessel41::Module().FindResource("bitmap", module_bitmap);
  return QImage::fromData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(r.data), qsizetype(r.size)), "BMP");
}

void BM_Tile_CDIB(benchmark::State& state) {
  QImage target(1920, 1080, QImage::Format_RGB32);
  CDIB* light = QelGetLightDIB();
  for (auto _ : state) {
    QPainter p(&target);
    light->BitBltTile(&p, QRect(0, 0, 1920, 1080));
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Tile_CDIB)->Unit(benchmark::kMicrosecond);

void BM_Tile_Qt(benchmark::State& state) {
  QImage target(1920, 1080, QImage::Format_RGB32);
  const QImage light = QtImageOf(131);  // Qt reads the 8-bit file into an indexed image
  for (auto _ : state) {
    QPainter p(&target);
    for (int x = 0; x < 1920; x += light.width())
      for (int y = 0; y < 1080; y += light.height()) p.drawImage(QPoint(x, y), light);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Tile_Qt)->Unit(benchmark::kMicrosecond);

CDIB& Picture() {
  static CDIB dib = [] {
    CDIB d;
    d.Create(124, 156);
    for (int y = 0; y < 156; ++y)
      for (int x = 0; x < 124; ++x) *d.GetPixelAddress(x, y) = BYTE((x * 7 + y * 3) & 0xFF);
    return CDIB(d);
  }();
  return dib;
}

QByteArray BmpBytes(int w, int h, int seed) {
  CDIB d;
  d.Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *d.GetPixelAddress(x, y) = BYTE((x * seed + y) & 0xFF);
  const int stride = d.GetStride();
  QByteArray out;
  auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  };
  const std::uint32_t off = 14 + 40 + 1024;
  out.append("BM");
  u32(off + std::uint32_t(stride * h));
  u16(0);
  u16(0);
  u32(off);
  out.append(reinterpret_cast<const char*>(d.GetBitmapInfoAddress()), 40 + 1024);
  out.append(reinterpret_cast<const char*>(d.GetBitsAddress()), stride * h);
  return out;
}

void BM_Stretch_CDIB(benchmark::State& state) {
  QImage target(248, 312, QImage::Format_RGB32);
  CDIB& pic = Picture();
  for (auto _ : state) {
    QPainter p(&target);
    pic.StretchDraw(&p, 0, 0, 248, 312, 0, 0, 124, 156, SRCCOPY);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Stretch_CDIB)->Unit(benchmark::kMicrosecond);

void BM_Stretch_Qt(benchmark::State& state) {
  QImage target(248, 312, QImage::Format_RGB32);
  const QImage pic = QImage::fromData(BmpBytes(124, 156, 7), "BMP");
  for (auto _ : state) {
    QPainter p(&target);
    p.drawImage(QRect(0, 0, 248, 312), pic);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Stretch_Qt)->Unit(benchmark::kMicrosecond);

QTemporaryDir& Files() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    for (int i = 0; i < 100; ++i) {
      QFile f(dir.filePath(QStringLiteral("%1.bmp").arg(i)));
      f.open(QIODevice::WriteOnly);
      f.write(BmpBytes(32 + i % 16, 24 + i % 8, i + 1));
    }
  }
  return dir;
}

void BM_Load100_CDIB(benchmark::State& state) {
  QTemporaryDir& dir = Files();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      QFile f(dir.filePath(QStringLiteral("%1.bmp").arg(i)));
      f.open(QIODevice::ReadOnly);
      CDIB dib;
      benchmark::DoNotOptimize(dib.Load(&f));
    }
  }
}
BENCHMARK(BM_Load100_CDIB)->Unit(benchmark::kMicrosecond);

void BM_Load100_Qt(benchmark::State& state) {
  QTemporaryDir& dir = Files();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      QImage img(dir.filePath(QStringLiteral("%1.bmp").arg(i)), "BMP");
      benchmark::DoNotOptimize(img.bits());
    }
  }
}
BENCHMARK(BM_Load100_Qt)->Unit(benchmark::kMicrosecond);

// Keeps each run's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratio ours / Qt (lower is faster):\n");
  for (const char* name : {"Tile", "Stretch", "Load100"}) {
    const auto ours = reporter.times.find(std::string("BM_") + name + "_CDIB");
    const auto qt = reporter.times.find(std::string("BM_") + name + "_Qt");
    if (ours != reporter.times.end() && qt != reporter.times.end() && qt->second > 0)
      std::printf("  %-8s %.2f  (%.1f us vs %.1f us)\n", name, ours->second / qt->second,
                  ours->second, qt->second);
  }
  benchmark::Shutdown();
  return 0;
}
