#pragma once
// Pictures in the desktop's own formats (PNG, JPEG, WebP, and SVG where the image
// plugin for it is installed), decoded for the size they are drawn in: the one
// decoding path of the panels, the grid and the picture control.
//
// A raster file that is damaged, or larger than kMaxPictureSide pixels on a side or
// kMaxPicturePixels pixels in all (a decompression bomb), is refused before it is
// decoded: its header says its size. An SVG file is drawn straight at the size
// wanted, and refused when it is larger than kMaxVectorBytes. The decoder's own
// allocation limit stays in force too, so no file can take more memory than that.
#include <QImage>
#include <QSize>
#include <QString>

namespace tessel41 {

inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 40'000'000;
inline constexpr qint64 kMaxVectorBytes = qint64(8) << 20;

// Whether the name's extension, in any case, is one of .png, .jpg, .jpeg, .webp,
// .svg and .svgz.
bool IsImageFileName(const QString& name);
// Whether SVG files can be decoded here (the image plugin for them is installed).
bool CanDecodeVector();

// The size the file's header gives, when the file is one of those formats and
// within the limits above; an invalid size otherwise.
QSize AcceptedImageSize(const QString& hostPath);

// The picture at a host path scaled to fit `box` with its aspect kept, smoothly (a
// small one is enlarged), in a 32-bit format; null when the file is missing,
// damaged or refused.
QImage DecodeFittedImage(const QString& hostPath, QSize box);

}  // namespace tessel41
