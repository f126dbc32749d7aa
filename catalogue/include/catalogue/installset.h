#pragma once
// The install wizard's view of the catalogue: the titles that have an install
// program, optionally of one publisher.
#include "catalogue/recordsets.h"

class CExecItem;

class CInstallSet : public CDaoRecordset {
 public:
  CInstallSet();
  QString GetDefaultDBName() const override { return QString::fromLatin1(kCatalogueDbNameUpper); }
  QString GetDefaultSQL() const override { return QStringLiteral("[Execute]"); }

  // The statement the wizard opens the set with: every title with an install program.
  static QString BaseStatement();
  // Reopens the result on the titles with an install program, of that publisher
  // or (without an argument) of every publisher.
  void FilterByPublisher();
  void FilterByPublisher(const QString& publisher);
  BOOL GetFirstTitle(QString& title);
  // Ends with one empty title (result TRUE) after the last one, then FALSE.
  BOOL GetNextTitle(QString& title);
  // Finds the title; the publisher only counts when it is empty (see installset.cpp).
  BOOL FindTitle(const QString& title, const QString& publisher, CExecItem* item);
  // The set only reads: the installed mark goes through the document
  // (CVlplayDoc::SetInstalled), which tells the views.

  VL_EXECUTE_COLUMNS(VL_EXEC_INSTALL_MEMBER)

 protected:
  // Upgrades an older catalogue's [Execute] to the folded key columns.
  void PrepareDatabase(CDaoDatabase& db) override;

 private:
  void Reopen(const QString* publisher);
};
