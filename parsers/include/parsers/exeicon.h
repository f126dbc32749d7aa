#pragma once
// Reads the first icon group of a Windows program file: a 32-bit or 64-bit PE
// image (resource directory, RT_GROUP_ICON, RT_ICON) or a 16-bit NE image (its
// resource table). The file is outside input: every offset and size is checked
// against the data before it is used, the resource tree is walked to its fixed
// depth only, and nothing is allocated from a size the data has not been shown to
// hold. Qt Core only, so that it can be built on its own.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace vlplay {

// What one group may hold; a larger group or image is refused.
constexpr int kMaxIconGroupImages = 64;
constexpr std::size_t kMaxIconImageBytes = std::size_t(1) << 20;
constexpr std::size_t kMaxIconFileBytes = std::size_t(8) << 20;

// The first icon group of the program in data as the bytes of an .ico file: the
// icon directory with one entry per image of the group that the program holds,
// then those images. Empty when data is not a PE or NE program, has no icon group,
// or the group or its images do not fit the data.
QByteArray ExtractExeIconGroup(const std::uint8_t* data, std::size_t size);
inline QByteArray ExtractExeIconGroup(const QByteArray& data) {
  return ExtractExeIconGroup(reinterpret_cast<const std::uint8_t*>(data.constData()),
                             std::size_t(data.size()));
}

}  // namespace vlplay
