#pragma once
// The catalogue's programs, table [Execute] of vlplay.mdb: the document's record
// set for the current category, and the target of the update merge.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "catalogue/recordsets.h"

class CExecItem;

class CDataExecute : public CDaoRecordset {
 public:
  CDataExecute();
  QString GetDefaultDBName() const override { return QString::fromLatin1(kCatalogueDbName); }
  QString GetDefaultSQL() const override { return QStringLiteral("[Execute]"); }

  // Filters on a category 0..3 (FALSE for 4 or more, nothing changed); with
  // requery set, requeries and counts.
  BOOL SetCategory(UINT category, BOOL requery);
  // m_nCount = rows of the current result; leaves the result at its end.
  void CountRows();
  void CopyToItem(CExecItem& item) const;
  // Copies the record into the members; the caller brackets it with AddNew or
  // Edit and Update.
  void CopyFromItem(const CExecItem& item);
  // Mode 1 orders by title, any other by user order; does not recount.
  BOOL SetSortOrder(int mode);

  // Lookups by title compare without regard to case for every letter ("Éclair"
  // finds "éclair"), through the folded key columns.
  // Filters on the rows of that title and publisher (the merge's identity of a
  // program); takes effect at the next requery.
  void FilterByTitle(const QString& title, const QString& publisher);
  // Makes current the first row of the current result with that title.
  BOOL FindFirstTitle(const QString& title);
  // Copies the columns the merge takes from an update row (all but [Unique],
  // [User Order], [Category] and [Installed]); the caller brackets it with AddNew
  // or Edit and Update.
  void CopyMergeColumns(const CDataMerge& merge);

  // The update merge: folds vlmerge.mdb into the catalogue (see merge.cpp).
  BOOL MergeUpdateFile();
  long MergeRows(CDataMerge* merge);
  void CloseUpdateFile(CDataMerge* merge, BOOL deleteFile);
  // True while MergeRows runs: the set and its database are in the middle of the
  // merge, and nothing else may use them.
  bool IsMerging() const { return m_bMerging; }
  // Runs fn at once when no merge runs, else as a posted call on context once the
  // merge has ended (not at all when context is gone by then).
  void CallWhenNotMerging(QObject* context, std::function<void()> fn);

  VL_EXECUTE_COLUMNS(VL_EXEC_MEMBER)

  int m_nCount = 0;
  int m_nCategory = 100;  // 100: no category chosen yet

 protected:
  // Upgrades an older catalogue's [Execute] to the folded key columns.
  void PrepareDatabase(CDaoDatabase& db) override;

 private:
  void EndMerging();

  bool m_bMerging = false;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_afterMerge;
};
