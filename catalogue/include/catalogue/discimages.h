#pragma once
// A title's disc images: the ISO or CUE/BIN files that stand in for its CD, disc 1
// first. They live in a table of the catalogue file of their own, [Disc Images]
// ([Unique], [Disc], [Path]: a DOS path), beside [Execute]: the update merge and
// the columns of a program row know nothing of it, and a catalogue without the
// table simply has no images. The table is made by the first write.
#include <QString>
#include <QStringList>

#include "platform/win32.h"

class CDaoDatabase;

namespace catalogue {

// The images of a title, disc 1 first; empty when it has none or the catalogue has
// no table yet. Throws CDaoException when the table cannot be read.
QStringList ReadDiscImages(CDaoDatabase& db, LONG unique);
// Replaces the images of a title (an empty list removes them). Makes the table only
// when there is something to store. Throws CDaoException on a failed write; the
// caller holds the transaction.
void WriteDiscImages(CDaoDatabase& db, LONG unique, const QStringList& images);

// Whether two DOS paths name the same image: the same text but for case, or the same
// file of this computer.
bool SameDiscImage(const QString& a, const QString& b);
// The images with image as disc 1: moved there when the list has it, put in front
// otherwise; the others keep their order behind it. The image that proved to be the
// title's disc is the one tried first on the next start.
QStringList WithDiscImageFirst(const QStringList& images, const QString& image);

}  // namespace catalogue
