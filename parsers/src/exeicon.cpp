#include "parsers/exeicon.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vlplay {
namespace {

constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;
constexpr std::size_t kGroupHeader = 6;      // reserved, type, count
constexpr std::size_t kGroupEntry = 14;      // GRPICONDIRENTRY
constexpr std::size_t kIcoEntry = 16;        // ICONDIRENTRY
constexpr int kMaxPeSections = 96;           // what the loader accepts
constexpr unsigned kMaxNeAlignShift = 16;    // the linker writes 4 to 9

// A window on the data; every read says whether it fitted.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t Size() const { return m_size; }
  bool Has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= m_size && length <= m_size - offset;
  }
  std::optional<std::uint16_t> U16(std::uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    const std::uint8_t* p = m_data + offset;
    return std::uint16_t(p[0] | (p[1] << 8));
  }
  std::optional<std::uint32_t> U32(std::uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    const std::uint8_t* p = m_data + offset;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
  }
  // A part of the window; empty when it does not fit.
  Bytes Sub(std::uint64_t offset, std::uint64_t length) const {
    if (!Has(offset, length)) return Bytes(nullptr, 0);
    return Bytes(m_data + offset, std::size_t(length));
  }
  const std::uint8_t* Data() const { return m_data; }
  bool Empty() const { return m_size == 0; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

// One resource of the program, by integer id where it has one.
struct Resource {
  bool hasId = false;
  std::uint32_t id = 0;
  Bytes bytes{nullptr, 0};
};

struct IconResources {
  std::optional<Bytes> group;    // the first icon group
  std::vector<Resource> icons;   // the RT_ICON images
};

void PutU16(QByteArray& out, std::uint16_t v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}
void PutU32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// Turns a group directory and its images into an .ico file.
QByteArray BuildIco(const IconResources& res) {
  if (!res.group) return {};
  const Bytes& group = *res.group;
  const auto reserved = group.U16(0), type = group.U16(2), count = group.U16(4);
  if (!reserved || !type || !count || *reserved != 0 || *type != 1 || *count == 0) return {};
  if (*count > kMaxIconGroupImages || !group.Has(kGroupHeader, std::uint64_t(*count) * kGroupEntry))
    return {};

  struct Image {
    const std::uint8_t* head;  // width, height, colours, reserved, planes, bit count
    Bytes bytes;
  };
  std::vector<Image> images;
  std::size_t total = 0;
  for (std::uint16_t i = 0; i < *count; ++i) {
    const std::uint64_t e = kGroupHeader + std::uint64_t(i) * kGroupEntry;
    const std::uint32_t declared = *group.U32(e + 8);
    const std::uint16_t id = *group.U16(e + 12);
    const auto it = std::find_if(res.icons.begin(), res.icons.end(),
                                 [&](const Resource& r) { return r.hasId && r.id == id; });
    if (it == res.icons.end()) continue;
    // An NE resource is padded to its alignment: the group says how much is image.
    std::size_t length = it->bytes.Size();
    if (declared != 0 && declared < length) length = declared;
    if (length == 0 || length > kMaxIconImageBytes || total + length > kMaxIconFileBytes) continue;
    total += length;
    images.push_back({group.Data() + e, it->bytes.Sub(0, length)});
  }
  if (images.empty()) return {};

  QByteArray out;
  const std::size_t header = kGroupHeader + images.size() * kIcoEntry;
  out.reserve(qsizetype(header + total));
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, std::uint16_t(images.size()));
  std::size_t offset = header;
  for (const Image& image : images) {
    out.append(reinterpret_cast<const char*>(image.head), 8);
    PutU32(out, std::uint32_t(image.bytes.Size()));
    PutU32(out, std::uint32_t(offset));
    offset += image.bytes.Size();
  }
  for (const Image& image : images)
    out.append(reinterpret_cast<const char*>(image.bytes.Data()), qsizetype(image.bytes.Size()));
  return out;
}

// ---- PE ----------------------------------------------------------------------

struct Section {
  std::uint32_t va, rawSize, rawOffset;
};

class PeImage {
 public:
  explicit PeImage(const Bytes& file) : m_file(file) {}

  bool Open(std::uint32_t peOffset) {
    const std::uint64_t coff = std::uint64_t(peOffset) + 4;
    const auto sections = m_file.U16(coff + 2), optSize = m_file.U16(coff + 16);
    if (!sections || !optSize) return false;
    const std::uint64_t opt = coff + 20;
    const auto magic = m_file.U16(opt);
    if (!magic) return false;
    std::uint64_t countAt, dirsAt;
    if (*magic == 0x10B) {
      countAt = opt + 92;
      dirsAt = opt + 96;
    } else if (*magic == 0x20B) {
      countAt = opt + 108;
      dirsAt = opt + 112;
    } else {
      return false;
    }
    const auto dirCount = m_file.U32(countAt);
    // The resource table is data directory 2; it must lie inside the optional header.
    if (!dirCount || *dirCount < 3 || dirsAt + 24 > opt + *optSize) return false;
    const auto rva = m_file.U32(dirsAt + 16), size = m_file.U32(dirsAt + 20);
    if (!rva || !size || *rva == 0 || *size == 0) return false;
    const int n = std::min<int>(*sections, kMaxPeSections);
    const std::uint64_t table = opt + *optSize;
    if (!m_file.Has(table, std::uint64_t(n) * 40)) return false;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t s = table + std::uint64_t(i) * 40;
      m_sections.push_back({*m_file.U32(s + 12), *m_file.U32(s + 16), *m_file.U32(s + 20)});
    }
    m_rsrc = Map(*rva, *size, true);
    return !m_rsrc.Empty();
  }

  // The file bytes at an address of the loaded image. With clip, a length that runs
  // past the section's file data is cut to it.
  Bytes Map(std::uint32_t rva, std::uint32_t length, bool clip = false) const {
    for (const Section& s : m_sections) {
      if (rva < s.va) continue;
      const std::uint64_t into = std::uint64_t(rva) - s.va;
      if (into >= s.rawSize) continue;
      std::uint64_t len = length;
      if (into + len > s.rawSize) {
        if (!clip) continue;
        len = s.rawSize - into;
      }
      const std::uint64_t offset = std::uint64_t(s.rawOffset) + into;
      if (clip && m_file.Has(offset, 0) && offset + len > m_file.Size()) len = m_file.Size() - offset;
      return m_file.Sub(offset, len);
    }
    return Bytes(nullptr, 0);
  }

  // The entries of the resource directory at offset (in the resource table), each
  // a name or id and the offset of what it leads to; only entries the table holds.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Entries(std::uint32_t offset) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    const auto named = m_rsrc.U16(std::uint64_t(offset) + 12), ids = m_rsrc.U16(std::uint64_t(offset) + 14);
    if (!named || !ids) return out;
    std::uint64_t count = std::uint64_t(*named) + *ids;
    const std::uint64_t first = std::uint64_t(offset) + 16;
    if (!m_rsrc.Has(first, 0)) return out;
    count = std::min<std::uint64_t>(count, (m_rsrc.Size() - first) / 8);
    out.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i)
      out.emplace_back(*m_rsrc.U32(first + i * 8), *m_rsrc.U32(first + i * 8 + 4));
    return out;
  }

  // The data of the first language of a named or numbered resource: the entry must
  // lead to a directory whose first entry is a data entry.
  std::optional<Bytes> FirstLanguage(std::uint32_t toData) const {
    if (!(toData & 0x80000000u)) return std::nullopt;
    const auto langs = Entries(toData & 0x7FFFFFFFu);
    for (const auto& [lang, leaf] : langs) {
      if (leaf & 0x80000000u) continue;  // a fourth level: not a resource tree
      const auto dataRva = m_rsrc.U32(leaf), dataSize = m_rsrc.U32(std::uint64_t(leaf) + 4);
      if (!dataRva || !dataSize || *dataSize == 0 || *dataSize > kMaxIconImageBytes) continue;
      Bytes bytes = Map(*dataRva, *dataSize);
      if (!bytes.Empty()) return bytes;
    }
    return std::nullopt;
  }

  IconResources Icons() const {
    IconResources res;
    for (const auto& [type, toNames] : Entries(0)) {
      if ((type & 0x80000000u) || !(toNames & 0x80000000u)) continue;
      if (type != kRtIcon && type != kRtGroupIcon) continue;
      for (const auto& [name, toLangs] : Entries(toNames & 0x7FFFFFFFu)) {
        if (type == kRtGroupIcon) {
          if (res.group) break;
          res.group = FirstLanguage(toLangs);
        } else if (!(name & 0x80000000u) && res.icons.size() < 4096) {
          if (auto bytes = FirstLanguage(toLangs)) res.icons.push_back({true, name & 0xFFFFu, *bytes});
        }
      }
    }
    return res;
  }

 private:
  Bytes m_file;
  Bytes m_rsrc{nullptr, 0};
  std::vector<Section> m_sections;
};

// ---- NE ----------------------------------------------------------------------

IconResources NeIcons(const Bytes& file, std::uint32_t neOffset) {
  IconResources res;
  const auto tableAt = file.U16(std::uint64_t(neOffset) + 0x24);
  const auto namesAt = file.U16(std::uint64_t(neOffset) + 0x26);
  if (!tableAt || !namesAt || *tableAt == 0 || *namesAt <= *tableAt) return res;
  // The resource table ends where the resident-name table begins.
  const Bytes table = file.Sub(std::uint64_t(neOffset) + *tableAt, *namesAt - *tableAt);
  const auto shift = table.U16(0);
  if (!shift || *shift > kMaxNeAlignShift) return res;
  std::uint64_t p = 2;
  while (true) {
    const auto typeId = table.U16(p);
    if (!typeId || *typeId == 0) break;
    const auto count = table.U16(p + 2);
    if (!count) break;
    const std::uint64_t first = p + 8;
    if (!table.Has(first, std::uint64_t(*count) * 12)) break;
    for (std::uint16_t i = 0; i < *count; ++i) {
      const std::uint64_t e = first + std::uint64_t(i) * 12;
      const std::uint64_t offset = std::uint64_t(*table.U16(e)) << *shift;
      const std::uint64_t length = std::uint64_t(*table.U16(e + 2)) << *shift;
      const std::uint16_t id = *table.U16(e + 6);
      if (length == 0 || length > kMaxIconImageBytes + (std::uint64_t(1) << *shift)) continue;
      const Bytes bytes = file.Sub(offset, length);
      if (bytes.Empty()) continue;
      if (*typeId == (0x8000 | kRtGroupIcon)) {
        if (!res.group) res.group = bytes;
      } else if (*typeId == (0x8000 | kRtIcon) && (id & 0x8000) && res.icons.size() < 4096) {
        res.icons.push_back({true, std::uint32_t(id & 0x7FFF), bytes});
      }
    }
    p = first + std::uint64_t(*count) * 12;  // always moves on: the loop ends
  }
  return res;
}

}  // namespace

QByteArray ExtractExeIconGroup(const std::uint8_t* data, std::size_t size) {
  if (!data) return {};
  const Bytes file(data, size);
  const auto mz = file.U16(0);
  const auto newHeader = file.U32(0x3C);
  if (!mz || *mz != 0x5A4D || !newHeader) return {};
  const auto sig = file.U32(*newHeader);
  if (sig && *sig == 0x00004550) {  // "PE\0\0"
    PeImage pe(file);
    if (!pe.Open(*newHeader)) return {};
    return BuildIco(pe.Icons());
  }
  const auto ne = file.U16(*newHeader);
  if (ne && *ne == 0x454E)  // "NE"
    return BuildIco(NeIcons(file, *newHeader));
  return {};
}

}  // namespace vlplay
