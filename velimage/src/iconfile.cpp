/*
 * Turns icon content, from a file or from memory, into one premultiplied ARGB image of exactly
 * size by size pixels. Both loaders merely open a read-only device and pass it to PickImage, which
 * chooses and scales; the result is null if the device won't open or no image decodes.
 */
#include "iconfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cstdlib>

namespace velimage {
namespace {

std::unique_ptr<QImage> PickImage(QIODevice* device, int size) {
  QImageReader reader(device, "ico");
  reader.setAutoDetectImageFormat(false);  // a bitmap named *.ico is no icon
  if (!reader.canRead()) return nullptr;
  QImage best;
  int bestDistance = 0;
  const int count = qMax(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    // Width and height differences are added: for size 32, a 48 x 48 and a 16 x 16 image both
    // score 32, so depth decides, and at equal depth the earlier one stays.
    const int distance = std::abs(image.width() - size) + std::abs(image.height() - size);
    const bool better = best.isNull() || distance < bestDistance ||
                        (distance == bestDistance && image.depth() > best.depth());
    if (better) {
      best = image;
      bestDistance = distance;
    }
  }
  if (best.isNull()) return nullptr;
  best = best.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (best.width() != size || best.height() != size)
    best = best.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return std::make_unique<QImage>(best);
}

}  // namespace

std::unique_ptr<QImage> LoadIconFile(const QString& path, int size) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  return PickImage(&file, size);
}

std::unique_ptr<QImage> LoadIconData(const QByteArray& data, int size) {
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  return PickImage(&buffer, size);
}

}  // namespace velimage
