// The catalogue document on real catalogue files and the real settings store.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "catalogue/daorecordset.h"
#include "catalogue/dataexecute.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "platform/drivemap.h"
#include "platform/profile.h"
#include "support/small_disk.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

// Records the hints a document sends to its views, in order, so a test can check both which hint
// came and how often. Tests clear the list, or add the view late, to leave out what selecting a
// category sends.
struct HintView : platform::CView {
  std::vector<long> hints;
  void OnUpdate(platform::CView*, long hint, void*) override { hints.push_back(hint); }
};

// Lists the current category in the order the document presents it, so the result shows sorting as
// well as content.
QStringList Titles(CVlplayDoc& doc) {
  QStringList out;
  for (int i = 0; i < doc.GetProgramCount(); ++i) out << doc.GetProgramTitle(i);
  return out;
}

// Runs parallel to Titles: entry i is the user order of the title at position i.
QList<LONG> Orders(CVlplayDoc& doc) {
  QList<LONG> out;
  for (int i = 0; i < doc.GetProgramCount(); ++i) out << doc.GetProgramUserOrder(i);
  return out;
}

}  // namespace

// Covers a catalogue file that does not exist and one that lacks a table. In both the document
// must still be constructed and answer with failure values.
TEST(Document, CatalogueThatCannotBeOpened) {
  {
    CVlplayDoc doc;  // no catalogue file at all
    EXPECT_FALSE(doc.m_bDatabaseOpen);
    // Opening must not create the file: a missing catalogue stays missing.
    EXPECT_FALSE(QFileInfo::exists(cattest::CataloguePath()));
    EXPECT_EQ(doc.GetProgramCount(), 0);
    EXPECT_FALSE(doc.SelectCategory(0));
    EXPECT_EQ(doc.GetCurrentCategory(), 0u);
    EXPECT_EQ(doc.GetCategoryName(0), QString());
    EXPECT_FALSE(doc.AddProgram(CExecItem()));
    EXPECT_EQ(doc.FindProgramByTitle("x"), -1);
    EXPECT_TRUE(doc.OnNewDocument());
  }
  cattest::MakeCatalogue({});
  cattest::Answers answers;
  {
    // [Contents] opens but [Execute] does not.
    CDaoDatabase db;
    // The block closes this connection before the document opens the same file.
    db.Open(cattest::CataloguePath());
    db.Execute(QStringLiteral("DROP TABLE [Execute]"));
  }
  CVlplayDoc doc;
  EXPECT_FALSE(doc.m_bDatabaseOpen);
  // Opening is all or nothing: the record set that could be opened is given up as well when the
  // other one fails.
  EXPECT_EQ(doc.m_pContents, nullptr);
  EXPECT_EQ(doc.m_pExecute, nullptr);
}

TEST(Document, EmptyCategoryGivesFailureValues) {
  cattest::MakeCatalogue({{"A", "P", 1}});
  CVlplayDoc doc;
  ASSERT_TRUE(doc.m_bDatabaseOpen);
  // The value before a category has been selected; it lies outside the real numbers 0 to 3.
  EXPECT_EQ(doc.GetCurrentCategory(), 100u);
  ASSERT_TRUE(doc.SelectCategory(2));
  EXPECT_EQ(doc.GetProgramCount(), 0);
  CExecItem item;
  // With no programs, 0 is already one past the end; 1 and -1 lie further out on either side.
  for (int index : {0, 1, -1}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(doc.HasProgram(index));
    EXPECT_EQ(doc.GetProgramTitle(index), QString());
    EXPECT_EQ(doc.GetProgramPath(index), QString());
    EXPECT_FALSE(doc.IsProgramInstalled(index));
    // The odd one out: a position without a program counts as a Windows program, while the other
    // yes-or-no questions answer FALSE.
    EXPECT_TRUE(doc.IsWindowsProgram(index));
    EXPECT_EQ(doc.GetProgramUnique(index), 0);
    // Here -1 means no program, whereas the missing unique number above is reported as 0.
    EXPECT_EQ(doc.GetProgramUserOrder(index), -1);
    EXPECT_FALSE(doc.GetProgram(index, item));
    EXPECT_FALSE(doc.UpdateProgram(index, item));
    EXPECT_FALSE(doc.DeleteProgram(index));
    EXPECT_FALSE(doc.SetProgramCategory(index, 1));
  }
  EXPECT_TRUE(doc.SelectCategory(4));  // refused by the record set: nothing changes
  // SelectCategory answered TRUE for the refused number 4, so its result does not tell whether the
  // category changed; the current category does.
  EXPECT_EQ(doc.GetCurrentCategory(), 2u);
}

TEST(Document, MoveProgramRenumbersTheCategory) {
  cattest::MakeCatalogue({{"P1", "P", 1, 1, 1},
                          {"P3", "P", 1, 1, 3},
                          {"P5", "P", 1, 1, 5},
                          {"P7", "P", 1, 1, 7},
                          {"Other", "P", 0, 1, 4}});
  CVlplayDoc doc;
  HintView view;
  doc.AddView(&view);
  doc.SelectCategory(1);
  ASSERT_EQ(Titles(doc), (QStringList{"P1", "P3", "P5", "P7"}));
  // 7 in front of 3: the statement gives 1, 4, 6, 8, then the moved one gets 3.
  view.hints.clear();
  // The first argument is the position to insert at, the second the position of the program to
  // move. P7 at position 3 goes in front of P3 at position 1 and takes over its order 3; orders
  // from 3 upwards move up by one to make room, and P1 keeps 1.
  EXPECT_TRUE(doc.MoveProgram(1, 3));
  // The renumbering and the move together are announced as one change.
  EXPECT_EQ(view.hints, std::vector<long>{HINT_PROGRAMS_CHANGED});
  doc.Refresh();
  EXPECT_EQ(Titles(doc), (QStringList{"P1", "P7", "P3", "P5"}));
  EXPECT_EQ(Orders(doc), (QList<LONG>{1, 3, 4, 6}));
  // Behind the last program: the largest order plus one. Other categories stay.
  EXPECT_TRUE(doc.MoveProgram(4, 0));
  doc.Refresh();
  EXPECT_EQ(Titles(doc), (QStringList{"P7", "P3", "P5", "P1"}));
  // The largest order was 6, so P1 gets 7. The others keep their numbers, and the gap left at 1 is
  // not closed.
  EXPECT_EQ(Orders(doc), (QList<LONG>{3, 4, 6, 7}));
  // Its order 4 is above the 3 that was made free, so it would now be 5 if the renumbering were
  // not limited to the category.
  EXPECT_TRUE(cattest::Rows(cattest::CataloguePath()).contains("Other|P|0|1|4"));
}

TEST(Document, AddGetUpdateDeletePrograms) {
  cattest::MakeCatalogue({{"Old", "P", 2, 1}});
  CVlplayDoc doc;
  HintView view;
  doc.AddView(&view);
  doc.SelectCategory(2);
  view.hints.clear();

  CExecItem item;
  item.m_Title = QStringLiteral("New");
  // Category 0 and not installed are deliberately wrong here: AddProgram files the title in the
  // current category and marks it installed, as the checks below show.
  item.m_Category = 0;
  item.m_Installed = FALSE;
  ASSERT_TRUE(doc.AddProgram(item));
  EXPECT_EQ(doc.GetProgramCount(), 2);
  // The search ignores case: NEW finds New.
  const int pos = doc.FindProgramByTitle(QStringLiteral("NEW"));
  ASSERT_EQ(pos, 1);
  const LONG unique = doc.GetProgramUnique(pos);
  EXPECT_EQ(unique, 2);
  // A new title takes its unique number as its user order, here 2, which puts it behind the
  // existing one.
  EXPECT_EQ(doc.GetProgramUserOrder(pos), unique);
  EXPECT_TRUE(doc.IsProgramInstalled(pos));
  EXPECT_EQ(doc.FindProgramByUnique(unique), pos);
  EXPECT_EQ(doc.FindProgramByUnique(99), -1);

  CExecItem got;
  ASSERT_TRUE(doc.GetProgram(pos, got));
  EXPECT_EQ(got.m_Category, 2);
  EXPECT_EQ(got.m_CD_Title, QStringLiteral("New"));  // no CD title: the title
  // Once a CD title is given it is stored as it is; the title stands in for it when it is empty.
  got.m_Title = QStringLiteral("Renamed");
  got.m_CD_Title = QStringLiteral("Disc");
  ASSERT_TRUE(doc.UpdateProgram(pos, got));
  ASSERT_TRUE(doc.GetProgram(pos, got));
  EXPECT_EQ(got.m_CD_Title, QStringLiteral("Disc"));

  // Deleting position 0 moves the renamed title down to 0, so the next call with the same index
  // deletes that one.
  ASSERT_TRUE(doc.DeleteProgram(0));
  EXPECT_EQ(doc.GetProgramCount(), 1);
  ASSERT_TRUE(doc.DeleteProgram(0));  // the only program left
  EXPECT_EQ(doc.GetProgramCount(), 0);
  EXPECT_FALSE(doc.HasProgram(0));
  // One hint for the add, one for the update and one for each of the two deletions. Reading and
  // searching send none.
  EXPECT_EQ(view.hints, std::vector<long>(4, HINT_PROGRAMS_CHANGED));
}

TEST(Document, StoredSortModeAndCategories) {
  cattest::MakeCatalogue({{"b", "P", 1, 1, 1}, {"A", "P", 1, 1, 2}, {"c", "P", 3, 1, 1}});
  // Stored before the document exists, so mode 1, by title, has to come from the settings and not
  // from an earlier call.
  ASSERT_TRUE(platform::WriteProfileInt("config", "Sort1", 1));
  CVlplayDoc doc;
  EXPECT_EQ(doc.GetStoredSortMode(1), 1);
  // Category 3 has no stored value yet, and that reads as 0, user order.
  EXPECT_EQ(doc.GetStoredSortMode(3), 0);
  doc.SelectCategory(1);
  EXPECT_TRUE(doc.GetSortMode());
  EXPECT_EQ(Titles(doc), (QStringList{"A", "b"}));
  EXPECT_EQ(platform::GetProfileInt("Config", "Sort1", 0), 1u);
  // A refused category number leaves the current one's order and stored mode alone.
  EXPECT_TRUE(doc.SelectCategory(4));
  EXPECT_EQ(doc.GetCurrentCategory(), 1u);
  EXPECT_TRUE(doc.GetSortMode());
  EXPECT_EQ(Titles(doc), (QStringList{"A", "b"}));
  EXPECT_EQ(platform::GetProfileInt("Config", "Sort1", 0), 1u);
  EXPECT_TRUE(doc.SortByUserOrder());
  EXPECT_EQ(Titles(doc), (QStringList{"b", "A"}));
  // The default 9 would come back if the value were missing, so 0 proves that the new mode was
  // written.
  EXPECT_EQ(platform::GetProfileInt("Config", "Sort1", 9), 0u);
  doc.SelectCategory(3);
  EXPECT_FALSE(doc.GetSortMode());
  // Selecting a category stores its mode too: Sort3 did not exist before and now holds 0.
  EXPECT_EQ(platform::GetProfileInt("Config", "Sort3", 9), 0u);

  EXPECT_EQ(doc.GetCategoryName(3), QStringLiteral("Cat 3"));
  EXPECT_EQ(doc.GetCategoryPicture(0), QStringLiteral("C:\\PICS\\CAT0.BMP"));
  EXPECT_EQ(doc.GetCategoryName(4), QString());
  // Both kinds of quote would end a string or a name early if the text were pasted unescaped into
  // an SQL statement.
  doc.RenameCategory(2, QStringLiteral("Kids' \"corner\""));
  EXPECT_EQ(doc.GetCategoryName(2), QStringLiteral("Kids' \"corner\""));
}

// A card's collage: the category's first four programs in the order of its own
// page, by user order or by title without regard to case.
TEST(Document, CollageIsTheFirstFourOfTheCategorysPage) {
  // The picture file is named after the title, so a collage cell, which is checked by its bitmap,
  // can be traced back to its program.
  auto row = [](const char* title, LONG order) {
    return Row(QString::fromLatin1(title), "P", 1, 1, order,
               QStringLiteral("C:\\PICS\\%1.BMP").arg(QString::fromLatin1(title)));
  };
  cattest::MakeCatalogue({row("b", 1), row("Zed", 2), row("A", 3), row("c", 4), row("apple", 5),
                          Row("other", "P", 2, 1, 1)});
  auto pictures = [](CVlplayDoc& doc, UINT category) {
    QStringList out;
    // Cuts the path down to the title: C:\PICS\Zed.BMP gives Zed.BMP after the last backslash, and
    // then Zed before the first dot.
    for (const CVlplayDoc::CollageCell& cell : doc.GetCollage(category))
      out << cell.bitmap.section('\\', -1).section('.', 0, 0);
    return out;
  };
  {
    CVlplayDoc doc;
    ASSERT_TRUE(doc.m_bDatabaseOpen);
    // No category has been selected in this document, so the collage does not depend on the
    // current one. The program apple has order 5 and is the one left out.
    EXPECT_EQ(pictures(doc, 1), (QStringList{"b", "Zed", "A", "c"}));
    EXPECT_EQ(pictures(doc, 3), QStringList{});
    // A number outside the real categories gives an empty collage, just like an empty category.
    EXPECT_EQ(pictures(doc, 4), QStringList{});
  }
  ASSERT_TRUE(platform::WriteProfileInt("config", "Sort1", 1));
  CVlplayDoc doc;
  // With case ignored Zed comes last and drops out. A comparison by character code would put
  // capitals first and give A, Zed, apple, b.
  EXPECT_EQ(pictures(doc, 1), (QStringList{"A", "apple", "b", "c"}));
  doc.SelectCategory(1);
  QStringList page = Titles(doc);
  EXPECT_EQ(page.mid(0, 4), (QStringList{"A", "apple", "b", "c"})) << "the page the card opens";
}

// A file's kind is told by its extension compared on a lower-cased copy, whatever
// case the catalogue stored it in.
TEST(Document, PictureAndIconFilesByLowerCaseExtension) {
  // At most one of picture and icon is filled in per case; both are empty for a kind of file the
  // document does not show, such as GIF.
  struct Case {
    const char* bitmap;
    const char* picture;
    const char* icon;
  };
  const Case cases[] = {
      {"C:\\PICS\\GAME.BMP", "C:\\PICS\\GAME.BMP", ""},
      {"C:\\PICS\\game.bmp", "C:\\PICS\\game.bmp", ""},
      {"C:\\ICONS\\game.ico", "", "C:\\ICONS\\game.ico"},
      {"C:\\PICS\\GAME.GIF", "", ""},
      {"C:\\Icons\\Game.Ico", "", "C:\\Icons\\Game.Ico"},
      {"C:\\ART\\BOX.PNG", "C:\\ART\\BOX.PNG", ""},
      {"C:\\ART\\box.jpg", "C:\\ART\\box.jpg", ""},
      {"C:\\ART\\box.Jpeg", "C:\\ART\\box.Jpeg", ""},
      {"C:\\ART\\box.webp", "C:\\ART\\box.webp", ""},
      {"Z:\\ICONS\\HICOLOR\\SCALABLE\\APPS\\game.svg", "Z:\\ICONS\\HICOLOR\\SCALABLE\\APPS\\game.svg", ""},
      {"C:\\ART\\box.SVGZ", "C:\\ART\\box.SVGZ", ""},
      {"C:\\ART.PNG\\box.txt", "", ""},
  };
  std::vector<Row> rows;
  for (const Case& c : cases) rows.push_back({c.bitmap, "P", 0, 1, 0, c.bitmap});
  cattest::MakeCatalogue(rows);
  CVlplayDoc doc;
  doc.SelectCategory(0);
  // Pairs program i with cases[i], which counts on the document listing the rows in the order they
  // were filed.
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].bitmap);
    EXPECT_EQ(doc.GetProgramBitmap(i), QString::fromLatin1(cases[i].picture));
    EXPECT_EQ(doc.GetProgramIconFile(i), QString::fromLatin1(cases[i].icon));
  }
}

TEST(Document, PublisherEnumerationEndsWithOneEmptyName) {
  cattest::MakeCatalogue({{"A", "Zed", 0, 0, 0, "", "", "D:\\S.EXE"},
                          {"B", "alpha", 0, 0, 0, "", "", "D:\\S.EXE"},
                          {"C", "ALPHA", 0, 0, 0, "", "", "D:\\S.EXE"},
                          {"D", "NoInstall"}});
  CVlplayDoc doc;
  QStringList names;
  QString name;
  // The first call starts the enumeration and the later ones go on with it. The empty name arrives
  // with a TRUE result, so a caller that stops on FALSE gets it as its last entry.
  for (BOOL ok = doc.GetFirstPublisher(name); ok; ok = doc.GetNextPublisher(name)) names << name;
  // alpha and ALPHA count as one publisher, and NoInstall is missing because its row, unlike the
  // other three, has no D:\S.EXE.
  EXPECT_EQ(names, (QStringList{"alpha", "Zed", ""}));
  // The record set is released once the end is reached, and a further GetNextPublisher answers
  // FALSE instead of starting over.
  EXPECT_EQ(doc.m_pPublishers, nullptr);
  EXPECT_FALSE(doc.GetNextPublisher(name));

  CDaoDatabase db;
  db.Open(cattest::CataloguePath());
  db.Execute(QStringLiteral("DELETE FROM [Execute]"));
  // Without rows the enumeration fails at once; the closing empty name is not handed out either.
  EXPECT_FALSE(doc.GetFirstPublisher(name));
  EXPECT_EQ(doc.m_pPublishers, nullptr);
}

TEST(Document, UnreadableTableGivesFailureValuesAndMessage117) {
  cattest::MakeCatalogue({{"A", "P", 2, 1, 1}, {"B", "P", 2, 1, 2}});
  cattest::Answers answers;
  CVlplayDoc doc;
  ASSERT_TRUE(doc.SelectCategory(2));
  ASSERT_EQ(doc.GetProgramCount(), 2);
  {
    // Another program changes the table under the open catalogue.
    CDaoDatabase db;
    db.Open(cattest::CataloguePath());
    // The document stays open with two programs listed, but from here on its statements that name
    // [Title] cannot run.
    db.Execute(QStringLiteral("ALTER TABLE [Execute] RENAME COLUMN [Title] TO [Name]"));
  }
  EXPECT_FALSE(doc.SortByTitle());
  EXPECT_EQ(answers.shown, std::vector<UINT>{117});
  EXPECT_FALSE(doc.GetSortMode());
  // The failed sort must not be remembered: the stored mode is still user order, and the default 9
  // rules out a missing value.
  EXPECT_EQ(platform::GetProfileInt("Config", "Sort2", 9), 0u);
  // The data-changing operations report failure instead of throwing.
  CExecItem item;
  EXPECT_FALSE(doc.GetProgram(0, item));
  EXPECT_FALSE(doc.UpdateProgram(0, item));
  EXPECT_FALSE(doc.AddProgram(item));
  EXPECT_FALSE(doc.DeleteProgram(0));
  EXPECT_FALSE(doc.SetProgramUserOrder(0, 5));
  EXPECT_FALSE(doc.SetProgramCategory(0, 1));
  EXPECT_EQ(doc.FindProgramByTitle(QStringLiteral("A")), -1);
  // These two calls are made for their side effects; the point is that no exception gets out. The
  // refresh cannot read the table and leaves an empty list.
  doc.RenameProgram(0, QStringLiteral("C"));
  doc.Refresh();
  EXPECT_EQ(doc.GetProgramCount(), 0);
  // Still the single message from the failed sort: the failures after it are reported by their
  // return values alone.
  EXPECT_EQ(answers.shown, std::vector<UINT>{117});
}


// The catalogue on a real small file system that is full, and on one that is
// read-only: each change fails, a full disk is told as such, the file is byte for
// byte as it was, and with room again the same change goes through.
TEST(Document, AChangeWithoutRoomOnTheDiskIsToldAndLeavesTheFileAsItWas) {
  struct Change {
    const char* name;
    // Returns the document's own answer, so the same change can be expected to fail first and to
    // succeed later.
    std::function<BOOL(CVlplayDoc&)> apply;
  } changes[] = {
      {"update", [](CVlplayDoc& doc) {
         CExecItem item;
         doc.GetProgram(0, item);
         item.m_Title = QStringLiteral("Renamed");
         return doc.UpdateProgram(0, item);
       }},
      {"add", [](CVlplayDoc& doc) {
         CExecItem item;
         item.m_Title = QStringLiteral("New");
         return doc.AddProgram(item);
       }},
      {"delete", [](CVlplayDoc& doc) { return doc.DeleteProgram(0); }},
  };
  for (const bool readOnly : {false, true}) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.name) + (readOnly ? " on a read-only disk" : " on a full disk"));
      // Declared before the document, so it is destroyed after it: the catalogue is closed before
      // the file system goes away. The catalogue is made after this line so that it lands on the
      // small disk.
      vltest::SmallDisk disk(platform::DriveHostRoot('C'), 1024);
      // Where such a disk cannot be mounted the test is skipped with the reason, not failed.
      if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot().toStdString();
      cattest::MakeCatalogue({{"Old", "P", 2, 1}, {"Other", "P", 2, 1}});
      cattest::Answers answers;
      const QByteArray before = vltest::ReadFile(cattest::CataloguePath());
      // A file system with a file open for writing cannot become read-only: the
      // document opens the file on one that already is.
      if (readOnly) {
        ASSERT_TRUE(disk.SetReadOnly(true));
      }
      CVlplayDoc doc;
      ASSERT_TRUE(doc.m_bDatabaseOpen);
      ASSERT_TRUE(doc.SelectCategory(2));
      if (!readOnly) {
        // Filled after the document has opened the catalogue, so what runs out of room is the
        // change and not the opening.
        ASSERT_TRUE(disk.Fill());
      }

      EXPECT_FALSE(c.apply(doc));
      // A read-only disk is reported by the FALSE result without a message; the message is kept
      // for a full one.
      EXPECT_EQ(answers.shown, readOnly ? std::vector<UINT>{} : std::vector<UINT>{IDS_CATALOGUE_DISK_FULL});
      EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), before);
      // The document's own list must agree with the untouched file, so a failed change may not
      // linger in memory.
      EXPECT_EQ(Titles(doc), (QStringList{"Old", "Other"}));

      if (readOnly) continue;
      disk.Empty();
      // The same document is used again without reopening, so the failure must not have left it in
      // a state that blocks later changes.
      EXPECT_TRUE(c.apply(doc)) << "with room again";
    }
  }
}

// A title's disc images live beside its row: read with it, stored with it, gone with
// it, left alone by the update merge, and no table at all until one is stored.
TEST(Document, DiscImagesBesideTheRow) {
  cattest::MakeCatalogue({{"Harbour", "P", 0, 1}, {"Other", "P", 0, 1}});
  const QString tableCount = QStringLiteral(
      "SELECT count(*) FROM sqlite_master WHERE name = 'Disc Images'");
  {
    CVlplayDoc doc;
    doc.SelectCategory(0);
    CExecItem item;
    ASSERT_TRUE(doc.GetProgram(0, item));
    EXPECT_TRUE(item.m_DiscImages.isEmpty());
    item.m_Title = QStringLiteral("Harbour Lights");
    // The title really changes here, so the update does write; it just has no reason to create the
    // table.
    ASSERT_TRUE(doc.UpdateProgram(0, item));  // no images: no table
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), tableCount), QStringLiteral("0"));

    item.m_DiscImages = {QStringLiteral("C:\\ISO\\DISC1.ISO"), QStringLiteral("C:\\ISO\\DISC2.CUE")};
    ASSERT_TRUE(doc.UpdateProgram(0, item));
    const LONG unique = doc.GetProgramUnique(0);
    CExecItem other;
    ASSERT_TRUE(doc.GetProgram(1, other));
    EXPECT_TRUE(other.m_DiscImages.isEmpty());
    // Images can also be set directly by unique number. The next check makes sure that this leaves
    // the first title's list alone.
    ASSERT_TRUE(doc.SetDiscImages(doc.GetProgramUnique(1), {QStringLiteral("Z:\\x.iso")}));
    EXPECT_EQ(doc.GetDiscImages(unique), item.m_DiscImages);
  }
  // The update merge refreshes the row and knows nothing of its images.
  cattest::MakeUpdateFile({{"Harbour Lights", "P", 0, 1}});
  {
    CVlplayDoc doc;
    ASSERT_TRUE(doc.m_pExecute->MergeUpdateFile());
  }
  CVlplayDoc doc;
  doc.SelectCategory(0);
  const int pos = doc.FindProgramByTitle(QStringLiteral("Harbour Lights"));
  CExecItem item;
  ASSERT_TRUE(doc.GetProgram(pos, item));
  EXPECT_EQ(item.m_DiscImages,
            QStringList({QStringLiteral("C:\\ISO\\DISC1.ISO"), QStringLiteral("C:\\ISO\\DISC2.CUE")}));
  // Removed with the row: a [Unique] handed out again starts with none.
  const LONG unique = doc.GetProgramUnique(pos);
  // The unique number is read before this call, because afterwards the position may belong to
  // another title or to none.
  ASSERT_TRUE(doc.DeleteProgram(pos));
  EXPECT_TRUE(doc.GetDiscImages(unique).isEmpty());
  // Three images were stored, two for the deleted title and one for the other.
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(),
                                "SELECT count(*) FROM [Disc Images]"),
            QStringLiteral("1"));  // the other title's
}

// Every change of the catalogue goes through the document the same way: made, it
// is announced once with its hint; on a damaged catalogue, or refused by the
// catalogue, nothing is written, nothing is announced and the answer is FALSE.
TEST(Document, EveryChangeIsAnnouncedOnceAndARefusedOneNotAtAll) {
  struct Change {
    const char* name;
    long hint;
    std::function<BOOL(CVlplayDoc&)> apply;
  } changes[] = {
      {"rename program", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) { return d.RenameProgram(0, "Z"); }},
      {"file in a category", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) { return d.SetProgramCategory(0, 3); }},
      {"user order", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) { return d.SetProgramUserOrder(0, 9); }},
      {"move", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) { return d.MoveProgram(0, 1); }},
      {"update", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) {
         CExecItem item;
         d.GetProgram(0, item);
         item.m_Title = QStringLiteral("Renamed");
         return d.UpdateProgram(0, item);
       }},
      {"add", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) {
         CExecItem item;
         item.m_Title = QStringLiteral("New");
         return d.AddProgram(item);
       }},
      {"delete", HINT_PROGRAMS_CHANGED, [](CVlplayDoc& d) { return d.DeleteProgram(0); }},
      {"rename category", HINT_CATEGORY_NAMES, [](CVlplayDoc& d) { return d.RenameCategory(1, "Games"); }},
      {"installed mark", HINT_CATALOGUE_CHANGED,
       [](CVlplayDoc& d) { return d.SetInstalled(d.GetProgramUnique(1), FALSE, 0); }},
  };
  // Open is the normal case, Damaged is refused by the document itself, and Refused gets as far as
  // the database and fails there.
  enum class State { Open, Damaged, Refused };
  for (const State state : {State::Open, State::Damaged, State::Refused}) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(state)));
      cattest::MakeCatalogue({{"Alpha", "P", 2, 1}, {"Beta", "P", 2, 1}});
      if (state == State::Refused) {
        CDaoDatabase db;
        db.Open(cattest::CataloguePath());
        // Two tables with three kinds of statement give six triggers. Each aborts its statement,
        // so the catalogue opens and reads normally while writes to these tables fail.
        for (const char* table : {"Execute", "Contents"})
          for (const char* what : {"INSERT", "UPDATE", "DELETE"})
            db.Execute(QStringLiteral("CREATE TRIGGER [refuse %1 %2] BEFORE %2 ON [%1] "
                                      "BEGIN SELECT RAISE(ABORT, 'no'); END")
                           .arg(QLatin1String(table), QLatin1String(what)));
      }
      // Includes the category titles besides the program rows, since renaming a category changes
      // [Contents] and would go unnoticed otherwise.
      const auto stored = [] {
        return cattest::FullRows(cattest::CataloguePath()) +
               QStringList{cattest::QueryValue(cattest::CataloguePath(),
                                               "SELECT group_concat([Title], '|') FROM [Contents]")};
      };
      const QStringList before = stored();
      cattest::Answers answers;
      CVlplayDoc doc;
      ASSERT_TRUE(doc.SelectCategory(2));
      // Sets the mark by hand on an intact file, after the category is selected, so the refusal
      // comes from the mark and not from unreadable data.
      if (state == State::Damaged) doc.m_bDamaged = TRUE;
      HintView view;
      // Added after SelectCategory, so the list holds nothing but what the change itself sends.
      doc.AddView(&view);
      const BOOL done = c.apply(doc);
      doc.RemoveView(&view);
      if (state == State::Open) {
        EXPECT_TRUE(done);
        // Comparing the whole list catches a missing hint, a wrong one and a repeated one alike.
        EXPECT_EQ(view.hints, std::vector<long>{c.hint});
      } else {
        EXPECT_FALSE(done);
        EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(stored(), before);
      }
    }
  }
}

// Whether the catalogue holds an installed title that runs as a Windows program: the
// MS-DOS titles, the Linux programs and the titles not installed do not count, in
// whichever category they are.
TEST(Document, FindsAnInstalledWindowsTitle) {
  // Describes one title by the three properties that decide the answer; it counts when it is
  // installed and neither of the other two is set.
  struct Title {
    BOOL installed, dos, linux;
  };
  struct Case {
    const char* name;
    std::vector<Title> titles;
    BOOL expected;
  } cases[] = {
      {"no titles", {}, FALSE},
      {"an installed Windows title", {{TRUE, FALSE, FALSE}}, TRUE},
      {"a Windows title not installed", {{FALSE, FALSE, FALSE}}, FALSE},
      {"an installed MS-DOS title", {{TRUE, TRUE, FALSE}}, FALSE},
      {"an installed Linux program", {{TRUE, FALSE, TRUE}}, FALSE},
      {"beside the others, in another category",
       {{TRUE, TRUE, FALSE}, {TRUE, FALSE, TRUE}, {FALSE, FALSE, FALSE}, {TRUE, FALSE, FALSE}},
       TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> rows;
    // i % 4 spreads the titles over categories 0 to 3. In the last case T3, the one that counts,
    // lands in category 3 while the others lie in 0, 1 and 2.
    for (size_t i = 0; i < c.titles.size(); ++i)
      rows.push_back(Row(QStringLiteral("T%1").arg(i), "P", LONG(i % 4), c.titles[i].installed));
    cattest::MakeCatalogue(rows);
    CVlplayDoc doc;
    ASSERT_TRUE(doc.m_bDatabaseOpen);
    for (size_t i = 0; i < c.titles.size(); ++i) {
      // FindProgramByTitle searches the current category, so the title's own category has to be
      // selected first.
      ASSERT_TRUE(doc.SelectCategory(UINT(i % 4)));
      const int index = doc.FindProgramByTitle(QStringLiteral("T%1").arg(i));
      CExecItem item;
      ASSERT_TRUE(doc.GetProgram(index, item));
      // The rows are made with the installed mark alone; the MS-DOS and Linux marks are added here
      // by an ordinary update through the document.
      item.m_DOS_Game = c.titles[i].dos;
      item.m_Linux.m_bLinux = c.titles[i].linux;
      ASSERT_TRUE(doc.UpdateProgram(index, item));
    }
    EXPECT_EQ(doc.HasInstalledWindowsProgram(), c.expected);
  }
}
