/*
 * Builds icon images and the .ico, PE and NE files that hold them by writing fields at fixed
 * offsets into byte arrays. IconImage makes one image, while GroupDirectory and IcoFile list
 * images in the resource form and the file form of the icon directory. Both PE shortcuts go
 * through Pe32WithGroup, which has ResourceSection lay out the resource tree and then puts the
 * headers in front of it. NeWithIcons fills its resource table while appending the data behind it.
 * Bytes that are not written stay zero, and the reserved fields rely on that.
 */
#include "exe_builder.h"

#include <map>
#include <vector>

namespace exetest {

// Grows the array, with zeros, only when the two bytes do not fit, so a write inside a finished
// file patches it without changing its length. 0x1234 is stored as 34 12.
void Put16(QByteArray& b, int offset, std::uint16_t v) {
  if (b.size() < offset + 2) b.resize(offset + 2, '\0');
  b[offset] = char(v & 0xFF);
  b[offset + 1] = char(v >> 8);
}

void Put32(QByteArray& b, int offset, std::uint32_t v) {
  if (b.size() < offset + 4) b.resize(offset + 4, '\0');
  for (int i = 0; i < 4; ++i) b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray IconImage(int size, QColor fill, QColor corner) {
  QByteArray b;
  Put32(b, 0, 40);
  Put32(b, 4, std::uint32_t(size));
  Put32(b, 8, std::uint32_t(size * 2));  // colour rows and mask rows
  Put16(b, 12, 1);
  Put16(b, 14, 32);
  // Counts the colour rows only: 1024 for side 16, where the whole image is 40 + 1024 + 64 = 1128
  // bytes.
  Put32(b, 20, std::uint32_t(size * size * 4));
  // The writes above end at byte 24; the header needs its full 40 bytes before pixels are
  // appended.
  b.resize(40, '\0');
  for (int row = size - 1; row >= 0; --row) {  // bottom-up
    for (int x = 0; x < size; ++x) {
      const QColor c = (row == 0 && x == 0) ? corner : fill;
      b.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append(char(0xFF));
    }
  }
  // Mask rows hold one bit a pixel, padded to 4 bytes: side 16 gives 4, side 33 gives 8. Zero bits
  // leave the pixels opaque.
  const int maskStride = ((size + 31) / 32) * 4;
  b.append(QByteArray(maskStride * size, '\0'));
  return b;
}

QByteArray GroupDirectory(const QList<GroupImage>& images) {
  QByteArray g;
  Put16(g, 0, 0);
  Put16(g, 2, 1);
  Put16(g, 4, std::uint16_t(images.size()));
  int at = 6;
  for (const GroupImage& image : images) {
    g.resize(at + 14, '\0');
    // The side has one byte here, so 256 is stored as 0, which the format reads as 256.
    g[at] = char(image.size >= 256 ? 0 : image.size);
    g[at + 1] = char(image.size >= 256 ? 0 : image.size);
    Put16(g, at + 4, 1);
    Put16(g, at + 6, 32);
    Put32(g, at + 8, std::uint32_t(image.bytes.size()));
    // This form ends in a 16-bit resource id, where an .ico entry has a 32-bit file offset; hence
    // 14 bytes against 16.
    Put16(g, at + 12, image.id);
    at += 14;
  }
  return g;
}

QByteArray IcoFile(const QList<GroupImage>& images) {
  QByteArray f;
  Put16(f, 0, 0);
  Put16(f, 2, 1);
  Put16(f, 4, std::uint16_t(images.size()));
  // Image data follow the whole directory: images of 1128 and 4264 bytes get the offsets 6 + 32 =
  // 38 and 38 + 1128 = 1166.
  int offset = 6 + 16 * int(images.size());
  int at = 6;
  for (const GroupImage& image : images) {
    f.resize(at + 16, '\0');
    f[at] = char(image.size >= 256 ? 0 : image.size);
    f[at + 1] = char(image.size >= 256 ? 0 : image.size);
    Put16(f, at + 4, 1);
    Put16(f, at + 6, 32);
    Put32(f, at + 8, std::uint32_t(image.bytes.size()));
    Put32(f, at + 12, std::uint32_t(offset));
    offset += int(image.bytes.size());
    at += 16;
  }
  for (const GroupImage& image : images) f.append(image.bytes);
  return f;
}

namespace {

// The resource section of a PE image: type -> id -> data, language 0x409 only.
QByteArray ResourceSection(const std::map<std::uint32_t, std::map<std::uint32_t, QByteArray>>& tree,
                           std::uint32_t sectionRva) {
  // Layout: root, type directories, id directories, data entries, data.
  QByteArray s;
  auto dirSize = [](std::size_t entries) { return int(16 + 8 * entries); };
  // Every offset is settled before anything is written, because directories point forward. With
  // two icons and one group the type directories are at 32 and 64, the language directories at 88,
  // 112 and 136, the data entries from 160 and the data from 208.
  int at = dirSize(tree.size());
  std::map<std::uint32_t, int> typeDir;
  for (const auto& [type, ids] : tree) {
    typeDir[type] = at;
    at += dirSize(ids.size());
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> langDir, dataEntry;
  for (const auto& [type, ids] : tree)
    for (const auto& [id, bytes] : ids) {
      langDir[{type, id}] = at;
      at += dirSize(1);
    }
  for (const auto& [type, ids] : tree)
    for (const auto& [id, bytes] : ids) {
      dataEntry[{type, id}] = at;
      at += 16;
    }
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> dataAt;
  for (const auto& [type, ids] : tree)
    for (const auto& [id, bytes] : ids) {
      at = (at + 3) & ~3;
      dataAt[{type, id}] = at;
      at += int(bytes.size());
    }
  s.resize(at, '\0');

  auto writeDir = [&](int offset, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
    Put16(s, offset + 14, std::uint16_t(entries.size()));  // all id entries
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Ids must ascend within a directory; the callers get that from the order of std::map.
      Put32(s, offset + 16 + int(i) * 8, entries[i].first);
      Put32(s, offset + 20 + int(i) * 8, entries[i].second);
    }
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> root;
  // The top bit says that the offset leads to another directory; the language entries below leave
  // it clear because they lead to a data entry.
  for (const auto& [type, ids] : tree) root.emplace_back(type, 0x80000000u | std::uint32_t(typeDir[type]));
  writeDir(0, root);
  for (const auto& [type, ids] : tree) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (const auto& [id, bytes] : ids)
      entries.emplace_back(id, 0x80000000u | std::uint32_t(langDir[{type, id}]));
    writeDir(typeDir[type], entries);
    for (const auto& [id, bytes] : ids) {
      writeDir(langDir[{type, id}], {{0x409, std::uint32_t(dataEntry[{type, id}])}});
      // A data entry holds an address in the loaded image, unlike the directory offsets, which
      // count from the start of the section.
      Put32(s, dataEntry[{type, id}], sectionRva + std::uint32_t(dataAt[{type, id}]));
      Put32(s, dataEntry[{type, id}] + 4, std::uint32_t(bytes.size()));
      s.replace(dataAt[{type, id}], int(bytes.size()), bytes);
    }
  }
  return s;
}

}  // namespace

QByteArray Pe32WithIcons(const QList<GroupImage>& images, std::uint16_t groupId) {
  return Pe32WithGroup(images, GroupDirectory(images), groupId);
}

QByteArray Pe64WithIcons(const QList<GroupImage>& images) {
  return Pe32WithGroup(images, GroupDirectory(images), 1, true);
}

QByteArray Pe32WithGroup(const QList<GroupImage>& icons, const QByteArray& group,
                         std::uint16_t groupId, bool pe32plus) {
  constexpr std::uint32_t kSectionRva = 0x1000, kFileAlign = 0x200;
  std::map<std::uint32_t, std::map<std::uint32_t, QByteArray>> tree;
  // A repeated id keeps the last image. Without icons no type 3 directory is made.
  for (const GroupImage& image : icons) tree[3][image.id] = image.bytes;
  tree[14][groupId] = group;
  const QByteArray rsrc = ResourceSection(tree, kSectionRva);
  // Rounds up to whole file-alignment units: 5634 bytes become 6144.
  const std::uint32_t rawSize = (std::uint32_t(rsrc.size()) + kFileAlign - 1) & ~(kFileAlign - 1);

  QByteArray f(int(kFileAlign), '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, 0x40);
  f.replace(0x40, 4, QByteArray("PE\0\0", 4));
  const int coff = 0x44;
  Put16(f, coff, pe32plus ? 0x8664 : 0x14C);
  Put16(f, coff + 2, 1);     // one section
  // 96 or 112 fixed bytes plus 16 data directories of 8 bytes each.
  const int optSize = pe32plus ? 240 : 224;
  Put16(f, coff + 16, std::uint16_t(optSize));
  Put16(f, coff + 18, 0x0102);
  const int opt = coff + 20;
  Put16(f, opt, pe32plus ? 0x20B : 0x10B);
  if (!pe32plus) Put32(f, opt + 28, 0x400000);  // image base (64 bits at +24 for PE32+)
  Put32(f, opt + 32, 0x1000);    // section alignment
  Put32(f, opt + 36, kFileAlign);
  Put32(f, opt + 56, kSectionRva + ((rawSize + 0xFFF) & ~0xFFFu));  // image size
  Put32(f, opt + 60, kFileAlign);                                   // headers size
  Put16(f, opt + 68, 2);                                            // GUI subsystem
  const int dirs = pe32plus ? opt + 112 : opt + 96;
  Put32(f, dirs - 4, 16);  // data directories
  // Data directory 2 is the resource one; the tree starts at the very start of the section.
  Put32(f, dirs + 2 * 8, kSectionRva);
  Put32(f, dirs + 2 * 8 + 4, std::uint32_t(rsrc.size()));
  const int sec = opt + optSize;
  f.replace(sec, 6, QByteArray(".rsrc\0", 6));
  Put32(f, sec + 8, std::uint32_t(rsrc.size()));
  Put32(f, sec + 12, kSectionRva);
  Put32(f, sec + 16, rawSize);
  Put32(f, sec + 20, kFileAlign);
  Put32(f, sec + 36, 0x40000040);  // initialised data, readable
  // The section header ends before 0x200, so the array still has its first length and the data
  // land at the file offset given above.
  f.append(rsrc);
  f.resize(int(kFileAlign + rawSize), '\0');
  return f;
}

QByteArray NeWithIcons(const QList<GroupImage>& images, std::uint16_t groupId, unsigned alignShift) {
  const int ne = 0x40;
  const int table = 0x40;  // resource table, from the NE header
  // Table: shift, icon type with its entries, group type with one entry, end mark.
  const int tableSize = 2 + 8 + 12 * int(images.size()) + 8 + 12 + 2;
  const int names = table + tableSize;  // resident-name table: one empty entry
  QByteArray f(ne + names + 1, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  Put32(f, 0x3C, std::uint32_t(ne));
  f[ne] = 'N';
  f[ne + 1] = 'E';
  f[ne + 2] = 5;  // linker version
  // Both table offsets count from the NE header, not from the start of the file.
  Put16(f, ne + 0x24, std::uint16_t(table));
  Put16(f, ne + 0x26, std::uint16_t(names));
  f[ne + 0x36] = 2;  // target: Windows

  const std::uint32_t align = 1u << alignShift;
  // Appends bytes at the next aligned position and returns offset and length in units of 1 <<
  // alignShift. With shift 4, 1128 bytes take 71 units, or 1136 bytes; the group directory still
  // has the true size. Both numbers must fit 16 bits.
  auto place = [&](const QByteArray& bytes) {
    int at = int((std::uint32_t(f.size()) + align - 1) & ~(align - 1));
    f.resize(at, '\0');
    f.append(bytes);
    const std::uint32_t padded = (std::uint32_t(bytes.size()) + align - 1) & ~(align - 1);
    f.resize(int(std::uint32_t(at) + padded), '\0');
    return std::pair<std::uint16_t, std::uint16_t>(std::uint16_t(std::uint32_t(at) >> alignShift),
                                                   std::uint16_t(padded >> alignShift));
  };
  const int rt = ne + table;
  Put16(f, rt, std::uint16_t(alignShift));
  int p = rt + 2;
  // The high bit marks a numeric type or id: 0x8003 is type 3, and 0x800E below is type 14.
  Put16(f, p, 0x8003);
  Put16(f, p + 2, std::uint16_t(images.size()));
  p += 8;
  for (const GroupImage& image : images) {
    const auto [offset, length] = place(image.bytes);
    Put16(f, p, offset);
    Put16(f, p + 2, length);
    Put16(f, p + 4, 0x1C10);  // moveable, pure, discardable
    Put16(f, p + 6, std::uint16_t(0x8000 | image.id));
    p += 12;
  }
  Put16(f, p, 0x800E);
  Put16(f, p + 2, 1);
  p += 8;
  const auto [offset, length] = place(GroupDirectory(images));
  Put16(f, p, offset);
  Put16(f, p + 2, length);
  Put16(f, p + 4, 0x1C10);
  Put16(f, p + 6, std::uint16_t(0x8000 | groupId));
  p += 12;
  Put16(f, p, 0);
  return f;
}

}  // namespace exetest
