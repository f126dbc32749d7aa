#pragma once
// Icons from .ico data: the file holds one or more images of several sizes; the one
// nearest the requested size is taken (an exact size wins, then the deeper colours)
// and scaled to that size when it differs, as loading at the system's default icon
// size does.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

namespace velimage {

// The system's default icon size.
constexpr int kDefaultIconSize = 32;

// Null when the file is missing or is not an icon file.
std::unique_ptr<QImage> LoadIconFile(const QString& path, int size = kDefaultIconSize);
std::unique_ptr<QImage> LoadIconData(const QByteArray& data, int size = kDefaultIconSize);

}  // namespace velimage
