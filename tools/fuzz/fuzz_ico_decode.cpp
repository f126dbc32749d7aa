// Feeds arbitrary bytes to the icon-file decoder and checks what it returns: either
// nothing, or one image per directory entry, each within the size limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "parsers/icodecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray ico(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<QImage> images = vlplay::DecodeDibIconFile(ico);
  if (images.isEmpty()) return 0;
  if (size < 6 || images.size() != (data[4] | data[5] << 8)) std::abort();
  for (const QImage& image : images) {
    if (image.isNull() || image.width() > vlplay::kMaxDibIconSide ||
        image.height() > vlplay::kMaxDibIconSide || image.format() != QImage::Format_ARGB32)
      std::abort();
  }
  return 0;
}
