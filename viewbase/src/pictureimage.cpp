#include "viewbase/pictureimage.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "platform/drivemap.h"

namespace vlplay {
namespace {

// Room for a few pages of pictures at the television's size.
QCache<QString, QImage>& Cache() {
  static QCache<QString, QImage> cache(96 * 1024 * 1024);
  return cache;
}

}  // namespace

bool IsImagePicturePath(const QString& path) {
  const QString lower = path.toLower();
  for (const char* ext : {".png", ".jpg", ".jpeg", ".webp"})
    if (lower.endsWith(QLatin1String(ext))) return true;
  return false;
}

QSize DevicePixels(const QRect& rect, qreal devicePixelRatio) {
  return QSize(int(std::lround(rect.width() * devicePixelRatio)),
               int(std::lround(rect.height() * devicePixelRatio)));
}

QImage LoadFittedPicture(const QString& dosPath, QSize box) {
  if (dosPath.trimmed().isEmpty() || box.isEmpty()) return {};
  const QString host = platform::DosToHostPath(dosPath);
  const QFileInfo info(host);
  if (host.isEmpty() || !info.isFile()) return {};
  const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                          .arg(info.absoluteFilePath())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(info.size());
  if (const QImage* kept = Cache().object(key)) return *kept;

  // The decoder never takes more than this, whatever a file claims.
  QImageReader::setAllocationLimit(256);
  QImageReader reader(host);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
      qint64(size.width()) * size.height() > kMaxPicturePixels)
    return {};
  QImage image = reader.read();
  if (image.isNull()) return {};
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
  const QSize fitted = image.size().scaled(box, Qt::KeepAspectRatio);
  if (fitted != image.size())
    image = image.scaled(fitted.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Cache().insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), INT32_MAX)));
  return image;
}

qreal DeviceScale(const QPainter& painter) {
  const QTransform t = painter.deviceTransform();
  const qreal scale = std::hypot(t.m11(), t.m12());
  return scale > 0 ? scale : 1.0;
}

void DrawFittedPicture(QPainter& painter, const QRect& rect, const QImage& image) {
  if (image.isNull()) return;
  const qreal dpr = DeviceScale(painter);
  const QSizeF logical(image.width() / dpr, image.height() / dpr);
  const QPointF at(rect.left() + (rect.width() - logical.width()) / 2,
                   rect.top() + (rect.height() - logical.height()) / 2);
  QImage scaled = image;
  scaled.setDevicePixelRatio(dpr);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // On whole device pixels: the picture is drawn one to one.
  const QPointF device(std::round(at.x() * dpr) / dpr, std::round(at.y() * dpr) / dpr);
  painter.drawImage(device, scaled);
  painter.restore();
}

}  // namespace vlplay
