#pragma once
// The record sets of the catalogue file and the update file that need no
// operations beyond the record-set layer: the categories, the publisher list and
// the update file's programs.
#include "catalogue/daorecordset.h"
#include "catalogue/executecolumns.h"

// The catalogue file, under the two spellings the program uses for it.
inline const char* const kCatalogueDbName = "C:\\Velmora\\Data\\vlplay.mdb";
inline const char* const kCatalogueDbNameUpper = "C:\\VELMORA\\Data\\vlplay.mdb";
inline const char* const kUpdateDbName = "C:\\VELMORA\\Data\\vlmerge.mdb";

// The four category rows of [Contents], in category order.
class CDataContents : public CDaoRecordset {
 public:
  CDataContents();
  QString GetDefaultDBName() const override { return QString::fromLatin1(kCatalogueDbName); }
  QString GetDefaultSQL() const override { return QStringLiteral("[Contents]"); }

  LONG m_Category = 0;
  QString m_Title;
  QString m_Bitmap;
};

// The publisher names offered by the install wizard: the view [PublisherSet].
class CPublisherSet : public CDaoRecordset {
 public:
  CPublisherSet();
  QString GetDefaultDBName() const override { return QString::fromLatin1(kCatalogueDbNameUpper); }
  QString GetDefaultSQL() const override { return QStringLiteral("[PublisherSet]"); }

  QString m_Publisher;
};

// The programs of an update file, [Execute] of vlmerge.mdb.
class CDataMerge : public CDaoRecordset {
 public:
  CDataMerge();
  QString GetDefaultDBName() const override { return QString::fromLatin1(kUpdateDbName); }
  QString GetDefaultSQL() const override { return QStringLiteral("[Execute]"); }

  VL_EXECUTE_COLUMNS(VL_EXEC_MEMBER)
};
