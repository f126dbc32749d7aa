#pragma once
// The tables of the catalogue file (vlplay.mdb) and of an update file
// (vlmerge.mdb), as SQLite statements.
//
// Text columns hold at most 255 characters and compare without regard to case.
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

}  // namespace catalogue
