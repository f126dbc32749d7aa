/*
 * Builds the catalogue database at a given path unless a file is already there, which is accepted
 * unopened. Schema and shipped script go into a neighbouring temporary file, renamed into place
 * only once complete, so a failed build leaves no half-made catalogue.
 */
#include "catalogue/defaultcatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "catalogue/daorecordset.h"
#include "catalogue/schema.h"

namespace catalogue {

QString DefaultCatalogueScript() {
  QFile file(QStringLiteral(":/vlplay/catalogue.sql"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool EnsureDefaultCatalogue(const QString& hostPath, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (QFileInfo(hostPath).isFile()) return true;
  if (QFileInfo::exists(hostPath)) return fail(QStringLiteral("%1 is not a file.").arg(hostPath));
  const QString script = DefaultCatalogueScript();
  if (script.isEmpty())
    return fail(QStringLiteral("The shipped catalogue is missing from the program."));
  const QFileInfo info(hostPath);
  if (!QDir().mkpath(info.absolutePath()))
    return fail(QStringLiteral("Could not make the folder %1.").arg(info.absolutePath()));
  const QString temp = hostPath + QStringLiteral(".new");
  // Leftovers of an interrupted build go first; SQLite could take a stale journal for the new
  // file's own.
  QFile::remove(temp);
  QFile::remove(temp + QStringLiteral("-journal"));
  try {
    CreateDatabaseFile(temp, CatalogueSchemaSql() + script);
  } catch (const CDaoException& e) {
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    return fail(QStringLiteral("Could not build the catalogue: %1").arg(e.m_strError));
  }
  // QFile::rename does not overwrite, so a catalogue that appeared at hostPath meanwhile is kept
  // and the call fails.
  if (!QFile::rename(temp, hostPath)) {
    QFile::remove(temp);
    return fail(QStringLiteral("Could not move the catalogue into place at %1.").arg(hostPath));
  }
  return true;
}

}  // namespace catalogue
