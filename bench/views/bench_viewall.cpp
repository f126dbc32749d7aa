// The all-titles view on real catalogues of 1k and 50k programs, every one with a
// picture file: opening the view (tabs, grid and its first page) and flipping a page
// forward and back in the middle of the category, the grid painted each time. Only
// the cells on screen are read, so neither grows with the category; the program
// prints the 50k / 1k ratio of both (the goal is at most 1.2).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "views/titlegrid.h"
#include "views/viewall.h"

namespace {

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// An 8-bit 64 x 80 picture at a DOS path.
void WritePicture(const QString& dos) {
  const QString host = platform::DosToHostPath(dos);
  QDir().mkpath(QFileInfo(host).absolutePath());
  const int w = 64, h = 80, stride = 64, off = 14 + 40 + 4 * 256;
  QByteArray bmp;
  auto put = [&bmp](quint32 v, int n) {
    for (int i = 0; i < n; ++i) bmp.append(char((v >> (8 * i)) & 0xff));
  };
  bmp.append("BM");
  put(off + stride * h, 4); put(0, 4); put(off, 4);
  put(40, 4); put(w, 4); put(h, 4); put(1, 2); put(8, 2); put(0, 4); put(stride * h, 4);
  put(0, 4); put(0, 4); put(256, 4); put(0, 4);
  for (int i = 0; i < 256; ++i) put(quint32(i * 0x010101), 4);
  for (int i = 0; i < stride * h; ++i) bmp.append(char(i % 251));
  QFile file(host);
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  file.write(bmp);
}

// n programs in category 0, eight picture files shared round robin; made once per size.
void MakeCatalogue(int n) {
  static int made = -1;
  if (made == n) return;
  made = n;
  const QString path = platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName));
  QDir().mkpath(QFileInfo(path).absolutePath());
  for (const QString& f : QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files))
    QFile::remove(QFileInfo(path).absolutePath() + "/" + f);
  catalogue::CreateDatabaseFile(path, catalogue::CatalogueSchemaSql());
  for (int i = 0; i < 8; ++i) WritePicture(QStringLiteral("C:\\PICS\\P%1.bmp").arg(i));
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  Exec(db, "BEGIN");
  Exec(db, "INSERT INTO [Contents] VALUES (0,'Games',''),(1,'Learning',''),(2,'Family',''),(3,'Tools','')");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO [Execute] ([Title],[Publisher],[Category],[Installed],[Bitmap]) "
                     "VALUES (?,'Pub',0,?,?)",
                     -1, &s, nullptr);
  for (int i = 0; i < n; ++i) {
    const QByteArray title = QStringLiteral("Title %1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    const QByteArray bmp = QStringLiteral("C:\\PICS\\P%1.bmp").arg(i % 8).toUtf8();
    sqlite3_bind_text(s, 1, title.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, i % 3 != 0);
    sqlite3_bind_text(s, 3, bmp.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Exec(db, "UPDATE [Execute] SET [User Order] = [Unique]");
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void Paint(QWidget* widget) {
  static QImage image(1024, 768, QImage::Format_RGB32);
  QPainter painter(&image);
  widget->render(&painter);
}

// The view made and its first page painted, on an open catalogue.
void BM_OpenView(benchmark::State& state) {
  MakeCatalogue(int(state.range(0)));
  auto doc = std::make_unique<CVlplayDoc>();
  doc->SelectCategory(0);
  for (auto _ : state) {
    CViewAll view;
    view.resize(760, 480);
    if (!view.Create(doc.get())) std::abort();
    view.OnActivateView();
    Paint(&view);
  }
}

// One page forward and back again in the middle of the category, painted each time.
void BM_PageFlip(benchmark::State& state) {
  const int n = int(state.range(0));
  MakeCatalogue(n);
  auto doc = std::make_unique<CVlplayDoc>();
  doc->SelectCategory(0);
  auto view = std::make_unique<CViewAll>();
  view->resize(760, 480);
  if (!view->Create(doc.get())) std::abort();
  CTitleGrid* grid = view->GetGrid();
  grid->SetTop(n / 2);
  for (auto _ : state) {
    view->NextPage();
    Paint(grid);
    view->PrevPage();
    Paint(grid);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

// The console report, keeping the time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(BM_OpenView)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFlip)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QTemporaryDir root;
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_OpenView", "BM_PageFlip"}) {
    const auto small = reporter.times.find(std::string(name) + "/1000");
    const auto large = reporter.times.find(std::string(name) + "/50000");
    if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
      std::printf("%s 50k / 1k: %.2f (goal <= 1.2)\n", name, large->second / small->second);
  }
  benchmark::Shutdown();
  return 0;
}
