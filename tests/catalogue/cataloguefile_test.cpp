// The catalogue file checked when the document opens it, or on a thread of its own
// once the window is up: good copies kept, a damaged file never written, and the way
// back to the newest good copy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <functional>

#include "catalogue/cataloguefile.h"
#include "catalogue/dataexecute.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

constexpr UINT kRestoreQuestion = 161;

std::vector<Row> Numbered(int n, const QString& prefix) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.push_back({prefix + QString::number(i), "Pub", i % 4, 0});
  return rows;
}

QString Copy(int n) { return catalogue::GoodCopyPath(cattest::CataloguePath(), n); }

// Flips the header bytes of the page that holds the title index: the file still
// opens and its table reads, but its pages no longer check out.
QByteArray DamageTitleIndex() {
  const QString path = cattest::CataloguePath();
  const int root = cattest::QueryValue(
                       path, "SELECT rootpage FROM sqlite_master WHERE name = 'Execute TitleKey'")
                       .toInt();
  QByteArray bytes = vltest::ReadFile(path);
  const int pageSize = (static_cast<unsigned char>(bytes[16]) << 8) |
                       static_cast<unsigned char>(bytes[17]);
  EXPECT_GT(root, 1);
  for (int i = 0; i < 8; ++i) bytes[(root - 1) * pageSize + i] ^= '\xff';
  vltest::WriteFile(path, bytes);
  return bytes;
}

// One byte flipped in every leaf page of the title index: the last byte of the page's
// first entry, the row that entry points at. Every page keeps its structure, so the
// quick check still says "ok"; only the full check finds rows missing from the index.
QByteArray DamageTitleIndexEntries() {
  const QString path = cattest::CataloguePath();
  const QStringList pages =
      cattest::QueryValue(path, "SELECT group_concat(pageno) FROM dbstat "
                                "WHERE name = 'Execute TitleKey' AND pagetype = 'leaf'")
          .split(',');
  QByteArray bytes = vltest::ReadFile(path);
  const auto byte = [&bytes](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
  const int pageSize = byte(16) << 8 | byte(17);
  EXPECT_GT(pages.size(), 1) << "the index spans several pages";
  for (const QString& page : pages) {
    const qsizetype base = (page.toInt() - 1) * qsizetype(pageSize);
    EXPECT_EQ(byte(base), 0x0a) << "a leaf page of an index";
    qsizetype at = base + (byte(base + 8) << 8 | byte(base + 9));  // the first entry
    qsizetype payload = 0;
    do payload = payload << 7 | (byte(at) & 0x7f);
    while (byte(at++) & 0x80);
    bytes[at + payload - 1] ^= '\x01';
  }
  vltest::WriteFile(path, bytes);
  EXPECT_EQ(cattest::QueryValue(path, "PRAGMA quick_check"), "ok");
  EXPECT_NE(cattest::QueryValue(path, "PRAGMA integrity_check"), "ok");
  return bytes;
}

// A write cut short on a full disk: the file is there, with nothing in it.
QByteArray EmptyTheFile() {
  vltest::WriteFile(cattest::CataloguePath(), QByteArray());
  return QByteArray();
}

// The first 16 bytes (the file's signature) overwritten: the engine calls it no
// database at all.
QByteArray DamageHeader() {
  QByteArray bytes = vltest::ReadFile(cattest::CataloguePath());
  for (int i = 0; i < 16; ++i) bytes[i] = '\x5a';
  vltest::WriteFile(cattest::CataloguePath(), bytes);
  return bytes;
}

}  // namespace

TEST(CatalogueFile, EveryCleanOpenKeepsAGoodCopyThreeAtMost) {
  cattest::MakeCatalogue({});
  for (int k = 1; k <= 4; ++k) {
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      cattest::InsertRows(db, {{QStringLiteral("R%1").arg(k)}});
    }
    CVlplayDoc doc;
    ASSERT_TRUE(doc.m_bDatabaseOpen);
    EXPECT_FALSE(doc.m_bDamaged);
  }
  // Newest first: the copies hold the catalogue as each of the last three opens found it.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(cattest::QueryValue(Copy(n), "PRAGMA quick_check"), "ok");
    EXPECT_EQ(cattest::QueryValue(Copy(n), "SELECT count(*) FROM [Execute]"),
              QString::number(5 - n));
  }
  EXPECT_FALSE(QFileInfo::exists(Copy(4)));
  EXPECT_FALSE(QFileInfo::exists(cattest::CataloguePath() + ".new"));
}

// An open that finds the catalogue as the newest copy holds it takes no copy: the
// older copies, which differ, stay.
TEST(CatalogueFile, AnUnchangedCatalogueIsNotCopiedAgain) {
  cattest::MakeCatalogue({{"A"}});
  { CVlplayDoc doc; }
  { CDaoDatabase db; db.Open(cattest::CataloguePath()); cattest::InsertRows(db, {{"B"}}); }
  { CVlplayDoc doc; }
  const QByteArray newest = vltest::ReadFile(Copy(1));
  const QByteArray older = vltest::ReadFile(Copy(2));
  ASSERT_FALSE(older.isEmpty());
  for (int k = 0; k < 3; ++k) { CVlplayDoc doc; }
  EXPECT_EQ(vltest::ReadFile(Copy(1)), newest);
  EXPECT_EQ(vltest::ReadFile(Copy(2)), older);
  EXPECT_FALSE(QFileInfo::exists(Copy(3)));
  // A write after the copy: the next open copies again.
  { CDaoDatabase db; db.Open(cattest::CataloguePath()); cattest::InsertRows(db, {{"C"}}); }
  { CVlplayDoc doc; }
  EXPECT_EQ(cattest::QueryValue(Copy(1), "SELECT count(*) FROM [Execute]"), "3");
  EXPECT_EQ(vltest::ReadFile(Copy(2)), newest);
}

TEST(CatalogueFile, DamagedCatalogue) {
  struct Case {
    const char* name;
    std::function<QByteArray()> damage;
    bool goodCopy;  // a clean open came first
    int answer;
    bool asked;
    bool restored;
  };
  const Case cases[] = {
      {"flipped index page, no copy yet", DamageTitleIndex, false, IDYES, false, false},
      {"flipped index page, answered No", DamageTitleIndex, true, IDNO, true, false},
      {"flipped index page, answered Yes", DamageTitleIndex, true, IDYES, true, true},
      {"no database any more, answered Yes", DamageHeader, true, IDYES, true, true},
      {"no database any more, answered No", DamageHeader, true, IDNO, true, false},
      {"index entries flipped, answered Yes", DamageTitleIndexEntries, true, IDYES, true, true},
      {"index entries flipped, answered No", DamageTitleIndexEntries, true, IDNO, true, false},
      {"empty file, answered Yes", EmptyTheFile, true, IDYES, true, true},
      {"empty file, answered No", EmptyTheFile, true, IDNO, true, false},
      {"empty file, no copy", EmptyTheFile, false, IDYES, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= 4; ++n) QFile::remove(Copy(n));
    QFile::remove(cattest::CataloguePath() + ".damaged");
    cattest::MakeCatalogue(Numbered(400, "Good "));
    if (c.goodCopy) {
      CVlplayDoc clean;
      ASSERT_FALSE(clean.m_bDamaged);
    }
    const QByteArray good = vltest::ReadFile(Copy(1));
    const QByteArray damaged = c.damage();
    cattest::MakeUpdateFile({{"New"}});

    cattest::Answers answers;
    answers.yesNo = c.answer;
    CVlplayDoc doc;
    EXPECT_EQ(answers.shown, c.asked ? std::vector<UINT>{kRestoreQuestion} : std::vector<UINT>{});
    if (c.restored) {
      // The damaged file is kept aside, the copy took its place, and the catalogue
      // works as before: it takes the update and new programs.
      EXPECT_TRUE(QFileInfo::exists(cattest::CataloguePath() + ".damaged"));
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath() + ".damaged"), damaged);
      ASSERT_TRUE(doc.m_bDatabaseOpen);
      EXPECT_FALSE(doc.m_bDamaged);
      EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "PRAGMA quick_check"), "ok");
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), good);
      EXPECT_EQ(vltest::ReadFile(Copy(1)), good);  // the copies are left as they were
      EXPECT_FALSE(QFileInfo::exists(Copy(2)));
      EXPECT_TRUE(doc.OnNewDocument());
      EXPECT_FALSE(QFileInfo::exists(cattest::UpdatePath()));
      doc.SelectCategory(1);
      EXPECT_TRUE(doc.AddProgram(CExecItem()));
      EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Execute]"),
                "402");
      continue;
    }
    EXPECT_FALSE(QFileInfo::exists(cattest::CataloguePath() + ".damaged"));
    if (doc.m_bDatabaseOpen) {
      // Read, never written: every change fails and the file keeps its bytes; the
      // update waits, and no copy is taken of the damaged file.
      EXPECT_TRUE(doc.m_bDamaged);
      ASSERT_TRUE(doc.SelectCategory(1));
      EXPECT_EQ(doc.GetProgramCount(), 100);
      EXPECT_EQ(doc.GetProgramTitle(0), QStringLiteral("Good 1"));
      CExecItem item;
      ASSERT_TRUE(doc.GetProgram(0, item));
      EXPECT_FALSE(doc.AddProgram(item));
      EXPECT_FALSE(doc.UpdateProgram(0, item));
      EXPECT_FALSE(doc.DeleteProgram(0));
      EXPECT_FALSE(doc.SetProgramUserOrder(0, 99));
      EXPECT_FALSE(doc.SetProgramCategory(0, 2));
      EXPECT_FALSE(doc.MoveProgram(0, 1));
      doc.RenameProgram(0, QStringLiteral("Renamed"));
      doc.RenameCategory(1, QStringLiteral("Renamed"));
      EXPECT_TRUE(doc.OnNewDocument());
      EXPECT_TRUE(QFileInfo::exists(cattest::UpdatePath()));
    }
    EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), damaged);
    EXPECT_EQ(vltest::ReadFile(Copy(1)), good);
  }
}

// ---- the check after the window is up -------------------------------------------------

namespace {

// Records the hints the document sends, as a view would see them.
struct HintLog : platform::CView {
  void OnUpdate(platform::CView*, long hint, void*) override { hints.push_back(hint); }
  std::vector<long> hints;
};

// Lets posted calls run until `done` holds (or ten seconds have passed).
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

}  // namespace

// A damaged file the check finds after the window is up: whatever came first, no
// write reached it, the question came as a posted call (never inside the write that
// waited for the check), and Yes brings the good copy back under the open views.
TEST(CatalogueFile, DamageFoundAfterStart) {
  struct Case {
    const char* name;
    bool writeFirst;  // a write asked for before the check had started
    int answer;
    std::function<QByteArray()> damage = DamageTitleIndex;
  };
  const Case cases[] = {
      {"checked first, answered Yes", false, IDYES},
      {"checked first, answered No", false, IDNO},
      {"a write waited for the check, answered Yes", true, IDYES},
      {"a write waited for the check, answered No", true, IDNO},
      // Pages that are sound, holding an index that lost rows.
      {"index entries flipped, answered Yes", false, IDYES, DamageTitleIndexEntries},
      {"index entries flipped, a write waited, answered No", true, IDNO, DamageTitleIndexEntries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= 4; ++n) QFile::remove(Copy(n));
    QFile::remove(cattest::CataloguePath() + ".damaged");
    QFile::remove(cattest::UpdatePath());
    cattest::MakeCatalogue(Numbered(400, "Good "));
    { CVlplayDoc clean; }
    const QByteArray good = vltest::ReadFile(Copy(1));
    ASSERT_FALSE(good.isEmpty());
    const QByteArray damaged = c.damage();

    cattest::Answers answers;
    answers.yesNo = c.answer;
    CVlplayDoc doc(CVlplayDoc::CheckTiming::AfterStart);
    HintLog view;
    doc.AddView(&view);
    // Opened and readable at once; nothing checked, asked or copied yet.
    ASSERT_TRUE(doc.m_bDatabaseOpen);
    EXPECT_TRUE(doc.IsCheckPending());
    EXPECT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.SelectCategory(1));
    EXPECT_EQ(doc.GetProgramCount(), 100);
    EXPECT_TRUE(answers.shown.empty());

    if (c.writeFirst) {
      CExecItem item;
      ASSERT_TRUE(doc.GetProgram(0, item));
      EXPECT_FALSE(doc.UpdateProgram(0, item));
      EXPECT_FALSE(doc.IsCheckPending());
      EXPECT_TRUE(doc.m_bDamaged);
      EXPECT_TRUE(answers.shown.empty());
    } else {
      doc.StartCheck();
    }
    EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), damaged);
    ASSERT_TRUE(RunUntil([&] { return !answers.shown.empty(); }));
    EXPECT_EQ(answers.shown, std::vector<UINT>{kRestoreQuestion});
    EXPECT_FALSE(doc.IsCheckPending());
    EXPECT_EQ(vltest::ReadFile(Copy(1)), good);  // no copy of the damaged file
    EXPECT_FALSE(QFileInfo::exists(Copy(2)));

    if (c.answer == IDYES) {
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath() + ".damaged"), damaged);
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), good);
      EXPECT_FALSE(doc.m_bDamaged);
      // The views read everything again, and the document kept their category.
      for (long hint : {HINT_CATEGORY_NAMES, HINT_CATALOGUE_CHANGED, HINT_PROGRAMS_CHANGED})
        EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), hint), view.hints.end())
            << hint;
      EXPECT_EQ(doc.GetCurrentCategory(), 1u);
      EXPECT_EQ(doc.GetProgramCount(), 100);
      EXPECT_TRUE(doc.AddProgram(CExecItem()));
      EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Execute]"),
                "401");
    } else {
      EXPECT_TRUE(doc.m_bDamaged);
      EXPECT_FALSE(doc.AddProgram(CExecItem()));
      EXPECT_FALSE(doc.DeleteProgram(0));
      doc.RenameCategory(1, QStringLiteral("Renamed"));
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), damaged);
      EXPECT_FALSE(QFileInfo::exists(cattest::CataloguePath() + ".damaged"));
    }
    // Asked once only.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.shown.size(), 1u);
    doc.RemoveView(&view);
  }
}

// The program's own open, which checks after the window is up: an empty file is known
// at once and offered the good copy before anything is shown.
TEST(CatalogueFile, AnEmptyFileIsOfferedTheCopyAtTheProgramsOpen) {
  for (int n = 1; n <= 4; ++n) QFile::remove(Copy(n));
  QFile::remove(cattest::CataloguePath() + ".damaged");
  cattest::MakeCatalogue(Numbered(8, "Good "));
  { CVlplayDoc clean; }
  EmptyTheFile();
  cattest::Answers answers;
  answers.yesNo = IDYES;
  CVlplayDoc doc(CVlplayDoc::CheckTiming::AfterStart);
  EXPECT_EQ(answers.shown, std::vector<UINT>{kRestoreQuestion});
  ASSERT_TRUE(doc.m_bDatabaseOpen);
  EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), vltest::ReadFile(Copy(1)));
  EXPECT_EQ(QFileInfo(cattest::CataloguePath() + ".damaged").size(), 0);
  ASSERT_TRUE(doc.SelectCategory(1));
  EXPECT_EQ(doc.GetProgramCount(), 2);
}

// A catalogue that checks out after start: the good copy is taken by the check, and
// with an update file waiting the check comes first at once, so the copy holds the
// catalogue as it was before the merge and a damaged file is asked about before it.
TEST(CatalogueFile, CheckAfterStartKeepsTheOrderOfTheMerge) {
  struct Case {
    const char* name;
    bool damage;
    bool update;
  };
  const Case cases[] = {
      {"clean, no update", false, false},
      {"clean, update waiting", false, true},
      {"damaged, update waiting", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= 4; ++n) QFile::remove(Copy(n));
    QFile::remove(cattest::CataloguePath() + ".damaged");
    QFile::remove(cattest::UpdatePath());
    cattest::MakeCatalogue(Numbered(40, "Good "));
    if (c.damage) {
      CVlplayDoc clean;
    }
    const QByteArray damaged = c.damage ? DamageTitleIndex() : QByteArray();
    if (c.update) cattest::MakeUpdateFile({{"New"}});

    cattest::Answers answers;
    answers.yesNo = IDNO;
    CVlplayDoc doc(CVlplayDoc::CheckTiming::AfterStart);
    EXPECT_TRUE(doc.IsCheckPending());
    if (!c.damage) {
      EXPECT_FALSE(QFileInfo::exists(Copy(1)));
    }
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.IsCheckPending(), !c.update);
    if (c.damage) {
      // Asked before the merge, which then waits for a later start.
      EXPECT_EQ(answers.shown, std::vector<UINT>{kRestoreQuestion});
      EXPECT_TRUE(answers.begun.empty());
      EXPECT_TRUE(QFileInfo::exists(cattest::UpdatePath()));
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), damaged);
      continue;
    }
    doc.StartCheck();
    ASSERT_TRUE(RunUntil([&] { return !doc.IsCheckPending(); }));
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_FALSE(doc.m_bDamaged);
    EXPECT_EQ(cattest::QueryValue(Copy(1), "SELECT count(*) FROM [Execute]"), "40");
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Execute]"),
              c.update ? "41" : "40");
    EXPECT_FALSE(QFileInfo::exists(cattest::UpdatePath()));
    doc.SelectCategory(2);
    EXPECT_TRUE(doc.AddProgram(CExecItem()));
  }
}

// The document ended while its check runs (the program closed at once): the check
// stops, and every copy left is whole: the older ones as they were, or a new one
// made completely.
TEST(CatalogueFile, AnEndDuringTheCheckLeavesTheCopiesWhole) {
  cattest::MakeCatalogue(Numbered(3000, "Good "));
  { CVlplayDoc clean; }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      cattest::InsertRows(db, {{QStringLiteral("More %1").arg(k)}});
    }
    {
      CVlplayDoc doc(CVlplayDoc::CheckTiming::AfterStart);
      doc.StartCheck();
    }
    EXPECT_FALSE(QFileInfo::exists(cattest::CataloguePath() + ".new"));
    for (int n = 1; n <= 3; ++n) {
      if (!QFileInfo::exists(Copy(n))) continue;
      EXPECT_EQ(cattest::QueryValue(Copy(n), "PRAGMA quick_check"), "ok") << n;
    }
  }
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Execute]"),
            "3003");
}
