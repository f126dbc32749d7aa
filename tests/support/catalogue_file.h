#pragma once
// The program's catalogue file read from outside, as another reader (sqlite3, say)
// would while the program runs. Header only: link SQLite where it is included.
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>
#include <sqlite3.h>
#include <vector>

#include "platform/drivemap.h"

namespace vltest {

// The rows of a query on the catalogue file, opened read-only; nullopt when it cannot
// be read.
inline std::optional<std::vector<QStringList>> ReadCatalogue(const QString& sql) {
  const QString file = platform::DosToHostPath(QStringLiteral("C:\\Velmora\\Data\\vlplay.mdb"));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  std::optional<std::vector<QStringList>> rows;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
    rows.emplace();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      QStringList row;
      for (int i = 0; i < sqlite3_column_count(st); ++i)
        row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      rows->push_back(row);
    }
    if (rc != SQLITE_DONE) rows.reset();
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

}  // namespace vltest
