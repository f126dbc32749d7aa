#include "catalogue/dataexecute.h"

#include "catalogue/catalogueui.h"
#include "catalogue/categories.h"
#include "res/resource.h"
#include "catalogue/execitem.h"
#include "catalogue/schema.h"

CDataExecute::CDataExecute() { VL_EXECUTE_COLUMNS(VL_EXEC_BIND) }

void CDataExecute::PrepareDatabase(CDaoDatabase& db) {
  // A catalogue that cannot be upgraded now (busy, read-only) is still opened; its
  // text is then compared on the plain columns.
  try {
    catalogue::UpgradeExecuteTable(db);
  } catch (const CDaoException&) {
  }
}

BOOL CDataExecute::SetCategory(UINT category, BOOL requery) {
  if (category >= kCategoryCount) return FALSE;
  m_nCategory = static_cast<int>(category);
  SetFilter(QStringLiteral("[Execute].[Category] = %1").arg(category));
  if (requery) {
    Requery();
    CountRows();
  }
  return TRUE;
}

void CDataExecute::CountRows() {
  m_nCount = 0;
  if (IsBOF() && IsEOF()) return;
  MoveFirst();
  // The keyset holds exactly the rows of the result, so walking to the end
  // counts them.
  m_nCount = static_cast<int>(MoveToEnd());
}

BOOL CDataExecute::SetSortOrder(int mode) {
  try {
    const QString order = mode == 1 ? TextOrder("Title") : QStringLiteral("[Execute].[User Order]");
    if (!CanUpdate()) return FALSE;
    m_strSort = order;
    Requery();
    return TRUE;
  } catch (...) {
    catalogue::MessageBox(IDS_SORT_FAILED, catalogue::kMbOk);
    return FALSE;
  }
}

void CDataExecute::CopyToItem(CExecItem& item) const {
  const CDataExecute& from = *this;
  CExecItem& to = item;
  VL_EXECUTE_COLUMNS(VL_EXEC_COPY_ITEM)
}

void CDataExecute::CopyFromItem(const CExecItem& item) {
  const CExecItem& from = item;
  CDataExecute& to = *this;
  VL_EXECUTE_COLUMNS(VL_EXEC_COPY_ITEM)
}

void CDataExecute::CopyMergeColumns(const CDataMerge& merge) {
  const CDataMerge& from = merge;
  CDataExecute& to = *this;
  VL_EXECUTE_COLUMNS(VL_EXEC_COPY_MERGE)
}

void CDataExecute::FilterByTitle(const QString& title, const QString& publisher) {
  QVariantList params;
  // Two statements: the parameters must go in the order of the conditions.
  QString condition = TextEquals("Title", title, params);
  condition += QStringLiteral(" And ") + TextEquals("Publisher", publisher, params);
  SetFilter(condition, params);
}

BOOL CDataExecute::FindFirstTitle(const QString& title) {
  QVariantList params;
  const QString condition = TextEquals("Title", title, params);
  return FindFirst(condition, params);
}
