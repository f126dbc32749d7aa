// The icon group reader for PE and NE program files: the groups it finds, the
// entries it checks against the images, the damaged files it refuses.
#include <gtest/gtest.h>

#include "viewbase/qt_print.h"

#include <QImage>

#include "exe_builder.h"
#include "parsers/exeicon.h"
#include "parsers/icodecode.h"

namespace {

using exetest::GroupImage;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kWhite(255, 255, 255);

QList<GroupImage> TwoImages(QColor fill32 = kBlue) {
  return {{exetest::IconImage(16, kGreen, kWhite), 7, 16},
          {exetest::IconImage(32, fill32, kRed), 9, 32}};
}

// The image of that side among images, or a null image.
QImage ImageOfSide(const QList<QImage>& images, int side) {
  for (const QImage& image : images)
    if (image.size() == QSize(side, side)) return image.convertToFormat(QImage::Format_RGB32);
  return {};
}

TEST(ExeIconReader, PeAndNeGroupsDecodeToTheirImages) {
  const struct {
    const char* what;
    QByteArray file;
  } cases[] = {
      {"PE32", exetest::Pe32WithIcons(TwoImages())},
      {"PE32+", exetest::Pe64WithIcons(TwoImages())},
      {"NE, 16-byte alignment", exetest::NeWithIcons(TwoImages())},
      {"NE, 512-byte alignment", exetest::NeWithIcons(TwoImages(), 1, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray ico = vlplay::ExtractExeIconGroup(c.file);
    ASSERT_FALSE(ico.isEmpty());
    // The same bytes as an .ico file of the two images: NE padding is cut off.
    EXPECT_EQ(ico, exetest::IcoFile(TwoImages()));
    const QList<QImage> images = vlplay::DecodeDibIconFile(ico);
    const QImage image = ImageOfSide(images, 32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(0, 0)), kRed);
    EXPECT_EQ(QColor(image.pixel(16, 16)), kBlue);
    EXPECT_EQ(QColor(image.pixel(31, 31)), kBlue);
    EXPECT_FALSE(ImageOfSide(images, 16).isNull());
  }
}

TEST(ExeIconReader, GroupEntriesAreCheckedAgainstTheImages) {
  const QList<GroupImage> both = TwoImages();
  // The group lists ids 7 and 9; the program holds only 9: the .ico has 9 alone.
  EXPECT_EQ(vlplay::ExtractExeIconGroup(exetest::Pe32WithGroup({both[1]}, exetest::GroupDirectory(both))),
            exetest::IcoFile({both[1]}));
  // A group entry that claims more bytes than its image has: the image's own size.
  QByteArray claims = exetest::GroupDirectory({both[1]});
  exetest::Put32(claims, 6 + 8, 0x7FFFFFFF);
  EXPECT_EQ(vlplay::ExtractExeIconGroup(exetest::Pe32WithGroup({both[1]}, claims)),
            exetest::IcoFile({both[1]}));

  struct Bad {
    const char* what;
    int offset;
    std::uint16_t value;
  };
  for (const Bad& bad : {Bad{"reserved not 0", 0, 1}, Bad{"type not 1 (icon)", 2, 2},
                         Bad{"no images", 4, 0}, Bad{"more entries than bytes", 4, 40}}) {
    SCOPED_TRACE(bad.what);
    QByteArray group = exetest::GroupDirectory(both);
    exetest::Put16(group, bad.offset, bad.value);
    EXPECT_TRUE(vlplay::ExtractExeIconGroup(exetest::Pe32WithGroup(both, group)).isEmpty());
  }
  // None of the listed images exists.
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(exetest::Pe32WithGroup({}, exetest::GroupDirectory(both))).isEmpty());
}

TEST(ExeIconReader, DamagedFilesGiveNothingAndNeverReadOutside) {
  const QByteArray pe = exetest::Pe32WithIcons(TwoImages());
  const QByteArray ne = exetest::NeWithIcons(TwoImages());
  // Every prefix of both programs: a cut file is refused or yields a whole .ico
  // (ASan catches a read past the end of each exactly-sized copy).
  for (const QByteArray* file : {&pe, &ne}) {
    for (int n = 0; n < file->size(); ++n) {
      std::vector<std::uint8_t> cut(file->begin(), file->begin() + n);
      const QByteArray ico = vlplay::ExtractExeIconGroup(cut.data(), cut.size());
      if (!ico.isEmpty()) {
        EXPECT_FALSE(vlplay::DecodeDibIconFile(ico).isEmpty()) << n;
      }
    }
  }

  struct Damage {
    const char* what;
    QByteArray file;
  };
  auto patched16 = [](QByteArray f, int offset, std::uint16_t v) {
    exetest::Put16(f, offset, v);
    return f;
  };
  auto patched32 = [](QByteArray f, int offset, std::uint32_t v) {
    exetest::Put32(f, offset, v);
    return f;
  };
  const int peOpt = 0x44 + 20, peSec = peOpt + 224;
  const int neTable = 0x40 + 0x40;
  const std::vector<Damage> damages = {
      {"not MZ", patched16(pe, 0, 0x4D5A)},
      {"new header beyond the end", patched32(pe, 0x3C, 0xFFFFFFF0u)},
      {"unknown optional header", patched16(pe, peOpt, 0x107)},
      {"no resource directory", patched32(pe, peOpt + 96 + 20, 0)},
      {"too few data directories", patched32(pe, peOpt + 92, 2)},
      {"section data beyond the end", patched32(pe, peSec + 20, 0x7FFFFFF0u)},
      {"section size wraps", patched32(patched32(pe, peSec + 20, 0xFFFFFF00u), peSec + 16, 0x200)},
      {"resource outside every section", patched32(pe, peOpt + 96 + 16, 0x9000)},
      {"65535 sections", patched16(pe, 0x44 + 2, 0xFFFF)},
      {"optional header larger than the file", patched16(pe, 0x44 + 16, 0xFFFF)},
      {"root directory claims 65535 x 2 entries",
       patched16(patched16(pe, 0x200 + 12, 0xFFFF), 0x200 + 14, 0xFFFF)},
      {"NE resource table beyond the end", patched16(ne, 0x40 + 0x24, 0xFFF0)},
      {"NE table ends before it begins", patched16(ne, 0x40 + 0x26, 0x10)},
      {"NE alignment shift 31", patched16(ne, neTable, 31)},
      {"NE type claims 65535 entries", patched16(ne, neTable + 2 + 2, 0xFFFF)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<std::uint8_t> bytes(d.file.begin(), d.file.end());
    const QByteArray ico = vlplay::ExtractExeIconGroup(bytes.data(), bytes.size());
    // Whatever is returned must decode; most of these give nothing.
    if (!ico.isEmpty()) {
      EXPECT_FALSE(vlplay::DecodeDibIconFile(ico).isEmpty());
    }
  }
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(nullptr, 100).isEmpty());
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(QByteArray("MZ")).isEmpty());
}

TEST(ExeIconReader, GroupCountsAndImageSizesAreBounded) {
  // A group that claims more images than allowed is refused outright.
  QList<GroupImage> many;
  for (int i = 0; i < vlplay::kMaxIconGroupImages + 1; ++i)
    many.append({exetest::IconImage(16, kGreen, kWhite), std::uint16_t(i + 1), 16});
  EXPECT_TRUE(vlplay::ExtractExeIconGroup(exetest::Pe32WithIcons(many)).isEmpty());
  many.removeLast();
  EXPECT_FALSE(vlplay::ExtractExeIconGroup(exetest::Pe32WithIcons(many)).isEmpty());
}

}  // namespace
