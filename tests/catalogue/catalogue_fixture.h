#pragma once
// Real catalogue and update files at their DOS places on the test's drive C:.
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

#include "catalogue/catalogueui.h"
#include "catalogue/daorecordset.h"
#include "platform/win32.h"
#include "support/qstring_print.h"


namespace cattest {

struct Row {
  Row(QString title_, QString publisher_ = QStringLiteral("Pub"), LONG category_ = 0,
      BOOL installed_ = 0, LONG userOrder_ = 0, QString bitmap_ = {}, QString cdTitle_ = {},
      QString installProgram_ = {})
      : title(std::move(title_)),
        publisher(std::move(publisher_)),
        category(category_),
        installed(installed_),
        userOrder(userOrder_),
        bitmap(std::move(bitmap_)),
        cdTitle(std::move(cdTitle_)),
        installProgram(std::move(installProgram_)) {}
  QString title;
  QString publisher;
  LONG category;
  BOOL installed;
  LONG userOrder;  // 0: the row's [Unique]
  QString bitmap;
  QString cdTitle;
  QString installProgram;
};

QString CataloguePath();
QString UpdatePath();

// A catalogue with the four categories "Cat 0".."Cat 3" and the rows, in order.
void MakeCatalogue(const std::vector<Row>& rows);
// An update file with the rows; a loose one lacks the catalogue's length limits,
// as a file made by other tools may.
void MakeUpdateFile(const std::vector<Row>& rows, bool loose = false);
void InsertRows(CDaoDatabase& db, const std::vector<Row>& rows);

// One value of a query on a file (first column of the first row, as text).
QString QueryValue(const QString& hostPath, const QString& sql);
// "title|publisher|category|installed|userOrder" of every [Execute] row by [Unique].
QStringList Rows(const QString& hostPath);
// Every column of every [Execute] row, by [Unique], as "column=value|..." texts.
QStringList FullRows(const QString& hostPath, const QString& where = QString());

// The catalogue's user interface without windows, installed for its lifetime:
// every message box shown is recorded and answered, progress is counted, and Cancel
// is pressed after `cancelAfter` steps (0: never). `onStep` runs on every step.
struct Answers : catalogue::ICatalogueUi {
  Answers();
  ~Answers() override;
  int MessageBox(UINT id, UINT type) override;
  void BeginProgress(long total) override;
  void StepProgress() override;
  bool ProgressCancelled() override { return cancelled; }
  void EndProgress() override { ++ended; }

  std::vector<UINT> shown;
  int yesNo = IDNO;
  int cancelAfter = 0;
  std::vector<long> begun;  // the totals of BeginProgress
  int steps = 0;
  int ended = 0;
  bool cancelled = false;
  std::function<void()> onStep;
  catalogue::ICatalogueUi* previous = nullptr;
};

}  // namespace cattest
