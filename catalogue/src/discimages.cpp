/*
 * Keeps the ordered disc image paths of a title in a table of their own, made by the first write
 * of a non-empty list. Until then reads give an empty list. A write replaces the whole list in
 * several statements, so the caller holds the transaction that makes them one change.
 */
#include "catalogue/discimages.h"

#include <sqlite3.h>

#include "catalogue/daorecordset.h"
#include "platform/drivemap.h"

namespace catalogue {
namespace {

bool HasTable(CDaoDatabase& db) {
  sqlite3_stmt* s = db.Prepare(
      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Disc Images'"));
  bool found = false;
  try {
    found = db.Step(s);
  } catch (...) {
    CDaoDatabase::Release(s);
    throw;
  }
  CDaoDatabase::Release(s);
  return found;
}

}  // namespace

QStringList ReadDiscImages(CDaoDatabase& db, LONG unique) {
  QStringList images;
  if (!HasTable(db)) return images;
  sqlite3_stmt* s = db.Prepare(
      QStringLiteral("SELECT [Path] FROM [Disc Images] WHERE [Unique] = ? ORDER BY [Disc]"),
      {qlonglong(unique)});
  try {
    while (db.Step(s))
      images << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                  sqlite3_column_bytes(s, 0));
  } catch (...) {
    CDaoDatabase::Release(s);
    throw;
  }
  CDaoDatabase::Release(s);
  return images;
}

void WriteDiscImages(CDaoDatabase& db, LONG unique, const QStringList& images) {
  if (!HasTable(db)) {
    if (images.isEmpty()) return;
    db.Execute(QStringLiteral(
        "CREATE TABLE [Disc Images] ([Unique] INTEGER NOT NULL, [Disc] INTEGER NOT NULL, "
        "[Path] TEXT NOT NULL, PRIMARY KEY ([Unique], [Disc]))"));
  }
  // Old rows go first: new ones numbered from 1 would collide with them on the primary key.
  db.Execute(QStringLiteral("DELETE FROM [Disc Images] WHERE [Unique] = ?"), {qlonglong(unique)});
  int disc = 1;
  for (const QString& path : images) {
    // Blank paths use up no number: "a", " ", "b" are stored as discs 1 and 2.
    if (path.trimmed().isEmpty()) continue;
    db.Execute(QStringLiteral("INSERT INTO [Disc Images] ([Unique], [Disc], [Path]) VALUES (?, ?, ?)"),
               {qlonglong(unique), disc++, path.trimmed()});
  }
}

bool SameDiscImage(const QString& a, const QString& b) {
  if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
  const QString host = platform::DosToHostPath(a);
  // Without the empty test, two different paths that both map to nothing would count as equal.
  return !host.isEmpty() && host == platform::DosToHostPath(b);
}

// Puts the image first even when the list lacks it: B with A, B, C gives B, A, C.
QStringList WithDiscImageFirst(const QStringList& images, const QString& image) {
  QStringList result{image};
  for (const QString& other : images)
    if (!SameDiscImage(other, image)) result << other;
  return result;
}

}  // namespace catalogue
