#pragma once
// Picture files and registration for the picture-control tests.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

class QWidget;

namespace vitest {

// The module under test, as built.
QString ModulePath();
// Registers the module from where it was built into this test's own registry.
bool RegisterModule();

// An 8-bit BMP file of width x height filled with one colour (palette entry 1).
QByteArray MakeBmp(int width, int height, QColor colour);

// An icon file with one 16-colour image per size, each filled with its colour.
struct IconImage {
  int size;
  QColor colour;
};
QByteArray MakeIco(const std::vector<IconImage>& images);

// The widget as it is shown.
QImage Grab(QWidget* w);

// Number of pixels of that colour inside rect of image, and whether every pixel of
// rect has it.
int CountColour(const QImage& image, const QRect& rect, QColor colour);
bool AllColour(const QImage& image, const QRect& rect, QColor colour);
// Smallest rectangle holding every pixel of that colour (null when none).
QRect BoundsOfColour(const QImage& image, QColor colour);

}  // namespace vitest
