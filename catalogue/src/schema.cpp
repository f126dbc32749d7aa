#include "catalogue/schema.h"

#include <sqlite3.h>

#include <QFileInfo>

#include "catalogue/daorecordset.h"
#include "catalogue/executecolumns.h"

namespace catalogue {
namespace {

QString KeyIndexSql();

QString ExecuteTableSql() {
  // [Unique] is the row id, so the database assigns it and a row's bookmark is it.
  // A folded key column follows its text column; it is empty (NULL) only for rows
  // written by other tools, which the next open fills in.
  QStringList cols;
  for (const ExecuteColumn& c : kExecuteColumns) {
    const QString name = QLatin1String(c.column);
    switch (c.kind) {
      case ExecuteKind::Auto:
        cols << QStringLiteral("  [%1] INTEGER PRIMARY KEY AUTOINCREMENT").arg(name);
        break;
      case ExecuteKind::Long:
      case ExecuteKind::Bool:
        cols << QStringLiteral("  [%1] INTEGER NOT NULL DEFAULT %2")
                    .arg(name, QLatin1String(c.sqlDefault));
        break;
      case ExecuteKind::Text:
        cols << QStringLiteral(
                    "  [%1] TEXT COLLATE NOCASE NOT NULL DEFAULT %2 CHECK (length([%1]) <= 255)")
                    .arg(name, QLatin1String(c.sqlDefault));
        if (c.folded) cols << QStringLiteral("  [%1] TEXT").arg(FoldedKeyColumn(c.column));
        break;
    }
  }
  return QStringLiteral("CREATE TABLE [Execute] (\n%1\n);\n")
             .arg(cols.join(QStringLiteral(",\n"))) +
         QStringLiteral(
             "CREATE INDEX [Execute Category] ON [Execute] ([Category], [User Order]);\n") +
         KeyIndexSql();
}

// The indexes on the folded keys (the merge's lookup by title and publisher, the
// wizard's by publisher, the category ordered by title) and the category in table
// order, so that the first page of a category needs no sort.
QString KeyIndexSql() {
  return QStringLiteral(
      "CREATE INDEX IF NOT EXISTS [Execute Category Rows] ON [Execute] ([Category]);\n"
      "CREATE INDEX IF NOT EXISTS [Execute TitleKey] ON [Execute] ([TitleKey], [PublisherKey]);\n"
      "CREATE INDEX IF NOT EXISTS [Execute PublisherKey] ON [Execute] ([PublisherKey]);\n"
      "CREATE INDEX IF NOT EXISTS [Execute Category TitleKey] ON [Execute] ([Category], "
      "[TitleKey]);\n");
}

// Fills the folded keys of rows that lack them.
void FillKeys(CDaoDatabase& db) {
  QStringList sets, missing;
  for (const ExecuteColumn& c : kExecuteColumns) {
    if (!c.folded) continue;
    const QString key = FoldedKeyColumn(c.column);
    sets << QStringLiteral("[%1] = vl_fold([%2])").arg(key, QLatin1String(c.column));
    missing << QStringLiteral("[%1] IS NULL").arg(key);
  }
  db.Execute(QStringLiteral("UPDATE [Execute] SET %1 WHERE %2")
                 .arg(sets.join(QStringLiteral(", ")), missing.join(QStringLiteral(" OR "))));
}

}  // namespace

QString UpdateFileSchemaSql() { return ExecuteTableSql(); }

QString CatalogueSchemaSql() {
  return ExecuteTableSql() +
         QStringLiteral(
             "CREATE TABLE [Contents] (\n"
             "  [Category] INTEGER NOT NULL DEFAULT 0,\n"
             "  [Title] TEXT COLLATE NOCASE NOT NULL DEFAULT '' CHECK (length([Title]) <= 255),\n"
             "  [Bitmap] TEXT COLLATE NOCASE NOT NULL DEFAULT '' CHECK (length([Bitmap]) <= 255)\n"
             ");\n"
             // One name per publisher as the catalogue compares them (a row not keyed
             // yet, written by another tool, by its own name).
             "CREATE VIEW [PublisherSet] AS\n"
             "  SELECT min([Publisher]) AS [Publisher] FROM [Execute]\n"
             "  WHERE [Install Program] <> ''\n"
             "  GROUP BY coalesce([PublisherKey], [Publisher])\n"
             "  ORDER BY coalesce([PublisherKey], [Publisher]);\n");
}

void ExecuteScript(CDaoDatabase& db, const QString& script) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db.Handle(), script.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString msg = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(error);
    throw CDaoException(msg, rc);
  }
}

void CreateDatabaseFile(const QString& hostPath, const QString& script) {
  if (QFileInfo::exists(hostPath))
    throw CDaoException(QStringLiteral("Database already exists: ") + hostPath);
  CDaoDatabase::ConfigureEngine();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(hostPath.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    throw CDaoException(msg, rc);
  }
  sqlite3_close(db);
  CDaoDatabase d;
  d.Open(hostPath);
  d.BeginTrans();
  try {
    ExecuteScript(d, script);
    // Rows the script wrote get their folded keys in the same transaction.
    if (HasExecuteKeys(d)) FillKeys(d);
    d.CommitTrans();
  } catch (...) {
    d.Rollback();
    throw;
  }
}

bool HasExecuteKeys(CDaoDatabase& db) {
  sqlite3_stmt* s = db.Prepare(
      QStringLiteral("SELECT count(*) FROM pragma_table_info('Execute') WHERE name IN (%1)")
          .arg([] {
            QStringList names;
            for (const ExecuteColumn& c : kExecuteColumns)
              if (c.folded)
                names << QLatin1Char('\'') + FoldedKeyColumn(c.column) + QLatin1Char('\'');
            return names.join(u',');
          }()));
  int found = 0;
  if (db.Step(s)) found = sqlite3_column_int(s, 0);
  CDaoDatabase::Release(s);
  int wanted = 0;
  for (const ExecuteColumn& c : kExecuteColumns) wanted += c.folded ? 1 : 0;
  return found == wanted;
}

void UpgradeExecuteTable(CDaoDatabase& db) {
  const bool hasTable = [&] {
    sqlite3_stmt* s = db.Prepare(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Execute'"));
    const bool found = db.Step(s) && sqlite3_column_int(s, 0) > 0;
    CDaoDatabase::Release(s);
    return found;
  }();
  if (!hasTable) return;
  bool keyed = HasExecuteKeys(db);
  if (keyed) {
    // The common case: every row keyed. The check is an index lookup.
    // One lookup per key, each on its own index.
    QStringList missing;
    for (const ExecuteColumn& c : kExecuteColumns)
      if (c.folded)
        missing << QStringLiteral("EXISTS (SELECT 1 FROM [Execute] WHERE [%1] IS NULL)")
                       .arg(FoldedKeyColumn(c.column));
    sqlite3_stmt* s =
        db.Prepare(QStringLiteral("SELECT %1").arg(missing.join(QStringLiteral(" OR "))));
    const bool any = db.Step(s) && sqlite3_column_int(s, 0) != 0;
    CDaoDatabase::Release(s);
    if (!any) return;
  }
  if (db.IsReadOnly()) return;  // compared on the plain columns then
  db.BeginTrans();
  try {
    if (!keyed) {
      for (const ExecuteColumn& c : kExecuteColumns) {
        if (!c.folded) continue;
        const QString key = FoldedKeyColumn(c.column);
        sqlite3_stmt* s = db.Prepare(
            QStringLiteral("SELECT count(*) FROM pragma_table_info('Execute') WHERE name = ?"),
            {key});
        const bool present = db.Step(s) && sqlite3_column_int(s, 0) > 0;
        CDaoDatabase::Release(s);
        if (!present)
          db.Execute(QStringLiteral("ALTER TABLE [Execute] ADD COLUMN [%1] TEXT").arg(key));
      }
      ExecuteScript(db, KeyIndexSql());
    }
    FillKeys(db);
    db.CommitTrans();
  } catch (...) {
    db.Rollback();
    throw;
  }
}

}  // namespace catalogue
