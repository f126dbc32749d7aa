// OK and Cancel on a real catalogue file: what the stored row holds afterwards, and
// that Cancel leaves the row and the settings as they were, byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QTimer>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "core/settings.h"
#include "platform/drivemap.h"
#include "platform/registry.h"
#include "props_fixture.h"
#include "support/disc_images.h"
#include "support/test_env.h"

using namespace pdtest;

namespace {

// Runs EditProgramProperties with a user who, once the dialog is up, changes it with
// edit and presses the key.
int EditAs(CVlplayDoc& doc, CExecItem& item, bool isNew, LONG unique,
           std::function<void(CProgramPropertiesDlg*)> edit, Qt::Key key) {
  // The zero timer needs a running event loop, and the modal run inside EditProgramProperties
  // supplies it. It must be queued before that call, which does not return until the dialog ends.
  QTimer::singleShot(0, [edit, key] {
    auto* dlg = dynamic_cast<CProgramPropertiesDlg*>(QApplication::activeModalWidget());
    // A failed ASSERT here leaves only the lambda, not the test; the dialog then stays up until
    // the guard closes it.
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    if (edit) edit(dlg);
    QTest::keyClick(QApplication::focusWidget(), key);
  });
  // The guard lives on this stack frame, so it is gone when the dialog returns in time and cannot
  // close the dialog of a later run.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    ADD_FAILURE() << "left open";
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(15000);
  return EditProgramProperties(nullptr, doc, item, isNew, unique);
}

void Prepare() {
  cattest::MakeCatalogue({{"Alpha", "Pub", 0}, {"Maze", "Fenland", 0}, {"Gamma", "Pub", 1}});
  // Working Directory, Install Location and User Order have no editable field in the dialog.
  // Giving them values here lets a test see whether a save blanks columns the user never touched.
  CDaoDatabase db;
  db.Open(cattest::CataloguePath());
  db.Execute(QStringLiteral("UPDATE [Execute] SET [Working Directory] = 'C:\\WORK', "
                            "[Install Location] = 'C:\\GAMES', [User Order] = 7, [CD Title] = 'Maze CD', "
                            "[Exec Path] = 'C:\\GAMES\\MAZE.EXE' WHERE [Title] = 'Maze'"));
}

using StoredRecord = DialogTest;

}  // namespace

TEST_F(StoredRecord, OkUpdatesTheProgramFoundByItsUnique) {
  Prepare();
  ValidItem();  // the files the checks look for
  // Starts at 0 so that the 1 expected at the end can only come from this run.
  vlplay::settings::NoMSDOSWarning.Set(0);
  CVlplayDoc doc;
  ASSERT_TRUE(doc.m_bDatabaseOpen);
  ASSERT_TRUE(doc.SelectCategory(0));
  const int index = doc.FindProgramByTitle("Maze");
  ASSERT_GE(index, 0);
  // Taken before the second program is added, so it names Maze whatever position Maze has by the
  // time OK is pressed.
  const LONG unique = doc.GetProgramUnique(index);
  CExecItem item;
  ASSERT_TRUE(doc.GetProgram(index, item));
  // Another program added meanwhile moves the positions; the identity does not.
  CExecItem other;
  other.m_Title = "Aardvark";
  ASSERT_TRUE(doc.AddProgram(other));

  const int result = EditAs(doc, item, false, unique, [](CProgramPropertiesDlg* dlg) {
    dlg->GetGeneralPage()->Edit(IDC_TITLE)->setText("Reed Maze");
    dlg->GetGeneralPage()->Edit(IDC_COMMAND_LINE)->setText("/x");
    qobject_cast<QCheckBox*>(dlg->GetRunModePage()->GetDlgItem(IDC_PROMPT_MSDOS))->setChecked(false);
  }, Qt::Key_Return);
  EXPECT_EQ(result, IDOK);
  // Looked up by identity, not by title, because the title is one of the things the edit changes.
  // The size check also keeps rows[0] valid.
  const QStringList rows = cattest::FullRows(cattest::CataloguePath(), QString("WHERE [Unique] = %1").arg(unique));
  ASSERT_EQ(rows.size(), 1);
  // Splitting at the bars compares whole fields: "Title=Reed Maze" cannot be satisfied by "CD
  // Title=Reed Maze", nor "User Order=7" by 70.
  for (const QString& part : {QString("Unique=%1").arg(unique), QString("Category=0"), QString("User Order=7"),
                              QString("Working Directory=C:\\WORK"), QString("Install Location=C:\\GAMES"),
                              QString("Title=Reed Maze"), QString("Command Line=/x"), QString("Publisher=Fenland"),
                              QString("Exec Path=C:\\GAMES\\MAZE.EXE")})
    EXPECT_TRUE(rows[0].split('|').contains(part)) << part.toStdString() << " in " << rows[0].toStdString();
  EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), "SELECT count(*) FROM [Execute] WHERE [Title] = 'Alpha'"), "1")
      << "no other row was written over";
  // The tick box is the inverse of the setting: unticking the prompt stores 1.
  EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 1);
}

// The disc images typed on the CD Check page are stored beside the row, and come
// back when the dialog opens again.
TEST_F(StoredRecord, DiscImagesOfTheCdCheckPageAreStored) {
  Prepare();
  ValidItem();
  CVlplayDoc doc;
  ASSERT_TRUE(doc.SelectCategory(0));
  const int index = doc.FindProgramByTitle("Maze");
  const LONG unique = doc.GetProgramUnique(index);
  CExecItem item;
  ASSERT_TRUE(doc.GetProgram(index, item));
  const QString iso = vltest::MakeTempDir("iso");
  const QMap<QString, QByteArray> disc{{"MAZE/MAZE.EXE", "the program"}};
  ASSERT_TRUE(vltest::MakeIsoImage(iso + "/maze1.iso", "MAZE1", disc));
  ASSERT_TRUE(vltest::MakeCueBin(iso + "/maze2.cue", "MAZE2", disc));
  // The field and the stored list both hold DOS paths, so the host paths are converted before they
  // are typed or compared.
  const QString disc1 = platform::HostToDosPath(iso + "/maze1.iso"), disc2 = platform::HostToDosPath(iso + "/maze2.cue");
  EXPECT_EQ(EditAs(doc, item, false, unique, [&](CProgramPropertiesDlg* dlg) {
              EXPECT_EQ(dlg->GetCDCheckPage()->Edit(IDC_DISC_IMAGE)->text(), QString());
              // The stray blanks and the closing semicolon are deliberate: " a ; b;" has to be
              // stored as exactly two trimmed entries, with no empty third one.
              dlg->GetCDCheckPage()->Edit(IDC_DISC_IMAGE)->setText(QString(" %1 ; %2;").arg(disc1, disc2));
            }, Qt::Key_Return),
            IDOK);
  EXPECT_EQ(doc.GetDiscImages(unique), QStringList({disc1, disc2}));
  // A fresh record read through the unique shows what was stored, not what the first dialog left
  // in item.
  CExecItem again;
  ASSERT_TRUE(doc.GetProgram(doc.FindProgramByUnique(unique), again));
  EXPECT_EQ(EditAs(doc, again, false, unique, [&](CProgramPropertiesDlg* dlg) {
              // Shown again in tidy form: joined by a bare semicolon, without the blanks typed
              // before.
              EXPECT_EQ(dlg->GetCDCheckPage()->Edit(IDC_DISC_IMAGE)->text(), disc1 + ";" + disc2);
              dlg->GetCDCheckPage()->Edit(IDC_DISC_IMAGE)->clear();
            }, Qt::Key_Return),
            IDOK);
  EXPECT_TRUE(doc.GetDiscImages(unique).isEmpty());
}

TEST_F(StoredRecord, CancelLeavesTheRowAndTheSettingsAsTheyWere) {
  Prepare();
  ValidItem();
  // Set before the settings file is read below, so this write is part of the snapshot and not a
  // difference.
  vlplay::settings::NoMSDOSWarning.Set(0);
  CVlplayDoc doc;
  ASSERT_TRUE(doc.SelectCategory(0));
  const int index = doc.FindProgramByTitle("Maze");
  const LONG unique = doc.GetProgramUnique(index);
  CExecItem item;
  ASSERT_TRUE(doc.GetProgram(index, item));
  // The snapshots come after the document is open and the record is read, so that only what the
  // dialog itself does can show up as a change.
  const QStringList before = cattest::FullRows(cattest::CataloguePath());
  const QByteArray file = vltest::ReadFile(cattest::CataloguePath());
  const QByteArray store = vltest::ReadFile(platform::RegistryFilePath());
  const QString title = item.m_Title;

  // One stored field and one setting are changed, because the two are kept in different files and
  // Cancel must spare both.
  const int result = EditAs(doc, item, false, unique, [](CProgramPropertiesDlg* dlg) {
    dlg->GetGeneralPage()->Edit(IDC_TITLE)->setText("Changed");
    qobject_cast<QCheckBox*>(dlg->GetRunModePage()->GetDlgItem(IDC_PROMPT_MSDOS))->setChecked(false);
  }, Qt::Key_Escape);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(item.m_Title, title) << "the caller's record is untouched";
  EXPECT_EQ(cattest::FullRows(cattest::CataloguePath()), before);
  // Stricter than comparing rows: writing the same values back could leave the rows equal and
  // still alter the file.
  EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath()), file);
  EXPECT_EQ(vltest::ReadFile(platform::RegistryFilePath()), store);
}

TEST_F(StoredRecord, AProgramThatHasGoneIsNotWritten) {
  Prepare();
  ValidItem();
  CVlplayDoc doc;
  ASSERT_TRUE(doc.SelectCategory(0));
  const int index = doc.FindProgramByTitle("Maze");
  const LONG unique = doc.GetProgramUnique(index);
  CExecItem item;
  ASSERT_TRUE(doc.GetProgram(index, item));
  BoxWatcher boxes;
  // The position is still right for DeleteProgram because nothing was added or removed since it
  // was looked up; the save that follows has only the unique to go by.
  const int result = EditAs(doc, item, false, unique, [&doc, index](CProgramPropertiesDlg*) {
    ASSERT_TRUE(doc.DeleteProgram(index));  // gone while the dialog is up
  }, Qt::Key_Return);
  // A failed save has its own result, so a caller can tell it from OK and from Cancel.
  EXPECT_EQ(result, IDABORT);
  EXPECT_EQ(boxes.texts, QStringList{Text(IDS_SAVE_FAILED)});
  // Exactly two rows: the failed save must not bring Maze back as a new one or land on a
  // neighbour.
  EXPECT_EQ(cattest::Rows(cattest::CataloguePath()), (QStringList{"Alpha|Pub|0|0|1", "Gamma|Pub|1|0|3"}));
}

TEST_F(StoredRecord, ANewProgramIsAddedToTheCurrentCategory) {
  Prepare();
  ValidItem();
  CVlplayDoc doc;
  // Category 1 rather than 0, so a row that fell into the first category would be noticed.
  ASSERT_TRUE(doc.SelectCategory(1));
  CExecItem item;
  // A new program has no row yet, hence isNew with 0 as its unique.
  const int result = EditAs(doc, item, true, 0, [](CProgramPropertiesDlg* dlg) {
    dlg->GetGeneralPage()->Edit(IDC_TITLE)->setText("Heron");
    dlg->GetGeneralPage()->Edit(IDC_START_PROGRAM)->setText("C:\\GAMES\\MAZE.EXE");
  }, Qt::Key_Return);
  EXPECT_EQ(result, IDOK);
  const QStringList rows = cattest::Rows(cattest::CataloguePath());
  ASSERT_EQ(rows.size(), 4);
  // No publisher is typed, yet "Unknown" is stored. Only the start is compared, which leaves the
  // last field, given when the row is added, out of the check.
  EXPECT_TRUE(rows[3].startsWith("Heron|Unknown|1|1|")) << rows[3].toStdString();
}
