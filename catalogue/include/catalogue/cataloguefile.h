#pragma once
// Checking the catalogue file and keeping good copies of it. The copies lie next to
// the catalogue as <file>.1 (newest) to <file>.3 (oldest); a damaged catalogue that
// is replaced by a copy is kept aside as <file>.damaged (then .damaged.2, ...),
// never deleted.
#include <QString>

class CDaoDatabase;

namespace catalogue {

constexpr int kGoodCopies = 3;

// SQLite's quick check of the open database: "ok", or the first problem found (an
// error while checking counts as a problem).
QString CheckDatabase(CDaoDatabase& db);

// True for an engine result code that says the file is damaged or no database.
bool IsDamageCode(int code);

// The path of good copy n (1 = newest) of the catalogue at hostPath.
QString GoodCopyPath(const QString& hostPath, int n);

// Takes a copy of the open database (the engine's backup, consistent while the
// database is open) and makes it copy 1, the older ones moving down by one and the
// oldest dropping out. False when the copy could not be made; the older copies are
// then as they were.
bool KeepGoodCopy(CDaoDatabase& db, const QString& hostPath);

// The newest copy that opens and checks out, or empty when there is none.
QString NewestGoodCopy(const QString& hostPath);

// Puts the damaged catalogue at hostPath (with its journal) aside under a free
// name and a copy of `copy` in its place. Returns the name the damaged file has
// now, or empty when nothing could be done (then the damaged file is where it was).
QString RestoreGoodCopy(const QString& hostPath, const QString& copy);

}  // namespace catalogue
