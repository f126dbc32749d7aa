// The all-titles view on real catalogues of 1k and 50k programs, every one with a
// picture file: opening the view (tabs, grid and its first page) and flipping a page
// forward and back in the middle of the category, the grid painted each time. Only
// the cells on screen are read, so neither grows with the category; the program
// prints the 50k / 1k ratio of both (the goals: at most 1.2 for the opening, 1.05 for
// the flip). Unless told otherwise
// the sizes run 9 times each in a random order, so that a machine that slows down for
// a while weighs on both alike; the ratio is the median of the repetitions' ratios
// with the 25th and 75th percentile.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"
#include "support/bench_catalogue.h"
#include "support/bench_frame.h"
#include "views/titlegrid.h"
#include "views/viewall.h"
#include "support/bench_stats.h"
#include "support/bench_env.h"

using vlbench::Quantile;

namespace {

vlbench::Frame g_frame;



// n programs in category 0, a third of them not installed, small pictures; made once
// per size.
void MakeCatalogue(int n) {
  static int made = -1;
  if (made == n) return;
  made = n;
  const QString folder =
      QFileInfo(platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName))).absolutePath();
  for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + "/" + f);
  vlbench::MakeCatalogue({n, 64, 80, false, 3});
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
    CViewAll view(g_frame);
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
  auto view = std::make_unique<CViewAll>(g_frame);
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

// The console report, keeping the time per iteration of every repetition for the
// ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times;
};

}  // namespace

BENCHMARK(BM_OpenView)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFlip)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QTemporaryDir root;
  vlbench::UsePrivateHomes(root);
  QApplication app(argc, argv);
  // Interleaved repetitions unless the command line asks for something else.
  std::vector<char*> args(argv, argv + argc);
  auto given = [&](const char* flag) {
    return std::any_of(args.begin(), args.end(),
                       [flag](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
  };
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (!given("--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [name, goal] : {std::pair{"BM_OpenView", 1.2}, std::pair{"BM_PageFlip", 1.05}}) {
    const auto small = reporter.times.find(std::string(name) + "/1000");
    const auto large = reporter.times.find(std::string(name) + "/50000");
    if (small == reporter.times.end() || large == reporter.times.end()) continue;
    // Repetition by repetition: the k-th run of one size beside the k-th of the other.
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(small->second.size(), large->second.size()); ++i)
      if (small->second[i] > 0) ratios.push_back(large->second[i] / small->second[i]);
    if (ratios.empty()) continue;
    std::printf("%s 50k / 1k: %.2f [%.2f %.2f] over %zu repetitions (goal <= %.2f)\n", name,
                Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75),
                ratios.size(), goal);
  }
  benchmark::Shutdown();
  return 0;
}
