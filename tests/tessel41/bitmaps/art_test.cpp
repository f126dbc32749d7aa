// The artwork of the three modules: the sizes the program relies on, one palette,
// ids that mean different pictures in different modules, icons and the cursor.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "tessel41/dib.h"
#include "tessel41/module.h"
#include "tessel41/staticbitmap.h"
#include "tessel41/theme.h"

namespace {
// The function-local static is constructed on the first call and lives until the process exits, so
// &Vlplay() stays valid for images whose bits are used in place in the module's data.
const platform::Module& Vlplay() {
  static platform::Module m("vlplay");
  return m;
}
const platform::Module& Velimage() {
  static platform::Module m("velimage");
  return m;
}
// Gives a null image when the resource is absent or its bytes do not decode as the named format,
// so callers check isNull() first. fromRawData() wraps the bytes without copying them, which is
// enough because fromData() has finished decoding before the wrapper goes away.
QImage IconImage(const platform::Module& m, const char* type, UINT id, const char* format) {
  const platform::ResourceBytes r = m.FindResource(type, id);
  if (!r) return {};
  return QImage::fromData(
      QByteArray::fromRawData(reinterpret_cast<const char*>(r.data), qsizetype(r.size)), format);
}
}  // namespace

TEST(Art, ProgramBitmapsHaveTheirSizesAndTheProductPalette) {
  struct Size {
    UINT id;
    int w, h;
  };
  // Sizes fixed by the program's layout; the buttons' sizes are the artwork's own.
  const Size fixed[] = {{131, 632, 43},  {242, 632, 43}, {132, 148, 280}, {206, 124, 156},
                        {271, 124, 156}, {230, 74, 92},  {178, 18, 18},   {179, 18, 18},
                        {180, 18, 18},   {181, 18, 18}};
  for (const Size& s : fixed) {
    CDIB dib;
    ASSERT_TRUE(dib.Load(&Vlplay(), s.id)) << s.id;
    EXPECT_EQ(dib.GetWidth(), s.w) << s.id;
    EXPECT_EQ(dib.GetHeight(), s.h) << s.id;
  }
  const UINT all[] = {131, 132, 133, 156, 157, 158, 159, 178, 179, 180, 181,
                      204, 205, 206, 223, 225, 226, 227, 230, 235, 236, 237,
                      238, 239, 240, 241, 242, 244, 245, 248, 265, 271, 274};
  // The reference palette comes from the look library's light bitmap, not from Vlplay(), so the
  // loop below compares colours across two modules.
  const RGBQUAD* product = static_cast<const CDIB*>(QelGetLightDIB())->GetClrTabAddress();
  for (UINT id : all) {
    CDIB dib;
    ASSERT_TRUE(dib.Load(&Vlplay(), id)) << id;
    EXPECT_EQ(dib.GetBitmapInfoAddress()->bmiHeader.biBitCount, 8) << id;
    ASSERT_EQ(dib.GetNumClrEntries(), 256) << id;
    // 1024 bytes are 256 RGBQUAD entries of 4 bytes, the reserved byte included. The ASSERT on the
    // entry count has to come first, or a shorter table would be read past its end.
    EXPECT_EQ(std::memcmp(static_cast<const CDIB&>(dib).GetClrTabAddress(), product, 1024), 0)
        << id;
  }
  // Button states of one button share its size (the bar places them by it).
  const UINT sets[][4] = {{156, 158, 204, 0},  {157, 159, 205, 0}, {226, 227, 0, 0},
                          {223, 225, 0, 0},    {244, 245, 0, 0},   {241, 239, 238, 0},
                          {235, 236, 240, 237}};
  for (const auto& set : sets) {
    CDIB first;
    ASSERT_TRUE(first.Load(&Vlplay(), set[0]));
    for (UINT id : set) {
      // Zeros only fill the rows up to four ids; set[0] is the reference and is compared with
      // itself too.
      if (!id) continue;
      CDIB other;
      ASSERT_TRUE(other.Load(&Vlplay(), id));
      EXPECT_EQ(other.GetWidth(), first.GetWidth()) << id;
      EXPECT_EQ(other.GetHeight(), first.GetHeight()) << id;
      EXPECT_LE(other.GetHeight(), 43 - 4) << id;  // fits the 43-pixel bars
    }
  }
}

TEST(Art, AModuleHandlePicksItsOwnTable) {
  CDIB look, program;
  // Id 131 exists in both modules with different widths, so 646 or 632 tells which table a load
  // has read.
  ASSERT_TRUE(look.Load(&tessel41::Module(), 131));
  ASSERT_TRUE(program.Load(&Vlplay(), 131));
  EXPECT_EQ(look.GetWidth(), 646);
  EXPECT_EQ(program.GetWidth(), 632);
  // The theme getters read the look library's table whatever module is current.
  tessel41::ResourceModuleScope scope(&Vlplay());
  // A width of 632 here would mean that the getter had followed the scope's module.
  EXPECT_EQ(QelGetLightDIB()->GetWidth(), 646);
  EXPECT_EQ(QelGetRedNipple()->GetWidth(), 15);
}

TEST(Art, IconsCursorAndPictureControlArtwork) {
  for (UINT id : {128u, 211u, 229u, 275u}) {
    const QImage icon = IconImage(Vlplay(), "icon", id, "ICO");
    ASSERT_FALSE(icon.isNull()) << id;
    EXPECT_EQ(icon.size(), QSize(32, 32)) << id;
    EXPECT_TRUE(icon.hasAlphaChannel()) << id;
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << id;  // transparent corner
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255) << id;
  }
  const QImage cursor = IconImage(Vlplay(), "cursor", 210, "CUR");
  ASSERT_FALSE(cursor.isNull());
  EXPECT_EQ(cursor.size(), QSize(32, 32));

  CDIB toolbox;
  ASSERT_TRUE(toolbox.Load(&Velimage(), 1));
  EXPECT_EQ(toolbox.GetWidth(), 16);
  EXPECT_EQ(toolbox.GetHeight(), 15);
  // A 4-bit picture, so its table has 2^4 = 16 entries, unlike the 256 of the program's bitmaps.
  EXPECT_EQ(toolbox.GetBitmapInfoAddress()->bmiHeader.biBitCount, 4);
  EXPECT_EQ(toolbox.GetNumClrEntries(), 16);
  EXPECT_FALSE(toolbox.GetImage().isNull());
  // Id 1 was a bitmap just above; the resource type is part of the lookup, so the same number also
  // names an icon.
  const QImage icon = IconImage(Velimage(), "icon", 1, "ICO");
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
}
