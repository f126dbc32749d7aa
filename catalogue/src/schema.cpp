#include "catalogue/schema.h"

#include <sqlite3.h>

#include <QFileInfo>

#include "catalogue/daorecordset.h"

namespace catalogue {
namespace {

QString ExecuteTableSql() {
  // [Unique] is the row id, so the database assigns it and a row's bookmark is it.
  const char* const text[] = {
      "Publisher",        "Title",           "Bitmap",        "Exec Path",     "CD Title",
      "Command Line",     "DOS Config",      "DOS Exec",      "CD Check Path", "Working Directory",
      "Install Location", "Install Program", "Install Readme"};
  auto t = [](const char* name) {
    return QStringLiteral(
               "  [%1] TEXT COLLATE NOCASE NOT NULL DEFAULT '' CHECK (length([%1]) <= 255)")
        .arg(QLatin1String(name));
  };
  auto n = [](const char* name) {
    return QStringLiteral("  [%1] INTEGER NOT NULL DEFAULT 0").arg(QLatin1String(name));
  };
  QStringList cols;
  cols << QStringLiteral("  [Unique] INTEGER PRIMARY KEY AUTOINCREMENT");
  cols << n("Category");
  for (const char* c : text) {
    cols << t(c);
    if (QLatin1String(c) == QLatin1String("CD Title")) {
      cols << n("Installed");
    } else if (QLatin1String(c) == QLatin1String("Command Line")) {
      cols << n("User Order");
    } else if (QLatin1String(c) == QLatin1String("CD Check Path")) {
      cols << n("CD Autodetect") << n("Default Start");
    } else if (QLatin1String(c) == QLatin1String("Working Directory")) {
      cols << n("DOS Game");
    }
  }
  cols << n("Install Media");
  return QStringLiteral(
             "CREATE TABLE [Execute] (\n%1\n);\n"
             "CREATE INDEX [Execute Title] ON [Execute] ([Title], [Publisher]);\n"
             "CREATE INDEX [Execute Category] ON [Execute] ([Category], [User Order]);\n")
      .arg(cols.join(QStringLiteral(",\n")));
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
             "CREATE VIEW [PublisherSet] AS\n"
             "  SELECT DISTINCT [Publisher] FROM [Execute]\n"
             "  WHERE [Install Program] <> '' ORDER BY [Publisher];\n");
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
  ExecuteScript(d, QStringLiteral("BEGIN;\n") + script + QStringLiteral("\nCOMMIT;"));
}

}  // namespace catalogue
