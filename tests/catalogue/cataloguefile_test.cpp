// The catalogue file checked when the document opens it: good copies kept, a
// damaged file never written, and the way back to the newest good copy.
#include <gtest/gtest.h>

#include <QFileInfo>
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
