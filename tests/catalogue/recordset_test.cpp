// The record-set layer and the catalogue's record-set classes on real files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "catalogue/dataexecute.h"
#include "catalogue/execitem.h"
#include "catalogue/installset.h"
#include "catalogue/schema.h"
#include "catalogue_fixture.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

QStringList Titles(CDataExecute& ex) {
  QStringList out;
  if (ex.IsBOF() && ex.IsEOF()) return out;
  for (ex.MoveFirst(); !ex.IsEOF(); ex.MoveNext()) out << ex.m_Title;
  return out;
}

}  // namespace

TEST(RecordSet, OpenFailsWithoutCreatingAnything) {
  const QString path = cattest::CataloguePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"missing file", [] {}},
      {"random bytes", [&] { vltest::WriteFile(path, QByteArray(4096, '\x5a')); }},
      {"empty file", [&] { vltest::WriteFile(path, QByteArray()); }},
      {"database without the table",
       [&] { catalogue::CreateDatabaseFile(path, QStringLiteral("CREATE TABLE [Other] (x);")); }},
      {"table without the columns",
       [&] {
         catalogue::CreateDatabaseFile(path, QStringLiteral("CREATE TABLE [Execute] ([Title]);"));
       }},
      {"folder of that name", [&] { QDir().mkpath(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    CDataExecute set;
    EXPECT_THROW(set.Open(), CDaoException);
    EXPECT_FALSE(set.IsOpen());
    if (std::string(c.name) == "missing file") {
      EXPECT_FALSE(QFileInfo::exists(path));
    }
    QFile::remove(path);
    QDir().rmdir(path);
  }
}

TEST(RecordSet, KeysetSeesOtherChangesAndSkipsDeletedRows) {
  cattest::MakeCatalogue({{"A"}, {"B"}, {"C"}, {"D"}});
  CDataExecute mine, other;
  mine.Open();
  other.Open();
  // Changed through another set and through a statement; one row deleted.
  other.MoveFirst();
  other.Move(1);
  other.Edit();
  other.m_Title = QStringLiteral("B2");
  other.Update();
  other.Database().Execute(QStringLiteral("DELETE FROM [Execute] WHERE [Title] = ?"),
                           {QStringLiteral("C")});
  other.Database().Execute(QStringLiteral("INSERT INTO [Execute] ([Title]) VALUES ('E')"));
  // The keyset was fetched before: the new row is not in it, the deleted one is skipped.
  EXPECT_EQ(Titles(mine), (QStringList{"A", "B2", "D"}));
  mine.Requery();
  EXPECT_EQ(Titles(mine), (QStringList{"A", "B2", "D", "E"}));
  EXPECT_TRUE(mine.FindFirst(QStringLiteral("[Execute].[Title] = ?"), {QStringLiteral("d")}));
  EXPECT_EQ(mine.GetAbsolutePosition(), 2);
  mine.Move(5);
  EXPECT_TRUE(mine.IsEOF());
  EXPECT_EQ(mine.m_Title, QString());
  EXPECT_THROW(mine.MoveNext(), CDaoException);
}

TEST(RecordSet, FindFirstSearchesTheCurrentResult) {
  cattest::MakeCatalogue({{"A", "P", 1}, {"B", "P", 1}, {"C", "P", 2}});
  const QString byTitle = QStringLiteral("[Execute].[Title] = ?");
  CDataExecute set, other;
  set.Open();
  other.Open();
  set.SetCategory(1, TRUE);
  // Moved to another category through another set: still a row of this result.
  ASSERT_TRUE(other.FindFirst(byTitle, {QStringLiteral("B")}));
  other.Edit();
  other.m_Category = 3;
  other.Update();
  ASSERT_TRUE(set.FindFirst(byTitle, {QStringLiteral("B")}));
  EXPECT_EQ(set.GetAbsolutePosition(), 1);
  EXPECT_EQ(set.m_Category, 3);
  // A new filter counts from the next requery on.
  set.SetCategory(2, FALSE);
  EXPECT_TRUE(set.FindFirst(byTitle, {QStringLiteral("A")}));
  EXPECT_FALSE(set.FindFirst(byTitle, {QStringLiteral("C")}));
  set.Requery();
  EXPECT_TRUE(set.FindFirst(byTitle, {QStringLiteral("C")}));
  EXPECT_FALSE(set.FindFirst(byTitle, {QStringLiteral("A")}));
}

TEST(RecordSet, AddedRowTakesColumnDefaultsAndLongTextFails) {
  cattest::MakeCatalogue({});
  CDataExecute set;
  set.Open();
  EXPECT_TRUE(set.IsBOF() && set.IsEOF());
  set.AddNew();
  set.m_Title = QStringLiteral("Only a title");
  set.Update();
  set.SetBookmark(set.GetLastModifiedBookmark());
  EXPECT_EQ(set.m_Title, QStringLiteral("Only a title"));
  EXPECT_EQ(set.m_Unique, 1);
  EXPECT_EQ(set.m_Category, 0);
  EXPECT_EQ(set.m_Installed, 0);
  EXPECT_EQ(set.m_Publisher, QString());

  set.Edit();
  set.m_Title = QString(256, u'x');
  EXPECT_THROW(set.Update(), CDaoException);
  set.MoveFirst();
  EXPECT_EQ(set.m_Title, QStringLiteral("Only a title"));
}

TEST(DataExecute, SetCategoryFiltersCountsAndRefusesFour) {
  cattest::MakeCatalogue({{"A", "P", 3}, {"B", "P", 1}, {"C", "P", 3}, {"D", "P", 0}});
  CDataExecute set;
  set.Open();
  ASSERT_TRUE(set.SetCategory(3, TRUE));
  EXPECT_EQ(set.m_nCategory, 3);
  EXPECT_EQ(set.m_strFilter, QStringLiteral("[Execute].[Category] = 3"));
  EXPECT_EQ(set.m_nCount, 2);
  EXPECT_TRUE(set.IsEOF());  // counting leaves the result at its end
  EXPECT_FALSE(set.SetCategory(4, TRUE));
  EXPECT_EQ(set.m_nCategory, 3);
  EXPECT_EQ(set.m_strFilter, QStringLiteral("[Execute].[Category] = 3"));
  EXPECT_EQ(set.m_nCount, 2);
  ASSERT_TRUE(set.SetCategory(2, TRUE));
  EXPECT_EQ(set.m_nCount, 0);
  EXPECT_TRUE(set.IsBOF() && set.IsEOF());
}

TEST(DataExecute, SortOrderByModeWithoutRecount) {
  cattest::MakeCatalogue({{"Zeta", "P", 1, 0, 1}, {"alpha", "P", 1, 0, 3}, {"Beta", "P", 1, 0, 2}});
  CDataExecute set;
  set.Open();
  set.SetCategory(1, TRUE);
  struct Case {
    int mode;
    QStringList titles;
  };
  const Case cases[] = {{1, {"alpha", "Beta", "Zeta"}},
                        {0, {"Zeta", "Beta", "alpha"}},
                        {7, {"Zeta", "Beta", "alpha"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_TRUE(set.SetSortOrder(c.mode));
    EXPECT_EQ(Titles(set), c.titles);
  }
  set.Database().Execute(
      QStringLiteral("INSERT INTO [Execute] ([Title], [Category]) VALUES ('New', 1)"));
  EXPECT_TRUE(set.SetSortOrder(1));
  EXPECT_EQ(set.m_nCount, 3);  // the filter did not change, so the count stays
  EXPECT_EQ(Titles(set).size(), 4);
}

TEST(DataExecute, CopyToAndFromItemLeaveUnboundColumnsAlone) {
  cattest::MakeCatalogue({{"A", "P", 2, 1, 40}});
  CDataExecute set;
  set.Open();
  set.Database().Execute(
      QStringLiteral("UPDATE [Execute] SET [Working Directory] = 'W', [Install Location] = 'L'"));
  set.Requery();
  CExecItem item;
  EXPECT_EQ(item.m_Publisher, QStringLiteral("Unknown"));
  EXPECT_TRUE(item.m_CD_Autodetect && item.m_Default_Start && !item.m_Installed);
  item.m_Title = QStringLiteral("B");
  item.m_DOS_Game = TRUE;
  item.m_Category = 3;
  set.Edit();
  set.CopyFromItem(item);
  set.Update();
  EXPECT_EQ(cattest::Rows(cattest::CataloguePath()), QStringList{"B|Unknown|3|0|40"});
  EXPECT_EQ(cattest::QueryValue(
                cattest::CataloguePath(),
                "SELECT [Working Directory] || [Install Location] || [DOS Game] FROM [Execute]"),
            QStringLiteral("WL1"));
  CExecItem back;
  set.MoveFirst();
  set.CopyToItem(back);
  EXPECT_EQ(back.m_Title, QStringLiteral("B"));
  EXPECT_EQ(back.m_Category, 3);
  EXPECT_EQ(back.m_DOS_Game, 1);
}

TEST(InstallSet, PublishersAndTitlesWithQuotes) {
  const QString quoted = QStringLiteral("O'Brien \"Games\" 100%");
  const QString title = QStringLiteral("It's a [Title] -- '; DROP TABLE [Execute]");
  cattest::MakeCatalogue({
      {"First", quoted, 0, 0, 0, "", "", "A:\\SETUP.EXE"},
      {title, quoted, 0, 0, 0, "", "", "D:\\SETUP.EXE"},
      {"Hidden", quoted},  // no install program
      {"Other", "Else", 0, 0, 0, "", "", "D:\\SETUP.EXE"},
      {"NoPub", "", 0, 0, 0, "", "", "D:\\SETUP.EXE"},
  });
  CInstallSet set;
  set.Open(CInstallSet::BaseStatement());
  set.FilterByPublisher(quoted.toLower());  // compared without regard to case
  QStringList titles;
  QString t;
  for (BOOL ok = set.GetFirstTitle(t); ok; ok = set.GetNextTitle(t)) titles << t;
  // The enumeration ends with one empty title.
  EXPECT_EQ(titles, (QStringList{"First", title, ""}));
  EXPECT_FALSE(set.GetNextTitle(t));

  CExecItem item;
  item.m_Category = 2;
  EXPECT_FALSE(set.FindTitle(title, quoted, nullptr));
  ASSERT_TRUE(set.FindTitle(title.toUpper(), quoted, &item));
  EXPECT_EQ(item.m_Title, title);
  EXPECT_EQ(item.m_Publisher, quoted);
  EXPECT_EQ(item.m_Category, 2);  // not copied
  EXPECT_TRUE(set.SetInstalled(item, TRUE));
  EXPECT_EQ(
      cattest::QueryValue(cattest::CataloguePath(),
                          "SELECT [Category] || [Installed] FROM [Execute] WHERE [Unique] = 2"),
      QStringLiteral("21"));
}

TEST(InstallSet, FindTitleAllTitlesAndEmptyPublisher) {
  cattest::MakeCatalogue({
      {"Same", "Pub A", 0, 0, 0, "", "", "D:\\SETUP.EXE"},
      {"Same", "", 0, 0, 0, "", "", "D:\\SETUP.EXE"},
      {"Lone", "Pub B", 0, 0, 0, "", "", "D:\\SETUP.EXE"},
  });
  CInstallSet set;
  set.Open(CInstallSet::BaseStatement());
  struct Case {
    QString title, publisher;
    BOOL found;
    QString foundPublisher;
  };
  const Case cases[] = {
      {"Same", "All Titles", TRUE, "Pub A"},  // by title alone
      {"Lone", "All Titles", TRUE, "Pub B"},
      {"Same", "", TRUE, ""},  // only rows without a publisher
      {"Lone", "", FALSE, ""},
      {"Missing", "All Titles", FALSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.title + "/" + c.publisher).toStdString());
    CExecItem item;
    item.m_Publisher = QStringLiteral("kept");
    EXPECT_EQ(set.FindTitle(c.title, c.publisher, &item), c.found);
    EXPECT_EQ(item.m_Publisher, c.found ? c.foundPublisher : QStringLiteral("kept"));
  }
  set.FilterByPublisher();
  EXPECT_EQ(set.MoveToEnd(), 3);
}
