#include "catalogue/installset.h"

#include "catalogue/execitem.h"
#include "catalogue/schema.h"

CInstallSet::CInstallSet() { VL_EXECUTE_COLUMNS(VL_EXEC_INSTALL_BIND) }

void CInstallSet::PrepareDatabase(CDaoDatabase& db) {
  try {
    catalogue::UpgradeExecuteTable(db);
  } catch (const CDaoException&) {
  }
}

QString CInstallSet::BaseStatement() {
  return QStringLiteral("SELECT * FROM [Execute] WHERE [Execute].[Install Program] <> ''");
}

void CInstallSet::FilterByPublisher() { Reopen(nullptr); }
void CInstallSet::FilterByPublisher(const QString& publisher) { Reopen(&publisher); }

void CInstallSet::Reopen(const QString* publisher) {
  Close();
  SetFilter(QString());
  Open(BaseStatement());
  if (publisher) {
    QVariantList params;
    // The publisher is compared through its folded key, which the open has made
    // sure of; the filter narrows the opened result.
    SetFilter(TextEquals("Publisher", *publisher, params), params);
    Requery();
  }
}

// The wizard calls these from its pages' handlers, where an exception would end
// the program: a row that cannot be read ends the enumeration instead.
BOOL CInstallSet::GetFirstTitle(QString& title) {
  try {
    if (IsBOF() && IsEOF()) return FALSE;
    MoveFirst();
  } catch (const CDaoException&) {
    return FALSE;
  }
  title = m_Title;
  return TRUE;
}

BOOL CInstallSet::GetNextTitle(QString& title) {
  try {
    if (IsEOF()) return FALSE;
    MoveNext();
  } catch (const CDaoException&) {
    return FALSE;
  }
  title = m_Title;  // empty once the move went past the last row
  return TRUE;
}

BOOL CInstallSet::FindTitle(const QString& title, const QString& publisher, CExecItem* item) {
  if (!item) return FALSE;
  // A non-empty publisher is already the result's filter, or the "All Titles"
  // entry; only an empty one narrows the search.
  try {
    QVariantList params;
    QString condition = TextEquals("Title", title, params);
    if (publisher.isEmpty())
      condition += QStringLiteral(" And ") + TextEquals("Publisher", QString(), params);
    if (!FindFirst(condition, params)) return FALSE;
  } catch (const CDaoException&) {
    return FALSE;
  }
  // Every item field but the category, which the wizard's category page sets.
  const LONG category = item->m_Category;
  const CInstallSet& from = *this;
  CExecItem& to = *item;
  VL_EXECUTE_COLUMNS(VL_EXEC_COPY_ITEM)
  item->m_Category = category;
  return TRUE;
}
