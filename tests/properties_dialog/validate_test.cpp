// The checks on OK: their order, the page and field each failure leads to, its
// message, and that a failure writes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <functional>

#include "core/settings.h"
#include "platform/registry.h"
#include "props_fixture.h"
#include "support/test_env.h"
#include "tessel41/dlgitem.h"

using namespace pdtest;

namespace {

struct Case {
  const char* name;
  std::function<void(CProgramPropertiesDlg&)> change;
  UINT message;  // 0: the checks pass
  int tab;
  int focus;  // control id on that tab's page
};

void SetEdit(CDialogEx* page, int id, const QString& text) {
  QLineEdit* e = EditOf(page, id);
  ASSERT_NE(e, nullptr) << id;
  e->setText(text);
}

void Click(CDialogEx* page, int id) {
  auto* b = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
  ASSERT_NE(b, nullptr) << id;
  b->click();
}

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
       SetEdit(d.GetPicturePage(), IDC_PICTURE_PATH, "C:\\GONE.BMP");
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "");
     },
     IDS_PICTURE_MISSING, 1, IDC_PICTURE_PATH},
    {"BothTemplatesMissing",
     [](Dlg& d) {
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
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "C:\\GONE.PMC");
       Click(d.GetRunModePage(), IDC_RUN_WINDOWS);
     },
     0, 0, 0},
    {"DefaultStartupFilesSkipTemplates",
     [](Dlg& d) {
       SetEdit(d.GetRunModePage(), IDC_AUTOEXEC_FILE, "");
       SetEdit(d.GetRunModePage(), IDC_CONFIG_FILE, "");
       Click(d.GetRunModePage(), IDC_DEFAULT_STARTUP);
     },
     0, 0, 0},
    {"MissingStartProgramFileIsAccepted",
     [](Dlg& d) { SetEdit(d.GetGeneralPage(), IDC_START_PROGRAM, "C:\\NOWHERE\\X.EXE"); }, 0, 0, 0},
};

class Validate : public DialogTest, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(Validate, FirstFailureSelectsItsPageFocusesItsFieldAndWritesNothing) {
  const Case& c = GetParam();
  CExecItem item = ValidItem();
  const CExecItem before = item;
  Dlg* dlg = Open(&item);
  // Prompt unticked: OK would store "NoMSDOSWarning" = 1.
  auto* prompt = qobject_cast<QCheckBox*>(dlg->GetRunModePage()->GetDlgItem(IDC_PROMPT_MSDOS));
  ASSERT_TRUE(prompt && prompt->isChecked());
  prompt->setChecked(false);
  c.change(*dlg);
  const QByteArray store = vltest::ReadFile(platform::RegistryFilePath());

  BoxWatcher boxes;
  const BOOL ok = dlg->ValidateAndSave();
  if (c.message == 0) {
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 1);
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(boxes.texts, QStringList{Text(c.message)});
  EXPECT_EQ(dlg->GetTabs()->currentIndex(), c.tab);
  EXPECT_EQ(ShownPage(*dlg), c.tab);
  for (int i = 0; i < Dlg::kPageCount; ++i) EXPECT_EQ(dlg->GetPage(i)->isVisible(), i == c.tab) << i;
  QWidget* focus = dlg->focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus, dlg->GetPage(c.tab)->GetDlgItem(c.focus))
      << "focus on " << tessel41::GetDlgCtrlID(focus);
  EXPECT_TRUE(SameRecord(item, before));
  EXPECT_EQ(vltest::ReadFile(platform::RegistryFilePath()), store) << "a setting was written";
  EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 0);
  EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
}

INSTANTIATE_TEST_SUITE_P(Checks, Validate, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
