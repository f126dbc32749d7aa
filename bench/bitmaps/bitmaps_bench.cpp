// Our blits and loader against Qt's BMP reader and QPainter doing the same work:
//   - Tile: the light texture (646 x 121) over 1920 x 1080,
//   - Stretch: a 124 x 156 picture to 248 x 312,
//   - Disc: a 15 x 15 coloured disc through its mask (two raster-op blits),
//   - Load8 / Load24 / LoadRle8: 100 small BMP files of each kind read and decoded.
// Equal work on both sides: every draw starts from a picture already decoded to the
// same RGB32 format and kept (our CDIB keeps its drawing image; the Qt side converts
// once, before the loop), and every load reads the file and decodes it to RGB32.
// After the runs the ratios of CPU times (ours / Qt's, lower is faster) are printed:
// CPU time, as the machine may be shared with other work.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "tessel41/dib.h"
#include "tessel41/module.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

namespace {

QImage QtRgb32Of(const QByteArray& bmp) {
  return QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
}

QByteArray ResourceBytes(UINT id) {
  const platform::ResourceBytes r = tessel41::Module().FindResource("bitmap", id);
  return QByteArray(reinterpret_cast<const char*>(r.data), qsizetype(r.size));
}

void U16(QByteArray& out, int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void U32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// A BMP file: 40-byte header, `colours` table entries (grey), the given pixel data.
QByteArray BmpFile(int w, int h, int bits, std::uint32_t compression, int colours,
                   const QByteArray& data) {
  QByteArray out("BM");
  const std::uint32_t off = 14 + 40 + std::uint32_t(colours) * 4;
  U32(out, off + std::uint32_t(data.size()));
  U16(out, 0);
  U16(out, 0);
  U32(out, off);
  U32(out, 40);
  U32(out, std::uint32_t(w));
  U32(out, std::uint32_t(h));
  U16(out, 1);
  U16(out, bits);
  U32(out, compression);
  U32(out, std::uint32_t(data.size()));
  U32(out, 0);
  U32(out, 0);
  U32(out, bits <= 8 ? std::uint32_t(colours) : 0);
  U32(out, 0);
  for (int i = 0; i < colours; ++i) {
    const char v = char(i * 255 / std::max(colours - 1, 1));
    out.append(v).append(v).append(v).append('\0');
  }
  return out + data;
}

QByteArray Rows8(int w, int h, int seed) {
  const int stride = (w + 3) / 4 * 4;
  QByteArray d(stride * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d[y * stride + x] = char((x * seed + y) & 0xFF);
  return d;
}

QByteArray Rows24(int w, int h, int seed) {
  const int stride = (w * 3 + 3) / 4 * 4;
  QByteArray d(stride * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) d[y * stride + 3 * x + c] = char((x * seed + y * (c + 1)) & 0xFF);
  return d;
}

// Picture-like RLE8: runs of 1 to 8 pixels per row, each row closed by an end of line.
QByteArray Rle8(int w, int h, int seed) {
  QByteArray d;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      const int n = std::min(w - x, 1 + (x * seed + y) % 8);
      d.append(char(n)).append(char((x + y * seed) & 0xFF));
      x += n;
    }
    d.append('\0').append('\0');
  }
  d.append('\0').append('\1');
  return d;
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
  const QImage light = QtRgb32Of(ResourceBytes(131));
  for (auto _ : state) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int x = 0; x < 1920; x += light.width())
      for (int y = 0; y < 1080; y += light.height()) p.drawImage(QPoint(x, y), light);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Tile_Qt)->Unit(benchmark::kMicrosecond);

QByteArray PictureFile() { return BmpFile(124, 156, 8, BI_RGB, 256, Rows8(124, 156, 7)); }

void BM_Stretch_CDIB(benchmark::State& state) {
  QImage target(248, 312, QImage::Format_RGB32);
  CDIB pic;
  QByteArray bytes = PictureFile();
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  pic.Load(&buf);
  for (auto _ : state) {
    QPainter p(&target);
    pic.StretchDraw(&p, 0, 0, 248, 312, 0, 0, 124, 156, SRCCOPY);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Stretch_CDIB)->Unit(benchmark::kMicrosecond);

void BM_Stretch_Qt(benchmark::State& state) {
  QImage target(248, 312, QImage::Format_RGB32);
  const QImage pic = QtRgb32Of(PictureFile());
  for (auto _ : state) {
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(0, 0, 248, 312), pic);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Stretch_Qt)->Unit(benchmark::kMicrosecond);

// 40 discs in a row over a textured background, as a dialog's buttons draw them.
void BM_Disc_CDIB(benchmark::State& state) {
  QImage target(640, 20, QImage::Format_RGB32);
  target.fill(qRgb(222, 198, 148));
  CStaticBitmap* disc = QelGetRedNipple();
  for (auto _ : state) {
    QPainter p(&target);
    for (int i = 0; i < 40; ++i) disc->Draw(QPoint(i * 16, 2), &p);
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Disc_CDIB)->Unit(benchmark::kMicrosecond);

void BM_Disc_Qt(benchmark::State& state) {
  QImage target(640, 20, QImage::Format_RGB32);
  target.fill(qRgb(222, 198, 148));
  const QImage mask = QtRgb32Of(ResourceBytes(137));
  const QImage image = QtRgb32Of(ResourceBytes(138));
  for (auto _ : state) {
    QPainter p(&target);
    for (int i = 0; i < 40; ++i) {
      p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      p.drawImage(QPoint(i * 16, 2), mask);
      p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      p.drawImage(QPoint(i * 16, 2), image);
    }
  }
  benchmark::DoNotOptimize(target.bits());
}
BENCHMARK(BM_Disc_Qt)->Unit(benchmark::kMicrosecond);

// 100 files of each kind in a temporary folder, 32..47 x 24..31 pixels.
enum Kind { k8, k24, kRle8 };
QString FileOf(Kind kind, int i) {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    for (int k = 0; k < 3; ++k)
      for (int n = 0; n < 100; ++n) {
        const int w = 32 + n % 16, h = 24 + n % 8;
        QFile f(dir.filePath(QStringLiteral("%1-%2.bmp").arg(k).arg(n)));
        f.open(QIODevice::WriteOnly);
        f.write(k == k8    ? BmpFile(w, h, 8, BI_RGB, 256, Rows8(w, h, n + 1))
                : k == k24 ? BmpFile(w, h, 24, BI_RGB, 0, Rows24(w, h, n + 1))
                           : BmpFile(w, h, 8, BI_RLE8, 256, Rle8(w, h, n + 1)));
      }
  }
  return dir.filePath(QStringLiteral("%1-%2.bmp").arg(int(kind)).arg(i));
}

void LoadOurs(benchmark::State& state, Kind kind) {
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      QFile f(FileOf(kind, i));
      f.open(QIODevice::ReadOnly);
      CDIB dib;
      if (!dib.Load(&f) || dib.GetImage().isNull()) state.SkipWithError("not loaded");
      benchmark::DoNotOptimize(dib.GetImage().constBits());
    }
  }
}

void LoadQt(benchmark::State& state, Kind kind) {
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const QImage img = QImage(FileOf(kind, i), "BMP").convertToFormat(QImage::Format_RGB32);
      if (img.isNull()) state.SkipWithError("not loaded");
      benchmark::DoNotOptimize(img.constBits());
    }
  }
}

void BM_Load8_CDIB(benchmark::State& s) { LoadOurs(s, k8); }
void BM_Load8_Qt(benchmark::State& s) { LoadQt(s, k8); }
void BM_Load24_CDIB(benchmark::State& s) { LoadOurs(s, k24); }
void BM_Load24_Qt(benchmark::State& s) { LoadQt(s, k24); }
void BM_LoadRle8_CDIB(benchmark::State& s) { LoadOurs(s, kRle8); }
void BM_LoadRle8_Qt(benchmark::State& s) { LoadQt(s, kRle8); }
BENCHMARK(BM_Load8_CDIB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load8_Qt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load24_CDIB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load24_Qt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadRle8_CDIB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadRle8_Qt)->Unit(benchmark::kMicrosecond);

// Keeps each run's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        times[r.benchmark_name()] = r.GetAdjustedCPUTime();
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
  std::printf("\nratio ours / Qt in CPU time (lower is faster):\n");
  for (const char* name : {"Tile", "Stretch", "Disc", "Load8", "Load24", "LoadRle8"}) {
    const auto ours = reporter.times.find(std::string("BM_") + name + "_CDIB");
    const auto qt = reporter.times.find(std::string("BM_") + name + "_Qt");
    if (ours != reporter.times.end() && qt != reporter.times.end() && qt->second > 0)
      std::printf("  %-9s %.2f  (%.1f us vs %.1f us)\n", name, ours->second / qt->second,
                  ours->second, qt->second);
  }
  benchmark::Shutdown();
  return 0;
}
