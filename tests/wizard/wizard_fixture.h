#pragma once
// A catalogue with install data, a main window, message boxes answered by a script
// and an install-program runner that records its calls, for driving the install
// wizard through its sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/daorecordset.h"
#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue/catalogue_fixture.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "viewbase/viewmsgbox.h"
#include "wizard/installwizard.h"
#include "wizard/wizardpages.h"
#include "wizard/wizardsheet.h"

namespace wiztest {

// Install data of one catalogue row, by title and publisher.
struct Install {
  const char* title;
  const char* publisher;
  const char* program;
  int media;
  const char* readme = "";
};

// The message boxes: every text is kept; answer decides the button (IDOK by
// default), and may change the world before it does (insert the disk).
struct Boxes {
  Boxes() {
    Current() = this;
    vlplay::SetViewMessageFn([](const QString& text, UINT type, bool standard) {
      Boxes* self = Current();
      self->shown << text;
      self->types << type;
      self->standard << standard;
      return self->answer ? self->answer(int(self->shown.size())) : IDOK;
    });
  }
  ~Boxes() {
    vlplay::SetViewMessageFn(nullptr);
    Current() = nullptr;
  }
  static Boxes*& Current() {
    static Boxes* current = nullptr;
    return current;
  }
  QStringList shown;
  QList<UINT> types;
  QList<bool> standard;
  std::function<int(int n)> answer;  // n: 1 for the first box
};

// Records what it is asked to start; starts nothing. End() stands for the end of
// the last install program it "started".
struct FakeRunner : IInstallerRunner {
  struct Call {
    QString title;
    QString path;
    bool mainHidden;
    std::function<void()> ended;
  };
  BOOL RunInstaller(const CExecItem& item, const QString& path, std::function<void()> onEnded) override {
    calls.push_back({item.m_Title, path, main && !main->isVisible(), std::move(onEnded)});
    return result;
  }
  void End() {
    ASSERT_FALSE(calls.empty());
    ASSERT_TRUE(calls.back().ended) << "the wizard watches the end";
    calls.back().ended();
  }
  std::vector<Call> calls;
  BOOL result = TRUE;
  QWidget* main = nullptr;
};

// The rows every wizard test starts from: [Unique] 1 to 6 in this order.
inline std::vector<cattest::Row> StandardRows() {
  return {
      {"Space Quest", "Acme", 0, 0, 0, {}, {}, "D:\\SQ\\SETUP.EXE"},
      {"Alpha Run", "Bolt", 1, 0, 0, {}, {}, "A:\\INSTALL.EXE"},
      {"Cave", "Acme", 2, 0, 0, {}, {}, "E:\\CAVE\\SETUP.EXE"},
      {"Already Here", "Acme", 0, 1, 0, {}, {}, ""},
      {"Cave", "Bolt", 3, 1, 0, {}, {}, "E:\\BOLT\\CAVE.EXE"},
      {"zeta", "Acme", 1, 0, 0, {}, {}, "C:\\ZETA\\SETUP.EXE"},
  };
}

inline std::vector<Install> StandardInstalls() {
  return {{"Space Quest", "Acme", "D:\\SQ\\SETUP.EXE", 2, "C:\\README\\SQ.TXT"},
          {"Alpha Run", "Bolt", "A:\\INSTALL.EXE", 1},
          {"Cave", "Acme", "E:\\CAVE\\SETUP.EXE", 0, "C:\\README\\CAVE.TXT"},
          {"Cave", "Bolt", "E:\\BOLT\\CAVE.EXE", 0},
          {"zeta", "Acme", "C:\\ZETA\\SETUP.EXE", 2}};
}

struct WizardTest : ::testing::Test {
  std::unique_ptr<cattest::Answers> catalogueAnswers;
  std::unique_ptr<CVlplayDoc> doc;
  QWidget main;
  Boxes boxes;
  FakeRunner runner;
  QString cdD, cdF, floppyA, floppyB;

  void SetUp() override {
    platform::SetMediaDetection(false);
    cdD = vltest::MakeTempDir("cd-d");
    cdF = vltest::MakeTempDir("cd-f");
    floppyA = vltest::MakeTempDir("floppy-a");
    floppyB = vltest::MakeTempDir("floppy-b");
    platform::SetDriveMapping('A', floppyA, platform::DRIVE_REMOVABLE);
    platform::SetDriveMapping('B', floppyB, platform::DRIVE_REMOVABLE);
    platform::SetDriveMapping('D', cdD, platform::DRIVE_CDROM);
    platform::SetDriveMapping('F', cdF, platform::DRIVE_CDROM);
    main.resize(320, 200);
    main.setWindowTitle(QStringLiteral("main"));
    main.show();
    runner.main = &main;
  }
  void TearDown() override { doc.reset(); }

  void Open(const std::vector<cattest::Row>& rows = StandardRows(),
            const std::vector<Install>& installs = StandardInstalls()) {
    catalogueAnswers = std::make_unique<cattest::Answers>();
    cattest::MakeCatalogue(rows);
    {
      CDaoDatabase db;
      db.Open(cattest::CataloguePath());
      for (const Install& i : installs)
        db.Execute(QStringLiteral("UPDATE [Execute] SET [Install Program] = ?, [Install Media] = ?, "
                                  "[Install Readme] = ? WHERE [Title] = ? AND [Publisher] = ?"),
                   {QString::fromUtf8(i.program), QVariant(qint64(i.media)),
                    QString::fromUtf8(i.readme), QString::fromUtf8(i.title),
                    QString::fromUtf8(i.publisher)});
    }
    doc = std::make_unique<CVlplayDoc>();
    ASSERT_TRUE(doc->m_bDatabaseOpen);
  }

  // "title|publisher|category|installed|userOrder" of every row, by [Unique].
  static QStringList Rows() { return cattest::Rows(cattest::CataloguePath()); }

  // Runs the wizard; act works on the open sheet (and presses its last button).
  int RunWizard(CExecItem& item, const CExecItem* preset,
                const std::function<void(CWizardSheet*)>& act) {
    CInstallWizard wizard(doc.get(), &main, preset);
    wizard.SetInstallerRunner(&runner);
    bool acted = false;
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<CWizardSheet*>(QApplication::activeModalWidget());
      if (!sheet) {
        ADD_FAILURE() << "no wizard sheet is open";
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
        return;
      }
      acted = true;
      act(sheet);
      // A failed assertion left the steps early: the sheet must not wait for them.
      if (::testing::Test::HasFatalFailure() && sheet->isVisible()) sheet->close();
    });
    const int result = wizard.Run(item);
    EXPECT_TRUE(acted);
    return result;
  }
};

// ---- driving the sheet with real events ---------------------------------------------

inline void Click(CWizardSheet* sheet, int id) {
  QPushButton* button = sheet->GetButton(id);
  ASSERT_NE(button, nullptr) << id;
  ASSERT_TRUE(button->isVisible()) << id;
  ASSERT_TRUE(button->isEnabled()) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// A key where the keyboard would send it: the sheet's focus widget.
inline void Key(CWizardSheet* sheet, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = sheet->focusWidget() ? sheet->focusWidget() : sheet;
  QTest::keyClick(target, key, mods);
}

inline QComboBox* Combo(CWizardSheet* sheet, UINT id) {
  return qobject_cast<QComboBox*>(sheet->GetActivePage()->GetDlgItem(int(id)));
}

inline QListWidget* List(CWizardSheet* sheet) {
  return qobject_cast<QListWidget*>(sheet->GetActivePage()->GetDlgItem(int(IDC_WIZARD_TITLES)));
}

inline QStringList Texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

inline QStringList Texts(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

inline QString Selected(const QListWidget* list) {
  const auto s = list->selectedItems();
  return s.isEmpty() ? QString() : s.first()->text();
}

// Clicks the list entry with that text.
inline void ClickTitle(CWizardSheet* sheet, const QString& title) {
  QListWidget* list = List(sheet);
  ASSERT_NE(list, nullptr);
  const auto found = list->findItems(title, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << title.toStdString();
  list->scrollToItem(found.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Chooses a combo entry as the keyboard does: focus, Home, then Down n times.
inline void ChooseByKeys(QComboBox* combo, int index) {
  combo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// Saves a picture of the sheet when VL_SCREENSHOT_DIR names a folder.
inline void Shot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("VL_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A program on PATH that writes its arguments to a file.
inline QString FakeProgram(const QString& dir, const QString& name, const QString& marker) {
  const QString path = dir + "/" + name;
  vltest::WriteFile(path, ("#!/bin/sh\necho \"$@\" > '" + marker + "'\n").toUtf8());
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

struct PathScope {
  QByteArray saved = qgetenv("PATH");
  explicit PathScope(const QString& path) { qputenv("PATH", path.toUtf8()); }
  ~PathScope() { qputenv("PATH", saved); }
};

}  // namespace wiztest
