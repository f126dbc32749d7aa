// The shipped catalogue that vlsetup builds on a new machine.
#include "catalogue/defaultcatalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "support/test_env.h"

TEST(DefaultCatalogue, BuildsOnceAndServesTheDocument) {
  const QString path = cattest::CataloguePath();
  QString error;
  ASSERT_TRUE(catalogue::EnsureDefaultCatalogue(path, &error)) << error.toStdString();
  // A finished build leaves just the catalogue itself: no ".new" file may stay beside it.
  EXPECT_FALSE(QFileInfo::exists(path + ".new"));
  EXPECT_EQ(cattest::QueryValue(path, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(
      cattest::QueryValue(path, "SELECT count(*) FROM [Execute] WHERE [Install Program] <> ''"),
      "36");
  EXPECT_EQ(cattest::QueryValue(path, "SELECT count(DISTINCT [Install Media]) FROM [Execute]"),
            "3");
  // Zero rows may differ: a shipped program's order number is its own [Unique], as it is for a
  // program added later.
  EXPECT_EQ(
      cattest::QueryValue(path, "SELECT count(*) FROM [Execute] WHERE [User Order] <> [Unique]"),
      "0");

  CVlplayDoc doc;
  ASSERT_TRUE(doc.m_bDatabaseOpen);
  QStringList categories;
  for (UINT i = 0; i < 4; ++i) categories << doc.GetCategoryName(i);
  EXPECT_EQ(categories, (QStringList{"Games", "Learning", "Family", "Tools"}));
  int publishers = 0;
  QString name;
  // The enumeration ends with one empty name, so only names with text are counted.
  for (BOOL ok = doc.GetFirstPublisher(name); ok; ok = doc.GetNextPublisher(name))
    publishers += !name.isEmpty();
  EXPECT_EQ(publishers, 6);

  // A catalogue that is there is left alone.
  CDaoDatabase db;
  db.Open(path);
  // Emptying the table makes a rebuild visible: if the second call built the file again, the count
  // below would not be 0.
  db.Execute(QStringLiteral("DELETE FROM [Execute]"));
  EXPECT_TRUE(catalogue::EnsureDefaultCatalogue(path, &error));
  EXPECT_EQ(cattest::QueryValue(path, "SELECT count(*) FROM [Execute]"), "0");
}

TEST(DefaultCatalogue, RefusesWhatIsNotAFile) {
  const QString path = vltest::MakeTempDir("cat") + "/vlplay.mdb";
  // A folder takes the catalogue's own name, so the path exists but cannot be opened as a file.
  // The call has to return false and give an error text.
  QDir().mkpath(path);
  QString error;
  EXPECT_FALSE(catalogue::EnsureDefaultCatalogue(path, &error));
  EXPECT_FALSE(error.isEmpty());
}
