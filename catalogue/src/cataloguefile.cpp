#include "catalogue/cataloguefile.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "catalogue/daorecordset.h"

namespace catalogue {

QString CheckDatabase(CDaoDatabase& db) {
  try {
    sqlite3_stmt* s = db.Prepare(QStringLiteral("PRAGMA quick_check"));
    QString result;
    try {
      if (db.Step(s))
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    } catch (...) {
      CDaoDatabase::Release(s);
      throw;
    }
    CDaoDatabase::Release(s);
    return result.isEmpty() ? QStringLiteral("no result") : result;
  } catch (const CDaoException& e) {
    return e.m_strError.isEmpty() ? QStringLiteral("check failed") : e.m_strError;
  }
}

bool IsDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString GoodCopyPath(const QString& hostPath, int n) {
  return hostPath + QLatin1Char('.') + QString::number(n);
}

namespace {

// Copies the main database of `from` into a new file at `to` with the backup API.
bool BackupTo(sqlite3* from, const QString& to) {
  QFile::remove(to);
  QFile::remove(to + QStringLiteral("-journal"));
  sqlite3* dest = nullptr;
  int rc = sqlite3_open_v2(to.toUtf8().constData(), &dest,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  bool ok = false;
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", from, "main");
    if (b) {
      rc = sqlite3_backup_step(b, -1);
      ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
    }
  }
  ok = sqlite3_close(dest) == SQLITE_OK && ok;
  if (!ok) QFile::remove(to);
  return ok;
}

}  // namespace

bool KeepGoodCopy(CDaoDatabase& db, const QString& hostPath) {
  if (!db.IsOpen() || hostPath.isEmpty()) return false;
  // Nothing written since the newest copy was taken: it already holds this catalogue,
  // and copying it again would only push an older, different copy out.
  const QFileInfo catalogue(hostPath), newest(GoodCopyPath(hostPath, 1));
  if (newest.isFile() && newest.size() == catalogue.size() &&
      catalogue.lastModified() < newest.lastModified() &&
      !QFileInfo::exists(hostPath + QStringLiteral("-journal")))
    return true;
  const QString fresh = hostPath + QStringLiteral(".new");
  if (!BackupTo(db.Handle(), fresh)) return false;
  QFile::remove(GoodCopyPath(hostPath, kGoodCopies));
  for (int n = kGoodCopies - 1; n >= 1; --n) {
    const QString from = GoodCopyPath(hostPath, n);
    if (QFileInfo::exists(from)) QFile::rename(from, GoodCopyPath(hostPath, n + 1));
  }
  if (!QFile::rename(fresh, GoodCopyPath(hostPath, 1))) {
    QFile::remove(fresh);
    return false;
  }
  return true;
}

QString NewestGoodCopy(const QString& hostPath) {
  for (int n = 1; n <= kGoodCopies; ++n) {
    const QString copy = GoodCopyPath(hostPath, n);
    if (!QFileInfo(copy).isFile()) continue;
    try {
      CDaoDatabase db;
      db.Open(copy);
      if (CheckDatabase(db) == QLatin1String("ok")) return copy;
    } catch (const CDaoException&) {
    }
  }
  return QString();
}

QString RestoreGoodCopy(const QString& hostPath, const QString& copy) {
  const QString restored = hostPath + QStringLiteral(".restore");
  QFile::remove(restored);
  if (!QFile::copy(copy, restored)) return QString();
  QString aside = hostPath + QStringLiteral(".damaged");
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-journal"));
       ++n)
    aside = hostPath + QStringLiteral(".damaged.") + QString::number(n);
  if (QFileInfo::exists(hostPath) && !QFile::rename(hostPath, aside)) {
    QFile::remove(restored);
    return QString();
  }
  // A journal belongs to the damaged file: it goes aside with it, and must never be
  // applied to the copy.
  const QString journal = hostPath + QStringLiteral("-journal");
  if (QFileInfo::exists(journal) && !QFile::rename(journal, aside + QStringLiteral("-journal"))) {
    QFile::rename(aside, hostPath);
    QFile::remove(restored);
    return QString();
  }
  if (!QFile::rename(restored, hostPath)) {
    QFile::rename(aside + QStringLiteral("-journal"), journal);
    QFile::rename(aside, hostPath);
    QFile::remove(restored);
    return QString();
  }
  return aside;
}

}  // namespace catalogue
