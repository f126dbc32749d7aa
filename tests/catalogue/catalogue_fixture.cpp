#include "catalogue_fixture.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "catalogue/catmsgbox.h"
#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "platform/drivemap.h"

namespace cattest {
namespace {
Answers* g_answers = nullptr;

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
}

void MakeUpdateFile(const std::vector<Row>& rows, bool loose) {
  const QString path = Prepare(QString::fromLatin1(kUpdateDbName));
  QString schema = catalogue::UpdateFileSchemaSql();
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
  if (db.Step(s)) v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  CDaoDatabase::Release(s);
  return v;
}

QStringList Rows(const QString& hostPath) {
  CDaoDatabase db;
  db.Open(hostPath);
  sqlite3_stmt* s = db.Prepare(QStringLiteral(
      "SELECT [Title] || '|' || [Publisher] || '|' || [Category] || '|' || [Installed] || '|' || "
      "[User Order] FROM [Execute] ORDER BY [Unique]"));
  QStringList out;
  while (db.Step(s))
    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  CDaoDatabase::Release(s);
  return out;
}

Answers::Answers() {
  g_answers = this;
  catalogue::SetMessageBoxFn([](UINT id, UINT type) {
    g_answers->shown.push_back(id);
    return type == catalogue::kMbYesNo ? g_answers->yesNo : IDOK;
  });
}

Answers::~Answers() {
  catalogue::SetMessageBoxFn(nullptr);
  g_answers = nullptr;
}

}  // namespace cattest
