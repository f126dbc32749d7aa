#pragma once
// Checking the catalogue file and keeping good copies of it. The copies lie next to
// the catalogue as <file>.1 (newest) to <file>.3 (oldest); a damaged catalogue that
// is replaced by a copy is kept aside as <file>.damaged (then .damaged.2, ...),
// never deleted.
#include <QString>
#include <functional>
#include <mutex>
#include <thread>

class CDaoDatabase;
class QObject;
struct sqlite3;

namespace catalogue {

constexpr int kGoodCopies = 3;

// How far a check looks. The quick one reads every page and its structure; only the
// full one also finds an index that no longer matches its table (a row missing from
// it), which damage inside the pages' contents leaves.
enum class CheckDepth { Quick, Full };

// The engine's check of the open database: "ok", or the first problem found (an
// error while checking counts as a problem).
QString CheckDatabase(CDaoDatabase& db, CheckDepth depth = CheckDepth::Full);

// True for an engine result code that says the file is damaged or no database.
bool IsDamageCode(int code);
// Whether an engine result code says that a write found no room on the disk.
bool IsDiskFullCode(int code);

// The path of good copy n (1 = newest) of the catalogue at hostPath.
QString GoodCopyPath(const QString& hostPath, int n);

// Takes a copy of the open database (the engine's backup, consistent while the
// database is open) and makes it copy 1, the older ones moving down by one and the
// oldest dropping out. False when the copy could not be made; the older copies are
// then as they were.
bool KeepGoodCopy(CDaoDatabase& db, const QString& hostPath);
bool KeepGoodCopy(sqlite3* db, const QString& hostPath);

// The newest copy that opens and passes the full check, or empty when there is none.
QString NewestGoodCopy(const QString& hostPath);

// Puts the damaged catalogue at hostPath (with its journal) aside under a free
// name and a copy of `copy` in its place. Returns the name the damaged file has
// now, or empty when nothing could be done (then the damaged file is where it was).
QString RestoreGoodCopy(const QString& hostPath, const QString& copy);

// The full check of the catalogue file at hostPath and, when it passes and keepCopy
// is set, the good copy, made on a thread of its own over a read-only connection of its
// own, so that the window can come up meanwhile. The caller holds every write to
// the file until the result is taken. When the result is known, `done` is posted to
// `context`, which must outlive this object.
class CBackgroundCheck {
 public:
  CBackgroundCheck(QString hostPath, bool keepCopy, QObject* context, std::function<void()> done);
  // Stops a check under way (its result is not wanted any more: a copy being made
  // is dropped, the older copies stay) and waits for the thread.
  ~CBackgroundCheck();
  CBackgroundCheck(const CBackgroundCheck&) = delete;
  CBackgroundCheck& operator=(const CBackgroundCheck&) = delete;

  // Waits until the result is known: "ok", or the first problem found.
  QString Wait();

 private:
  void Run(const QString& hostPath, bool keepCopy);

  QString m_result;
  std::mutex m_mutex;     // guards the two below
  sqlite3* m_db = nullptr;  // the thread's connection while it works
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace catalogue
