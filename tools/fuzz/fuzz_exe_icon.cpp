// Feeds arbitrary bytes to the icon group reader of PE and NE programs and checks
// that whatever it returns is a whole .ico file: a directory of 1 to 64 images, each
// lying inside the result, within the size limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "parsers/exeicon.h"

namespace {
std::uint32_t U32(const QByteArray& b, qsizetype at) {
  return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}
std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray ico = vlplay::ExtractExeIconGroup(data, size);
  if (ico.isEmpty()) return 0;
  Check(ico.size() >= 6 && U16(ico, 0) == 0 && U16(ico, 2) == 1);
  const int count = U16(ico, 4);
  Check(count >= 1 && count <= vlplay::kMaxIconGroupImages);
  Check(ico.size() >= 6 + 16 * count);
  Check(std::size_t(ico.size()) <= 6 + 16 * std::size_t(count) + vlplay::kMaxIconFileBytes);
  std::uint64_t expected = 6 + 16 * std::uint64_t(count);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t bytes = U32(ico, 6 + 16 * i + 8), offset = U32(ico, 6 + 16 * i + 12);
    Check(bytes > 0 && bytes <= vlplay::kMaxIconImageBytes);
    Check(offset == expected);
    expected += bytes;
  }
  Check(expected == std::uint64_t(ico.size()));
  return 0;
}
