// CInstallWizard on a real catalogue: the presets the pages start from, what Finish
// writes to the chosen row, where the install program is found on its medium and
// what the runner is asked, the main window around the run, and Cancel.
#include "wizard_fixture.h"

#include <QMessageBox>
#include <QSignalSpy>

#include "catalogue/installset.h"
#include "res/vlplay_module.h"
#include "tessel41/msgbox.h"
#include "platform/fileops.h"
#include "wizard/templates.h"

using namespace wiztest;

namespace {

// Fills only the three fields that a preset is chosen by; the others keep what CExecItem's
// constructor gives them.
CExecItem Preset(const char* publisher, const char* title, LONG category) {
  CExecItem item;
  item.m_Publisher = QString::fromUtf8(publisher);
  item.m_Title = QString::fromUtf8(title);
  item.m_Category = category;
  return item;
}

// Next through every page to the last one, by mouse.
void NextToEnd(CWizardSheet* sheet) {
  while (sheet->GetActiveIndex() < sheet->GetPageCount() - 1) Click(sheet, ID_WIZNEXT);
}

TEST_F(WizardTest, PresetsChooseThePublisherTitleAndCategory) {
  struct Case {
    const char* what;
    bool preset;
    const char* publisher;
    const char* title;
    LONG category;
    int publisherIndex;  // selected entry of the publisher box
    QStringList titles;  // the title list
    QString selected;    // the selected title
    int categoryIndex;
    QStringList rows;    // the catalogue after Finish (marks wait for the install's end)
    QStringList started; // the install programs asked for
  } cases[] = {
      {"no preset", false, "", "", 0, 0,
       {"Alpha Run", "Cave", "Cave", "Space Quest", "zeta"}, "Alpha Run", 0,
       {"Space Quest|Acme|0|0|1", "Alpha Run|Bolt|0|0|2", "Cave|Acme|2|0|3",
        "Already Here|Acme|0|1|4", "Cave|Bolt|3|1|5", "zeta|Acme|1|0|6"},
       {"A:\\INSTALL.EXE"}},
      {"a publisher", true, "Acme", "", 3, 1, {"Cave", "Space Quest", "zeta"}, "Cave", 3,
       {"Space Quest|Acme|0|0|1", "Alpha Run|Bolt|1|0|2", "Cave|Acme|3|0|3",
        "Already Here|Acme|0|1|4", "Cave|Bolt|3|1|5", "zeta|Acme|1|0|6"},
       {"E:\\CAVE\\SETUP.EXE"}},
      // Two titles "Cave": the chosen publisher's row is the one changed.
      {"a title", true, "Bolt", "Cave", 2, 2, {"Alpha Run", "Cave"}, "Cave", 2,
       {"Space Quest|Acme|0|0|1", "Alpha Run|Bolt|1|0|2", "Cave|Acme|2|0|3",
        "Already Here|Acme|0|1|4", "Cave|Bolt|2|1|5", "zeta|Acme|1|0|6"},
       {"E:\\BOLT\\CAVE.EXE"}},
      // Nothing listed, nothing found: Finish changes no row, and the working item
      // has no install program to hand on.
      {"a publisher not listed", true, "Nobody", "Space Quest", 1, -1, {}, "", 1,
       {"Space Quest|Acme|0|0|1", "Alpha Run|Bolt|1|0|2", "Cave|Acme|2|0|3",
        "Already Here|Acme|0|1|4", "Cave|Bolt|3|1|5", "zeta|Acme|1|0|6"},
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ASSERT_TRUE(vltest::WriteFile(floppyA + "/INSTALL.EXE", "setup"));
    runner.calls.clear();
    runner.result = TRUE;
    CExecItem entry;
    const CExecItem preset = Preset(c.publisher, c.title, c.category);
    QStringList publishers, titles;
    int publisherIndex = -2, categoryIndex = -2;
    QString selected;
    bool mainHidden = false;
    const int result = RunWizard(entry, c.preset ? &preset : nullptr, [&](CWizardSheet* sheet) {
      mainHidden = !main.isVisible();
      Click(sheet, ID_WIZNEXT);
      publishers = Texts(Combo(sheet, IDC_WIZARD_PUBLISHERS));
      publisherIndex = Combo(sheet, IDC_WIZARD_PUBLISHERS)->currentIndex();
      titles = Texts(List(sheet));
      selected = Selected(List(sheet));
      Click(sheet, ID_WIZNEXT);
      categoryIndex = Combo(sheet, IDC_WIZARD_CATEGORIES)->currentIndex();
      NextToEnd(sheet);
      Click(sheet, ID_WIZFINISH);
    });
    EXPECT_TRUE(mainHidden);
    EXPECT_EQ(publishers, QStringList({"All Titles", "Acme", "Bolt"}));
    EXPECT_EQ(publisherIndex, c.publisherIndex);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(categoryIndex, c.categoryIndex);
    EXPECT_EQ(Rows(), c.rows);
    QStringList started;
    for (const auto& call : runner.calls) started << call.path;
    EXPECT_EQ(started, c.started);
    // The fake starts whatever it is given, the empty path included.
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMinimized());
    main.showNormal();
    doc.reset();
  }
}

// Finish on the last page with a preset title: where its install program is found
// and what is then asked of the runner.
TEST_F(WizardTest, InstallProgramOnItsMedium) {
  struct Case {
    const char* what;
    const char* title;
    const char* publisher;
    const char* program;
    int media;
    std::vector<QString> files;  // host files made before the run
    std::vector<int> answers;    // to message 122, in turn
    QString madeAtRetry;         // host file made when the first Retry is pressed
    BOOL runnerResult;
    QStringList started;
    QStringList boxes;
    int result;
    const char* installed;       // [Installed] of the row after the run (before the end)
    bool minimised;
  };
  const QString notFound = QStringLiteral("Could not find the install program: '%1'.");
  const std::vector<Case> cases = {
      {"stored path", "zeta", "Acme", "C:\\ZETA\\SETUP.EXE", 2,
       {platform::DriveHostRoot('C') + "/ZETA/SETUP.EXE"}, {}, {}, TRUE,
       {"C:\\ZETA\\SETUP.EXE"}, {}, ID_WIZFINISH, "0", true},
      {"CD-ROM in the second drive", "Space Quest", "Acme", "D:\\SQ\\SETUP.EXE", 2,
       {cdF + "/SQ/SETUP.EXE"}, {}, {}, TRUE, {"F:\\SQ\\SETUP.EXE"}, {}, ID_WIZFINISH, "0", true},
      {"floppy in A:", "Alpha Run", "Bolt", "B:\\INSTALL.EXE", 1, {floppyA + "/INSTALL.EXE"}, {},
       {}, TRUE, {"A:\\INSTALL.EXE"}, {}, ID_WIZFINISH, "0", true},
      {"floppy in B: after A:", "Alpha Run", "Bolt", "A:\\INSTALL.EXE", 1,
       {floppyB + "/INSTALL.EXE"}, {}, {}, TRUE, {"B:\\INSTALL.EXE"}, {}, ID_WIZFINISH, "0", true},
      // The CD's own drive is asked for by the launcher: the path goes on unchecked.
      {"CD-ROM medium, no check", "Cave", "Acme", "E:\\CAVE\\SETUP.EXE", 0, {}, {}, {}, TRUE,
       {"E:\\CAVE\\SETUP.EXE"}, {}, ID_WIZFINISH, "0", true},
      {"not found, then found at Retry", "Space Quest", "Acme", "D:\\SQ\\SETUP.EXE", 2, {},
       {IDRETRY}, cdD + "/SQ/SETUP.EXE", TRUE, {"D:\\SQ\\SETUP.EXE"},
       {notFound.arg("\\SQ\\SETUP.EXE")}, ID_WIZFINISH, "0", true},
      {"floppy missing, Retry twice, Cancel", "Alpha Run", "Bolt", "A:\\INSTALL.EXE", 1, {},
       {IDRETRY, IDRETRY, IDCANCEL}, {}, TRUE, {},
       {notFound.arg("\\INSTALL.EXE"), notFound.arg("\\INSTALL.EXE"), notFound.arg("\\INSTALL.EXE")},
       IDCANCEL, "0", false},
      {"unknown medium", "zeta", "Acme", "C:\\ZETA\\SETUP.EXE", 7,
       {platform::DriveHostRoot('C') + "/ZETA/SETUP.EXE"}, {IDCANCEL}, {}, TRUE, {},
       {notFound.arg("\\ZETA\\SETUP.EXE")}, IDCANCEL, "0", false},
      {"the runner could not start it", "Cave", "Acme", "E:\\CAVE\\SETUP.EXE", 0, {}, {}, {},
       FALSE, {"E:\\CAVE\\SETUP.EXE"}, {}, IDCANCEL, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& dir : {cdD, cdF, floppyA, floppyB}) {
      QDir(dir).removeRecursively();
      QDir().mkpath(dir);
    }
    QFile::remove(platform::DriveHostRoot('C') + "/ZETA/SETUP.EXE");
    Open();
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Install Program] = ?, [Install Media] = ? "
                                "WHERE [Title] = ? AND [Publisher] = ?"),
                 {QString::fromUtf8(c.program), QVariant(qint64(c.media)),
                  QString::fromUtf8(c.title), QString::fromUtf8(c.publisher)});
    }
    for (const QString& f : c.files) ASSERT_TRUE(vltest::WriteFile(f, "setup"));
    boxes.shown.clear();
    boxes.answer = [&](int n) {
      if (n == 1 && !c.madeAtRetry.isEmpty()) {
        EXPECT_TRUE(vltest::WriteFile(c.madeAtRetry, "setup"));
      }
      return n <= int(c.answers.size()) ? c.answers[size_t(n - 1)] : IDCANCEL;
    };
    runner.calls.clear();
    runner.result = c.runnerResult;
    CExecItem entry;
    const CExecItem preset = Preset(c.publisher, c.title, 3);
    const int result = RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
      NextToEnd(sheet);
      Key(sheet, Qt::Key_Return);  // Finish is the default button on the last page
    });
    EXPECT_EQ(result, c.result);
    QStringList started;
    for (const auto& call : runner.calls) {
      started << call.path;
      EXPECT_EQ(call.title, QString::fromUtf8(c.title));
      EXPECT_TRUE(call.mainHidden) << "the main window is hidden while the installer starts";
    }
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(boxes.shown, c.boxes);
    for (int i = 0; i < boxes.types.size(); ++i) {
      EXPECT_EQ(boxes.types[i], MB_RETRYCANCEL);
    }
    boxes.types.clear();
    boxes.standard.clear();
    // The row keeps the new category either way; the installed mark waits for the
    // install program's end.
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(),
                                  QStringLiteral("SELECT [Installed] || '|' || [Category] FROM "
                                                 "[Execute] WHERE [Title] = '%1' AND [Publisher] = '%2'")
                                      .arg(c.title, c.publisher)),
              QString::fromLatin1(c.installed) + "|3");
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.isMinimized(), c.minimised);
    main.showNormal();
    doc.reset();
  }
}

// Finish marks the row as installed and a failed start undoes that. The undo must restore the
// earlier value, not simply write 0.
TEST_F(WizardTest, AFailedStartPutsBackAnInstalledMarkThatWasThere) {
  Open();
  runner.result = FALSE;
  CExecItem entry;
  const CExecItem preset = Preset("Bolt", "Cave", 0);  // [Installed] 1 already
  const int result = RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
    NextToEnd(sheet);
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(result, IDCANCEL);
  // Shows that the failure came from the runner and not from an earlier step that never reached
  // it.
  ASSERT_EQ(runner.calls.size(), 1u);
  // Bolt's Cave is the fifth row, index 4. It began as 3|1: the category becomes 0 as chosen,
  // while the installed mark is still 1.
  EXPECT_EQ(Rows()[4], QStringLiteral("Cave|Bolt|0|1|5"));
}

// A catalogue that did not check out is read, never written: the install program
// still starts, the row stays as it was.
TEST_F(WizardTest, ADamagedCatalogueIsNotWritten) {
  Open();
  // Set after Open() because the flag belongs to the document. The stored rows are intact, so the
  // flag alone has to hold back the writing.
  doc->m_bDamaged = TRUE;
  const QStringList before = Rows();
  CExecItem entry;
  // The row holds category 2 and installed 0, so a write with category 1 and the installed mark
  // would be visible in the comparison.
  const CExecItem preset = Preset("Acme", "Cave", 1);
  const int result = RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
    NextToEnd(sheet);
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  // Fatal, because calls[0] is read next.
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].path, QStringLiteral("E:\\CAVE\\SETUP.EXE"));
  EXPECT_EQ(Rows(), before);
}

TEST_F(WizardTest, NoCategoryChosenKeepsTheRowsCategory) {
  Open();
  CExecItem entry;
  // Category 7 has no entry in the box: nothing is selected.
  const CExecItem preset = Preset("Acme", "Space Quest", 7);
  ASSERT_TRUE(vltest::WriteFile(cdD + "/SQ/SETUP.EXE", "setup"));
  int shownIndex = -2;
  const int result = RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZNEXT);
    shownIndex = Combo(sheet, IDC_WIZARD_CATEGORIES)->currentIndex();
    NextToEnd(sheet);
    Click(sheet, ID_WIZFINISH);
  });
  EXPECT_EQ(shownIndex, -1);
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(Rows()[0], QStringLiteral("Space Quest|Acme|0|0|1"));
}

// The end of the install program decides the mark: the title's program file there
// (as stored, or on a CD-ROM drive), installed and the views told; otherwise the
// installation did not finish, the user hears it and the mark stays as it was.
TEST_F(WizardTest, TheInstallProgramsEndDecidesTheInstalledMark) {
  struct HintLog : platform::CView {
    void OnUpdate(platform::CView*, long hint, void*) override { hints << hint; }
    QList<long> hints;
  };
  const QString notFinished = vlplay::Module().LoadString(IDS_INSTALL_NOT_FINISHED);
  struct Case {
    const char* what;
    const char* publisher;
    const char* title;
    const char* program;   // the title's [Exec Path]
    QString made;          // host file the install program "made"
    const char* row;       // "installed|category" after the end
    bool told;
  } cases[] = {
      {"the program is there", "Acme", "Cave", "C:\\CAVE\\CAVE.EXE",
       platform::DriveHostRoot('C') + "/CAVE/CAVE.EXE", "1|2", false},
      {"the program is on the CD in another drive", "Acme", "Cave", "D:\\CAVE\\CAVE.EXE",
       cdF + "/CAVE/CAVE.EXE", "1|2", false},
      {"nothing was installed", "Acme", "Cave", "C:\\CAVE\\CAVE.EXE", {}, "0|2", true},
      {"no program file named", "Acme", "Cave", "", {}, "0|2", true},
      {"installed before, nothing installed now", "Bolt", "Cave", "C:\\BOLT\\CAVE.EXE", {}, "1|2",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(platform::DriveHostRoot('C') + "/CAVE").removeRecursively();
    QDir(cdF + "/CAVE").removeRecursively();
    Open();
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      db.Execute(QStringLiteral("UPDATE [Execute] SET [Exec Path] = ? WHERE [Title] = ? AND [Publisher] = ?"),
                 {QString::fromUtf8(c.program), QString::fromUtf8(c.title), QString::fromUtf8(c.publisher)});
    }
    const QString rowQuery = QStringLiteral("SELECT [Installed] || '|' || [Category] FROM [Execute] "
                                            "WHERE [Title] = '%1' AND [Publisher] = '%2'")
                                 .arg(c.title, c.publisher);
    const QString before = cattest::QueryValue(cattest::CataloguePath(), rowQuery);
    HintLog view;
    doc->AddView(&view);
    runner.calls.clear();
    boxes.shown.clear();
    CExecItem entry;
    const CExecItem preset = Preset(c.publisher, c.title, 2);
    ASSERT_EQ(RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
                NextToEnd(sheet);
                Click(sheet, ID_WIZFINISH);
              }),
              ID_WIZFINISH);
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), rowQuery), before.left(1) + "|2")
        << "filed in its category, the mark as it was while the install program runs";
    EXPECT_EQ(view.hints, QList<long>{HINT_CATALOGUE_CHANGED}) << "the filing is announced";
    view.hints.clear();
    if (!c.made.isEmpty()) {
      ASSERT_TRUE(vltest::WriteFile(c.made, "program"));
    }
    runner.End();
    EXPECT_EQ(cattest::QueryValue(cattest::CataloguePath(), rowQuery), QString::fromLatin1(c.row));
    EXPECT_EQ(boxes.shown, c.told ? QStringList{notFinished.arg(c.title, c.program)} : QStringList{});
    EXPECT_EQ(view.hints.contains(HINT_CATALOGUE_CHANGED), !c.told);
    doc->RemoveView(&view);
    doc.reset();
  }
  // The document gone before the program ends: nothing is written, nothing breaks.
  Open();
  {
    CDaoDatabase db;
    db.Open(cattest::CataloguePath());
    db.Execute(QStringLiteral("UPDATE [Execute] SET [Exec Path] = 'C:\\CAVE\\CAVE.EXE' WHERE [Unique] = 3"));
  }
  ASSERT_TRUE(vltest::WriteFile(platform::DriveHostRoot('C') + "/CAVE/CAVE.EXE", "program"));
  CExecItem entry;
  const CExecItem preset = Preset("Acme", "Cave", 2);
  RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
    NextToEnd(sheet);
    Click(sheet, ID_WIZFINISH);
  });
  doc.reset();
  runner.End();
  EXPECT_EQ(Rows()[2], QStringLiteral("Cave|Acme|2|0|3"));
}

// An MS-DOS install program runs in a session whose end this process does not see:
// its title is marked as it starts, and the mark is taken back when it does not.
TEST_F(WizardTest, AnMsDosInstallProgramIsMarkedAsItStarts) {
  for (const BOOL started : {TRUE, FALSE}) {
    SCOPED_TRACE(started);
    Open();
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      db.Execute(QStringLiteral("UPDATE [Execute] SET [DOS Game] = 1 WHERE [Unique] = 3"));
    }
    runner.calls.clear();
    runner.result = started;
    CExecItem entry;
    const CExecItem preset = Preset("Acme", "Cave", 2);
    RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
      NextToEnd(sheet);
      Click(sheet, ID_WIZFINISH);
    });
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_FALSE(runner.calls[0].ended) << "no end to wait for";
    EXPECT_EQ(Rows()[2], started ? QStringLiteral("Cave|Acme|2|1|3") : QStringLiteral("Cave|Acme|2|0|3"));
    doc.reset();
  }
}

TEST_F(WizardTest, CancelOnAnyPageChangesNothing) {
  // One run for each of the five pages, with page 0 cancelled before any Next.
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    Open();
    const QStringList before = Rows();
    runner.calls.clear();
    CExecItem entry;
    // Category 1 differs from the stored 2, so a change written while paging forward would show in
    // Rows().
    const CExecItem preset = Preset("Acme", "Cave", 1);
    // Alternates the two ways out: Escape on pages 1 and 3, the Cancel button on pages 0, 2 and 4.
    const bool byEscape = page % 2 == 1;
    const int result = RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
      for (int i = 0; i < page; ++i) Click(sheet, ID_WIZNEXT);
      if (byEscape)
        Key(sheet, Qt::Key_Escape);
      else
        Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(main.isVisible());
    // Unlike a started install, a cancelled wizard must not leave the main window minimised.
    EXPECT_FALSE(main.isMinimized());
    doc.reset();
  }
}

TEST_F(WizardTest, ClosingTheSheetWithTheMainWindowHiddenDoesNotEndTheProgram) {
  Open();
  // While the wizard runs the main window is hidden, so closing the sheet could look to Qt like
  // the last window closing, and by default that signal goes with quitting the application.
  QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
  CExecItem entry;
  // Closing the window counts as Cancel, as the result below shows.
  const int result = RunWizard(entry, nullptr, [&](CWizardSheet* sheet) { sheet->close(); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(lastClosed.count(), 0);
  EXPECT_TRUE(main.isVisible());
}

// Back and Next by keys and mouse: the choices stay, and leaving the name page
// again with another title replaces the working item's install data.
TEST_F(WizardTest, BackAndNextKeepTheChoicesAndRepeatTheLookup) {
  Open();
  CExecItem entry;
  QString firstProgram, secondProgram;
  QStringList acmeTitles;
  int backPage = -1;
  const int result = RunWizard(entry, nullptr, [&](CWizardSheet* sheet) {
    EXPECT_FALSE(sheet->GetButton(ID_WIZBACK)->isEnabled()) << "no Back on the first page";
    Key(sheet, Qt::Key_Return);  // Next
    ClickTitle(sheet, "Space Quest");
    Key(sheet, Qt::Key_Return);
    // The working item is filled in as the name page is left, so it can be read here while the
    // wizard is still open.
    firstProgram = entry.m_Install_Program;
    Click(sheet, ID_WIZBACK);
    backPage = sheet->GetActiveIndex();
    // Publisher "Acme" by keys: only its titles, sorted without regard to case.
    ChooseByKeys(Combo(sheet, IDC_WIZARD_PUBLISHERS), 1);
    // Read after the publisher changed, so the list must have been rebuilt without Bolt's titles.
    acmeTitles = Texts(List(sheet));
    ClickTitle(sheet, "zeta");
    Click(sheet, ID_WIZNEXT);
    secondProgram = entry.m_Install_Program;
    // Goes on to the information page, then back over the category page to the name page, where
    // title and publisher must still be selected.
    Click(sheet, ID_WIZNEXT);
    Click(sheet, ID_WIZBACK);
    Click(sheet, ID_WIZBACK);
    EXPECT_EQ(Selected(List(sheet)), QStringLiteral("zeta"));
    EXPECT_EQ(Combo(sheet, IDC_WIZARD_PUBLISHERS)->currentText(), QStringLiteral("Acme"));
    Key(sheet, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(firstProgram, QStringLiteral("D:\\SQ\\SETUP.EXE"));
  EXPECT_EQ(backPage, 1);
  EXPECT_EQ(acmeTitles, QStringList({"Cave", "Space Quest", "zeta"}));
  EXPECT_EQ(secondProgram, QStringLiteral("C:\\ZETA\\SETUP.EXE"));
  // The working item keeps the last lookup even though the wizard was cancelled; only the
  // catalogue is left alone on Cancel.
  EXPECT_EQ(entry.m_Title, QStringLiteral("zeta"));
  // The row for zeta holds category 1, so a lookup that copied the category would show here as 1.
  EXPECT_EQ(entry.m_Category, 0) << "the category page sets it, the lookup does not";
}

// The real message box: its Retry button searches again, its Cancel gives up.
TEST_F(WizardTest, TheRetryBoxIsARealBoxWithRetryAndCancel) {
  Open();
  // Takes out the message function that otherwise answers the boxes, so that a real QMessageBox
  // opens.
  vlplay::SetViewMessageFn(nullptr);
  // StartInstaller is called directly on this object further down, so no sheet is opened in this
  // test.
  CInstallWizard wizard(doc.get(), &main, nullptr);
  wizard.SetInstallerRunner(&runner);
  // The first round makes the file and presses Retry, the second presses Cancel straight away.
  for (bool insert : {true, false}) {
    SCOPED_TRACE(insert);
    // The first round leaves the file in A:, and the second would find it there and show no box at
    // all.
    QFile::remove(floppyA + "/DISK1/SETUP.EXE");
    runner.calls.clear();
    QStringList texts, buttons;
    QTimer answer;
    // StartInstaller blocks inside the box's own event loop, so the answer has to come from a
    // timer that was started beforehand.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks that come before the box is up, or after it has closed, do nothing.
      if (!box) return;
      texts << box->text();
      if (texts.size() == 1 && insert) Shot(box, QStringLiteral("6-install-program-missing"));
      QAbstractButton* retry = nullptr;
      QAbstractButton* cancel = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        buttons << b->text();
        if (b->text() == QStringLiteral("&Retry")) retry = b;
        if (b->text() == QStringLiteral("Cancel")) cancel = b;
      }
      // Retry is pressed just once. If the search failed again, the second box would get Cancel,
      // so the test ends instead of repeating forever.
      QAbstractButton* press = insert && texts.size() == 1 ? retry : cancel;
      if (!press) {
        ADD_FAILURE() << "no such button among " << buttons.join(',').toStdString();
        // Without a button to press the modal box would stay open and hang the test, so it is
        // dismissed in code.
        box->reject();
        return;
      }
      if (press == retry) {
        // The file must exist before the click, because Retry starts the next search.
        EXPECT_TRUE(vltest::WriteFile(floppyA + "/DISK1/SETUP.EXE", "setup"));
      }
      QTest::mouseClick(press, Qt::LeftButton);
    });
    answer.start(20);
    CExecItem entry;
    entry.m_Title = QStringLiteral("Alpha Run");
    // B: is stored but the file is made in A:, so the path handed to the runner must have its
    // drive replaced.
    entry.m_Install_Program = QStringLiteral("B:\\DISK1\\SETUP.EXE");
    entry.m_Install_Media = 1;
    EXPECT_EQ(wizard.StartInstaller(entry), insert ? TRUE : FALSE);
    answer.stop();
    // Exactly one box in either round: Retry finds the file at the second search, and Cancel ends
    // the first.
    EXPECT_EQ(texts, QStringList({"Could not find the install program: '\\DISK1\\SETUP.EXE'."}));
    EXPECT_EQ(buttons, QStringList({"&Retry", "Cancel"}));
    ASSERT_EQ(runner.calls.size(), insert ? 1u : 0u);
    if (insert) {
      EXPECT_EQ(runner.calls[0].path, QStringLiteral("A:\\DISK1\\SETUP.EXE"));
    }
  }
}

TEST_F(WizardTest, TheDefaultRunnerSaysInstallingIsNotAvailable) {
  Open();
  // SetInstallerRunner is not called here, so the wizard uses the runner it comes with.
  CInstallWizard wizard(doc.get(), &main, nullptr);
  CExecItem entry;
  entry.m_Install_Program = QStringLiteral("E:\\X\\SETUP.EXE");
  // Medium 0 is not searched, so the path reaches the runner although no such file was made; the
  // single message is therefore the runner's and not the one about a missing program.
  entry.m_Install_Media = 0;
  EXPECT_FALSE(wizard.StartInstaller(entry));
  EXPECT_EQ(boxes.shown, QStringList({IInstallerRunner::NotAvailableText()}));
}

TEST_F(WizardTest, ScreenshotsOfEveryPage) {
  Open();
  ASSERT_TRUE(vltest::WriteFile(platform::DriveHostRoot('C') + "/README/SQ.TXT",
                                "Space Quest needs 8 MB of memory and a sound card set to port 220, "
                                "interrupt 5 and DMA 1 before the install starts.\r\nSecond line.\r\n"));
  CExecItem entry;
  const CExecItem preset = Preset("Acme", "Space Quest", 2);
  std::vector<QSize> sizes;
  RunWizard(entry, &preset, [&](CWizardSheet* sheet) {
    const char* names[] = {"1-intro", "2-name", "3-category", "4-info", "5-run"};
    for (int i = 0; i < 5; ++i) {
      // Lets pending layout and paint events run, so that the picture and the size belong to the
      // page now showing.
      QApplication::processEvents();
      Shot(sheet, QString::fromLatin1(names[i]));
      sizes.push_back(sheet->size());
      // Four clicks for five pages; the last page is left by Cancel below, so no install is
      // started.
      if (i < 4) Click(sheet, ID_WIZNEXT);
    }
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Game Wizard"));
    Click(sheet, IDCANCEL);
  });
  ASSERT_EQ(sizes.size(), 5u);
  // Each page is compared with the first, so a sheet that resized between pages would fail here.
  for (const QSize& s : sizes) EXPECT_EQ(s, sizes.front()) << "one size for every page";
}

}  // namespace
