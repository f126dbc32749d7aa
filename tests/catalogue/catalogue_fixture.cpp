/*
 * Builds fresh catalogue and update databases where the program's own path mapping puts them,
 * reads databases back as strings, and answers the catalogue code's questions during a test. Both
 * makers replace the file, create the schema and share one insert routine. The readers open their
 * own connection on each call, so they see what is stored in the file. The answering object
 * installs itself as the catalogue's UI for its lifetime and records what it was asked.
 */
#include "catalogue_fixture.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "platform/drivemap.h"

namespace cattest {
namespace {
// Deletes an earlier database at that path, so the schema is created in a new file.
QString Prepare(const QString& dos) {
  const QString path = platform::DosToHostPath(dos);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  return path;
}
}  // namespace

QString CataloguePath() { return platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName)); }
QString UpdatePath() { return platform::DosToHostPath(QString::fromLatin1(kUpdateDbName)); }

void InsertRows(CDaoDatabase& db, const std::vector<Row>& rows) {
  db.BeginTrans();
  for (const Row& r : rows) {
    db.Execute(
        QStringLiteral("INSERT INTO [Execute] ([Title], [Publisher], [Category], [Installed], "
                       "[Bitmap], [CD Title], [Install Program]) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {r.title, r.publisher, QVariant(qint64(r.category)), QVariant(qint64(r.installed)),
         r.bitmap, r.cdTitle, r.installProgram});
    // Must be read before the next insert on this connection. A userOrder of 0 takes this id: the
    // third row of a new table gets 3, while a given 7 stays 7.
    const qint64 id = sqlite3_last_insert_rowid(db.Handle());
    db.Execute(QStringLiteral("UPDATE [Execute] SET [User Order] = ? WHERE [Unique] = ?"),
               {QVariant(qint64(r.userOrder ? r.userOrder : id)), QVariant(id)});
  }
  db.CommitTrans();
}

void MakeCatalogue(const std::vector<Row>& rows) {
  const QString path = Prepare(QString::fromLatin1(kCatalogueDbName));
  catalogue::CreateDatabaseFile(path, catalogue::CatalogueSchemaSql());
  CDaoDatabase db;
  db.Open(path);
  for (int i = 0; i < 4; ++i)
    db.Execute(QStringLiteral("INSERT INTO [Contents] VALUES (?, ?, ?)"),
               {QVariant(qint64(i)), QStringLiteral("Cat %1").arg(i),
                QStringLiteral("C:\\PICS\\CAT%1.BMP").arg(i)});
  InsertRows(db, rows);
  // A catalogue written by the program carries the folded keys of its texts.
  db.Execute(QStringLiteral("UPDATE [Execute] SET [TitleKey] = vl_fold([Title]), "
                            "[PublisherKey] = vl_fold([Publisher])"));
}

void MakeUpdateFile(const std::vector<Row>& rows, bool loose) {
  const QString path = Prepare(QString::fromLatin1(kUpdateDbName));
  QString schema = catalogue::UpdateFileSchemaSql();
  // Drops the 255-character limits so that overlong texts can be stored; the pattern depends on
  // the schema's exact spacing.
  if (loose)
    schema.remove(QRegularExpression(QStringLiteral(R"( CHECK \(length\(\[[^\]]+\]\) <= 255\))")));
  catalogue::CreateDatabaseFile(path, schema);
  CDaoDatabase db;
  db.Open(path);
  InsertRows(db, rows);
}

QString QueryValue(const QString& hostPath, const QString& sql) {
  CDaoDatabase db;
  db.Open(hostPath);
  sqlite3_stmt* s = db.Prepare(sql);
  QString v;
  // No row and a NULL value both give a null string.
  if (db.Step(s)) v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  CDaoDatabase::Release(s);
  return v;
}

QStringList Rows(const QString& hostPath) {
  CDaoDatabase db;
  db.Open(hostPath);
  // In SQL a NULL operand makes the whole || chain NULL, so such a row comes back as a null
  // string.
  sqlite3_stmt* s = db.Prepare(QStringLiteral(
      "SELECT [Title] || '|' || [Publisher] || '|' || [Category] || '|' || [Installed] || '|' || "
      "[User Order] FROM [Execute] ORDER BY [Unique]"));
  QStringList out;
  while (db.Step(s))
    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  CDaoDatabase::Release(s);
  return out;
}

// The condition is pasted in as it stands and needs its own WHERE; an empty one selects all rows.
QStringList FullRows(const QString& hostPath, const QString& where) {
  CDaoDatabase db;
  db.Open(hostPath);
  sqlite3_stmt* s = db.Prepare(QStringLiteral("SELECT * FROM [Execute] %1 ORDER BY [Unique]").arg(where));
  QStringList out;
  while (db.Step(s)) {
    QStringList cols;
    for (int c = 0; c < sqlite3_column_count(s); ++c)
      cols << QString::fromUtf8(sqlite3_column_name(s, c)) + QLatin1Char('=') +
                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
    out << cols.join(u'|');
  }
  CDaoDatabase::Release(s);
  return out;
}

Answers::Answers() { previous = catalogue::SetUi(this); }

// Nested objects must end in reverse order, or a wrong UI is restored.
Answers::~Answers() { catalogue::SetUi(previous); }

int Answers::MessageBox(UINT id, UINT type) {
  shown.push_back(id);
  // Only the exact yes/no type gets yesNo.
  return type == catalogue::kMbYesNo ? yesNo : IDOK;
}

void Answers::BeginProgress(long total) {
  begun.push_back(total);
  steps = 0;
  cancelled = false;
}

void Answers::StepProgress() {
  ++steps;
  if (onStep) onStep();
  // With cancelAfter 3 the third step cancels; 0 never does.
  if (cancelAfter && steps == cancelAfter) cancelled = true;
}

}  // namespace cattest
