#pragma once
// Pictures made for a television: a title's PNG, JPEG, WebP or SVG picture of any
// size, decoded once at the size it is drawn in device pixels (the screen scale
// included) and drawn from its own pixels, smoothly and in full colour, beside the
// catalogue's own 8-bit bitmaps. A picture that is one size of an icon theme's icon
// (a desktop entry's Icon) is taken from the theme at the size drawn: its SVG
// picture when there is one, else the smallest that is large enough.
//
// Decoding and its limits against damaged files and decompression bombs:
// tessel41/fittedimage.h.
#include <QImage>
#include <QRect>
#include <QString>

#include "platform/win32.h"
#include "tessel41/fittedimage.h"

class CVlplayDoc;
class QPainter;

namespace vlplay {

using tessel41::kMaxPictureSide;
using tessel41::kMaxPicturePixels;

// Whether the path names such a picture: its file's extension, in any case, is
// .png, .jpg, .jpeg, .webp, .svg or .svgz.
bool IsImagePicturePath(const QString& path);

// The picture at a DOS path, scaled to fit `box` (device pixels) with its aspect
// kept, smoothly; a small one is enlarged; a theme icon's picture is first looked
// up again for the box's smaller side. A null image when the file is missing,
// damaged or refused. The last pictures loaded are kept (by file,
// size and modification time) so a page shown again is not decoded again.
QImage LoadFittedPicture(const QString& dosPath, QSize box);

// The host file LoadFittedPicture decodes for the DOS path at that box: the theme's
// best picture of the icon for a theme icon's file, else the file itself (empty
// when the path does not map to one).
QString PictureFileForBox(const QString& dosPath, QSize box);

// Empties the pictures and theme look-ups kept (a benchmark's first view).
void ForgetPictures();

// Draws a picture loaded for rect at the painter's scale: centred in rect, one
// image pixel to one device pixel.
void DrawFittedPicture(QPainter& painter, const QRect& rect, const QImage& image);

// How many device pixels one of the painter's pixels covers: the screen's scale,
// also when a widget is drawn into an image of another scale.
qreal DeviceScale(const QPainter& painter);

// The device pixels a rectangle of the widget's coordinates covers on its screen.
QSize DevicePixels(const QRect& rect, qreal devicePixelRatio);

// Whether a file given by the desktop (a drop) is a picture a title can take: a
// PNG, JPEG, WebP, SVG or BMP file whose header the image readers accept, within
// the limits above.
bool IsPictureFile(const QString& hostPath);
// Makes the picture of the title at that position of the current category a copy
// of the file, kept under Playmoor's data folder (C:\VELMORA\PICTURES), so that the
// title keeps it when the original moves. FALSE when the file is refused or the
// copy or the catalogue cannot be written.
BOOL SetProgramPictureFromFile(CVlplayDoc& doc, int index, const QString& hostPath);

}  // namespace vlplay
