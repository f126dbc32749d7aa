#include "cataloguecheck.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalogue/daorecordset.h"

namespace vlplay {
namespace {

// The engine's companions of a database file, renamed together with it.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

struct Needed {
  const char* name;
  const char* type;
};
const Needed kNeeded[] = {{"Execute", "table"}, {"Contents", "table"}, {"PublisherSet", "view"}};

// Damaged means the file itself is bad; anything else (busy, locked, unreadable, out
// of memory) says nothing about the file and must not move it.
CatalogueState StateOfError(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_EMPTY:
      return CatalogueState::Damaged;
    default:
      return CatalogueState::Unusable;
  }
}

class Connection {
 public:
  ~Connection() { sqlite3_close(m_db); }
  int Open(const QString& hostPath) {
    CDaoDatabase::ConfigureEngine();
    // Read-write without create: a hot journal left by an interrupted write is
    // rolled back as the program itself would do on opening.
    const int rc = sqlite3_open_v2(QFile::encodeName(hostPath).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (m_db) {
      sqlite3_extended_result_codes(m_db, 1);
      sqlite3_busy_timeout(m_db, 2000);
    }
    return rc;
  }
  QString Message(int rc) const {
    return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
  }
  // Runs a query to its end; each row's first two columns go to row.
  template <typename Row>
  int Query(const char* sql, Row row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW)
        row(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace

CatalogueCheck CheckCatalogue(const QString& hostPath) {
  const QFileInfo info(hostPath);
  if (!info.exists() && !info.isSymLink()) return {CatalogueState::Missing, {}};
  if (!info.isFile()) return {CatalogueState::Unusable, QStringLiteral("it is not a file")};
  if (info.size() == 0) return {CatalogueState::Damaged, QStringLiteral("the file is empty")};

  Connection db;
  int rc = db.Open(hostPath);
  if (rc != SQLITE_OK) return {StateOfError(rc), db.Message(rc)};

  QStringList tables, views;
  rc = db.Query("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view')",
                [&](const QString& name, const QString& type) {
                  (type == QLatin1String("view") ? views : tables) << name.toLower();
                });
  if (rc != SQLITE_OK) return {StateOfError(rc), db.Message(rc)};
  for (const Needed& n : kNeeded) {
    const QStringList& have = QLatin1String(n.type) == QLatin1String("view") ? views : tables;
    if (!have.contains(QString::fromLatin1(n.name).toLower()))
      return {CatalogueState::Damaged,
              QStringLiteral("it holds no %1 [%2]").arg(QLatin1String(n.type), QLatin1String(n.name))};
  }
  // Reading every row of each tells a damaged page of them as well.
  for (const Needed& n : kNeeded) {
    const QByteArray sql = QByteArray("SELECT count(*), NULL FROM [") + n.name + "]";
    rc = db.Query(sql.constData(), [](const QString&, const QString&) {});
    if (rc != SQLITE_OK) return {StateOfError(rc), db.Message(rc)};
  }
  return {CatalogueState::Good, {}};
}

QString SetCatalogueAside(const QString& hostPath, QString* error) {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  QString aside = hostPath + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = hostPath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  // rename(2) rather than QFile::rename, which falls back to copy-and-delete.
  if (std::rename(QFile::encodeName(hostPath).constData(), QFile::encodeName(aside).constData()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return QString();
  }
  const auto move = [](const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
  };
  QStringList moved;
  for (const char* suffix : kCompanions) {
    const QString from = hostPath + QLatin1String(suffix);
    if (!QFileInfo::exists(from)) continue;
    if (!move(from, aside + QLatin1String(suffix))) {
      if (error)
        *error = QStringLiteral("%1 could not be moved beside it: %2")
                     .arg(from, QString::fromLocal8Bit(std::strerror(errno)));
      // A journal parted from its database would be applied to the wrong file:
      // everything goes back to where it was.
      for (const QString& back : std::as_const(moved)) move(aside + back, hostPath + back);
      move(aside, hostPath);
      return QString();
    }
    moved << QLatin1String(suffix);
  }
  return aside;
}

}  // namespace vlplay
