#include "viewbase/programicon.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>

#include "catalogue/vlplaydoc.h"
#include "parsers/exeicon.h"
#include "parsers/icodecode.h"
#include "platform/desktopentry.h"
#include "platform/drivemap.h"
#include "res/resource.h"
#include "res/vlplay_module.h"
#include "tessel41/fittedimage.h"

namespace vlplay {

// Gathers the images of the icon file into one QIcon, so that Qt can pick the size that fits. An
// image that cannot be decoded is skipped; a failed jump ends the loop with the images read so
// far.
QIcon IconFromIcoDevice(QIODevice* device) {
  QImageReader reader(device, "ico");
  QIcon icon;
  const int count = reader.imageCount();
  for (int i = 0; i < count; ++i) {
    // The reader starts at image 0, so only the later ones need a jump.
    if (i > 0 && !reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

QIcon IconFromIcoData(const QByteArray& ico) {
  // Bitmap entries are decoded here; anything else goes to the toolkit's reader.
  const QList<QImage> images = DecodeDibIconFile(ico);
  if (!images.isEmpty()) {
    QIcon icon;
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
  }
  QByteArray bytes = ico;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  return IconFromIcoDevice(&buffer);
}

// When the resource is not found, the null icon is kept and returned, and the lookup is not
// repeated.
QIcon ApplicationIcon() {
  static QIcon* icon = nullptr;
  if (!icon) {
    icon = new QIcon;
    const platform::ResourceBytes res = Module().FindResource("icon", 128);
    if (res)
      *icon = IconFromIcoData(QByteArray(reinterpret_cast<const char*>(res.data), qsizetype(res.size)));
    // Pixmaps go before the application object does.
    qAddPostRoutine([] {
      delete icon;
      icon = nullptr;
    });
  }
  return *icon;
}

QIcon GenericProgramIcon() {
  static QIcon* icon = nullptr;
  if (!icon) {
    icon = new QIcon;
    const platform::ResourceBytes res = Module().FindResource("icon", IDI_PROGRAM);
    if (res)
      *icon = IconFromIcoData(QByteArray(reinterpret_cast<const char*>(res.data), qsizetype(res.size)));
    qAddPostRoutine([] {
      delete icon;
      icon = nullptr;
    });
  }
  return *icon;
}

}  // namespace vlplay

namespace {

// What was read from one file at one modification time (a null icon when the
// file gave none, so that it is not read again until it changes).
struct CachedIcon {
  QDateTime mtime;
  qint64 size = -1;
  QIcon icon;
};

constexpr int kMaxCachedFiles = 256;
// Icon files up to this size are read whole (and their bitmap entries decoded
// here); larger ones are left to the toolkit's reader.
constexpr qint64 kMaxReadIcoBytes = qint64(4) << 20;
// Program files up to this size are read whole; larger ones are mapped.
constexpr qint64 kMaxReadBytes = qint64(32) << 20;

QHash<QString, CachedIcon>& Cache() {
  static QHash<QString, CachedIcon> cache;
  static bool cleanup = false;
  if (!cleanup) {
    cleanup = true;
    // Pixmaps go before the application object does.
    qAddPostRoutine([] { Cache().clear(); });
  }
  return cache;
}

QIcon IconFromExe(const QString& hostPath) {
  QFile file(hostPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  if (size < 64) return {};
  QByteArray ico;
  if (size <= kMaxReadBytes) {
    // Read, not mapped: a file cut short by someone else while it is parsed would
    // fault a mapping.
    ico = vlplay::ExtractExeIconGroup(file.read(size));
  } else if (uchar* mapped = file.map(0, size)) {
    ico = vlplay::ExtractExeIconGroup(mapped, std::size_t(size));
    file.unmap(mapped);
  }
  return ico.isEmpty() ? QIcon() : vlplay::IconFromIcoData(ico);
}

QIcon IconFromIcoFile(const QString& hostPath) {
  QFile file(hostPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  if (file.size() <= kMaxReadIcoBytes) return vlplay::IconFromIcoData(file.readAll());
  return vlplay::IconFromIcoDevice(&file);
}

// The icon read from a regular file by reader, through the cache.
template <typename Reader>
QIcon CachedFromFile(const QString& kind, const QString& hostPath, Reader reader) {
  const QFileInfo info(hostPath);
  if (!info.isFile()) return {};
  // The kind keeps the two readers apart: one path read as "ico" and as "exe" has two entries.
  const QString key = kind + QLatin1Char('|') + info.absoluteFilePath();
  QHash<QString, CachedIcon>& cache = Cache();
  const auto it = cache.constFind(key);
  // Taken before the file is read: if the file changes during the read, the next call sees a
  // mismatch and reads it again.
  const QDateTime mtime = info.lastModified();
  if (it != cache.constEnd() && it->mtime == mtime && it->size == info.size()) return it->icon;
  // At the limit the whole cache is dropped, even when the new entry would only replace a stale
  // one.
  if (cache.size() >= kMaxCachedFiles) cache.clear();
  CachedIcon entry{mtime, info.size(), reader(hostPath)};
  cache.insert(key, entry);
  return entry.icon;
}

// An existing file gets its type from name and content. Otherwise the extension alone decides,
// taken from the last component: C:\GAMES\X.EXE is looked up as X.EXE.
QIcon ThemeIcon(const QString& hostPath, const QString& dosPath) {
  QMimeDatabase db;
  const QMimeType type = QFileInfo(hostPath).isFile()
                             ? db.mimeTypeForFile(hostPath)
                             : db.mimeTypeForFile(dosPath.section(QLatin1Char('\\'), -1),
                                                  QMimeDatabase::MatchExtension);
  if (!type.isValid()) return {};
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon;
}

}  // namespace

QIcon GetProgramIcon(const QString& iconFile, const QString& programFile) {
  if (!iconFile.isEmpty()) {
    const QString host = platform::DosToHostPath(iconFile);
    if (!host.isEmpty()) {
      QIcon icon = CachedFromFile(QStringLiteral("ico"), host, IconFromIcoFile);
      if (!icon.isNull()) return icon;
    }
  }
  if (!programFile.isEmpty()) {
    const QString host = platform::DosToHostPath(programFile);
    if (!host.isEmpty()) {
      QIcon icon = CachedFromFile(QStringLiteral("exe"), host, IconFromExe);
      if (!icon.isNull()) return icon;
    }
    // host may be empty here; the type then comes from the name in programFile.
    QIcon icon = ThemeIcon(host, programFile);
    if (!icon.isNull()) return icon;
  }
  return vlplay::ApplicationIcon();
}

namespace {

// The sizes a theme icon is taken at for a Linux title's icon.
constexpr int kThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kLargestIcon = 256;

QIcon IconFromTheme(const QString& theme, const QString& name) {
  QIcon icon;
  QStringList files;
  const bool vector = tessel41::CanDecodeVector();
  for (const int size : kThemeIconSizes) {
    const QString file = platform::FindIconFile(name, size, {theme}, vector);
    if (file.isEmpty() || files.contains(file) || !tessel41::AcceptedImageSize(file).isValid()) continue;
    files << file;
    icon.addFile(file);
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) break;  // drawn at any size
  }
  return icon;
}

QIcon IconFromPictureFile(const QString& hostPath) {
  QString theme, name;
  if (platform::ThemeIconOfFile(hostPath, &theme, &name)) {
    QIcon icon = IconFromTheme(theme, name);
    if (!icon.isNull()) return icon;
  }
  const QImage image = tessel41::DecodeFittedImage(hostPath, QSize(kLargestIcon, kLargestIcon));
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

QIcon vlplay::LinuxProgramIcon(const QString& pictureFile) {
  const QString host = pictureFile.isEmpty() ? QString() : platform::DosToHostPath(pictureFile);
  if (!host.isEmpty()) {
    QIcon icon = CachedFromFile(QStringLiteral("linux"), host, IconFromPictureFile);
    if (!icon.isNull()) return icon;
  }
  QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  return icon.isNull() ? GenericProgramIcon() : icon;
}

QIcon LoadProgramIcon(CVlplayDoc& doc, int index) {
  if (doc.IsLinuxProgram(index)) return vlplay::LinuxProgramIcon(doc.GetProgramBitmap(index));
  return GetProgramIcon(doc.GetProgramIconFile(index), doc.GetProgramPath(index));
}
