#include "tessel41/fittedimage.h"

#include <QFileInfo>
#include <QImageReader>

namespace tessel41 {
namespace {

bool IsVectorName(const QString& name) {
  const QString lower = name.toLower();
  return lower.endsWith(QLatin1String(".svg")) || lower.endsWith(QLatin1String(".svgz"));
}

}  // namespace

bool IsImageFileName(const QString& name) {
  const QString lower = name.toLower();
  for (const char* ext : {".png", ".jpg", ".jpeg", ".webp", ".svg", ".svgz"})
    if (lower.endsWith(QLatin1String(ext))) return true;
  return false;
}

bool CanDecodeVector() {
  static const bool can = QImageReader::supportedImageFormats().contains("svg");
  return can;
}

QSize AcceptedImageSize(const QString& hostPath) {
  const QFileInfo info(hostPath);
  if (hostPath.isEmpty() || !IsImageFileName(hostPath) || !info.isFile()) return {};
  const bool vector = IsVectorName(hostPath);
  if (vector && (!CanDecodeVector() || info.size() > kMaxVectorBytes)) return {};
  // The decoder never takes more than this, whatever a file claims.
  QImageReader::setAllocationLimit(256);
  QImageReader reader(hostPath);
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid() || size.isEmpty()) return {};
  // A drawing has no pixels of its own: it is drawn at the size wanted.
  if (vector) return size;
  if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
      qint64(size.width()) * size.height() > kMaxPicturePixels)
    return {};
  return size;
}

QImage DecodeFittedImage(const QString& hostPath, QSize box) {
  if (box.isEmpty()) return {};
  const QSize size = AcceptedImageSize(hostPath);
  if (!size.isValid()) return {};
  QImageReader reader(hostPath);
  reader.setAutoTransform(true);
  const QSize fitted = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  if (IsVectorName(hostPath)) reader.setScaledSize(fitted);
  QImage image = reader.read();
  if (image.isNull()) return {};
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
  // The header's size before a rotation it asks for; the picture as it stands now.
  const QSize shown = image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  if (shown != image.size()) image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

}  // namespace tessel41
