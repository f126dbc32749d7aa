#pragma once
// The tables of the catalogue file (vlplay.mdb) and of an update file
// (vlmerge.mdb), as SQLite statements.
//
// Text columns hold at most 255 characters. [Title] and [Publisher] of [Execute]
// have folded key columns [TitleKey] and [PublisherKey] (CDaoDatabase::FoldText of
// the text, written by the record sets, indexed), through which the program
// compares and orders them; the text columns themselves compare without regard to
// ASCII case for other readers of the file.
// Column defaults: every Long and Yes/No column 0, every text column empty; so a
// row added without them (the update merge adds new titles that way) lands in
// category 0 and is not installed until the install wizard installs it.
#include <QString>

class CDaoDatabase;

namespace catalogue {

// [Execute], [Contents] and the view [PublisherSet], with the title index.
QString CatalogueSchemaSql();
// [Execute] alone, the shape of an update file.
QString UpdateFileSchemaSql();
// Runs a script of several statements; throws CDaoException on the first error.
void ExecuteScript(CDaoDatabase& db, const QString& script);
// Makes a new, empty database file with the given script (replacing nothing:
// fails when the file exists). Throws CDaoException.
void CreateDatabaseFile(const QString& hostPath, const QString& script);

// Whether [Execute] has every folded key column.
bool HasExecuteKeys(CDaoDatabase& db);
// Brings the [Execute] table of an older catalogue up to date, in one transaction:
// adds the missing key columns with their indexes and fills the keys of rows that
// lack them. Does nothing when all is there (a quick check) or the file is
// read-only. Throws CDaoException.
void UpgradeExecuteTable(CDaoDatabase& db);

}  // namespace catalogue
