// The record-set layer and the catalogue's record-set classes on real files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "catalogue/dataexecute.h"
#include "catalogue/execitem.h"
#include "catalogue/installset.h"
#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

// Collects the titles from the first row to the end, whatever the current position, and leaves the
// set at its end. BOF and EOF together mark an empty result, which returns before any move. Since
// it steps with MoveNext, the list also shows which rows the keyset skips and in what order it
// holds the rest.
QStringList Titles(CDataExecute& ex) {
  QStringList out;
  if (ex.IsBOF() && ex.IsEOF()) return out;
  for (ex.MoveFirst(); !ex.IsEOF(); ex.MoveNext()) out << ex.m_Title;
  return out;
}

// Runs the sqlite3 command-line tool on a file; its output, trimmed.
QString Sqlite3(const QString& path, const QString& sql) {
  // The arguments go to the tool as a list, with no shell in between, so quotes, brackets and bars
  // in the SQL need no escaping.
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {path, sql});
  // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function that
  // returns a value. A failed run is recorded and the caller goes on with whatever output there
  // is.
  EXPECT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// n programs "T000".. in category 1 with user orders counting down, so that the
// user order, the title order and the table order all differ.
std::vector<Row> Numbered(int n) {
  std::vector<Row> rows;
  // With n = 200 the orders run 1000, 993, 986 and so on, and i = 29 wraps to 997. They are
  // distinct as long as n is not a multiple of 7. The width 3 is a minimum: i = 1000 gives
  // "T1000", which sorts between "T100" and "T101". Up to 1000 rows the title order is therefore
  // the insertion order, and tests below use that to take a title's number as its position.
  for (int i = 0; i < n; ++i)
    rows.emplace_back(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), "Pub", 1, 0,
                      1000 - (i * 7) % n);
  return rows;
}

// The titles at positions from..to-1, each reached directly.
QStringList TitlesAt(CDataExecute& set, long from, long to) {
  QStringList out;
  for (long i = from; i < to; ++i) {
    set.SetAbsolutePosition(i);
    // A position past the last row ends the list early, so a result shorter than expected shows up
    // as a shorter list, not as blank titles.
    if (set.IsEOF()) break;
    out << set.m_Title;
  }
  return out;
}

}  // namespace

// Each case puts something unusable at the catalogue path, or nothing at all, and expects Open to
// throw and leave the set closed. The cases share one path, so the cleanup at the end of the loop
// has to leave it free for the next one.
TEST(RecordSet, OpenFailsWithoutCreatingAnything) {
  const QString path = cattest::CataloguePath();
  // The parent folder exists in each case, so a failure comes from the file itself and not from a
  // missing folder.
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
         // The table name is right here, but one column is not enough: Open has to notice the
         // missing ones itself.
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
    // The other cases create the path themselves, so this is the one where an existing file would
    // mean that Open had made it.
    if (std::string(c.name) == "missing file") {
      EXPECT_FALSE(QFileInfo::exists(path));
    }
    // One call removes a file and the other an empty folder. Whichever does not fit what the case
    // left behind just returns false.
    QFile::remove(path);
    QDir().rmdir(path);
  }
}

// Two sets on the same file show what a keyset fixes and what it does not. The rows are those of
// the last query, while their values are read again when the set moves to them.
TEST(RecordSet, KeysetSeesOtherChangesAndSkipsDeletedRows) {
  cattest::MakeCatalogue({{"A"}, {"B"}, {"C"}, {"D"}});
  CDataExecute mine, other;
  mine.Open();
  other.Open();
  // Changed through another set and through a statement; one row deleted.
  other.MoveFirst();
  // One step from the first row, so the edit below lands on "B".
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
  // "d" finds "D", so this comparison ignores the case of plain letters. Positions count from 0:
  // A, B2, D gives 2.
  EXPECT_TRUE(mine.FindFirst(QStringLiteral("[Execute].[Title] = ?"), {QStringLiteral("d")}));
  EXPECT_EQ(mine.GetAbsolutePosition(), 2);
  // From position 2 this would reach 7 in a result of four rows. Going past the end stops at EOF
  // without an exception and blanks the members; a further MoveNext from there is what throws.
  mine.Move(5);
  EXPECT_TRUE(mine.IsEOF());
  EXPECT_EQ(mine.m_Title, QString());
  EXPECT_THROW(mine.MoveNext(), CDaoException);
}

// FindFirst searches the rows of the last requery and not whatever the filter text says now. The
// two halves check this from both sides: a row whose category changed afterwards, and a filter
// that changed afterwards.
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
  // The filter was for category 1 and B is now in 3, yet B stays the second row of the result and
  // shows its new value.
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

// Sets one member of a new row and checks what the others become, then checks that a refused
// Update leaves the stored row as it was.
TEST(RecordSet, AddedRowTakesColumnDefaultsAndLongTextFails) {
  cattest::MakeCatalogue({});
  CDataExecute set;
  set.Open();
  EXPECT_TRUE(set.IsBOF() && set.IsEOF());
  set.AddNew();
  set.m_Title = QStringLiteral("Only a title");
  set.Update();
  // Goes to the row just added by its bookmark, so the checks below see the members as read for
  // that row.
  set.SetBookmark(set.GetLastModifiedBookmark());
  EXPECT_EQ(set.m_Title, QStringLiteral("Only a title"));
  EXPECT_EQ(set.m_Unique, 1);
  EXPECT_EQ(set.m_Category, 0);
  EXPECT_EQ(set.m_Installed, 0);
  EXPECT_EQ(set.m_Publisher, QString());

  set.Edit();
  // 256 characters are too many for the title, and Update throws instead of cutting the text.
  set.m_Title = QString(256, u'x');
  EXPECT_THROW(set.Update(), CDaoException);
  // Moving drops the failed edit and reads the row again, which shows that nothing of the long
  // title was stored.
  set.MoveFirst();
  EXPECT_EQ(set.m_Title, QStringLiteral("Only a title"));
}

// A refused category and an empty one must be told apart. 4 returns FALSE and changes neither
// category, filter nor count, while 2 is accepted and gives a count of 0.
TEST(DataExecute, SetCategoryFiltersCountsAndRefusesFour) {
  cattest::MakeCatalogue({{"A", "P", 3}, {"B", "P", 1}, {"C", "P", 3}, {"D", "P", 0}});
  CDataExecute set;
  set.Open();
  ASSERT_TRUE(set.SetCategory(3, TRUE));
  EXPECT_EQ(set.m_nCategory, 3);
  EXPECT_EQ(set.m_strFilter, QStringLiteral("[Execute].[Category] = 3"));
  // Rows A and C are in category 3.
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

// The titles mix upper and lower case, and their user orders run against the alphabet, so the two
// sort orders give opposite lists. A plain byte comparison would put "alpha" last, after "Zeta".
TEST(DataExecute, SortOrderByModeWithoutRecount) {
  cattest::MakeCatalogue({{"Zeta", "P", 1, 0, 1}, {"alpha", "P", 1, 0, 3}, {"Beta", "P", 1, 0, 2}});
  CDataExecute set;
  set.Open();
  set.SetCategory(1, TRUE);
  struct Case {
    int mode;
    QStringList titles;
  };
  // Mode 1 sorts by title without regard to case and mode 0 by user order. 7 stands for an unknown
  // mode, which sorts like 0.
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
  // Sorting again runs the query again, so the row inserted above is now in the result. The test
  // compares just the number of titles, because the insert gave that row no title key and its
  // place is not the point here.
  EXPECT_TRUE(set.SetSortOrder(1));
  EXPECT_EQ(set.m_nCount, 3);  // the filter did not change, so the count stays
  EXPECT_EQ(Titles(set).size(), 4);
}

// An item carries just part of a row. Copying it into the set and updating must leave the columns
// outside the item as they were, here two text columns and the user order.
TEST(DataExecute, CopyToAndFromItemLeaveUnboundColumnsAlone) {
  cattest::MakeCatalogue({{"A", "P", 2, 1, 40}});
  CDataExecute set;
  set.Open();
  set.Database().Execute(
      QStringLiteral("UPDATE [Execute] SET [Working Directory] = 'W', [Install Location] = 'L'"));
  // The statement above bypassed the set, so the row is read again before it is edited.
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
  // Title, publisher, category and installed mark come from the item, including the defaults
  // "Unknown" and 0 that the test never assigned. The user order 40 is not part of the copy and
  // stays.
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

// Quotes, brackets, a percent sign and a whole SQL statement appear in the names, and they must go
// through filtering, listing and lookup as plain text. If one of them were read as SQL or as a
// pattern, the lists below would differ or the table would be gone.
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
  // The calls return TRUE with "First", TRUE with the long title and TRUE with an empty text, and
  // then FALSE. A caller that loops on the return value therefore has to expect the empty entry.
  for (BOOL ok = set.GetFirstTitle(t); ok; ok = set.GetNextTitle(t)) titles << t;
  // The enumeration ends with one empty title.
  EXPECT_EQ(titles, (QStringList{"First", title, ""}));
  EXPECT_FALSE(set.GetNextTitle(t));

  CExecItem item;
  item.m_Category = 2;
  // The row exists, but without an item to fill the search reports FALSE. A caller cannot use a
  // null item as a mere test for existence.
  EXPECT_FALSE(set.FindTitle(title, quoted, nullptr));
  ASSERT_TRUE(set.FindTitle(title.toUpper(), quoted, &item));
  EXPECT_EQ(item.m_Title, title);
  EXPECT_EQ(item.m_Publisher, quoted);
  EXPECT_EQ(item.m_Category, 2);  // not copied
  CVlplayDoc doc;  // the set only reads: the mark goes through the document
  // The bookmark serves as the row's key. The document writes the mark and the item's category
  // together, so row 2 ends with category 2 and installed 1, joined as "21".
  EXPECT_TRUE(doc.SetInstalled(LONG(set.GetBookmark()), TRUE, item.m_Category));
  EXPECT_EQ(
      cattest::QueryValue(cattest::CataloguePath(),
                          "SELECT [Category] || [Installed] FROM [Execute] WHERE [Unique] = 2"),
      QStringLiteral("21"));
}

// The publisher argument has two special values: "All Titles" searches by title alone, and an
// empty text matches rows that have no publisher. Each search starts afresh, so one case does not
// narrow the next.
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
    // A marker that shows whether a failed search touched the item: it must still be there
    // afterwards.
    item.m_Publisher = QStringLiteral("kept");
    EXPECT_EQ(set.FindTitle(c.title, c.publisher, &item), c.found);
    EXPECT_EQ(item.m_Publisher, c.found ? c.foundPublisher : QStringLiteral("kept"));
  }
  // Without an argument no publisher narrows the set, so the row with an empty publisher counts
  // too.
  set.FilterByPublisher();
  EXPECT_EQ(set.MoveToEnd(), 3);
}

// ------------------------------------------------------------ the column table

TEST(Columns, SchemaAndEveryCopyFollowTheTable) {
  cattest::MakeCatalogue({{"Seed", "P", 1}});
  // The table's columns in order, each text column with its key where folded.
  QStringList expected;
  for (const catalogue::ExecuteColumn& c : catalogue::kExecuteColumns) {
    expected << QLatin1String(c.column);
    if (c.folded) expected << catalogue::FoldedKeyColumn(c.column);
  }
  EXPECT_EQ(Sqlite3(cattest::CataloguePath(),
                    "SELECT group_concat(name, '|') FROM pragma_table_info('Execute')"),
            expected.join(u'|'));

  // Every item field with its own value goes into the row and comes back, through
  // the document's set and through the install set.
  CExecItem item;
  int n = 0;
  // The counter gives "v1" to the title and so on up to "v11", so two text columns swapped in a
  // copy would not compare equal.
  auto text = [&n](QString& f) { f = QStringLiteral("v%1").arg(++n); };
  for (QString* f : {&item.m_Title, &item.m_Bitmap, &item.m_CD_Title, &item.m_CD_Check_Path,
                     &item.m_Exec_Path, &item.m_Command_Line, &item.m_Publisher, &item.m_DOS_Config,
                     &item.m_DOS_Exec, &item.m_Install_Program, &item.m_Install_Readme})
    text(*f);
  // Flags are set to the opposite of a new item's defaults, so a field that is never copied back
  // cannot pass by keeping its default.
  item.m_Install_Media = 2;
  item.m_CD_Autodetect = FALSE;
  item.m_Default_Start = FALSE;
  item.m_Installed = TRUE;
  item.m_Category = 3;
  item.m_DOS_Game = TRUE;
  {
    // The inner scope closes the writing set first, so the sets below read the values from the
    // file.
    CDataExecute set;
    set.Open();
    set.Edit();
    set.CopyFromItem(item);
    set.Update();
  }
  // The install set does not copy the category, so its comparison leaves that field out and the
  // test checks it separately.
  auto same = [](const CExecItem& a, const CExecItem& b, bool withCategory) {
    return a.m_Title == b.m_Title && a.m_Bitmap == b.m_Bitmap && a.m_CD_Title == b.m_CD_Title &&
           a.m_CD_Check_Path == b.m_CD_Check_Path && a.m_Exec_Path == b.m_Exec_Path &&
           a.m_Command_Line == b.m_Command_Line && a.m_Publisher == b.m_Publisher &&
           a.m_DOS_Config == b.m_DOS_Config && a.m_DOS_Exec == b.m_DOS_Exec &&
           a.m_Install_Program == b.m_Install_Program && a.m_Install_Readme == b.m_Install_Readme &&
           a.m_Install_Media == b.m_Install_Media && a.m_CD_Autodetect == b.m_CD_Autodetect &&
           a.m_Default_Start == b.m_Default_Start && a.m_Installed == b.m_Installed &&
           a.m_DOS_Game == b.m_DOS_Game && (!withCategory || a.m_Category == b.m_Category);
  };
  CDataExecute set;
  set.Open();
  CExecItem back;
  set.CopyToItem(back);
  EXPECT_TRUE(same(item, back, true));
  CInstallSet install;
  install.Open(CInstallSet::BaseStatement());
  CExecItem found;
  // The row holds category 3. The 1 put here must survive the lookup, which shows that the
  // caller's own choice is kept.
  found.m_Category = 1;
  ASSERT_TRUE(install.FindTitle(item.m_Title, QString("All Titles"), &found));
  EXPECT_TRUE(same(item, found, false));
  EXPECT_EQ(found.m_Category, 1);
}

// ------------------------------------------------------------ folded text

TEST(FoldedText, LookupsAndSortsIgnoreCaseOfEveryLetter) {
  cattest::MakeCatalogue({
      {"Zulu", "Pub", 1},
      {QStringLiteral("éa"), "Pub", 1},
      {QStringLiteral("Éclair"), QStringLiteral("Éditions Noël"), 1, 0, 0, "", "", "D:\\S.EXE"},
      {QStringLiteral("ΣΟΦΙΑ"), "Pub", 1},
      {QStringLiteral("Öl"), QStringLiteral("éditions noël"), 2, 0, 0, "", "", "D:\\S.EXE"},
  });
  CDataExecute set;
  set.Open();
  set.SetCategory(1, TRUE);
  struct Case {
    QString asked;
    long position;  // in the table order, -1 when not found
  };
  // Folding removes case but not accents: "ÉCLAIR" finds "Éclair", while "eclair" without the
  // accent finds nothing.
  const Case cases[] = {
      {QStringLiteral("éclair"), 2}, {QStringLiteral("ÉCLAIR"), 2}, {QStringLiteral("σοφια"), 3},
      {QStringLiteral("ZULU"), 0},   {QStringLiteral("ÉA"), 1},     {QStringLiteral("eclair"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.toStdString());
    EXPECT_EQ(set.FindFirstTitle(c.asked), c.position >= 0);
    if (c.position >= 0) {
      EXPECT_EQ(set.GetAbsolutePosition(), c.position);
    }
  }
  // By title, "Éb" and "éa" sort as the same letter: "éa" first.
  set.Database().Execute(QStringLiteral(
      "INSERT INTO [Execute] ([Title], [TitleKey], [Category]) VALUES ('Éb', 'éb', 1)"));
  ASSERT_TRUE(set.SetSortOrder(1));
  EXPECT_EQ(Titles(set), (QStringList{"Zulu", "éa", "Éb", "Éclair", "ΣΟΦΙΑ"}));

  // The merge's identity: title and publisher in any case.
  set.FilterByTitle(QStringLiteral("ÉCLAIR"), QStringLiteral("ÉDITIONS NOËL"));
  set.Requery();
  EXPECT_EQ(Titles(set), QStringList{"Éclair"});

  // The wizard's publisher filter and its publisher list.
  CInstallSet install;
  install.Open(CInstallSet::BaseStatement());
  install.FilterByPublisher(QStringLiteral("ÉDITIONS NOËL"));
  // Both rows by this publisher count, though they are spelt in different case and lie in
  // different categories.
  EXPECT_EQ(install.MoveToEnd(), 2);
  CPublisherSet publishers;
  publishers.Open();
  // The two spellings make one entry. "Pub" is not listed, as none of its rows has an install
  // program.
  EXPECT_EQ(publishers.MoveToEnd(), 1);
}

// Each Update through a set has to store the folded key along with the text, for a new row as well
// as for a changed one. The second half covers rows that arrive without keys from a program that
// knows nothing of them.
TEST(FoldedText, WritesKeepTheKeysAndTheFileStaysPlainSqlite) {
  cattest::MakeCatalogue({{"Alpha", "Pub", 1}});
  {
    // The set is closed at the end of this scope, before the outside tool opens the file.
    CDataExecute set;
    set.Open();
    set.Edit();
    set.m_Title = QStringLiteral("ÆSIR");
    set.Update();
    set.AddNew();
    set.m_Title = QStringLiteral("Ñandú");
    set.m_Publisher = QStringLiteral("ÉDITIONS");
    set.Update();
    set.MoveFirst();
    set.Edit();
    // The key is "æsir" before and after, but the visible title still has to be written.
    set.m_Title = QStringLiteral("æsir");  // a change of case alone
    set.Update();
  }
  // The sqlite3 tool reads the file and writes rows without knowing the keys.
  const QString path = cattest::CataloguePath();
  EXPECT_EQ(Sqlite3(path,
                    "SELECT group_concat([Title] || '=' || [TitleKey] || '/' || "
                    "[PublisherKey], ';') FROM [Execute]"),
            QStringLiteral("æsir=æsir/pub;Ñandú=ñandú/éditions"));
  Sqlite3(path, "INSERT INTO [Execute] ([Title], [Category]) VALUES ('Ünder', 1)");
  // The next open keys that row.
  CDataExecute set;
  set.Open();
  EXPECT_TRUE(set.FindFirstTitle(QStringLiteral("ünder")));
  // Asks the tool and not the set, to show that the key was stored in the file and not just worked
  // out in memory.
  EXPECT_EQ(Sqlite3(path, "SELECT [TitleKey] FROM [Execute] WHERE [Title] = 'Ünder'"),
            QStringLiteral("ünder"));
}

// Builds the older layout from the current schema text by cutting the key columns out, so the rest
// of the table follows the schema as it changes. Opening must then add the columns, fill them for
// existing rows and create the indexes.
TEST(FoldedText, OlderCatalogueIsUpgradedOnOpen) {
  // A catalogue as made before the key columns existed.
  const QString path = cattest::CataloguePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  QString old = catalogue::CatalogueSchemaSql();
  old.remove(QStringLiteral(",\n  [TitleKey] TEXT"));
  old.remove(QStringLiteral(",\n  [PublisherKey] TEXT"));
  // The index statements would name the columns just removed, so the text is cut before the first
  // of them.
  old = old.left(old.indexOf(QStringLiteral("CREATE INDEX IF NOT EXISTS")));
  old += QStringLiteral(
      "CREATE TABLE [Contents] ([Category] INTEGER, [Title] TEXT, [Bitmap] TEXT);\n"
      "INSERT INTO [Execute] ([Title], [Publisher], [Category]) VALUES ('Éclair', 'Pub', 1), "
      "('Zed', 'Pub', 1);\n");
  catalogue::CreateDatabaseFile(path, old);
  // QString::remove does nothing when the text is not found. If the schema were worded
  // differently, the keys would remain and the test would prove nothing, so this has to stop it.
  ASSERT_EQ(Sqlite3(path,
                    "SELECT count(*) FROM pragma_table_info('Execute') WHERE name LIKE "
                    "'%Key'"),
            QStringLiteral("0"));
  CDataExecute set;
  set.Open();
  EXPECT_TRUE(set.HasFoldedKey("Title") && set.HasFoldedKey("Publisher"));
  set.SetCategory(1, TRUE);
  EXPECT_TRUE(set.FindFirstTitle(QStringLiteral("ÉCLAIR")));
  // The inner query fixes the row order before the texts are joined. "éclair" and "pub" give
  // "éclairpub", then "zedpub" follows.
  EXPECT_EQ(Sqlite3(path,
                    "SELECT group_concat(k, ',') FROM (SELECT [TitleKey] || [PublisherKey] "
                    "AS k FROM [Execute] ORDER BY rowid)"),
            QStringLiteral("éclairpub,zedpub"));
  EXPECT_EQ(Sqlite3(path,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                    "'%Key'"),
            QStringLiteral("3"));
}

// ------------------------------------------------------------ writing every member

TEST(RecordSet, UpdateWritesEveryMemberWhateverTheDefaults) {
  struct Case {
    const char* name;
    const char* integerColumn;  // how the Long and Yes/No columns are declared
  };
  const Case cases[] = {
      {"no defaults", "INTEGER NOT NULL"},
      {"nullable without defaults", "INTEGER"},
      {"defaults other than 0", "INTEGER NOT NULL DEFAULT 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = cattest::CataloguePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QStringList cols{QStringLiteral("[Unique] INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const catalogue::ExecuteColumn& col : catalogue::kExecuteColumns) {
      // The key column is already declared in the line that starts the list.
      if (col.kind == catalogue::ExecuteKind::Auto) continue;
      cols << QStringLiteral("[%1] %2").arg(QLatin1String(col.column),
                                            col.kind == catalogue::ExecuteKind::Text
                                                ? QStringLiteral("TEXT NOT NULL")
                                                : QLatin1String(c.integerColumn));
    }
    catalogue::CreateDatabaseFile(
        path, QStringLiteral("CREATE TABLE [Execute] (%1);").arg(cols.join(u',')));
    CDataExecute set;
    set.Open();
    // An explicit 0 is written as 0; a member left alone is the column default (a
    // Yes/No one as 0 or 1).
    set.AddNew();
    // Read right after AddNew, while the member still holds the column's default and before the
    // item overwrites it with 0.
    const LONG defaultCategory = set.m_Category;
    CExecItem item;
    item.m_Title = QStringLiteral("Zero");
    item.m_Category = 0;
    item.m_Installed = FALSE;
    set.CopyFromItem(item);
    set.Update();
    set.AddNew();
    set.m_Title = QStringLiteral("Untouched");
    set.Update();
    // With a default of 2 this gives "Zero:002,Untouched:212": the explicit zeros stay, the
    // untouched mark becomes 1 and the user order, which the item does not carry, takes the
    // default. quote() turns a NULL into visible text; joined directly, it would make the whole
    // expression NULL.
    EXPECT_EQ(Sqlite3(path,
                      "SELECT group_concat([Title] || ':' || quote([Category]) || "
                      "quote([Installed]) || quote([User Order]), ',') FROM [Execute]"),
              QStringLiteral("Zero:00%1,Untouched:%1%2%3")
                  .arg(defaultCategory)
                  .arg(defaultCategory != 0 ? 1 : 0)
                  .arg(defaultCategory));
    // Where the default is 0 both rows are in this category, so just the first title is compared.
    ASSERT_TRUE(set.SetCategory(0, TRUE));
    EXPECT_EQ(Titles(set).value(0), QStringLiteral("Zero"));
  }
}

// Both sets hold the same row from their opening. Edit has to read it again, because Update would
// otherwise write the old bitmap back over the other set's change.
TEST(RecordSet, EditStartsFromTheRowAsItIsNow) {
  cattest::MakeCatalogue({{"A", "P", 1}});
  CDataExecute mine, other;
  mine.Open();
  other.Open();
  // Changed elsewhere after mine read the row: mine's edit keeps that change.
  other.Edit();
  other.m_Bitmap = QStringLiteral("C:\\NEW.BMP");
  other.Update();
  mine.Edit();
  mine.m_Title = QStringLiteral("A2");
  mine.Update();
  EXPECT_EQ(Sqlite3(cattest::CataloguePath(), "SELECT [Title] || ' ' || [Bitmap] FROM [Execute]"),
            QStringLiteral("A2 C:\\NEW.BMP"));
  // A row deleted under an edit is reported as deleted.
  other.Delete();
  // The deleted row was the last one left, so moving to the first row finds nothing and ends at
  // EOF.
  mine.MoveFirst();
  EXPECT_TRUE(mine.IsEOF());
}

// ------------------------------------------------------------ the lazy keyset

TEST(LazyKeyset, ReadsPagesAndAgreesWithAWholeReadForEveryOrder) {
  const int n = 3000;
  cattest::MakeCatalogue(Numbered(n));
  struct Case {
    const char* sort;
  };
  const Case cases[] = {{""},
                        {"[Execute].[User Order]"},
                        {"[Execute].[TitleKey]"},
                        {"[Execute].[User Order] DESC, [Execute].[Title]"},
                        {"length([Title]) DESC, [Title]"}};  // not plain columns: by offset
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    CDataExecute set;
    set.Open();
    set.SetFilter(QStringLiteral("[Execute].[Category] = 1"));
    set.m_strSort = QString::fromLatin1(c.sort);
    set.Requery();
    // Right after the query at most 64 of the 3000 keys may have been read.
    EXPECT_LE(set.GetFetchedKeys(), 64);
    // The whole result in order, straight from the file.
    CDaoDatabase db;
    db.Open(cattest::CataloguePath());
    // An empty sort means the table order, hence rowid. Elsewhere rowid comes last, so rows that
    // tie would still have a fixed order to compare with.
    sqlite3_stmt* s =
        db.Prepare(QStringLiteral("SELECT [Title] FROM [Execute] WHERE [Category] = 1 ORDER BY %1")
                       .arg(set.m_strSort.isEmpty() ? QStringLiteral("rowid")
                                                    : set.m_strSort + QStringLiteral(", rowid")));
    QStringList expected;
    // SQLite's text pointer is valid just until the next step, so each title is copied at once.
    while (db.Step(s))
      expected << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    CDaoDatabase::Release(s);
    ASSERT_EQ(expected.size(), n);
    // A page far in, then the first rows, then every row by moving forward.
    EXPECT_EQ(TitlesAt(set, 200, 204), expected.mid(200, 4));
    // A jump to position 200 must not read the whole result, or the paging would be pointless.
    EXPECT_LT(set.GetFetchedKeys(), n);
    EXPECT_FALSE(set.IsKeysetComplete());
    EXPECT_EQ(TitlesAt(set, 0, 4), expected.mid(0, 4));
    // The row lies far beyond the pages read so far, yet the search must also give its true
    // position, 2500.
    ASSERT_TRUE(set.FindFirst(QStringLiteral("[Execute].[Title] = ?"), {expected[2500]}));
    EXPECT_EQ(set.GetAbsolutePosition(), 2500);
    set.MoveFirst();
    // MoveToEnd returns the number of rows in the result and leaves the set at EOF.
    EXPECT_EQ(set.MoveToEnd(), n);
    EXPECT_TRUE(set.IsEOF());
    EXPECT_EQ(Titles(set), expected);
    set.SetAbsolutePosition(n + 5);
    EXPECT_TRUE(set.IsEOF());
  }
}

// Setting a category counts its rows and ends at EOF, which suggests a walk through them. The
// limits on fetched keys make sure that the count comes without one, and that sorting does not
// bring it back.
TEST(LazyKeyset, CountsWithoutReadingTheRows) {
  cattest::MakeCatalogue(Numbered(500));
  CDataExecute set;
  set.Open();
  ASSERT_TRUE(set.SetCategory(1, TRUE));
  EXPECT_EQ(set.m_nCount, 500);
  EXPECT_TRUE(set.IsEOF());
  EXPECT_LT(set.GetFetchedKeys(), 100);
  ASSERT_TRUE(set.SetSortOrder(1));
  EXPECT_LT(set.GetFetchedKeys(), 100);
  // The last of 500 rows, reached directly. The next step must end at EOF and not look for another
  // page.
  set.SetAbsolutePosition(499);
  EXPECT_EQ(set.m_Title, QStringLiteral("T499"));
  set.MoveNext();
  EXPECT_TRUE(set.IsEOF());
}

// The keyset is still incomplete when the rows change, and it must nevertheless finish with the
// rows and order of its requery. The same three changes are made in three ways, since each reaches
// the file by a different route.
TEST(LazyKeyset, KeepsTheRowsOfItsRequeryAcrossWritesOfThisProcess) {
  const int n = 200;
  cattest::MakeCatalogue(Numbered(n));
  struct Case {
    const char* name;
    std::function<void(CDataExecute& mine, CDataExecute& other)> write;
  };
  // Each write: the last row by title is renamed to sort first, a row is added, and
  // the row at position 150 is deleted.
  const Case cases[] = {
      {"through another set",
       [](CDataExecute&, CDataExecute& other) {
         ASSERT_TRUE(other.FindFirstTitle(QStringLiteral("T199")));
         other.Edit();
         other.m_Title = QStringLiteral("A first");
         other.Update();
         other.AddNew();
         other.m_Title = QStringLiteral("A new one");
         other.m_Category = 1;
         other.Update();
         ASSERT_TRUE(other.FindFirstTitle(QStringLiteral("T150")));
         other.Delete();
       }},
      {"through statements of another set",
       [](CDataExecute&, CDataExecute& other) {
         CDaoDatabase& db = other.Database();
         // One transaction around the three statements, so the changes become final together.
         db.BeginTrans();
         db.Execute(QStringLiteral(
             "UPDATE [Execute] SET [Title] = 'A first', [TitleKey] = 'a first' WHERE [Title] = "
             "'T199'"));
         db.Execute(QStringLiteral(
             "INSERT INTO [Execute] ([Title], [TitleKey], [Category]) VALUES ('A new one', "
             "'a new one', 1)"));
         db.Execute(QStringLiteral("DELETE FROM [Execute] WHERE [Title] = 'T150'"));
         db.CommitTrans();
       }},
      {"through the set itself",
       [](CDataExecute& mine, CDataExecute&) {
         // Sorted by title, position 199 is "T199". Renaming it does not move it within the
         // current result, so 150 below is still "T150".
         mine.SetAbsolutePosition(199);
         mine.Edit();
         mine.m_Title = QStringLiteral("A first");
         mine.Update();
         mine.Database().Execute(QStringLiteral(
             "INSERT INTO [Execute] ([Title], [TitleKey], [Category]) VALUES ('A new one', "
             "'a new one', 1)"));
         mine.SetAbsolutePosition(150);
         mine.Delete();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cattest::MakeCatalogue(Numbered(n));
    CDataExecute mine, other;
    mine.Open();
    other.Open();
    mine.SetCategory(1, TRUE);
    mine.SetSortOrder(1);
    // Without this check the test could pass with a complete keyset, where later writes have
    // nothing left to disturb.
    ASSERT_FALSE(mine.IsKeysetComplete());
    c.write(mine, other);
    // The order and rows of the requery; values as they are now; the deleted row
    // skipped; the new row not in it.
    QStringList expected;
    for (int i = 0; i < n; ++i) expected << QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
    expected[199] = QStringLiteral("A first");
    // The rename comes first in this list, because removing entry 150 shifts the later ones down
    // and "T199" would then be at 198.
    expected.removeAt(150);
    EXPECT_EQ(Titles(mine), expected);
    mine.Requery();
    mine.MoveFirst();
    // The new query sorts by the current titles: "a first", then "a new one", ahead of the rows
    // starting with "t".
    EXPECT_EQ(mine.m_Title, QStringLiteral("A first"));
    mine.Move(1);
    EXPECT_EQ(mine.m_Title, QStringLiteral("A new one"));
  }
}

// The counterpart of the test before: here the change comes from outside the process, and the rest
// of the keyset is read from the file as changed. The new row therefore does appear, while the
// deleted ones are absent.
TEST(LazyKeyset, WriteByAnotherProcessCompletesFromTheFileAsItIsThen) {
  const int n = 200;
  cattest::MakeCatalogue(Numbered(n));
  CDataExecute set;
  set.Open();
  set.SetCategory(1, TRUE);
  set.SetSortOrder(1);
  set.MoveFirst();
  ASSERT_FALSE(set.IsKeysetComplete());
  Sqlite3(cattest::CataloguePath(),
          "DELETE FROM [Execute] WHERE [Title] IN ('T010', 'T150'); "
          "INSERT INTO [Execute] ([Title], [TitleKey], [Category]) VALUES ('ZZ', 'zz', 1);");
  QStringList expected;
  for (int i = 0; i < n; ++i)
    if (i != 10 && i != 150) expected << QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
  // "ZZ" sorts after the T titles, so it lies in the part that had not been read when it was
  // inserted.
  expected << QStringLiteral("ZZ");
  EXPECT_EQ(Titles(set), expected);
  EXPECT_TRUE(set.IsKeysetComplete());
  set.MoveFirst();
  // 200 rows less two deleted plus one added make 199.
  EXPECT_EQ(set.MoveToEnd(), n - 1);
}

// A query that fails must not leave the rows of the previous one behind. The set stays open and
// usable, so correcting the sort and querying again is enough.
TEST(LazyKeyset, FailedRequeryLeavesAnEmptyResult) {
  cattest::MakeCatalogue(Numbered(100));
  CDataExecute set;
  set.Open();
  ASSERT_FALSE(set.IsEOF());
  // The brackets matter: SQLite may take an unknown name in double quotes as a text, but in
  // brackets it is an error.
  set.m_strSort = QStringLiteral("[No Such Column]");
  EXPECT_THROW(set.Requery(), CDaoException);
  EXPECT_TRUE(set.IsBOF() && set.IsEOF());
  EXPECT_EQ(set.MoveToEnd(), 0);
  set.m_strSort.clear();
  set.Requery();
  EXPECT_EQ(set.MoveToEnd(), 100);
}
