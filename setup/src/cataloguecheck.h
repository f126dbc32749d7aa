#pragma once
// Tells a usable catalogue file from a damaged one before the installer decides to
// leave it alone, and moves a damaged one out of the way without deleting it.
#include <QString>

namespace vlplay {

enum class CatalogueState {
  Missing,   // no file there
  Good,      // opens and holds [Execute], [Contents] and the view [PublisherSet]
  Damaged,   // not a database, or one without those tables: lay it out again
  Unusable,  // cannot be checked now (in use, unreadable): leave it as it is
};

struct CatalogueCheck {
  CatalogueState state = CatalogueState::Missing;
  QString reason;  // why it is damaged or unusable, in plain words
};

CatalogueCheck CheckCatalogue(const QString& hostPath);

// Renames the file to "<name>.damaged-<UTC timestamp>", with its journal companions
// beside it under the matching names, so that the database engine never applies an
// old journal to the file laid out in its place. Returns the new path, or empty with
// the reason in *error.
QString SetCatalogueAside(const QString& hostPath, QString* error);

}  // namespace vlplay
