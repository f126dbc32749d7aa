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

  // The update merge: folds vlmerge.mdb into the catalogue (see merge.cpp).
  BOOL MergeUpdateFile();
  long MergeRows(CDataMerge* merge);
  long CopyFromMergeRow(CDataMerge* merge);
  void CloseUpdateFile(CDataMerge* merge, BOOL deleteFile);
  // True while MergeRows runs: the set and its database are in the middle of the
  // merge, and nothing else may use them.
  bool IsMerging() const { return m_bMerging; }
  // Runs fn at once when no merge runs, else as a posted call on context once the
  // merge has ended (not at all when context is gone by then).
  void CallWhenNotMerging(QObject* context, std::function<void()> fn);

  LONG m_Unique = 0;
  LONG m_Category = 0;
  QString m_Publisher;
  QString m_Title;
  QString m_Bitmap;
  QString m_Exec_Path;
  QString m_CD_Title;
  BOOL m_Installed = FALSE;
  QString m_Command_Line;
  LONG m_User_Order = 0;
  QString m_DOS_Config;
  QString m_DOS_Exec;
  QString m_CD_Check_Path;
  BOOL m_CD_Autodetect = FALSE;
  BOOL m_Default_Start = FALSE;
  QString m_Working_Directory;
  BOOL m_DOS_Game = FALSE;
  QString m_Install_Location;
  QString m_Install_Program;
  QString m_Install_Readme;
  LONG m_Install_Media = 0;

  int m_nCount = 0;
  int m_nCategory = 100;  // 100: no category chosen yet

 private:
  void EndMerging();

  bool m_bMerging = false;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_afterMerge;
};
