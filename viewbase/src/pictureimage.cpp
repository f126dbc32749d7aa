/*
 * Finds, decodes, caches and draws pictures for titles, and stores a chosen picture file as a
 * title's own. LoadFittedPicture resolves a DOS path through PictureFileForBox, then decodes to a
 * box given in device pixels; DrawFittedPicture centres that result without scaling it again. Two
 * process-wide caches hold the decoded images and the theme lookups, and ForgetPictures empties
 * both.
 */
#include "viewbase/pictureimage.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "catalogue/execitem.h"
#include "catalogue/vlplaydoc.h"
#include "platform/atomicfile.h"
#include "platform/desktopentry.h"
#include "platform/drivemap.h"

namespace vlplay {
namespace {

// Room for a few pages of pictures at the television's size.
QCache<QString, QImage>& Cache() {
  // The limit is counted in bytes, because each insert gives the image's byte size as its cost.
  static QCache<QString, QImage> cache(96 * 1024 * 1024);
  return cache;
}

// The theme lookup reads the theme's folders: its answers, by theme, icon and size.
QHash<QString, QString>& ThemeFiles() {
  static QHash<QString, QString> found;
  return found;
}

}  // namespace

bool IsImagePicturePath(const QString& path) { return tessel41::IsImageFileName(path); }

// Each side is rounded to the nearest pixel: 101 wide at a ratio of 1.5 is 151.5, which gives 152.
QSize DevicePixels(const QRect& rect, qreal devicePixelRatio) {
  return QSize(int(std::lround(rect.width() * devicePixelRatio)),
               int(std::lround(rect.height() * devicePixelRatio)));
}

// Returns the host file to decode for a box. A file that belongs to an icon theme is swapped for
// the theme's file at the box's shorter side, so a 200x120 box asks for 120. The file itself is
// returned when it is no theme icon, the box is empty or the theme has no match; an unmapped path
// gives an empty string.
QString PictureFileForBox(const QString& dosPath, QSize box) {
  const QString host = platform::DosToHostPath(dosPath);
  if (host.isEmpty()) return {};
  QString theme, icon;
  if (box.isEmpty() || !platform::ThemeIconOfFile(host, &theme, &icon)) return host;
  QHash<QString, QString>& found = ThemeFiles();
  const int pixels = std::min(box.width(), box.height());
  const QString key = QStringLiteral("%1|%2|%3").arg(theme, icon).arg(pixels);
  auto it = found.constFind(key);
  if (it == found.constEnd()) {
    if (found.size() > 1024) found.clear();
    // An empty answer is stored too, so a failed search is not repeated for the same key.
    it = found.insert(key, platform::FindIconFile(icon, pixels, {theme}, tessel41::CanDecodeVector()));
  }
  return it->isEmpty() ? host : *it;
}

QImage LoadFittedPicture(const QString& dosPath, QSize box) {
  if (dosPath.trimmed().isEmpty() || box.isEmpty()) return {};
  const QString host = PictureFileForBox(dosPath, box);
  const QFileInfo info(host);
  if (host.isEmpty() || !info.isFile()) return {};
  // Modification time and size are part of the key, so a changed file misses the cache and is
  // decoded anew.
  const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                          .arg(info.absoluteFilePath())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(info.size());
  if (const QImage* kept = Cache().object(key)) return *kept;
  QImage image = tessel41::DecodeFittedImage(host, box);
  if (image.isNull()) return {};
  // The cache owns this copy and may drop it at once if it costs too much; the image returned
  // below shares the pixels and stays valid either way.
  Cache().insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), INT32_MAX)));
  return image;
}

// Theme answers carry no file time, so a changed theme is noticed only once they are cleared.
void ForgetPictures() {
  Cache().clear();
  ThemeFiles().clear();
}

qreal DeviceScale(const QPainter& painter) {
  const QTransform t = painter.deviceTransform();
  // The length of the transformed x unit vector, which stays right when the painter is rotated; a
  // zero scale falls back to 1 because callers divide by it.
  const qreal scale = std::hypot(t.m11(), t.m12());
  return scale > 0 ? scale : 1.0;
}

void DrawFittedPicture(QPainter& painter, const QRect& rect, const QImage& image) {
  if (image.isNull()) return;
  const qreal dpr = DeviceScale(painter);
  // Centred on whole device pixels, so that the picture is drawn one to one.
  const QSize area = DevicePixels(rect, dpr);
  // At ratio 1.5, a rect at 10 and 100 wide starts at pixel 15 and spans 150; a 120-pixel image
  // gets a margin of 15, so it starts at pixel 30, logical 20.
  const qreal left = std::round(rect.left() * dpr) + (area.width() - image.width()) / 2;
  const qreal top = std::round(rect.top() * dpr) + (area.height() - image.height()) / 2;
  QImage scaled = image;
  scaled.setDevicePixelRatio(dpr);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QPointF(left / dpr, top / dpr), scaled);
  painter.restore();
}

bool IsPictureFile(const QString& hostPath) {
  if (hostPath.toLower().endsWith(QLatin1String(".bmp"))) {
    if (!QFileInfo(hostPath).isFile()) return false;
    QImageReader reader(hostPath);
    const QSize size = reader.size();
    // The product is taken in 64 bits so that two large sides cannot overflow an int.
    return reader.canRead() && size.isValid() && size.width() <= kMaxPictureSide &&
           size.height() <= kMaxPictureSide && qint64(size.width()) * size.height() <= kMaxPicturePixels;
  }
  return tessel41::AcceptedImageSize(hostPath).isValid();
}

BOOL SetProgramPictureFromFile(CVlplayDoc& doc, int index, const QString& hostPath) {
  constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
  if (!doc.HasProgram(index) || !IsPictureFile(hostPath)) return FALSE;
  QFile in(hostPath);
  if (in.size() > kMaxFileSize || !in.open(QIODevice::ReadOnly)) return FALSE;
  const QByteArray bytes = in.readAll();
  // A short read must not be stored as the title's picture.
  if (bytes.size() != in.size()) return FALSE;
  CExecItem item;
  const LONG unique = doc.GetProgramUnique(index);
  if (!doc.GetProgram(index, item)) return FALSE;
  // One file per title, named by its [Unique]; a new picture takes the old one's place.
  const QString folder = QStringLiteral("C:\\VELMORA\\PICTURES");
  // Title 12 with "Cover.PNG" becomes P12.png in that folder.
  const QString dos = folder + QStringLiteral("\\P%1.%2").arg(unique).arg(QFileInfo(hostPath).suffix().toLower());
  const QString host = platform::DosToHostPath(dos);
  if (host.isEmpty() || !QDir().mkpath(QFileInfo(host).absolutePath())) return FALSE;
  // The file is in place before the record names it, so a failed write leaves the title unchanged.
  if (!platform::WriteFileAtomically(host, bytes)) return FALSE;
  const QString before = item.m_Bitmap;
  item.m_Bitmap = dos;
  // The CD title the document filled in from the title stays empty.
  if (item.m_CD_Title == item.m_Title) item.m_CD_Title.clear();
  if (!doc.UpdateProgram(index, item)) return FALSE;
  // A copy of another kind kept before is no longer anyone's.
  const QString oldHost = platform::DosToHostPath(before);
  // Removed only after the record was updated, and only if it is this title's own copy in the same
  // folder. Going from P12.jpg to P12.png deletes P12.jpg; the dot in the prefix keeps P123.jpg,
  // and a picture kept elsewhere is left alone.
  if (!before.isEmpty() && before.compare(dos, Qt::CaseInsensitive) != 0 &&
      QFileInfo(oldHost).absolutePath() == QFileInfo(host).absolutePath() &&
      QFileInfo(oldHost).fileName().startsWith(QStringLiteral("P%1.").arg(unique), Qt::CaseInsensitive))
    QFile::remove(oldHost);
  return TRUE;
}

}  // namespace vlplay
