#pragma once
// Builds icon images, .ico files and minimal PE32 and NE program files with icon
// groups, as bytes, for the icon reader's tests.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <cstdint>

namespace exetest {

// A 32-bit icon image (BITMAPINFOHEADER, bottom-up BGRA rows, AND mask): every
// pixel fill, the top-left pixel corner.
QByteArray IconImage(int size, QColor fill, QColor corner);

// One image of a group: its bytes and its RT_ICON id.
struct GroupImage {
  QByteArray bytes;
  std::uint16_t id;
  int size;  // width and height
};

// The group directory (GRPICONDIR) of images.
QByteArray GroupDirectory(const QList<GroupImage>& images);
// An .ico file of images.
QByteArray IcoFile(const QList<GroupImage>& images);

// A PE32 image with one section ".rsrc" holding RT_ICON images and one
// RT_GROUP_ICON (id groupId) listing them.
QByteArray Pe32WithIcons(const QList<GroupImage>& images, std::uint16_t groupId = 1);
// The same with the RT_ICON images icons and any group directory bytes.
QByteArray Pe32WithGroup(const QList<GroupImage>& icons, const QByteArray& group,
                         std::uint16_t groupId = 1, bool pe32plus = false);
// The same as a 64-bit (PE32+) image.
QByteArray Pe64WithIcons(const QList<GroupImage>& images);
// A 16-bit NE image whose resource table holds the images and one group.
QByteArray NeWithIcons(const QList<GroupImage>& images, std::uint16_t groupId = 1,
                       unsigned alignShift = 4);

// Little-endian writes into a byte array at an offset (grown as needed).
void Put16(QByteArray& b, int offset, std::uint16_t v);
void Put32(QByteArray& b, int offset, std::uint32_t v);

}  // namespace exetest
