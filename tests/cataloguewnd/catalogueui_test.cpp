// The catalogue's windows: the merge's progress window with its Cancel button and
// the gate that serves only that window while the merge runs, and the product
// message box for the catalogue's questions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "catalogue/dataexecute.h"
#include "catalogue/vlplaydoc.h"
#include "catalogue_fixture.h"
#include "cataloguewnd/catalogueui.h"
#include "cataloguewnd/updateprogressdlg.h"
#include "res/vlplay_module.h"
#include "support/test_env.h"

using cattest::Row;

namespace {

std::vector<Row> Numbered(int n, const QString& prefix) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) rows.push_back({prefix + QString::number(i), "Pub"});
  return rows;
}

// The program's catalogue windows, installed for the lifetime of the object.
struct ProgramUi {
  ProgramUi() { previous = catalogue::SetUi(&ui); }
  ~ProgramUi() {
    catalogue::SetUi(previous);
    CUpdateProgressDlg::PumpHook() = nullptr;
  }
  CCatalogueUi ui;
  catalogue::ICatalogueUi* previous = nullptr;
};

// Watches for the product message box and answers it with the button of that
// text, keeping its text (and a picture of it when VL_GRAB_DIR is set).
class BoxAnswerer {
 public:
  BoxAnswerer(QString button, QString grabName) : m_button(std::move(button)) {
    QObject::connect(&m_poll, &QTimer::timeout, [this, grabName] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        texts << box->text();
        const QString dir = qEnvironmentVariable("VL_GRAB_DIR");
        if (!dir.isEmpty() && !grabName.isEmpty()) box->grab().save(dir + "/" + grabName);
        for (QAbstractButton* b : box->buttons())
          if (b->text() == m_button) b->click();
      }
    });
    m_poll.start(20);
  }
  QStringList texts;

 private:
  QString m_button;
  QTimer m_poll;
};

}  // namespace

TEST(CatalogueUi, ProgressWindowLooksRight) {
  CUpdateProgressDlg dlg(40);
  dlg.Create();
  for (int i = 0; i < 25; ++i) dlg.Step();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Playmoor"));
  const QProgressBar* bar = dlg.findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 25);
  EXPECT_EQ(bar->maximum(), 40);
  const QImage image = dlg.grab().toImage();
  EXPECT_FALSE(image.isNull());
  const QString dir = qEnvironmentVariable("VL_GRAB_DIR");
  if (!dir.isEmpty()) image.save(dir + QStringLiteral("/update_progress.png"));
  QPushButton* cancel = dlg.findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  cancel->click();
  EXPECT_TRUE(dlg.m_bCancelled);
  EXPECT_FALSE(dlg.isVisible());
}

TEST(CatalogueUi, CancelClickedWhileRunningThenMergedAgain) {
  const int kRows = 3000;
  cattest::MakeCatalogue({});
  cattest::MakeUpdateFile(Numbered(kRows, "T"));
  {
    ProgramUi program;
    // A real click on Cancel, delivered by the event loop while the merge runs.
    CUpdateProgressDlg::PumpHook() = [n = 0](CUpdateProgressDlg& dlg) mutable {
      EXPECT_TRUE(dlg.isVisible());
      if (++n == 3) {
        QPushButton* cancel = dlg.findChild<QPushButton*>();
        QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
      }
    };
    BoxAnswerer ok(QStringLiteral("OK"), QString());
    CVlplayDoc doc;
    EXPECT_FALSE(doc.m_pExecute->MergeUpdateFile());
    EXPECT_EQ(ok.texts, QStringList{vlplay::Module().LoadString(121)});
  }
  const qsizetype merged = cattest::Rows(cattest::CataloguePath()).size();
  EXPECT_GE(merged, 3);
  EXPECT_LT(merged, kRows);
  EXPECT_TRUE(QFileInfo::exists(cattest::UpdatePath()));

  cattest::Answers answers;
  CVlplayDoc doc;
  EXPECT_TRUE(doc.m_pExecute->MergeUpdateFile());
  const QStringList rows = cattest::Rows(cattest::CataloguePath());
  EXPECT_EQ(rows.size(), kRows);
  EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), kRows);
}

// While the merge runs, a timer callback that uses the document, a click on another
// window and its repaint are held back; the progress window alone is served.
TEST(CatalogueUi, OnlyTheProgressWindowIsServedDuringTheMerge) {
  cattest::MakeCatalogue({{"Old", "Pub", 1, 1, 1}});
  cattest::MakeUpdateFile(Numbered(2000, "T"));
  ProgramUi program;
  CVlplayDoc doc;

  QWidget other;
  auto* button = new QPushButton(QStringLiteral("Other"), &other);
  other.show();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

  struct Seen {
    int runs = 0;
    bool busy = false;
    int programs = -1;
  } single, repeating;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++repeating.runs;
    repeating.busy = repeating.busy || doc.IsBusy();
  });
  int pumps = 0;
  CUpdateProgressDlg::PumpHook() = [&](CUpdateProgressDlg&) {
    if (++pumps == 1) {
      QTimer::singleShot(1, &other, [&] {
        ++single.runs;
        single.busy = doc.IsBusy();
        doc.SelectCategory(1);
        single.programs = doc.GetProgramCount();
      });
      ticker.start();
      QThread::msleep(5);  // both timers are due at the next pump
    } else if (pumps == 2) {
      QTest::mouseClick(button, Qt::LeftButton);
      QThread::msleep(25);  // the next pump runs the event loop
    }
  };
  EXPECT_TRUE(doc.m_pExecute->MergeUpdateFile());
  EXPECT_GT(pumps, 2);
  EXPECT_EQ(single.runs, 0);
  EXPECT_EQ(repeating.runs, 0);
  EXPECT_EQ(clicks, 0);  // input for another window is dropped, as behind a modal window

  // Once the merge is over, the held timers run against the finished catalogue.
  QTest::qWait(50);
  ticker.stop();
  EXPECT_EQ(single.runs, 1);
  EXPECT_FALSE(single.busy);
  EXPECT_EQ(single.programs, 1);
  EXPECT_GE(repeating.runs, 1);
  EXPECT_FALSE(repeating.busy);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(CatalogueUi, PostedCallsWaitThroughTheDocument) {
  cattest::MakeCatalogue({});
  cattest::MakeUpdateFile(Numbered(500, "T"));
  ProgramUi program;
  CVlplayDoc doc;
  QObject context;
  std::vector<int> seenCounts;
  int pumps = 0;
  CUpdateProgressDlg::PumpHook() = [&](CUpdateProgressDlg&) {
    if (++pumps != 1) return;
    // A posted call, as the bus objects or a second copy's request deliver one.
    QMetaObject::invokeMethod(
        &context,
        [&] {
          doc.CallWhenIdle(&context, [&] {
            EXPECT_FALSE(doc.IsBusy());
            doc.SelectCategory(0);
            seenCounts.push_back(doc.GetProgramCount());
          });
        },
        Qt::QueuedConnection);
    QThread::msleep(25);
  };
  EXPECT_TRUE(doc.m_pExecute->MergeUpdateFile());
  EXPECT_TRUE(seenCounts.empty());
  QTest::qWait(20);
  EXPECT_EQ(seenCounts, std::vector<int>{500});
}

TEST(CatalogueUi, DamagedUpdateFileQuestionInTheProductMessageBox) {
  cattest::MakeCatalogue({});
  vltest::WriteFile(cattest::UpdatePath(), QByteArray(2048, '\x11'));
  ProgramUi program;
  {
    CVlplayDoc doc;
    BoxAnswerer yes(QStringLiteral("&Yes"), QStringLiteral("merge_question.png"));
    EXPECT_TRUE(doc.m_pExecute->MergeUpdateFile());
    EXPECT_EQ(yes.texts, QStringList{vlplay::Module().LoadString(124)});
  }
  EXPECT_FALSE(QFileInfo::exists(cattest::UpdatePath()));
}

TEST(CatalogueUi, DamagedCatalogueQuestionInTheProductMessageBox) {
  cattest::MakeCatalogue({{"A", "Pub", 1, 1, 1}});
  { CVlplayDoc doc; }  // a clean open keeps a good copy
  // Page 1 made unreadable: the engine calls the file no database.
  QByteArray bytes = vltest::ReadFile(cattest::CataloguePath());
  for (int i = 0; i < 16; ++i) bytes[i] = '\x5a';
  vltest::WriteFile(cattest::CataloguePath(), bytes);
  ProgramUi program;
  BoxAnswerer yes(QStringLiteral("&Yes"), QStringLiteral("catalogue_damaged.png"));
  CVlplayDoc doc;
  EXPECT_EQ(yes.texts, QStringList{vlplay::Module().LoadString(161)});
  EXPECT_TRUE(doc.m_bDatabaseOpen);
  EXPECT_FALSE(doc.m_bDamaged);
  EXPECT_EQ(vltest::ReadFile(cattest::CataloguePath() + QStringLiteral(".damaged")), bytes);
}
