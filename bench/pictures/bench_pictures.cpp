// A page of four program cards drawn at the television's 2x scale: with 1000x1500
// PNG box art beside the catalogue's own 124x156 8-bit bitmaps. The first view
// decodes the pictures (the kept ones forgotten first); the page flip goes to the
// next four titles and back, as the programs view does. The program prints the
// PNG / BMP ratio of both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "support/bench_catalogue.h"
#include "support/bench_frame.h"
#include "tessel41/dib.h"
#include "viewbase/gameexec.h"
#include "viewbase/pictureimage.h"
#include "support/bench_env.h"

namespace {

vlbench::Frame g_frame;

// Programs 0 to 7 with the bitmaps, 8 to 15 with their own PNG box art.
void MakeCatalogue() {
  vlbench::MakeCatalogue({16, 124, 156, false, 0});
  const QString path = platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName));
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  // Only the rows of titles 8 to 15 are pointed at new files, so titles 0 to 7 keep their bitmaps.
  // The hue offset of 40 per title makes each picture different: the top band of title 8 has hue
  // 320, that of title 9 wraps to 0.
  for (int i = 8; i < 16; ++i) {
    QImage art(1000, 1500, QImage::Format_RGB32);
    QPainter p(&art);
    for (int y = 0; y < 1500; y += 30) p.fillRect(0, y, 1000, 30, QColor::fromHsv((y + 40 * i) % 360, 180, 220));
    p.end();
    const QString dos = QStringLiteral("C:\\PICS\\BOX%1.png").arg(i);
    art.save(platform::DosToHostPath(dos));
    // The number is padded to six digits to match the stored titles: 8 becomes 'Title 000008'.
    const QByteArray sql = QStringLiteral("UPDATE [Execute] SET [Bitmap] = '%1' WHERE [Title] = 'Title %2'")
                               .arg(dos)
                               .arg(i, 6, 10, QLatin1Char('0'))
                               .toUtf8();
    vlbench::Exec(db, sql.constData());
  }
  sqlite3_close(db);
}

// Members are destroyed in reverse order, so the cards go before the parent and the background
// whose addresses they were given. Keep both declared above the cards.
struct Page {
  CDIB background;
  QWidget parent;
  std::vector<std::unique_ptr<CGameExec>> cards;
  // Four cards, 148 apart, make 592x280 logical units, which is 1184x560 pixels.
  QImage screen{QSize(4 * 148, 280) * 2, QImage::Format_RGB32};

  Page(CVlplayDoc* doc, int first) {
    if (!background.Load(&vlplay::Module(), IDB_PANEL)) std::abort();
    // Painting stays in logical units: the fourth card, at x 444, lands on pixel 888.
    screen.setDevicePixelRatio(2);
    for (int i = 0; i < 4; ++i) {
      const int index = first + i;
      auto card = std::make_unique<CGameExec>(index, doc->GetProgramTitle(index), doc->GetProgramBitmap(index),
                                              IDB_KEY_RED, doc, g_frame, &background, CGameExec::kProgramMode);
      if (!card->Create(&parent, index)) std::abort();
      card->move(148 * i, 0);
      card->show();
      cards.push_back(std::move(card));
    }
  }
  void Draw() {
    QPainter painter(&screen);
    // The parent is never shown; render paints each card straight into the image, within the timed
    // call.
    for (auto& card : cards) card->render(&painter, card->pos());
  }
  void Show(int first) {
    for (int i = 0; i < 4; ++i) cards[std::size_t(i)]->Reload(first + i, TRUE);
    Draw();
  }
};

CVlplayDoc* Doc() {
  // Built on the first call and shared by both benchmarks. The catalogue must be complete before
  // the document is constructed, and main must have set the private homes by then.
  static std::unique_ptr<CVlplayDoc> doc = [] {
    MakeCatalogue();
    auto d = std::make_unique<CVlplayDoc>();
    d->SelectCategory(0);
    return d;
  }();
  return doc.get();
}

// range(0): the first title of the page (0: bitmaps, 8: PNG box art).
void BM_FirstView(benchmark::State& state) {
  CVlplayDoc* doc = Doc();
  for (auto _ : state) {
    // Forgetting inside the loop makes every iteration decode again; building and destroying the
    // four cards is timed too.
    vlplay::ForgetPictures();
    Page page(doc, int(state.range(0)));
    page.Draw();
  }
}

void BM_PageFlip(benchmark::State& state) {
  CVlplayDoc* doc = Doc();
  const int first = int(state.range(0));
  // Built and drawn outside the loop, so creating the cards is not timed. Nothing is forgotten
  // between flips.
  Page page(doc, first);
  page.Draw();
  for (auto _ : state) {
    page.Show(first + 4);
    page.Show(first);
  }
  // One iteration flips twice, so the item rate counts single flips while the reported time covers
  // both.
  state.SetItemsProcessed(state.iterations() * 2);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Keyed by name and argument, such as "BM_FirstView/8"; main looks the pairs up after the run.
  std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(BM_FirstView)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFlip)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QTemporaryDir root;
  vlbench::UsePrivateHomes(root);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_FirstView", "BM_PageFlip"}) {
    const auto bmp = reporter.times.find(std::string(name) + "/0");
    const auto png = reporter.times.find(std::string(name) + "/8");
    // A benchmark filter can leave either half of a pair out; then no ratio is printed. With 40 ms
    // for PNG and 16 ms for BMP it prints 2.50.
    if (bmp != reporter.times.end() && png != reporter.times.end() && bmp->second > 0)
      std::printf("%s PNG 1000x1500 / BMP 124x156 at 2x: %.2f\n", name, png->second / bmp->second);
  }
  benchmark::Shutdown();
  return 0;
}
