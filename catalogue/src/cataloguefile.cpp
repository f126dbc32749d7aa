/*
 * Checks a catalogue database for damage, keeps a numbered row of copies beside it, newest first,
 * and puts one back in place of a damaged file. A check answers with text in which only "ok" means
 * good. The background check does the checking and the copying on a thread and connection of its
 * own. Its stop flag and connection are shared under a mutex, while its result may be read only
 * after the thread is joined.
 */
#include "catalogue/cataloguefile.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include "catalogue/daorecordset.h"

namespace catalogue {

namespace {

const char* CheckStatement(CheckDepth depth) {
  return depth == CheckDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
}

}  // namespace

// Reads only the first row, since a sound database gives the single row "ok" and a damaged one its
// first problem. A CDaoException becomes text too, so callers need only compare with "ok".
QString CheckDatabase(CDaoDatabase& db, CheckDepth depth) {
  try {
    sqlite3_stmt* s = db.Prepare(QString::fromLatin1(CheckStatement(depth)));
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
  // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsDiskFullCode(int code) { return (code & 0xff) == SQLITE_FULL; }

QString GoodCopyPath(const QString& hostPath, int n) {
  return hostPath + QLatin1Char('.') + QString::number(n);
}

namespace {

// Copies the main database of `from` into a new file at `to` with the backup API.
bool BackupTo(sqlite3* from, const QString& to) {
  QFile::remove(to);
  // SQLite would take a journal left under this name for the new file's own and could roll it back
  // into the copy.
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
  // The close comes first in the condition so that it runs after a failure too; a failed open can
  // still leave a handle.
  ok = sqlite3_close(dest) == SQLITE_OK && ok;
  if (!ok) QFile::remove(to);
  return ok;
}

}  // namespace

bool KeepGoodCopy(CDaoDatabase& db, const QString& hostPath) {
  if (!db.IsOpen()) return false;
  return KeepGoodCopy(db.Handle(), hostPath);
}

// Does not check the database itself: the caller must have had "ok" from it first, or a damaged
// copy pushes out a good one.
bool KeepGoodCopy(sqlite3* db, const QString& hostPath) {
  if (!db || hostPath.isEmpty()) return false;
  // Nothing written since the newest copy was taken: it already holds this catalogue,
  // and copying it again would only push an older, different copy out.
  const QFileInfo catalogue(hostPath), newest(GoodCopyPath(hostPath, 1));
  if (newest.isFile() && newest.size() == catalogue.size() &&
      catalogue.lastModified() < newest.lastModified() &&
      !QFileInfo::exists(hostPath + QStringLiteral("-journal")))
    return true;
  const QString fresh = hostPath + QStringLiteral(".new");
  // The copy is made under a name of its own, so a failure here leaves the existing copies as they
  // were.
  if (!BackupTo(db, fresh)) return false;
  QFile::remove(GoodCopyPath(hostPath, kGoodCopies));
  // Runs from the oldest down because QFile::rename does not overwrite: with three copies, .3 is
  // removed, .2 becomes .3, then .1 becomes .2.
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

// Each copy is opened and checked again before it is offered; a missing, unreadable or damaged one
// gives way to the next older. The result is null when none passes.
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

// Copies first, then swaps by renaming, so a failed copy leaves the damaged file where it was.
// Returns the name for the file set aside, or a null string on failure, after undoing the renames
// already made.
QString RestoreGoodCopy(const QString& hostPath, const QString& copy) {
  const QString restored = hostPath + QStringLiteral(".restore");
  QFile::remove(restored);
  if (!QFile::copy(copy, restored)) return QString();
  QString aside = hostPath + QStringLiteral(".damaged");
  // Earlier damaged files are kept: the names tried are .damaged, .damaged.2, .damaged.3 and so
  // on, until neither the file nor its journal exists.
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

namespace {

// The first row of the full check on a raw connection, as CheckDatabase gives it.
QString FullCheck(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, CheckStatement(CheckDepth::Full), -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    return error.isEmpty() ? QStringLiteral("check failed") : error;
  }
  QString result;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW)
    result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  else if (rc != SQLITE_DONE)
    result = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(s);
  return result.isEmpty() ? QStringLiteral("no result") : result;
}

sqlite3* OpenReadOnly(const QString& hostPath, QString* error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(hostPath.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
    // SQLite usually gives a handle even when the open fails, and it must be closed; closing null
    // does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // A writer of another process may hold the file for a moment.
  sqlite3_busy_timeout(db, 5000);
  return db;
}

}  // namespace

CBackgroundCheck::CBackgroundCheck(QString hostPath, bool keepCopy, QObject* context,
                                   std::function<void()> done) {
  m_thread = std::thread([this, hostPath = std::move(hostPath), keepCopy, context,
                          done = std::move(done)]() mutable {
    Run(hostPath, keepCopy);
    // The owner ends this object (and with it the thread) before the context.
    if (context && done) QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
  });
}

void CBackgroundCheck::Run(const QString& hostPath, bool keepCopy) {
  QString error;
  sqlite3* db = OpenReadOnly(hostPath, &error);
  if (!db) {
    m_result = error;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A stop set before the connection was published had nothing to interrupt, so it must be
    // noticed here.
    if (m_stop) {
      sqlite3_close(db);
      m_result = QStringLiteral("check stopped");
      return;
    }
    m_db = db;
  }
  m_result = FullCheck(db);
  bool stop = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An interrupt that arrives when no statement is running has no effect, so the flag is read
    // again before the copy is begun.
    stop = m_stop;
  }
  if (keepCopy && !stop && m_result == QLatin1String("ok")) KeepGoodCopy(db, hostPath);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Withdrawn under the lock before closing, so that the destructor cannot interrupt a closed
    // connection.
    m_db = nullptr;
  }
  sqlite3_close(db);
}

CBackgroundCheck::~CBackgroundCheck() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    if (m_db) sqlite3_interrupt(m_db);
  }
  // Joined outside the lock, because Run needs the mutex to finish.
  if (m_thread.joinable()) m_thread.join();
}

// The join makes the thread's write to the result visible here; a later call finds nothing to join
// and returns the same text.
QString CBackgroundCheck::Wait() {
  if (m_thread.joinable()) m_thread.join();
  return m_result;
}

}  // namespace catalogue
