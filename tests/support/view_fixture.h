#pragma once
// Real catalogues and picture files on the test's drive C: for the panel and view
// tests.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <vector>

#include "catalogue/daorecordset.h"
#include "catalogue/catalogue_fixture.h"
#include "platform/drivemap.h"

namespace vltest {

// An 8-bit bitmap file of one colour at a DOS path; returns the path.
inline QString WriteBitmap(const QString& dosPath, QRgb colour, QSize size = QSize(124, 156)) {
  const QString host = platform::DosToHostPath(dosPath);
  QDir().mkpath(QFileInfo(host).absolutePath());
  // Bottom-up rows of index 0, a two-entry colour table.
  const int w = size.width(), h = size.height(), stride = (w + 3) & ~3;
  const int offBits = 14 + 40 + 2 * 4;
  QByteArray bmp;
  auto put = [&bmp](quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.append(char((v >> (8 * i)) & 0xff));
  };
  bmp.append("BM");
  put(quint32(offBits + stride * h), 4);
  put(0, 4);
  put(quint32(offBits), 4);
  put(40, 4); put(quint32(w), 4); put(quint32(h), 4); put(1, 2); put(8, 2); put(0, 4);
  put(quint32(stride * h), 4); put(0, 4); put(0, 4); put(2, 4); put(0, 4);
  put(quint32(qBlue(colour) | qGreen(colour) << 8 | qRed(colour) << 16), 4);
  put(0, 4);
  bmp.append(QByteArray(stride * h, '\0'));
  QFile file(host);
  file.open(QIODevice::WriteOnly);
  file.write(bmp);
  return dosPath;
}

// A file that opens but holds no bitmap.
inline QString WriteJunk(const QString& dosPath) {
  const QString host = platform::DosToHostPath(dosPath);
  QDir().mkpath(QFileInfo(host).absolutePath());
  QFile file(host);
  file.open(QIODevice::WriteOnly);
  file.write("not a bitmap at all");
  return dosPath;
}

// Runs one statement on the catalogue file.
inline void Exec(const QString& sql) {
  CDaoDatabase db;
  db.Open(cattest::CataloguePath());
  db.Execute(sql);
}

}  // namespace vltest
