#pragma once
// The images of an icon file (.ico) whose entries are device-independent bitmaps,
// decoded here: the program's own icons, the icon groups of Windows programs and
// most .ico files. The toolkit's reader is an image plugin whose loading costs
// more than the decoding of a small icon.
#include <QByteArray>
#include <QImage>
#include <QList>

namespace vlplay {

// The largest width and height decoded here; larger entries go to the toolkit.
inline constexpr int kMaxDibIconSide = 256;

// Every image of the icon file in ico, each ARGB32: an uncompressed DIB entry of
// 1, 4, 8, 24 or 32 bits a pixel with its AND mask (transparent where a mask bit
// is set; a 32-bit entry with any alpha takes its alpha instead). Empty when the
// file is not an icon file, an entry is of another kind (PNG, compressed, larger
// than kMaxDibIconSide) or does not lie whole inside the file: the caller then
// leaves the file to the toolkit's reader.
QList<QImage> DecodeDibIconFile(const QByteArray& ico);

}  // namespace vlplay
