/*
 * Builds BMP and ICO files in memory, byte by byte, and measures colours in grabbed widgets, so
 * that the tests need no picture files of their own. Both builders share the header and palette
 * writers and fill their images with palette index 1, the slot that holds the requested colour.
 * The other slots are black or grey, so a strongly coloured pixel in a grab can only come from the
 * intended fill. Registration goes through the module path fixed at build time.
 */
#include "fixtures.h"

#include <QDataStream>
#include <QIODevice>
#include <QWidget>

#include "platform/classregistry.h"

namespace vitest {

QString ModulePath() { return QStringLiteral(VL_VELIMAGE_PATH); }

bool RegisterModule() { return platform::RegisterServer(ModulePath()) == platform::S_OK; }

namespace {

QDataStream& LittleEndian(QDataStream& s) {
  s.setByteOrder(QDataStream::LittleEndian);
  return s;
}

// An image size of 0 is valid for uncompressed data, and MakeBmp passes that.
void WriteInfoHeader(QDataStream& s, int width, int height, int bits, int colours, quint32 imageSize) {
  s << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(bits) << quint32(0)
    << quint32(imageSize) << qint32(0) << qint32(0) << quint32(colours) << quint32(0);
}

void WriteColour(QDataStream& s, QColor c) {
  s << quint8(c.blue()) << quint8(c.green()) << quint8(c.red()) << quint8(0);
}

}  // namespace

QByteArray MakeBmp(int width, int height, QColor colour) {
  // Rows are padded to a multiple of 4 bytes: a width of 10 gives a stride of 12.
  const int stride = (width + 3) & ~3;
  const quint32 offset = 14 + 40 + 256 * 4;
  const quint32 size = offset + quint32(stride * height);
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  LittleEndian(s);
  s << quint16(0x4D42) << quint32(size) << quint16(0) << quint16(0) << quint32(offset);
  WriteInfoHeader(s, width, height, 8, 256, 0);
  WriteColour(s, Qt::black);
  WriteColour(s, colour);
  for (int i = 2; i < 256; ++i) WriteColour(s, QColor(i, i, i));
  // Padding bytes are 1 as well, which readers ignore. All rows are equal, so bottom-up order does
  // not matter.
  const QByteArray row(stride, '\1');
  for (int y = 0; y < height; ++y) s.writeRawData(row.constData(), stride);
  return out;
}

QByteArray MakeIco(const std::vector<IconImage>& images) {
  // Each image: 4 bits per pixel, all pixels index 1, an all-opaque AND mask.
  std::vector<QByteArray> blobs;
  for (const auto& img : images) {
    const int n = img.size;
    // Both strides round up to 32 bits: for n = 16 they are 8 and 4 bytes, for n = 48 they are 24
    // and 8.
    const int xorStride = ((n * 4 + 31) / 32) * 4;
    const int andStride = ((n + 31) / 32) * 4;
    QByteArray blob;
    QDataStream s(&blob, QIODevice::WriteOnly);
    LittleEndian(s);
    // The height is doubled because an icon's header counts the colour rows and the mask rows
    // together.
    WriteInfoHeader(s, n, n * 2, 4, 16, quint32((xorStride + andStride) * n));
    WriteColour(s, Qt::black);
    WriteColour(s, img.colour);
    for (int i = 2; i < 16; ++i) WriteColour(s, QColor(i * 16, i * 16, i * 16));
    QByteArray xorRow(xorStride, '\0');
    // Two pixels share a byte, the left one in the high half, so a full pair gives 0x11.
    for (int x = 0; x < n; ++x) xorRow[x / 2] = char(xorRow[x / 2] | (x % 2 ? 0x01 : 0x10));
    for (int y = 0; y < n; ++y) s.writeRawData(xorRow.constData(), xorStride);
    const QByteArray andRow(andStride, '\0');
    for (int y = 0; y < n; ++y) s.writeRawData(andRow.constData(), andStride);
    blobs.push_back(blob);
  }
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  LittleEndian(s);
  s << quint16(0) << quint16(1) << quint16(images.size());
  // Image data starts after the directory: with two images at 6 + 32 = 38. A 16 x 16 blob takes 40
  // + 64 + 192 = 296 bytes, which puts the second at 334.
  quint32 offset = 6 + 16 * quint32(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int n = images[i].size;
    s << quint8(n) << quint8(n) << quint8(16) << quint8(0) << quint16(1) << quint16(4)
      << quint32(blobs[i].size()) << quint32(offset);
    offset += quint32(blobs[i].size());
  }
  for (const auto& b : blobs) s.writeRawData(b.constData(), int(b.size()));
  return out;
}

QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int CountColour(const QImage& image, const QRect& rect, QColor colour) {
  int n = 0;
  // Clipping keeps pixel() inside the image; a rect wholly outside counts 0.
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (QColor(image.pixel(x, y)) == colour) ++n;
  return n;
}

bool AllColour(const QImage& image, const QRect& rect, QColor colour) {
  // Without the first test an empty rect would pass as 0 == 0.
  return !rect.isEmpty() && image.rect().contains(rect) &&
         CountColour(image, rect, colour) == rect.width() * rect.height();
}

QRect BoundsOfColour(const QImage& image, QColor colour) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)) == colour) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace vitest
