// The dialog on a record: its pages in the tab control, what LoadPages shows, what
// OK writes back, the Title limit, the Run Mode enabling, the picture preview, help,
// the keys and the templates' buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QUrl>
#include <QtEndian>

#include "core/settings.h"
#include "helpwnd/help.h"
#include "helpwnd/helpwindow.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "res/vlplay_module.h"
#include "properties/propertiestemplates.h"
#include "props_fixture.h"
#include "support/disc_images.h"
#include "support/test_env.h"
#include "tessel41/buttonex.h"
#include "tessel41/dlgitem.h"

using namespace pdtest;
using Dlg = CProgramPropertiesDlg;

namespace {

// A control that does not exist counts as disabled instead of crashing the test.
bool Enabled(CDialogEx* page, int id) {
  QWidget* w = page->GetDlgItem(id);
  return w && w->isEnabled();
}

// The cast to the common button base lets one helper serve radio buttons and check boxes alike; a
// missing control reads as unchecked.
bool IsChecked(CDialogEx* page, int id) {
  auto* b = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
  return b && b->isChecked();
}

// Clicks near the left edge at half height, where the mark of a check box or radio button sits.
// The middle of a wide control may lie past its label, where Qt ignores the click. A failed ASSERT
// returns from this helper only, so the calling test goes on.
void Click(CDialogEx* page, int id) {
  auto* b = qobject_cast<QAbstractButton*>(page->GetDlgItem(id));
  ASSERT_NE(b, nullptr) << id;
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
}

// Asks the dialog for its own focus child rather than the application, and gives 0 when there is
// none.
int FocusId(QWidget* dlg) { return dlg->focusWidget() ? tessel41::GetDlgCtrlID(dlg->focusWidget()) : 0; }

using DialogPages = DialogTest;
using LoadPages = DialogTest;
using WriteBack = DialogTest;
using TitleField = DialogTest;
using RunMode = DialogTest;
using Picture = DialogTest;
using Help = DialogTest;
using Keys = DialogTest;

}  // namespace

TEST_F(DialogPages, FivePagesInsideTheTabControlBelowTheTabsOneVisible) {
  CExecItem item = ValidItem();
  Dlg* dlg = Open(&item);
  QTabBar* tabs = dlg->GetTabs();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tessel41::GetDlgCtrlID(tabs), int(IDC_PROPERTY_TABS));
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Program Properties"));
  ASSERT_EQ(tabs->count(), 5);
  const QStringList texts{"General", "Picture", "CD Check", "Run Mode", "Install"};
  const UINT ids[] = {IDD_GENERAL_PAGE, IDD_PICTURE_PAGE, IDD_CD_CHECK_PAGE, IDD_RUN_MODE_PAGE,
                      IDD_INSTALL_PAGE};
  // Help topics do not follow the tab order: Picture is tab 1 but topic 4, and CD Check is tab 2
  // and topic 2. A page that moves to another tab must take its topic along.
  const int topics[] = {1, 4, 2, 5, 3};
  // The pages share one origin, worked out from the first tab. QRect::bottom() is the last row
  // inside the rectangle, so + 1 is the first row below it and + 2 is the gap: a tab with top 0
  // and height 20 has bottom 19 and puts the page at y 22.
  const QRect tab0 = tabs->tabRect(0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tabs->tabText(i), texts[i]);
    CPropertyPageBase* page = dlg->GetPage(i);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), ids[i]);
    EXPECT_EQ(page->parentWidget(), tabs);
    EXPECT_EQ(page->pos(), QPoint(tab0.left(), tab0.bottom() + 1 + 2));
    // A page's geometry is in its parent's coordinates, and the parent is the tab control, so the
    // two rectangles compare directly.
    EXPECT_TRUE(tabs->rect().contains(page->geometry()))
        << i << ": " << page->geometry().width() << "x" << page->geometry().height() << " in "
        << tabs->width() << "x" << tabs->height();
    EXPECT_EQ(Dlg::HelpTopic(i), topics[i]);
  }
  // One past either end gives 0, the value that OpenHelpTopic answers with the contents page.
  EXPECT_EQ(Dlg::HelpTopic(-1), 0);
  EXPECT_EQ(Dlg::HelpTopic(5), 0);
  // Clicking each tab shows its page alone.
  for (int i : {3, 1, 4, 2, 0}) {
    // The order begins away from page 0 and ends on it, so each click really changes the tab and
    // the check after the loop knows which page to expect.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    for (int j = 0; j < 5; ++j) EXPECT_EQ(dlg->GetPage(j)->isVisible(), j == i) << i << "/" << j;
    EXPECT_EQ(ShownPage(*dlg), i);
  }
  dlg->ShowPage(7);  // no such tab: nothing changes
  EXPECT_EQ(ShownPage(*dlg), 0);
  // The Working folder field is there, with its id, and disabled.
  QLineEdit* working = EditOf(dlg->GetGeneralPage(), IDC_WORKING_FOLDER);
  ASSERT_NE(working, nullptr);
  EXPECT_FALSE(working->isEnabled());
  EXPECT_TRUE(working->text().isEmpty());
  // The Title is left out because its limit works differently: it has to show a longer stored
  // title whole, which a plain maxLength would cut.
  for (QLineEdit* e : dlg->findChildren<QLineEdit*>()) {
    if (e != EditOf(dlg->GetGeneralPage(), IDC_TITLE)) {
      EXPECT_EQ(e->maxLength(), 255) << tessel41::GetDlgCtrlID(e);
    }
  }
}

TEST_F(LoadPages, RecordIntoThePagesAndTheFocusOnTheTitle) {
  CExecItem item = ValidItem();
  item.m_Title = QStringLiteral("Maze of Reeds");
  vlplay::settings::NoMSDOSWarning.Set(1);
  Dlg* dlg = Open(&item);
  EXPECT_EQ(EditOf(dlg->GetGeneralPage(), IDC_TITLE)->text(), item.m_Title);
  EXPECT_EQ(EditOf(dlg->GetGeneralPage(), IDC_START_PROGRAM)->text(), item.m_Exec_Path);
  EXPECT_EQ(EditOf(dlg->GetGeneralPage(), IDC_COMMAND_LINE)->text(), item.m_Command_Line);
  EXPECT_EQ(EditOf(dlg->GetGeneralPage(), IDC_PUBLISHER)->text(), item.m_Publisher);
  EXPECT_EQ(EditOf(dlg->GetPicturePage(), IDC_PICTURE_PATH)->text(), item.m_Bitmap);
  EXPECT_EQ(EditOf(dlg->GetCDCheckPage(), IDC_CD_TITLE)->text(), item.m_CD_Title);
  EXPECT_EQ(EditOf(dlg->GetCDCheckPage(), IDC_CD_CHECK_PATH)->text(), item.m_CD_Check_Path);
  EXPECT_TRUE(IsChecked(dlg->GetCDCheckPage(), IDC_CD_AUTODETECT));
  EXPECT_TRUE(IsChecked(dlg->GetRunModePage(), IDC_RUN_MSDOS));
  EXPECT_FALSE(IsChecked(dlg->GetRunModePage(), IDC_RUN_WINDOWS));
  EXPECT_EQ(EditOf(dlg->GetRunModePage(), IDC_AUTOEXEC_FILE)->text(), item.m_DOS_Exec);
  EXPECT_EQ(EditOf(dlg->GetRunModePage(), IDC_CONFIG_FILE)->text(), item.m_DOS_Config);
  EXPECT_FALSE(IsChecked(dlg->GetRunModePage(), IDC_DEFAULT_STARTUP));
  EXPECT_FALSE(IsChecked(dlg->GetRunModePage(), IDC_PROMPT_MSDOS)) << "NoMSDOSWarning = 1";
  EXPECT_EQ(EditOf(dlg->GetInstallPage(), IDC_INSTALL_PROGRAM)->text(), item.m_Install_Program);
  EXPECT_EQ(EditOf(dlg->GetInstallPage(), IDC_README_FILE)->text(), item.m_Install_Readme);
  auto* from = qobject_cast<QComboBox*>(dlg->GetInstallPage()->GetDlgItem(IDC_INSTALL_FROM));
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->count(), 3);
  // The position in this list is the value kept in m_Install_Media, so reordering the entries
  // would change the meaning of stored records. Index 1, for example, is written back as 1.
  EXPECT_EQ(from->itemText(0), QStringLiteral("CD-ROM"));
  EXPECT_EQ(from->itemText(1), QStringLiteral("Floppy Diskette"));
  EXPECT_EQ(from->itemText(2), QStringLiteral("Install Program Path"));
  EXPECT_EQ(from->currentIndex(), 2);
  EXPECT_TRUE(IsChecked(dlg->GetInstallPage(), IDC_INSTALLED));

  QLineEdit* title = EditOf(dlg->GetGeneralPage(), IDC_TITLE);
  // The title has the focus and is wholly selected with the caret at its end, so the first key
  // typed replaces it.
  EXPECT_EQ(QApplication::focusWidget(), title);
  EXPECT_EQ(title->selectedText(), item.m_Title);
  EXPECT_EQ(title->cursorPosition(), item.m_Title.size());
}

// The CD title is displayed only when the record has a check path: the second case has the same
// stored title as the first and shows an empty field. The prompt box is ticked for setting 0 and
// unticked for 1, independent of the CD fields.
TEST_F(LoadPages, CdTitleOnlyWithACheckPathAndPromptAsTheInverseSetting) {
  struct {
    const char* checkPath;
    int noWarning;
    const char* shownTitle;
    bool prompt;
  } const cases[] = {{"\\MAZE.EXE", 0, "Maze CD", true}, {"", 0, "", true}, {"", 1, "", false}};
  for (const auto& c : cases) {
    CExecItem item = ValidItem();
    // Only the path varies; the stored CD title stays as ValidItem made it.
    item.m_CD_Check_Path = QString::fromLatin1(c.checkPath);
    vlplay::settings::NoMSDOSWarning.Set(c.noWarning);
    Dlg* dlg = Open(&item);
    EXPECT_EQ(EditOf(dlg->GetCDCheckPage(), IDC_CD_TITLE)->text(), QString::fromLatin1(c.shownTitle));
    EXPECT_EQ(IsChecked(dlg->GetRunModePage(), IDC_PROMPT_MSDOS), c.prompt);
  }
}

// Two rules are at work. The file edits need MS-DOS mode and the default files unticked; the tick
// boxes and Browse buttons need MS-DOS mode alone. The last case separates them: with both flags
// TRUE the edits are off and the others on.
TEST_F(LoadPages, RunModeEnablingFollowsTheRecord) {
  struct {
    BOOL dosGame, defaultStart;
    bool edits, others;
  } const cases[] = {{FALSE, FALSE, false, false}, {FALSE, TRUE, false, false},
                     {TRUE, FALSE, true, true},    {TRUE, TRUE, false, true}};
  for (const auto& c : cases) {
    CExecItem item = ValidItem();
    item.m_DOS_Game = c.dosGame;
    item.m_Default_Start = c.defaultStart;
    CRunModePage* run = Open(&item)->GetRunModePage();
    SCOPED_TRACE(testing::Message() << c.dosGame << c.defaultStart);
    EXPECT_EQ(Enabled(run, IDC_AUTOEXEC_FILE), c.edits);
    EXPECT_EQ(Enabled(run, IDC_CONFIG_FILE), c.edits);
    for (int id : {IDC_DEFAULT_STARTUP, IDC_PROMPT_MSDOS, IDC_BROWSE_AUTOEXEC, IDC_BROWSE_CONFIG})
      EXPECT_EQ(Enabled(run, id), c.others) << id;
    // The two mode buttons never go grey, or a record in Windows mode could not be switched back.
    EXPECT_TRUE(Enabled(run, IDC_RUN_WINDOWS));
    EXPECT_TRUE(Enabled(run, IDC_RUN_MSDOS));
  }
}

TEST_F(RunMode, ClicksEnableAndDisableTheTemplateControls) {
  CExecItem item = ValidItem();  // MS-DOS mode, own template files
  Dlg* dlg = Open(&item);
  // The mouse clicks below go to real widgets, so their page has to be the one on show.
  dlg->ShowPage(3);
  CRunModePage* run = dlg->GetRunModePage();
  // One digit for each control, in the order of the calls: the two file edits, their two Browse
  // buttons, the default files box and the prompt box. "001111" therefore means that only the
  // edits are disabled.
  const auto state = [run] {
    return QString("%1%2%3%4%5%6")
        .arg(Enabled(run, IDC_AUTOEXEC_FILE))
        .arg(Enabled(run, IDC_CONFIG_FILE))
        .arg(Enabled(run, IDC_BROWSE_AUTOEXEC))
        .arg(Enabled(run, IDC_BROWSE_CONFIG))
        .arg(Enabled(run, IDC_DEFAULT_STARTUP))
        .arg(Enabled(run, IDC_PROMPT_MSDOS));
  };
  EXPECT_EQ(state(), "111111");
  Click(run, IDC_RUN_WINDOWS);
  EXPECT_EQ(state(), "000000");
  Click(run, IDC_RUN_MSDOS);
  EXPECT_EQ(state(), "111111") << "back with the default files unticked";
  Click(run, IDC_DEFAULT_STARTUP);
  EXPECT_TRUE(IsChecked(run, IDC_DEFAULT_STARTUP));
  EXPECT_EQ(state(), "001111") << "the Browse buttons stay as they are";
  Click(run, IDC_RUN_WINDOWS);
  EXPECT_EQ(state(), "000000");
  Click(run, IDC_RUN_MSDOS);
  EXPECT_EQ(state(), "001111") << "the default files still ticked";
  Click(run, IDC_DEFAULT_STARTUP);
  EXPECT_EQ(state(), "111111");
}

TEST_F(WriteBack, OkWritesEveryFieldButTheCategory) {
  CExecItem item = ValidItem();
  // The opposite of what the unticked prompt box will store, so the 1 checked below proves a
  // write.
  vlplay::settings::NoMSDOSWarning.Set(0);
  Dlg* dlg = Open(&item);
  EditOf(dlg->GetGeneralPage(), IDC_TITLE)->setText("Reed Maze");
  EditOf(dlg->GetGeneralPage(), IDC_START_PROGRAM)->setText("C:\\GAMES\\MAZE.EXE");
  EditOf(dlg->GetGeneralPage(), IDC_COMMAND_LINE)->setText("/slow");
  EditOf(dlg->GetGeneralPage(), IDC_PUBLISHER)->setText("Marsh");
  // This is the folder that holds the picture, not a picture; saving is expected to accept it and
  // store it as typed.
  EditOf(dlg->GetPicturePage(), IDC_PICTURE_PATH)->setText("C:\\PICS");
  EditOf(dlg->GetCDCheckPage(), IDC_CD_TITLE)->setText("Reed CD");
  EditOf(dlg->GetCDCheckPage(), IDC_CD_CHECK_PATH)->setText("\\REED.EXE");
  qobject_cast<QCheckBox*>(dlg->GetCDCheckPage()->GetDlgItem(IDC_CD_AUTODETECT))->setChecked(false);
  qobject_cast<QAbstractButton*>(dlg->GetRunModePage()->GetDlgItem(IDC_DEFAULT_STARTUP))->setChecked(true);
  qobject_cast<QAbstractButton*>(dlg->GetRunModePage()->GetDlgItem(IDC_PROMPT_MSDOS))->setChecked(false);
  EditOf(dlg->GetRunModePage(), IDC_AUTOEXEC_FILE)->setText("A.PMA");
  EditOf(dlg->GetRunModePage(), IDC_CONFIG_FILE)->setText("B.PMC");
  EditOf(dlg->GetInstallPage(), IDC_INSTALL_PROGRAM)->setText("A:\\INSTALL.EXE");
  // Clears a field that may have held a value, to show that empty text is written back and not
  // skipped.
  EditOf(dlg->GetInstallPage(), IDC_README_FILE)->setText("");
  qobject_cast<QComboBox*>(dlg->GetInstallPage()->GetDlgItem(IDC_INSTALL_FROM))->setCurrentIndex(1);
  qobject_cast<QCheckBox*>(dlg->GetInstallPage()->GetDlgItem(IDC_INSTALLED))->setChecked(false);

  // Watches for message boxes so that, if a check refuses the record, the failure text says which
  // message came up.
  BoxWatcher boxes;
  ASSERT_TRUE(dlg->ValidateAndSave()) << boxes.texts.join('|').toStdString();
  EXPECT_EQ(item.m_Title, "Reed Maze");
  EXPECT_EQ(item.m_Command_Line, "/slow");
  EXPECT_EQ(item.m_Publisher, "Marsh");
  EXPECT_EQ(item.m_Bitmap, "C:\\PICS");
  EXPECT_EQ(item.m_CD_Title, "Reed CD");
  EXPECT_EQ(item.m_CD_Check_Path, "\\REED.EXE");
  EXPECT_FALSE(item.m_CD_Autodetect);
  EXPECT_TRUE(item.m_DOS_Game);
  EXPECT_TRUE(item.m_Default_Start);
  EXPECT_EQ(item.m_DOS_Exec, "A.PMA");
  EXPECT_EQ(item.m_DOS_Config, "B.PMC");
  EXPECT_EQ(item.m_Install_Program, "A:\\INSTALL.EXE");
  EXPECT_EQ(item.m_Install_Readme, "");
  EXPECT_EQ(item.m_Install_Media, 1);
  EXPECT_FALSE(item.m_Installed);
  // No page has a control for the category, so the value from ValidItem has to come through
  // unchanged.
  EXPECT_EQ(item.m_Category, 3);
  EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 1) << "stored at once";

  // Ticked again: 0; the Windows mode is written as 0; no Install From is 0.
  qobject_cast<QAbstractButton*>(dlg->GetRunModePage()->GetDlgItem(IDC_PROMPT_MSDOS))->setChecked(true);
  // A click, not setChecked: only a click emits the button's clicked signal, as the user's own
  // would.
  qobject_cast<QAbstractButton*>(dlg->GetRunModePage()->GetDlgItem(IDC_RUN_WINDOWS))->click();
  // Index -1 means nothing is selected. It must not reach the record as -1, and is stored as 0,
  // the same value as CD-ROM.
  qobject_cast<QComboBox*>(dlg->GetInstallPage()->GetDlgItem(IDC_INSTALL_FROM))->setCurrentIndex(-1);
  ASSERT_TRUE(dlg->ValidateAndSave());
  EXPECT_FALSE(item.m_DOS_Game);
  EXPECT_EQ(item.m_Install_Media, 0);
  EXPECT_EQ(vlplay::settings::NoMSDOSWarning.Get(), 0);
}

// With no stored check path the page hides the CD title, so an empty field there does not mean
// that the user cleared it. The stored title survives only when the path was empty at loading and
// both fields are still empty at OK. Once a path was stored or is typed, the field counts as it
// stands: "Maze CD" with "\\M.EXE" stored and both cleared becomes empty. A hidden title equal to
// the program's own title is dropped too.
TEST_F(WriteBack, ACdTitleThePageDidNotShowIsKept) {
  struct {
    const char* storedTitle;
    const char* storedPath;
    const char* typedPath;
    const char* typedTitle;
    const char* written;
  } const cases[] = {
      {"Maze CD", "", "", "", "Maze CD"},          // hidden, kept
      {"Maze", "", "", "", ""},                    // only the title repeated: empty again
      {"Maze CD", "", "\\M.EXE", "", ""},          // a path entered: the page's (empty) title
      {"Maze CD", "", "", "New CD", "New CD"},     // a title entered is taken
      {"Maze CD", "\\M.EXE", "", "", ""},          // shown and cleared with its path
      {"Maze CD", "\\M.EXE", "\\M.EXE", "Maze CD", "Maze CD"},
  };
  for (const auto& c : cases) {
    CExecItem item = ValidItem();
    item.m_CD_Title = QString::fromLatin1(c.storedTitle);
    item.m_CD_Check_Path = QString::fromLatin1(c.storedPath);
    Dlg* dlg = Open(&item);
    // Both fields are set in each case, also to the text they already show, so typedPath and
    // typedTitle are exactly what the save sees.
    EditOf(dlg->GetCDCheckPage(), IDC_CD_CHECK_PATH)->setText(QString::fromLatin1(c.typedPath));
    EditOf(dlg->GetCDCheckPage(), IDC_CD_TITLE)->setText(QString::fromLatin1(c.typedTitle));
    ASSERT_TRUE(dlg->ValidateAndSave());
    EXPECT_EQ(item.m_CD_Title, QString::fromLatin1(c.written)) << c.storedTitle << "/" << c.storedPath << "/" << c.typedPath;
  }
}

TEST_F(TitleField, SixtyFourCharactersFromTheKeyboardAndALongerStoredTitleKept) {
  CExecItem item = ValidItem();
  item.m_Title.clear();
  Dlg* dlg = Open(&item);
  QLineEdit* title = EditOf(dlg->GetGeneralPage(), IDC_TITLE);
  ASSERT_EQ(QApplication::focusWidget(), title);
  // 70 keys against a limit of 64: the last six are dropped.
  QTest::keyClicks(title, QString(70, QChar('a')));
  EXPECT_EQ(title->text(), QString(64, QChar('a')));
  // A paste keeps what fits.
  title->clear();
  // 60 characters leave room for four, so of the ten pasted below only "cccc" goes in.
  QTest::keyClicks(title, QString(60, QChar('b')));
  QApplication::clipboard()->setText(QString(10, QChar('c')));
  title->paste();
  EXPECT_EQ(title->text(), QString(60, QChar('b')) + QString(4, QChar('c')));

  // Longer than the limit on purpose: the limit restrains typing, not loading, and a stored title
  // must not be cut merely by opening the dialog.
  const QString stored = QString(100, QChar('L'));
  CExecItem longOne = ValidItem();
  longOne.m_Title = stored;
  dlg = Open(&longOne);
  title = EditOf(dlg->GetGeneralPage(), IDC_TITLE);
  EXPECT_EQ(title->text(), stored) << "shown whole";
  // Drops the selection the title has on opening; otherwise "xy" would replace the whole text
  // instead of being refused at its end.
  title->end(false);
  QTest::keyClicks(title, "xy");
  EXPECT_EQ(title->text(), stored) << "no more typing past it";
  // Deleting is allowed above the limit: 100 becomes 99. That is still over 64, so the "zz" that
  // follows finds no room.
  QTest::keyClick(title, Qt::Key_Backspace);
  EXPECT_EQ(title->text(), QString(99, QChar('L')));
  QTest::keyClicks(title, "zz");
  EXPECT_EQ(title->text(), QString(99, QChar('L'))) << "nor back up to the old length";
  // Three of the 99 characters are selected. The "a" replaces them and leaves 97; the "b" would
  // make 98 with nothing selected, and is refused. The result is "a" and 96 times L.
  title->home(false);
  title->cursorForward(true, 3);
  QTest::keyClicks(title, "ab");
  EXPECT_EQ(title->text(), "a" + QString(96, QChar('L')))
      << "a selection replaced, and the text no longer than before";
  // Puts the full text back through the page's own data exchange, which is not typing and so
  // passes the limit, before OK is tried on it.
  dlg->GetGeneralPage()->m_strTitle = stored;
  dlg->GetGeneralPage()->UpdateData(FALSE);
  ASSERT_TRUE(dlg->ValidateAndSave());
  EXPECT_EQ(longOne.m_Title, stored) << "OK does not shorten it";
}

TEST_F(Picture, PreviewAndPlaceholder) {
  // Registered before the dialog is opened, because the picture control is created along with its
  // page.
  ASSERT_TRUE(RegisterPictureControl());
  CExecItem item = ValidItem();  // C:\PICS\MAZE.BMP, red
  // The name says picture and the content does not, so the preview has to judge by what it can
  // decode.
  ASSERT_TRUE(WriteDosFile("C:\\PICS\\NOTAPIC.BMP", "this is text"));
  Dlg* dlg = Open(&item);
  CPicturePage* page = dlg->GetPicturePage();
  QWidget* control = page->m_picture.GetSafeHwnd();
  ASSERT_NE(control, nullptr) << "the picture control was made";
  EXPECT_EQ(tessel41::GetDlgCtrlID(control), int(IDC_PICTURE));
  // Reached by clicking the tab, the way a user would, since the focus and the selected path are
  // checked below as well.
  QTest::mouseClick(dlg->GetTabs(), Qt::LeftButton, {}, dlg->GetTabs()->tabRect(1).center());
  ASSERT_TRUE(page->isVisible());
  EXPECT_FALSE(page->IsPlaceholderShown());
  // Looks for a single pure red pixel anywhere in the grab, so the test does not depend on how the
  // picture is scaled or placed. Both loops stop at the first hit.
  const QImage shot = control->grab().toImage();
  bool red = false;
  for (int y = 0; y < shot.height() && !red; ++y)
    for (int x = 0; x < shot.width() && !red; ++x) red = shot.pixelColor(x, y) == QColor(Qt::red);
  EXPECT_TRUE(red) << "the picture is shown";
  QLineEdit* path = EditOf(page, IDC_PICTURE_PATH);
  EXPECT_EQ(QApplication::focusWidget(), path);
  EXPECT_EQ(path->selectedText(), item.m_Bitmap);

  // A file that opens but is no picture, then an empty path, each on leaving the edit.
  for (const char* text : {"C:\\PICS\\NOTAPIC.BMP", "", "C:\\PICS\\GONE.BMP"}) {
    // The focus comes first so that Tab has an edit to leave; leaving it is what refreshes the
    // preview, not setText.
    path->setFocus();
    path->setText(QString::fromLatin1(text));
    QTest::keyClick(path, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), path);
    EXPECT_TRUE(page->IsPlaceholderShown()) << text;
    EXPECT_TRUE(page->GetDlgItem(IDC_PICTURE_ICON)->isVisible()) << text;
  }
  // Back to a good path: the placeholder is not a one-way state.
  path->setFocus();
  path->setText(item.m_Bitmap);
  QTest::keyClick(path, Qt::Key_Tab);
  EXPECT_FALSE(page->IsPlaceholderShown());
  // Shown again after another page with a picture file that is gone meanwhile.
  dlg->ShowPage(0);
  // The file goes while the page is hidden and the path text stays the same. The placeholder can
  // then appear only if showing the page reads the file again.
  QFile::remove(platform::DosToHostPath(item.m_Bitmap));
  dlg->ShowPage(1);
  EXPECT_TRUE(page->IsPlaceholderShown());
}

TEST_F(Picture, PreviewShowsPngJpegAndWebPPicturesWithThePanelsLimits) {
  ASSERT_TRUE(RegisterPictureControl());
  // Three pictures of their own colours, larger than the preview, and a file whose
  // header claims 30,000 pixels a side.
  auto write = [](const QString& dos, QColor colour, const char* format) {
    // A single flat colour makes the middle pixel the same at whatever scale the picture is drawn.
    QImage art(900, 600, QImage::Format_RGB32);
    art.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(art.save(&buffer, format)) << format;
    EXPECT_TRUE(WriteDosFile(dos, bytes));
    return dos;
  };
  const QString png = write("C:\\PICS\\ART.PNG", QColor(40, 160, 60), "png");
  const QString jpg = write("C:\\PICS\\ART.JPG", QColor(200, 120, 40), "jpg");
  const QString webp = write("C:\\PICS\\ART.WEBP", QColor(60, 80, 200), "webp");
  // Starts from a real PNG so that only its header is falsified. The 33 bytes needed are the 8 of
  // the signature plus the first chunk: 4 for length, 4 for type, 13 of data and 4 of checksum.
  QByteArray bomb = vltest::ReadFile(platform::DosToHostPath(png));
  ASSERT_GT(bomb.size(), 33);
  // Width and height lie at 16 to 23, right after the signature, length and type, as two
  // big-endian 32-bit numbers; 0x7530 is 30000.
  bomb.replace(16, 8, QByteArray::fromHex("0000753000007530"));  // 30000 x 30000
  quint32 crc = 0xffffffffu;  // the header's checksum made right again
  // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
  // offset 12. This is the usual bitwise CRC-32, where 0u - (crc & 1u) is all ones for a set low
  // bit and 0 otherwise, so the polynomial is applied without a branch.
  for (const char ch : bomb.mid(12, 17)) {
    crc ^= quint8(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  // The stored checksum is the inverted register, high byte first, at 16 + 13 = 29.
  qToBigEndian(crc ^ 0xffffffffu, bomb.data() + 29);
  ASSERT_TRUE(WriteDosFile("C:\\PICS\\BOMB.PNG", bomb));
  // Reads the header only. That it is accepted with this size shows that a refusal by the preview
  // is due to the size and not to a damaged header.
  ASSERT_EQ(QImageReader(platform::DosToHostPath("C:\\PICS\\BOMB.PNG")).size(), QSize(30000, 30000));

  CExecItem item = ValidItem();
  item.m_Bitmap = png;
  Dlg* dlg = Open(&item);
  CPicturePage* page = dlg->GetPicturePage();
  QWidget* control = page->m_picture.GetSafeHwnd();
  ASSERT_NE(control, nullptr);
  QTest::mouseClick(dlg->GetTabs(), Qt::LeftButton, {}, dlg->GetTabs()->tabRect(1).center());
  ASSERT_TRUE(page->isVisible());
  QLineEdit* path = EditOf(page, IDC_PICTURE_PATH);
  // The PNG comes twice: first as loaded from the record, and last to show that the preview
  // recovers after a refused file.
  for (const QString& picture : {png, jpg, webp, QString("C:\\PICS\\BOMB.PNG"), png}) {
    SCOPED_TRACE(picture.toStdString());
    // On the first turn the path is already in the field, so the picture made on loading is tested
    // without any typing.
    if (picture != path->text()) {
      path->setFocus();
      path->setText(picture);
      QTest::keyClick(path, Qt::Key_Tab);
    }
    const bool refused = picture.endsWith("BOMB.PNG");
    EXPECT_EQ(page->IsPlaceholderShown(), refused);
    const QImage shot = control->grab().toImage();
    const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    if (refused) continue;
    // Decoded from the same file rather than compared with the colour painted, because JPEG and
    // WebP may shift it slightly; the shift is then the same on both sides. 450, 300 is the middle
    // of 900 x 600.
    const QImage file(platform::DosToHostPath(picture));
    EXPECT_EQ(middle, file.pixelColor(450, 300)) << "the picture fills the preview's middle";
  }
}

TEST_F(Help, OpensTheSelectedPagesTopic) {
  const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/playmoor/help";
  // Only the test's own folder: the build tree has the program's pages beside it.
  vlplay::SetHelpFolders({folder});
  for (int topic : {1, 2, 3, 4, 5})
    ASSERT_TRUE(vltest::WriteFile(folder + QString("/%1.html").arg(topic), "<html></html>"));
  // The desktop's browser is never asked: the help window shows the page.
  QList<QUrl> opened;
  // Replaces the step that would hand a page to the desktop and records the call instead. The
  // closure refers to a local list, so it has to be taken out again before the test ends.
  vlplay::HelpPageOpener() = [&opened](const QUrl& url) {
    opened << url;
    return true;
  };
  CExecItem item = ValidItem();
  Dlg* dlg = Open(&item);
  auto* help = qobject_cast<QAbstractButton*>(dlg->GetDlgItem(IDC_PROPERTIES_HELP));
  ASSERT_NE(help, nullptr);
  // Indexed by tab, giving the topic and thus the file name: tab 1 expects 4.html.
  const int topics[] = {1, 4, 2, 5, 3};
  for (int tab : {0, 1, 2, 3, 4}) {
    dlg->GetTabs()->setCurrentIndex(tab);
    help->click();
    // Asked for anew on each turn, so the test holds whether the window is reused or replaced for
    // the next topic.
    vlplay::CHelpWindow* window = vlplay::CHelpWindow::Current();
    ASSERT_NE(window, nullptr) << tab;
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QFileInfo(window->CurrentPage().toLocalFile()).fileName(), QString("%1.html").arg(topics[tab]));
  }
  // None of the five clicks went to the opener, so the pages were shown by the program's own
  // window.
  EXPECT_TRUE(opened.isEmpty());
  // Closed here so that the null expected after the next click means that no window was opened,
  // not that an old one was overlooked.
  delete vlplay::CHelpWindow::Current();

  // A page that is not installed: a message, no window.
  QFile::remove(folder + "/5.html");
  // Tab 3 is Run Mode, whose topic is 5, the page just removed.
  dlg->GetTabs()->setCurrentIndex(3);
  BoxWatcher boxes;
  help->click();
  EXPECT_EQ(vlplay::CHelpWindow::Current(), nullptr);
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], QStringLiteral("The help page for this topic (5.html) is not installed."));
  // Without a selected tab, the contents.
  EXPECT_TRUE(vlplay::HelpPagePath(0).isEmpty());
  // Topic 0 stands for index.html. Its path was empty as long as the file was missing, and the
  // contents open once it exists.
  ASSERT_TRUE(vltest::WriteFile(folder + "/index.html", "<html></html>"));
  EXPECT_TRUE(vlplay::OpenHelpTopic(0));
  ASSERT_NE(vlplay::CHelpWindow::Current(), nullptr);
  EXPECT_EQ(QFileInfo(vlplay::CHelpWindow::Current()->CurrentPage().toLocalFile()).fileName(),
            QStringLiteral("index.html"));
  delete vlplay::CHelpWindow::Current();
  // The opener and the folders are shared by the whole program. Left in place, the closure would
  // point at a list that is gone, and later tests would look for help in this folder.
  vlplay::HelpPageOpener() = nullptr;
  vlplay::SetHelpFolders({});
}

TEST_F(Keys, TabWithinAPageCtrlTabAcrossPages) {
  CExecItem item = ValidItem();
  Dlg* dlg = Open(&item);
  ASSERT_EQ(FocusId(dlg), int(IDC_TITLE));
  // General: Title, Start Program, Browse, Command Line, (Working folder disabled),
  // Publisher, then OK, Cancel, Help and the tabs.
  const int order[] = {IDC_START_PROGRAM, IDC_BROWSE_PROGRAM, IDC_COMMAND_LINE, IDC_PUBLISHER,
                       IDOK, IDCANCEL, IDC_PROPERTIES_HELP, IDC_PROPERTY_TABS, IDC_TITLE};
  // One full circle: the order ends on the title where it began, and a disabled field such as the
  // working folder is stepped over.
  for (int id : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusId(dlg), id);
  }
  // One step back from the title lands on the tabs, the last stop of the circle; the Tab after it
  // returns to the title for the next part.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(FocusId(dlg), int(IDC_PROPERTY_TABS));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

  // Changing the page this way also moves the focus into the new page, to its first field, so that
  // typing can go on without the mouse.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(*dlg), 1);
  EXPECT_EQ(QApplication::focusWidget(), EditOf(dlg->GetPicturePage(), IDC_PICTURE_PATH));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(*dlg), 2);
  EXPECT_EQ(QApplication::focusWidget(), EditOf(dlg->GetCDCheckPage(), IDC_CD_TITLE));
  EXPECT_EQ(EditOf(dlg->GetCDCheckPage(), IDC_CD_TITLE)->selectedText(), item.m_CD_Title);
  // Within the CD Check page: title, path, Browse, Auto Detect, disc image, its Browse.
  for (int id : {int(IDC_CD_CHECK_PATH), int(IDC_BROWSE_CD_CHECK), int(IDC_CD_AUTODETECT), int(IDC_DISC_IMAGE),
                 int(IDC_BROWSE_DISC_IMAGE), IDOK}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusId(dlg), id);
  }
  // The focus is on OK here, outside the pages, and the keys must still work. Two presses go from
  // page 2 past Run Mode to page 4.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(*dlg), 4);
  EXPECT_EQ(QApplication::focusWidget(), EditOf(dlg->GetInstallPage(), IDC_INSTALL_PROGRAM));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(ShownPage(*dlg), 0) << "round to the first";
  // Qt reports Shift+Tab as Key_Backtab, so that is the key to send along with both modifiers.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ShownPage(*dlg), 4) << "and back to the last";
  EXPECT_EQ(dlg->GetTabs()->currentIndex(), 4);
}

TEST_F(Keys, ReturnIsOkAndEscapeIsCancelInTheModalRun) {
  struct {
    Qt::Key key;
    bool blankTitle;
    int result;
    QStringList boxes;
  } const cases[] = {
      {Qt::Key_Return, false, IDOK, {}},
      {Qt::Key_Escape, false, IDCANCEL, {}},
      {Qt::Key_Return, true, IDCANCEL, {Text(IDS_NEED_TITLE)}},  // stays open: then Escape
  };
  for (const auto& c : cases) {
    // A dialog on the stack run with DoModal, because the result code and the end of the modal
    // loop are what is tested here.
    CExecItem item = ValidItem();
    const QString before = item.m_Title;
    CProgramPropertiesDlg dlg(&item);
    BoxWatcher boxes;
    bool stayed = false;
    // Queued before DoModal and run by its event loop. The references stay good because dlg, item
    // and stayed all outlive that call.
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      // Return on an empty title must bring the message and leave the dialog open, so the run ends
      // only through the Escape sent afterwards. That is why this case expects IDCANCEL although
      // its key is Return.
      if (c.blankTitle) {
        qobject_cast<QLineEdit*>(focus)->clear();
        QTest::keyClick(focus, c.key);
        // Noted before Escape is sent, since afterwards the dialog is closed in either case.
        stayed = dlg.isVisible();
        EXPECT_EQ(dlg.focusWidget(), dlg.GetGeneralPage()->Edit(IDC_TITLE)) << "back on the title";
        QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Escape);
      } else {
        // The title is selected when the dialog opens, so this one key turns the whole title into
        // "Q". In the Escape case the same change is made and must then be thrown away.
        QTest::keyClick(focus, 'Q');  // replaces the selected title
        QTest::keyClick(focus, c.key);
      }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&dlg] { dlg.close(); });
    guard.start(15000);
    const int result = dlg.DoModal();
    // A single-shot timer stays active until it fires. Without this check a dialog closed by the
    // guard could pass for one that was cancelled.
    EXPECT_TRUE(guard.isActive()) << "ended by the guard";
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(boxes.texts, c.boxes);
    if (c.blankTitle) {
      EXPECT_TRUE(stayed);
    }
    // Only OK copies the page into the record; either way of cancelling leaves the old title.
    EXPECT_EQ(item.m_Title, c.result == IDOK ? QString("Q") : before);
    EXPECT_EQ(dlg.GetGeneralPage(), nullptr) << "the pages go with the window";
  }
}

TEST_F(DialogPages, TheStartProgramFieldShowsALongPathWhole) {
  // One short path and two long ones, in DOS and in host style, to try the width of the field with
  // different text.
  const char* const paths[] = {
      "C:\\GAMES\\MAZE.EXE",
      "C:\\PROGRAM FILES\\VELMORA\\HARBOUR\\HARBOUR.EXE",
      "Z:\\usr\\local\\games\\harbour-lights\\harbour-lights",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    CExecItem item = ValidItem();
    item.m_Exec_Path = QString::fromLatin1(path);
    Dlg* dlg = Open(&item);
    QLineEdit* field = EditOf(dlg->GetGeneralPage(), IDC_START_PROGRAM);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->text(), item.m_Exec_Path);
    // The focus goes to another field because a blinking caret could make the two grabs differ
    // although the text is the same.
    dlg->GetGeneralPage()->GetDlgItem(IDC_COMMAND_LINE)->setFocus();  // no caret in the picture
    // A text wider than the field scrolls: its start and its end make different
    // pictures. The whole text in view is one picture, wherever the caret stands.
    field->setCursorPosition(0);
    const QImage start = field->grab().toImage();
    field->end(false);
    const QImage end = field->grab().toImage();
    EXPECT_EQ(start, end) << "the field shows only part of the path";
    EXPECT_EQ(field->toolTip(), item.m_Exec_Path);
    // Beside it on the page, nothing covers it, and it edits as a field does.
    for (int id : {IDC_BROWSE_PROGRAM, IDC_TITLE, IDC_COMMAND_LINE})
      EXPECT_FALSE(field->geometry().intersects(dlg->GetGeneralPage()->GetDlgItem(id)->geometry())) << id;
    // Fitting a long path must not push the field over the edge of its page.
    EXPECT_TRUE(dlg->GetGeneralPage()->rect().contains(field->geometry()));
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, "X");
    // Typing goes on working at the end of the longest path, and the tooltip follows the edit
    // instead of keeping the text it was loaded with.
    EXPECT_EQ(field->text(), item.m_Exec_Path + "X");
    EXPECT_EQ(field->toolTip(), field->text());
  }
}

TEST_F(DialogPages, BrowseButtonsCaptionInTheDialogsFont) {
  CExecItem item = ValidItem();  // MS-DOS mode: the Run Mode page's Browse buttons enabled
  Dlg* dlg = Open(&item);
  // Each page accessor returns its own type, so the lambdas state CDialogEx* as their result;
  // without captures they then convert to the plain function pointer of the table.
  const struct {
    int page;
    CDialogEx* (*get)(Dlg*);
    int id;
  } buttons[] = {
      {0, [](Dlg* d) -> CDialogEx* { return d->GetGeneralPage(); }, IDC_BROWSE_PROGRAM},
      {1, [](Dlg* d) -> CDialogEx* { return d->GetPicturePage(); }, IDC_BROWSE_PICTURE},
      {2, [](Dlg* d) -> CDialogEx* { return d->GetCDCheckPage(); }, IDC_BROWSE_CD_CHECK},
      {2, [](Dlg* d) -> CDialogEx* { return d->GetCDCheckPage(); }, IDC_BROWSE_DISC_IMAGE},
      {3, [](Dlg* d) -> CDialogEx* { return d->GetRunModePage(); }, IDC_BROWSE_AUTOEXEC},
      {3, [](Dlg* d) -> CDialogEx* { return d->GetRunModePage(); }, IDC_BROWSE_CONFIG},
      {4, [](Dlg* d) -> CDialogEx* { return d->GetInstallPage(); }, IDC_BROWSE_INSTALL},
      {4, [](Dlg* d) -> CDialogEx* { return d->GetInstallPage(); }, IDC_BROWSE_README},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.id);
    // The page is brought up and its pending events handled first, so that the button is laid out
    // and enabled before it is painted into an image.
    dlg->GetTabs()->setCurrentIndex(b.page);
    QApplication::processEvents();
    CDialogEx* page = b.get(dlg);
    // Goes from the widget to the button object attached to it; a plain widget without a CButtonEx
    // gives null and fails here.
    auto* button = dynamic_cast<CButtonEx*>(tessel41::GetAttachedObject(page->GetDlgItem(b.id)));
    ASSERT_NE(button, nullptr);
    QWidget* w = button->GetSafeHwnd();
    ASSERT_TRUE(w->isEnabled());
    // The ink of the caption: what changes between a black and a white caption.
    button->SetTextClr(RGB(0, 0, 0));
    // Only the text colour differs between the two grabs, so the pixels that differ belong to the
    // caption, and the button's face and border cancel out. Both are converted to one format to
    // make the pixel values comparable.
    const QImage black = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->SetTextClr(RGB(255, 255, 255));
    const QImage white = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Back to black, so the button is not left with white text.
    button->SetTextClr(RGB(0, 0, 0));
    // Begins as a null rectangle, which a union ignores, so the first differing pixel sets it and
    // later ones widen it. If it is still null, no caption was drawn.
    QRect ink;
    for (int y = 0; y < black.height(); ++y)
      for (int x = 0; x < black.width(); ++x)
        if (black.pixel(x, y) != white.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isNull());
    // As wide as the caption in the page's font, the font of the labels beside it.
    QString caption = qobject_cast<QAbstractButton*>(w)->text();
    // The ampersand marks the access key and is not drawn, so it must not be measured either.
    caption.remove('&');
    const QRect want = QFontMetrics(page->font()).boundingRect(caption);
    // The width has to agree both ways within 3 pixels, which allows for soft glyph edges and
    // still catches a caption in another font size. The height is only capped, because a caption
    // without tall or hanging letters is lower than its font.
    EXPECT_LE(std::abs(ink.width() - want.width()), 3) << ink.width() << " vs " << want.width();
    EXPECT_LE(ink.height(), QFontMetrics(page->font()).height());
  }
}

TEST(Templates, EveryButtonCaptionFitsBesideItsDisc) {
  // The templates have to be registered before FindDialogTemplate can find them by id.
  vlplay::RegisterPropertiesTemplates();
  const auto templates = vlplay::PropertiesTemplates();
  ASSERT_EQ(templates.size(), 6u);
  for (const tessel41::DialogTemplate* t : templates) {
    // Returns one line of text for each fault, so an empty list means that the captions fit.
    const QStringList faults = tessel41::CheckButtonCaptions(*t, &vlplay::Module());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // The lookup must give back this very template; two templates with the same id would fail for
    // one of them.
    EXPECT_EQ(tessel41::FindDialogTemplate(&vlplay::Module(), t->id), t);
  }
}

TEST_F(DialogPages, Screenshots) {
  ASSERT_TRUE(RegisterPictureControl());
  CExecItem item = ValidItem();
  const QString iso = vltest::MakeTempDir("iso") + "/MAZE.ISO";
  ASSERT_TRUE(vltest::MakeIsoImage(iso, "MAZE", {{"MAZE/MAZE.EXE", "the program"}}));
  // The record holds DOS paths, so the host path of the image is converted to give the CD Check
  // page something to show.
  item.m_DiscImages = {platform::HostToDosPath(iso)};
  Dlg* dlg = Open(&item);
  const char* names[] = {"general", "picture", "cdcheck", "runmode", "install"};
  for (int i = 0; i < 5; ++i) {
    dlg->GetTabs()->setCurrentIndex(i);
    QApplication::processEvents();
    const QImage shot = dlg->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    Shot(dlg, QString("page-%1").arg(names[i]));
  }
  // A path to a file that does not exist. ValidItem is in MS-DOS mode with its own files, so this
  // field is among those checked.
  EditOf(dlg->GetRunModePage(), IDC_AUTOEXEC_FILE)->setText("C:\\VELMORA\\GONE.PMA");
  // The failed check as the user sees it: the page, its field, the message.
  QString text;
  // ValidateAndSave does not return while its message box is up. The timer runs inside the box's
  // event loop, takes the pictures and closes it.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The poll may come before the box is there or shown; it then simply tries again 10 ms later.
    if (!box || !box->isVisible()) return;
    // Stopped before the wait, because qWait handles events and a running timer would enter this
    // lambda a second time.
    poll.stop();
    QTest::qWait(100);
    text = box->text();
    Shot(dlg, "failed-check");
    Shot(box, "failed-check-box");
    // Pressing the button ends the box, and with it the call to ValidateAndSave below.
    box->buttons().first()->click();
  });
  poll.start(10);
  EXPECT_FALSE(dlg->ValidateAndSave());
  EXPECT_EQ(text, Text(IDS_NEED_AUTOEXEC));
  // The loop above left the Install page selected, so being on page 3 shows that the failed check
  // switched to the page with the wrong field.
  EXPECT_EQ(ShownPage(*dlg), 3);
}
