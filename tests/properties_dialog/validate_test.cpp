// The checks on OK: their order, the page and field each failure leads to, its
// message, and that a failure writes nothing. Disc images are real ones made here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QTabBar>
#include <functional>

#include "core/settings.h"
#include "platform/drivemap.h"
#include "platform/registry.h"
#include "props_fixture.h"
#include "support/disc_images.h"
#include "support/test_env.h"
#include "tessel41/dlgitem.h"

using namespace pdtest;

namespace {

// One change to the valid record's dialog and the outcome expected from OK. When message is 0 the
// tab and focus are not read.
struct Case {
  const char* name;
  std::function<void(CProgramPropertiesDlg&)> change;
  UINT message;  // 0: the checks pass
  int tab;
  int focus;  // control id on that tab's page
};

void SetEdit(CDialogEx* page, int id, const QString& text) {
  QLineEdit* e = EditOf(page, id);
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_NE(e, nullptr) << id;
  e->setText(text);
}

void Click(CDialogEx* page, int id) {
  auto* b = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
  ASSERT_NE(b, nullptr) << id;
  // click() raises the clicked signal as a user's press does, which setChecked would not.
  b->click();
}

// Compares field by field, so a field added to the record goes unnoticed until it is added here.
// m_DiscImages is not among them; the disc image test compares that one itself.
bool SameRecord(const CExecItem& a, const CExecItem& b) {
  return a.m_Title == b.m_Title && a.m_Bitmap == b.m_Bitmap && a.m_CD_Title == b.m_CD_Title &&
         a.m_CD_Check_Path == b.m_CD_Check_Path && a.m_Exec_Path == b.m_Exec_Path &&
         a.m_Command_Line == b.m_Command_Line && a.m_Publisher == b.m_Publisher &&
         a.m_DOS_Config == b.m_DOS_Config && a.m_DOS_Exec == b.m_DOS_Exec &&
         a.m_Install_Program == b.m_Install_Program && a.m_Install_Readme == b.m_Install_Readme &&
         a.m_Install_Media == b.m_Install_Media && a.m_CD_Autodetect == b.m_CD_Autodetect &&
         a.m_Default_Start == b.m_Default_Start && a.m_Installed == b.m_Installed &&
         a.m_Category == b.m_Category && a.m_DOS_Game == b.m_DOS_Game;
}

using Dlg = CProgramPropertiesDlg;

// Tabs count from 0: General, Picture, CD Check, Run Mode. The cases with several faults fix the
// order of the checks: title before publisher, start program before picture, picture before
// templates, and AUTOEXEC before CONFIG.
const Case kCases[] = {
    {"TitleEmpty", [](Dlg& d) { SetEdit(d.GetGeneralPage(), IDC_TITLE, ""); }, IDS_NEED_TITLE, 0,
     IDC_TITLE},
    {"PublisherEmpty", [](Dlg& d) { SetEdit(d.GetGeneralPage(), IDC_PUBLISHER, ""); },
     IDS_NEED_PUBLISHER, 0, IDC_PUBLISHER},
    {"StartProgramEmpty", [](Dlg& d) { SetEdit(d.GetGeneralPage(), IDC_START_PROGRAM, ""); },
     IDS_NEED_PROGRAM, 0, IDC_START_PROGRAM},
    {"PictureMissing",
     [](Dlg& d) { SetEdit(d.GetPicturePage(), IDC_PICTURE_PATH, "C:\\PICS\\GONE.BMP"); },
     IDS_PICTURE_MISSING, 1, IDC_PICTURE_PATH},
    {"AutoexecMissing",
     [](Dlg& d) { SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "C:\\VELMORA\\GONE.PMA"); },
     IDS_NEED_AUTOEXEC, 3, IDC_AUTOEXEC_FILE},
    {"ConfigMissing",
     [](Dlg& d) { SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, ""); }, IDS_NEED_CONFIG, 3,
     IDC_CONFIG_FILE},
    // Several at once: the first in the order wins.
    {"TitleAndPublisherEmpty",
     [](Dlg& d) {
       SetEdit(d.GetGeneralPage(), IDC_TITLE, "");
       SetEdit(d.GetGeneralPage(), IDC_PUBLISHER, "");
     },
     IDS_NEED_TITLE, 0, IDC_TITLE},
    {"ProgramEmptyAndPictureMissing",
     [](Dlg& d) {
       SetEdit(d.GetGeneralPage(), IDC_START_PROGRAM, "");
       SetEdit(d.GetPicturePage(), IDC_PICTURE_PATH, "C:\\GONE.BMP");
     },
     IDS_NEED_PROGRAM, 0, IDC_START_PROGRAM},
    {"PictureAndBothTemplatesMissing",
     [](Dlg& d) {
       // Three faults on two pages, yet only the picture's message may appear.
       SetEdit(d.GetPicturePage(), IDC_PICTURE_PATH, "C:\\GONE.BMP");
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "");
     },
     IDS_PICTURE_MISSING, 1, IDC_PICTURE_PATH},
    {"BothTemplatesMissing",
     [](Dlg& d) {
       // An empty field and a path to a missing file both count as a missing template.
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "C:\\GONE.PMC");
     },
     IDS_NEED_AUTOEXEC, 3, IDC_AUTOEXEC_FILE},
    // What passes.
    {"FolderAsPicture", [](Dlg& d) { SetEdit(d.GetPicturePage(), IDC_PICTURE_PATH, "C:\\PICS"); },
     0, 0, 0},
    {"NoPicture", [](Dlg& d) { SetEdit(d.GetPicturePage(), IDC_PICTURE_PATH, ""); }, 0, 0, 0},
    {"WindowsModeSkipsTemplates",
     [](Dlg& d) {
       // These are the same values that fail in BothTemplatesMissing; the switch to Windows mode
       // alone makes them acceptable.
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "C:\\GONE.PMC");
       Click(d.GetRunModePage(), IDC_RUN_WINDOWS);
     },
     0, 0, 0},
    {"DefaultStartupFilesSkipTemplates",
     [](Dlg& d) {
       // Still in MS-DOS mode, but with the default startup files chosen the two template fields
       // no longer matter.
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "");
       Click(d.GetRunModePage(), IDC_DEFAULT_STARTUP);
     },
     0, 0, 0},
    {"MissingStartProgramFileIsAccepted",
     [](Dlg& d) { SetEdit(d.GetGeneralPage(), IDC_START_PROGRAM, "C:\\NOWHERE\\X.EXE"); }, 0, 0, 0},
};

// Joins the dialog fixture with the table, so each case gets its own SetUp, dialog and TearDown.
class Validate : public DialogTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(Validate, FirstFailureSelectsItsPageFocusesItsFieldAndWritesNothing) {
  const Case& c = GetParam();
  CExecItem item = ValidItem();
  // Copied before the dialog gets its pointer to item, so any write through that pointer shows up
  // in the comparison.
  const CExecItem before = item;
  Dlg* dlg = Open(&item);
  // Prompt unticked: OK would store "NoMSDOSWarning" = 1.
  auto* prompt = qobject_cast<QCheckBox*>(dlg->GetRunModePage()->GetDlgItem(IDC_PROMPT_MSDOS));
  ASSERT_TRUE(prompt && prompt->isChecked());
  // Leaves one setting waiting to be saved, so the two outcomes can be told apart: 1 after a pass,
  // still 0 after a failure.
  prompt->setChecked(false);
  c.change(*dlg);
  // Read after the edits and just before the check, so a difference later can come only from
  // ValidateAndSave.
  const QByteArray store = vltest::ReadFile(platform::RegistryFilePath());

  // Has to exist before the call below, which does not return from a message box until a button is
  // pressed.
  BoxWatcher boxes;
  const BOOL ok = dlg->ValidateAndSave();
  if (c.message == 0) {
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 1);
    return;
  }
  EXPECT_FALSE(ok);
  // Exactly one text: the first failure ends the checks, and later faults raise no box of their
  // own.
  EXPECT_EQ(boxes.texts, QStringList{Text(c.message)});
  EXPECT_EQ(dlg->GetTabs()->currentIndex(), c.tab);
  EXPECT_EQ(ShownPage(*dlg), c.tab);
  for (int i = 0; i < Dlg::kPageCount; ++i) EXPECT_EQ(dlg->GetPage(i)->isVisible(), i == c.tab) << i;
  // The dialog's own focusWidget is asked rather than the application's, so the result does not
  // hang on the window being active.
  QWidget* focus = dlg->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus, dlg->GetPage(c.tab)->GetDlgItem(c.focus))
      << "focus on " << tessel41::GetDlgCtrlID(focus);
  EXPECT_TRUE(SameRecord(item, before));
  // The whole registry file is compared, which catches any setting written, not just the prompt.
  EXPECT_EQ(vltest::ReadFile(platform::RegistryFilePath()), store) << "a setting was written";
  EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 0);
  EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Checks, Validate, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The disc image field is checked on OK as a dropped image is: each image in turn,
// after the picture and before the run mode's files; a bad one selects the CD Check
// page with the focus on the field, says the image and why, and writes nothing.
TEST_F(DialogTest, EachDiscImageIsCheckedOnOkAsADroppedOneIs) {
  const QString good = "C:\\ISO\\MAZE.ISO", cue = "C:\\ISO\\MAZE2.CUE", junk = "C:\\ISO\\NOTES.ISO",
                cut = "C:\\ISO\\CUT.IMG", gone = "C:\\ISO\\GONE.ISO", noDrive = "Q:\\MAZE.ISO";
  // Both good images hold this one file, at the path the valid record's CD check looks for.
  const QMap<QString, QByteArray> disc{{"MAZE/MAZE.EXE", "the program"}};
  ASSERT_TRUE(vltest::MakeIsoImage(platform::DosToHostPath(good), "MAZE", disc));
  ASSERT_TRUE(vltest::MakeCueBin(platform::DosToHostPath(cue), "MAZE2", disc));
  // Long enough to be read as something, but its content is no disc image.
  ASSERT_TRUE(WriteDosFile(junk, QByteArray(50000, 'n')));
  const QByteArray whole = vltest::ReadFile(platform::DosToHostPath(good));
  // The first half of a good image, so it starts correctly and ends too soon.
  ASSERT_TRUE(WriteDosFile(cut, whole.left(whole.size() / 2)));
  // The OnNoDrive case needs a path with no host counterpart; were Q: mapped, it would merely
  // repeat the Missing case.
  ASSERT_TRUE(platform::DosToHostPath(noDrive).isEmpty()) << "no drive Q: in the test";
  const auto failed = [](const QString& image, UINT reason) {
    // Only the missing-image reason has a place for the path. Both parts then go into the outer
    // text in a single arg call, so a percent sign in a path is not taken for a placeholder.
    const QString why = reason == IDS_IMAGE_MISSING ? Text(reason).arg(image) : Text(reason);
    return Text(IDS_DISC_IMAGE_FAILED).arg(image, why);
  };
  // Rows may stop early and take the defaults: the CD Check tab, a picture that exists and a
  // template that exists. A row that spoils one of those tests the order of the checks.
  const struct {
    const char* name;
    QString field;
    QString message;  // empty: the checks pass
    int tab = 2;
    QString picture = "C:\\PICS\\MAZE.BMP";
    QString autoexec = "C:\\VELMORA\\MAZE.PMA";
    // What the record must hold after a pass. The field is split at semicolons, trimmed, and empty
    // parts are dropped, so " A ; B;" is stored as the two entries A and B.
    QStringList stored = {};
  } cases[] = {
      {"NoImage", "", {}},
      {"OneImage", good, {}, 2, "C:\\PICS\\MAZE.BMP", "C:\\VELMORA\\MAZE.PMA", {good}},
      {"TwoDiscsTrimmed", " " + good + " ; " + cue + ";", {}, 2, "C:\\PICS\\MAZE.BMP", "C:\\VELMORA\\MAZE.PMA",
       {good, cue}},
      {"Missing", gone, failed(gone, IDS_IMAGE_MISSING)},
      {"OnNoDrive", noDrive, failed(noDrive, IDS_IMAGE_MISSING)},
      {"NotAnImage", junk, failed(junk, IDS_IMAGE_NOT_AN_IMAGE)},
      {"Truncated", cut, failed(cut, IDS_IMAGE_TRUNCATED)},
      {"SecondDiscBad", good + ";" + junk, failed(junk, IDS_IMAGE_NOT_AN_IMAGE)},
      {"PictureFirst", junk, Text(IDS_PICTURE_MISSING), 1, "C:\\PICS\\GONE.BMP"},
      {"ImageBeforeTemplates", junk, failed(junk, IDS_IMAGE_NOT_AN_IMAGE), 2, "C:\\PICS\\MAZE.BMP", "C:\\GONE.PMA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CExecItem item = ValidItem();
    // A recognisable earlier value: the NoImage case must clear it, and a failed check must leave
    // it standing.
    item.m_DiscImages = {"C:\\ISO\\BEFORE.ISO"};
    CProgramPropertiesDlg* dlg = Open(&item);
    // Picture and template are set in every round, though most rows only repeat the valid values.
    SetEdit(dlg->GetPicturePage(), IDC_PICTURE_PATH, c.picture);
    SetEdit(dlg->GetRunModePage(), IDC_AUTOEXEC_FILE, c.autoexec);
    SetEdit(dlg->GetCDCheckPage(), IDC_DISC_IMAGE, c.field);
    // A new watcher each round starts with no texts, so boxes from an earlier case are not
    // counted.
    BoxWatcher boxes;
    const BOOL ok = dlg->ValidateAndSave();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
      EXPECT_EQ(item.m_DiscImages, c.stored);
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(boxes.texts, QStringList{c.message});
    EXPECT_EQ(ShownPage(*dlg), c.tab);
    // Failures in this table lead to tab 2 or tab 1 only, so two control ids are enough.
    EXPECT_EQ(dlg->focusWidget(), dlg->GetPage(c.tab)->GetDlgItem(c.tab == 2 ? IDC_DISC_IMAGE : IDC_PICTURE_PATH));
    EXPECT_EQ(item.m_DiscImages, QStringList{"C:\\ISO\\BEFORE.ISO"}) << "nothing written";
    // Trimming and splitting must not show in the field after a failure; the user gets back
    // exactly what was entered.
    EXPECT_EQ(EditOf(dlg->GetCDCheckPage(), IDC_DISC_IMAGE)->text(), c.field) << "the field as typed";
    EXPECT_TRUE(dlg->isVisible());
  }
}
