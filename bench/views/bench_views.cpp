// Paging the programs view on real catalogues of 100, 10k and 50k programs, every
// one with a picture file: a page flip reads the page's four programs and their
// pictures only, so its time does not grow with the category.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "catalogue/schema.h"
#include "catalogue/recordsets.h"
#include "catalogue/vlplaydoc.h"
#include "views/viewexec.h"
#include "platform/drivemap.h"
#include "support/bench_catalogue.h"
#include "support/bench_frame.h"
#include "viewbase/appframe.h"
#include "views/viewcontents.h"
#include "support/bench_env.h"

namespace {

vlbench::Frame g_frame;



// The catalogue of n programs in category 0; eight picture files shared round robin.
void MakeCatalogue(int n) { vlbench::MakeCatalogue({n}); }

// One page forward and back again, in the middle of the category.
void BM_PageFlip(benchmark::State& state) {
  const int n = int(state.range(0));
  MakeCatalogue(n);
  auto doc = std::make_unique<CVlplayDoc>();
  doc->SelectCategory(0);
  auto view = std::make_unique<CViewExec>(g_frame);
  view->resize(800, 400);
  if (!view->Create(doc.get())) std::abort();
  while (view->GetFirst() < n / 2) view->NextPage();
  for (auto _ : state) {
    view->NextPage();
    view->PrevPage();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

// Resident memory of the process, in kB (VmRSS of /proc/self/status).
long ResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// 10,000 page flips through a category of 50k programs: what the view keeps of the
// pages it showed before must not pile up. Counters: resident memory before and
// after (kB) and its growth in percent.
void BM_PageFlipMemory(benchmark::State& state) {
  const int n = 50000;
  MakeCatalogue(n);
  auto doc = std::make_unique<CVlplayDoc>();
  doc->SelectCategory(0);
  auto view = std::make_unique<CViewExec>(g_frame);
  view->resize(800, 400);
  if (!view->Create(doc.get())) std::abort();
  // A first round warms up the caches that do not grow with the pages seen.
  for (int i = 0; i < 200; ++i) view->NextPage();
  for (int i = 0; i < 200; ++i) view->PrevPage();
  const long before = ResidentKb();
  long after = before;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      if (view->GetFirst() + 4 >= n) {
        while (view->GetFirst() > 0) view->PrevPage();
      }
      view->NextPage();
    }
    after = ResidentKb();
  }
  state.counters["rss_before_kB"] = double(before);
  state.counters["rss_after_kB"] = double(after);
  state.counters["growth_pct"] = before > 0 ? 100.0 * double(after - before) / double(before) : -1;
}

// Opening the document as the program does at start, before any view exists: the
// catalogue and the programs recordset with its count; the file's check waits for
// the window (AfterStart), and the check itself is timed on its own. The rows
// written here lack the folded keys that the first open fills in; that open is
// left out.
void BM_OpenDocument(benchmark::State& state) {
  MakeCatalogue(int(state.range(0)));
  {
    CVlplayDoc first;
    if (!first.OnNewDocument()) std::abort();
  }
  for (auto _ : state) {
    CVlplayDoc doc(CVlplayDoc::CheckTiming::AfterStart);
    if (!doc.OnNewDocument()) std::abort();
    benchmark::DoNotOptimize(doc.GetProgramCount());
  }
}

// The open with the file's check at once (the catalogue's quick check reads every
// page), as a document opened outside the program's start does it.
void BM_OpenDocumentWithCheck(benchmark::State& state) {
  MakeCatalogue(int(state.range(0)));
  {
    CVlplayDoc first;
    if (!first.OnNewDocument()) std::abort();
  }
  for (auto _ : state) {
    CVlplayDoc doc;
    if (!doc.OnNewDocument()) std::abort();
    benchmark::DoNotOptimize(doc.GetProgramCount());
  }
}

// The start screen made from scratch: four cards and their collages.
void BM_StartScreen(benchmark::State& state) {
  MakeCatalogue(int(state.range(0)));
  auto doc = std::make_unique<CVlplayDoc>();
  for (auto _ : state) {
    CViewContents view(g_frame);
    if (!view.Create(doc.get())) std::abort();
  }
}

}  // namespace

BENCHMARK(BM_PageFlip)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageFlipMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocumentWithCheck)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreen)->Arg(100)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QTemporaryDir root;
  vlbench::UsePrivateHomes(root);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
