#pragma once
// Builds the shipped catalogue (C:\Velmora\Data\vlplay.mdb) on a machine that has
// none: the program's schema filled from res/catalogue.sql, which is built into
// the program as the resource ":/vlplay/catalogue.sql".
#include <QString>

namespace catalogue {

// The script of the shipped catalogue (empty when the resource is missing).
QString DefaultCatalogueScript();

// Makes the catalogue at hostPath when no file is there (a present catalogue is
// left alone). The file is built beside its place and renamed into it, so a failed
// or interrupted build leaves no catalogue behind. Returns true when a catalogue
// is there afterwards; otherwise false with the reason in *error.
bool EnsureDefaultCatalogue(const QString& hostPath, QString* error = nullptr);

}  // namespace catalogue
