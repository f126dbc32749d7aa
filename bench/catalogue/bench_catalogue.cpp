// Catalogue speed on real files: opening and selecting a category (and reading
// the first page of four), flipping pages and jumping to a far page, reading the
// last page of titles, moving a program, and the update merge beside a plain
// prepared upsert of the same rows in one transaction (its floor), at 1k, 10k and
// 50k programs. The merge is timed from the open document (the document's own
// open, with its check and good copy of the catalogue, is BM_OpenAndSelectCategory);
// without a user interface, questions are answered No.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>

#include "catalogue/dataexecute.h"
#include "catalogue/schema.h"
#include "catalogue/vlplaydoc.h"
#include "platform/drivemap.h"

namespace {

QString CatalogueHost() { return platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName)); }
QString UpdateHost() { return platform::DosToHostPath(QString::fromLatin1(kUpdateDbName)); }

QString g_templates;  // folder of the prepared files

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void Exec(sqlite3* db, const char* sql) {
  Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

// Writes n programs: title "Title <i>", publishers in 16 groups, in `category`;
// every row from `from` to `to` (exclusive), installed when i % 4 == 0 if asked.
void Fill(const QString& path, const QString& schema, int from, int to, int category,
          bool someInstalled) {
  catalogue::CreateDatabaseFile(path, schema);
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  Exec(db, "BEGIN");
  if (schema.contains(QLatin1String("[Contents]")))
    Exec(db, "INSERT INTO [Contents] VALUES (0,'A',''),(1,'B',''),(2,'C',''),(3,'D','')");
  sqlite3_stmt* s = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO [Execute] ([Title],[Publisher],[Category],[Installed],"
                           "[Bitmap],[Exec Path],[Install Program],[Install Media]) "
                           "VALUES (?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr),
        db);
  for (int i = from; i < to; ++i) {
    const QByteArray title = QStringLiteral("Title %1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    const QByteArray pub = QStringLiteral("Publisher %1").arg(i % 16).toUtf8();
    const QByteArray bmp = QStringLiteral("C:\\PICS\\P%1.bmp").arg(i).toUtf8();
    const QByteArray exe = QStringLiteral("C:\\GAMES\\G%1\\GAME.EXE").arg(i).toUtf8();
    sqlite3_bind_text(s, 1, title.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, pub.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, category);
    sqlite3_bind_int(s, 4, someInstalled && i % 4 == 0);
    sqlite3_bind_text(s, 5, bmp.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 6, exe.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 7, "D:\\SETUP.EXE", -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 8, i % 3);
    Check(sqlite3_step(s), db);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Exec(db, "UPDATE [Execute] SET [User Order] = [Unique]");
  // The titles are ASCII, so lower() is their folded form: the file is as the
  // program would have written it.
  if (schema.contains(QLatin1String("[TitleKey]")))
    Exec(db,
         "UPDATE [Execute] SET [TitleKey] = lower([Title]), [PublisherKey] = lower([Publisher])");
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// The catalogue of n programs in category 1, and for the merge an update file of n
// rows: the first half known to the catalogue (a quarter of them installed), the
// second half new.
QString Template(const char* kind, int n) {
  const QString path = QStringLiteral("%1/%2-%3.mdb").arg(g_templates, QLatin1String(kind)).arg(n);
  if (QFileInfo::exists(path)) return path;
  if (QLatin1String(kind) == QLatin1String("catalogue"))
    Fill(path, catalogue::CatalogueSchemaSql(), 0, n, 1, false);
  else if (QLatin1String(kind) == QLatin1String("merge-catalogue"))
    Fill(path, catalogue::CatalogueSchemaSql(), 0, n / 2, 1, true);
  else
    Fill(path, catalogue::UpdateFileSchemaSql(), 0, n, 0, false);
  return path;
}

void Place(const QString& from, const QString& to) {
  QFile::remove(to);
  QFile::remove(to + QStringLiteral("-journal"));
  if (!QFile::copy(from, to)) std::abort();
}

void BM_OpenAndSelectCategory(benchmark::State& state) {
  Place(Template("catalogue", static_cast<int>(state.range(0))), CatalogueHost());
  for (auto _ : state) {
    CVlplayDoc doc;
    doc.SelectCategory(1);
    benchmark::DoNotOptimize(doc.GetProgramCount());
  }
}

// Start-up as the programs view sees it: open, select the category, show its first
// page of four.
void BM_OpenSelectReadFirstPage(benchmark::State& state) {
  Place(Template("catalogue", static_cast<int>(state.range(0))), CatalogueHost());
  for (auto _ : state) {
    CVlplayDoc doc;
    doc.SelectCategory(1);
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(doc.GetProgramTitle(i));
  }
}

// One page flip: the next four programs after the page shown, from the middle of
// the category on (back to the middle, untimed, after requerying at the end).
void BM_PageFlip(benchmark::State& state) {
  Place(Template("catalogue", static_cast<int>(state.range(0))), CatalogueHost());
  CVlplayDoc doc;
  doc.SelectCategory(1);
  const int count = doc.GetProgramCount();
  int page = count / 2;
  for (int i = page; i < page + 4; ++i) benchmark::DoNotOptimize(doc.GetProgramTitle(i));
  for (auto _ : state) {
    page += 4;
    if (page + 4 > count) {
      state.PauseTiming();
      doc.Refresh();
      page = count / 2;
      for (int i = page; i < page + 4; ++i) benchmark::DoNotOptimize(doc.GetProgramTitle(i));
      page += 4;
      state.ResumeTiming();
    }
    for (int i = page; i < page + 4; ++i) benchmark::DoNotOptimize(doc.GetProgramTitle(i));
  }
  state.SetItemsProcessed(state.iterations() * 4);
}

// A jump straight after a requery: the last page of the category, as when the
// view shows a program found far down.
void BM_RequeryAndJumpToLastPage(benchmark::State& state) {
  Place(Template("catalogue", static_cast<int>(state.range(0))), CatalogueHost());
  CVlplayDoc doc;
  doc.SelectCategory(1);
  const int count = doc.GetProgramCount();
  for (auto _ : state) {
    doc.Refresh();
    for (int i = count - 4; i < count; ++i) benchmark::DoNotOptimize(doc.GetProgramTitle(i));
  }
}

// Per program: the views read a page of four titles at a time.
void BM_ReadLastPageTitles(benchmark::State& state) {
  Place(Template("catalogue", static_cast<int>(state.range(0))), CatalogueHost());
  CVlplayDoc doc;
  doc.SelectCategory(1);
  const int count = doc.GetProgramCount();
  for (auto _ : state) {
    for (int i = count - 4; i < count; ++i) benchmark::DoNotOptimize(doc.GetProgramTitle(i));
  }
  state.SetItemsProcessed(state.iterations() * 4);
}

void BM_MoveProgram(benchmark::State& state) {
  Place(Template("catalogue", static_cast<int>(state.range(0))), CatalogueHost());
  CVlplayDoc doc;
  doc.SelectCategory(1);
  const int count = doc.GetProgramCount();
  for (auto _ : state) {
    // The last program in front of the first, as a drag in the title grid does.
    doc.MoveProgram(0, count - 1);
    doc.Refresh();
  }
}

// The floor: the same merge as plain prepared statements in one transaction.
void UpsertFloor() {
  sqlite3* cat = nullptr;
  sqlite3* upd = nullptr;
  sqlite3_open_v2(CatalogueHost().toUtf8().constData(), &cat, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_open_v2(UpdateHost().toUtf8().constData(), &upd, SQLITE_OPEN_READWRITE, nullptr);
  static const char* const kCols =
      "[Title],[Publisher],[Bitmap],[Exec Path],[CD Title],[Command Line],[DOS Config],"
      "[DOS Exec],[CD Check Path],[CD Autodetect],[Default Start],[Working Directory],[DOS Game],"
      "[Install Location],[Install Program],[Install Readme],[Install Media]";
  // The catalogue compares titles and publishers on their folded keys when it has
  // them: the floor finds and writes them too.
  bool keyed = false;
  {
    sqlite3_stmt* k = nullptr;
    sqlite3_prepare_v2(cat,
                       "SELECT count(*) FROM pragma_table_info('Execute') WHERE name = 'TitleKey'",
                       -1, &k, nullptr);
    keyed = sqlite3_step(k) == SQLITE_ROW && sqlite3_column_int(k, 0) > 0;
    sqlite3_finalize(k);
  }
  sqlite3_stmt *read, *find, *insert, *number, *update;
  Check(sqlite3_prepare_v2(
            upd, (QByteArray("SELECT ") + kCols + " FROM [Execute] ORDER BY rowid").constData(), -1,
            &read, nullptr),
        upd);
  Check(sqlite3_prepare_v2(cat,
                           keyed ? "SELECT rowid, [Installed] FROM [Execute] WHERE [TitleKey] = "
                                   "lower(?) AND [PublisherKey] = lower(?) ORDER BY rowid LIMIT 1"
                                 : "SELECT rowid, [Installed] FROM [Execute] WHERE [Title] = ? AND "
                                   "[Publisher] = ? ORDER BY rowid LIMIT 1",
                           -1, &find, nullptr),
        cat);
  Check(sqlite3_prepare_v2(cat,
                           (QByteArray("INSERT INTO [Execute] (") + kCols +
                            ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                               .constData(),
                           -1, &insert, nullptr),
        cat);
  Check(sqlite3_prepare_v2(
            cat,
            keyed ? "UPDATE [Execute] SET [User Order] = rowid, [TitleKey] = "
                    "lower([Title]), [PublisherKey] = lower([Publisher]) WHERE rowid = ?"
                  : "UPDATE [Execute] SET [User Order] = rowid WHERE rowid = ?",
            -1, &number, nullptr),
        cat);
  QByteArray set = "UPDATE [Execute] SET ";
  const QList<QByteArray> names = QByteArray(kCols).split(',');
  for (int i = 0; i < names.size(); ++i) set += (i ? "," : "") + names[i] + " = ?";
  if (keyed) set += ", [TitleKey] = lower(?1), [PublisherKey] = lower(?2)";
  set += " WHERE rowid = ?18";
  Check(sqlite3_prepare_v2(cat, set.constData(), -1, &update, nullptr), cat);
  Exec(cat, "BEGIN");
  auto bindAll = [&](sqlite3_stmt* s) {
    for (int c = 0; c < 17; ++c) sqlite3_bind_value(s, c + 1, sqlite3_column_value(read, c));
  };
  while (sqlite3_step(read) == SQLITE_ROW) {
    sqlite3_bind_value(find, 1, sqlite3_column_value(read, 0));
    sqlite3_bind_value(find, 2, sqlite3_column_value(read, 1));
    if (sqlite3_step(find) == SQLITE_ROW) {
      const sqlite3_int64 id = sqlite3_column_int64(find, 0);
      const bool installed = sqlite3_column_int(find, 1) != 0;
      sqlite3_reset(find);
      if (!installed) {
        bindAll(update);
        sqlite3_bind_int64(update, 18, id);
        Check(sqlite3_step(update), cat);
        sqlite3_reset(update);
      }
    } else {
      sqlite3_reset(find);
      bindAll(insert);
      Check(sqlite3_step(insert), cat);
      sqlite3_reset(insert);
      sqlite3_bind_int64(number, 1, sqlite3_last_insert_rowid(cat));
      Check(sqlite3_step(number), cat);
      sqlite3_reset(number);
    }
  }
  Exec(cat, "COMMIT");
  for (sqlite3_stmt* s : {read, find, insert, number, update}) sqlite3_finalize(s);
  sqlite3_close(cat);
  sqlite3_close(upd);
}

std::map<int, std::pair<double, double>> g_mergeTimes;  // n -> (merge s, floor s) per run

// Each iteration merges and runs the floor on fresh copies of the same files.
void BM_MergeVsFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString catalogueFile = Template("merge-catalogue", n);
  const QString updateFile = Template("update", n);
  double merge = 0, floor = 0;
  for (auto _ : state) {
    Place(catalogueFile, CatalogueHost());
    Place(updateFile, UpdateHost());
    QElapsedTimer t;
    double m = 0;
    {
      CVlplayDoc doc;
      t.start();
      if (!doc.m_pExecute->MergeUpdateFile() || QFileInfo::exists(UpdateHost())) {
        state.SkipWithError("merge failed");
        break;
      }
      m = t.nsecsElapsed() / 1e9;
    }
    Place(catalogueFile, CatalogueHost());
    Place(updateFile, UpdateHost());
    t.restart();
    UpsertFloor();
    const double f = t.nsecsElapsed() / 1e9;
    state.SetIterationTime(m);
    merge += m;
    floor += f;
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["merge_ms"] = merge / it * 1e3;
  state.counters["floor_ms"] = floor / it * 1e3;
  state.counters["ratio"] = merge / floor;
  g_mergeTimes[n] = {merge / it, floor / it};
}

BENCHMARK(BM_OpenAndSelectCategory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSelectReadFirstPage)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageFlip)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequeryAndJumpToLastPage)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLastPageTitles)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_MoveProgram)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeVsFloor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  QCoreApplication app(argc, argv);
  g_templates = root.path() + "/templates";
  QDir().mkpath(g_templates);
  QDir().mkpath(QFileInfo(CatalogueHost()).absolutePath());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [n, t] : g_mergeTimes)
    std::printf("merge of %d update rows: %.1f ms, prepared upsert floor %.1f ms, ratio %.2f\n", n,
                t.first * 1e3, t.second * 1e3, t.first / t.second);
  return 0;
}
