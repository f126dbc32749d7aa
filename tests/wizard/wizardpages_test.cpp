// The wizard's templates and buttons, the sheet's buttons page by page, the run
// page's read-me line and disc image, and the sound settings behind "Settings...".
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "core/settings.h"
#include "res/vlplay_module.h"
#include "support/disc_images.h"
#include "tessel41/dlgitem.h"
#include "wizard/soundsettings.h"
#include "wizard/templates.h"
#include "wizard_fixture.h"

using namespace wiztest;

namespace {

// CheckButtonCaptions gives back a list of strings, so comparing with an empty list makes a
// failure print the entries it found. The ids are collected in the order WizardTemplates() returns
// them.
TEST(WizardTemplates, ButtonsFitTheirCaptions) {
  const std::vector<const tessel41::DialogTemplate*> tpls = vlplay::WizardTemplates();
  std::vector<UINT> ids;
  for (const tessel41::DialogTemplate* tpl : tpls) {
    SCOPED_TRACE(tpl->id);
    ids.push_back(tpl->id);
    EXPECT_EQ(tessel41::CheckButtonCaptions(*tpl, &vlplay::Module()), QStringList());
    EXPECT_EQ(tpl->cx, 296);
    EXPECT_EQ(tpl->cy, 159);
    EXPECT_STREQ(tpl->caption, "Playmoor Wizard");
    // The side picture first, in the left 80 units.
    ASSERT_FALSE(tpl->items.empty());
    EXPECT_STREQ(tpl->items[0].text, "#265");
    EXPECT_EQ(tpl->items[0].x, 0);
    EXPECT_EQ(tpl->items[0].cx, 80);
  }
  // The comparison is ordered, so moving a template within WizardTemplates() fails here even if
  // the set of ids stays the same.
  EXPECT_EQ(ids, std::vector<UINT>({259, 260, 267, 264, 261}));
  EXPECT_EQ(tessel41::CheckButtonCaptions(CWizardSheet::SheetTemplate(), &vlplay::Module()),
            QStringList());
  // Registering twice is deliberate: the lookup below compares pointers, so after a repeated call
  // each id must still lead to the very template object that WizardTemplates() returned, not to a
  // copy.
  vlplay::RegisterWizardTemplates();
  vlplay::RegisterWizardTemplates();
  for (const tessel41::DialogTemplate* tpl : tpls)
    EXPECT_EQ(tessel41::FindDialogTemplate(&vlplay::Module(), tpl->id), tpl);
}

// The button states are recorded while the modal sheet runs and compared once RunWizard has
// returned. The walk therefore goes through all five pages before the first mismatch is reported.
TEST_F(WizardTest, EachPageSetsItsButtons) {
  Open();
  struct Seen {
    bool back, next, nextShown, finish, finishShown;
  };
  std::vector<Seen> seen;
  CExecItem entry;
  RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
    // The state is taken before the step to the next page, so entry i belongs to page i. On the
    // last page (i = 4) nothing is pressed, because Finish would end the wizard before Back is
    // tried.
    for (int i = 0; i < 5; ++i) {
      seen.push_back({sheet->GetButton(ID_WIZBACK)->isEnabled(),
                      sheet->GetButton(ID_WIZNEXT)->isEnabled(),
                      sheet->GetButton(ID_WIZNEXT)->isVisible(),
                      sheet->GetButton(ID_WIZFINISH)->isEnabled(),
                      sheet->GetButton(ID_WIZFINISH)->isVisible()});
      // Enter presses Next, except on the page whose first control, "Settings...",
      // has the focus and so takes Enter itself.
      if (i == 3) {
        Click(sheet, ID_WIZNEXT);
      } else if (i < 4) {
        Key(sheet, Qt::Key_Return);
      }
    }
    // Back from the last page brings Next back in Finish's place.
    Click(sheet, ID_WIZBACK);
    EXPECT_TRUE(sheet->GetButton(ID_WIZNEXT)->isVisible());
    EXPECT_FALSE(sheet->GetButton(ID_WIZFINISH)->isVisible());
    Click(sheet, IDCANCEL);
  });
  // Guards the indexing below: if the steps were left early, seen is shorter than the table.
  ASSERT_EQ(seen.size(), 5u);
  // Columns follow Seen: back, next, nextShown, finish, finishShown. The first row has no Back;
  // the last has Finish shown where Next was.
  const Seen expected[5] = {{false, true, true, false, false},
                            {true, true, true, false, false},
                            {true, true, true, false, false},
                            {true, true, true, false, false},
                            {true, false, false, true, true}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].back, expected[i].back);
    EXPECT_EQ(seen[i].nextShown, expected[i].nextShown);
    // Whether a hidden button is enabled does not matter and is not compared. In the last row, for
    // example, next = false goes unchecked because nextShown is false.
    if (expected[i].nextShown) {
      EXPECT_EQ(seen[i].next, expected[i].next);
    }
    EXPECT_EQ(seen[i].finishShown, expected[i].finishShown);
    if (expected[i].finishShown) {
      EXPECT_EQ(seen[i].finish, expected[i].finish);
    }
  }
}

TEST(ReadFirstLine, Table) {
  struct Case {
    const char* what;
    // Raw bytes, since the encoding is part of the test. E9 followed by a space is not valid UTF-8
    // and must be read as Western text, giving one accented letter; C3 A9 is valid UTF-8 and must
    // also give one letter, not two.
    QByteArray bytes;
    BOOL read;
    QString line;
  } cases[] = {
      {"CR LF", "Insert disk 1 first.\r\nThen disk 2.\r\n", TRUE, "Insert disk 1 first."},
      {"LF", "Unix line\nnext", TRUE, "Unix line"},
      {"a lone CR", "Old Mac line\rnext", TRUE, "Old Mac line"},
      {"no line break", "Only line", TRUE, "Only line"},
      {"empty first line", "\r\nsecond", TRUE, ""},
      {"empty file", "", TRUE, ""},
      {"Western code page", "Caf\xe9 \xa9 1995\r\n", TRUE, QString::fromUtf8("Caf\u00e9 \u00a9 1995")},
      {"UTF-8", "Caf\xc3\xa9\r\n", TRUE, QString::fromUtf8("Caf\u00e9")},
  };
  // The host file has an upper-case name while the path read below is lower case, so the lookup
  // from DOS path to host file must ignore case.
  const QString host = platform::DriveHostRoot('C') + "/README/GAME.TXT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vltest::WriteFile(host, c.bytes));
    // The filler tells "read an empty line" from "did not touch the line": the empty file and the
    // empty first line must both replace it with an empty string.
    QString line = "unchanged";
    EXPECT_EQ(vlplay::ReadFirstLine("C:\\readme\\game.txt", &line), c.read);
    EXPECT_EQ(line, c.line);
  }
  // One variable serves all four failing reads, so the check at the end proves that none of them
  // wrote to it.
  QString line = "unchanged";
  EXPECT_FALSE(vlplay::ReadFirstLine("C:\\README\\MISSING.TXT", &line));
  EXPECT_FALSE(vlplay::ReadFirstLine("C:\\README", &line)) << "a folder";
  EXPECT_FALSE(vlplay::ReadFirstLine("", &line));
  EXPECT_FALSE(vlplay::ReadFirstLine("Q:\\NOT\\MAPPED.TXT", &line));
  EXPECT_EQ(line, "unchanged");
}

// Back from the last page to another title: the box follows the title's read-me.
TEST_F(WizardTest, RunPageShowsTheReadmeLineOnlyWhenThereIsOne) {
  Open();
  // Only Cave's read-me is written. Space Quest's row names C:\README\SQ.TXT, which stays missing,
  // and Alpha Run's row names none, so the two ways of having no line are both covered.
  ASSERT_TRUE(vltest::WriteFile(platform::DriveHostRoot('C') + "/README/CAVE.TXT",
                                "Choose the full install.\r\nThe rest is not shown.\r\n"));
  struct Step {
    const char* title;
    bool shown;
    QString text;
  };
  // Cave comes first and last, so the box has to disappear and come back with its text. Two rows
  // are titled Cave, and the expected line belongs to Acme's, as Bolt's has no read-me.
  const Step steps[] = {{"Cave", true, "Choose the full install."},
                        {"Alpha Run", false, ""},     // no read-me
                        {"Space Quest", false, ""},   // a read-me that is missing
                        {"Cave", true, "Choose the full install."}};
  std::vector<std::pair<bool, QString>> seen;
  CExecItem entry;
  const CExecItem preset{};
  RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
    Click(sheet, ID_WIZNEXT);
    for (const Step& s : steps) {
      ClickTitle(sheet, s.title);
      while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
      auto* box = qobject_cast<QLabel*>(sheet->GetActivePage()->GetDlgItem(int(IDC_WIZARD_README)));
      EXPECT_NE(box, nullptr);
      // Leaves the loop but not the lambda, so the Cancel below still closes the modal sheet.
      if (!box) break;
      // A hidden box is recorded with an empty text, whatever it still holds; a null QString
      // compares equal to the "" in the table.
      seen.emplace_back(box->isVisible(), box->isVisible() ? box->text() : QString());
      while (sheet->GetActiveIndex() > 1) Click(sheet, ID_WIZBACK);
    }
    Click(sheet, IDCANCEL);
  });
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(steps[i].title);
    EXPECT_EQ(seen[i].first, steps[i].shown);
    EXPECT_EQ(seen[i].second, steps[i].text);
  }
}

TEST(SoundSettings, TheFirstUsualCommandFoundOrTheSetting) {
  const QString bin = vltest::MakeTempDir("bin");
  const QString marker = vltest::TestRoot() + "/ran.txt";
  // PATH is replaced, not extended, so mixers installed on the host cannot change the result. The
  // old value returns when path goes out of scope.
  PathScope path(bin);
  struct Case {
    const char* what;
    QStringList programs;  // made in the PATH folder
    QString setting;
    QString command;
  } cases[] = {
      {"nothing on PATH", {}, "", ""},
      {"one of them", {"pavucontrol"}, "", "pavucontrol"},
      {"the earlier in the list wins", {"pavucontrol", "gnome-control-center"}, "",
       "gnome-control-center sound"},
      {"the setting", {"pavucontrol", "mixer-of-my-own"}, "mixer-of-my-own --sound",
       "mixer-of-my-own --sound"},
      {"a setting whose program is missing", {"pavucontrol"}, "nowhere-mixer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the folder so that programs made for the previous case are not found in this one.
    QDir(bin).removeRecursively();
    QDir().mkpath(bin);
    for (const QString& p : c.programs) FakeProgram(bin, p, marker);
    // Set for every case, also to the empty string, so that no case inherits the setting of the
    // one before. With "nowhere-mixer" the expected command is empty although pavucontrol is
    // there: a setting that cannot be found does not fall back to the usual programs.
    ASSERT_TRUE(vlplay::settings::SoundSettingsCommand.Set(c.setting));
    EXPECT_EQ(vlplay::FindSoundSettingsCommand(), c.command);
  }
}

// "Settings..." pressed on the page: the command runs, or the box says why not.
TEST_F(WizardTest, SettingsButtonOpensTheSoundSettings) {
  Open();
  const QString bin = vltest::MakeTempDir("bin");
  const QString marker = vltest::TestRoot() + "/ran.txt";
  // The fake program still runs with this bare PATH: its script names /bin/sh by full path and
  // uses the shell's own echo.
  PathScope path(bin);
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    QDir(bin).removeRecursively();
    QDir().mkpath(bin);
    // The marker proves that the program ran, so the one left by the first round must go before
    // the round that expects none.
    QFile::remove(marker);
    if (present) FakeProgram(bin, "gnome-control-center", marker);
    boxes.shown.clear();
    CExecItem entry;
    RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
      for (int i = 0; i < 3; ++i) Click(sheet, ID_WIZNEXT);
      auto* button =
          qobject_cast<QPushButton*>(sheet->GetActivePage()->GetDlgItem(int(IDC_SOUND_SETTINGS)));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), QStringLiteral("Settings..."));
      QTest::mouseClick(button, Qt::LeftButton);
      Click(sheet, IDCANCEL);
    });
    if (present) {
      EXPECT_TRUE(boxes.shown.isEmpty());
      // The program runs as a process of its own and may finish after the wizard has closed, hence
      // the wait. It waits for content, not existence, because the shell creates the redirected
      // file before echo writes to it.
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
      // The script writes its arguments, so this checks that "sound" was passed on from the
      // command "gnome-control-center sound".
      EXPECT_EQ(vltest::ReadFile(marker).trimmed(), QByteArray("sound"));
    } else {
      EXPECT_EQ(boxes.shown, QStringList({vlplay::NoSoundSettingsText()}));
      EXPECT_FALSE(QFileInfo::exists(marker));
    }
  }
}

}  // namespace

// The page offers an image only for a title installed from CD-ROM.
TEST_F(WizardTest, TheDiscImageButtonIsOnlyForACdRom) {
  Open();
  for (const auto& [title, publisher, shown] :
       {std::tuple{"Cave", "Acme", true}, std::tuple{"Alpha Run", "Bolt", false}}) {
    SCOPED_TRACE(title);
    CExecItem preset;
    preset.m_Publisher = publisher;
    preset.m_Title = title;
    // Starts as the opposite of what is expected, so a missing control, which leaves it unset,
    // fails in both cases.
    bool visible = !shown;
    CExecItem entry;
    RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
      while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
      if (QWidget* b = sheet->GetActivePage()->GetDlgItem(int(IDC_BROWSE_DISC_IMAGE))) visible = b->isVisible();
      Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(visible, shown);
  }
}

// The last page names the image the install starts from: the one chosen there, else
// the title's own first disc; another title chosen meanwhile shows its own.
TEST_F(WizardTest, TheRunPageNamesTheChosenOrTheStoredImage) {
  Open();
  const QString dir = vltest::MakeTempDir("images");
  ASSERT_TRUE(vltest::MakeIsoImage(dir + "/chosen.iso", "CAVE", {{"CAVE/SETUP.EXE", "x"}}));
  // Acme's "Cave" ([Unique] 3) has two discs; Bolt's has none.
  ASSERT_TRUE(doc->SetDiscImages(3, {"C:\\ISO\\CAVE1.ISO", "C:\\ISO\\CAVE2.ISO"}));
  // The click on the browse button does not return while the file dialog is open, so the dialog
  // has to be answered from a timer that fires inside its event loop.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // The mark sits on the dialog itself: later ticks, 20 ms apart, leave this dialog alone, while
    // a newly opened one would be answered again.
    if (!files || files->property("answered").toBool()) return;
    files->setProperty("answered", true);
    QTimer::singleShot(0, files, [files, dir] {
      auto* name = files->findChild<QLineEdit*>("fileNameEdit");
      // Without the name box the dialog is rejected, or the click that opened it would never
      // return and the test would hang.
      if (!name) return files->reject();
      name->setText(dir + "/chosen.iso");
      QTest::keyClick(name, Qt::Key_Return);
    });
  });
  answer.start(20);
  CExecItem preset;
  preset.m_Publisher = "Acme";
  preset.m_Title = "Cave";
  QStringList shown;
  CExecItem entry;
  RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
    // Keeps two cases apart: "(none)" for a label that is missing or hidden, and an empty string
    // for one that is visible but names no image.
    auto label = [sheet] {
      auto* name = qobject_cast<QLabel*>(sheet->GetActivePage()->GetDlgItem(int(IDC_DISC_IMAGE)));
      return name && name->isVisible() ? name->text() : QString("(none)");
    };
    while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
    shown << label();
    QTest::mouseClick(sheet->GetActivePage()->GetDlgItem(int(IDC_BROWSE_DISC_IMAGE)), Qt::LeftButton);
    shown << label();
    while (sheet->GetActiveIndex() > 1) Click(sheet, ID_WIZBACK);
    // The box lists "All Titles", "Acme" and "Bolt", so index 2 is Bolt and index 1, used further
    // down, is Acme.
    ChooseByKeys(Combo(sheet, IDC_WIZARD_PUBLISHERS), 2);  // Bolt
    ClickTitle(sheet, "Cave");
    while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
    shown << label();
    while (sheet->GetActiveIndex() > 1) Click(sheet, ID_WIZBACK);
    ChooseByKeys(Combo(sheet, IDC_WIZARD_PUBLISHERS), 1);  // Acme
    ClickTitle(sheet, "Cave");
    while (sheet->GetActiveIndex() < 4) Click(sheet, ID_WIZNEXT);
    shown << label();
    Click(sheet, IDCANCEL);
  });
  answer.stop();
  // In order: the first of Acme's two stored discs, by file name alone; the image picked in the
  // dialog; a visible but empty label for Bolt's Cave, which has no discs; and Acme's stored disc
  // again, since the picked image was dropped when the title changed.
  EXPECT_EQ(shown, (QStringList{"CAVE1.ISO", "chosen.iso", "", "CAVE1.ISO"}));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('\n').toStdString();
  EXPECT_EQ(doc->GetDiscImages(3), (QStringList{"C:\\ISO\\CAVE1.ISO", "C:\\ISO\\CAVE2.ISO"})) << "Cancel stores nothing";
}
