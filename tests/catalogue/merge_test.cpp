// The start-up merge of the update file, through the document, on real files.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>

#include "catalogue/dataexecute.h"
#include "catalogue/schema.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

// The number makes each title different, so no two rows of one list match each other in the merge.
std::vector<Row> Numbered(int n, const QString& prefix) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.push_back({prefix + QString::number(i), "Pub"});
  return rows;
}

// Gives every column of the rows of an update file a value no catalogue row of the
// tests has.
void SetEveryColumn(const QString& path) {
  // The statement has no WHERE clause: each row would get the same values, [Unique] included, so
  // the tests use it on files with a single row.
  CDaoDatabase db;
  db.Open(path);
  db.Execute(QStringLiteral(
      "UPDATE [Execute] SET [Bitmap]='b', [Exec Path]='e', [CD Title]='c', [Command Line]='l', "
      "[DOS Config]='dc', [DOS Exec]='de', [CD Check Path]='cc', [CD Autodetect]=1, "
      "[Default Start]=1, [Working Directory]='w', [DOS Game]=1, [Install Location]='il', "
      "[Install Program]='ip', [Install Readme]='ir', [Install Media]=2, [Unique]=50"));
}

// Runs the merge as the document does at start-up; returns MergeUpdateFile's result.
BOOL RunMerge() {
  // The document lives for this call only, so its files are closed again before a test looks at
  // the result.
  CVlplayDoc doc;
  EXPECT_TRUE(doc.m_bDatabaseOpen);
  // EXPECT_TRUE records a failure but lets the function go on, so the pointer needs a test of its
  // own before it is used.
  if (!doc.m_pExecute) return FALSE;
  return doc.m_pExecute->MergeUpdateFile();
}

}  // namespace

TEST(Merge, Cases) {
  // One merge from start to end: the catalogue before it, the update file, the answers given on
  // the way, and what result, messages, file and rows have to be afterwards.
  struct Case {
    const char* name;
    std::vector<Row> catalogue;
    std::function<void()> update;  // makes the update file (or not)
    int cancelAfter = 0;           // press Cancel after this many entries
    BOOL result = TRUE;
    std::vector<UINT> messages;
    bool fileStays = false;
    QStringList rows;  // title|publisher|category|installed|user order afterwards
  };
  // The rows are captured by value because the inner function runs later, in the loop, when the
  // argument of this one no longer exists.
  auto upd = [](std::vector<Row> rows) { return [rows] { cattest::MakeUpdateFile(rows); }; };
  // In the second case B comes with category 3, installed 1 and order 77, but is stored as 0, 0
  // and 2: a new title gets the defaults and its new [Unique] as order. In the third, the row
  // takes the spelling "a" and "PUB" from the update but keeps category 2 and order 9.
  std::vector<Case> cases = {
      {"no update file", {{"A", "Pub", 2, 1, 9}}, [] {}, 0, TRUE, {}, false, {"A|Pub|2|1|9"}},
      {"new title added with the defaults and its own order",
       {{"A", "Pub", 2, 1, 9}},
       upd({{"B", "Pub", 3, 1, 77}}),
       0,
       TRUE,
       {},
       false,
       {"A|Pub|2|1|9", "B|Pub|0|0|2"}},
      {"uninstalled row refreshed, identity and filing kept",
       {{"A", "Pub", 2, 0, 9}},
       upd({{"a", "PUB", 3, 1, 77, "C:\\NEW.BMP"}}),
       0,
       TRUE,
       {},
       false,
       {"a|PUB|2|0|9"}},
      {"installed row untouched",
       {{"A", "Pub", 2, 1, 9}},
       [] {
         // The update row differs from the catalogue row in every column.
         cattest::MakeUpdateFile({{"a", "PUB", 3, 0, 77}});
         SetEveryColumn(cattest::UpdatePath());
       },
       0,
       TRUE,
       {},
       false,
       {"A|Pub|2|1|9"}},
      {"duplicate catalogue rows: only the first is refreshed",
       {{"A", "Pub", 1, 0, 5}, {"A", "Pub", 1, 0, 6}},
       upd({{"A", "Pub", 0, 0, 0, "C:\\NEW.BMP"}}),
       0,
       TRUE,
       {},
       false,
       {"A|Pub|1|0|5", "A|Pub|1|0|6"}},
      {"same title, other publisher: a new title",
       {{"A", "Pub", 1, 1, 5}},
       upd({{"A", "Other"}}),
       0,
       TRUE,
       {},
       false,
       {"A|Pub|1|1|5", "A|Other|0|0|2"}},
      {"titles and publishers match without regard to case, accented letters too",
       {{QStringLiteral("éclair"), QStringLiteral("Éditions"), 1, 0, 5}},
       upd({{QStringLiteral("ÉCLAIR"), QStringLiteral("éditions")}}),
       0,
       TRUE,
       {},
       false,
       {QStringLiteral("ÉCLAIR|éditions|1|0|5")}},
      {"cancel after the first of ten",
       {},
       upd(Numbered(10, "T")),
       1,
       FALSE,
       {121},
       true,
       {"T0|Pub|0|0|1"}},
      {"empty update file", {{"A", "Pub", 2, 1, 9}}, upd({}), 0, TRUE, {}, false, {"A|Pub|2|1|9"}},
      {"entry too long for the catalogue is counted and skipped",
       {},
       [] {
         // A title of 300 characters fits the loose update file but not the catalogue. Z after it
         // is still added and gets order 2, so the refused entry uses up no number; the result,
         // message 121 and the kept file are the same as after Cancel.
         cattest::MakeUpdateFile({{"X"}, {QString(300, u'y')}, {"Z"}}, true);
       },
       0,
       FALSE,
       {121},
       true,
       {"X|Pub|0|0|1", "Z|Pub|0|0|2"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases leave their update file in place on purpose, and it must not reach the next case.
    QFile::remove(cattest::UpdatePath());
    cattest::MakeCatalogue(c.catalogue);
    c.update();
    // Asked before the merge, since a merge that goes through deletes the file.
    const bool hasUpdate = QFileInfo::exists(cattest::UpdatePath());
    // Whatever the update says, an installed row keeps every column.
    const QStringList installed =
        cattest::FullRows(cattest::CataloguePath(), QStringLiteral("WHERE [Installed] <> 0"));
    // Made before the merge and alive until the checks are done: while it exists, message boxes
    // and progress come to it.
    cattest::Answers answers;
    answers.cancelAfter = c.cancelAfter;
    EXPECT_EQ(RunMerge(), c.result);
    EXPECT_EQ(answers.shown, c.messages);
    // Progress is begun once and ended once exactly when there was something to merge.
    EXPECT_EQ(answers.begun.size(), hasUpdate ? 1u : 0u);
    EXPECT_EQ(answers.ended, hasUpdate ? 1 : 0);
    EXPECT_EQ(cattest::FullRows(cattest::CataloguePath(), QStringLiteral("WHERE [Installed] <> 0")),
              installed);
    EXPECT_EQ(QFileInfo::exists(cattest::UpdatePath()), c.fileStays);
    EXPECT_EQ(cattest::Rows(cattest::CataloguePath()), c.rows);
  }
}

TEST(Merge, RefreshCopiesEveryMergedColumn) {
  cattest::MakeCatalogue({{"A", "Pub", 2, 0, 9}});
  cattest::MakeUpdateFile({{"A", "Pub"}});
  SetEveryColumn(cattest::UpdatePath());
  cattest::Answers answers;
  EXPECT_TRUE(RunMerge());
  // The text begins with 1 and not with the update row's 50, so the row kept its own [Unique].
  // Then follow b, e, c, l, dc, de, cc, 1, 1, w, 1, il, ip, ir and 2 in the order of the SELECT.
  // In SQL a single NULL would make the whole joined text NULL, so a column left out cannot go
  // unnoticed.
  EXPECT_EQ(
      cattest::QueryValue(cattest::CataloguePath(),
                          "SELECT [Unique]||[Bitmap]||[Exec Path]||[CD Title]||[Command Line]||"
                          "[DOS Config]||[DOS Exec]||[CD Check Path]||[CD Autodetect]||"
                          "[Default Start]||[Working Directory]||[DOS Game]||[Install Location]||"
                          "[Install Program]||[Install Readme]||[Install Media] FROM [Execute]"),
      QStringLiteral("1becldcdecc11w1ilipir2"));
}

TEST(Merge, DamagedUpdateFileAsksAndNeverCrashes) {
  const QString path = cattest::UpdatePath();
  auto realFile = [&] {
    cattest::MakeUpdateFile(Numbered(400, "T"));
    return vltest::ReadFile(path);
  };
  // The bytes of a sound file, read once; the truncated and the overwritten case are both made
  // from them.
  const QByteArray good = realFile();
  QByteArray random(8192, 0);
  for (char& b : random) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"random bytes", [&] { vltest::WriteFile(path, random); }},
      {"truncated", [&] { vltest::WriteFile(path, good.left(good.size() / 2)); }},
      {"pages overwritten",
       [&] {
         QByteArray bad = good;
         // The first 4096 bytes stay as they are, so the file still has its signature and header
         // and looks like a database; the damage lies behind them, in every seventh byte.
         for (int i = 4096; i < bad.size(); i += 7) bad[i] = '\xff';
         vltest::WriteFile(path, bad);
       }},
      {"database without [Execute]",
       [&] {
         // A sound database this time: just the table that the merge reads is missing.
         catalogue::CreateDatabaseFile(path, QStringLiteral("CREATE TABLE [Contents] (x);"));
       }},
      {"empty file", [&] { vltest::WriteFile(path, {}); }},
  };
  for (const Case& c : cases) {
    // The answer decides only about the update file: No keeps it, Yes deletes it. The catalogue
    // must be the same after both.
    for (int answer : {IDNO, IDYES}) {
      SCOPED_TRACE(std::string(c.name) + (answer == IDYES ? " / Yes" : " / No"));
      QFile::remove(path);
      cattest::MakeCatalogue({{"A", "Pub", 1, 0, 3}});
      c.make();
      cattest::Answers answers;
      answers.yesNo = answer;
      // An unreadable update file does not count as a failed merge: the result is TRUE, unlike
      // after Cancel, whichever answer was given.
      EXPECT_TRUE(RunMerge());
      EXPECT_EQ(answers.shown, std::vector<UINT>{124});
      EXPECT_EQ(QFileInfo::exists(path), answer == IDNO);
      // Not one entry of the broken file may have been added, even where part of it could still be
      // read.
      EXPECT_EQ(cattest::Rows(cattest::CataloguePath()), QStringList{"A|Pub|1|0|3"});
    }
  }
  // A folder named like the file cannot be opened, nor deleted: 124, then 123.
  QFile::remove(path);
  QDir().mkpath(path);
  cattest::MakeCatalogue({});
  cattest::Answers answers;
  answers.yesNo = IDYES;
  EXPECT_TRUE(RunMerge());
  EXPECT_EQ(answers.shown, (std::vector<UINT>{124, 123}));
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(Merge, CancelledPartwayThenMergedAgain) {
  const int kRows = 3000;
  cattest::MakeCatalogue({});
  cattest::MakeUpdateFile(Numbered(kRows, "T"));
  {
    cattest::Answers answers;
    answers.cancelAfter = 700;
    EXPECT_FALSE(RunMerge());
    // One merge, begun with the number of entries in the update file as its total.
    EXPECT_EQ(answers.begun, std::vector<long>{kRows});
    EXPECT_EQ(answers.shown, std::vector<UINT>{121});
  }
  // Cancel stops after the entry in progress; what was merged stays.
  EXPECT_EQ(cattest::Rows(cattest::CataloguePath()).size(), 700);
  EXPECT_TRUE(QFileInfo::exists(cattest::UpdatePath()));

  // 700 titles are in the catalogue already, so this run may add just the other 2300; an entry
  // added twice would push the total above 3000. The Answers object is gone, so the interface that
  // was installed before it is back in use.
  EXPECT_TRUE(RunMerge());
  const QStringList rows = cattest::Rows(cattest::CataloguePath());
  EXPECT_EQ(rows.size(), kRows);
  EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), kRows);
  EXPECT_FALSE(QFileInfo::exists(cattest::UpdatePath()));
}

TEST(Merge, BusyOnlyWhileTheEntriesAreMerged) {
  cattest::MakeCatalogue({});
  cattest::MakeUpdateFile(Numbered(5, "T"));
  // Opening the document does not merge. The update file waits for the call of MergeUpdateFile, so
  // the document can be seen idle first.
  CVlplayDoc doc;
  cattest::Answers answers;
  std::vector<bool> busy;
  // Declared outside the callback, like the two results below, because the waiting call uses them
  // after the merge has returned.
  QObject context;
  bool ranAfter = false;
  int calls = 0;
  answers.onStep = [&] {
    busy.push_back(doc.IsBusy());
    // A request that reaches the document mid-merge waits for its end.
    if (busy.size() == 2)
      doc.CallWhenIdle(&context, [&] {
        ++calls;
        ranAfter = !doc.IsBusy();
      });
  };
  EXPECT_FALSE(doc.IsBusy());
  EXPECT_TRUE(doc.m_pExecute->MergeUpdateFile());
  // One entry for each of the five steps, the last included: the document is still busy while the
  // final entry is reported.
  EXPECT_EQ(busy, std::vector<bool>(5, true));
  EXPECT_FALSE(doc.IsBusy());
  EXPECT_EQ(calls, 0);  // posted, not run inside the merge
  // The test runs no event loop of its own, so the posted call gets its turn here.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ranAfter);
  // When idle, the call runs at once.
  doc.CallWhenIdle(&context, [&] { ++calls; });
  // No events were processed since the call, so the count of 2 shows that it ran directly and was
  // not posted.
  EXPECT_EQ(calls, 2);
}

TEST(Merge, KilledChildLeavesConsistentCatalogue) {
  const int kRows = 20000;
  cattest::MakeCatalogue({{"T5", "Pub", 3, 1, 1}});
  cattest::MakeUpdateFile(Numbered(kRows, "T"));
  auto check = [&](int round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(cattest::QueryValue(
                  cattest::CataloguePath(),
                  "SELECT count(*) FROM (SELECT 1 FROM [Execute] GROUP BY [Title], [Publisher] "
                  "HAVING count(*) > 1)"),
              "0");
    EXPECT_EQ(
        cattest::QueryValue(cattest::CataloguePath(),
                            "SELECT [Category]||[Installed] FROM [Execute] WHERE [Title]='T5'"),
        "31");
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(),
                                  "SELECT count(*) FROM [Execute] WHERE [User Order] <> [Unique] "
                                  "AND [Title] <> 'T5'"),
              "0");
  };
  // How long a whole run takes on this machine and build: one child merges a copy
  // of the same files to the end.
  const QString data = qEnvironmentVariable("XDG_DATA_HOME");
  const QString copy = vltest::MakeTempDir(QStringLiteral("merge-timing"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), data + "/playmoor", copy}), 0);
  // The files as they are before any merge, to start over from (below).
  const QString pristine = vltest::MakeTempDir(QStringLiteral("merge-pristine"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), data + "/playmoor", pristine}), 0);
  QElapsedTimer timer;
  {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), copy);
    child.setProcessEnvironment(env);
    timer.start();
    child.start(QStringLiteral(VL_MERGE_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(240000));
    ASSERT_EQ(child.exitCode(), 0);
  }
  // Kills land anywhere from start-up to the end of what is left of the merge; each
  // run goes on from what earlier runs committed, so the window shrinks as they do.
  const double wholeRun = std::max<double>(60.0, static_cast<double>(timer.elapsed()));
  double window = wholeRun;
  QRandomGenerator rng(20261218);
  int killedMidway = 0;
  for (int round = 0; round < 40; ++round) {
    if (!QFileInfo::exists(cattest::UpdatePath())) {
      if (killedMidway >= 5) break;
      // A run finished the merge before enough kills had landed (a slow machine
      // makes the start take most of the window): the same files again.
      ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), data + "/playmoor"}), 0);
      ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), pristine + "/playmoor", data}), 0);
      window = wholeRun;
    }
    QProcess child;
    child.start(QStringLiteral(VL_MERGE_CHILD), {});
    ASSERT_TRUE(child.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(rng.bounded(window)));
    window = std::max(30.0, window * 0.85);
    if (child.state() == QProcess::Running) {
      ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
      ++killedMidway;
    }
    // A run that was not killed finishes on its own, however loaded the machine is.
    ASSERT_TRUE(child.waitForFinished(240000));
    check(round);
  }
  EXPECT_GE(killedMidway, 5);
  if (QFileInfo::exists(cattest::UpdatePath())) {
    QProcess child;
    child.start(QStringLiteral(VL_MERGE_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(240000));
    EXPECT_EQ(child.exitCode(), 0);
  }
  check(-1);
  EXPECT_FALSE(QFileInfo::exists(cattest::UpdatePath()));
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Execute]"),
            QString::number(kRows));
  std::printf("killed %d times during the merge\n", killedMidway);
}
