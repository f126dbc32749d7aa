/*
 * MakeCatalogue drives the rest: it removes the old database file, creates a new one from the
 * schema, writes the pictures and fills the tables in one transaction. Rows name their pictures by
 * DOS path only, so the picture loop and the insert loop must build the same names. A statement
 * failing in Exec or a picture file that cannot be opened aborts the process.
 */
#pragma once
// The catalogue the view and start-up benchmarks run on: n programs with titles
// "Title 000000" up, eight 8-bit pictures shared round robin, the four categories.
#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "catalogue/recordsets.h"
#include "catalogue/schema.h"
#include "platform/drivemap.h"

namespace vlbench {

// Callers fill this by position, as in {n, 64, 80, false, 3}, so the order of the fields must
// stay; {n} alone takes the other defaults.
struct CatalogueShape {
  int programs = 0;
  int pictureWidth = 124;
  int pictureHeight = 156;
  bool spreadOverCategories = false;  // false: every program in category 0
  int notInstalledEvery = 0;          // every k-th program not installed; 0: all installed
};

inline void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// An 8-bit w x h picture at a DOS path.
inline void WritePicture(const QString& dos, int w, int h) {
  const QString host = platform::DosToHostPath(dos);
  QDir().mkpath(QFileInfo(host).absolutePath());
  // BMP rows are padded to multiples of 4 bytes: w = 125 gives 128. Pixels start after two headers
  // and the palette, at 14 + 40 + 1024 = 1078.
  const int stride = (w + 3) / 4 * 4, off = 14 + 40 + 4 * 256;
  QByteArray bmp;
  // Appends the low n bytes of v, lowest first as BMP requires: put(1078, 4) gives 36 04 00 00 in
  // hex.
  auto put = [&bmp](quint32 v, int n) {
    for (int i = 0; i < n; ++i) bmp.append(char((v >> (8 * i)) & 0xff));
  };
  bmp.append("BM");
  put(off + stride * h, 4); put(0, 4); put(off, 4);
  put(40, 4); put(w, 4); put(h, 4); put(1, 2); put(8, 2); put(0, 4); put(stride * h, 4);
  put(0, 4); put(0, 4); put(256, 4); put(0, 4);
  // Equal blue, green and red bytes make a grey palette.
  for (int i = 0; i < 256; ++i) put(quint32(i * 0x010101), 4);
  for (int i = 0; i < stride * h; ++i) bmp.append(char(i % 251));
  QFile file(host);
  if (!file.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(host));
    std::abort();
  }
  file.write(bmp);
}

// Writes the catalogue afresh at its DOS place on drive C:.
inline void MakeCatalogue(const CatalogueShape& shape) {
  const QString path = platform::DosToHostPath(QString::fromLatin1(kCatalogueDbName));
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  catalogue::CreateDatabaseFile(path, catalogue::CatalogueSchemaSql());
  for (int i = 0; i < 8; ++i)
    WritePicture(QStringLiteral("C:\\PICS\\P%1.bmp").arg(i), shape.pictureWidth, shape.pictureHeight);
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  Exec(db, "BEGIN");
  Exec(db, "INSERT INTO [Contents] VALUES (0,'Games',''),(1,'Learning',''),(2,'Family',''),"
           "(3,'Tools','')");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO [Execute] ([Title],[Publisher],[Category],[Installed],[Bitmap]) "
                     "VALUES (?,'Pub',?,?,?)",
                     -1, &s, nullptr);
  for (int i = 0; i < shape.programs; ++i) {
    const QByteArray title = QStringLiteral("Title %1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    const QByteArray bmp = QStringLiteral("C:\\PICS\\P%1.bmp").arg(i % 8).toUtf8();
    // sqlite3_reset keeps bindings while title and bmp die with each pass, so SQLite takes its own
    // copies.
    sqlite3_bind_text(s, 1, title.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, shape.spreadOverCategories ? i % 4 : 0);
    // With 3, programs 0, 3, 6 get 0; testing > 0 first avoids a modulo by zero.
    sqlite3_bind_int(s, 3, shape.notInstalledEvery > 0 && i % shape.notInstalledEvery == 0 ? 0 : 1);
    sqlite3_bind_text(s, 4, bmp.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  Exec(db, "UPDATE [Execute] SET [User Order] = [Unique]");
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace vlbench
